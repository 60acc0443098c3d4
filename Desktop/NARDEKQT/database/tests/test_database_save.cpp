// Saving a drawing: the temporary file, the backup, refusals that leave the
// target as it was, the editing time of a drawing in the background, and a
// save killed at random moments.
#include "KrDatabaseImpl.h"
#include "KrEditor.h"
#include "KrFileData.h"
#include "KrFormatIO.h"
#include "KrSystemServicesStub.h"
#include "KrKitExtensions.h"
#include "KrProfileManager.h"
#include "KrSaveLog.h"
#include "KrSettings.h"
#include "KrSystemLogTail.h"
#include "KrTestSupport.h"
#include "KrTimer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A file that cannot be opened gives the same empty array as an empty one, so the cases check for
// a missing file separately.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Callers pass the result's raw pointer straight to SaveFile(). The temporary smart pointer lives
// to the end of that whole expression, so the data outlasts the save.
CKrFileDataPtr dxfTarget(const QString& path, OdInt32 version = OdDb::kDHL_1032)
{
    CKrFileDataPtr data = CKrFileData::Create(CKrString(path));
    data->SetFileType(CKrFileData::kDxf);
    data->SetFileVersion(version);
    return data;
}

// Takes the save log's lines for the life of the object.
// The save's warnings as the program writes them (its logging category),
// kept for the case while it lives.
struct SaveWarnings
{
    // Qt takes a plain function as its message handler, which cannot carry an object, so the list
    // is reached through this shared pointer. There is only one, so two of these objects must not
    // be alive at once.
    static QStringList*& sink()
    {
        static QStringList* list = nullptr;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The list and the category can both be null and are tested before use. A message that
        // does not match is dropped here and is not passed to the earlier handler.
        if (type == QtWarningMsg && sink() && context.category && qstrcmp(context.category, "velmc.database.save") == 0)
            *sink() << text;
    }
    explicit SaveWarnings(QStringList* into) : previous(qInstallMessageHandler(handler)) { sink() = into; }
    ~SaveWarnings()
    {
        // The list is let go before the old handler returns, so the handler never holds a pointer
        // to a list that has ended.
        sink() = nullptr;
        qInstallMessageHandler(previous);
    }
    QtMessageHandler previous;
};

struct SaveLogLines
{
    QStringList lines;
    // The sink captures this object, so the lines above have to be constructed before it is set,
    // and the object must stay where it is until the destructor puts the old sink back.
    std::function<void(const CKrString&)> previous =
        KrSaveLog::SetSink([this](const CKrString& line) { lines << line; });
    ~SaveLogLines() { KrSaveLog::SetSink(previous); }
};

// Hidden files are listed too, so a leftover with a leading dot would show. Sorting by name lets
// the cases compare the whole folder with a fixed list.
QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

