// Add-ins in a running velmc as a user loads them: APPLOAD on the command
// line (and -APPLOAD), the LISP function that loads applications, the /ld
// switch and the start-up list; the sample add-in's command runs while it
// is loaded and is unknown again once it is unloaded (its C-interface
// variant gives LISP its function likewise). Files that cannot be
// loaded are refused with their reason in the history and the system log,
// and never keep another file of the same name from loading.
#include "KrProcessTestKit.h"
#include <QFileInfo>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
const QString kSample = QStringLiteral(KR_SAMPLE_ADDIN);
const QString kSampleText = QStringLiteral("Hello from the sample add-in");

// The folder the case trusts as its program files (PROGRAMFILES), with
// a copy of the sample add-in (under its own name, and as a plug-in
// module file) in it.
struct Programs
{
    explicit Programs(const Folders& folders) : folder(folders.path(QStringLiteral("programs")))
    {
        REQUIRE(QDir().mkpath(folder));
        sample = copy(kSample, QStringLiteral("KrSampleAddin.so"));
        plugin = copy(kSample, QStringLiteral("KrSampleAddin.krx"));
        plain = copy(QStringLiteral(KR_SAMPLE_ADDIN_NOVERSION), QStringLiteral("plain.krx"));
    }
    QString copy(const QString& from, const QString& name) const
    {
        const QString target = QDir(folder).filePath(name);
        REQUIRE(QFile::copy(from, target));
        return target;
    }
    QMap<QString, QString> env() const { return {{QStringLiteral("PROGRAMFILES"), folder}}; }
    QString folder;
    QString sample;
    QString plugin;
    // The sample built without a KRX API version: it is taken as one of
    // this program's version.
    QString plain;
};

// Runs the sample's command; whether it printed its text (else it must be
// unknown).
bool sampleCommandRuns(CommandSession& s)
{
    s.run(QStringLiteral("KRSAMPLEKRX"));
    const QString shown = s.lastHistory();
    if (shown.contains(kSampleText))
        return true;
    CHECK_MESSAGE(shown.contains(QStringLiteral("Unrecognized command")), shown.toStdString());
    return false;
}
} // namespace

TEST_CASE("the sample add-in loaded through APPLOAD, -APPLOAD and the LISP function runs its command, is listed, "
          "and its command is unknown again once it is unloaded")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    Programs programs(folders);
    CommandSession s(folders, {}, programs.env());
    INFO("history:\n" << s.history().toStdString());
    CHECK_FALSE(sampleCommandRuns(s));

    struct Row
    {
        const char* route;
        QString file;
        QString load;
        QString unload;
    };
    const Row rows[] = {
        {"-APPLOAD", programs.sample, QStringLiteral("-APPLOAD;L;%1;").arg(programs.sample),
         QStringLiteral("-APPLOAD;U;KrSampleAddin.so;")},
        // FILEDIA 0: the command line asks.
        {"APPLOAD", programs.sample, QStringLiteral("APPLOAD;;%1;").arg(programs.sample),
         QStringLiteral("APPLOAD;Unload;%1;").arg(programs.sample)},
        {"LISP", programs.sample, QStringLiteral("(arxload \"%1\")").arg(programs.sample),
         QStringLiteral("(arxunload \"%1\")").arg(programs.sample)},
        // The copy under the plug-in module's suffix.
        {"-APPLOAD .krx", programs.plugin, QStringLiteral("-APPLOAD;L;\"%1\";").arg(programs.plugin),
         QStringLiteral("-APPLOAD;U;%1;").arg(programs.plugin)},
        // A module that names no KRX API version loads all the same.
        {"-APPLOAD without a version", programs.plain, QStringLiteral("-APPLOAD;L;%1;").arg(programs.plain),
         QStringLiteral("-APPLOAD;U;%1;").arg(programs.plain)},
    };
    for (const Row& row : rows) {
        CAPTURE(row.route);
        const QString& file = row.file;
        s.run(row.load);
        CHECK(sampleCommandRuns(s));
        s.run(QStringLiteral("-APPLOAD;?;"));
        CHECK(s.lastHistory().contains(
            QStringLiteral("%1 (plug-in module) in %2").arg(QFileInfo(file).fileName(), programs.folder)));
        s.run(row.unload);
        CHECK_FALSE(sampleCommandRuns(s));
        s.run(QStringLiteral("-APPLOAD;?;"));
        CHECK(s.lastHistory().contains(QStringLiteral("No applications are loaded.")));
    }
    // The sample's C-interface library beside velmc (the C interface's
    // entry alone) loads into the drawing's LISP, whose function it gives.
    const QString library = programs.copy(
        QFileInfo(QStringLiteral(VELMC_PATH)).dir().filePath(QStringLiteral("KrSampleLisp.so")),
        QStringLiteral("KrSampleLisp.so"));
    s.run(QStringLiteral("(arxload \"%1\")").arg(library));
    s.run(QStringLiteral("-APPLOAD;?;"));
    CHECK(s.lastHistory().contains(
        QStringLiteral("KrSampleLisp.so (C-interface library) in %1").arg(programs.folder)));
    s.run(QStringLiteral("(samplehello)"));
    CHECK(s.lastHistory().contains(kSampleText));
    s.run(QStringLiteral("-APPLOAD;U;KrSampleLisp.so;"));
    s.run(QStringLiteral("(samplehello)"));
    CHECK_FALSE(s.lastHistory().contains(kSampleText));
    // The folder of the last file loaded by name is remembered.
    s.run(QStringLiteral("LASTAPPLOADFOLDER"));
    CHECK(s.lastHistory().contains(QStringLiteral("LASTAPPLOADFOLDER = \"%1/\"").arg(programs.folder)));
    // An add-in not loaded is said to be so.
    s.run(QStringLiteral("-APPLOAD;U;KrSampleAddin.so;"));
    CHECK(s.lastHistory().contains(QStringLiteral("KrSampleAddin.so is not loaded.")));
}

