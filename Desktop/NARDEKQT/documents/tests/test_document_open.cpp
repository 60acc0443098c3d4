// Opening drawings: the two calls, the system-log records, the database
// cache, the recovery with its report, the kinds of files and the password.
#include "KrActionRecorder.h"
#include "KrDbCache.h"
#include "KrDocumentsTestSupport.h"
#include "KrEventHelperInfo.h"
#include "OdDbXrefGraph.h"
#include "KrFileData.h"
#include "KrLogger.h"
#include "KrProgressor.h"
#include "KrThreadUtils.h"
#include "KrInputPointManager.h"
#include "OdDbHeaderSetters.h"
#include "OdDbDrawables.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// Reads the whole log anew at the call and gives an empty string when the file can't be opened.
// The callers take its size before an open and cut the later text with mid() at that size, which
// works while the log is only appended to and both texts are decoded the same way.
QString systemLog()
{
    QFile file(GetNewLogger().logFilePath(CKrString(QStringLiteral("vc_system_logfile.log"))));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The number of entities in the drawing's model space.
int modelEntities(CKrDocument* document)
{
    OdDbObjectPtr model = document->GetDatabase()->getModelSpaceId().openObject();
    return int(OdDbBlockTableRecord::cast(model.get())->entityCount());
}

// Adds one line from the origin along X to the model space, so the entity count grows by one. It
// leaves the drawing changed but unsaved; the caller saves it.
void addLine(CKrDocument* document, double length)
{
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(length, 0, 0));
    // Appending an entity changes the block table record, so it has to be opened for writing,
    // unlike in the counting above.
    OdDbObjectPtr model = document->GetDatabase()->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
}

// The label is copied out inside the callback, because the progressor is at hand just for the
// length of that call.
QString progressLabel()
{
    QString label;
    KrThreadUtils::Task::ReadStaticProgressor([&](const KrProgressorUtils::Progressor& p) { label = p.Label(); });
    return label;
}
} // namespace

TEST_CASE("a DXF drawing opens into a document through the host services' reader" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString file = w.writeDrawing(dir.filePath(QStringLiteral("plan.dxf")));
    // Notes the name a document bears at the moment its creation is announced. The manager is
    // given the address of this local object, so it has to be taken off the manager before the
    // case ends.
    struct Created : CKrDocumentManagerReactor
    {
        QStringList names;
        void DocumentCreated(CKrDocument* d) override { names << d->GetFileName(); }
    } created;
    w.manager->AddReactor(&created);
    CKrDocument* document = w.manager->OpenDocument(CKrString(file));
    REQUIRE(document);
    CHECK(document->GetFileName() == file);
    CHECK(w.manager->GetActiveDocument() == document);
    REQUIRE(document->GetDatabase());
    CHECK(document->GetDatabase()->originalFileVersion() == OdDb::kDHL_1032);
    // Comparing the whole list checks two things: creation was announced exactly once, and the
    // document already had its file name by then.
    CHECK(created.names == QStringList{file});
    CHECK(w.drawing(document)->getDBMOD() == 0);
    // Freshly opened, the drawing has nothing to undo, yet undo recording is not switched off, so
    // the user's first change can be recorded.
    CHECK_FALSE(document->GetDatabase()->hasUndo());
    CHECK_FALSE(document->GetDatabase()->isUndoRecordingDisabled());
    // The drawing holds its file's lock while it is open, and lets it go.
    CHECK(CKrFileData::Create(CKrString(file))->IsInUse());
    CHECK(w.alerts.isEmpty());
    w.manager->RemoveReactor(&created);
    w.manager->CloseAllDocuments();
    CHECK_FALSE(CKrFileData::Create(CKrString(file))->IsInUse());
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(CKrString(file))));
}