TEST_CASE("a save writes beside the target, keeps the old drawing as the backup and renames the new one into place")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // The name has two dots on purpose: only the last suffix may be replaced, so the backup has to
    // be plan.v1.bak and not plan.bak.
    const QString target = dir.filePath(QStringLiteral("plan.v1.dxf"));
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // Cleared first, so that the true value checked after the save can only come from the save.
    db->SetTitled(false);
    SaveLogLines log;
    CHECK(db->GetFileData()->IsNewDrawing());

    // A new target: no backup, nothing left beside it.
    REQUIRE(db->SaveFile(dxfTarget(target).get(), false));
    CHECK_FALSE(db->GetFileData()->IsNewDrawing());
    CHECK(log.lines.first() == "CKrDatabaseImpl::SaveFile - Begin");
    CHECK(log.lines.last() == "CKrDatabaseImpl::SaveFile - done");
    CHECK(log.lines.contains("CKrDatabaseImpl::SaveFile - New real file - Created"));
    CHECK(filesIn(dir) == QStringList({"plan.v1.dxf"}));
    CHECK(db->getDWGTITLED());
    // The database takes over the target as its own file data, which is what lets the later saves
    // pass no target at all.
    CHECK(QString(db->GetFileData()->GetFileName()) == target);
    const QByteArray first = contents(target);
    CHECK(first.contains("AC1032"));

    // Over the existing target: the old drawing becomes <base>.bak.
    REQUIRE(db->setCIRCLERAD(7.0));
    // The changed header values make the second file differ from the first, so the checks can tell
    // the old drawing from the new one.
    db->initHeaderVar(OdString("INSBASE"), OdResBuf::newRb(10, OdGePoint3d(1, 2, 3)).get());
    // A null target means the file of the last save. The second argument is false here, which asks
    // for a backup.
    REQUIRE(db->SaveFile(nullptr, false));
    CHECK(filesIn(dir) == QStringList({"plan.v1.bak", "plan.v1.dxf"}));
    CHECK(contents(dir.filePath("plan.v1.bak")) == first);
    CHECK(contents(target) != first);

    // Without a backup the old backup stays as it was and no new one is made.
    const QByteArray second = contents(target);
    // Removes the backup first, so that one made by the next save would be seen in the listing.
    QFile::remove(dir.filePath("plan.v1.bak"));
    REQUIRE(db->SaveFile(nullptr, true));
    CHECK(filesIn(dir) == QStringList({"plan.v1.dxf"}));
    // The drawing was not changed in between, and saving it again gives the same bytes. Other
    // cases lean on this when they compare whole files.
    CHECK(contents(target) == second);
}

TEST_CASE("a save is one system-log record: the file, its version, its objects and the time, or why not")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // The path is searched for together with its quotation marks, so a record about a longer path
    // that merely contains this one does not count.
    const auto recordsOf = [](const CKrSystemLogTail& log, const QString& file) {
        return log.Holding(QLatin1Char('"') + file + QLatin1Char('"'));
    };
    const QString target = dir.filePath(QStringLiteral("plan.dxf"));
    {
        const CKrSystemLogTail log;
        REQUIRE(db->SaveFile(dxfTarget(target, OdDb::kDHL_1015).get(), false));
        const QStringList records = recordsOf(log, target);
        REQUIRE(records.size() == 1);
        // The expected text stops before the time, which differs from run to run. The requested
        // version must appear as AC1015, and the object count is taken from the database itself.
        CHECK(records[0].contains(QStringLiteral("Saved drawing \"%1\": version AC1015, %2 objects, ")
                                      .arg(target)
                                      .arg(db->objectIds().size())));
    }
    {
        // The folder was never made, so the save fails when it creates its file, and the record
        // has to give that as the reason.
        const QString nowhere = dir.filePath(QStringLiteral("missing/plan.dxf"));
        const CKrSystemLogTail log;
        CHECK_FALSE(db->SaveFile(dxfTarget(nowhere).get(), false));
        const QStringList records = recordsOf(log, nowhere);
        REQUIRE(records.size() == 1);
        CHECK(records[0].contains(QStringLiteral("Drawing not saved to \"%1\": Cannot create ").arg(nowhere)));
    }
}

