// macrobench: times the action-macro manager's share of the program's start
// (LoadMacros) and of its exit (UnloadMacros) with a folder of large macros.
//
//   macrobench [FILES] [POINTS] [RUNS]
//
// FILES macro files (default 20), each one LINE answered with POINTS points
// (default 10500: about 1.16 MB a file), are written to a temporary action
// folder. Each run (default 5) starts a manager on the folder and ends it
// twice: as the program does (names listed at the start, nothing changed
// written at the exit), and as a start that reads every macro whole and an
// exit that writes every macro back would. Printed: the folder's size and
// the medians of the start, of playing-ready first use of one macro, and of
// the exit, in milliseconds.
//
// Measured on 16 Dec 2026 (8 cores shared with seven other builds, load
// about 70), 20 files of 1.16 MB (23.3 MB), 3 runs: start 2.1 ms with the
// names only against 1382 ms reading every macro; exit 0.7 ms with nothing
// changed against 1018 ms writing every macro back; the first use of one
// macro 103 ms.
#include "KrActionMacroManagerImpl.h"
#include "KrActionRecordsImpl.h"
#include "KrHostAppServicesImpl.h"
#include "OdRxSystemServices.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

CKrActionRecordArray lineWithPoints(int points)
{
    auto line = KrNewRecord<CKrUserCommandImpl>(CKrString("LINE"), CKrString("LINE"), false);
    for (int i = 0; i < points; ++i) {
        auto input = KrNewRecord<CKrUserInteractionImpl>(kKrPromptPoint);
        input->SetReturnStatus(kRtNorm);
        input->SetResult(OdResBuf::newRb(kRt3dPoint, OdGePoint3d(i, i * 0.5, 0)), kRtNorm);
        line->GetChildren().append(input);
    }
    CKrActionRecordArray records;
    records.append(line);
    return records;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int points = argc > 2 ? std::max(1, atoi(argv[2])) : 10500;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    OdStaticRxObject<OdRxSystemServices> kitServices;
    odInitialize(&kitServices);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "macrobench: no temporary folder\n");
        return 2;
    }
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setACTPATH(OdString(dir.path()));
    {
        CKrActionMacroManagerImpl writer;
        writer.LoadMacros(&host);
        const CKrActionRecordArray records = lineWithPoints(points);
        for (int i = 0; i < files; ++i)
            if (!writer.AddMacro(records, CKrString(QStringLiteral("Macro %1").arg(i)), true)) {
                std::fprintf(stderr, "macrobench: the macro files could not be written\n");
                return 2;
            }
        writer.UnloadMacros(&host);
    }
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList({QStringLiteral("*.am")}, QDir::Files))
        bytes += file.size();
    std::printf("%d macro files, %.2f MB in all\n", files, bytes / 1e6);

    std::vector<double> start, firstUse, exit, fullStart, fullExit;
    for (int run = 0; run < runs; ++run) {
        {
            CKrActionMacroManagerImpl manager;
            QElapsedTimer timer;
            timer.start();
            manager.LoadMacros(&host);
            start.push_back(elapsedMs(timer));
            timer.restart();
            if (manager.GetMacroAt(0))
                manager.GetMacroAt(0)->GetRecordCount();
            firstUse.push_back(elapsedMs(timer));
            timer.restart();
            manager.UnloadMacros(&host);
            exit.push_back(elapsedMs(timer));
        }
        {
            CKrActionMacroManagerImpl manager;
            QElapsedTimer timer;
            timer.start();
            manager.LoadMacros(&host);
            for (int i = 0; i < manager.GetMacroCount(); ++i)
                static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(i))->EnsureLoaded();
            fullStart.push_back(elapsedMs(timer));
            for (int i = 0; i < manager.GetMacroCount(); ++i)
                static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(i))->SetModified(true);
            timer.restart();
            manager.UnloadMacros(&host);
            fullExit.push_back(elapsedMs(timer));
        }
    }
    std::printf("start (names only)       %9.1f ms\n", median(start));
    std::printf("first use of one macro   %9.1f ms\n", median(firstUse));
    std::printf("exit (nothing changed)   %9.1f ms\n", median(exit));
    std::printf("start reading every body %9.1f ms\n", median(fullStart));
    std::printf("exit writing every macro %9.1f ms\n", median(fullExit));
    return 0;
}