TEST_CASE("files that can't be opened are reported once and leave no document" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.dwg"));
    REQUIRE(QDir().mkpath(folder));
    const QString missing = dir.filePath(QStringLiteral("missing.dxf"));
    // Each row is a different way to fail. The bytes of binary.dwg carry an explicit length of 12
    // (six characters and six zero bytes), since a plain literal would end at the first zero. In
    // broken.dxf the word "ten" stands where group 10 needs a number.
    const struct
    {
        QString path;
        QString alert; // the first alert, as its start
    } cases[] = {
        {KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("binary.dwg")), QByteArray("AC1032\0\0\0\0\0\0", 12)),
         QStringLiteral("This version of drawing file is not supported.")},
        {KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("broken.dxf")), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nten\n"),
         QStringLiteral("Drawing file requires recovery.\nDo you want to proceed?")},
        {missing, QStringLiteral("Cannot find drawing %1.").arg(missing)},
        {folder, QStringLiteral("Cannot open drawing %1.\n").arg(folder)},
    };
    for (const auto& c : cases) {
        CAPTURE(c.path);
        // Cleared for each row, so that the front alert below belongs to this file and not to the
        // one before.
        w.alerts.clear();
        CHECK(w.manager->OpenDocument(CKrString(c.path)) == nullptr);
        CHECK(w.manager->GetDocumentCount() == 0);
        REQUIRE(!w.alerts.isEmpty());
        // Just the start is compared, so the details that follow it in the alert may vary.
        CHECK(w.alerts.front().startsWith(c.alert));
    }
}

TEST_CASE("a drawing the user may not read is reported as unreadable" * kKrRunnerOnly *
          doctest::skip(::geteuid() == 0) * doctest::description("root reads every file"))
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    QFile file(KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("locked.dxf")), QByteArray()));
    // Write permission alone takes reading away from the owner, so the file exists but can't be
    // read. Root is not bound by this, hence the skip above.
    REQUIRE(file.setPermissions(QFileDevice::WriteOwner));
    CHECK(w.manager->OpenDocument(CKrString(file.fileName())) == nullptr);
    REQUIRE(w.alerts.size() == 1);
    CHECK(w.alerts.front().startsWith(QStringLiteral("Cannot open drawing %1.\n").arg(file.fileName())));
}

TEST_CASE("in SDI mode the open modes become the kOpen flags of the active document" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* active = w.newDocument();
    REQUIRE(active);
    w.host->setSDI(true);
    // The posted number is the expected value of the command's flags. Mode 0 gives 33, mode 1 adds
    // 4 (37) and mode 2 adds 2 (35), while mode 3 is refused. Flags given directly gain bit 1 if
    // they lack it: 32 becomes 33, 34 becomes 35 and 36 becomes 37, but 35 and 45 already have it
    // and stay as they are.
    const struct
    {
        OdInt32 flags;
        bool mode; // given as an open mode (flags and open flags alike)
        OdInt32 posted; // -1: nothing posted, null returned
    } cases[] = {{0, true, 33},  {1, true, 37},  {2, true, 35},   {3, true, -1},  {32, false, 33},
                 {34, false, 35}, {35, false, 35}, {36, false, 37}, {45, false, 45}};
    for (const auto& c : cases) {
        CAPTURE(c.flags);
        w.posts.clear();
        w.failPosts = 1; // what the command does is not the point here
        CKrOpenDocumentRequest request = c.mode ? CKrOpenDocumentRequest::FromMode(c.flags) : CKrOpenDocumentRequest();
        // Set for both kinds of rows. In a mode row the same number therefore stands as the mode
        // and as the flags, while in the other rows the request keeps its default mode.
        request.flags = c.flags;
        CHECK(w.manager->OpenDocument(CKrString(QStringLiteral("/none/x.dxf")), nullptr, request, OdString()) ==
              nullptr);
        // Put back at once, because the mode 3 row posts nothing and so leaves the failure asked
        // for above unused.
        w.failPosts = 0;
        if (c.posted < 0) {
            CHECK(w.posts.empty());
            continue;
        }
        REQUIRE(w.posts.size() == 1);
        // In SDI mode the command goes to the document that is already active; the count below
        // shows that no second one was made.
        CHECK(w.posts[0].target == active);
        // The chain holds the command first and its flags second.
        const OdResBufPtr second = w.posts[0].chain->next();
        REQUIRE(second);
        CHECK(second->getInt64() == c.posted);
        CHECK(w.manager->GetDocumentCount() == 1);
    }
    w.host->setSDI(false);
}

