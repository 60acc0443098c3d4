// The command history of a document and the in-place edit history of a
// drawing.
#include "KrCommandsHistory.h"
#include "KrRefEditHistory.h"
#include "KrServices.h"
#include "KrSession.h"
#include "OdDxfCode.h"
#include <doctest/doctest.h>
#include <functional>

TEST_CASE("edit names lock and unlock the innermost open edit's external references")
{
    CKrRefEditHistoryBase history;
    // The name is kept although nothing can be locked. Edits pushed later start without a lock
    // from it.
    history.SetRefEditName(CKrString("door")); // no open edit: nothing to lock
    CHECK(history.GetRefEditName() == "door");
    CKrRefEditSettings outer, inner;
    // The history works with the caller's settings objects: the locks are counted in inner and
    // outer themselves, and the last one pushed is the innermost.
    history.PushEdit(&outer);
    history.PushEdit(&inner);
    history.SetRefEditName(CKrString("door"));
    history.SetBlockEditName(CKrString("chair"));
    // The two names take one lock each, and only on the innermost edit. Setting a name to empty
    // gives its lock back.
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
// Keeps the lines that reach the session, so a test can compare them in order.
struct KrRecordingSession : CKrSession
{
    QStringList lines;
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
};

struct KrSessionInstalled
{
    // Member initialisers run before the constructor's body, so this still sees the old session,
    // which the destructor then puts back.
    CKrSession* previous = krSession();
    explicit KrSessionInstalled(CKrSession* session) { krSetSession(session); }
    ~KrSessionInstalled() { krSetSession(previous); }
};

struct KrMaxHistorySize
{
    // Read before the body sets the new size. Two of these in one scope undo themselves in reverse
    // order, which ends at the size from before the first.
    int previous = CKrHistoryCommand::GetMaxHistorySize();
    explicit KrMaxHistorySize(int size) { CKrHistoryCommand::SetMaxHistorySize(size); }
    ~KrMaxHistorySize() { CKrHistoryCommand::SetMaxHistorySize(previous); }
};
} // namespace

TEST_CASE("command records nest, only top-level ones reach the session history, and unknown text is a record")
{
    // Declared before the installer, so that it is destroyed after it: the session is no longer
    // installed when it goes.
    KrRecordingSession session;
    KrSessionInstalled installed(&session);
    CKrCommandsHistory history;
    CHECK(history.GetCurrentRecord() == nullptr);
    history.BeginCommandRecord(CKrString("LINE"), CKrString("LINE"), 0);
    CKrHistoryCommand* line = history.GetCurrentRecord();
    REQUIRE(line);
    line->AddInput(CKrHistoryArg(OdResBuf::newRb(kRt3dPoint, OdGePoint3d(10, 10, 0))));
    // LINE is still open, so this record becomes a part of it and not a second top-level record.
    // Ending it makes LINE the current record again.
    history.BeginCommandRecord(CKrString("ZOOM"), CKrString("ZOOM"), 1);
    history.GetCurrentRecord()->AddInput(CKrHistoryArg(OdResBuf::newRb(kRtString, "E")));
    history.EndCommandRecord();
    CHECK(history.GetCurrentRecord() == line);
    history.EndCommandRecord();
    history.EndCommandRecord(); // nothing open: nothing happens
    history.BeginUnknownCommandRecord(CKrString("FOO"));
    // An unknown command's record is marked by flags of -1 and stays current until it is closed.
    CHECK(history.GetCurrentRecord()->GetFlags() == -1);
    // Empty text makes no record, but it does leave the earlier one closed: nothing is current
    // afterwards and the list still counts two.
    history.BeginUnknownCommandRecord(CKrString());
    CHECK(history.GetCurrentRecord() == nullptr);

    REQUIRE(history.GetRecords().size() == 2);
    // A nested record is written beneath its parent, indented by two blanks, and each record ends
    // with a line break.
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
    // The limit is 100 plus a fifth, so 120 records do not exceed it yet and all of them stay.
    for (int i = 1; i <= 120; ++i) {
        history.BeginCommandRecord(CKrString(QString::number(i)), CKrString(), 0);
        history.EndCommandRecord();
    }
    CHECK(history.GetRecords().size() == 120);
    history.BeginCommandRecord(CKrString("121"), CKrString(), 0); // stays open
    // The 121st record passes the limit and trims while it begins. The oldest 20 go, which leaves
    // the 100 closed ones from "21" to "120" and the open one.
    REQUIRE(history.GetRecords().size() == 101);
    CHECK(history.GetRecords().front()->GetLocalName() == "21");
    CHECK(history.GetCurrentRecord() == history.GetRecords().back().get());

    history.EndCommandRecord();
    // A maximum of 0 switches trimming off: 101 records and 300 more make 401.
    KrMaxHistorySize unlimited(0);
    for (int i = 0; i < 300; ++i)
        history.BeginUnknownCommandRecord(CKrString("x")), history.EndCommandRecord();
    CHECK(history.GetRecords().size() == 401);
}

