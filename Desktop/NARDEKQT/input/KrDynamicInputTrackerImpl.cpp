/*
 * Draws a request's prompt, its refusal and the text being typed in a box beside the cursor, and
 * edits that text from key events. Changes to the prompt, the refusal or the visibility are stored
 * and the view is asked to repaint; DrawTracker then builds the rows anew through GetShownLines.
 * Keys come in through processEvent, which opens the editor with a first printable key and hands
 * later ones to sendEvent, until Submit passes the text to the command window. Cursor and view
 * come from Update, so nothing appears before a move has gone through it.
 */
#include "KrDynamicInputTrackerImpl.h"
#include "KrActiveDocument.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrHitTestInfo.h"
#include "KrInputModule.h"
#include "KrMainFrame.h"
#include "KrPromptKeywords.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include "OdResBuf.h"
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {
// The prompt's lines as plain text, blank ones left out.
QStringList dynamicPromptLines(const CKrString& html)
{
    // Plain text keeps its line feeds (markup would fold them into blanks).
    QString text = QString(html);
    // Text that looks like markup goes through the HTML reader, so "<b>Next</b><br>point" becomes
    // two lines; other text is taken as it is.
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), QString::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// The prompt as one line of plain text (its last line: the message the
// request asks with; its default and options lines stand before it).
QString dynamicPlainPrompt(const CKrString& html)
{
    // The lines "Default 5" and "Next point:" give "Next point:". A blank prompt gives an empty
    // string, which keeps the box hidden (see IsShown).
    const QStringList lines = dynamicPromptLines(html);
    return lines.isEmpty() ? QString() : lines.last();
}

// Tells a key that types a character from one that commands: its text starts with a printable
// character and neither Ctrl, Alt nor Meta is held. Shift passes, since capitals need it.
bool dynamicTypedKey(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}
} // namespace

CKrDynamicInputTrackerImpl::CKrDynamicInputTrackerImpl(CKrDocument* document) : m_document(document) {}

void CKrDynamicInputTrackerImpl::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    if (context.widget)
        m_view = context.widget;
    if (!info.moveEvent)
        return;
    // Asked before the cursor is stored, because the first move sets m_cursorSeen and may itself
    // make the box appear.
    const bool wasShown = IsShown();
    m_cursor = info.cursor;
    m_cursorSeen = true;
    if (wasShown || IsShown())
        Repaint();
}

// The editor depends on this test too, so whatever hides the box also stops it from taking keys.
// m_suppressed is a count: two AddSuppression calls need two releases before the box returns.
bool CKrDynamicInputTrackerImpl::IsShown() const
{
    if (KrReadVariableNumber("DYNMODE") <= 0)
        return false;
    if (!m_visible || m_hiddenInCommand || m_suppressed > 0 || m_prompt.isEmpty())
        return false;
    // Beside the cursor, while the cursor is over the view.
    return m_cursorSeen && m_view && m_view->isVisible() && m_view->underMouse();
}

// DrawTracker finds the refusal and the typed text by their position, so a new row or another
// order here must be matched there.
QStringList CKrDynamicInputTrackerImpl::GetShownLines() const
{
    QStringList lines;
    if (!IsShown())
        return lines;
    if (!m_error.isEmpty())
        lines << m_error;
    // A keyword to clarify: the message that asks for it stands above the
    // question.
    lines << ShownPromptLines();
    if (!m_text.isEmpty())
        lines << m_text;
    if (m_keywordList) {
        std::vector<CKrString> keywords;
        // The keywords are read from the prompt as it was given; m_prompt has lost the markup and
        // the earlier lines.
        if (KrExtractPromptKeywords(CKrString(m_promptHtml), keywords, false))
            for (const CKrString& keyword : keywords)
                lines << QStringLiteral("  ") + QString(keyword);
    }
    return lines;
}

