// sysvarbench: times reading every system variable by name through the
// drawing kit's variable dictionary (look-up, getter callback, holder's
// getter, result buffer), side by side with a std::unordered_map look-up of
// the same names into the same values, in one run.
//
//   sysvarbench [ROUNDS] [RUNS]
//
// Each run reads all 606 variables ROUNDS times (default 2000) both ways;
// RUNS runs (default 5). Printed: nanoseconds per read, best and median of
// the runs, and the ratio of the medians; the same for the variables whose
// getter hands out a stored value (the road by name itself, goal: a ratio
// of at most 3); and the reads of the live variables that a file answers.
// The bench's services have no profile manager: the variables of the
// current profile (DCTMAIN, FONTMAP, ...) read their fallback, through the
// error that the missing manager raises, which makes them the slow ones
// here and only here.
//
// Measured on 14 Dec 2026 (8 cores shared with other builds, load about
// 20; a system call such as getppid costs 4 to 7 us on this machine),
// 1000 rounds, 9 runs, three runs of each build alternating, no machine
// settings file:
//   reads of a stored value, by name / map look-up: 4.6 to 5.6 when every
//     read asked the dictionary and copied the header's value (131 to
//     178 ns by name); 2.87 to 2.98 with the thread's own entry table
//     (72 to 117 ns by name, map 25 to 39 ns).
//   security variables: 42 to 210 us per read when each read opened the
//     settings store; 4.2 to 8.7 us after (a stat of the store's two
//     files), 2.8 to 4.7 us with a settled store file of the five settings.
//   MEMORYSIZE: 21 to 78 us when each read opened /proc/<pid>/statm; 6 to
//     15 us after (one pread of the file opened once).
#include "KrDatabaseModule.h"
#include "KrDocumentManager.h"
#include "KrHostAppModule.h"
#include "KrMachineSettings.h"
#include "KrResBufVariant.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrSystemVariableTable.h"
#include "OdRxSystemServices.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// The document manager of a program with no drawing open.
struct NoDocuments : CKrDocumentManager
{
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return nullptr; }
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return 0; }
    CKrDocument* GetDocument(int) const override { return nullptr; }
    bool IsOpenDocument(const CKrDocument*) const override { return false; }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return nullptr; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }
};

struct Services : CKrSystemServicesStub
{
    NoDocuments documents;
    CKrHostAppServices* host = nullptr;
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    OdStaticRxObject<OdRxSystemServices> kitServices;
    odInitialize(&kitServices);
    Services services;
    CKrHostAppServicesPtr host = CreateKrHostAppServices();
    services.host = host.get();
    SetKrSystemServices(&services);
    KrRegisterDatabaseClasses();
    RegisterSystemVariables();
    OdDbDatabasePtr db = OdDbDatabasePtr::checked(odrxFindClass(OdString("CKrDatabaseImpl"))->create().get());
    db->setAppServices(host.get());

    const QStringList names = GetSystemVariableTableNames();
    std::vector<OdString> keys;
    std::vector<std::u16string> plainKeys;
    std::unordered_map<std::u16string, CKrResBufVariant> plain;
    for (const QString& name : names) {
        const OdString key(name);
        const OdResBufPtr value = KrGetSystemVariable(key, db.get());
        keys.push_back(key);
        plainKeys.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
        plain.emplace(plainKeys.back(), CKrResBufVariant(value.get(), db.get()));
    }
    const double reads = double(rounds) * double(keys.size());

