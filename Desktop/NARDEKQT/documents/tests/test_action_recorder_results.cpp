// How the document's action recorder keeps the ends of point and keyword
// requests while it records.
#include "KrDocumentMembers.h"
#include <doctest/doctest.h>

// Feeds the recorder results before, during and after a recording and compares the kept list,
// which pins both the wording of its entries and when the list grows or is emptied.
TEST_CASE("the action recorder keeps selection modes, keywords and failed results while recording")
{
    CKrActionRecorderImpl recorder;
    recorder.RecordInputResult(-5005, "_ADD", OdGePoint3d());
    CHECK(recorder.GetInputResults().isEmpty()); // not recording yet
    recorder.StartRecording();
    recorder.RecordInputResult(5100, CKrString(), OdGePoint3d(1, 2, 3));
    recorder.RecordInputResult(-5005, "_add", OdGePoint3d());
    recorder.RecordInputResult(-5005, "_Remove", OdGePoint3d());
    recorder.RecordInputResult(-5005, "_Window", OdGePoint3d());
    recorder.RecordInputResult(-5002, CKrString(), OdGePoint3d());
    recorder.RecordInputResult(5000, CKrString(), OdGePoint3d());
    // Six results give five entries: the point with code 5100 leaves none, _add turns into the
    // mode ADD, and _Window keeps its spelling and code.
    CHECK(recorder.GetInputResults().join('|').toStdString() ==
          "mode ADD|mode REMOVE|text _Window -5005|status -5002|status 5000");
    recorder.StopRecording();
    recorder.RecordInputResult(-5001, CKrString(), OdGePoint3d());
    CHECK(recorder.GetInputResults().size() == 5);
    // Stopping left the five entries readable; starting again empties the list.
    recorder.StartRecording();
    CHECK(recorder.GetInputResults().isEmpty());
}