TEST_CASE("the sample add-in named by /ld and by a start-up list in a support folder loads with the drawing, and its "
          "command runs")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    Programs programs(folders);
    // The start-up list of plug-in modules, beside the module it names.
    const QString support = programs.folder + QStringLiteral("/support");
    REQUIRE(QDir().mkpath(support));
    programs.copy(kSample, QStringLiteral("support/KrSampleAddin.so"));
    {
        QFile list(support + QStringLiteral("/acad.rx"));
        REQUIRE(list.open(QIODevice::WriteOnly));
        list.write("KrSampleAddin.so\n");
    }

    SUBCASE("/ld")
    {
        CommandSession s(folders, {QStringLiteral("/ld"), programs.sample}, programs.env());
        INFO("history:\n" << s.history().toStdString());
        CHECK(sampleCommandRuns(s));
    }
    SUBCASE("the start-up list")
    {
        CommandSession s(folders, {}, programs.env());
        INFO("history:\n" << s.history().toStdString());
        CHECK_FALSE(sampleCommandRuns(s));
        s.run(QStringLiteral("(kr-add-support-path \"%1\")").arg(support));
        // The next drawing's start-up reads the list and loads what it names.
        s.run(QStringLiteral("NEW"));
        CHECK(sampleCommandRuns(s));
        s.run(QStringLiteral("-APPLOAD;?;"));
        CHECK(s.lastHistory().contains(QStringLiteral("KrSampleAddin.so (plug-in module) in %1").arg(support)));
    }
}

TEST_CASE("files that cannot be add-ins of this program are refused with their reason in the history and the system "
          "log; a refused copy keeps no file of the same name from loading")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    Programs programs(folders);
    // An untrusted copy of the sample, under the sample's own name.
    const QString untrusted = folders.path(QStringLiteral("downloads/KrSampleAddin.so"));
    REQUIRE(QDir().mkpath(QFileInfo(untrusted).absolutePath()));
    REQUIRE(QFile::copy(kSample, untrusted));
    const QString text = programs.folder + QStringLiteral("/notes.so");
    {
        QFile file(text);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("not a module\n");
    }
    const QString noEntry = programs.copy(QStringLiteral(KR_SAMPLE_ADDIN_NOENTRY), QStringLiteral("noentry.so"));
    const QString future = programs.copy(QStringLiteral(KR_SAMPLE_ADDIN_KRX2099), QStringLiteral("future.krx"));
    CommandSession s(folders, {}, programs.env());
    INFO("history:\n" << s.history().toStdString());

    struct Row
    {
        QString file;
        QString reason; // how the reason begins
    };
    const Row rows[] = {
        {untrusted, QStringLiteral("its folder %1 is not a trusted folder, and SECURELOAD 1 loads such a file only "
                                   "when asked to")
                        .arg(QFileInfo(untrusted).absolutePath())},
        {text, QStringLiteral("it is not an add-in: it is not a shared object of this platform (64-bit ELF)")},
        {noEntry, QStringLiteral("it is not an add-in: it has no entry point KrxEntryPoint")},
        {future, QStringLiteral("it was built for the KRX API version 2099_01, which this program does not have "
                                "(it has 2025_20)")},
    };
    for (const Row& row : rows) {
        CAPTURE(row.file.toStdString());
        s.run(QStringLiteral("-APPLOAD;L;%1;").arg(row.file));
        const QString refusal = QStringLiteral("Cannot load %1: %2").arg(row.file, row.reason);
        CHECK(s.lastHistory().contains(refusal));
        CHECK(s.velmc->log().contains(QStringLiteral("Add-in not loaded: %1: %2").arg(row.file, row.reason)));
    }
    // The untrusted copy is refused again by the LISP function; the
    // trusted file of the same name loads afterwards.
    s.run(QStringLiteral("(arxload \"%1\" \"refused\")").arg(untrusted));
    CHECK(s.lastHistory().contains(QStringLiteral("Cannot load %1: its folder").arg(untrusted)));
    CHECK_FALSE(sampleCommandRuns(s));
    s.run(QStringLiteral("-APPLOAD;L;%1;").arg(programs.sample));
    CHECK(s.lastHistory().contains(QStringLiteral("%1 loaded.").arg(programs.sample)));
    CHECK(sampleCommandRuns(s));
}
