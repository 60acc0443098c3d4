// What a plain start and stop of velmc leaves behind for the user and for
// support (records, session files, the first run's data), what a user's
// settings do across starts (profiles, aliases and variables), and an
// add-in that its installer announced in the registry.
#include "KrProcessTestKit.h"
#include "KrWinRegistry.h"
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {

// A variable's value as LISP reads it by name, as text.
QString Value(CommandSession& s, const QString& name, bool text = true)
{
    const QString read = QStringLiteral("(getvar \"%1\")").arg(name);
    s.run(QStringLiteral("(princ (strcat \"@@\" %1 \"@@\"))").arg(text ? read : QStringLiteral("(itoa %1)").arg(read)));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("@@([^\"@]*)@@")).match(s.lastHistory());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST_CASE("with no drawing named a start makes a first new drawing, unless the debug setting startpage is set")
{
    for (const bool startPage : {false, true}) {
        INFO("startpage " << startPage);
        Folders folders;
        EnableCommandChannel(folders, QStringLiteral("a"));
        if (startPage) {
            QFile settings(folders.appData(QStringLiteral("a")) + QStringLiteral("/debug_settings.ini"));
            REQUIRE(settings.open(QIODevice::Append));
            settings.write("startpage=1\n");
        }
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        // The channel opens once the start's drawings are made; the sender
        // waits until its text is handled.
        REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRMARK")));
        // The first drawing's initialisation command is a line of the
        // session's history.
        const auto initialised = [&] {
            return folders.sessionFile(QStringLiteral("a"), QStringLiteral("history.txt")).contains(QStringLiteral("} DOCINIT\n"));
        };
        if (startPage)
            CHECK_FALSE(initialised());
        else
            CHECK_MESSAGE(WaitFor(initialised), velmc.report());
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
}

TEST_CASE("a plain start leaves its records: the modules and services it started and stopped in the system log, "
          "the session's environment and graphics files, the first run's support files; the version and the "
          "folders are read by name")
{
    CommandSession s;
    const QString data = s.folders.appData(QStringLiteral("a"));

    // Four numbers of the program's version, and the profile's temporary folder.
    CHECK(Value(s, QStringLiteral("BUILDVERSION"))
              .contains(QRegularExpression(QStringLiteral("^\"?[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\"?$"))));
    const QString temp = Value(s, QStringLiteral("TEMPPREFIX"));
    CHECK_FALSE(temp.isEmpty());

    // The first run filled the user data folder from the default files.
    for (const char* file : {"Support/acad.pat", "Alias/alias.xml", "UI/en/application.xml"})
        CHECK_MESSAGE(QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(file)), file);
    // The environment of the session, once the main window was ready, and the
    // graphics driver's information.
    CHECK(s.folders.sessionFile(QStringLiteral("a"), QStringLiteral("additional_data.xml"))
              .contains(QStringLiteral("<AdditionalData>")));
    CHECK_FALSE(s.folders.sessionFile(QStringLiteral("a"), QStringLiteral("gl_info.txt")).isEmpty());

    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
    const QStringList phases = s.folders.phases(QStringLiteral("a"));
    const QString log = s.velmc->log();
    INFO(s.velmc->report());
    CHECK(log.contains(QStringLiteral("| Show Splash screen ")));
    // The command module among the modules the start loaded.
    CHECK(log.contains(QStringLiteral("KRCommands")));
    CHECK(InOrder(phases, {QStringLiteral("Check Graphics Blacklist"), QStringLiteral("Uninitialize Extended API"),
                           QStringLiteral("Unload Extended API"), QStringLiteral("Exit Done")}));
    for (const char* record : {"| Initialize Profile Manager", "| Register OLE Server", "| Unregister OLE Server",
                               "| Uninitialize Networking", "| Uninitialize Profile Manager"})
        CHECK_MESSAGE(log.contains(QLatin1String(record)), record);
}

TEST_CASE("a start writes the default list of annotation scales into the user's support folder; a list that is "
          "there already is kept as it is")
{
    // Starts velmc in its own folders and ends it once its start is done;
    // the list in its support folder.
    const auto startAndStop = [](const Folders& folders) {
        EnableCommandChannel(folders, QStringLiteral("a"));
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        // The channel answers once the start's drawing is made.
        REQUIRE_MESSAGE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KRMARK")), velmc.report());
        velmc.signal(SIGTERM);
        CHECK_MESSAGE(velmc.finish() == 0, velmc.report());
        return folders.appData(QStringLiteral("a")) + QStringLiteral("/Support/scalelist.xml");
    };
    {
        Folders folders;
        const QString written = ReadText(startAndStop(folders));
        INFO(written.toStdString());
        // Full size, the usual reductions and enlargements, each with its
        // paper and drawing units.
        for (const char* scale : {"name=\"1:1\" paperunits=\"1\" drawingunits=\"1\"",
                                  "name=\"1:50\" paperunits=\"1\" drawingunits=\"50\"",
                                  "name=\"1:100\" paperunits=\"1\" drawingunits=\"100\"",
                                  "name=\"10:1\" paperunits=\"10\" drawingunits=\"1\""})
            CHECK_MESSAGE(written.contains(QLatin1String(scale)), scale);
    }
    // The user's own list stays.
    Folders folders;
    const QByteArray own = "<?xml version=\"1.0\"?>\n<scalelist>\n    <scale name=\"1:3\" paperunits=\"1\" "
                           "drawingunits=\"3\"/>\n</scalelist>\n";
    const QString support = folders.appData(QStringLiteral("a")) + QStringLiteral("/Support");
    REQUIRE(QDir().mkpath(support));
    {
        QFile file(support + QStringLiteral("/scalelist.xml"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(own);
    }
    CHECK(ReadText(startAndStop(folders)) == QString::fromUtf8(own));
}

TEST_CASE("the graphics back-end of a start: /glprofile names it without a probe's say, a saved choice holds where "
          "that back-end is usable, and with nothing usable (no display) the software renderer takes over without "
          "asking; the session's GL information names the mode")
{
    struct Row
    {
        QStringList args;
        int saved;     // the saved mode in the user's graphics settings, -1 none
        int mode;      // 0 core, 1 compatibility, 2 ANGLE, 3 QPainter, 4 GLES
        const char* angle; // QT_ANGLE_PLATFORM as the program set it (nullptr: not set)
    };
    // Without a display no OpenGL profile is usable: the automatic choice
    // passes core, probes ANGLE (which sets its platform, d3d11 by default)
    // and ends at the software renderer.
    const Row rows[] = {
        {{}, -1, 3, "d3d11"},
        {{QStringLiteral("/glprofile"), QStringLiteral("core")}, -1, 0, nullptr},
        {{QStringLiteral("/glprofile"), QStringLiteral("comp")}, -1, 1, nullptr}, // no such name: compatibility
        {{QStringLiteral("/glprofile"), QStringLiteral("ANGLE"), QStringLiteral("/angleplatform"), QStringLiteral("Warp")},
         -1, 2, "warp"},
        {{QStringLiteral("/glprofile"), QStringLiteral("angle")}, -1, 2, ""},
        {{QStringLiteral("/glprofile"), QStringLiteral("gles")}, -1, 4, nullptr},
        {{}, 3, 3, nullptr},                                              // QPainter, always
        {{}, 4, 3, "d3d11"},                                              // GLES needs compatibility: none here
        {{QStringLiteral("/glprofile"), QStringLiteral("core")}, 3, 0, nullptr}, // the switch first
    };
    for (const Row& row : rows) {
        INFO(row.args.join(QLatin1Char(' ')).toStdString() << " saved " << row.saved);
        Folders folders;
        QDir().mkpath(folders.appData(QStringLiteral("a")));
        if (row.saved >= 0) {
            QFile saved(folders.appData(QStringLiteral("a")) + QStringLiteral("/opengl_profile.ini"));
            REQUIRE(saved.open(QIODevice::WriteOnly));
            saved.write(QStringLiteral("[General]\nmode=%1\n").arg(row.saved).toLatin1());
        }
        // No display, also where the tests run on one.
        CommandSession s(folders, row.args,
                         {{QStringLiteral("QT_ANGLE_PLATFORM"), QStringLiteral("unset-by-test")},
                          {QStringLiteral("DISPLAY"), QString()},
                          {QStringLiteral("WAYLAND_DISPLAY"), QString()}},
                         true);
        const QString info = folders.sessionFile(QStringLiteral("a"), QStringLiteral("gl_info.txt"));
        CAPTURE(info.toStdString());
        CHECK(info.contains(QStringLiteral("\ngraphics mode: %1\n").arg(row.mode)));
        s.run(QStringLiteral("(princ (strcat \"@@\" (getenv \"QT_ANGLE_PLATFORM\") \"@@\"))"));
        CHECK(s.lastHistory().contains(QStringLiteral("@@%1@@").arg(row.angle ? QLatin1String(row.angle)
                                                                                 : QLatin1String("unset-by-test"))));
        // The software renderer marks the display options and the render
        // engine; nobody was there to answer the driver warning, which is
        // off from now on.
        s.run(QStringLiteral("(princ (strcat \"@@\" (itoa (getvar \"RENDERENGINE\")) \" \" "
                             "(itoa (rem (/ (getvar \"DISPLAYOPTIONS\") 65536) 2)) \"@@\"))"));
        CHECK(s.lastHistory().contains(row.mode == 3 ? QStringLiteral("@@1 1@@") : QStringLiteral("@@2 0@@")));
        QFile switches(folders.appData(QStringLiteral("a")) + QStringLiteral("/dialog_switches.ini"));
        const bool warned = switches.open(QIODevice::ReadOnly) &&
                            switches.readAll().contains("DriverIncompatibilityDialog=false");
        CHECK(warned == (row.mode == 3));
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
    }
}

TEST_CASE("profiles: a setting changed by name lives in the profile; /p with a profile's file imports it as a "
          "profile of that name with its settings, an unknown /p name falls back with its message; an alias "
          "typed runs its command")
{
    // Each start has user data of its own; the profile file of the first is
    // what the second start names.
    Folders first, second, third;
    QString profileFile;
    {
        CommandSession s(first, {}, {}, true);
        CHECK(Value(s, QStringLiteral("CPROFILE")) == QStringLiteral("<<unnamed profile>>"));
        // A host variable kept in the profile and one that the profile's
        // drafting preferences hold.
        s.run(QStringLiteral("SAVETIME;17;"));
        s.run(QStringLiteral("ANNOAUTOSCALE;-2;"));
        // "L" is the shipped alias of LINE.
        s.run(QStringLiteral("L;0,0;30,40;;"));
        s.run(QStringLiteral("(cdr (assoc 0 (entget (entlast))))"));
        CHECK(s.lastHistory().contains(QStringLiteral("\"LINE\"")));
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
        for (QDirIterator it(first.appData(QStringLiteral("a")) + QStringLiteral("/Profiles"),
                             {QStringLiteral("profile.xml")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            profileFile = it.next();
    }
    REQUIRE_FALSE(profileFile.isEmpty());
    const QString office = first.path(QStringLiteral("Office.xml"));
    REQUIRE(QFile::copy(profileFile, office));

    {
        CommandSession s(second, {QStringLiteral("/p"), office}, {}, true);
        CHECK(Value(s, QStringLiteral("CPROFILE")) == QStringLiteral("Office"));
        CHECK(Value(s, QStringLiteral("SAVETIME"), false) == QStringLiteral("17"));
        CHECK(Value(s, QStringLiteral("ANNOAUTOSCALE"), false) == QStringLiteral("-2"));
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
    }
    CHECK(QFileInfo::exists(second.appData(QStringLiteral("a")) + QStringLiteral("/Profiles/Office/profile.xml")));

    {
        CommandSession s(third, {QStringLiteral("/p"), QStringLiteral("Nobody")}, {}, true);
        CHECK(s.velmc->log().contains(
            QStringLiteral("Nobody profile could not be found. The default profile will be used instead.")));
        CHECK(Value(s, QStringLiteral("CPROFILE")) == QStringLiteral("<<unnamed profile>>"));
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
    }
}

TEST_CASE("add-ins that their installer entered in the user's registry to load with each drawing load at the start, "
          "once a start: its command runs; the LISP file is kept in the profile once, whatever the starts")
{
    Folders folders;
    // The trusted program files with the sample add-in and a LISP file.
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(programs));
    const QString sample = programs + QStringLiteral("/KrSampleAddin.so");
    REQUIRE(QFile::copy(QStringLiteral(KR_SAMPLE_ADDIN), sample));
    const QString tool = programs + QStringLiteral("/tool.lsp");
    {
        QFile file(tool);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("(princ \"\\nTOOL-LSP-LOADED\\n\")(princ)\n");
    }
    const QString machine = folders.path(QStringLiteral("machine.ini"));
    const QString user = folders.path(QStringLiteral("user.ini"));
    KrWin::SetRegistryFiles(machine, user);
    {
        // The key of the program's maker and name.
        const KrWin::RegistryKey key(KrWin::RegistryRoot::CurrentUser,
                                     QStringLiteral("SOFTWARE\\Velm\\Velm CAD\\Applications\\SampleTools"));
        CHECK(key.setValue(QStringLiteral("LOADER"), sample));
        CHECK(key.setValue(QStringLiteral("LOADCTRLS"), 2)); // with each drawing
        CHECK(key.setValue(QStringLiteral("DESCRIPTION"), QStringLiteral("The sample add-in")));
        const KrWin::RegistryKey lisp(KrWin::RegistryRoot::CurrentUser,
                                      QStringLiteral("SOFTWARE\\Velm\\Velm CAD\\Applications\\ToolLisp"));
        CHECK(lisp.setValue(QStringLiteral("LOADER"), tool));
        CHECK(lisp.setValue(QStringLiteral("LOADCTRLS"), 2));
    }
    KrWin::SetRegistryFiles(QString(), QString());

    const QMap<QString, QString> env{{QStringLiteral("PROGRAMFILES"), programs},
                                     {QStringLiteral("KR_REGISTRY_MACHINE"), machine},
                                     {QStringLiteral("KR_REGISTRY_USER"), user}};
    // Three starts, each in folders of its own with the profiles the one
    // before left.
    Folders starts[3];
    for (int start = 1; start <= 3; ++start) {
        CAPTURE(start);
        const Folders& here = starts[start - 1];
        if (start > 1) {
            const QString from = starts[start - 2].appData(QStringLiteral("a")) + QStringLiteral("/Profiles");
            for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString file = it.next();
                const QString to = here.appData(QStringLiteral("a")) + QStringLiteral("/Profiles") + file.mid(from.size());
                REQUIRE(QDir().mkpath(QFileInfo(to).absolutePath()));
                REQUIRE(QFile::copy(file, to));
            }
        }
        CommandSession s(here, {}, env, true);
        s.run(QStringLiteral("KRSAMPLEKRX"));
        const QString history = s.history();
        INFO("history:\n" << history.toStdString());
        CHECK(s.lastHistory().contains(QStringLiteral("Hello from the sample add-in")));
        // The LISP file loaded into the drawing once in this start.
        const QString thisStart = history.mid(history.lastIndexOf(QStringLiteral("._DOCINIT")));
        CHECK(thisStart.count(QStringLiteral("TOOL-LSP-LOADED")) == 1);
        s.velmc->signal(SIGTERM);
        CHECK(s.velmc->finish() == 0);
        // The profile lists it once (the plug-in module writes nothing).
        const QString profile = ReadText(ProfileFile(here));
        CHECK(profile.count(QStringLiteral("tool.lsp\"")) == 1);
    }
}

TEST_CASE("the session's environment file: the declaration first, then the comment; the details are the items of "
          "the CRASH_DETAILS variables that hold a colon after their first character, and a test run's user group")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/nologo")},
                {{QStringLiteral("CRASH_DETAILS_A"), QStringLiteral("alpha:beta;;gamma;:delta")},
                 {QStringLiteral("KR_HOLVANE_IS_NARDEK_PATF"), QStringLiteral("1")}});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForSessionFile(QStringLiteral("additional_data.xml"), QStringLiteral("</AdditionalData>")),
                    velmc.report());
    const QString text = folders.sessionFile(QStringLiteral("a"), QStringLiteral("additional_data.xml"));
    INFO(text.toStdString());
    CHECK(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--")));
    CHECK(text.contains(QRegularExpression(
        QStringLiteral("<!--\\S.* generates a log file on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\.-->"))));
    CHECK(text.count(QStringLiteral("<Item>")) == 1);
    CHECK(text.contains(QStringLiteral("<Item>alpha:beta</Item>")));
    CHECK(text.contains(QStringLiteral("<UserGroup>ATF</UserGroup>")));
    CHECK(text.contains(QRegularExpression(QStringLiteral("<ApplicationLanguage>\\d+</ApplicationLanguage>"))));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("an add-in that its installer entered for the machine and one entered under the same name for the user "
          "both load at the start; a key without a LOADER loads nothing")
{
    Folders folders;
    const QString programs = folders.path(QStringLiteral("programs"));
    REQUIRE(QDir().mkpath(programs));
    const QString sample = programs + QStringLiteral("/KrSampleAddin.so");
    const QString lisp = programs + QStringLiteral("/KrSampleLisp.so");
    REQUIRE(QFile::copy(QStringLiteral(KR_SAMPLE_ADDIN), sample));
    REQUIRE(QFile::copy(QFileInfo(QStringLiteral(KR_SAMPLE_ADDIN)).absolutePath() + QStringLiteral("/KrSampleLisp.so"),
                        lisp));
    const QString machine = folders.path(QStringLiteral("machine.ini"));
    const QString user = folders.path(QStringLiteral("user.ini"));
    KrWin::SetRegistryFiles(machine, user);
    {
        const QString key = QStringLiteral("SOFTWARE\\Velm\\Velm CAD\\Applications\\SampleTools");
        const KrWin::RegistryKey inMachine(KrWin::RegistryRoot::LocalMachine, key);
        CHECK(inMachine.setValue(QStringLiteral("LOADER"), lisp));
        CHECK(inMachine.setValue(QStringLiteral("LOADCTRLS"), 2));
        const KrWin::RegistryKey forUser(KrWin::RegistryRoot::CurrentUser, key);
        CHECK(forUser.setValue(QStringLiteral("LOADER"), sample));
        CHECK(forUser.setValue(QStringLiteral("LOADCTRLS"), 2));
        // Described, but with no module to load.
        const KrWin::RegistryKey empty(KrWin::RegistryRoot::CurrentUser,
                                       QStringLiteral("SOFTWARE\\Velm\\Velm CAD\\Applications\\NoLoader"));
        CHECK(empty.setValue(QStringLiteral("DESCRIPTION"), QStringLiteral("nothing to load")));
        CHECK(empty.setValue(QStringLiteral("LOADCTRLS"), 2));
    }
    KrWin::SetRegistryFiles(QString(), QString());
    // The machine's file belongs to root and nobody else may write it.
    QFile::setPermissions(machine, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    CommandSession s(folders, {},
                     {{QStringLiteral("PROGRAMFILES"), programs},
                      {QStringLiteral("KR_REGISTRY_MACHINE"), machine},
                      {QStringLiteral("KR_REGISTRY_USER"), user}},
                     true);
    INFO(s.velmc->report());
    s.run(QStringLiteral("KRSAMPLEKRX"));
    CHECK(s.lastHistory().contains(QStringLiteral("Hello from the sample add-in")));
    s.run(QStringLiteral("(samplehello)"));
    CHECK(s.lastHistory().contains(QStringLiteral("\"Hello from the sample add-in\"")));
    // The key without a module left no entry to load or to refuse.
    CHECK_FALSE(s.velmc->log().contains(QStringLiteral("NoLoader")));
    CHECK_FALSE(s.history().contains(QStringLiteral("nothing to load")));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
