#include "KrWinProcess.h"
#include <QFile>
#include <cstdlib>

namespace KrWin {

QStringList CommandLineToArgvW()
{
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QStringList args;
    int start = 0;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i) == '\0') {
            args << QString::fromUtf8(all.constData() + start, i - start);
            start = i + 1;
        }
    }
    if (start < all.size())
        args << QString::fromUtf8(all.constData() + start, all.size() - start);
    return args;
}

void SetEnvironmentVariable(const QString& name, const QString& value)
{
    ::setenv(name.toLocal8Bit().constData(), value.toLocal8Bit().constData(), 1);
}

} // namespace KrWin
