/*
 * Ties a key sequence to a QShortcut that reacts for its widget or, after SetContext, for the
 * whole window. Constructor and destructor keep a shared list of the living keys, of which All
 * returns a copy.
 */
#include "KrTempOverrideKey.h"
#include <QShortcut>
#include <QWidget>

namespace {
QList<CKrTempOverrideKey*>& keys()
{
    // Made on first use, so a key built during static initialisation elsewhere already finds it.
    static QList<CKrTempOverrideKey*> all;
    return all;
}
} // namespace

CKrTempOverrideKey::CKrTempOverrideKey(const QKeySequence& key, QWidget* parent)
    : m_shortcut(new QShortcut(key, parent))
{
    m_shortcut->setContext(Qt::WidgetShortcut);
    keys().append(this);
}

CKrTempOverrideKey::~CKrTempOverrideKey()
{
    keys().removeAll(this);
    delete m_shortcut;
}

void CKrTempOverrideKey::SetContext(int context)
{
    if (m_shortcut)
        m_shortcut->setContext(context == kWindowWide ? Qt::WindowShortcut : Qt::WidgetShortcut);
}

int CKrTempOverrideKey::GetContext() const
{
    return m_shortcut && m_shortcut->context() == Qt::WindowShortcut ? kWindowWide : kWidgetOnly;
}

QList<CKrTempOverrideKey*> CKrTempOverrideKey::All()
{
    return keys();
}
