#pragma once
// What the fuzz drivers share: the input being tried, written to the output
// folder as <driver>-<seed>-<iteration> when a check fails, a sanitizer
// reports or the input hangs (60 seconds of the process's CPU time).
// A driver sets kFuzzDriver's value, g_seed, g_out and g_iteration, keeps
// g_input up to date and installs the handlers:
//
//   __sanitizer_set_death_callback(onSanitizerDeath);
//   std::signal(SIGPROF, onCpuLimit);
//   setCpuLimit(60); ... setCpuLimit(0);
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

extern const char* const kDriver;

namespace krfuzz {
inline QByteArray g_input;
inline QString g_out = QStringLiteral(".");
inline unsigned long long g_seed = 0;
inline unsigned long long g_iteration = 0;

inline void saveInput(const char* why)
{
    const QString name =
        QDir(g_out).filePath(QStringLiteral("%1-%2-%3").arg(QLatin1String(kDriver)).arg(g_seed).arg(g_iteration));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(g_input);
    std::fprintf(stderr, "%s: %s at seed %llu, iteration %llu; the input is %s\n", kDriver, why, g_seed, g_iteration,
                 qPrintable(name));
}

inline void onSanitizerDeath()
{
    saveInput("a sanitizer report");
}

inline void setCpuLimit(int seconds)
{
    itimerval timer{};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

inline void onCpuLimit(int)
{
    saveInput("a hang");
    _exit(1);
}
} // namespace krfuzz
