// dxffuzz: a random-mutation driver for the kit's DXF reader and writer,
// built with the address and undefined-behaviour sanitizers.
//
// dxffuzz [--check read|roundtrip] [--seconds N | --iterations N] [--seed N] [--seeds DIR]… [--out DIR]
// dxffuzz [--check read|roundtrip] --input FILE [--out DIR]
//
// Takes the drawings of the seed folders (and a few of its own), mutates
// them at random (bytes, lines, group codes, values, cuts, splices) and
// reads each result. A read may only succeed or throw OdError.
//   read (the default): what it read must write as DXF 2018 and read back,
//     and write as 2000 and R12 or refuse with OdError.
//   roundtrip: read → write → read. What it read, written as every version
//     from 2018 to 2000, must read back with the same objects (handle and type of each,
//     the block of each entity), and stay the same bytes when read and
//     written again (after the first save, which may tidy the input);
//     written as R12 (or refused with OdError) it must read back with the
//     same entities in each block.
// Anything else (another exception, a hang of more than 20 seconds, a
// sanitizer report) saves the input to DIR (by default the current folder)
// as dxffuzz-<seed>-<iteration>.dxf and ends the run with a failure. The
// same seed gives the same inputs; --iterations N checks the seed drawings
// and N mutants, whatever the machine's speed (--seconds runs until the
// time is up). --input checks one file (a saved failure) and, when its
// saves differ, writes the three saves to DIR as dxffuzz-save-1.dxf, -2 and -3.
#include "OdDxfCodec.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
QByteArray g_input;
QString g_out = QStringLiteral(".");
bool g_replay = false;
unsigned long long g_seed = 0;
std::atomic<unsigned long long> g_iteration{0};
std::atomic<long long> g_startedAt{0};

void saveInput(const char* why)
{
    const QString name = QDir(g_out).filePath(
        QStringLiteral("dxffuzz-%1-%2.dxf").arg(g_seed).arg(g_iteration.load()));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(g_input);
    std::fprintf(stderr, "dxffuzz: %s at seed %llu, iteration %llu; the input is %s\n", why, g_seed,
                 g_iteration.load(), qPrintable(name));
}

void onSanitizerDeath() { saveInput("a sanitizer report"); }

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Small drawings of the driver's own, beside the seed folders'.
QByteArray ownSeed(int which)
{
    static const char* const seeds[] = {
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
        "  0\nENDSEC\n  0\nEOF\n",
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n20\n  0\nENDSEC\n  0\nSECTION\n"
        "  2\nENTITIES\n  0\nLWPOLYLINE\n  5\n10\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n1\n 10\n0.0\n"
        " 20\n0.0\n 42\n0.5\n 10\n1.0\n 20\n1.0\n  0\nINSERT\n  5\n11\n100\nAcDbEntity\n  8\n0\n100\n"
        "AcDbBlockReference\n 66\n1\n  2\nB\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nATTRIB\n  5\n12\n  8\n0\n  1\nv\n"
        "  2\nT\n  0\nSEQEND\n  5\n13\n  8\n0\n  0\nENDSEC\n  0\nEOF\n",
    };
    return QByteArray(seeds[which % 2]);
}

const char* const kValues[] = {"0", "-1", "1", "65535", "65536", "-32769", "2147483648", "1e308", "-1e309", "nan",
                               "inf", "", " ", "FFFFFFFFFFFFFFFF", "10000000000000000", "0.5", "AC1009", "AC1032",
                               "AC1006", "SECTION", "ENDSEC", "EOF", "TABLE", "ENDTAB", "BLOCK", "ENDBLK", "SEQEND",
                               "{ACAD_REACTORS", "{ACAD_XDICTIONARY", "}", "AcDbEntity", "AcDbLine", "HATCH",
                               "POLYLINE", "VERTEX", "INSERT", "ATTRIB", "DICTIONARY", "LAYOUT", "\\U+00E4",
                               "\\U+D800", "\xE4", "\xFF\xFE", "ANSI_932", "ANSI_1252", "nonsense"};
const int kCodes[] = {0, 1, 2, 3, 5, 8, 9, 10, 20, 30, 40, 62, 66, 70, 71, 72, 73, 90, 91, 92, 93, 97, 98,
                      100, 102, 105, 280, 310, 330, 340, 350, 360, 370, 420, 999, 1000, 1001, 1002, 1010, 1071};