QStringList CKrDynamicInputTrackerImpl::ShownPromptLines() const
{
    // A keyword to clarify: the message that asks for it stands above the
    // question.
    return m_ambiguous ? dynamicPromptLines(CKrString(m_promptHtml)) : QStringList{m_prompt};
}

void CKrDynamicInputTrackerImpl::DrawTracker(const CKrTrackerContext& /*context*/, QPainter& painter)
{
    const QStringList lines = GetShownLines();
    if (lines.isEmpty())
        return;
    painter.save();
    const QFontMetrics metrics(painter.font());
    const int padding = 3;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // With 3 pixels of padding on each side, two rows of 15 pixels and a widest text of 80 give a
    // box of 86 by 36.
    const QRect box(GetBoxOrigin(), QSize(width + 2 * padding, lineHeight * lines.size() + 2 * padding));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor(0xff, 0xff, 0xe1));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, hence the
    // smaller rectangle.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int y = box.top() + padding;
    // A refusal and two prompt lines put the typed text on row 1 + 2 = 3, counted from 0. Without
    // typed text the value is -1, which matches no row.
    const int typedRow = m_text.isEmpty() ? -1 : (m_error.isEmpty() ? 0 : 1) + ShownPromptLines().size();
    for (int index = 0; index < lines.size(); ++index) {
        const bool refusal = index == 0 && !m_error.isEmpty();
        painter.setPen(refusal ? QColor(0xc0, 0x00, 0x00) : Qt::black);
        const QRect row(box.left() + padding, y, width, lineHeight);
        // The editor: the typed text on white.
        if (index == typedRow)
            painter.fillRect(row, Qt::white);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, lines[index]);
        y += lineHeight;
    }
    painter.restore();
}

// A new prompt closes the keyword list of the old one, but the typed text and the refusal stay.
void CKrDynamicInputTrackerImpl::updatePrompt(const CKrString& text)
{
    m_promptHtml = QString(text);
    m_prompt = dynamicPlainPrompt(text);
    m_keywordList = false;
    Repaint();
}

void CKrDynamicInputTrackerImpl::SetAmbiguousResponse(bool on)
{
    m_ambiguous = on;
    Repaint();
}

void CKrDynamicInputTrackerImpl::setErrorPrompt(const CKrString& text)
{
    QString error = QString(text).trimmed();
    m_error = error;
    Repaint();
}

void CKrDynamicInputTrackerImpl::reInitializeTracker(int mode)
{
    m_mode = mode;
    Repaint();
}

// Puts the flags back to their starting values, the third one on. The prompt stays until
// updatePrompt replaces it, and ClearTyped repaints for all of these changes.
void CKrDynamicInputTrackerImpl::ResetRequestState()
{
    m_flags[0] = false;
    m_flags[1] = false;
    m_flags[2] = true;
    m_error.clear();
    m_keywordList = false;
    ClearTyped();
}

bool CKrDynamicInputTrackerImpl::GetRequestFlag(int which) const
{
    return which >= 0 && which < 3 && m_flags[which];
}

void CKrDynamicInputTrackerImpl::SetRequestFlag(int which, bool on)
{
    if (which >= 0 && which < 3)
        m_flags[which] = on;
}

void CKrDynamicInputTrackerImpl::setTrackerVisibility(bool visible)
{
    m_visible = visible;
    Repaint();
}

void CKrDynamicInputTrackerImpl::setHideTrackerWithInCommand(bool hide)
{
    m_hiddenInCommand = hide;
    Repaint();
}

void CKrDynamicInputTrackerImpl::AddSuppression()
{
    ++m_suppressed;
    Repaint();
}

void CKrDynamicInputTrackerImpl::ReleaseSuppression()
{
    // A count below zero would swallow the next AddSuppression, so an extra release changes
    // nothing.
    if (m_suppressed > 0)
        --m_suppressed;
    Repaint();
}

bool CKrDynamicInputTrackerImpl::isControlOpenedForEditing() const
{
    return IsShown() && !m_text.isEmpty();
}

