// uigroupbench: times the loading of customization group files that hold
// N empty items (menu items of one menu, buttons of one toolbar, top-level
// menus), N doubling from 25,000, and prints the time per thousand items.
// Loading is linear in the items when that time stays flat as N grows (a
// walk through the list for each item doubles it at every step).
//
//   uigroupbench [MAX] [RUNS]
//
// MAX (default 1600000) is the largest N; each file is loaded RUNS times
// (default 3) and the best time is printed, in milliseconds.
#include "KrUIGroupImpl.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
QByteArray groupFile(const char* kind, int count)
{
    QByteArray items;
    items.reserve(count * 16);
    QByteArray body;
    if (qstrcmp(kind, "menu items") == 0) {
        for (int i = 0; i < count; ++i)
            items += "<menu/>\n";
        body = "<menus><menu UID=\"M\" name=\"Many\">\n" + items + "</menu></menus>";
    } else if (qstrcmp(kind, "toolbar buttons") == 0) {
        for (int i = 0; i < count; ++i)
            items += "<toolbar/>\n";
        body = "<toolbars><toolbar UID=\"T\" name=\"Many\">\n" + items + "</toolbar></toolbars>";
    } else {
        for (int i = 0; i < count; ++i)
            items += "<menu/>\n";
        body = "<menus>\n" + items + "</menus>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui><group name=\"BENCH\" id=\"{b}\">" + body
           + "<definitions/></group></ui>\n";
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int most = argc > 1 ? std::atoi(argv[1]) : 1600000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "uigroupbench: no temporary folder\n");
        return 1;
    }
    std::printf("%-16s %9s %10s %14s\n", "items", "N", "best ms", "ms per 1000");
    for (const char* kind : {"menu items", "toolbar buttons", "top-level menus"}) {
        for (int count = 25000; count <= most; count *= 2) {
            const QString path = dir.filePath(QStringLiteral("bench.xml"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(groupFile(kind, count)) < 0) {
                std::fprintf(stderr, "uigroupbench: cannot write %s\n", qPrintable(path));
                return 1;
            }
            file.close();
            qint64 best = -1;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer timer;
                timer.start();
                {
                    CKrUIGroupImpl group{CKrString(), CKrString()};
                    if (!group.LoadFile(CKrString(path))) {
                        std::fprintf(stderr, "uigroupbench: the file of %d %s did not load\n", count, kind);
                        return 1;
                    }
                }
                const qint64 ms = timer.elapsed();
                best = best < 0 ? ms : std::min(best, ms);
            }
            std::printf("%-16s %9d %10lld %14.3f\n", kind, count, static_cast<long long>(best),
                        double(best) * 1000.0 / count);
            std::fflush(stdout);
        }
    }
    return 0;
}