TEST_CASE("backups in the backup folder: one per drawing path, the one beside the drawing removed once made" *
          KrProgramOnly("the backup folder is a setting of the running program's fixed profile"))
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    QDir(dir.path()).mkpath("one");
    QDir(dir.path()).mkpath("two");
    QDir(dir.path()).mkpath("backups");
    // The folder as the backup-folder setting stores it in the fixed
    // profile; the profile's own value comes back after the case.
    CKrProfile* fixed = GetKrSystemServices()->GetProfileManager().GetFixedProfile();
    REQUIRE(fixed);
    CKrSettings& settings = fixed->GetSettings();
    const CKrString group(QStringLiteral("SETBACKUPFOLDER")), key(QStringLiteral("setbackupfolder"));
    // Remembers whether the key was there at all, because a key that was missing must be removed
    // again and not left with an empty value. The old value is read while this object is built,
    // before the case writes its own.
    struct Restore
    {
        CKrSettings& settings;
        CKrString group, key;
        bool had;
        QString before;
        ~Restore()
        {
            if (had)
                settings.SetStringValue(group, key, before);
            else
                settings.Remove(group, key);
        }
    } restore{settings, group, key, settings.ContainsKey(group, key), settings.GetStringValue(group, key)};
    settings.SetStringValue(group, key, dir.filePath("backups"));
    const QString folder = dir.filePath("backups");

    // Two drawings of one name in two folders, each saved twice.
    CKrDatabaseImplPtr first = CKrDatabaseImpl::createObject();
    CKrDatabaseImplPtr second = CKrDatabaseImpl::createObject();
    // Gives the second drawing other contents, so the two backups can be told apart.
    second->initHeaderVar(OdString("INSBASE"), OdResBuf::newRb(10, OdGePoint3d(5, 5, 5)).get());
    const QString one = dir.filePath("one/plan.dxf"), two = dir.filePath("two/plan.dxf");
    // An empty backup beside the first drawing, standing for one made before the folder was set.
    // It has to be gone once the backup in the folder exists.
    QFile stale(dir.filePath("one/plan.bak"));
    REQUIRE(stale.open(QIODevice::WriteOnly));
    stale.close();
    REQUIRE(first->SaveFile(dxfTarget(one).get(), false));
    REQUIRE(second->SaveFile(dxfTarget(two).get(), false));
    // The first saves only created the files. These second ones find a drawing to replace and so
    // are the ones that make backups.
    REQUIRE(first->SaveFile(nullptr, false));
    REQUIRE(second->SaveFile(nullptr, false));
    const QStringList backups = QDir(folder).entryList(QDir::Files);
    // Both drawings are called plan.dxf, so names built from the file name alone would collide and
    // leave one backup.
    REQUIRE(backups.size() == 2);
    QStringList held;
    for (const QString& name : backups)
        held << QString::fromLatin1(contents(QDir(folder).filePath(name)));
    // Neither drawing changed between its two saves, so each backup must hold the same bytes as
    // the drawing now in place.
    CHECK(held.contains(QString::fromLatin1(contents(one))));
    CHECK(held.contains(QString::fromLatin1(contents(two))));
    CHECK_FALSE(stale.exists());

    // A folder that takes no files: the backup goes beside the drawing.
    settings.SetStringValue(group, key, dir.filePath("missing/folder"));
    REQUIRE(first->SaveFile(nullptr, false));
    CHECK(QFileInfo::exists(dir.filePath("one/plan.bak")));
}

TEST_CASE("a refused or failed save leaves the target as it was and nothing beside it")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("site.dxf"));
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    REQUIRE(db->SaveFile(dxfTarget(target).get(), false));
    const QByteArray saved = contents(target);
    // doctest runs the case from the top for each subcase, so each starts with a fresh folder and
    // one good save. The flag is cleared here so that a refused save which still sets it is
    // caught.
    db->SetTitled(false);

    SUBCASE("a read-only drawing saved onto itself")
    {
        db->GetFileData()->SetReadOnly(true);
        // The path is spelt differently but names the same file, so comparing the two strings
        // would not be enough to refuse it.
        CHECK_FALSE(db->SaveFile(dxfTarget(dir.filePath("./site.dxf")).get(), false));
        CHECK_FALSE(db->SaveFile(nullptr, false));
        // Another target is fine, and the copy there is writable.
        CHECK_FALSE(db->getDWGTITLED());
        CHECK(db->SaveFile(dxfTarget(dir.filePath("copy.dxf")).get(), false));
        // The file data now describes the copy, and the read-only state of the old file must not
        // come along.
        CHECK_FALSE(db->GetFileData()->IsReadOnly());
    }
    SUBCASE("a target that another session holds")
    {
        CKrFileDataPtr other = dxfTarget(target);
        // A second file data object on the same path takes the lock and plays the part of the
        // other session.
        REQUIRE(other->Lock());
        QStringList messages;
        {
            const SaveWarnings warnings(&messages);
            CHECK_FALSE(db->SaveFile(nullptr, false));
        }
        // The reason the save command shows, and the message in the log.
        CHECK(db->GetLastSaveFailure() == "the file is in use");
        REQUIRE(messages.size() == 1);
        CHECK(messages[0] == target + "\nexists and is open for editing in another session or by another user and "
                                      "cannot be replaced.");
        // The lock has to go before the shared checks at the end, where a save to this same target
        // must succeed.
        other->Unlock();
        CHECK_FALSE(db->getDWGTITLED());
    }
    SUBCASE("a file type that the kit refuses to write")
    {
        CKrFileDataPtr dwg = dxfTarget(target);
        dwg->SetFileType(CKrFileData::kDwg);
        CHECK_FALSE(db->SaveFile(dwg.get(), false));
        CHECK_FALSE(db->getDWGTITLED());
    }
    // These checks run after whichever subcase was chosen: the target keeps its bytes and no
    // temporary file remains.
    CHECK(contents(target) == saved);
    CHECK_FALSE(QFileInfo::exists(target + ".tmp"));
    // The next save goes through.
    db->GetFileData()->SetReadOnly(false);
    CHECK(db->SaveFile(dxfTarget(target).get(), true));
}

