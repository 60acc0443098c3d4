// Machine-wide files are read only when no other user can have written them.
#include "KrTrustedFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <unistd.h>

TEST_CASE("a machine-wide file is trusted only when it and its folder are the user's or root's and nobody else's to write")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // A folder of its own inside the temporary one, so that its permissions can be changed without
    // touching those of the parent.
    const QString folder = dir.filePath(QStringLiteral("machine"));
    const QString path = folder + QStringLiteral("/list.xml");
    REQUIRE(QDir().mkpath(folder));
    {
        // The block closes the file, so its content is written out before it is opened for
        // reading.
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("<list/>");
    }
    const auto fileMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // These are modes 644 and 755. Without the execute bits a folder could not be passed through
    // to reach the file in it.
    const auto folderMode = fileMode | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // True only if the file opened and its content could be read. The check inside holds the
    // return value and the file's own state together in every call.
    const auto opens = [](const QString& name, QString* why = nullptr) {
        QFile file(name);
        const bool open = KrTrustedFile::OpenMachineFile(file, QIODevice::ReadOnly, why);
        CHECK(file.isOpen() == open);
        return open && file.readAll() == "<list/>";
    };

    struct Row
    {
        const char* what;
        QFile::Permissions file;
        QFile::Permissions folder;
        bool trusted;
    };
    // Each refused row adds a single write bit to the first row, so a refusal can come only from
    // that bit. Both modes are set anew for every row, and no row depends on the one before.
    for (const Row& row : {Row{"the user's alone", fileMode, folderMode, true},
                           Row{"file writable by its group", fileMode | QFile::WriteGroup, folderMode, false},
                           Row{"file writable by others", fileMode | QFile::WriteOther, folderMode, false},
                           Row{"folder writable by its group", fileMode, folderMode | QFile::WriteGroup, false},
                           Row{"folder writable by others", fileMode, folderMode | QFile::WriteOther, false}}) {
        CAPTURE(row.what);
        REQUIRE(QFile::setPermissions(path, row.file));
        REQUIRE(QFile::setPermissions(folder, row.folder));
        QString why;
        CHECK(opens(path, &why) == row.trusted);
        // A reason is given exactly when the file is refused.
        CHECK(why.isEmpty() == row.trusted);
    }
    // The last row leaves the folder writable by others, so both modes are put back. Doctest runs
    // the case from the top for each subcase, which gives each a new temporary folder.
    REQUIRE(QFile::setPermissions(path, fileMode));
    REQUIRE(QFile::setPermissions(folder, folderMode));

    SUBCASE("a link: its folder, the file and the file's folder")
    {
        const QString links = dir.filePath(QStringLiteral("links"));
        REQUIRE(QDir().mkpath(links));
        REQUIRE(QFile::setPermissions(links, folderMode));
        const QString link = links + QStringLiteral("/link.xml");
        REQUIRE(QFile::link(path, link));
        CHECK(opens(link));
        // Whoever can write to the link's folder can point the link elsewhere, so that folder
        // counts too. From here on one of the three places is loosened at a time and the others
        // are put back, so each refusal has one cause.
        REQUIRE(QFile::setPermissions(links, folderMode | QFile::WriteOther));
        CHECK_FALSE(opens(link));
        REQUIRE(QFile::setPermissions(links, folderMode));
        REQUIRE(QFile::setPermissions(folder, folderMode | QFile::WriteOther));
        CHECK_FALSE(opens(link));
        REQUIRE(QFile::setPermissions(folder, folderMode));
        REQUIRE(QFile::setPermissions(path, fileMode | QFile::WriteGroup));
        CHECK_FALSE(opens(link));
    }
    SUBCASE("a folder and a missing file are refused")
    {
        // Its permissions are in order here, so it is refused for not being a file.
        CHECK_FALSE(opens(folder));
        CHECK_FALSE(opens(folder + QStringLiteral("/missing.xml")));
    }
}

// Only root can give a file away.
TEST_CASE("a machine-wide file of another user is refused" * doctest::skip(::geteuid() != 0) *
          doctest::description("only root can give a file away"))
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    {
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
    }
    // The number needs no account behind it, since chown takes any uid. The group stays the
    // process's own.
    REQUIRE(::chown(QFile::encodeName(path).constData(), 4242, ::getegid()) == 0);
    QFile file(path);
    QString why;
    CHECK_FALSE(KrTrustedFile::OpenMachineFile(file, QIODevice::ReadOnly, &why));
    CHECK_FALSE(file.isOpen());
    // The reason must name the owner, which shows that the file was not refused on other grounds,
    // such as its permissions.
    CHECK(why.contains(QStringLiteral("uid 4242")));
}
