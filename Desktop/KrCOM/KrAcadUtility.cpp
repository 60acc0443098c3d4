/*
 * Lets automation clients ask the user of a document for numbers, texts, keywords, points and
 * objects. A request first checks the document (E_FAIL) and the result pointers (E_INVALIDARG),
 * splits the optional prompt with readPrompt, asks through a CKrQuiescentUserIO and turns the
 * answer code into an HRESULT. The shared state is the document's CKrUserIO: InitializeUserInput
 * stores option bits and keywords there ahead of a request, and GetInput reads back the last text
 * typed. A client that gets the keyword error from a request therefore calls GetInput next to
 * learn which word it was.
 */
#include "KrAcadUtility.h"
#include "KrAcadApplication.h"
#include "KrAutomationConversions.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrKeywordArray.h"
#include "KrQuiescentUserIO.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "KrTypedUserIO.h"
#include "OdOxAutomation.h"
#include <memory>

namespace acad_utility {

// The codes of a request that are told apart here. In answerResult any other code, and
// kAnswerError as well, ends as S_FALSE; GetEntity handles kAnswerError on its own.
constexpr int kAnswerNormal = 5100;
constexpr int kAnswerError = -5001;
constexpr int kAnswerCancel = -5002;
constexpr int kAnswerKeyword = -5005;

// Automation passes a left-out optional argument as VT_ERROR. The error code inside is not looked
// at, so any VT_ERROR counts as omitted; VT_NULL does not.
bool omitted(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_ERROR;
}

// The text of an optional prompt: none for an omitted one or one of a type
// that is not text-like; a failing copy or conversion ends the method.
HRESULT promptText(const VARIANT& prompt, CKrString& text)
{
    text.clear();
    // A bit test, not a comparison: VT_BSTR is 8, so a string by reference (0x4008) passes, while
    // VT_I4 (3) and VT_R8 (5) fail and leave the text empty with S_OK. Other types with that bit,
    // such as VT_BOOL (11), pass too and are converted below.
    if (omitted(prompt) || !((prompt.vt & 0xFF) & VT_BSTR))
        return S_OK;
    // The conversion works in place, so it is done on a copy and the client's argument stays as it
    // was. The copy frees its string on each way out.
    CComVariant copy;
    HRESULT hr = copy.Copy(&prompt);
    if (FAILED(hr))
        return hr;
    // A string by reference also comes through here, since its type is not exactly VT_BSTR; the
    // conversion dereferences it, so bstrVal can be read afterwards.
    if (copy.vt != VT_BSTR) {
        hr = VariantChangeType(&copy, &copy, 0, VT_BSTR);
        if (FAILED(hr))
            return hr;
    }
    text = KrQStringFromBstr(copy.bstrVal);
    return S_OK;
}

// A prompt split into its message and default text.
struct PromptParts
{
    CKrString message;
    CKrString defaultText;
    // False for an omitted or empty prompt; the requests then show no prompt text and look for no
    // default.
    bool given = false;
};

// Keywords are collected just for GetKeyword; the other callers leave the pointer null. An empty
// text is not parsed, so message and default keep the empty state the caller made them with.
HRESULT readPrompt(const VARIANT& argument, PromptParts& prompt, CKrKeywordArray* keywords = nullptr)
{
    CKrString text;
    const HRESULT hr = promptText(argument, text);
    if (FAILED(hr))
        return hr;
    prompt.given = !text.isEmpty();
    if (prompt.given)
        ParsePromptText(text, prompt.defaultText, prompt.message, keywords);
    return S_OK;
}

// The base point of an optional Point argument (null when none).
HRESULT readBasePoint(const VARIANT& argument, OdGePoint3d& point, const OdGePoint3d*& base, bool falseIsNone)
{
    // On success base is either null or the address of the caller's point, so that point must live
    // until the request is done. With falseIsNone, which askMeasure sets for kAngle alone, a
    // VARIANT_FALSE also means no base point; elsewhere it goes to the point conversion like any
    // other value.
    base = nullptr;
    if (omitted(argument) || (falseIsNone && argument.vt == VT_BOOL && argument.boolVal == VARIANT_FALSE))
        return S_OK;
    const HRESULT hr = VariantToPoint3d(argument, point);
    if (SUCCEEDED(hr))
        base = &point;
    return hr;
}

// The number a default text reads as (C locale), 0 for no number.
int defaultInteger(const CKrString& text)
{
    // " 12 " reads as 12, while "12.5" and "abc" are no integers and give 0. The caller can't tell
    // such a 0 from a written one and offers it as the default.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double defaultReal(const CKrString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// An empty result is what the request is given when there is no prompt or no user IO.
CKrString plainPrompt(CKrUserIO* io, const PromptParts& prompt)
{
    return prompt.given && io ? io->FormatPrompt(prompt.message) : CKrString();
}

// A cancel: the frame answers DISP_E_EXCEPTION, with no error object.
[[noreturn]] void cancelled()
{
    // Clearing the thread's error object keeps a client from reading the description of some
    // earlier failure as the reason for this one. The throw leaves the whole member, so callers
    // need no return after the call.
    SetErrorInfo(0, nullptr);
    throw KrComError(DISP_E_EXCEPTION);
}

// Same HRESULT as a cancel, but with an error description, which is how a client tells the two
// apart.
HRESULT keywordTyped(const char* description = "User input is a keyword")
{
    return KrComReportError(DISP_E_EXCEPTION, QString::fromLatin1(description));
}

// The HRESULT of an answer; keywordIsError for the methods where a keyword
// stands in for the value.
HRESULT answerResult(int code, bool keywordIsError)
{
    // S_FALSE passes SUCCEEDED, so callers must compare with S_OK before they write a result.
    // Cancel does not return at all. With keywordIsError false, a keyword code falls through to
    // S_FALSE as well.
    if (code == kAnswerNormal)
        return S_OK;
    if (code == kAnswerCancel)
        cancelled();
    if (code == kAnswerKeyword && keywordIsError)
        return keywordTyped();
    return S_FALSE;
}

// Null when there is no shared application object or it does not give IDispatch; the HRESULT is
// dropped because the pointer tells the same.
CComPtr<IDispatch> applicationDispatch()
{
    CComPtr<IDispatch> application;
    if (CKrAcadApplication* shared = GetAcadApplicationObject())
        shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&application));
    return application;
}