TEST_CASE("the system log follows the open step by step, and never holds the password" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString file = w.writeDrawing(dir.filePath(QStringLiteral("steps.dxf")));
    // The log may already hold the text of earlier opens, so only what is added after this point
    // is looked at.
    const int before = systemLog().size();
    REQUIRE(w.manager->OpenDocument(CKrString(file), nullptr, CKrOpenDocumentRequest::FromMode(0),
                                    OdString("Sesame-42")));
    const QString log = systemLog().mid(before);
    const QString p = QStringLiteral("CKrDocumentManagerImpl::OpenDocument ");
    // The steps are nested. The outer call sends a command, that command calls OpenDocument again
    // with flags 43, and the outer call reports its result after the inner one has finished. This
    // is why "started." and "finished." are each listed twice.
    const QStringList steps = {
        p + "started.", "Argument fileName is " + file, "flags is 0", "krNumber is -1", "openMode is 0",
        "isCloudStorageFile is 0", "openFlags is 0", p + "getting document object...", p + "non SDI mode.",
        p + "document object is got.", p + "eOpenDefault mode.", p + "Sending string to execute...",
        // the command's call back
        p + "started.", "flags is 43", p + "CKrOpenNewFlags::kOpenDocEnd mode.", p + "non eOpenRecover mode.",
        p + "loading file...", p + "file has been loaded.", p + "attaching to database...",
        p + "attaching document to database...", p + "checking xref...", p + "attached to database.",
        p + "fdi mode started.", p + "fdi mode finished.", p + "CheckAndReportXrefFileNotFound starting...",
        p + "CheckAndReportXrefFileNotFound finished.", p + "finished.",
        // back in the first call
        p + "SendStringToExecute done with result 5100", p + "finished."};
    // The search for a step begins where the last match ended, so the order counts and a repeated
    // text such as "started." has to occur again later in the log.
    int at = 0;
    for (const QString& step : steps) {
        CAPTURE(step);
        const int found = log.indexOf(step, at);
        CHECK(found >= 0);
        // A missing step leaves the position where it was. It fails by itself, and the steps after
        // it can still be matched.
        if (found >= 0)
            at = found + step.size();
    }
    CHECK_FALSE(log.contains(QStringLiteral("Sesame-42")));
}

TEST_CASE("a drawing from the database cache opens without reading its file or the progress task" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    // With no file at this path, the open can succeed only by way of the cache.
    const QString cachedPath = dir.filePath(QStringLiteral("cached.dxf")); // no such file
    OdDbDatabasePtr cached = w.host->createDatabase();
    GetDbCache()->Add(CKrString(cachedPath), cached);
    // A mark to recognise later: if the label still reads "before" after the open, the progress
    // task has not relabelled it.
    KrThreadUtils::Task::UpdateStaticProgressor([](KrProgressorUtils::Progressor& p) { p.SetLabel("before"); });
    CKrDocument* document = w.manager->OpenDocument(CKrString(cachedPath));
    REQUIRE(document);
    // The pointers are compared, so the document must hold the cached database itself and not a
    // copy. The next check shows that the open also takes the entry out of the cache.
    CHECK(document->GetDatabase().get() == cached.get());
    CHECK(GetDbCache()->Find(CKrString(cachedPath)).isNull());
    CHECK(progressLabel() == "before");
    CHECK(w.alerts.isEmpty());

    const QString read = w.writeDrawing(dir.filePath(QStringLiteral("read.dxf")));
    REQUIRE(w.manager->OpenDocument(CKrString(read)));
    // A drawing read from its file goes through the progress task: the
    // reader's own meter labels it (its text comes from the kit's messages,
    // which this runner does not load).
    CHECK_FALSE(progressLabel().isEmpty());
    CHECK(progressLabel() != "before");
}

TEST_CASE("read-only opens hold no lock and leave none behind" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString file = w.writeDrawing(dir.filePath(QStringLiteral("ro.dxf")));
    CKrDocument* document = w.manager->OpenDocument(CKrString(file), nullptr, CKrOpenDocumentRequest::FromMode(2),
                                                    OdString());
    REQUIRE(document);
    CHECK(w.drawing(document)->GetFileData()->IsReadOnly());
    // Checked while the document is still open. An ordinary open of a file reports it as in use at
    // this point, a read-only one does not.
    CHECK_FALSE(CKrFileData::Create(CKrString(file))->IsInUse());
    w.manager->CloseDocument(document);
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(CKrString(file))));
}