namespace {
QString krValueText(const OdResBufPtr& value)
{
    // Null gets a text of its own, so a whole sequence of browsing steps can be compared as one
    // list.
    if (!value)
        return QStringLiteral("null");
    return CKrHistoryArg(value).GetText();
}
} // namespace

TEST_CASE("prompt answers are remembered per prompt kind and browsed with Up and Down")
{
    CKrCommandsHistory history;
    // (A private answer, which the user-input service marks, is left out:
    // the command processing tests show it with the real service.)
    CKrUserIO* io = nullptr;
    // Runs one point prompt from begin to end. The active list is the points' only in between and
    // is -1 again afterwards, whether the prompt succeeded or was cancelled.
    auto point = [&](int result, double x) {
        history.BeginGetPoint(io);
        CHECK(history.GetActiveList() == CKrCommandsHistory::kPoints);
        history.EndGetPoint(result, io, OdGePoint3d(x, 0, 0));
        CHECK(history.GetActiveList() == -1);
    };
    point(kRtNorm, 1);
    point(kRtNorm, 2);
    point(kRtNorm, 2); // the same point twice: remembered once
    point(kRtCancel, 3); // a cancelled prompt remembers nothing
    history.BeginGetString(io);
    history.EndGetString(kRtNorm, io, CKrString("text"));
    CHECK(history.GetValueCount(CKrCommandsHistory::kPoints) == 2);
    CHECK(history.GetValueCount(CKrCommandsHistory::kStrings) == 1);

    // At the idle prompt Up and Down browse the command names: none yet.
    CHECK_FALSE(history.GetPreviousValue(false));
    CHECK_FALSE(history.GetNextValue(false));

    // A point prompt browses the points: newest first, staying at the
    // oldest; Down at the newest gives null.
    history.BeginGetPoint(io);
    // Before the first Up the cursor stands past the newest value, so Down has nothing to give.
    CHECK_FALSE(history.GetNextValue(true));
    QStringList seen;
    for (int i = 0; i < 3; ++i)
        seen << krValueText(history.GetPreviousValue(true));
    // Each call moves the cursor, so their order matters; since C++17 a chain of << is evaluated
    // from left to right. Down goes from 1 to 2 and then past the newest to null, and Up comes
    // back to 2.
    seen << krValueText(history.GetNextValue(true)) << krValueText(history.GetNextValue(true))
         << krValueText(history.GetPreviousValue(true));
    CHECK(seen == QStringList({"2,0,0", "1,0,0", "1,0,0", "2,0,0", "null", "2,0,0"}));
    // The end of the prompt resets the cursor: the first Up gives the newest
    // value again.
    history.EndGetPoint(kRtCancel, io, OdGePoint3d());
    history.BeginGetPoint(io);
    // This Up moves the cursor onto the newest value. If the end of the prompt did not reset it,
    // the next Up would give "1,0,0".
    history.GetPreviousValue(true);
    history.EndGetPoint(kRtCancel, io, OdGePoint3d());
    history.BeginGetPoint(io);
    CHECK(krValueText(history.GetPreviousValue(true)) == "2,0,0");
    history.EndGetPoint(kRtCancel, io, OdGePoint3d());

    // With no prompt open, browsing uses the command names, so a value added directly to that list
    // is found at once.
    history.AddValue(CKrCommandsHistory::kCommandNames, OdResBuf::newRb(kRtString, "LINE"));
    CHECK(krValueText(history.GetPreviousValue(false)) == "LINE");
    // Clear empties every list.
    history.Clear();
    for (int list = 0; list < CKrCommandsHistory::kValueListCount; ++list)
        CHECK(history.GetValueCount(CKrCommandsHistory::ValueList(list)) == 0);
    CHECK_FALSE(history.GetPreviousValue(false));
}

