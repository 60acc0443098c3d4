#pragma once
// The machine-wide (system-scope) settings of a test run live in its
// sandbox, like everything else it writes: a run as root would otherwise
// write into /etc/xdg.
#include <QByteArray>
#include <QSettings>
#include <QString>

inline void KrUseSandboxSystemSettings()
{
    if (!qEnvironmentVariableIsSet("KR_TEST_SANDBOX"))
        return;
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS")).section(QLatin1Char(':'), 0, 0);
    if (folder.isEmpty())
        return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder);
}