TEST_CASE("the QMZ, DWF, SHP and Collada kinds are written by their format modules, through the temporary file" *
          kKrRunnerOnly)
{
    // Format modules that write their kind's name (and the QMZ version)
    // into the file they are given, unless told to fail.
    struct Modules : CKrFormatIO
    {
        QStringList written;
        bool fails = false;
        bool write(const char* kind, const OdDbDatabasePtr& database, const CKrString& path, OdInt32 version = 0)
        {
            // The call is noted before anything can fail, so the list also shows calls that return
            // false. A call told to fail never opens the file.
            written << QStringLiteral("%1 %2 %3").arg(kind, QFileInfo(path).fileName()).arg(version);
            if (fails || !database)
                return false;
            QFile file(path);
            // QFile::write() returns -1 on an error, so only a positive count is taken as success.
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray(kind)) > 0;
        }
        OdDbDatabasePtr ReadQmzFile(const CKrString&, OdInt32&) override { return {}; }
        bool WriteQmzFile(OdDbDatabasePtr db, const CKrString& path, OdInt32 version) override
        {
            return write("qmz", db, path, version);
        }
        OdDbDatabasePtr ReadDwfFile(const CKrString&) override { return {}; }
        bool WriteDwfFile(OdDbDatabasePtr db, const CKrString& path) override { return write("dwf", db, path); }
        OdDbDatabasePtr ReadShpFile(const CKrString&) override { return {}; }
        bool WriteShpFile(OdDbDatabasePtr db, const CKrString& path) override { return write("shp", db, path); }
        OdDbDatabasePtr ReadColladaFile(const CKrString&) override { return {}; }
        bool WriteColladaFile(OdDbDatabasePtr db, const CKrString& path) override { return write("dae", db, path); }
        void FreeModules() override {}
        bool LoadFormatLibrary(int, const QString&) override { return false; }
        void* GetFormatLibrary(int) const override { return nullptr; }
        void FreeLibraries() override {}
    };
    struct Services : CKrSystemServicesStub
    {
        Modules* modules = nullptr;
        CKrFormatIO* GetFormatIO() override { return modules; }
    } services;
    Modules modules;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    struct Row
    {
        OdInt32 type;
        const char* file;
        const char* written;
    };
    // The expected text holds the kind, the file name the module was given and the version. For
    // site.qmz that is "qmz site.qmz.tmp 7": the module gets the temporary name, and only the QMZ
    // call passes a version on, so the others show 0.
    const Row rows[] = {
        {CKrFileData::kQmz, "site.qmz", "qmz site.qmz.tmp 7"},
        {4, "site.dwf", "dwf site.dwf.tmp 0"},
        {CKrFileData::kShp, "site.shp", "shp site.shp.tmp 0"},
        {CKrFileData::kCollada, "site.dae", "dae site.dae.tmp 0"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.file);
        const QString target = dir.filePath(QLatin1String(row.file));
        CKrFileDataPtr data = CKrFileData::Create(CKrString(target));
        data->SetFileType(row.type);
        data->SetQmzVersion(7);

        // Without its module nothing is written.
        services.modules = nullptr;
        CHECK_FALSE(db->SaveFile(data.get(), true));
        CHECK_FALSE(QFileInfo::exists(target));

        services.modules = &modules;
        modules.written.clear();
        REQUIRE(db->SaveFile(data.get(), true));
        CHECK(modules.written == QStringList({QLatin1String(row.written)}));
        // The first three letters of the expected text are the kind, which is all a module writes.
        // Finding them in the target shows that the temporary file was renamed into place.
        CHECK(contents(target) == QByteArray(row.written).left(3));
        CHECK_FALSE(QFileInfo::exists(target + ".tmp"));

        // A module that fails leaves the drawing that was there.
        modules.fails = true;
        CHECK_FALSE(db->SaveFile(data.get(), true));
        // Switched back before the checks, so the next row starts with a module that works.
        modules.fails = false;
        CHECK(contents(target) == QByteArray(row.written).left(3));
        CHECK_FALSE(QFileInfo::exists(target + ".tmp"));
    }
    SetKrSystemServices(previous);
}

