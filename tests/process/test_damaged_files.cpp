// Stored files that the readers cannot take: velmc starts and ends
// normally, keeps each file aside as ".damaged" and says so in its log.
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// Qt's INI reader throws std::bad_alloc on this value: a string list of 788
// million items.
const QByteArray kHugeList = "cookies=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Starts velmc, waits until it runs, ends it with SIGTERM; the exit status.
int runOnce(const Folders& folders, const QString& name, const QMap<QString, QString>& env)
{
    Velmc velmc(folders, name, {}, env);
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    velmc.signal(SIGTERM);
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK_FALSE(velmc.crashed());
    return status;
}
} // namespace

TEST_CASE("a start with damaged INI and profile files runs, and keeps the files aside")
{
    Folders folders;
    const auto envOf = [&folders](const QString& name) {
        return QMap<QString, QString>{{QStringLiteral("XDG_CONFIG_HOME"), folders.path(name + QStringLiteral("/config"))},
                                      {QStringLiteral("XDG_DATA_HOME"), folders.path(name + QStringLiteral("/share"))},
                                      {QStringLiteral("XDG_CACHE_HOME"), folders.path(name + QStringLiteral("/cache"))}};
    };
    // A first start shows where the profile lies.
    REQUIRE(runOnce(folders, QStringLiteral("a"), envOf(QStringLiteral("a"))) == 0);
    const QDir first(folders.appData(QStringLiteral("a")));
    QString profile;
    for (QDirIterator it(first.path(), {QStringLiteral("profile.xml")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        profile = first.relativeFilePath(it.next());
    REQUIRE_FALSE(profile.isEmpty());

    // The second program's folders hold only damaged files.
    const QDir data(folders.appData(QStringLiteral("b")));
    QByteArray deep = "<settings>";
    for (int i = 0; i < 20000; ++i)
        deep += "<group name=\"g\">";
    writeFile(data.filePath(profile), deep);
    const QStringList damaged{data.filePath(profile), data.filePath(QStringLiteral("debug_settings.ini")),
                              data.filePath(QStringLiteral("dialog_switches.ini"))};
    for (int i = 1; i < damaged.size(); ++i)
        writeFile(damaged.at(i), "[General]\n" + kHugeList);

    CHECK(runOnce(folders, QStringLiteral("b"), envOf(QStringLiteral("b"))) == 0);
    const QString log = folders.log(QStringLiteral("b"));
    for (const QString& file : damaged) {
        CAPTURE(file);
        CHECK(QFile::exists(file + QStringLiteral(".damaged")));
        CHECK(log.contains(file + QStringLiteral(".damaged")));
    }
}

TEST_CASE("a profile cut in half keeps the settings before the cut after the next start")
{
    Folders folders;
    REQUIRE(runOnce(folders, QStringLiteral("a"), {}) == 0);
    // The second start runs on a copy of the first one's user data (a log
    // of its own), with the profile changed and then cut in half.
    const QDir first(folders.appData(QStringLiteral("a")));
    const QDir data(folders.appData(QStringLiteral("b")));
    QString profile;
    for (QDirIterator it(first.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString source = it.next();
        const QString relative = first.relativeFilePath(source);
        if (relative.startsWith(QLatin1String("logs/")) || relative.startsWith(QLatin1String("crashes/")))
            continue;
        QFile in(source);
        REQUIRE(in.open(QIODevice::ReadOnly));
        writeFile(data.filePath(relative), in.readAll());
        if (it.fileName() == QLatin1String("profile.xml"))
            profile = data.filePath(relative);
    }
    REQUIRE_FALSE(profile.isEmpty());
    QFile file(profile);
    REQUIRE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray stored = "name=\"text_editor\" value=\"Internal\"";
    REQUIRE(bytes.indexOf(stored) > 0);
    REQUIRE(bytes.indexOf(stored) < bytes.size() / 2);
    bytes.replace(stored, "name=\"text_editor\" value=\"cut-test-editor\"");
    writeFile(profile, bytes.left(bytes.size() / 2));

    CHECK(runOnce(folders, QStringLiteral("b"), {}) == 0);
    CHECK(QFile::exists(profile + QStringLiteral(".damaged")));
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = file.readAll();
    CHECK(rewritten.contains("name=\"text_editor\" value=\"cut-test-editor\""));
    CHECK(rewritten.endsWith("</settings>\n"));
    CHECK(folders.log(QStringLiteral("b")).contains(QStringLiteral("the settings read before the damage are used")));
}
