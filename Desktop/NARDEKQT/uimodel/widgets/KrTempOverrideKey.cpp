/*
 * Binds a key sequence to a macro that is sent to the active drawing. An activation goes first to
 * the document's editor tracker, if it has one, then to the override handler, which may refuse the
 * key so that it is typed instead, and only then to SendCommandArgs. The same object filters the
 * application's events and can turn a Shift shortcut into typed text before the shortcut is
 * delivered. Both paths look up the active document on each event, so nothing about the drawing is
 * kept between presses.
 */
#include "KrTempOverrideKey.h"
#include "KrActiveDocument.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrNoteEditorTracker.h"
#include "KrResBufList.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTempOverrideHandler.h"
#include "KrUI.h"
#include "KrUIModelServices.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>

CKrTempOverrideKey::CKrTempOverrideKey(const QKeySequence& key, QWidget* window, const CKrString* macroDown,
                                       Qt::ShortcutContext context)
    : QShortcut(key, window, nullptr, nullptr, context), m_macroDown(macroDown)
{
    connect(this, &QShortcut::activated, this, &CKrTempOverrideKey::OnShortcut);
    // Qt emits this signal instead of activated when several shortcuts match the same keys, so a
    // sequence claimed twice still reaches the slot.
    connect(this, &QShortcut::activatedAmbiguously, this, &CKrTempOverrideKey::OnShortcut);
    QCoreApplication::instance()->installEventFilter(this);
    setAutoRepeat(false);
}

CKrTempOverrideKey::~CKrTempOverrideKey()
{
    disconnect();
}

void CKrTempOverrideKey::OnShortcut()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    if (!document)
        return;
    // The note editor takes its keys first.
    if (CKrEditorTracker* tracker = document->GetEditorTrackerObject()) {
        tracker->executeShortcut(key());
        return;
    }
    CKrTempOverrideHandler* handler = CKrTempOverrideHandler::Get();
    // Without a handler the macro is sent unasked. For a refused key, the mask drops the modifier
    // bits: Shift+A is 0x02000041, which leaves 0x0041, the letter A.
    if (handler && !handler->AcceptKey(document, key())) {
        // Not a temporary override now: the key is typed.
        if (!key().isEmpty())
            if (CKrMainFrame* frame = KrUIMainFrame())
                if (QWidget* window = frame->GetWidget())
                    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier,
                                                                      QString(QChar(ushort(key()[0] & 0xffff))),
                                                                      false, 1));
        return;
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !m_macroDown)
        return;
    CKrExpressionParserData data;
    services->SendCommandArgs(&data, BuildResBufList(1000, *m_macroDown, 5000));
    if (handler)
        handler->MacroSubmitted(document);
}

bool CKrTempOverrideKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return QShortcut::eventFilter(watched, event);
    CKrDocument* document = ACTIVE_DOCUMENT();
    if (!document || document->IsCommandActive())
        return QShortcut::eventFilter(watched, event);
    CKrUI* ui = KrUIManager();
    CKrUIGroup* main = ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    const QKeySequence pressed = static_cast<QShortcutEvent*>(event)->key();
    // The lookup covers the whole group, not just this object's key. As each key installs its own
    // filter, the first one to type the character must consume the event, or it would be typed
    // again.
    if (!main || !main->GetTempOverrideKeys()->FindByKeySequence(pressed))
        return QShortcut::eventFilter(watched, event);
    // "Shift+A" splits into Shift and A and passes. "Ctrl+Shift+A" starts with Ctrl and "Shift+F2"
    // ends in two characters, so both stay ordinary shortcuts.
    const QStringList parts = pressed.toString(QKeySequence::PortableText).split(QLatin1Char('+'));
    if (parts.first().compare(QLatin1String("Shift"), Qt::CaseInsensitive) != 0 || parts.last().size() != 1)
        return QShortcut::eventFilter(watched, event);
    const QString text = parts.last();
    // A character above 255 gets key code 0 and travels in the event's text alone.
    const int code = text.at(0).unicode() <= 255 ? text.at(0).unicode() : 0;
    CKrMainFrame* frame = KrUIMainFrame();
    CKrCommandWindow* commandWindow = frame ? frame->GetCommandWindow() : nullptr;
    QWidget* line = commandWindow ? commandWindow->GetCommandLine() : nullptr;
    if (!line)
        return QShortcut::eventFilter(watched, event);
    QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text, false, 1));
    return true;
}
