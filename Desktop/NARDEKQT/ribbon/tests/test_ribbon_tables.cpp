/*
 * Checks the command list reader against both the program's own resource and small XML files
 * written to a temporary folder, then the lookups for contextual tab keys and block editor
 * toolbars. The reader reports success through a flag apart from the set it returns.
 */
#include "KrRibbonTables.h"
#include "KrRibbonTestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Each call overwrites the same list.xml, so a returned path is good only until the next call.
// QFile's destructor closes the file on return, which flushes the text before the reader opens it.
QString writeFile(const QTemporaryDir& dir, const char* text)
{
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}
} // namespace

TEST_CASE("the not-supported commands of the resource: 187 entries, 184 identifiers")
{
    KrRibbonTest::ProgramResources resources(kKrNotSupportedCommandsResource);
    QFile file(kKrNotSupportedCommandsResource);
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(file.readAll().count("<command ") == 187);

    bool ok = false;
    const std::set<QString> ids = KrReadNotSupportedCommands(kKrNotSupportedCommandsResource, &ok);
    CHECK(ok);
    CHECK(ids.size() == 184);
    for (const char* id : {"MM_1734", "MM_1733", "ID_UcsFace", "_+ucsman", "ID_Conv2surface"})
        CHECK(ids.count(QLatin1String(id)) == 1);
    CHECK(KrIsCommandNotSupported(QStringLiteral("ID_Mleader")));
    CHECK_FALSE(KrIsCommandNotSupported(QStringLiteral("ID_Line")));
}

TEST_CASE("not-supported lists: duplicates once, a wrong root or broken file is not read")
{
    QTemporaryDir dir;
    bool ok = false;
    // Four elements give two ids: the second "A" merges in the set, and the element without an id
    // adds nothing yet does not fail the read.
    auto ids = KrReadNotSupportedCommands(
        writeFile(dir, "<notsupportedcommands><command id=\"A\"/><command id=\"B\"/><command id=\"A\"/><command/></notsupportedcommands>"), &ok);
    CHECK(ok);
    CHECK(ids == std::set<QString>{"A", "B"});

    KrReadNotSupportedCommands(writeFile(dir, "<commands><command id=\"A\"/></commands>"), &ok);
    CHECK_FALSE(ok);
    // The root is never closed, so the complete entry "A" does not make the read succeed.
    KrReadNotSupportedCommands(writeFile(dir, "<notsupportedcommands><command id=\"A\"/>"), &ok);
    CHECK_FALSE(ok);
    KrReadNotSupportedCommands(dir.filePath(QStringLiteral("missing.xml")), &ok);
    CHECK_FALSE(ok);
}

TEST_CASE("contextual tab keys and the block editor's toolbars")
{
    CHECK(KrContextualTabKey(QStringLiteral("Line")) == "ACLINESELECTED");
    // REQUIRE ends the case here on a wrong size, since first() and last() need a non-empty list.
    REQUIRE(KrBlockEditorToolbars().size() == 8);
    CHECK(KrBlockEditorToolbars().first() == "ID_TbCustomBlockMain");
    CHECK(KrBlockEditorToolbars().last() == "ID_TbCustomBlockVisibilityStates");
}
