#pragma once
// What the fuzz drivers share: the input being tried, written to the output
// folder as <driver>-<seed>-<iteration> when a check fails, a sanitizer
// reports or the input hangs (60 seconds of the process's CPU time).
// A driver sets kFuzzDriver's value, reads its command line with
// readArguments (g_seed, g_out), counts g_iteration, keeps g_input up to
// date and installs the handlers:
//
//   __sanitizer_set_death_callback(onSanitizerDeath);
//   std::signal(SIGPROF, onCpuLimit);
//   setCpuLimit(60); ... setCpuLimit(0);
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <random>
#include <sys/time.h>
#include <unistd.h>

extern const char* const kDriver;

namespace krfuzz {
inline QByteArray g_input;
inline QString g_out = QStringLiteral(".");
inline unsigned long long g_seed = 0;
inline unsigned long long g_iteration = 0;

// The driver's run as its command line asks: --seconds N (10 by default),
// --iterations N (that many inputs, the seeds first, whatever the machine's
// speed; 0, the default, for as many as the seconds allow),
// --seed N (a random one by default), --out FOLDER for the failing inputs,
// --seeds FOLDER (any number) for the inputs to start from.
struct Arguments
{
    double seconds = 10;
    unsigned long long iterations = 0;
    QStringList seedFolders;
};

inline Arguments readArguments(const QStringList& args)
{
    Arguments read;
    g_seed = std::random_device{}();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            read.seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--iterations"))
            read.iterations = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--seed"))
            g_seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--seeds"))
            read.seedFolders << args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            g_out = args[i + 1];
    }
    return read;
}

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
