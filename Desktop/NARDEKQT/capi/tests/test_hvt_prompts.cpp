// The C interface's prompts: the keyword set-up handed to the user-input
// service, the typed requests with their prompts and answers, the last
// keyword text, the answer buffers and the user break.
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "KrHvtWrapper.h"
#include "KrMainFrameStub.h"
#include "KrPointUserIO.h"
#include "KrTypedUserIO.h"
#include "KrUserIOStub.h"
#include <doctest/doctest.h>
#include <cmath>
#include <cstring>

namespace krHvtPromptCases {

// A user-input service that answers every request with what the case
// sets, and records the prompts and the keyword set-ups it was given.
class PromptIO : public CKrUserIOStub, public CKrTypedUserIO, public CKrPointUserIO
{
public:
    void InitGet(std::uint32_t f, const std::vector<CKrString>& g, const std::vector<CKrString>& l) override
    {
        // The count shows whether a set-up took place at all, which the lists cannot show when the
        // same keywords are set again.
        ++setUps;
        flags = f;
        globals = g;
        locals = l;
    }
    using CKrUserIOStub::InitGet;
    // The leading line break marks prompts that went through this method, and the brackets of
    // FormatApiPrompt mark the others, so the recorded text tells which way a prompt was formed.
    CKrString FormatPrompt(const CKrString& message) override { return CKrString(QStringLiteral("\n") + message); }
    // Like the other requests, it writes its result whatever status it returns, so a test can see
    // whether the interface hands on a value that comes with a keyword answer.
    int GetInt(const CKrString& prompt, const int*, int* result, const CKrUserIO::CKrRange<int>*, CKrEdInputTracker*,
               const CKrString&, const CKrTrackerList*) override
    {
        asked = prompt;
        *result = 7;
        return answer;
    }
    int GetDouble(const CKrString& prompt, const double*, double* result, const CKrUserIO::CKrRange<double>*,
                  CKrTracker*, const CKrString&, const CKrTrackerList*) override
    {
        asked = prompt;
        *result = value;
        return answer;
    }
    // The value is handed out as set, also when negative; bringing it into the positive range is
    // left to the interface under test.
    int GetAngle(const CKrString& prompt, const double*, const OdGePoint3d*, double* result,
                 const CKrUserIO::CKrRange<double>*, CKrEdInputTracker*, const CKrString&, bool, const CKrTrackerList*,
                 const OdGePlane*) override
    {
        asked = prompt;
        *result = value;
        return answer;
    }
    // The arguments are named here only to be passed on: an orientation is recorded and answered
    // just like an angle.
    int GetOrient(const CKrString& prompt, const double* d, const OdGePoint3d* b, double* result,
                  const CKrUserIO::CKrRange<double>* r, CKrEdInputTracker* t, const CKrString& m, bool f,
                  const CKrTrackerList* l, const OdGePlane* p) override
    {
        return GetAngle(prompt, d, b, result, r, t, m, f, l, p);
    }
    int GetCorner(const CKrString& prompt, const OdGePoint3d*, const OdGePoint3d*, OdGePoint3d* result,
                  CKrEdInputTracker*, const CKrString&, const CKrTrackerList*, const OdGePlane*) override
    {
        asked = prompt;
        *result = OdGePoint3d(1, 2, 3);
        return answer;
    }
    int GetKeyword(const CKrString& prompt, const CKrString&, CKrString* result, CKrEdInputTracker*,
                   const CKrTrackerList*) override
    {
        asked = prompt;
        *result = text;
        return answer;
    }
    // These formatters return the message unchanged, so whatever the interface passes through them
    // shows up unaltered in the recorded prompt.
    CKrString FormatIntegerPrompt(const CKrString& m, const int*) override { return m; }
    CKrString FormatRealPrompt(const CKrString& m, const double*) override { return m; }
    CKrString FormatDistancePrompt(const CKrString& m, const double*) override { return m; }
    CKrString FormatStringPrompt(const CKrString& m, const CKrString&) override { return m; }
    CKrString FormatKeywordPrompt(const CKrString&, const CKrString& m) override { return m; }
    CKrString FormatApiPrompt(const CKrString& m) override
    {
        return CKrString(QStringLiteral("\n[") + m + QStringLiteral("]"));
    }
    int GetPoint(const CKrString& prompt, const OdGePoint3d*, const OdGePoint3d* base, OdGePoint3d* result,
                 CKrEdInputTracker*, const CKrString&, bool, const CKrTrackerList*, const OdGePlane*) override
    {
        asked = prompt;
        // Only the presence of a base point is recorded, which is enough to see whether the
        // interface dropped one.
        hadBase = base != nullptr;
        *result = OdGePoint3d(4, 5, 6);
        return answer;
    }
    int GetDist(const CKrString& prompt, const double*, const OdGePoint3d*, double* result,
                const CKrUserIO::CKrRange<double>*, CKrEdInputTracker*, const CKrString&, bool, const CKrTrackerList*,
                const OdGePlane*) override
    {
        asked = prompt;
        *result = value;
        return answer;
    }
    // An override hides the base class's other overloads of the same name, which is why the using
    // lines after it bring them back.
    int GetString(bool, const CKrString& prompt, const CKrString&, CKrString* result, CKrTracker*,
                  const CKrTrackerList*) override
    {
        asked = prompt;
        *result = text;
        return answer;
    }
    using CKrUserIOStub::GetString;
    using CKrUserIOStub::GetPoint;

