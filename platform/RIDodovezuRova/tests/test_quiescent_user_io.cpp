/*
 * Checks how a request object wraps a document's user input service. The request takes the service
 * from the document, reports the end of the quiescent state to it before asking, passes each
 * question to the service's typed interface and reports the beginning of the state again when it
 * is destroyed. The fakes below count those notices and give fixed answers, so the tests can check
 * the order of calls and that result codes come through unchanged. Where the document, the service
 * or the typed interface is absent, the answer is -5001.
 */
#include "KrDocumentStub.h"
#include "KrQuiescentUserIO.h"
#include "KrTypedUserIO.h"
#include "KrUserIOStub.h"
#include <doctest/doctest.h>

namespace quiescent_user_io_tests {

// A service with the typed face: counts the quiescent notices and answers
// every whole-number request with 42 (and its prompt recorded).
class TypedInput : public CKrUserIOStub, public CKrTypedUserIO
{
public:
    // The names follow the notices: ends counts departures from the quiescent state, begins counts
    // returns to it. During a request they must be 1 and 0.
    int ends = 0;
    int begins = 0;
    CKrString asked;
    void FireBeginQuiescentState() override { ++begins; }
    void FireEndQuiescentState() override { ++ends; }
    int GetInt(const CKrString& prompt, const int*, int* result, const CKrUserIO::CKrRange<int>*, CKrEdInputTracker*,
               const CKrString&, const CKrTrackerList*) override
    {
        // The request runs out of the quiescent state.
        CHECK(ends == 1);
        CHECK(begins == 0);
        asked = prompt;
        *result = 42;
        // An arbitrary code that the caller must get back as it is; the test compares it with the
        // result of the outer GetInt.
        return 5100;
    }
    int GetDouble(const CKrString&, const double*, double*, const CKrUserIO::CKrRange<double>*, CKrTracker*,
                  const CKrString&, const CKrTrackerList*) override
    {
        return -5002;
    }
    int GetAngle(const CKrString&, const double*, const OdGePoint3d*, double*, const CKrUserIO::CKrRange<double>*,
                 CKrEdInputTracker*, const CKrString&, bool, const CKrTrackerList*, const OdGePlane*) override
    {
        return -5002;
    }
    int GetOrient(const CKrString&, const double*, const OdGePoint3d*, double*, const CKrUserIO::CKrRange<double>*,
                  CKrEdInputTracker*, const CKrString&, bool, const CKrTrackerList*, const OdGePlane*) override
    {
        return -5002;
    }
    int GetCorner(const CKrString&, const OdGePoint3d*, const OdGePoint3d*, OdGePoint3d*, CKrEdInputTracker*,
                  const CKrString&, const CKrTrackerList*, const OdGePlane*) override
    {
        return -5002;
    }
    int GetKeyword(const CKrString&, const CKrString&, CKrString*, CKrEdInputTracker*, const CKrTrackerList*) override
    {
        // Differs from the -5002 of its neighbours, so a keyword request sent to the wrong method
        // would be noticed.
        return -5005;
    }
    CKrString FormatIntegerPrompt(const CKrString& m, const int*) override { return m; }
    CKrString FormatRealPrompt(const CKrString& m, const double*) override { return m; }
    CKrString FormatDistancePrompt(const CKrString& m, const double*) override { return m; }
    CKrString FormatStringPrompt(const CKrString& m, const CKrString&) override { return m; }
    CKrString FormatKeywordPrompt(const CKrString&, const CKrString& m) override { return m; }
};

// Hands out whatever service the test puts in, without owning it; left null, it is a document
// without input.
class InputDocument : public CKrDocumentStub
{
public:
    CKrUserIO* io = nullptr;
    CKrUserIO* GetUserIO() const override { return io; }
};

TEST_CASE("a quiescent request leaves the quiescent state for its lifetime and asks the service's typed face")
{
    TypedInput typed;
    InputDocument document;
    document.io = &typed;
    {
        // The block sets the lifetime of the request, as the return to the quiescent state is
        // reported by its destructor.
        CKrQuiescentUserIO request(&document);
        int answer = 0;
        CHECK(request.GetInt(CKrString(QStringLiteral("Count: ")), nullptr, &answer) == 5100);
        CHECK(answer == 42);
        CHECK(typed.asked == QStringLiteral("Count: "));
        CHECK(request.GetKeyword(CKrString(), CKrString(), nullptr) == -5005);
    }
    // Two requests were made but each notice came once: the pair belongs to the request object,
    // not to the single question.
    CHECK(typed.ends == 1);
    CHECK(typed.begins == 1);
}

TEST_CASE("a quiescent request without a service or without the face asks nothing and answers -5001")
{
    InputDocument none;
    CKrQuiescentUserIO withoutService(&none);
    int answer = 7;
    CHECK(withoutService.GetInt(CKrString(), nullptr, &answer) == -5001);
    // The caller's variable keeps its 7 when nothing could be asked.
    CHECK(answer == 7);
    CKrQuiescentUserIO withoutDocument(nullptr);
    double real = 0;
    CHECK(withoutDocument.GetDouble(CKrString(), nullptr, &real) == -5001);

    // A service with only the plain requests.
    CKrUserIOStub plain;
    // CKrUserIOStub alone does not derive from CKrTypedUserIO, so the service is found but its
    // typed interface is not.
    InputDocument document;
    document.io = &plain;
    CKrQuiescentUserIO request(&document);
    OdGePoint3d point;
    CHECK(request.GetPoint(CKrString(), nullptr, nullptr, &point) == -5001);
    CHECK(request.GetAngle(CKrString(), nullptr, nullptr, &real) == -5001);
    bool returned = false;
    CHECK(request.DoEntsel(CKrString(), nullptr, nullptr, point, returned, 2, 104) == -5001);
}
} // namespace quiescent_user_io_tests