QByteArray mutate(QByteArray in, std::mt19937_64& rng, const std::vector<QByteArray>& corpus)
{
    const auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    const int rounds = 1 + int(pick(8));
    for (int r = 0; r < rounds; ++r) {
        QList<QByteArray> lines = in.split('\n');
        const int at = int(pick(size_t(lines.size())));
        switch (pick(12)) {
        case 0: // a byte changed
            if (!in.isEmpty())
                in[int(pick(size_t(in.size())))] = char(rng());
            continue;
        case 1: // bytes cut out
            if (!in.isEmpty()) {
                const int from = int(pick(size_t(in.size())));
                in.remove(from, 1 + int(pick(64)));
            }
            continue;
        case 2: // the end cut off
            in.truncate(int(pick(size_t(in.size()) + 1)));
            continue;
        case 3: lines.removeAt(at); break;
        case 4: lines.insert(at, lines.value(int(pick(size_t(lines.size()))))); break;
        case 5:
            if (lines.size() > 1)
                lines.swapItemsAt(at, int(pick(size_t(lines.size()))));
            break;
        case 6: lines[at] = kValues[pick(sizeof(kValues) / sizeof(*kValues))]; break;
        case 7: lines[at] = QByteArray::number(kCodes[pick(sizeof(kCodes) / sizeof(*kCodes))]).rightJustified(3, ' '); break;
        case 8: // a group inserted
            lines.insert(at, kValues[pick(sizeof(kValues) / sizeof(*kValues))]);
            lines.insert(at, QByteArray::number(kCodes[pick(sizeof(kCodes) / sizeof(*kCodes))]));
            break;
        case 9: // a block of lines repeated
        {
            const int n = 1 + int(pick(40));
            const QList<QByteArray> block = lines.mid(at, n);
            for (int k = 0; k < 1 + int(pick(3)); ++k)
                for (int i = block.size() - 1; i >= 0; --i)
                    lines.insert(at, block[i]);
            break;
        }
        case 10: // spliced with another drawing
        {
            const QList<QByteArray> other = corpus[pick(corpus.size())].split('\n');
            const int from = int(pick(size_t(other.size())));
            lines = lines.mid(0, at) + other.mid(from, int(pick(400))) + lines.mid(at);
            break;
        }
        default: // CRLF line ends, or a long line
            if (pick(2))
                lines[at] += '\r';
            else
                lines[at] = QByteArray(int(pick(70000)), 'x');
            break;
        }
        in = lines.join('\n');
        if (in.size() > (4 << 20))
            in.truncate(4 << 20);
    }
    return in;
}

// What must hold for one input.
bool checkOne(const QByteArray& bytes)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    try {
        OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::createNew(bytes);
        db->readFile(in.get());
    } catch (const OdError&) {
        return true; // refused with the kit's error: fine
    }
    for (OdDb::DwgVersion version : {OdDb::kDHL_1032, OdDb::kDHL_1015, OdDb::kDHL_1009}) {
        OdSmartPtr<OdFlatMemStream> out = OdFlatMemStream::createNew();
        try {
            db->writeFile(out.get(), OdDb::kDxf, version);
        } catch (const OdError& e) {
            if (version == OdDb::kDHL_1032) {
                std::fprintf(stderr, "dxffuzz: a drawing that was read can't be written: %s\n", e.what());
                return false;
            }
            continue;
        }
        if (version != OdDb::kDHL_1032)
            continue;
        try {
            OdDbDatabasePtr again = OdRxObjectImpl<OdDbDatabase>::createObject();
            out->seek(0, OdDb::kSeekFromStart);
            again->readFile(out.get());
        } catch (const OdError& e) {
            std::fprintf(stderr, "dxffuzz: what the kit wrote does not read back: %s\n", e.what());
            return false;
        }
    }
    return true;
}
// What a drawing holds, for comparing two reads: each object's handle and
// type, and for an entity the handle of its block.
QStringList objectsOf(OdDbDatabase* db)
{
    QStringList out;
    for (const OdDbObjectId& id : db->objectIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        QString line = id.getHandle().ascii() + QLatin1Char(' ') + object->dxfName();
        if (OdDbEntity::cast(object.get()))
            line += QLatin1Char(' ') + object->ownerId().getHandle().ascii();
        out << line;
    }
    out.sort();
    return out;
}

