// dxfbench IN [OUT] [--version R12|2000|2004|2007|2010|2013|2018] [--recover]
//
// Reads the drawing IN into the kit's database (with --recover, a drawing
// the reader refuses is read again by the recovering reader, as a user who
// answers yes to the recovery question gets it), writes it to OUT when
// given (in IN's own version unless --version names another; a version that
// cannot be written becomes 2018), and prints the wall time of each step and
// the peak memory. Exits with 1 and the kit's error text when a step fails,
// with 2 for bad arguments.
#include "benchread.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {
double peakMegabytes()
{
    // VmHWM: the peak resident set of the process.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool versionOf(const char* name, OdDb::DwgVersion& version)
{
    static const struct
    {
        const char* name;
        OdDb::DwgVersion version;
    } names[] = {{"R12", OdDb::kDHL_1009},  {"2000", OdDb::kDHL_1015}, {"2004", OdDb::kDHL_1018},
                 {"2007", OdDb::kDHL_1021}, {"2010", OdDb::kDHL_1024}, {"2013", OdDb::kDHL_1027},
                 {"2018", OdDb::kDHL_1032}};
    for (const auto& n : names)
        if (std::strcmp(name, n.name) == 0) {
            version = n.version;
            return true;
        }
    return false;
}

unsigned countEntities(OdDbDatabase* db)
{
    return unsigned(db->objectIds(OdDbEntity::desc()).size());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* in = nullptr;
    const char* out = nullptr;
    const char* versionName = nullptr;
    bool recover = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recover") == 0)
            recover = true;
        else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc)
            versionName = argv[++i];
        else if (!in)
            in = argv[i];
        else if (!out)
            out = argv[i];
        else
            in = nullptr, i = argc;
    }
    OdDb::DwgVersion version = OdDb::kDHL_Unknown;
    if (!in || (versionName && !versionOf(versionName, version))) {
        std::fprintf(stderr, "usage: dxfbench IN [OUT] [--version R12|2000|2004|2007|2010|2013|2018] [--recover]\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const double fileMegabytes = double(QFileInfo(QString::fromLocal8Bit(in)).size()) / (1024.0 * 1024.0);
    OdStaticRxObject<OdDbHostAppServices2> services;
    OdDbDatabasePtr db;
    const auto readStart = Clock::now();
    QString why;
    db = odBenchReadDrawing(services, QString::fromLocal8Bit(in), recover, why);
    if (!db) {
        std::fprintf(stderr, "dxfbench: reading failed: %s\n", qPrintable(why));
        return 1;
    }
    const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();
    std::printf("file: %s (%.1f MB, %s)\n", in, fileMegabytes, odDxfVersionName(db->originalFileVersion()));
    std::printf("read: %.3f s, %u objects, %u entities\n", readSeconds, unsigned(db->objectIds().size()),
                countEntities(db.get()));
    if (out) {
        if (version == OdDb::kDHL_Unknown)
            version = db->originalFileVersion();
        const auto writeStart = Clock::now();
        try {
            try {
                db->writeFile(OdString(QString::fromLocal8Bit(out)), OdDb::kDxf, version);
            } catch (const OdError& e) {
                if (e.code() != eInvalidDwgVersion || versionName)
                    throw;
                version = OdDb::kDHL_1032;
                db->writeFile(OdString(QString::fromLocal8Bit(out)), OdDb::kDxf, version);
            }
        } catch (const OdError& e) {
            std::fprintf(stderr, "dxfbench: writing failed: %s\n", e.what());
            return 1;
        }
        const double writeSeconds = std::chrono::duration<double>(Clock::now() - writeStart).count();
        std::printf("write: %.3f s (%s)\n", writeSeconds, odDxfVersionName(version));
    }
    const double peak = peakMegabytes();
    std::printf("peak memory: %.1f MB (%.2f times the file)\n", peak, fileMegabytes > 0 ? peak / fileMegabytes : 0.0);
    return 0;
}