TEST_CASE("a save tells the editor's reactors, and one that vetoes stops it")
{
    struct SaveWatcher : OdStaticRxObject<CKrEditorReactor>
    {
        QStringList events;
        bool vetoes = false;
        void beginSave(OdDbDatabase*, const OdString& name) override
        {
            events << "begin " + QFileInfo(name).fileName();
            // The veto is given inside the callback, the moment at which the save takes notice of
            // it.
            if (vetoes)
                veto();
        }
        void saveComplete(OdDbDatabase*, const OdString& name) override
        {
            events << "complete " + QFileInfo(name).fileName();
        }
        void abortSave(OdDbDatabase*) override { events << "abort"; }
    } watcher;
    CKrEditorPtr editor = CKrEditor::createObject();
    editor->addReactor(&watcher);
    const OdEditorPtr previous = odedSetEditor(editor);
    // The editor is global, so the earlier one is put back however the case ends.
    struct Restore
    {
        OdEditorPtr previous;
        ~Restore() { odedSetEditor(previous); }
    } restore{previous};

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    REQUIRE(db->SaveFile(dxfTarget(dir.filePath("a.dxf")).get(), false));
    CHECK(watcher.events == QStringList({"begin a.dxf", "complete a.dxf"}));

    // A veto outside a save counts for nothing; inside one it stops it.
    watcher.veto();
    watcher.events.clear();
    watcher.vetoes = true;
    SaveLogLines log;
    CHECK_FALSE(db->SaveFile(dxfTarget(dir.filePath("b.dxf")).get(), false));
    // A stopped save ends with the abort event alone; no completion follows it.
    CHECK(watcher.events == QStringList({"begin b.dxf", "abort"}));
    CHECK(log.lines.contains("CKrDatabaseImpl::SaveFile - OdDbDatabase::writeFile - pEditor->IsVeto()"));
    CHECK_FALSE(QFileInfo::exists(dir.filePath("b.dxf")));
    // A save that was stopped must not adopt its target. The next save without a target therefore
    // goes to a.dxf again.
    CHECK(QString(db->GetFileData()->GetFileName()) == dir.filePath("a.dxf"));
    watcher.vetoes = false;
    CHECK(db->SaveFile(nullptr, false));
    editor->removeReactor(&watcher);
}

TEST_CASE("an old version is written as the current one, and a background drawing keeps its editing time")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    const OdTimeStamp hour = OdTimeStamp::fromPackedMsec(3600 * 1000);
    odDbSetTDINDWG(db.get(), hour);
    // The query answers that no drawing is active, so this one counts as being in the background.
    KrSetActiveDocumentDatabaseQuery([] { return nullptr; });

    REQUIRE(db->SaveFile(dxfTarget(dir.filePath("old.dxf"), 12).get(), false));
    CHECK(contents(dir.filePath("old.dxf")).contains("AC1032"));
    // The stored value is read through the base class. For a drawing that is not active the
    // program's own getter gives zero, so a save that stored that reading would wipe out the hour.
    CHECK(db->OdDbDatabase::getTDINDWG() == hour);

    // The active drawing stores the time it has been edited.
    const OdDbDatabase* active = db.get();
    KrSetActiveDocumentDatabaseQuery([&] { return active; });
    REQUIRE(db->SaveFile(nullptr, false));
    CHECK_FALSE(db->OdDbDatabase::getTDINDWG() < hour);
    // The query refers to a local variable, so it is cleared before the case ends.
    KrSetActiveDocumentDatabaseQuery({});
}

