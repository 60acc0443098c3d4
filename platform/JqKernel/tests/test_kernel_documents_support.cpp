// What the kernel gives the documents: the close veto of the editor, the
// database cache, the inline task, the file data's lock and names, and the
// marks of queued entries.
#include "KrCommandExpression.h"
#include "KrDbCache.h"
#include "KrEditor.h"
#include "KrExpressionParser.h"
#include "KrFileData.h"
#include "KrProgressor.h"
#include "KrThreadUtils.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <doctest/doctest.h>

namespace {
// The veto is raised from inside beginClose, after the entry is logged, so the log shows the call
// even when it vetoes.
struct CloseListener : CKrEditorReactor
{
    QStringList events;
    bool vetoes = false;
    void beginClose(OdDbDatabase*) override
    {
        events << QStringLiteral("begin close");
        if (vetoes)
            veto();
    }
    void closeAborted(OdDbDatabase*) override { events << QStringLiteral("close aborted"); }
};

struct KernelExpression : CKrExpressionParser
{
    using CKrExpressionParser::CKrExpressionParser;
    OdResBufPtr ProcessToken(const OdResBufPtr& token) override { return token; }
};
} // namespace

TEST_CASE("a close is vetoed only while a veto counts, and the veto is collected once")
{
    CKrEditorPtr editor = CKrEditor::createObject();
    CloseListener first, second;
    editor->addReactor(&first);
    editor->addReactor(&second);
    second.vetoes = true;
    editor->fire_beginClose(nullptr); // no window for a veto
    CHECK_FALSE(editor->IsVeto());
    // The same call to veto() that left no mark above counts once AllowVeto has run.
    editor->AllowVeto();
    editor->fire_beginClose(nullptr);
    // IsVeto clears the mark as it reports it, so a caller that needs the answer twice has to keep
    // it.
    CHECK(editor->IsVeto());
    CHECK_FALSE(editor->IsVeto()); // collected
    editor->fire_closeAborted(nullptr);
    CHECK(first.events == QStringList({"begin close", "begin close", "close aborted"}));
    // The listeners are declared after the editor and so destroyed before it; without this it
    // would still hold pointers to them.
    editor->Clear();
}

TEST_CASE("the database cache keeps a drawing per file, by the file's comparable path")
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cached.dxf"));
    OdDbDatabasePtr drawing = OdRxObjectImpl<OdDbDatabase>::createObject();
    CKrDbCache* cache = GetDbCache();
    // The cache is shared by the process and may already hold drawings, so counts are compared
    // with this one, not with zero.
    const int before = cache->GetCount();
    cache->Add(CKrString(path), drawing);
    // Neither x nor the file exists on disk, so the match rests on the path's text: x/.. drops
    // out.
    CHECK(cache->Find(CKrString(dir.filePath(QStringLiteral("x/../cached.dxf")))).get() == drawing.get());
    CHECK(cache->Find(CKrString(dir.filePath(QStringLiteral("Cached.dxf")))).isNull());
    CHECK(cache->Remove(CKrString(path)));
    CHECK_FALSE(cache->Remove(CKrString(path)));
    CHECK(cache->GetCount() == before);
}

TEST_CASE("an inline task runs beside the GUI thread's events, shows its title and hands its error back")
{
    bool offGuiThread = false;
    bool guiWorkRan = false;
    // The lambda writes to locals by reference, which works only because RunInlineTask returns
    // after the task has ended.
    KrThreadUtils::RunInlineTask(
        [&] {
            offGuiThread = QCoreApplication::instance() && !KrThreadUtils::IsMainThread();
            // Work handed to the GUI thread runs while the task waits for it.
            KrThreadUtils::Task::StaticExecuteInMainThread([&] { guiWorkRan = true; });
            KrThreadUtils::Task::ReadStaticProgressor([](const KrProgressorUtils::Progressor& p) {
                CHECK(p.IsRunning());
                CHECK(p.Label() == "Opening: a.dxf");
            });
        },
        CKrString(QStringLiteral("Opening: a.dxf")));
    CHECK(guiWorkRan);
    if (QCoreApplication::instance())
        CHECK(offGuiThread);
    KrThreadUtils::Task::ReadStaticProgressor([](const KrProgressorUtils::Progressor& p) { CHECK_FALSE(p.IsRunning()); });
    // What the task throws comes out of RunInlineTask with its type kept, so callers catch it as
    // if they had run the work themselves.
    CHECK_THROWS_AS(KrThreadUtils::RunInlineTask([] { throw OdError(eFileNotFound); }, CKrString()), OdError);
}

TEST_CASE("a record lets go only of the lock it took, whatever its name became")
{
    QTemporaryDir dir;
    const CKrString a(dir.filePath(QStringLiteral("a.dwg")));
    const CKrString b(dir.filePath(QStringLiteral("b.dwg")));
    const CKrFileDataPtr mine = CKrFileData::Create(a);
    const CKrFileDataPtr theirs = CKrFileData::Create(b);
    REQUIRE(mine->Lock());
    REQUIRE(theirs->Lock());
    // From here mine carries b's name while holding a's lock file. An Unlock that built the path
    // from the current name would delete the lock that theirs holds.
    mine->SetFileName(b); // renamed while locked
    mine->Unlock();
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(a)));
    CHECK(QFile::exists(CKrFileData::LockFilePath(b)));
    CHECK(theirs->IsLocked());
    mine->Unlock(); // holds nothing: nothing happens
    CHECK(QFile::exists(CKrFileData::LockFilePath(b)));
    theirs->Unlock();

    const CKrString first = CKrFileData::GetAutoName();
    const CKrString second = CKrFileData::GetAutoName();
    CHECK(first.startsWith(QStringLiteral("Drawing")));
    CHECK(first.endsWith(QStringLiteral(".dwg")));
    CHECK(first != second);
    const CKrFileDataPtr cloud = CKrFileData::Create(a);
    CHECK_FALSE(cloud->IsCloudDrawing());
    cloud->SetCloudData({{QStringLiteral("placeholder"), QStringLiteral("placeholder")}});
    CHECK(cloud->IsCloudDrawing());
    const CKrFileDataPtr copy = CKrFileData::Create();
    // One entry of cloud data makes a record a cloud drawing, and CopyFrom carries that state
    // over.
    copy->CopyFrom(*cloud);
    CHECK(copy->IsCloudDrawing());
}

