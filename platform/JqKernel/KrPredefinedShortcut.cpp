/*
 * Routes each shortcut's activation, with its key code, to one function shared by all instances.
 */
#include "KrPredefinedShortcut.h"
#include <QKeySequence>

namespace {
// Built on first use, so it can be set even during static initialisation.
CKrPredefinedShortcut::KeyFunction& keyFunction()
{
    static CKrPredefinedShortcut::KeyFunction function;
    return function;
}
} // namespace

CKrPredefinedShortcut::CKrPredefinedShortcut(int key, QWidget* window, const char* member,
                                             const char* ambiguousMember, Qt::ShortcutContext context)
    : QShortcut(QKeySequence(key), window, member, ambiguousMember, context), m_key(key)
{
    setObjectName(QKeySequence(key).toString(QKeySequence::PortableText));
    connect(this, &QShortcut::activated, this, &CKrPredefinedShortcut::Run);
}

void CKrPredefinedShortcut::SetKeyFunction(KeyFunction function)
{
    keyFunction() = std::move(function);
}

void CKrPredefinedShortcut::Run()
{
    // Calling an empty std::function throws, so a key pressed before installation does nothing.
    if (keyFunction())
        keyFunction()(m_key);
}
