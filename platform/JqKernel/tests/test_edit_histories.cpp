// The command history of a document and the in-place edit history of a
// drawing.
#include "KrCommandsHistory.h"
#include "KrRefEditHistory.h"
#include <doctest/doctest.h>

TEST_CASE("the command history browses upwards and a step back always gives the newest entry")
{
    CKrCommandsHistory history;
    CHECK(history.GetLastCommand(true).isEmpty());
    CHECK(history.GetLastCommand(false).isEmpty());
    history.AddCommand(CKrString("LINE"));
    history.AddCommand(CKrString());
    history.AddCommand(CKrString("CIRCLE"));
    history.AddCommand(CKrString("MOVE"));
    CHECK(history.GetCount() == 3);
    CHECK(history.GetLastCommand(false) == "MOVE");
    CHECK(history.GetLastCommand(false) == "CIRCLE");
    CHECK(history.GetLastCommand(false) == "LINE");
    CHECK(history.GetLastCommand(false) == "LINE"); // stays at the first
    CHECK(history.GetNextCommand() == "CIRCLE");
    CHECK(history.GetLastCommand(true) == "MOVE");
    CHECK(history.GetLastCommand(true) == "MOVE");
    CHECK(history.GetCursor() == 3);
    CHECK(history.GetNextCommand().isEmpty());
    for (int i = 0; i < CKrCommandsHistory::kMaxEntries + 5; ++i)
        history.AddCommand(CKrString(QString::number(i)));
    CHECK(history.GetCount() == CKrCommandsHistory::kMaxEntries);
}

TEST_CASE("edit names lock and unlock the innermost open edit's external references")
{
    CKrRefEditHistoryBase history;
    history.SetRefEditName(CKrString("door")); // no open edit: nothing to lock
    CHECK(history.GetRefEditName() == "door");
    CKrRefEditSettings outer, inner;
    history.PushEdit(&outer);
    history.PushEdit(&inner);
    history.SetRefEditName(CKrString("door"));
    history.SetBlockEditName(CKrString("chair"));
    CHECK(inner.GetLockCount() == 2);
    CHECK_FALSE(outer.IsXRefLocked());
    history.SetRefEditName(CKrString());
    history.SetBlockEditName(CKrString());
    history.SetBlockEditName(CKrString()); // an unlock without a lock does nothing
    CHECK(inner.GetLockCount() == 0);
    history.Pop();
    CHECK(history.GetInnermostEdit() == &outer);
}