HRESULT objectDispatch(const OdDbObjectId& id, IDispatch** out)
{
    const CComPtr<IDispatch> application = applicationDispatch();
    CComPtr<IUnknown> wrapper;
    // Attach takes over the reference the call returned without adding another; a plain assignment
    // would leave one too many and keep the wrapper alive. The QueryInterface below adds the
    // reference that the client owns.
    wrapper.Attach(OdOxGetIUnknownOfObject(id, application));
    if (!wrapper)
        return E_FAIL;
    return wrapper->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(out));
}
} // namespace acad_utility

using namespace acad_utility;

// The conversions and the URL members are in KrAcadUtilityConversions.cpp.

// --- options and plain answers ----------------------------------------------------------

HRESULT CKrAcadUtility::InitializeUserInput(LONG bits, VARIANT keywordList)
{
    return KR_COM_API_CALL("InitializeUserInput", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        CKrUserIO* io = m_document->GetUserIO();
        if (!io)
            return E_FAIL;
        CKrKeywordArray keywords;
        // The list is either an array of strings or one string. A value of another type, an array
        // of variants for instance, adds no keywords and is not refused.
        if (keywordList.vt == (VT_ARRAY | VT_BSTR) && keywordList.parray) {
            SAFEARRAY* array = keywordList.parray;
            // Both bounds are inclusive and the lower one is up to the client, so the loop must
            // not assume 0. An empty array has its upper bound one below the lower, and the loop
            // does not run.
            LONG low = 0, high = -1;
            HRESULT hr = SafeArrayGetLBound(array, 1, &low);
            if (SUCCEEDED(hr))
                hr = SafeArrayGetUBound(array, 1, &high);
            if (FAILED(hr))
                return hr;
            for (LONG i = low; i <= high; ++i) {
                // SafeArrayGetElement hands out a copy of the string that belongs to the caller,
                // hence the SysFreeString once the text is converted.
                BSTR element = nullptr;
                hr = SafeArrayGetElement(array, &i, &element);
                if (FAILED(hr))
                    return hr;
                const CKrString word(KrQStringFromBstr(element));
                SysFreeString(element);
                keywords.push_back(word, word);
            }
        } else if (keywordList.vt == VT_BSTR) {
            // "Line,L  Arc" gives the pairs (Line, L) and (Arc, Arc): spaces separate keywords,
            // repeated ones are skipped, and a comma separates the two forms of one keyword.
            // Anything after a second comma is dropped, so "A,B,C" gives (A, B).
            const QStringList items = KrQStringFromBstr(keywordList.bstrVal).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& item : items) {
                if (!item.contains(QLatin1Char(','))) {
                    keywords.push_back(item, item);
                    continue;
                }
                const QStringList parts = item.split(QLatin1Char(','));
                if (parts.size() >= 2)
                    keywords.push_back(parts.at(0), parts.at(1));
            }
        }
        // Called with an empty list too, so a client can set the option bits alone.
        io->InitGet(std::uint32_t(bits), keywords);
        return S_OK;
    });
}

