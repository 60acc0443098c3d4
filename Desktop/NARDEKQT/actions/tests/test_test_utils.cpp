// The test utilities: the stack of contexts, file comparison, results and
// the picture command.
#include "KrSystemServicesStub.h"
#include "KrTestUtilsImpl.h"
#include "OdEdCommandStack.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace test_utils_tests {

// Keeps each reported result as a line starting with "ok" or "failed", so a test can compare the
// whole sequence. It offers no document and empty folders.
class Context : public IKrTestContext
{
public:
    QStringList results;
    CKrDocument* GetDocument() override { return nullptr; }
    void ReportResult(bool success, const CKrString& message, const char*, int) override
    {
        // Both values are filled in by one arg call, so a percent sign in a message, for instance
        // from a path, is not taken for a placeholder.
        results << QStringLiteral("%1 %2").arg(success ? "ok" : "failed", message);
    }
    CKrString GetDataFolder() override { return CKrString(); }
    CKrString GetReferenceFolder() override { return CKrString(); }
    CKrString GetOutputFolder() override { return CKrString(); }
};

// Asks the global command stack, so it shows what pushing and popping contexts does to the whole
// process; the lookup gives a null pointer when the command is absent.
bool pictureCommandRegistered()
{
    return bool(odedRegCmds()->lookupCmd(OdString("KRATF_TR")));
}

TEST_CASE("contexts stack up, and the picture command exists while one is pushed" * kKrRunnerOnly)
{
    CKrTestUtilsImpl utils;
    Context a, b;
    CHECK_FALSE(pictureCommandRegistered());
    utils.PushContext(&a);
    CHECK(pictureCommandRegistered());
    utils.PushContext(&b);
    utils.PushContext(&a); // moved to the top, not twice
    CHECK(utils.GetCurrentContext() == &a);
    // The stack was a, b and became b, a. One pop of a uncovers b, and the next finds no a, which
    // shows that the second push left no duplicate.
    utils.PopContext(&a);
    CHECK(utils.GetCurrentContext() == &b);
    utils.PopContext(&a); // not there: nothing changes
    CHECK(utils.GetCurrentContext() == &b);
    CHECK(pictureCommandRegistered());

    // The last pop, from a worker thread: the command goes on the GUI thread.
    QThread* worker = QThread::create([&] { utils.PopContext(&b); });
    worker->start();
    // Events are processed while waiting, so that work handed over to this thread can run.
    // Blocking in wait() instead would hold up a worker that depends on it.
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The caller owns a thread made by QThread::create, and destroying one that still runs is
    // fatal, hence the loop on isFinished first.
    delete worker;
    CHECK(utils.GetCurrentContext() == nullptr);
    CHECK_FALSE(pictureCommandRegistered());
    utils.PushDefaultContext();
    CHECK(pictureCommandRegistered());
    utils.PopDefaultContext();
    CHECK_FALSE(pictureCommandRegistered());
}

TEST_CASE("CompareXML compares trimmed lines and reports what differs")
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so the text is on disk before CompareXML reads
    // it.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return CKrString(file.fileName());
    };
    const CKrString reference = write("ref.xml", "<a>\n    <b x=\"1\"/>\n</a>\n");
    const CKrString indented = write("indented.xml", "<a>\n\t<b x=\"1\"/>   \n</a>\n");
    // One extra empty line at the end is enough to make the files differ: trimming works within
    // lines and does not drop blank ones.
    const CKrString longer = write("longer.xml", "<a>\n    <b x=\"1\"/>\n</a>\n\n");
    // Never created. The markup characters in its name are there for the escaping checks further
    // down.
    const CKrString missing(dir.filePath(QStringLiteral("<missing> & gone.xml")));
    CKrTestUtilsImpl utils;
    Context context;
    CHECK_FALSE(utils.CompareXML(reference, missing)); // no context: only the answer
    utils.PushContext(&context);
    CHECK(utils.CompareXML(reference, indented));
    CHECK_FALSE(utils.CompareXML(reference, longer));
    CHECK_FALSE(utils.CompareXML(reference, missing));
    CHECK_FALSE(utils.CompareXML(missing, reference));
    // Four comparisons ran with the context pushed but three results are expected, as a match
    // reports nothing. The first argument is named as the reference and the second as the output.
    CHECK(context.results == QStringList({"failed The files are different.", "failed Can't load output: " + missing,
                                          "failed Can't load reference: " + missing}));
    // The utilities outlive the context, which is declared after them, so its pointer is taken off
    // the stack first.
    utils.PopContext(&context);

    // The default context's lines, escaped.
    CHECK(CKrDefaultTestContext::ResultLine(false, CKrString("Can't load output: " + missing)) ==
          QStringLiteral("<p style=\"color:#990000;font-weight:bold\">FAILURE: Can't load output: ") +
              missing.toHtmlEscaped() + QStringLiteral("</p>"));
    CHECK(CKrDefaultTestContext::ResultLine(true, CKrString("é")) ==
          QStringLiteral("<p style=\"color:#009900\">SUCCESS: é</p>"));
}

TEST_CASE("the program's own context writes each result to the command line as a coloured line" * kKrRunnerOnly)
{
    class Messages : public CKrSystemServicesStub
    {
    public:
        QStringList written;
        void WriteMessage(const CKrString& text, CKrDocument*) override { written << text; }
    } services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    QTemporaryDir dir;
    QFile reference(dir.filePath(QStringLiteral("ref.xml")));
    REQUIRE(reference.open(QIODevice::WriteOnly));
    reference.write("<a/>\n");
    // The object stays in scope, so it is closed by hand to have the text written out before the
    // comparison.
    reference.close();
    const QString missing = dir.filePath(QStringLiteral("out <1> & more.xml"));
    CKrTestUtilsImpl utils;
    utils.PushDefaultContext();
    CHECK_FALSE(utils.CompareXML(CKrString(reference.fileName()), CKrString(missing)));
    CHECK(utils.CompareXML(CKrString(reference.fileName()), CKrString(reference.fileName())));
    utils.PopDefaultContext();
    // Restored before the REQUIRE below, which may leave the test and destroy the local services
    // while they are still the current ones.
    SetKrSystemServices(previous);
    REQUIRE(services.written.size() == 1);
    CHECK(services.written[0] == QStringLiteral("<p style=\"color:#990000;font-weight:bold\">FAILURE: Can't load output: ") +
                                     missing.toHtmlEscaped() + QStringLiteral("</p>"));
    // Spells out the escaped text, so the check does not rest on toHtmlEscaped alone as the one
    // above does.
    CHECK(services.written[0].contains(QStringLiteral("&lt;1&gt; &amp; more.xml")));
}

TEST_CASE("the picture command without a document writes nothing" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The picture's name is relative, so working in an empty temporary folder means that a file
    // found at the end could only come from this test.
    QDir::setCurrent(dir.path());
    CKrTestPictureCommand command;
    CHECK(command.Execute(nullptr) == -5001); // no utilities
    CreateTestUtils();
    CKrSystemServicesStub services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CHECK(command.Execute(nullptr) == -5001); // no document
    SetKrSystemServices(previous);
    DestroyTestUtils();
    CHECK_FALSE(QFile::exists(QStringLiteral("kratf_tr.png")));
    // Leaves the temporary folder before its object removes it.
    QDir::setCurrent(before);
}

} // namespace test_utils_tests
