// The command library's controls and queries, on their own.
#include "KrUIControls.h"
#include "OdDbObject.h"
#include <doctest/doctest.h>

TEST_CASE("a control disables itself while a command runs only when told to")
{
    CKrUndoRedoControl redo(nullptr, nullptr, true);
    CHECK(redo.IsRedo());
    redo.OnCommandRunning(true);
    CHECK(redo.isEnabled());
    redo.SetDisabledOnCommand(true);
    redo.OnCommandRunning(true);
    CHECK_FALSE(redo.isEnabled());
    redo.OnCommandRunning(false);
    CHECK(redo.isEnabled());
    redo.trigger(); // without definition nothing runs
}

TEST_CASE("group and table queries answer false until a handler is registered")
{
    struct Handler : CKrGroupHandler, CKrTableUtils
    {
        bool CanGroup(CKrDocument*) const override { return true; }
        bool CanUngroup(CKrDocument*) const override { return false; }
        bool SheetListTableMenuVisible(const OdDbObjectId&, int r0, int c0, int, int) const override
        {
            return r0 == 0 && c0 == 0;
        }
        bool TableHasDataLink(const OdDbObjectId&, int r0, int, int, int) const override { return r0 == -1; }
    } handler;
    const OdDbObjectId table;
    CHECK_FALSE(CKrGroupHandler::canGroup(nullptr));
    CHECK_FALSE(CKrTableUtils::HasDataLink(table, -1, -1, -1, -1));
    CKrGroupHandler::Register(&handler);
    CKrTableUtils::Register(&handler);
    CHECK(CKrGroupHandler::canGroup(nullptr));
    CHECK_FALSE(CKrGroupHandler::canUngroup(nullptr));
    CHECK(CKrTableUtils::IsSheetListTableMenuVisible(table, 0, 0, 3, 2));
    CHECK(CKrTableUtils::HasDataLink(table, -1, -1, -1, -1));
    CKrGroupHandler::Register(nullptr);
    CKrTableUtils::Register(nullptr);
    CHECK_FALSE(CKrGroupHandler::canGroup(nullptr));
}