TEST_CASE("corners, angles, distances, orientations, integers, scale factors and reals fill their own lists")
{
    CKrCommandsHistory history;
    CKrUserIO* io = nullptr;
    history.BeginGetCorner(io);
    CHECK(history.GetActiveList() == CKrCommandsHistory::kPoints);
    // A corner goes into the same list as points; there is none of its own.
    history.EndGetCorner(kRtNorm, io, OdGePoint3d(4, 5, 0));
    struct Row
    {
        const char* name;
        CKrCommandsHistory::ValueList list;
        // The prompts have different signatures, so each row wraps its pair in functions of one
        // shape. They capture the history by reference and are called only while it lives.
        std::function<void()> begin;
        std::function<void(int, double)> end;
        int type;
    };
    const Row rows[] = {
        {"angle", CKrCommandsHistory::kAngles, [&] { history.BeginGetAngle(io); },
         [&](int r, double v) { history.EndGetAngle(r, io, v); }, kRtAngle},
        {"distance", CKrCommandsHistory::kDistances, [&] { history.BeginGetDistance(io); },
         [&](int r, double v) { history.EndGetDistance(r, io, v); }, kRtReal},
        {"orientation", CKrCommandsHistory::kOrientations, [&] { history.BeginGetOrientation(io); },
         [&](int r, double v) { history.EndGetOrientation(r, io, v); }, kRtAngle},
        {"integer", CKrCommandsHistory::kIntegers, [&] { history.BeginGetInteger(nullptr, io); },
         [&](int r, double v) { history.EndGetInteger(r, io, int(v)); }, kRtLong},
        {"scale factor", CKrCommandsHistory::kScaleFactors, [&] { history.BeginGetScaleFactor(io); },
         [&](int r, double v) { history.EndGetScaleFactor(r, io, v); }, kRtReal},
        {"real", CKrCommandsHistory::kReals, [&] { history.BeginGetReal(io); },
         [&](int r, double v) { history.EndGetReal(r, io, v); }, kRtReal},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        row.begin();
        CHECK(history.GetActiveList() == row.list);
        row.end(kRtNorm, 2.0);
        CHECK(history.GetActiveList() == -1);
        row.begin();
        row.end(kRtCancel, 3.0); // nothing remembered
        row.begin();
        // The cancelled 3.0 in between left no trace, so this 2.0 still counts as a repeat of the
        // last value.
        row.end(kRtNorm, 2.0); // the same value again: once
        CHECK(history.GetValueCount(row.list) == 1);
        row.begin();
        const OdResBufPtr value = history.GetPreviousValue(false);
        REQUIRE(value);
        CHECK(value->restype() == row.type);
        // This holds for the integer row as well: its buffer is of type kRtLong, yet getDouble
        // gives its value.
        CHECK(value->getDouble() == 2.0);
        // Closes the prompt that was opened for browsing, so the next row starts with none active.
        row.end(kRtCancel, 0.0);
    }
    // Still only the corner from the start: none of the rows wrote into the points.
    CHECK(history.GetValueCount(CKrCommandsHistory::kPoints) == 1);
}
