// Holds a lock file as another running instance of the program would: the
// cases of the customization lock start it. Arguments: the lock file, how
// long to hold it (milliseconds; 0: until killed) and a file to watch.
// Prints "locked" once it holds the lock, and when it lets go
// "watched <size>" (-1 for a missing watched file) just before unlocking.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    QLockFile lock(args.at(1));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000))
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    const int hold = args.size() > 2 ? args.at(2).toInt() : 0;
    if (hold <= 0)
        for (;;)
            QThread::sleep(1);
    QThread::msleep(static_cast<unsigned long>(hold));
    if (args.size() > 3) {
        const QFileInfo watched(args.at(3));
        std::printf("watched %lld\n", watched.exists() ? static_cast<long long>(watched.size()) : -1LL);
        std::fflush(stdout);
    }
    lock.unlock();
    return 0;
}