TEST_CASE("the kind of a file from its contents" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    // All names end in .bin, so the kind can come from the contents alone. The near misses set the
    // limits: "place back" holds the letters "ac" twice without being a drawing, "AC10 and more"
    // has an incomplete version tag, and "SECTIONS" is not the word SECTION. A DXF file may have
    // CRLF line ends or begin with a 999 comment.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* kind; // null: none found
    } cases[] = {
        {"a.bin", QByteArray("AC1032\0\x01\x02\x03\xff", 11), "dwg"},
        {"b.bin", QByteArray("  0\r\nSECTION\r\n  2\r\nHEADER\r\n"), "dxf"},
        {"c.bin", QByteArray("999\nmade elsewhere\n  0\nSECTION\n"), "dxf"},
        {"d.bin", QByteArray("(DWF V06.00)PK\x03\x04 package data: ac ac ac"), "dwf"},
        {"e.bin", QByteArray("header ZOLT 14 data"), "qmz"},
        {"f.bin", QByteArray("place back"), nullptr},
        {"g.bin", QByteArray(), nullptr},
        {"h.bin", QByteArray("!!!;;;,,,..."), nullptr},
        {"i.bin", QByteArray("AC10 and more"), nullptr},
        {"j.bin", QByteArray("  0\nSECTIONS\n"), nullptr},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // Filled beforehand to show that a failed search empties the result instead of leaving the
        // old value in it.
        CKrString kind(QStringLiteral("stale"));
        const bool found =
            CKrDocumentManagerImpl::SniffFileKind(CKrString(KrDocumentsWorld::writeBytes(dir.filePath(QLatin1String(c.name)), c.bytes)),
                                                  kind);
        CHECK(found == (c.kind != nullptr));
        CHECK(kind == (c.kind ? QString::fromLatin1(c.kind) : QString()));
    }
    CKrString kind;
    CHECK_FALSE(CKrDocumentManagerImpl::SniffFileKind(CKrString(dir.filePath(QStringLiteral("none"))), kind));
    // The upper-case DXF shows that case does not matter.
    for (const char* suffix : {"dwg", "DXF", "dwt", "qmz", "qcd", "shp", "dws"})
        CHECK(CKrDocumentManagerImpl::IsDrawingExtension(QLatin1String(suffix)));
    // The whole suffix has to match: a longer one, a part of one, an empty one and one with a
    // second ending are all refused.
    for (const char* suffix : {"dwgx", "xdwg", "dw", "", "dwg.bak"})
        CHECK_FALSE(CKrDocumentManagerImpl::IsDrawingExtension(QLatin1String(suffix)));
}

TEST_CASE("recovery: by the file's contents, its report never over another file, and its failure told" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    // With AUDITCTL at 1 the recovery writes its report to an .adt file, which the checks on
    // plan.adt below depend on.
    w.host->setAUDITCTL(1);
    // A drawing under a name no reader knows is recovered by its contents.
    const QString plan = dir.filePath(QStringLiteral("plan.bin"));
    QFile::copy(w.writeDrawing(dir.filePath(QStringLiteral("source.dxf"))), plan);
    // Takes the name the report would get from plan.bin. The report has to move on to "plan
    // (2).adt" and leave these bytes alone.
    KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("plan.adt")), "kept");
    CKrDocument* document = w.manager->OpenDocument(CKrString(plan), nullptr, CKrOpenDocumentRequest::FromMode(1),
                                                    OdString());
    REQUIRE(document);
    // The type comes from the contents, while the file name stays plan.bin.
    CHECK(w.drawing(document)->GetFileData()->GetFileType() == CKrFileData::kDxf);
    CHECK(w.drawing(document)->GetFileData()->GetFileName() == plan);
    QFile kept(dir.filePath(QStringLiteral("plan.adt")));
    REQUIRE(kept.open(QIODevice::ReadOnly));
    CHECK(kept.readAll() == "kept");
    CHECK(QFile::exists(dir.filePath(QStringLiteral("plan (2).adt"))));
    CHECK(w.alerts.isEmpty());

    // What can't be recovered says so, titled as a recovery, once the open
    // has ended (the alert's loop never runs in the middle of the open).
    for (const QString& path : {KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("junk.dxf")), "not a drawing at all"),
                                KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("junk.xyz")), "place back")}) {
        CAPTURE(path);
        w.alerts.clear();
        w.alertTitles.clear();
        CHECK(w.manager->OpenDocument(CKrString(path), nullptr, CKrOpenDocumentRequest::FromMode(1), OdString()) ==
              nullptr);
        // The open has returned and no alert has been shown yet, because it is waiting in the
        // event queue. Sending the posted events below lets it appear, and comparing the whole
        // list then shows that there is just one.
        CHECK(w.alerts.isEmpty());
        QCoreApplication::sendPostedEvents();
        CHECK(w.alerts == QStringList{"Unable to recover drawing file"});
        CHECK(w.alertTitles == QStringList{"Recover Drawing"});
    }
    w.host->setAUDITCTL(0);
}

