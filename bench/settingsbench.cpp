// settingsbench: times the settings store's Save and Load of large profiles
// through the whole store (tree, backing QSettings, XML file).
//
//   settingsbench [KEYS] [RUNS]
//
// KEYS (default 40000) keys in one group, the same keys spread over groups
// of 100, and lists nested 200 deep; each case RUNS times (default 3), the
// best and the median printed in milliseconds.
#include "KrSettingsImpl.h"
#include "KrSettingsStore.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Leaves a small settings file holding the single key seed, so a store opened on the path
// afterwards finds a file already there.
QString makeFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        KrWriteXmlSettingsFile(file, QSettings::SettingsMap{{QStringLiteral("seed"), 1}});
    return path;
}

struct Figures
{
    // All four times are in milliseconds. The plain names hold the best run, and bytes is the file
    // size after the last run's save.
    double save = 0, load = 0, saveMedian = 0, loadMedian = 0;
    qint64 bytes = 0;
};

// Each run saves through one store and loads through another, made after the first is destroyed,
// so the loading object starts without the filled tree. The seed file is put back before each
// save, so no run starts from the large file of the run before.
Figures measure(const QString& path, int runs, const std::function<void(CKrSettingsImpl&)>& fill)
{
    std::vector<double> saves, loads;
    qint64 bytes = 0;
    for (int r = 0; r < runs; ++r) {
        QFile::remove(path);
        makeFile(path);
        {
            CKrSettingsImpl store(0, CKrString(path), 0);
            fill(store);
            // Started after fill, so building the tree in memory is not counted. The time is taken
            // before the block ends, which leaves out the store's destruction too.
            QElapsedTimer timer;
            timer.start();
            if (!store.Save())
                std::fprintf(stderr, "settingsbench: the save failed\n");
            saves.push_back(timer.nsecsElapsed() / 1e6);
        }
        bytes = QFileInfo(path).size();
        {
            CKrSettingsImpl store(0, CKrString(path), 0);
            QElapsedTimer timer;
            timer.start();
            if (!store.Load())
                std::fprintf(stderr, "settingsbench: the file read back as damaged\n");
            loads.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(saves.begin(), saves.end());
    std::sort(loads.begin(), loads.end());
    // After the ascending sort the front is the best run. Index size / 2 is the middle one: 1 of 3
    // runs, or for 4 runs index 2, the slower of the two middle ones. There must be at least one
    // run, which main ensures.
    return Figures{saves.front(), loads.front(), saves[saves.size() / 2], loads[loads.size() / 2], bytes};
}

void print(const char* name, const Figures& f)
{
    std::printf("%-34s save %9.1f ms (median %9.1f)   load %9.1f ms (median %9.1f)   %8.1f KB\n", name, f.save,
                f.saveMedian, f.load, f.loadMedian, f.bytes / 1024.0);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to 1.
    const int keys = argc > 1 ? std::max(1, atoi(argv[1])) : 40000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    RegisterXmlSettingsFormat();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.xml"));

    std::printf("settingsbench: %d keys, %d runs\n", keys, runs);
    print("keys in one group", measure(path, runs, [keys](CKrSettingsImpl& s) {
              // Padding to six digits, as in key_000042, keeps the names' text order equal to
              // their number order up to 999999.
              for (int i = 0; i < keys; ++i)
                  s.SetIntValue(CKrString("big"), CKrString(QStringLiteral("key_%1").arg(i, 6, 10, QLatin1Char('0'))), i);
          }));
    print("keys in groups of 100", measure(path, runs, [keys](CKrSettingsImpl& s) {
              // Integer division puts keys 0 to 99 in g0/sub and key_250 in g2/sub, so 40000 keys
              // make 400 groups.
              for (int i = 0; i < keys; ++i)
                  s.SetStringValue(CKrString(QStringLiteral("g%1/sub").arg(i / 100)),
                                   CKrString(QStringLiteral("key_%1").arg(i)), QStringLiteral("value %1").arg(i));
          }));
    print("lists nested 200 deep", measure(path, runs, [](CKrSettingsImpl& s) {
              QVariant value = QStringLiteral("leaf");
              // Each turn wraps the value so far as the first element of a new pair: the innermost
              // list is (leaf, 0), the outermost ends in 199.
              for (int depth = 0; depth < 200; ++depth)
                  value = QVariantList{value, depth};
              s.SetVariant(CKrString("nested"), CKrString("list"), value);
          }));
    return 0;
}