TEST_CASE("a save killed at any moment leaves the old or the new drawing whole" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("crash.dxf"));
    SaveLogLines quiet;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    REQUIRE(db->SaveFile(dxfTarget(target).get(), false));
    const QByteArray oldDrawing = contents(target);
    // The new drawing: a bigger one, so that a kill can fall inside its write.
    for (int i = 0; i < 200; ++i)
        db->initHeaderVar(OdString("USERS%1").arg(i % 5 + 1), OdResBuf::newRb(1, OdString(QString(4000, 'x'))).get());
    // The loop above leaves USERS1 to USERS5 with 4000 characters each, 20,000 in all. Writing the
    // drawing once to another file gives the bytes that a completed save must produce.
    REQUIRE(db->SaveFile(dxfTarget(dir.filePath("new.dxf")).get(), true));
    const QByteArray newDrawing = contents(dir.filePath("new.dxf"));
    // If both drawings were equal, no round could tell an old file from a new one or show that a
    // save had gone through.
    REQUIRE(newDrawing != oldDrawing);

    // Kills fall anywhere within the time that a forked save takes here.
    QElapsedTimer timer;
    timer.start();
    REQUIRE(db->SaveFile(dxfTarget(dir.filePath("timed.dxf")).get(), true));
    const int saveUs = int(timer.nsecsElapsed() / 1000);
    // The fixed seed repeats the same random sequence in each run, though the delays still scale
    // with the time measured on this machine.
    std::mt19937 random(20261213);
    // The range goes past the end of a save: if one takes 10,000 microseconds, the delays run from
    // 0 to 35,000. Some kills thus come early, some during the write and some after it.
    std::uniform_int_distribution<int> delayUs(0, 3 * saveUs + 5000);
    int oldSeen = 0, newSeen = 0;
    for (int round = 0; round < 100; ++round) {
        // Each round starts from the old drawing.
        {
            // Opening for writing empties the file first. The block closes it before the fork, so
            // the bytes are all on their way to the system and none wait in a buffer that the
            // child would copy.
            QFile f(target);
            REQUIRE(f.open(QIODevice::WriteOnly));
            f.write(oldDrawing);
        }
        const pid_t child = fork();
        REQUIRE(child >= 0);
        if (child == 0) {
            db->SaveFile(dxfTarget(target).get(), false);
            // _exit() ends the child at once, without destructors or exit handlers. Otherwise it
            // would remove the temporary folder it shares with its parent, or carry on as a second
            // test runner.
            _exit(0);
        }
        usleep(useconds_t(delayUs(random)));
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. A child that has
        // already finished keeps its process number until it is waited for, so the signal cannot
        // hit another process.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing can still be writing when the target is
        // read.
        waitpid(child, &status, 0);
        const QByteArray now = contents(target);
        INFO("round " << round);
        // A half-written file matches neither drawing, and a missing one reads as empty, so both
        // fail here. The extra parentheses are needed because doctest cannot take apart an
        // expression with "or" in it.
        REQUIRE((now == oldDrawing || now == newDrawing));
        (now == oldDrawing ? oldSeen : newSeen)++;
    }
    // The split is reported but not checked, as it depends on the speed of the machine.
    MESSAGE("old drawing after " << oldSeen << " kills, new after " << newSeen);
    // What a killed save left beside the target does not stop the next one.
    quiet.lines.clear();
    // doctest builds this text only when a check fails, so it will show the log lines of the save
    // below although the list is still empty here.
    INFO(quiet.lines.join("\n").toStdString() << "\n" << filesIn(dir).join(" ").toStdString());
    CHECK(db->SaveFile(dxfTarget(target).get(), false));
    CHECK(contents(target) == newDrawing);
}