// The entities of each block (by name), in order, by handle; lightweight
// polylines as the polylines R12 makes of them.
QStringList entitiesOf(OdDbDatabase* db)
{
    QStringList out;
    OdDbObjectPtr tableObject;
    if (db->getBlockTableId().openObject(tableObject) != eOk)
        return out;
    for (const OdDbObjectId& blockId : OdDbSymbolTable::cast(tableObject.get())->recordIds()) {
        OdDbObjectPtr block;
        if (blockId.openObject(block) != eOk || !OdDbBlockTableRecord::cast(block.get()))
            continue;
        QStringList entities;
        for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(block.get())->entityIds()) {
            OdDbObjectPtr entity;
            if (id.openObject(entity) == eOk)
                entities << id.getHandle().ascii() + QLatin1Char(' ')
                                + (entity->dxfName() == QLatin1String("LWPOLYLINE") ? QStringLiteral("POLYLINE")
                                                                                     : QString(entity->dxfName()));
        }
        // (R12 files have no empty blocks of layouts.)
        if (!entities.isEmpty())
            out << OdDbBlockTableRecord::cast(block.get())->getName().toUpper() + QStringLiteral(": ")
                       + entities.join(QLatin1Char(','));
    }
    out.sort();
    return out;
}

void reportDifference(const char* what, const QStringList& before, const QStringList& after)
{
    std::fprintf(stderr, "dxffuzz: %s\n", what);
    for (const QString& line : before)
        if (!after.contains(line))
            std::fprintf(stderr, "  only in the first read: %s\n", qPrintable(line));
    for (const QString& line : after)
        if (!before.contains(line))
            std::fprintf(stderr, "  only in the second read: %s\n", qPrintable(line));
}