HRESULT CKrAcadUtility::GetInput(BSTR* value)
{
    return KR_COM_API_CALL("GetInput", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!value)
            return E_INVALIDARG;
        // Without user IO the answer is an empty string and S_OK, where InitializeUserInput fails.
        CKrUserIO* io = m_document->GetUserIO();
        *value = KrBstrFromQString(io ? QString(io->GetLastInputText()) : QString());
        return S_OK;
    });
}

HRESULT CKrAcadUtility::Prompt(BSTR message)
{
    return KR_COM_API_CALL("Prompt", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        // A message of the client, on a line of its own (a prompt would
        // join the line the command window shows).
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteMessage(CKrString(KrQStringFromBstr(message)), m_document);
        return S_OK;
    });
}

// --- numbers, texts and keywords ----------------------------------------------------------

namespace acad_utility {
// What tells the two kinds of number apart: the default read from the
// prompt, the prompt that shows it, and the request.
void readDefault(const CKrString& text, int& value)
{
    // These overloads are chosen by the type of the value, so askNumber is written once and the
    // compiler picks the int or double version of each step. An overload missing for a new number
    // type would be a compile error or an ambiguous call.
    value = defaultInteger(text);
}
void readDefault(const CKrString& text, double& value)
{
    value = defaultReal(text);
}
// The value is taken by reference because its address is passed on to the formatting call.
CKrString promptWithDefault(CKrUserIO& io, const CKrString& message, const int& value)
{
    return io.FormatIntegerPrompt(message, &value);
}
CKrString promptWithDefault(CKrUserIO& io, const CKrString& message, const double& value)
{
    return io.FormatRealPrompt(message, &value);
}
int requestNumber(CKrQuiescentUserIO& request, const CKrString& shown, const int* defaultValue, int* answer)
{
    return request.GetInt(shown, defaultValue, answer);
}
int requestNumber(CKrQuiescentUserIO& request, const CKrString& shown, const double* defaultValue, double* answer)
{
    return request.GetDouble(shown, defaultValue, answer);
}

// The request of a number (int or double): a default written in the prompt
// is shown and answers Enter.
template <class T, class Result>
HRESULT askNumber(CKrDocument* document, const VARIANT& prompt, Result* value)
{
    // T is the type the request works in and Result the one the client receives: GetInteger asks
    // for an int and stores it in a LONG.
    if (!document)
        return E_FAIL;
    if (!value)
        return E_INVALIDARG;
    PromptParts text;
    HRESULT hr = readPrompt(prompt, text);
    if (FAILED(hr))
        return hr;
    CKrQuiescentUserIO request(document);
    CKrUserIO* io = request.GetUserIO();
    // Without the typed interface a default in the prompt is neither shown nor passed on. The use
    // of *io below relies on there being no typed interface when io is null.
    CKrTypedUserIO* typed = KrTypedUserIO(io);
    T defaultValue = 0;
    // Null tells the request that there is no default, which a value of 0 could not, as 0 may be a
    // default itself.
    const T* defaultPointer = nullptr;
    CKrString shown = plainPrompt(io, text);
    if (text.given && !text.defaultText.isEmpty() && typed) {
        readDefault(text.defaultText, defaultValue);
        defaultPointer = &defaultValue;
        shown = promptWithDefault(*io, text.message, defaultValue);
    }
    T answer = 0;
    const int code = requestNumber(request, shown, defaultPointer, &answer);
    // A keyword is an error here, as there is no number to return. The client's variable is
    // written on S_OK alone, so it keeps its value after a keyword or a cancel.
    hr = answerResult(code, true);
    if (hr == S_OK)
        *value = answer;
    return hr;
}
} // namespace acad_utility