    std::vector<double> byName, byMap;
    long long sink = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r)
            for (const OdString& key : keys)
                sink += KrGetSystemVariable(key, db.get())->restype();
        byName.push_back(timer.nsecsElapsed() / reads);

        timer.restart();
        for (int r = 0; r < rounds; ++r)
            for (const std::u16string& key : plainKeys) {
                const CKrResBufVariant value = plain.find(key)->second;
                sink += value.kind();
            }
        byMap.push_back(timer.nsecsElapsed() / reads);
    }

    std::printf("sysvarbench: %zu variables, %d rounds, %d runs (checksum %lld)\n", keys.size(), rounds, runs, sink);
    std::printf("%-44s best %7.1f ns   median %7.1f ns per read\n", "by name through the dictionary",
                *std::min_element(byName.begin(), byName.end()), median(byName));
    std::printf("%-44s best %7.1f ns   median %7.1f ns per read\n", "std::unordered_map look-up of the values",
                *std::min_element(byMap.begin(), byMap.end()), median(byMap));
    std::printf("ratio of the medians: %.2f (goal: at most 3)\n", median(byName) / median(byMap));

    // The variables whose reads cost most (their holder's getter does more
    // than hand out a stored value).
    std::vector<std::pair<double, QString>> costs;
    for (size_t i = 0; i < keys.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < 200; ++r)
            sink += KrGetSystemVariable(keys[i], db.get())->restype();
        costs.emplace_back(timer.nsecsElapsed() / 200.0, names[int(i)]);
    }
    std::sort(costs.rbegin(), costs.rend());
    std::printf("one variable read by name: median %.1f ns over the %zu variables\n", costs[costs.size() / 2].first,
                costs.size());
    double slowTotal = 0;
    std::printf("slowest reads:");
    for (size_t i = 0; i < costs.size() && costs[i].first > 1000; ++i) {
        std::printf(" %s %.0f ns;", qPrintable(costs[i].second), costs[i].first);
        slowTotal += costs[i].first;
    }
    std::printf("\n(those reads together: %.0f ns)\n", slowTotal);

    // The same side by side over the variables whose getter hands out what
    // the holder keeps (a read under 1 us): the cost of the road by name.
    std::vector<size_t> plainRows;
    for (size_t i = 0; i < keys.size(); ++i)
        for (const auto& c : costs)
            if (c.second == names[int(i)] && c.first < 1000)
                plainRows.push_back(i);
    std::vector<double> roadByName, roadByMap;
    const double roadReads = double(rounds) * double(plainRows.size());
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r)
            for (size_t i : plainRows)
                sink += KrGetSystemVariable(keys[i], db.get())->restype();
        roadByName.push_back(timer.nsecsElapsed() / roadReads);
        timer.restart();
        for (int r = 0; r < rounds; ++r)
            for (size_t i : plainRows) {
                const CKrResBufVariant value = plain.find(plainKeys[i])->second;
                sink += value.kind();
            }
        roadByMap.push_back(timer.nsecsElapsed() / roadReads);
    }
    // Each run's own ratio as well: on a busy machine the two halves of a
    // run share its conditions, so the best run's ratio is the steadier one.
    std::vector<double> roadRatios;
    for (size_t i = 0; i < roadByName.size(); ++i)
        roadRatios.push_back(roadByName[i] / roadByMap[i]);
    std::printf("%zu variables with a stored value: by name median %.1f ns, map median %.1f ns, ratio %.2f"
                " (runs' own ratios: best %.2f, median %.2f)\n",
                plainRows.size(), median(roadByName), median(roadByMap), median(roadByName) / median(roadByMap),
                *std::min_element(roadRatios.begin(), roadRatios.end()), median(roadRatios));

    // The live variables whose value comes from a file: the five security
    // settings (the machine-wide settings file) and MEMORYSIZE (the
    // process's memory counts), each read ROUNDS times per run; once with
    // the machine's store as it stands (often no file at all), once with a
    // store file that holds the five settings.
    const auto timeLive = [&](const char* what) {
        std::printf("live variables, %s, per read (median of the runs):", what);
        for (const char* live :
             {"SECURELOAD", "TRUSTEDPATHS", "LEGACYCODESEARCH", "ACADLSPASDOC", "SECUREREMOTEACCESS", "MEMORYSIZE"}) {
            const OdString key(live);
            std::vector<double> perRead;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                for (int r = 0; r < rounds; ++r)
                    sink += KrGetSystemVariable(key, db.get())->restype();
                perRead.push_back(timer.nsecsElapsed() / double(rounds));
            }
            std::printf(" %s %.0f ns;", live, median(perRead));
        }
        std::printf("\n");
    };
    timeLive("the machine's store");
    QTemporaryDir storeFolder;
    if (storeFolder.isValid()) {
        KrMachineSettings::SetFolderForTests(storeFolder.path());
        bool written = true;
        for (const auto& [key, value] : {std::pair<const char*, QVariant>{"security/secureload", 1},
                                         {"security/trustedpaths", QStringLiteral("/opt/velm/trusted")},
                                         {"security/legacycodesearch", false},
                                         {"security/lspasdoc", false},
                                         {"security/remoteaccess", 0}})
            written = KrMachineSettings::Write(QString::fromLatin1(key), value) && written;
        // A file changed within the last second is read again at every
        // read (its stamp could miss a second change): let it settle.
        QThread::msleep(1100);
        if (written)
            timeLive("a store file of the five settings");
        KrMachineSettings::SetFolderForTests(QString());
    }

    db.release();
    odSysVarDictionary()->clear();
    KrUnregisterDatabaseClasses();
    SetKrSystemServices(nullptr);
    host.release();
    odUninitialize();
    return 0;
}