    // The status every request returns: 5100 is success and -5005 a keyword answer.
    int answer = 5100;
    // Shared by the real, distance, angle and orientation requests, so one setting shows how
    // differently the interface treats the same number.
    double value = 0.0;
    // Serves as the answer to both the keyword and the string request.
    CKrString text;
    // Holds the latest prompt only; check it before the next request overwrites it.
    CKrString asked;
    bool hadBase = false;
    int setUps = 0;
    std::uint32_t flags = 0;
    std::vector<CKrString> globals, locals;
};

struct PromptDocument : KrCApiTest::ApiDocument
{
    PromptIO io;
    // Inside a const method the member is const, but the interface needs a service it can change.
    // The cast is sound because the test creates the document as a non-const object.
    CKrUserIO* GetUserIO() const override { return const_cast<PromptIO*>(&io); }
};

struct PromptDrawing
{
    PromptDrawing()
    {
        // The document gets its database and its interface object before it is attached, so the
        // interface never sees a half-filled document.
        database = OdRxObjectImpl<KrCApiTest::ApiDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        api.SetDocument(document.get());
    }
    std::shared_ptr<PromptDocument> document = std::make_shared<PromptDocument>();
    OdSmartPtr<KrCApiTest::ApiDatabase> database;
    // Declared last and so destroyed first, while the document and the database it works on still
    // exist.
    CHvtWrapper api;
};

// Converts the service's strings so that whole lists can be compared with the expected ones in a
// single check.
std::vector<QString> texts(const std::vector<CKrString>& list)
{
    return std::vector<QString>(list.begin(), list.end());
}

struct BreakServices : KrCApiTest::ActiveDocument
{
    using ActiveDocument::ActiveDocument;
    bool UserBreak() override { return pending; }
    // Reading the state does not reset it: once set, the break is reported until the test clears
    // it.
    bool pending = false;
};

} // namespace krHvtPromptCases

TEST_CASE("the keyword set-up: local and global lists, the 0x4000 flag, and no set-up without a drawing")
{
    using namespace krHvtPromptCases;
    // Words before the underscore are the local keywords, and those from it on the global ones;
    // spaces and commas both separate. An underscore attached to a word stays with it, as in
    // "_Yes", while one standing alone only divides the lists, so "Oui,Non _ Yes,No" gives a plain
    // "Yes". Without an underscore both lists are the same.
    const struct
    {
        const wchar_t* text;
        std::vector<QString> globals, locals;
    } rows[] = {
        {L"Oui Non _Yes No", {"_Yes", "No"}, {"Oui", "Non"}},
        {L"Yes,No _Yes,No", {"_Yes", "No"}, {"Yes", "No"}},
        {L"Yes No", {"Yes", "No"}, {"Yes", "No"}},
        {L"Oui,Non _ Yes,No", {"Yes", "No"}, {"Oui", "Non"}},
    };
    for (const auto& row : rows) {
        CAPTURE(QString::fromWCharArray(row.text).toStdString());
        // A new drawing for each row, so that no keywords from the row before can make a check
        // pass.
        PromptDrawing drawing;
        CHECK(drawing.api.InitGetW(0, row.text) == 5100);
        CHECK(drawing.document->io.flags == 0x4000u);
        CHECK(texts(drawing.document->io.globals) == row.globals);
        CHECK(texts(drawing.document->io.locals) == row.locals);
    }
    PromptDrawing drawing;
    CHECK(drawing.api.InitGetA(1, "a b") == 5100);
    // The interface adds its flag to the caller's bits and keeps them: 1 with 0x4000 gives 0x4001.
    CHECK(drawing.document->io.flags == 0x4001u);
    CHvtWrapper detached;
    CHECK(detached.InitGetW(0, L"a") == -5001);
}