TEST_CASE("the password of an open is never echoed, kept, logged or recorded" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    // Made of text that would act if it were taken as ordinary input: a LISP expression, a
    // transparent command and a cancel. The checks look for "s3cret" alone, so they also catch a
    // password that was split up on its way.
    const QString secret = QStringLiteral("(s3cret) 'ZOOM ^C");
    // The recorder goes with its document (the missing file's document is
    // cancelled), so what it holds is taken before that: every text of its
    // records.
    struct Recording : CKrDocumentManagerReactor
    {
        // Borrowed from the document being created. It is set to null once that document is
        // cancelled or about to be destroyed, so that a recorder that is gone is not used.
        CKrActionRecorder* recorder = nullptr;
        bool started = false;
        QStringList kept;
        // Recording starts as soon as the creation is announced, so that it covers what the open
        // does with the document after that.
        void DocumentCreateStarted(CKrDocument* d) override
        {
            recorder = d->GetActionRecorder();
            recorder->StartRecording(true, 0);
            started = true;
        }
        // Walks the records depth first, since a command keeps the input given to it in its
        // children. For a command the global name is taken, for an interaction its result, if
        // there is one, and the last text typed.
        static void texts(const CKrActionRecordArray& records, QStringList& out)
        {
            for (const CKrActionRecordPtr& record : records) {
                if (auto* command = dynamic_cast<CKrUserCommand*>(record.get())) {
                    out << QString(command->GetGlobalName()->getString());
                    texts(command->GetChildren(), out);
                } else if (auto* input = dynamic_cast<CKrUserInteraction*>(record.get())) {
                    if (const OdResBufPtr result = input->GetResult())
                        out << QString(result->getString());
                    out << input->GetLastInputText();
                }
            }
        }
        void keep(CKrDocument* d)
        {
            // Events of other documents are passed over, as their recorder is a different one.
            // Clearing the pointer afterwards keeps a second event from stopping the same
            // recording again.
            if (recorder && d->GetActionRecorder() == recorder) {
                CKrActionRecordArray records;
                recorder->StopRecording(records);
                texts(records, kept);
                recorder = nullptr;
            }
        }
        void DocumentCreateCanceled(CKrDocument* d) override { keep(d); }
        void DocumentToBeDestroyed(CKrDocument* d) override { keep(d); }
        // Gives all the texts gathered so far. For the good file the recorder is still running, so
        // it is stopped, read and started again. For the missing file the cancelled document has
        // already gone through keep(), the pointer is null, and the texts saved there are
        // returned.
        QStringList input()
        {
            if (recorder) {
                CKrActionRecordArray records;
                recorder->StopRecording(records);
                texts(records, kept);
                recorder->StartRecording(true, 0);
            }
            return kept;
        }
    } recording;
    w.manager->AddReactor(&recording);
    const int logBefore = systemLog().size();
    const QString good = w.writeDrawing(dir.filePath(QStringLiteral("good.dxf")));
    const QString missing = dir.filePath(QStringLiteral("missing.dxf"));
    for (const QString& path : {good, missing}) {
        CAPTURE(path);
        w.posts.clear();
        // Reset for each path. Without it, a recording that did not start for the second file
        // would go unnoticed, and an empty list of texts would pass the checks below.
        recording.started = false;
        w.manager->OpenDocument(CKrString(path), nullptr, CKrOpenDocumentRequest::FromMode(0), OdString(secret));
        REQUIRE(w.posts.size() == 1);
        // The mark on the posted entry is what tells the input handling to keep it from view; the
        // case on literal entries below shows its effect.
        CHECK(w.posts[0].data.IsSecret());
        REQUIRE(recording.started);
        for (const QString& recorded : recording.input())
            CHECK_FALSE(recorded.contains(QStringLiteral("s3cret")));
    }
    // The four places where the user could see text: the command echo, the messages, the output
    // and the alerts.
    for (const QStringList* shown : {&w.echo, &w.messages, &w.output, &w.alerts})
        CHECK_FALSE(shown->join('\n').contains(QStringLiteral("s3cret")));
    CHECK_FALSE(systemLog().mid(logBefore).contains(QStringLiteral("s3cret")));
    CHECK(w.manager->GetDocumentCount() == 1); // the missing file's document is gone
    w.manager->RemoveReactor(&recording);
}

