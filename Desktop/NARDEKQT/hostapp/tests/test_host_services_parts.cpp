#include "KrIOImpl.h"
#include "KrModuleHandlerImpl.h"
#include <QLibraryInfo>
#include <doctest/doctest.h>

TEST_CASE("blocked modules are kept once, found and released without letter case")
{
    CKrModuleHandlerImpl handler;
    handler.AddBlockedModules({"AcadM", "Ge", "acadm"});
    CHECK(handler.GetBlockedModules() == QStringList({"AcadM", "Ge"}));
    CHECK(handler.IsModuleBlocked("ACADM"));
    CHECK_FALSE(handler.IsModuleBlocked("Ge_Acad"));
    handler.RemoveBlockedModules({"GE", "Missing"});
    CHECK(handler.GetBlockedModules() == QStringList({"AcadM"}));
}

TEST_CASE("format libraries are freed and their handles cleared")
{
    CKrIOImpl io;
    const QString library = QLibraryInfo::location(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt5Core.so.5");
    CHECK(io.LoadFormatLibrary(0, library));
    CHECK(io.GetFormatLibrary(0) != nullptr);
    CHECK_FALSE(io.LoadFormatLibrary(1, QStringLiteral("/no/such/library.so")));
    CHECK_FALSE(io.LoadFormatLibrary(3, library));
    io.FreeLibraries();
    for (int slot = 0; slot < CKrIOImpl::kSlots; ++slot)
        CHECK(io.GetFormatLibrary(slot) == nullptr);
}