TEST_CASE("the typed requests: prompts, angles made positive, keywords taken as none, buffers cut to size")
{
    using namespace krHvtPromptCases;
    constexpr double kPi = 3.14159265358979323846;
    PromptDrawing drawing;
    PromptIO& io = drawing.document->io;

    // A negative angle comes out with 2 pi added; a distance stays as it is.
    io.value = -kPi / 2;
    double angle = 0.0;
    CHECK(drawing.api.GetAngleW(nullptr, nullptr, &angle) == 5100);
    CHECK(angle == doctest::Approx(3 * kPi / 2));
    // A null prompt is formatted as an empty one, which leaves just the line break added by
    // FormatPrompt.
    CHECK(QString(io.asked) == QStringLiteral("\n"));
    CHECK(drawing.api.GetOrientationW(nullptr, L"Which way", &angle) == 5100);
    CHECK(angle == doctest::Approx(3 * kPi / 2));
    CHECK(QString(io.asked) == QStringLiteral("\nWhich way"));
    double distance = 0.0;
    CHECK(drawing.api.GetDistanceW(nullptr, L"", &distance) == 5100);
    CHECK(distance == doctest::Approx(-kPi / 2));
    // A prompt over two lines keeps its head.
    CHECK(drawing.api.GetRealW(L"One\nTwo", &distance) == 5100);
    // The service's line break is not put in front here, as it was for "Which way": a prompt that
    // already spans lines goes through as given.
    CHECK(QString(io.asked) == QStringLiteral("One\nTwo"));

    // A keyword answer without text is none.
    io.answer = -5005;
    // The result pointer may be null. The service answers -5005, but with no keyword text stored
    // the caller gets 5000.
    CHECK(drawing.api.GetPointW(nullptr, L"Where", nullptr) == 5000);
    int whole = 0;
    CHECK(drawing.api.GetIntegerW(L"How many", &whole) == 5000);
    io.keyword = CKrString(QStringLiteral("Undo"));
    double point[3] = {0, 0, 0};
    // With a keyword text present the same answer reaches the caller as -5005, and the point from
    // the service is still copied out.
    CHECK(drawing.api.GetPointW(nullptr, L"Where", point) == -5005);
    CHECK(point[0] == 4.0);
    io.answer = 5100;
    // An unreadable base point is left out of a point request.
    const double bad[3] = {NAN, 0, 0};
    CHECK(drawing.api.GetPointW(bad, L"Where", point) == 5100);
    CHECK_FALSE(io.hadBase);
    // The angle request refuses an unreadable base point outright, where the point request above
    // carries on without it.
    CHECK(drawing.api.GetAngleW(bad, L"Angle", &angle) == -5001);

    // Keyword answers into buffers: capacity 1 gives the empty text.
    io.text = CKrString(QStringLiteral("Yes"));
    wchar_t wide[8];
    // Filling the buffer with a visible character shows that the terminator was really written,
    // even when it is all that fits.
    std::wmemset(wide, L'#', 8);
    CHECK(drawing.api.GetKeywordW(L"Go on", wide, 1) == 5100);
    CHECK(wide[0] == L'\0');
    CHECK(QString(io.asked) == QStringLiteral("\n[Go on]"));
    CHECK(drawing.api.GetKeywordW(L"Go on", wide, 8) == 5100);
    CHECK(QString::fromWCharArray(wide) == QStringLiteral("Yes"));
    char narrow[3];
    // The capacity counts the terminator: of "Yes", two characters and the closing zero fit into
    // three places.
    CHECK(drawing.api.GetKeywordA("Go on", narrow, 3) == 5100);
    CHECK(std::strcmp(narrow, "Ye") == 0);
}

// The last keyword text, read after a keyword set-up and after a keyword
// answer, is a process case (tests/process/test_c_interface.cpp): the
// program's own prompts set it.
TEST_CASE("the string requests' keyword set-up, and the user break")
{
    using namespace krHvtPromptCases;
    PromptDrawing drawing;
    // Makes the drawing's document the active one with services whose break state the test
    // controls; the UserBreak checks at the end depend on it.
    BreakServices services(drawing.document);
    PromptIO& io = drawing.document->io;

    // The wide string request sets up no keywords; the narrow one keeps
    // what was set up before it.
    io.text = CKrString(QStringLiteral("some text"));
    CHECK(drawing.api.InitGetW(0, L"Alpha Beta") == 5100);
    wchar_t answer[32];
    CHECK(drawing.api.GetStringW(1, L"Name", answer, 32) == 5100);
    CHECK(QString::fromWCharArray(answer) == QStringLiteral("some text"));
    // Alpha and Beta are gone because the wide request made a set-up of its own with empty lists,
    // so keywords for it cannot be set beforehand.
    CHECK(io.globals.empty());
    CHECK(io.flags == 0x4000u);
    CHECK(drawing.api.InitGetW(0, L"Alpha Beta") == 5100);
    const int setUps = io.setUps;
    char narrowAnswer[32];
    CHECK(drawing.api.GetStringA(1, "Name", narrowAnswer, 32) == 5100);
    // An unchanged count proves that the narrow request made no set-up at all, not merely one with
    // the same keywords.
    CHECK(io.setUps == setUps);
    CHECK(texts(io.globals) == std::vector<QString>{"Alpha", "Beta"});
    // A keyword answer without text is an empty string.
    io.answer = -5005;
    io.text = CKrString();
    // The string request turns the textless keyword answer into a success, where the point and
    // integer requests turn it into 5000.
    CHECK(drawing.api.GetStringW(0, L"Name", answer, 32) == 5100);

    CHECK(drawing.api.UserBreak() == 0);
    services.pending = true;
    CHECK(drawing.api.UserBreak() == 1);
}

// How a prompt goes on on the command window's line is a process case
// (tests/process/test_c_interface.cpp): LISP's prompts after text it
// printed, in the running program.