// True means the key was used up here; false leaves it to the caller, as with Escape, which clears
// the text and still travels on.
bool CKrDynamicInputTrackerImpl::sendEvent(QKeyEvent* event)
{
    if (!event || !isControlOpenedForEditing())
        return false;
    // A blank belongs to the text of a request that keeps blanks; only the
    // line end hands the text on.
    const CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    if (event->key() == Qt::Key_Space && io && io->KeepsBlanks()) {
        m_text += QLatin1Char(' ');
        Repaint();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        Submit();
        return true;
    case Qt::Key_Escape:
        // The typed text goes; the command line's cancel follows.
        ClearTyped();
        return false;
    case Qt::Key_Backspace:
        m_text.chop(1);
        // An empty text means a closed editor, so the next key has to pass the opening checks of
        // processEvent again.
        if (m_text.isEmpty())
            m_keywordInput = false;
        Repaint();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Just the first line of the clipboard is added: "10,20" followed by a second line "30,40"
        // adds "10,20".
        m_text += QApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
        Repaint();
        return true;
    }
    if (!dynamicTypedKey(event))
        return false;
    m_text += event->text();
    Repaint();
    return true;
}

bool CKrDynamicInputTrackerImpl::processEvent(QKeyEvent* event, bool /*typing*/, bool lineHasInput)
{
    // What the user began on the command line stays there.
    if (!event || lineHasInput || !IsShown())
        return false;
    if (isControlOpenedForEditing())
        return sendEvent(event);
    // Only typing opens the editor, and only while a request waits for the
    // user: text typed ahead of a request stays on the command line, where
    // the request finds it queued.
    if (!dynamicTypedKey(event) || event->key() == Qt::Key_Space)
        return false;
    // Without a document or its user IO there is nothing to ask whether a request waits, and the
    // key opens the editor.
    if (const CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr; io && !io->IsWaiting())
        return false;
    m_text = event->text();
    Repaint();
    return true;
}

// Takes finished text from an input method; a composition still in progress has an empty commit
// string and is left to the caller.
bool CKrDynamicInputTrackerImpl::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event || !IsShown() || event->commitString().isEmpty())
        return false;
    m_text += event->commitString();
    Repaint();
    return true;
}

void CKrDynamicInputTrackerImpl::refereshInput()
{
    m_text = m_text.trimmed();
}

void CKrDynamicInputTrackerImpl::SetSwitchToKeywordInput(bool on, const CKrString& text)
{
    m_keywordInput = on;
    if (on)
        m_text = QString(text);
    Repaint();
}

void CKrDynamicInputTrackerImpl::SetSwitchToPointerInput(bool on)
{
    if (!on)
        return;
    m_keywordInput = false;
    m_keywordList = false;
    m_text.clear();
    Repaint();
}

void CKrDynamicInputTrackerImpl::showKeywordList()
{
    m_keywordList = true;
    Repaint();
}

void CKrDynamicInputTrackerImpl::Submit()
{
    const QString text = m_text + QLatin1Char('\n');
    // The text is copied and the editor emptied before the submission, so whatever that sets off
    // finds the editor closed.
    ClearTyped();
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr) {
        window->SubmitInput(CKrString(text));
        return;
    }
    if (!services)
        return;
    // Without a command window the text travels as command arguments instead: a string entry with
    // a kRtNone entry linked behind it.
    OdResBufPtr head = OdResBuf::newRb(kRtString, OdString(text));
    head->setNext(OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    services->SendCommandArgs(&data, head);
}

void CKrDynamicInputTrackerImpl::ClearTyped()
{
    m_text.clear();
    m_keywordInput = false;
    Repaint();
}

void CKrDynamicInputTrackerImpl::Repaint()
{
    if (m_view)
        m_view->update();
}

void KrRegisterDynamicInput()
{
    CKrDynamicInputTracker::SetCreator(
        [](CKrDocument* document) { return std::make_unique<CKrDynamicInputTrackerImpl>(document); });
}
