/*
 * Checks the list of recently used drawings: how AddFile orders and limits it, how pins and the
 * cloud quota decide what gives way, how it is stored, and which saves and opened documents reach
 * it. RecentWorld holds the list under test with a sandbox folder, and it goes through
 * KrPinnedFiles for the pins, which are kept outside the list and shared by the whole process.
 * Local test files are really written, because a local path with no file behind it is not listed.
 */
#include "KrDatabase.h"
#include "KrDocumentStub.h"
#include "KrFileData.h"
#include "KrProfileTestSupport.h"
#include "KrRecentFilesImpl.h"
#include "KrSettingsStore.h"

namespace {
struct RecentWorld
{
    ProfileDataFolder data;
    RecordingNeighbours neighbours;
    CKrRecentFilesImpl recent;

    // The pinned list outlives a single world, so it is cleared at both ends. Otherwise the pins
    // of one test would change which files the next one drops.
    RecentWorld() { KrPinnedFiles::ClearPinnedList(); }
    ~RecentWorld() { KrPinnedFiles::ClearPinnedList(); }
    // A local file that exists.
    QString local(int n)
    {
        const QString path = data.scratch(QStringLiteral("d%1.dxf").arg(n));
        writeTextFile(path, "0\nEOF\n");
        return path;
    }
    static QString cloud(int n) { return QStringLiteral("cloud:drawings/c%1.dxf").arg(n); }
    void add(const QString& path) { recent.AddFile(CKrString(path)); }
    void pin(const QString& path)
    {
        // Works on a copy of the list, which has to be written back for the new pin to count.
        auto pins = KrPinnedFiles::GetPinnedList();
        pins.insert(path, true);
        KrPinnedFiles::SetPinnedList(pins);
    }
    QStringList all() const
    {
        QStringList list;
        for (const CKrString& f : recent.GetAllFiles())
            list << f;
        return list;
    }
};
} // namespace

TEST_CASE("recent files: order, cap and pins")
{
    RecentWorld w;
    QStringList files;
    for (int i = 0; i < 11; ++i)
        files << w.local(i);
    // Fills the list to its limit of ten with files[0] as the oldest. Adding that one again moves
    // it to the front and makes files[1] the oldest, so files[1] is what the eleventh file pushes
    // out.
    for (int i = 0; i < 10; ++i)
        w.add(files[i]);
    w.pin(files[0]);
    w.add(files[0]); // moves to the front, keeps its pin
    CHECK(w.all().front() == files[0]);
    CHECK(KrPinnedFiles::GetPinnedList().value(files[0]));
    CHECK(w.all().size() == 10);
    w.add(files[10]); // the oldest goes
    CHECK(w.all().size() == 10);
    CHECK_FALSE(w.all().contains(files[1]));

    // Only the name changes case: the folders above it are the sandbox's.
    const QFileInfo lower(files[2]);
    const QString upper = lower.absolutePath() + QLatin1Char('/') + lower.fileName().toUpper();
    writeTextFile(upper, "x");
    // The list is full and files[2] is its last entry, so that is the only one that can give way
    // here. files[3] has to stay.
    w.add(upper);
    CHECK(w.all().contains(upper));
    CHECK(w.all().contains(files[3]));
    // scratch only names the path; no file is written there, so the entry is refused.
    w.add(w.data.scratch("missing.dxf"));
    CHECK_FALSE(w.all().contains(w.data.scratch("missing.dxf")));
}

TEST_CASE("recent files: cloud quota")
{
    RecentWorld w;
    SUBCASE("ten pinned local files keep a new local file out")
    {
        QStringList files;
        for (int i = 0; i < 10; ++i) { // listed before cloud storage was usable
            files << w.local(i);
            w.add(files.last());
            w.pin(files.last());
        }
        // From here on local and cloud files share the ten places. The ten local files already
        // listed stay, but as all are pinned, none makes room for an eleventh.
        w.neighbours.cloud = true;
        w.add(w.local(10));
        CHECK(w.all().size() == 10);
        CHECK_FALSE(w.all().contains(w.data.scratch("d10.dxf")));
        w.add(files[3]); // a listed one still moves up
        CHECK(w.all().front() == files[3]);
        CHECK(w.all().size() == 10);
    }
    SUBCASE("five of each: the oldest of the new file's kind goes, pinned or not")
    {
        w.neighbours.cloud = true;
        // Adds local and cloud files in turn, which leaves five of each, with d0 and c0 the oldest
        // of their kind. Both are pinned below and still go when a sixth of their kind arrives.
        for (int i = 0; i < 5; ++i) {
            w.add(w.local(i));
            w.add(RecentWorld::cloud(i));
        }
        w.pin(w.data.scratch("d0.dxf"));
        w.pin(RecentWorld::cloud(0));
        w.add(w.local(5));
        CHECK_FALSE(w.all().contains(w.data.scratch("d0.dxf")));
        w.add(RecentWorld::cloud(5));
        CHECK_FALSE(w.all().contains(RecentWorld::cloud(0)));
        CHECK(w.all().size() == 10);
        // GetFiles groups by kind, newest first within each. The front is therefore d5, the newest
        // local file, and the back is c1, the oldest cloud file left after c0 was dropped.
        std::vector<CKrString> byKind = w.recent.GetFiles();
        CHECK(QString(byKind.front()) == w.data.scratch("d5.dxf")); // local first, then cloud
        CHECK(QString(byKind.back()) == RecentWorld::cloud(1));
    }
}

