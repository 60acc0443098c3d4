// Action records: how they play back as input, and how macros keep them in
// "*.am" files.
#include "KrActionMacroImpl.h"
#include "KrActionRecordsImpl.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace macro_files_tests {

// The chain as text: strings quoted, points as (x,y,z), other types by code.
QString chainText(const OdResBufPtr& chain)
{
    QStringList parts;
    // Follows the links from the first buffer to the end; a null chain gives the empty text, which
    // is how the cases below express "plays nothing".
    for (OdResBufPtr rb = chain; rb; rb = rb->next()) {
        switch (rb->restype()) {
        case kRtString: parts << QStringLiteral("\"%1\"").arg(rb->getString()); break;
        case kRt3dPoint: {
            const OdGePoint3d p = rb->getPoint3d();
            parts << QStringLiteral("(%1,%2,%3)").arg(p.x).arg(p.y).arg(p.z);
            break;
        }
        // Only the type code is printed here, so a value carried by such a buffer does not show
        // and needs a check of its own.
        default: parts << QString::number(rb->restype()); break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

OdArray<OdGePoint3d> points(std::initializer_list<OdGePoint3d> list)
{
    OdArray<OdGePoint3d> out;
    for (const OdGePoint3d& p : list)
        out.append(p);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A failed open ends the test case here. The file is read without text translation, so that
    // comparisons see the exact bytes and line ends.
    REQUIRE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

OdSmartPtr<CKrUserInteractionImpl> pointInput(const OdGePoint3d& p)
{
    // The plain case of an answered prompt: normal status and a point as result, with no typed
    // text and no request to ask the user.
    auto input = KrNewRecord<CKrUserInteractionImpl>(kKrPromptPoint);
    input->SetReturnStatus(kRtNorm);
    input->SetResult(OdResBuf::newRb(kRt3dPoint, p), kRtNorm);
    return input;
}

TEST_CASE("records play back as the input that answered them")
{
    // Three steps of different kinds in one selection: one with two points, one with a single
    // point and one with none. They must play in the order added.
    auto window = KrNewRecord<CKrUserSelectionImpl>(2);
    window->AddStep(2, points({{0, 0, 0}, {5, 5, 0}}));
    window->AddStep(0, points({{1, 2, 0}}));
    window->AddStep(8, points({}));
    window->SetReturnStatus(kRtNorm);

    auto typedAngle = KrNewRecord<CKrUserInteractionImpl>(kKrPromptAngle);
    typedAngle->SetReturnStatus(kRtNorm);
    typedAngle->SetResult(OdResBuf::newRb(kRtAngle, 0.785398), kRtNorm);
    // The record now has both a value and the text typed for it. The expected chain holds the
    // text, so typed input takes precedence.
    typedAngle->SetRawInput(CKrString("45"));

    auto none = KrNewRecord<CKrUserInteractionImpl>(kKrPromptDistance);
    none->SetReturnStatus(kRtNone);

    // This record and the next hold the same step and differ just in their status: the cancelled
    // one plays the cancel code alone, the failed one nothing. In neither does the step itself
    // appear.
    auto cancelled = KrNewRecord<CKrUserSelectionImpl>(2);
    cancelled->AddStep(7, points({}));
    cancelled->SetReturnStatus(kRtCancel);
    auto failed = KrNewRecord<CKrUserSelectionImpl>(2);
    failed->AddStep(7, points({}));
    failed->SetReturnStatus(kRtError);
    auto pickWithoutPoint = KrNewRecord<CKrUserSelectionImpl>(0);
    // The step without its point is left out, yet the one after it must still play.
    pickWithoutPoint->AddStep(0, points({}));
    pickWithoutPoint->AddStep(10, points({}));

    auto line = KrNewRecord<CKrUserCommandImpl>(CKrString("_LINE"), CKrString("LINE"), false);
    line->GetChildren().append(pointInput({1, 2, 3}));
    // A variable change between two prompts is a record but no input, so the expected chain passes
    // from the first point straight to the second.
    line->GetChildren().append(KrNewRecord<CKrSysVarChangedImpl>(CKrString("OSMODE")));
    line->GetChildren().append(pointInput({4, 5, 6}));
    auto relative = pointInput({14, 5, 0});
    // The result and the typed text describe the same place: "@10,0" from the base point (4,5,0)
    // is (14,5,0). Playing the text keeps the point relative if the base differs at playback.
    relative->SetRawInput(CKrString("@10,0"));
    auto basePoint = KrNewRecord<CKrUserCommandImpl>(CKrString("ACTBASEPOINT"), CKrString("ACTBASEPOINT"), false);
    basePoint->GetChildren().append(pointInput({4, 5, 0}));
    // The inner command stands between the two points because the relative one depends on it. In
    // the chain it gets a leading apostrophe, which the outer command does not.
    auto lineWithin = KrNewRecord<CKrUserCommandImpl>(CKrString("LINE"), CKrString("LINE"), false);
    lineWithin->GetChildren().append(pointInput({1, 1, 0}));
    lineWithin->GetChildren().append(basePoint);
    lineWithin->GetChildren().append(relative);
    // Answers the user gives at playback: the recorded one follows as the
    // default, the prompt's mode in the marker.
    auto asked = pointInput({4, 5, 6});
    asked->SetUserInputRequest(true);
    auto askedEnter = KrNewRecord<CKrUserInteractionImpl>(kKrPromptDistance);
    // No result is set, so an Enter asked of the user must give the marker followed by an empty
    // line.
    askedEnter->SetReturnStatus(kRtNone);
    askedEnter->SetUserInputRequest(true);
    auto lineAsked = KrNewRecord<CKrUserCommandImpl>(CKrString("LINE"), CKrString("LINE"), false);
    lineAsked->GetChildren().append(pointInput({1, 2, 3}));
    lineAsked->GetChildren().append(asked);
    // The same record is also a case of its own below; building a chain must therefore leave the
    // record as it was.
    lineAsked->GetChildren().append(none);
    // The third argument makes this the run of a macro: its name must not appear in the chain,
    // unlike that of a plain command.
    auto macroRun = KrNewRecord<CKrUserCommandImpl>(CKrString("Draw"), CKrString("Draw"), true);
    auto emptyMacroRun = KrNewRecord<CKrUserCommandImpl>(CKrString("Draw"), CKrString("Draw"), true);
    macroRun->GetChildren().append(pointInput({7, 8, 9}));

    const struct
    {
        const char* what;
        CKrActionRecordPtr record;
        const char* chain;
    } cases[] = {
        {"window, pick, last", window, "\"_WINDOW\" (0,0,0) (5,5,0) \"\" (1,2,0) \"_LAST\""},
        {"an angle typed as text", typedAngle, "\"45\""},
        {"Enter (no answer) is an empty line", none, "\"\""},
        {"a cancelled selection", cancelled, "-5002"},
        {"a failed selection", failed, ""},
        {"a pick without its point", pickWithoutPoint, "\"_PREVIOUS\""},
        {"a command and its prompts", line, "\"_LINE\" (1,2,3) (4,5,6)"},
        {"a macro's run plays its children only", macroRun, "(7,8,9)"},
        {"a command run inside another plays transparently; a relative point stays relative", lineWithin,
         "\"LINE\" (1,1,0) \"'ACTBASEPOINT\" (4,5,0) \"@10,0\""},
        {"an empty macro run", emptyMacroRun, ""},
        {"a point asked of the user", lineAsked, "\"LINE\" (1,2,3) 5090 (4,5,6) \"\""},
        {"an Enter asked of the user", askedEnter, "5090 \"\""},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as all of them share the one check below.
        CAPTURE(c.what);
        CHECK(chainText(c.record->GetInputChain()).toStdString() == c.chain);
    }
    // Without its typed text the same record falls back to the value. This comes after the table,
    // which holds the same object and expects "45".
    typedAngle->SetRawInput(CKrString());
    CHECK(typedAngle->GetInputChain()->restype() == kRtAngle);
    // The table shows the marker just as 5090; this checks the prompt mode it carries.
    CHECK(asked->GetInputChain()->getInt32() == kKrPromptPoint);

    CHECK(window->GetStepKeyword(1).isEmpty());
    CHECK(window->GetStepKeyword(0) == QLatin1String("_WINDOW"));
    // The selection has steps 0 to 2, so 3 is the first index out of range.
    CHECK_THROWS_AS(window->GetStepMethod(3), OdError);
    auto custom = KrNewRecord<CKrCustomActionImpl>(13, std::vector<CKrCustomActionData>{CKrString("a")});
    // Custom actions report a bad index with the standard exception and not with OdError as
    // selections do.
    CHECK_THROWS_AS(custom->GetDataAt(1), std::out_of_range);
}

TEST_CASE("value streams keep the type and value of a buffer and refuse bytes that do not fit")
{
    const OdResBufPtr point = OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3));
    const QByteArray bytes = KrEncodeResultValue(point.get());
    // The expected bytes are written out because encoding and decoding alone would still agree if
    // both changed together, while files already saved would no longer read. The base64 form is
    // the one stored as a result in macro files.
    CHECK(bytes.toHex() == "000013913ff000000000000040000000000000004008000000000000");
    CHECK(bytes.toBase64() == "AAATkT/wAAAAAAAAQAAAAAAAAABACAAAAAAAAA==");

    // Covers numbers, texts and two types created without a value. The position matters: the empty
    // text is picked out again below as the fourth entry.
    const OdResBufPtr values[] = {
        OdResBuf::newRb(kRtReal, 2.5),          OdResBuf::newRb(kRtAngle, 1.0),
        OdResBuf::newRb(kRtString, OdString("Ünïcode")), OdResBuf::newRb(kRtString, OdString("")),
        OdResBuf::newRb(kRtLong, OdInt32(-7)),   OdResBuf::newRb(kRtCancel),
        OdResBuf::newRb(kRtKeyword),
    };
    for (const OdResBufPtr& value : values) {
        CAPTURE(value->restype());
        const OdResBufPtr back = KrDecodeResultValue(KrEncodeResultValue(value.get()));
        // Decoding signals failure with a null buffer, so this must hold before the type and value
        // are read.
        REQUIRE(back);
        CHECK(back->restype() == value->restype());
        CHECK(back->value() == value->value());
    }
    // A null text and an empty one stay apart.
    const QByteArray nullText = KrEncodeResultValue(OdResBuf::newRb(kRtString, OdString()).get());
    CHECK(nullText.toHex() == "0000138dffffffff");
    // The null text above and this empty one differ solely in the last four bytes, which is what
    // keeps them apart when read back.
    CHECK(KrEncodeResultValue(values[3].get()).toHex() == "0000138d00000000");

    QByteArray overlong = QByteArray::fromHex("00001395fffffffe0041");
    // Input that is too short, too long or empty must be refused as a whole and not give a partly
    // filled buffer.
    const QByteArray refused[] = {
        QByteArray::fromHex("00001388"),               // 5000: no buffer
        QByteArray::fromHex("0000139100"),             // a point cut short
        overlong,                                      // a text longer than its bytes
        bytes + QByteArray(1, '\0'),                   // more than a point holds
        QByteArray(),
    };
    for (const QByteArray& b : refused) {
        CAPTURE(b.toHex().toStdString());
        CHECK_FALSE(KrDecodeResultValue(b));
    }
}

TEST_CASE("a macro file holds its storable records, reads back and is written the same each time")
{
    QTemporaryDir dir;
    auto macro = CreateActionMacro();
    macro->SetNames(CKrString("Draw"), CKrString("Draw"));
    auto line = KrNewRecord<CKrUserCommandImpl>(CKrString("LINE"), CKrString("LINE"), false);
    line->GetChildren().append(pointInput({1, 2, 3}));
    // One of the two points is marked as asked of the user, so that the file can be checked for
    // carrying the mark once.
    auto asked = pointInput({4, 5, 6});
    asked->SetUserInputRequest(true);
    line->GetChildren().append(asked);
    auto select = KrNewRecord<CKrUserSelectionImpl>(2);
    select->AddStep(2, points({{0, 0, 0}, {1, 1, 0}}));
    select->AddStep(6, points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    auto property =
        KrNewRecord<CKrPropertyChangedImpl>(nullptr, std::make_pair(CKrString("General"), CKrString("Layer")),
                                            CKrVariant(CKrString("Walls")), CKrVariant());
    CKrActionRecordArray records;
    records.append(line);
    // The one record of the four that a macro does not store, which is why 3 are counted after
    // copying.
    records.append(KrNewRecord<CKrSysVarChangedImpl>(CKrString("OSMODE")));
    records.append(select);
    records.append(property);
    macro->CopyRecords(records);
    REQUIRE(macro->GetRecordCount() == 3);

    // The folder "sub" does not exist in the new temporary folder, so saving has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/Draw.am"));
    REQUIRE(macro->SaveToFile(CKrString(path)));
    const QByteArray first = readAll(path);
    CHECK(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"Draw\">\n    <action"));
    // No record here has typed text, and the attribute is then left out and not written empty.
    CHECK_FALSE(first.contains("raw_input"));
    // Line ends are a single line feed on every platform, so the same macro gives the same bytes
    // everywhere.
    CHECK_FALSE(first.contains('\r'));
    CHECK(first.contains("<action type=\"input\" mode=\"0\" return_status=\"5100\" "
                         "result=\"AAATkT/wAAAAAAAAQAAAAAAAAABACAAAAAAAAA==\"/>"));
    // Only the answer asked of the user carries the mark.
    CHECK(first.count("user_input=\"1\"") == 1);
    // Saves over the existing file: the old content must be replaced, and nothing that varies
    // between two saves may enter it.
    REQUIRE(macro->SaveToFile(CKrString(path)));
    CHECK(readAll(path) == first);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // An outside parser confirms that the file is well-formed where the tool is installed;
    // elsewhere this check is skipped. An exit code of 0 means it parsed.
    if (!xmllint.isEmpty())
        CHECK(QProcess::execute(xmllint, {QStringLiteral("--noout"), path}) == 0);

    auto back = CreateActionMacro();
    REQUIRE(back->LoadFromFile(CKrString(path)));
    CHECK(back->GetName() == QLatin1String("Draw"));
    REQUIRE(back->GetRecordCount() == 3);
    // The cast proves that the record came back as the right kind; a null result ends the test
    // before it is used.
    auto* command = dynamic_cast<CKrUserCommandImpl*>(back->GetRecordAt(0).get());
    REQUIRE(command);
    // The marker 5090 before the second point shows that the request to ask the user survived the
    // file.
    CHECK(chainText(command->GetInputChain()) == QLatin1String("\"LINE\" (1,2,3) 5090 (4,5,6)"));
    auto* selection = dynamic_cast<CKrUserSelectionImpl*>(back->GetRecordAt(1).get());
    REQUIRE(selection);
    REQUIRE(selection->GetStepCount() == 2);
    // The steps have 2 and 3 points, so points credited to the wrong step would show.
    CHECK(selection->GetStepPoints(0).size() == 2);
    CHECK(selection->GetStepPoints(1).size() == 3);
    CHECK(selection->GetStepMethod(1) == 6);
    auto* changed = dynamic_cast<CKrPropertyChangedImpl*>(back->GetRecordAt(2).get());
    REQUIRE(changed);
    CHECK(changed->GetValue(nullptr).GetString() == QLatin1String("Walls"));
    CHECK(changed->GetCategory() == QLatin1String("General"));
    CHECK_THROWS_AS(back->GetRecordAt(3), OdError);

    // Written back from what was read: the same bytes.
    REQUIRE(back->SaveToFile(CKrString(path)));
    // Equality with the first file shows that reading lost or altered nothing that is written,
    // including parts not checked one by one above.
    CHECK(readAll(path) == first);
}

TEST_CASE("macro files from elsewhere are read leniently and their bad parts left out")
{
    QTemporaryDir dir;
    // The encoded point (1,2,3) from the stream test, used here as the valid value among the bad
    // ones.
    const QString good = QString::fromLatin1(QByteArray("AAATkT/wAAAAAAAAQAAAAAAAAABACAAAAAAAAA=="));
    // The root element is named differently from the one the program writes, and valid parts stand
    // next to unusable ones. The single call of arg fills both places marked %1.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<actions name=\"Other\">\n"
        " <action type=\"command\" name=\"PLAY\" action_macro=\"0\" restore_selection=\"0\">\n"
        "  <action type=\"input\" mode=\"2\" return_status=\"5100\" result=\"AAATiA==\"/>\n"
        " </action>\n"
        " <action type=\"selection\" mode=\"2\" return_status=\"5100\">\n"
        "  <interaction mode=\"0\"><point data=\"AAATiQ==\"/></interaction>\n"   // a pick whose point is no point
        "  <interaction mode=\"1\"><point data=\"%1\"/><point/></interaction>\n"
        "  <interaction mode=\"99\"/>\n"
        " </action>\n"
        " <action type=\"unknown\"/>\n"
        " <action type=\"input\" mode=\"0\" return_status=\"5100\" result=\"%1\"/>\n"
        "</actions>\n")
                             .arg(good);
    const QString path = dir.filePath(QStringLiteral("other.am"));
    {
        // The inner block closes the file, which writes out its buffered text before the macro
        // loads it.
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    auto macro = CreateActionMacro();
    REQUIRE(macro->LoadFromFile(CKrString(path)));
    CHECK(macro->GetName() == QLatin1String("Other"));
    // Four actions stand at the top level. The one of unknown type is dropped, and the input after
    // it is still read.
    REQUIRE(macro->GetRecordCount() == 3);
    auto* command = dynamic_cast<CKrUserCommandImpl*>(macro->GetRecordAt(0).get());
    REQUIRE(command);
    CHECK(command->IsActionMacro()); // present, whatever its value
    // This attribute is present as well, but here its value "0" counts.
    CHECK_FALSE(command->IsRestoreSelection());
    // An input whose result cannot be decoded is kept as a record and merely has no result.
    REQUIRE(command->GetChildren().size() == 1);
    auto* input = dynamic_cast<CKrUserInteraction*>(command->GetChildren()[0].get());
    REQUIRE(input);
    CHECK_FALSE(input->GetResult()); // a 5000 stream gives no buffer
    auto* selection = dynamic_cast<CKrUserSelectionImpl*>(macro->GetRecordAt(1).get());
    REQUIRE(selection);
    // Of three interactions one is left: the pick loses its only point and goes, and mode 99 is
    // not accepted. Mode 1 stays.
    REQUIRE(selection->GetStepCount() == 1);
    CHECK(selection->GetStepMethod(0) == 1);
    // The second point element has no data and is skipped without costing the step its first
    // point.
    CHECK(selection->GetStepPoints(0).size() == 1);

    // Not XML, a document type, a missing file: nothing read.
    const QByteArray bad[] = {"<macro name=\"x\">", "<!DOCTYPE macro [<!ENTITY e \"x\">]><macro name=\"&e;\"/>"};
    for (const QByteArray& b : bad) {
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(b);
        // Closed before loading, so that the bytes are in the file when it is read.
        file.close();
        auto refused = CreateActionMacro();
        CHECK_FALSE(refused->LoadFromFile(CKrString(path)));
        // A refused file must leave the macro empty, not holding what was read up to the error.
        CHECK(refused->GetRecordCount() == 0);
    }
    CHECK_FALSE(CreateActionMacro()->LoadFromFile(CKrString(dir.filePath(QStringLiteral("missing.am")))));
}

TEST_CASE("the attachment class is registered once" * kKrRunnerOnly)
{
    RegisterObjectAttachmentClass();
    // A second registration is an error and not a silent repeat, so calls to register and
    // unregister have to be paired.
    CHECK_THROWS_AS(RegisterObjectAttachmentClass(), OdError);
    // Creating an object through the class description is checked while the class is registered,
    // hence before the call below.
    CHECK(OdRxObjectPtr(CKrObjectAttachment::desc()->create()));
    UnregisterObjectAttachmentClass();
    // Written out as a try block because the error's code is checked too. FAIL raises doctest's
    // own exception, which the handler for OdError does not catch, so a missing error is still
    // reported.
    try {
        UnregisterObjectAttachmentClass();
        FAIL("unregistered twice");
    } catch (const OdError& e) {
        CHECK(e.code() == eNotRegistered);
    }
}

} // namespace macro_files_tests