HRESULT CKrAcadUtility::GetInteger(VARIANT prompt, LONG* value)
{
    return KR_COM_API_CALL("GetInteger", [&] { return askNumber<int>(m_document, prompt, value); });
}

HRESULT CKrAcadUtility::GetReal(VARIANT prompt, double* value)
{
    return KR_COM_API_CALL("GetReal", [&] { return askNumber<double>(m_document, prompt, value); });
}

HRESULT CKrAcadUtility::GetString(LONG hasSpaces, VARIANT prompt, BSTR* value)
{
    return KR_COM_API_CALL("GetString", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!value)
            return E_INVALIDARG;
        PromptParts text;
        HRESULT hr = readPrompt(prompt, text);
        if (FAILED(hr))
            return hr;
        CKrQuiescentUserIO request(m_document);
        CKrUserIO* io = request.GetUserIO();
        CKrTypedUserIO* typed = KrTypedUserIO(io);
        CKrString shown = plainPrompt(io, text);
        // An empty text stands for no default here, where the number requests use a null pointer.
        CKrString defaultText;
        if (text.given && !text.defaultText.isEmpty() && typed) {
            defaultText = text.defaultText;
            shown = typed->FormatStringPrompt(text.message, defaultText);
        }
        CKrString answer;
        const int code = request.GetString(hasSpaces != 0, shown, defaultText, &answer);
        hr = answerResult(code, true);
        if (hr == S_OK)
            *value = KrBstrFromQString(answer);
        return hr;
    });
}

HRESULT CKrAcadUtility::GetKeyword(VARIANT prompt, BSTR* keyword)
{
    return KR_COM_API_CALL("GetKeyword", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!keyword)
            return E_INVALIDARG;
        PromptParts text;
        // Filled from the prompt by readPrompt. If any are found, InitGet below sets them with
        // option bits 0 in place of what InitializeUserInput gave; if none are, the earlier
        // keywords and bits are left alone.
        CKrKeywordArray keywords;
        HRESULT hr = readPrompt(prompt, text, &keywords);
        if (FAILED(hr))
            return hr;
        CKrQuiescentUserIO request(m_document);
        CKrUserIO* io = request.GetUserIO();
        CKrTypedUserIO* typed = KrTypedUserIO(io);
        // Keywords of the prompt replace those set before.
        if (io && !keywords.empty())
            io->InitGet(0, keywords);
        CKrString shown = plainPrompt(io, text);
        if (text.given && !text.defaultText.isEmpty() && typed)
            shown = typed->FormatKeywordPrompt(text.defaultText, text.message);
        CKrString answer;
        const int code = request.GetKeyword(shown, text.defaultText, &answer);
        // The chosen keyword is the expected answer and arrives with kAnswerNormal, so
        // kAnswerKeyword is not reported as an error.
        hr = answerResult(code, false);
        if (hr == S_OK)
            *keyword = KrBstrFromQString(answer);
        return hr;
    });
}

// --- points, distances and angles ---------------------------------------------------------