namespace {
// Asks once for a text and keeps the answer.
class AskCommand : public OdEdCommand
{
public:
    QString answer;
    const OdString groupName() const override { return OdString("KRDOCTEST"); }
    const OdString globalName() const override { return OdString("KRASK"); }
    void execute(OdEdCommandContext* ctx) override
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        const OdResBufPtr got = context->userIO()->GetString(CKrString());
        // An answer that is not text is kept as its type number in angle brackets. It can't be
        // mistaken for the typed string, which begins with a parenthesis.
        answer = got->restype() == kRtString ? QString(got->getString()) : QStringLiteral("<%1>").arg(got->restype());
    }
};
} // namespace

TEST_CASE("queued entries marked literal answer as typed; nothing of a secret one is shown or run" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    OdSmartPtr<AskCommand> ask = OdRxObjectImpl<AskCommand>::createObject();
    // The command registry is shared by the whole program, so the command is removed again at the
    // end of the case.
    odedRegCmds()->addCommand(ask.get());
    // Has the same kinds of active text as a password might, and also ends in a space, which must
    // survive in the literal answer.
    const QString typed = QStringLiteral("(setq a 1) 'ZOOM ^C ");
    // Sends two strings in one chain, the command name and then the answer waiting for its prompt,
    // and returns the result of running them.
    const auto post = [&](const QString& first, const QString& second, bool literal, bool secret) {
        CKrExpressionParserData data;
        data.SetLiteral(literal);
        data.SetSecret(secret);
        OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString(first));
        chain->setNext(OdResBuf::newRb(kRtString, OdString(second)));
        return w.SendStringToExecute(document, &data, chain);
    };
    post(QStringLiteral("._KRASK"), typed, true, false);
    CHECK(ask->answer == typed);
    post(QStringLiteral("._KRASK"), typed, false, false);
    CHECK(ask->answer != typed); // evaluated as LISP: no text came

    w.echo.clear();
    w.messages.clear();
    // No command has this name, so the run ends in an error. Errors are where a name or the text
    // after it would most easily be shown, so the messages are searched for both.
    CHECK(post(QStringLiteral("._KRNOSUCH"), QStringLiteral("hidden-text"), true, true)->restype() == kRtError);
    CHECK(w.echo.isEmpty());
    CHECK_FALSE(w.messages.join('\n').contains(QStringLiteral("KRNOSUCH")));
    CHECK_FALSE(w.messages.join('\n').contains(QStringLiteral("hidden-text")));
    // Without the mark the same entry is echoed and its rest runs as a command.
    post(QStringLiteral("._KRNOSUCH"), QStringLiteral("hidden-text"), false, false);
    CHECK(w.messages.join('\n').contains(QStringLiteral("hidden-text")));
    odedRegCmds()->removeCmd(ask.get());
}

TEST_CASE("missing external references are told once per open" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    OdDbDatabasePtr host = w.host->createDatabase();
    // The reference points to a drawing that does not exist, which makes it the missing one that
    // is told about.
    const OdDbObjectId ghost = odDbAttachXref(host.get(), OdString("GONE"), OdString("gone.dwg"));
    CKrEventHelperInfo::Scope automation; // the message goes to the command line
    w.manager->CheckAndReportXrefFileNotFound(host.get());
    // The second call in a row adds no message, as the comparison below with a list of one shows.
    w.manager->CheckAndReportXrefFileNotFound(host.get());
    CHECK(w.messages == QStringList{"One or more externally referenced documents could not be loaded."});
    // The next open may tell it again.
    REQUIRE(w.manager->OpenDocument(CKrString(w.writeDrawing(dir.filePath(QStringLiteral("next.dxf"))))));
    w.manager->CheckAndReportXrefFileNotFound(host.get());
    CHECK(w.messages.size() == 2);
    // Nothing missing: nothing told.
    odDbDetachXref(ghost);
    // This open matters for the check after it: it allows the message to be told again, so the
    // silence that follows comes from the detached reference and not from having told it already.
    REQUIRE(w.manager->OpenDocument(CKrString(w.writeDrawing(dir.filePath(QStringLiteral("last.dxf"))))));
    w.manager->CheckAndReportXrefFileNotFound(host.get());
    CHECK(w.messages.size() == 2);
}

