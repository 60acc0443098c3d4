#pragma once
// For tests that set the security settings (SECURELOAD, TRUSTEDPATHS and
// the others the machine-wide store keeps): a private machine-wide store and
// an explicit change scope while the object lives. The running program
// (velmc /ut) reads and writes these settings there only through such a
// scope, as the program's own options do.
#include "KrMachineSettings.h"
#include <QTemporaryDir>

class CKrSecurityTestScope
{
public:
    CKrSecurityTestScope() : m_change(CKrString(QStringLiteral("test"))) { KrMachineSettings::SetFolderForTests(m_store.path()); }
    ~CKrSecurityTestScope() { KrMachineSettings::SetFolderForTests(QString()); }
    CKrSecurityTestScope(const CKrSecurityTestScope&) = delete;
    CKrSecurityTestScope& operator=(const CKrSecurityTestScope&) = delete;

private:
    QTemporaryDir m_store;
    CKrSecuritySettingsChange m_change;
};
