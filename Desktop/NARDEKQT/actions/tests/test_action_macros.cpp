/*
 * Checks that the manager turns the .am files of the host's action folder into commands and writes
 * them back when it unloads. Each test sets the host's action path first, since loading and
 * unloading both take the folder from there. Loading fills the manager's name list and the shared
 * command stack; unloading empties both.
 */
#include "KrActionMacroManagerImpl.h"
#include "KrHostAppServicesImpl.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(data);
}
} // namespace

TEST_CASE("action macros load as commands from the action folder and are written back")
{
    QTemporaryDir dir;
    writeFile(dir.filePath("KrTestMacroA.am"), "macro a");
    writeFile(dir.filePath("KrTestMacroB.am"), "macro b");
    writeFile(dir.filePath("notes.txt"), "not a macro");
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setACTPATH(OdString(dir.path()));

    CKrActionMacroManagerImpl manager;
    manager.LoadMacros(&host);
    CHECK(manager.GetMacroNames() == QStringList({"KrTestMacroA", "KrTestMacroB"}));
    // The lookup is limited to global names and the manager's own group, so a command of another
    // group can't satisfy it.
    OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("KrTestMacroA"), OdEdCommandStack::kGlobalNames,
                                                      OdString(CKrActionMacroManagerImpl::kCommandGroup));
    REQUIRE(command);
    CHECK_THROWS_AS(command->execute(nullptr), OdError); // playback is not available
    manager.LoadMacros(&host); // loaded macros stay once
    CHECK(manager.GetMacroNames().size() == 2);

    // With the file gone, the unload can restore it only from content the manager kept since
    // loading.
    QFile::remove(dir.filePath("KrTestMacroA.am"));
    manager.UnloadMacros(&host);
    CHECK(manager.GetMacroNames().isEmpty());
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("KrTestMacroA")));
    QFile rewritten(dir.filePath("KrTestMacroA.am"));
    REQUIRE(rewritten.open(QIODevice::ReadOnly));
    CHECK(rewritten.readAll() == "macro a");
}

TEST_CASE("an empty action path becomes the default action folder")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setACTPATH(OdString());
    CKrActionMacroManagerImpl manager;
    manager.LoadMacros(&host);
    CHECK(host.getACTPATH() == CKrActionMacroManagerImpl::DefaultFolder());
    CHECK(host.getACTPATH().endsWith("/Actions/"));
    // Clearing the path again shows that unloading fills in the default folder by itself, without
    // relying on the earlier load.
    host.setACTPATH(OdString());
    manager.UnloadMacros(&host);
    CHECK(host.getACTPATH() == CKrActionMacroManagerImpl::DefaultFolder());
}