TEST_CASE("a drawing saved through the kit opens again with what it held, and its lock goes with it" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.dxf"));
    // A new drawing has no file until it is saved to one.
    CKrDocument* made = w.newDocument();
    REQUIRE(made);
    REQUIRE(w.drawing(made)->GetFileData());
    // A new document does have file data, but under another name than the target, so the save
    // below has to be told where to write.
    CHECK(w.drawing(made)->GetFileData()->GetFileName() != file);
    const CKrFileDataPtr target = CKrFileData::Create(CKrString(file));
    target->SetFileType(CKrFileData::kDxf);
    target->SetFileVersion(OdDb::kDHL_1032);
    CHECK(w.drawing(made)->SaveFile(target.get(), true));
    w.manager->CloseDocument(made);
    REQUIRE(QFile::exists(file));
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(CKrString(file))));

    // Opened, changed and saved in place; the next open sees the change.
    CKrDocument* opened = w.manager->OpenDocument(CKrString(file));
    REQUIRE(opened);
    // Counted before the line is added, so the last check does not depend on what a new drawing
    // contains: it expects this number plus one.
    const int saved = modelEntities(opened);
    addLine(opened, 20);
    // With null for the target the drawing is saved to the file it was opened from.
    CHECK(w.drawing(opened)->SaveFile(nullptr, true));
    CHECK(CKrFileData::Create(CKrString(file))->IsInUse()); // still open
    w.manager->CloseDocument(opened);
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(CKrString(file))));
    CKrDocument* again = w.manager->OpenDocument(CKrString(file));
    REQUIRE(again);
    CHECK(modelEntities(again) == saved + 1);
    CHECK(w.alerts.isEmpty());
}

TEST_CASE("the input points' working plane is the drawing's coordinate system" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString file = w.writeDrawing(dir.filePath(QStringLiteral("ucs.dxf")));
    CKrDocument* document = w.manager->OpenDocument(CKrString(file));
    REQUIRE(document);
    OdDbDatabasePtr db = document->GetDatabase();
    REQUIRE(db);
    CKrInputPointManager* points = document->GetInputPointManager();
    REQUIRE(points);
    // Stored axes may have any length, the answered ones are unit vectors: (0, 5, 0) becomes (0,
    // 1, 0) and (-2, 0, 0) becomes (-1, 0, 0). If the axes span no plane, the whole world system
    // is answered, so the stored origin (4, 4, 4) is dropped along with them.
    const struct
    {
        const char* name;
        OdGePoint3d origin;
        OdGeVector3d x, y;         // stored
        OdGePoint3d wantOrigin;
        OdGeVector3d wantX, wantY; // answered
    } cases[] = {
        {"world", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"turned and moved, axes made unit", {1, 2, 3}, {0, 5, 0}, {-2, 0, 0}, {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}},
        {"standing plane", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"parallel axes make no plane: world", {4, 4, 4}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a zero axis makes no plane: world", {4, 4, 4}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        odDbSetUCSORG(db.get(), c.origin);
        odDbSetUCSXDIR(db.get(), c.x);
        odDbSetUCSYDIR(db.get(), c.y);
        OdGePoint3d o;
        OdGeVector3d x, y;
        points->GetWorkingPlaneSystem(o, x, y);
        CHECK(o == c.wantOrigin);
        CHECK(x == c.wantX);
        CHECK(y == c.wantY);
        // The world-to-plane matrix takes the origin to 0 and the axes to
        // the plane's own.
        const OdGeMatrix3d toPlane = points->WorldToWorkingPlaneMatrix();
        CHECK((toPlane * c.wantOrigin).distanceTo(OdGePoint3d()) < 1e-12);
        // In the turned row the point is (1, 2, 3) + (0, 1, 0) = (1, 3, 3), and the matrix has to
        // take it to (1, 0, 0). Distances are compared with a small tolerance because the matrix
        // product may round.
        CHECK((toPlane * (c.wantOrigin + c.wantX)).distanceTo(OdGePoint3d(1, 0, 0)) < 1e-12);
        CHECK((toPlane * (c.wantOrigin + c.wantY)).distanceTo(OdGePoint3d(0, 1, 0)) < 1e-12);
        // The normal is x cross y, which keeps the plane right-handed. For the standing plane it
        // is (0, -1, 0), and that direction has to arrive as plus Z.
        CHECK((toPlane * (c.wantOrigin + c.wantX.crossProduct(c.wantY))).distanceTo(OdGePoint3d(0, 0, 1)) < 1e-12);
    }
    w.manager->CloseAllDocuments();
}
