#include "KrLayoutRenameControl.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrLayoutControl.h"
#include "OdDbDatabase.h"
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

CKrLayoutRenameControl::CKrLayoutRenameControl(int tabIndex, QWidget* parent)
    : QLineEdit(parent), m_tabIndex(tabIndex)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    setObjectName(QStringLiteral("CKrLayoutRenameControl"));
    setMaxLength(255);
    connect(this, &QLineEdit::textChanged, this, &CKrLayoutRenameControl::onTextChanged);
}

void CKrLayoutRenameControl::RegisterEditorFactory()
{
    KrSetLayoutRenameEditorFactory(
        [](int tabIndex, QWidget* parent) -> CKrLayoutRenameEditor* { return new CKrLayoutRenameControl(tabIndex, parent); });
}

void CKrLayoutRenameControl::SetStartName(const QString& name)
{
    m_startName = CKrString(name);
    setText(name);
}

void CKrLayoutRenameControl::onTextChanged(const QString& text)
{
    emit textChanged(text, m_tabIndex);
}

bool CKrLayoutRenameControl::Commit()
{
    // A refusal's message may take the focus: that is no focus loss to act on.
    const bool wasBusy = m_busy;
    m_busy = true;
    bool result = true;
    const CKrString newName(text());
    if (!(newName == m_startName)) {
        CKrDocument* document = ACTIVE_DOCUMENT();
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        result = false;
        try {
            result = database && CKrLayoutControl::Rename(database.get(), OdString(m_startName), OdString(newName));
        } catch (...) {
            // A rename that fails on the way changes the name no more than a refusal.
            result = false;
        }
        if (result) {
            m_startName = newName;
            setText(newName);
        }
    }
    m_busy = wasBusy;
    return result;
}

void CKrLayoutRenameControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_busy = true;
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!Commit())
            return; // stays open with the typed text
        QLineEdit::keyPressEvent(event); // editingFinished: the tab bar refreshes
        // The line edit lets Return pass on to its parents, where the
        // command line would take it as an empty answer (repeating the last
        // command): the editor keeps it.
        event->accept();
        m_busy = true;
        close();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

bool CKrLayoutRenameControl::event(QEvent* event)
{
    // Return, Enter and Escape belong to the editor while it is open, never
    // to a shortcut or accelerator of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CKrLayoutRenameControl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_busy)
        return;
    Commit();
    m_busy = true;
    close();
}

void CKrLayoutRenameControl::contextMenuEvent(QContextMenuEvent* event)
{
    // The line edit's own handler only pops the menu up and returns; the
    // menu runs here until it closes, so that the focus it takes is no loss.
    const bool wasBusy = m_busy;
    m_busy = true;
    QPointer<CKrLayoutRenameControl> self(this);
    QMenu* menu = createStandardContextMenu();
    if (menu) {
        menu->exec(event->globalPos());
        delete menu;
    }
    if (self)
        m_busy = wasBusy;
}
