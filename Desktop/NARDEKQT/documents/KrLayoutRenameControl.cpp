/*
 * Edits a sheet tab's name in place and hands the result to the layout rename. SetName sets the
 * starting name, and Commit compares the text with it, so Enter, Return and a loss of focus share
 * one path. Focus changes that the editor itself causes must not rename again, so m_committing
 * covers the rename call and m_closing is set before close().
 */
#include "KrLayoutRenameControl.h"
#include "KrDocumentsSupport.h"
#include "KrLayoutControl.h"
#include "OdDbDatabase.h"
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

CKrLayoutRenameControl::CKrLayoutRenameControl(int index, QWidget* parent) : QLineEdit(parent), m_index(index)
{
    setObjectName(QStringLiteral("CKrLayoutRenameControl"));
    // close() also deletes the editor, so an owner must not keep using a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setMaxLength(255);
    connect(this, &QLineEdit::textChanged, this, &CKrLayoutRenameControl::onTextChanged);
}

void CKrLayoutRenameControl::SetName(const QString& name)
{
    m_name = name;
    setText(name);
}

void CKrLayoutRenameControl::onTextChanged(const QString& text)
{
    emit textChanged(text, m_index);
}

bool CKrLayoutRenameControl::Commit()
{
    // An unchanged name succeeds without touching the drawing; without an active document a
    // changed one counts as refused.
    if (text() == m_name)
        return true;
    CKrDocument* document = KrDocumentsActive();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    // A refusal's alert takes the focus: that is no loss of focus to act on.
    m_committing = true;
    const bool renamed = database && CKrLayoutControl::Rename(database.get(), OdString(m_name), OdString(text()));
    m_committing = false;
    if (!renamed)
        return false;
    m_name = text();
    return true;
}

void CKrLayoutRenameControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_closing = true;
        close();
        return;
    }
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        if (Commit()) {
            QLineEdit::keyPressEvent(event); // editingFinished
            m_closing = true;
            close();
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CKrLayoutRenameControl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_menuOpen || m_closing || m_committing)
        return;
    m_closing = true;
    // The result is ignored: a refused name is dropped here and the editor closes anyway.
    Commit();
    close();
}

void CKrLayoutRenameControl::contextMenuEvent(QContextMenuEvent* event)
{
    m_menuOpen = true;
    QLineEdit::contextMenuEvent(event);
    m_menuOpen = false;
}