TEST_CASE("recent files: stored form")
{
    RecentWorld w;
    auto store = CreateKrSettingsStore(0, CKrString(w.data.scratch("fixed.xml")), 0);
    const CKrString group("Recent Files"), pinned("Recent Files/Pinned");
    store->SetStringValue(group, CKrString("File 1"), QStringLiteral("/one.dxf"));
    store->SetStringValue(group, CKrString("File 2"), QStringLiteral("/two.dxf"));
    // There is no "File 3", and reading stops at the first gap, so this entry is not loaded. The
    // save afterwards must also delete it from the store.
    store->SetStringValue(group, CKrString("File 4"), QStringLiteral("/four.dxf"));
    store->SetBoolValue(pinned, CKrString("File 2"), true);
    w.recent.Load(*store);
    CHECK(w.all() == QStringList({"/one.dxf", "/two.dxf"}));
    CHECK(KrPinnedFiles::GetPinnedList().value(QStringLiteral("/two.dxf")));

    w.recent.Save(*store);
    CHECK_FALSE(store->ContainsKey(group, CKrString("File 4")));
    CHECK(store->GetValue<bool>(pinned, CKrString("File 2")));
    // Saving an empty list removes both groups, not only their entries.
    w.recent.Clear();
    w.recent.Save(*store);
    CHECK_FALSE(store->ContainsGroup(group));
    CHECK_FALSE(store->ContainsGroup(pinned));
}

TEST_CASE("recent files: saves under the temporary-file extension are left out")
{
    RecentWorld w;
    // The two names differ only in the case of the extension. The comparison is exact, so just the
    // lower-case one counts as temporary.
    const QString temporary = w.data.scratch("drawing.wv$"), kept = w.data.scratch("drawing.WV$");
    writeTextFile(temporary, "x");
    writeTextFile(kept, "x");
    w.recent.saveComplete(nullptr, OdString(temporary));
    w.recent.saveComplete(nullptr, OdString(kept));
    CHECK(w.all() == QStringList({kept}));
}

namespace {
// A drawing with its own record of its file.
class FileDatabase : public CKrDatabase
{
public:
    CKrFileData* GetFileData() const override { return file.get(); }
    CKrFileDataPtr file = CKrFileData::Create();
};

class DatabaseDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    // Null until a test sets it, which gives the case of a document without a database.
    OdDbDatabasePtr database;
};
} // namespace

TEST_CASE("recent files: a document made from a file is listed, a new drawing and a cloud drawing are not")
{
    RecentWorld w;
    // "elsewhere" exists on disk and could be listed, so only the choice of where the name is read
    // from keeps it out.
    const QString drawing = w.local(1), elsewhere = w.local(2);
    DatabaseDocument none;
    w.recent.DocumentCreated(&none); // no database
    struct Row
    {
        QString file; // the drawing's own record
        bool listed;
    };
    for (const Row& row : {Row{QString(), false}, Row{CKrFileData::CloudIdPrefix() + QStringLiteral("drawings/c.dxf"), false},
                           Row{drawing, true}}) {
        CAPTURE(row.file);
        // OdRxObjectImpl supplies the reference counting that the smart pointer needs to own the
        // object.
        OdSmartPtr<FileDatabase> database = OdRxObjectImpl<FileDatabase>::createObject();
        database->file->SetFileName(CKrString(row.file));
        // The kit's own name is not what tells: a new drawing may carry one.
        database->setFilename(OdString(elsewhere));
        DatabaseDocument document;
        document.database = database;
        w.recent.DocumentCreated(&document);
        CHECK(w.all().contains(row.file) == row.listed);
    }
    // One entry after all the documents: neither the one without a database nor the kit's own file
    // name added anything.
    CHECK(w.all() == QStringList({drawing}));
}