namespace acad_utility {
// Selects the request and the prompt format in askMeasure.
enum class Measure
{
    kDistance,
    kAngle,
    kOrientation,
};

// The optional base point (for an angle, see readBasePoint) and the prompt
// of a request.
HRESULT readBaseAndPrompt(const VARIANT& point, const VARIANT& prompt, bool angle, OdGePoint3d& basePoint,
                          const OdGePoint3d*& base, PromptParts& text)
{
    // The base point is converted first, so an unusable one ends the method before the prompt is
    // read or anything is asked.
    const HRESULT hr = readBasePoint(point, basePoint, base, angle);
    return FAILED(hr) ? hr : readPrompt(prompt, text);
}

// The request of a distance, angle or orientation with an optional base
// point and prompt.
HRESULT askMeasure(CKrDocument* document, const VARIANT& point, const VARIANT& prompt, double* value, Measure measure)
{
    if (!document)
        return E_FAIL;
    if (!value)
        return E_INVALIDARG;
    OdGePoint3d basePoint;
    const OdGePoint3d* base = nullptr;
    PromptParts text;
    HRESULT hr = readBaseAndPrompt(point, prompt, measure == Measure::kAngle, basePoint, base, text);
    if (FAILED(hr))
        return hr;
    CKrQuiescentUserIO request(document);
    CKrUserIO* io = request.GetUserIO();
    CKrTypedUserIO* typed = KrTypedUserIO(io);
    double defaultValue = 0;
    const double* defaultPointer = nullptr;
    CKrString shown = plainPrompt(io, text);
    // Unlike in askNumber, user IO is enough for the default to be passed on; the typed interface
    // matters just for the distance prompt.
    if (text.given && !text.defaultText.isEmpty() && io) {
        defaultValue = defaultReal(text.defaultText);
        defaultPointer = &defaultValue;
        if (measure == Measure::kDistance && typed)
            shown = io->FormatDistancePrompt(text.message, &defaultValue);
        else if (measure != Measure::kDistance)
            shown = io->FormatAnglePrompt(text.message, &defaultValue, false);
    }
    double answer = 0;
    // Starts as an error so that a Measure without a case would end in S_FALSE with the result
    // untouched.
    int code = kAnswerError;
    switch (measure) {
    case Measure::kDistance: code = request.GetDist(shown, defaultPointer, base, &answer); break;
    case Measure::kAngle: code = request.GetAngle(shown, defaultPointer, base, &answer); break;
    case Measure::kOrientation: code = request.GetOrient(shown, defaultPointer, base, &answer); break;
    }
    hr = answerResult(code, true);
    if (hr == S_OK)
        *value = answer;
    return hr;
}
} // namespace acad_utility

HRESULT CKrAcadUtility::GetDistance(VARIANT point, VARIANT prompt, double* distance)
{
    return KR_COM_API_CALL("GetDistance", [&]() -> HRESULT {
        return askMeasure(m_document, point, prompt, distance, Measure::kDistance);
    });
}

HRESULT CKrAcadUtility::GetAngle(VARIANT point, VARIANT prompt, double* angle)
{
    return KR_COM_API_CALL(
        "GetAngle", [&]() -> HRESULT { return askMeasure(m_document, point, prompt, angle, Measure::kAngle); });
}

HRESULT CKrAcadUtility::GetOrientation(VARIANT point, VARIANT prompt, double* angle)
{
    return KR_COM_API_CALL("GetOrientation", [&]() -> HRESULT {
        return askMeasure(m_document, point, prompt, angle, Measure::kOrientation);
    });
}

namespace acad_utility {
// The request of a point, or of a rectangle's other corner, from an
// optional base point.
HRESULT askPoint(CKrDocument* document, const VARIANT& point, const VARIANT& prompt, VARIANT* result, bool corner)
{
    if (!document)
        return E_FAIL;
    if (!result)
        return E_INVALIDARG;
    OdGePoint3d basePoint;
    const OdGePoint3d* base = nullptr;
    PromptParts text;
    HRESULT hr = readBaseAndPrompt(point, prompt, false, basePoint, base, text);
    if (FAILED(hr))
        return hr;
    CKrQuiescentUserIO request(document);
    OdGePoint3d answer;
    const CKrString shown = plainPrompt(request.GetUserIO(), text);
    // Both requests get null for the default, so a default written in the prompt is not used for
    // points.
    const int code = corner ? request.GetCorner(shown, nullptr, base, &answer)
                            : request.GetPoint(shown, nullptr, base, &answer);
    hr = answerResult(code, true);
    if (hr != S_OK)
        return hr;
    // Cleared this late so that a cancel, a keyword or S_FALSE leaves the client's variant alone,
    // and cleared at all so that a string or array it held is freed before being overwritten.
    VariantClear(result);
    return Point3dToVariant(answer, *result);
}
} // namespace acad_utility

HRESULT CKrAcadUtility::GetPoint(VARIANT point, VARIANT prompt, VARIANT* inputPoint)
{
    return KR_COM_API_CALL("GetPoint", [&] { return askPoint(m_document, point, prompt, inputPoint, false); });
}

HRESULT CKrAcadUtility::GetCorner(VARIANT point, VARIANT prompt, VARIANT* corner)
{
    return KR_COM_API_CALL("GetCorner", [&] { return askPoint(m_document, point, prompt, corner, true); });
}

// --- objects ------------------------------------------------------------------------------

