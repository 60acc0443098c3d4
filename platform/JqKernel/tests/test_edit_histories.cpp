// The command history of a document and the in-place edit history of a
// drawing.
#include "KrCommandsHistory.h"
#include "KrRefEditHistory.h"
#include "KrServices.h"
#include "KrSession.h"
#include "OdDxfCode.h"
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

namespace {
struct KrRecordingSession : CKrSession
{
    QStringList lines;
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
};

struct KrSessionInstalled
{
    CKrSession* previous = krSession();
    explicit KrSessionInstalled(CKrSession* session) { krSetSession(session); }
    ~KrSessionInstalled() { krSetSession(previous); }
};

struct KrMaxHistorySize
{
    int previous = CKrHistoryCommand::GetMaxHistorySize();
    explicit KrMaxHistorySize(int size) { CKrHistoryCommand::SetMaxHistorySize(size); }
    ~KrMaxHistorySize() { CKrHistoryCommand::SetMaxHistorySize(previous); }
};
} // namespace

TEST_CASE("command records nest, only top-level ones reach the session history, and unknown text is a record")
{
    KrRecordingSession session;
    KrSessionInstalled installed(&session);
    CKrCommandsHistory history;
    CHECK(history.GetCurrentRecord() == nullptr);
    history.BeginCommandRecord(CKrString("LINE"), CKrString("LINE"), 0);
    CKrHistoryCommand* line = history.GetCurrentRecord();
    REQUIRE(line);
    line->AddInput(CKrHistoryArg(OdResBuf::newRb(kRt3dPoint, OdGePoint3d(10, 10, 0))));
    history.BeginCommandRecord(CKrString("ZOOM"), CKrString("ZOOM"), 1);
    history.GetCurrentRecord()->AddInput(CKrHistoryArg(OdResBuf::newRb(kRtString, "E")));
    history.EndCommandRecord();
    CHECK(history.GetCurrentRecord() == line);
    history.EndCommandRecord();
    history.EndCommandRecord(); // nothing open: nothing happens
    history.BeginUnknownCommandRecord(CKrString("FOO"));
    CHECK(history.GetCurrentRecord()->GetFlags() == -1);
    history.BeginUnknownCommandRecord(CKrString());
    CHECK(history.GetCurrentRecord() == nullptr);

    REQUIRE(history.GetRecords().size() == 2);
    CHECK(history.GetRecords()[0]->GetText() == "LINE 10,10,0\n  ZOOM E\n");
    CHECK(history.GetRecords()[1]->GetText() == "FOO\n");
    // Without a document the line is the record's text alone, as it was
    // when the record began (its inputs come later).
    CHECK(session.lines == QStringList{"LINE", "FOO"});
}

TEST_CASE("records are trimmed once they exceed the maximum by a fifth, never the open ones")
{
    KrMaxHistorySize maximum(100);
    CKrCommandsHistory history;
    for (int i = 1; i <= 120; ++i) {
        history.BeginCommandRecord(CKrString(QString::number(i)), CKrString(), 0);
        history.EndCommandRecord();
    }
    CHECK(history.GetRecords().size() == 120);
    history.BeginCommandRecord(CKrString("121"), CKrString(), 0); // stays open
    REQUIRE(history.GetRecords().size() == 101);
    CHECK(history.GetRecords().front()->GetLocalName() == "21");
    CHECK(history.GetCurrentRecord() == history.GetRecords().back().get());

    history.EndCommandRecord();
    KrMaxHistorySize unlimited(0);
    for (int i = 0; i < 300; ++i)
        history.BeginUnknownCommandRecord(CKrString("x")), history.EndCommandRecord();
    CHECK(history.GetRecords().size() == 401);
}
