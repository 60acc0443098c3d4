#pragma once
// Process facilities of the Windows original in their Linux form.
#include <QString>
#include <QStringList>

namespace KrWin {
// The process's own command line as wide (UTF-16) arguments, program path
// first: the Linux form of CommandLineToArgvW(GetCommandLineW()). Read from
// /proc/self/cmdline (UTF-8); empty when it cannot be read.
QStringList CommandLineToArgvW();

// setenv/unsetenv; an empty value keeps the variable, set to "".
void SetEnvironmentVariable(const QString& name, const QString& value);
} // namespace KrWin