HRESULT CKrAcadUtility::GetEntity(IDispatch** object, VARIANT* pickedPoint, VARIANT prompt)
{
    return KR_COM_API_CALL("GetEntity", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!object || !pickedPoint)
            return E_INVALIDARG;
        // The set is owned here, and the smart pointer also frees it when cancelled() leaves by
        // exception.
        std::unique_ptr<CKrSelectionSet> set(m_document->NewSelectionSet());
        if (!set)
            return E_FAIL;
        PromptParts text;
        HRESULT hr = readPrompt(prompt, text);
        if (FAILED(hr))
            return hr;
        CKrQuiescentUserIO request(m_document);
        OdGePoint3d point;
        bool pointReturned = false;
        const int code =
            request.DoEntsel(plainPrompt(request.GetUserIO(), text), set.get(), nullptr, point, pointReturned, 2, 104);
        // The code is not passed to answerResult because a plain error must raise an error with a
        // description here, where answerResult would give S_FALSE. A keyword is described as one
        // only if the last input text is not empty.
        if (code == kAnswerCancel)
            cancelled();
        if (code == kAnswerKeyword) {
            CKrUserIO* io = request.GetUserIO();
            return io && !io->GetLastInputText().isEmpty() ? keywordTyped() : keywordTyped("No description");
        }
        if (code == kAnswerError)
            return keywordTyped("No description");
        if (code != kAnswerNormal)
            return S_FALSE;
        // The point is written before the set is checked, so S_FALSE for an empty set comes with a
        // filled point and an untouched object. From a larger set the first object is taken.
        VariantClear(pickedPoint);
        hr = Point3dToVariant(point, *pickedPoint);
        if (FAILED(hr))
            return hr;
        if (set->GetCount() < 1)
            return S_FALSE;
        return objectDispatch(set->GetAt(0), object);
    });
}

HRESULT CKrAcadUtility::GetSubEntity(IDispatch** object, VARIANT* pickedPoint, VARIANT* transMatrix,
                                     VARIANT* contextData, VARIANT prompt)
{
    return KR_COM_API_CALL("GetSubEntity", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        if (!object || !pickedPoint || !transMatrix || !contextData)
            return E_INVALIDARG;
        // The prompt is a text, empty or null; an omitted one (VT_ERROR)
        // is refused before anything is asked.
        if (prompt.vt != VT_EMPTY && prompt.vt != VT_NULL && prompt.vt != VT_BSTR)
            return E_INVALIDARG;
        std::unique_ptr<CKrSelectionSet> set(m_document->NewSelectionSet());
        if (!set)
            return E_FAIL;
        PromptParts text;
        // After the check above, readPrompt sees either VT_EMPTY or VT_BSTR; a string by
        // reference, which the other requests take, has been refused.
        HRESULT hr = prompt.vt == VT_NULL ? S_OK : readPrompt(prompt, text);
        if (FAILED(hr))
            return hr;
        CKrQuiescentUserIO request(m_document);
        OdGePoint3d point;
        OdGeMatrix3d matrix;
        std::vector<OdDbObjectId> containers;
        const int code = request.DoNentsel(plainPrompt(request.GetUserIO(), text), set.get(), nullptr, point, 0, matrix,
                                           containers, 0, 104);
        if (code == kAnswerCancel)
            cancelled();
        // A keyword or an error gives S_FALSE here, without the error object GetEntity makes. The
        // set is checked before any output is written.
        if (code != kAnswerNormal || set->GetCount() < 1)
            return S_FALSE;
        // The outputs are written in the order point, object, matrix, containers, and the first
        // failure ends the method; those after it keep what the client passed in.
        VariantClear(pickedPoint);
        hr = Point3dToVariant(point, *pickedPoint);
        if (FAILED(hr))
            return hr;
        hr = objectDispatch(set->GetAt(0), object);
        if (FAILED(hr))
            return hr;
        VariantClear(transMatrix);
        hr = MatrixToVariant(matrix, *transMatrix);
        if (FAILED(hr))
            return hr;
        // The request fills a std::vector but the conversion is given an OdArray, so the ids are
        // copied over in the same order.
        OdArray<OdDbObjectId> ids;
        for (const OdDbObjectId& id : containers)
            ids.push_back(id);
        VariantClear(contextData);
        // The temporary application pointer lives until the end of this statement, so its
        // reference is held for the whole conversion.
        return ObjectIdsToVariant(ids, *contextData, applicationDispatch());
    });
}