// read → write → read.
bool checkRoundTrip(const QByteArray& bytes)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    try {
        OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::createNew(bytes);
        db->readFile(in.get());
    } catch (const OdError&) {
        return true; // refused at reading: fine
    }
    const QStringList objects = objectsOf(db.get());
    const QStringList entities = entitiesOf(db.get());
    // Every version the kit writes, newest first.
    std::vector<OdDb::DwgVersion> versions = odDxfWrittenVersions();
    std::reverse(versions.begin(), versions.end());
    for (const OdDb::DwgVersion version : versions) {
        const char* name = odDxfReleaseName(version);
        OdSmartPtr<OdFlatMemStream> out = OdFlatMemStream::createNew();
        try {
            db->writeFile(out.get(), OdDb::kDxf, version);
        } catch (const OdError& e) {
            if (version != OdDb::kDHL_1009) {
                std::fprintf(stderr, "dxffuzz: a drawing that was read can't be written as %s: %s\n", name, e.what());
                return false;
            }
            continue; // what R12 cannot hold is refused
        }
        OdDbDatabasePtr again = OdRxObjectImpl<OdDbDatabase>::createObject();
        try {
            out->seek(0, OdDb::kSeekFromStart);
            again->readFile(out.get());
        } catch (const OdError& e) {
            std::fprintf(stderr, "dxffuzz: what the kit wrote as %s does not read back: %s\n", name, e.what());
            return false;
        }
        if (version == OdDb::kDHL_1009) {
            const QStringList back = entitiesOf(again.get());
            if (back != entities) {
                reportDifference("the R12 file reads back with other entities", entities, back);
                return false;
            }
            continue;
        }
        const QStringList back = objectsOf(again.get());
        if (back != objects) {
            reportDifference(qPrintable(QStringLiteral("the %1 file reads back with other objects").arg(QLatin1String(name))),
                             objects, back);
            return false;
        }
        // Written again, it stays as it is: a file that grows or changes
        // on every save loses or gains something. (Once, what the first
        // save put in order may come back tidier: a group that the input
        // gave twice, or out of its place.)
        OdSmartPtr<OdFlatMemStream> second = OdFlatMemStream::createNew();
        again->writeFile(second.get(), OdDb::kDxf, version);
        OdDbDatabasePtr third = OdRxObjectImpl<OdDbDatabase>::createObject();
        second->seek(0, OdDb::kSeekFromStart);
        third->readFile(second.get());
        OdSmartPtr<OdFlatMemStream> last = OdFlatMemStream::createNew();
        third->writeFile(last.get(), OdDb::kDxf, version);
        if (last->data() != second->data()) {
            std::fprintf(stderr, "dxffuzz: the %s file changes on every save\n", name);
            if (g_replay)
                for (const auto& save : {std::make_pair(1, out->data()), std::make_pair(2, second->data()),
                                         std::make_pair(3, last->data())}) {
                    QFile file(QDir(g_out).filePath(QStringLiteral("dxffuzz-save-%1.dxf").arg(save.first)));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(save.second);
                }
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The kit's warnings (what an R12 file left out) are no findings.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    double seconds = 5.0;
    long long iterations = -1; // mutants; -1: as many as the time allows
    QString input;
    bool roundTrip = false;
    g_seed = std::random_device()();
    QStringList seedDirs;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        if (option == "--check" && (QByteArray(argv[i + 1]) == "read" || QByteArray(argv[i + 1]) == "roundtrip"))
            roundTrip = QByteArray(argv[i + 1]) == "roundtrip";
        else if (option == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (option == "--iterations")
            iterations = std::strtoll(argv[i + 1], nullptr, 10);
        else if (option == "--input")
            input = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--seed")
            g_seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--seeds")
            seedDirs << QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--out")
            g_out = QString::fromLocal8Bit(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: dxffuzz [--check read|roundtrip] [--seconds N | --iterations N] [--seed N] "
                                 "[--seeds DIR]... [--out DIR]\n"
                                 "       dxffuzz [--check read|roundtrip] --input FILE [--out DIR]\n");
            return 2;
        }
    }
    if (!input.isEmpty()) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dxffuzz: can't read %s\n", qPrintable(input));
            return 2;
        }
        g_input = file.readAll();
        g_replay = true;
        const bool ok = roundTrip ? checkRoundTrip(g_input) : checkOne(g_input);
        std::printf("dxffuzz: %s: %s\n", qPrintable(input), ok ? "no failure" : "FAILED");
        return ok ? 0 : 1;
    }
    std::vector<QByteArray> corpus{ownSeed(0), ownSeed(1)};
    for (const QString& dir : seedDirs)
        for (const QFileInfo& info : QDir(dir).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files)) {
            QFile file(info.filePath());
            if (info.size() < (8 << 20) && file.open(QIODevice::ReadOnly))
                corpus.push_back(file.readAll());
        }
    __sanitizer_set_death_callback(onSanitizerDeath);

    // A hang is a failure too.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long started = g_startedAt.load();
            if (!done && started && nowMs() - started > 20000) {
                saveInput("a read of more than 20 seconds");
                std::_Exit(3);
            }
        }
    });

    if (iterations >= 0)
        std::printf("dxffuzz: %s, seed %llu, %zu drawings, %lld mutants\n", roundTrip ? "read, write, read" : "read",
                    g_seed, corpus.size(), iterations);
    else
        std::printf("dxffuzz: %s, seed %llu, %zu drawings, %.0f s\n", roundTrip ? "read, write, read" : "read", g_seed,
                    corpus.size(), seconds);
    std::mt19937_64 rng(g_seed);
    const long long end = nowMs() + (long long)(seconds * 1000.0);
    bool ok = true;
    // Every drawing as it is first, then mutants.
    const auto more = [&](unsigned long long i) {
        if (i < corpus.size())
            return true;
        return iterations >= 0 ? i < corpus.size() + (unsigned long long)iterations : nowMs() < end;
    };
    for (unsigned long long i = 0; ok && more(i); ++i) {
        g_iteration = i;
        g_input = i < corpus.size() ? corpus[i] : mutate(corpus[rng() % corpus.size()], rng, corpus);
        g_startedAt = nowMs();
        try {
            ok = roundTrip ? checkRoundTrip(g_input) : checkOne(g_input);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dxffuzz: an exception that is no OdError: %s\n", e.what());
            ok = false;
        } catch (...) {
            std::fprintf(stderr, "dxffuzz: an unknown exception\n");
            ok = false;
        }
        g_startedAt = 0;
        if (!ok)
            saveInput("a failure");
    }
    done = true;
    watchdog.join();
    std::printf("dxffuzz: %llu inputs, %s\n", g_iteration.load() + 1, ok ? "no failure" : "FAILED");
    return ok ? 0 : 1;
}