TEST_CASE("a lock file left by a process that was killed is taken over; a held one, or one without an owner, is not")
{
    QTemporaryDir dir;
    const CKrString drawing(dir.filePath(QStringLiteral("title.dxf")));
    const QString lockPath = CKrFileData::LockFilePath(drawing);
    CHECK(CKrFileData::TakeOverStaleLock(drawing).isEmpty()); // no lock file

    // Held by another record: in use, not taken over.
    const CKrFileDataPtr holder = CKrFileData::Create(drawing);
    REQUIRE(holder->Lock());
    CHECK(CKrFileData::TakeOverStaleLock(drawing).isEmpty());
    CHECK(holder->IsLocked());
    CHECK(QFile::exists(lockPath));
    holder->Unlock();

    // A process that locks the drawing and is killed leaves the file.
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    // The child is a copy of the test process, so it must end inside this branch: by SIGKILL,
    // which runs no destructor and so leaves the lock file, or by _exit, which skips the runner's
    // exit handlers.
    if (child == 0) {
        const CKrFileDataPtr held = CKrFileData::Create(drawing);
        if (held->Lock())
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // The child must be reaped first: until then its process number still exists, and the lock
    // could still look held.
    REQUIRE(::waitpid(child, &status, 0) == child);
    REQUIRE(WIFSIGNALED(status));
    REQUIRE(QFile::exists(lockPath));
    const CKrFileDataPtr next = CKrFileData::Create(drawing);
    CHECK_FALSE(next->IsInUse());
    // With process 4711 on host desk the file reads "4711 desk" and a line feed, and the result is
    // "4711 on desk". An empty result means that nothing was taken over.
    CHECK(QString(CKrFileData::TakeOverStaleLock(drawing)) ==
          QStringLiteral("%1 on %2").arg(child).arg(QSysInfo::machineHostName()));
    CHECK_FALSE(QFile::exists(lockPath));
    CHECK(CKrFileData::TakeOverStaleLock(drawing).isEmpty()); // only once
    REQUIRE(next->Lock());
    QFile written(lockPath);
    REQUIRE(written.open(QIODevice::ReadOnly));
    CHECK(written.readAll() == QByteArray::number(qint64(::getpid())) + ' ' + QSysInfo::machineHostName().toUtf8() + '\n');
    next->Unlock();

    // A file that names nobody (written by hand, or by an older session) stays.
    QFile bare(lockPath);
    // Opening for writing creates an empty file. With no process number in it nothing shows that
    // the owner is gone, so the lock is respected.
    REQUIRE(bare.open(QIODevice::WriteOnly));
    bare.close();
    CHECK(CKrFileData::TakeOverStaleLock(drawing).isEmpty());
    CHECK(QFile::exists(lockPath));
}

TEST_CASE("queued entries: the secret and literal marks sit in a byte of their own, and literal text is one token")
{
    CKrExpressionParserData data;
    // Other bytes are filled before the marks are set, so that a mark written over one of them
    // would show below.
    data.setOption(1, 1);
    data.setOption(2, 1);
    data.setOption(3, 1);
    data.setOption(4, 1);
    data.setFlag(1, 1);
    data.SetDocumentSwitch(true);
    CHECK_FALSE(data.IsSecret());
    CHECK_FALSE(data.IsLiteral());
    data.SetSecret(true);
    data.SetLiteral(true);
    CHECK(data.IsSecret());
    CHECK(data.IsLiteral());
    // Clearing one mark must leave the other, so a setter may change only its own part of the
    // byte.
    data.SetSecret(false);
    CHECK_FALSE(data.IsSecret());
    CHECK(data.IsLiteral());
    for (std::size_t byte : {std::size_t(0), std::size_t(1), std::size_t(4), std::size_t(8), std::size_t(11)})
        CHECK(data.flag(byte) == 1);
    CHECK(data.IsDocumentSwitch());
    data.SetDocumentSwitch(false);
    CHECK(data.IsLiteral());

    // Builds a fresh parser for one text and pulls tokens until GetToken returns null.
    const auto tokens = [](bool literal) {
        CKrExpressionParserData d;
        d.SetLiteral(literal);
        auto expression = std::make_shared<CKrCommandExpression>(
            OdResBuf::newRb(kDxfText, OdString("my file (1).dst")), d);
        KernelExpression parser(nullptr, expression);
        QStringList found;
        while (const OdResBufPtr token = parser.GetToken())
            found << QString(token->getString());
        return found;
    };
    CHECK(tokens(true) == QStringList{"my file (1).dst"});
    // Unmarked, the same text falls into several tokens; only their being more than one is fixed,
    // not where the cuts lie.
    CHECK(tokens(false).size() > 1);
}