TEST_CASE("a save names its target and file type first, and the kit's core hook knows the target only while writing")
{
    struct Core : CKrDbCoreExtension
    {
        bool saving = false;
        OdString target = OdString("former");
        bool core = false;
        void ExecuteInMainThread(const std::function<void()>& f) override { f(); }
        // The flag and the target name are handed out by reference, so the save writes straight
        // into these fields and the case can read them at any moment.
        bool& SaveInProgressFlag() override { return saving; }
        OdString& SaveTargetFileName() override { return target; }
        void SetCoreFlag(bool flag) override { core = flag; }
        bool GetCoreFlag() override { return core; }
        OdArray<OdGePoint2d> points;
        void SetPointList(OdUInt32 count, const OdGePoint2d* list) override
        {
            points.clear();
            for (OdUInt32 i = 0; i < count; ++i)
                points.append(list[i]);
        }
        OdArray<OdGePoint2d>& GetPointList() override { return points; }
    } core;
    CKrDbCoreExtension* previousCore = GetKrDbCoreExtension();
    SetKrDbCoreExtension(&core);
    struct SaveExWatcher : OdStaticRxObject<CKrEditorReactor>
    {
        QStringList events;
        void beginSaveEx(OdDbDatabase*, const OdString& name, OdInt32 type, OdInt32 version) override
        {
            events << QString("beginEx %1 %2 %3").arg(QFileInfo(name).fileName()).arg(type).arg(version);
        }
        void beginSave(OdDbDatabase*, const OdString& name) override
        {
            events << "begin " + QFileInfo(name).fileName();
        }
    } watcher;
    CKrEditorPtr editor = CKrEditor::createObject();
    editor->addReactor(&watcher);
    const OdEditorPtr previous = odedSetEditor(editor);
    struct Restore
    {
        OdEditorPtr previous;
        CKrDbCoreExtension* core;
        ~Restore()
        {
            odedSetEditor(previous);
            SetKrDbCoreExtension(core);
        }
    } restore{previous, previousCore};

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    QStringList duringWrite;
    // Timed while incremental timing is on.
    const bool timing = CKrIncrementalTimerManager::isEnabled();
    CKrIncrementalTimerManager::enable(true);
    // The totals outlive a single save and may already hold earlier ones, so the case notes the
    // count now and later expects one more.
    const int saves = CKrIncrementalTimerManager::totals().value(CKrString("CKrDatabaseImpl::SaveFile")).count;
    {
        SaveLogLines log;
        // Replaces the sink that the log object has just set and keeps it, so that it can be put
        // back before that object's destructor restores the one before it.
        const auto sink = KrSaveLog::SetSink([&](const CKrString& line) {
            // The log line with this ending marks the write itself. Reading the hook at that
            // moment catches the target name and the flag while they are set; the flag prints as
            // 1.
            if (QString(line).endsWith("OdDbDatabase::writeFile"))
                duringWrite << QString("%1 %2").arg(QFileInfo(core.target).fileName()).arg(core.saving);
        });
        REQUIRE(db->SaveFile(dxfTarget(dir.filePath("a.dxf"), OdDb::kDHL_1027).get(), false));
        KrSaveLog::SetSink(sink);
    }
    // The extended event comes first and carries the file type, printed as 1 for DXF, and the
    // requested version; the plain event follows.
    CHECK(watcher.events == QStringList({QString("beginEx a.dxf 1 %1").arg(int(OdDb::kDHL_1027)), "begin a.dxf"}));
    CHECK(duringWrite == QStringList({"a.dxf 1"}));
    CHECK(CKrIncrementalTimerManager::totals().value(CKrString("CKrDatabaseImpl::SaveFile")).count == saves + 1);
    CKrIncrementalTimerManager::enable(timing);
    // The name that was there before has to come back, not an empty one, and the flag must be off
    // again.
    CHECK(core.target == "former");
    CHECK_FALSE(core.saving);
    editor->removeReactor(&watcher);
}
