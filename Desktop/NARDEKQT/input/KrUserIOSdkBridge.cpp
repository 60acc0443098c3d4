/*
 * Runs each request of the kit's input interface as a request on the document's user-input service
 * and turns the service's integer result into what the kit expects: a returned value or an
 * exception. Most requests go through one template that parses the keywords, hands them to the
 * service with the input flags, runs the request and checks its result. The keyword and colour
 * requests do those steps themselves, because they read the result differently. Trackers are
 * wrapped in stack objects that live until the request has returned.
 */
#include "KrUserIOSdkBridge.h"
#include "KrCommandPromptState.h"
#include "KrKeywordArray.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"
#include "KrUserIOImpl.h"
#include "KrColorPrompt.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdError.h"

namespace {
// The kit's keyword string as the service's keyword pairs; a string whose
// local and global lists differ in length gives none.
CKrKeywordArray sdkBridgeKeywords(const OdString& keywords)
{
    CKrKeywordArray array;
    // Clearing drops any pairs a failed parse may have left, so keyword indexes are taken from a
    // complete list or from none.
    if (KrParseKeywordList(CKrString(keywords), array) != 5100)
        array.clear();
    return array;
}

CKrString sdkBridgePrompt(const OdString& prompt) { return CKrString::EncodeHTML(prompt); }

// Not returning is part of the contract: getKeyword ends on this call without a return value.
[[noreturn]] void sdkBridgeFail(const char* operation)
{
    throw OdError(eInvalidInput, OdString(QStringLiteral("error in %1()").arg(QLatin1String(operation))));
}
} // namespace

// A true result does not mean that a value was entered: an unmatched -5005 also gives true, so
// callers that care must look at the code as well.
bool CKrUserIOSdkBridge::ThrowForInputResult(int result, const CKrString& lastInput, const CKrKeywordArray& keywords)
{
    if (result == -5002)
        throw OdEdCancel();
    if (result == -5005) {
        // Pairs are tried in ascending order, so a duplicated global keyword yields its lowest
        // index. Empty input matches nothing, even against an empty keyword.
        for (int i = 0; i < keywords.size(); ++i)
            if (!lastInput.isEmpty() && lastInput.compare(keywords.global(i), Qt::CaseInsensitive) == 0)
                throw OdEdKeyword(i, OdString(keywords.global(i)));
        return true;
    }
    return result == 5100;
}

int CKrUserIOSdkBridge::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int,
                                   OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    const CKrKeywordArray array = sdkBridgeKeywords(keywords);
    m_io.InitGet(0, array);
    // An index outside the parsed list, including the usual -1, gives an empty default. With three
    // keywords, 2 picks the last and 3 picks none.
    const CKrString defaultKeyword =
        defaultIndex >= 0 && defaultIndex < array.size() ? array.global(defaultIndex) : CKrString();
    CKrString answer;
    const int rc = m_io.GetKeyword(sdkBridgePrompt(prompt), defaultKeyword, &answer, &wrapper);
    try {
        // A successful answer is passed on as -5005 so that the shared lookup throws OdEdKeyword
        // with the index, which the catch below turns into the return value. With "Yes" and "No"
        // as global keywords, the answer "no" returns 1.
        if (rc == 5100) {
            // The keyword request's answer is one of the request's keywords:
            // its index among the kit's, or an error when it is none of them.
            ThrowForInputResult(-5005, answer, array);
            sdkBridgeFail("getKeyword");
        }
        // Only an unmatched -5005 gets to the return of -1, since 5100 was dealt with above. A
        // cancel leaves as OdEdCancel, which the handler below does not catch.
        if (ThrowForInputResult(rc, m_io.GetLastKeyword(), array) && rc == -5005)
            return -1;
    } catch (const OdEdKeyword& keyword) {
        return keyword.keywordIndex();
    }
    sdkBridgeFail("getKeyword");
}

template <class Request>
int CKrUserIOSdkBridge::Bridged(const char* operation, std::uint32_t flags, const OdString& keywords,
                                Request&& request)
{
    // The parsed list stays alive for the whole request and is passed to the callback, so a
    // callback that repeats its request can offer the same keywords again.
    const CKrKeywordArray array = sdkBridgeKeywords(keywords);
    m_io.InitGet(flags, array);
    const int rc = request(array);
    // The exceptions leave from here, past the calling method, so its own return is reached only
    // for 5100 or an unmatched -5005.
    if (!ThrowForInputResult(rc, m_io.GetLastKeyword(), array))
        sdkBridgeFail(operation);
    return rc;
}

int CKrUserIOSdkBridge::getInt(const OdString& prompt, int, int defaultValue, const OdString& keywords,
                               OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    // Zero is what the caller gets if an unmatched -5005 leaves this unwritten; the default value
    // is only handed to the service.
    int result = 0;
    Bridged("getInt", 0, keywords,
            [&](const CKrKeywordArray&) { return m_io.GetInt(sdkBridgePrompt(prompt), &defaultValue, &result, nullptr, &wrapper); });
    return result;
}

double CKrUserIOSdkBridge::getReal(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                   OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    double result = 0.0;
    Bridged("getReal", 0, keywords,
            [&](const CKrKeywordArray&) { return m_io.GetDouble(sdkBridgePrompt(prompt), &defaultValue, &result, nullptr, &wrapper); });
    return result;
}

OdString CKrUserIOSdkBridge::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                       const OdString& keywords, OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    // Options bit 1 (refuse an empty answer) is the request's input flag 1.
    const std::uint32_t flags = (options & 2) ? 1u : 0u;
    CKrString result;
    Bridged("getString", flags, keywords, [&](const CKrKeywordArray& array) {
        // Bit 0 of the options becomes the first argument and bit 1 the input flag, so options of
        // 3 set both.
        int rc = m_io.GetString((options & 1) != 0, sdkBridgePrompt(prompt), CKrString(defaultValue), &result,
                                &wrapper);
        // The text request takes an empty answer without default as an
        // empty keyword answer; the caller refused that, so it asks again.
        while ((options & 2) && rc == -5005 && result.isEmpty()) {
            // Flags and keywords are set again before every repeat. Any other code, such as a
            // cancel, or a non-empty text ends the loop and goes to Bridged for the usual check.
            m_io.InitGet(flags, array);
            rc = m_io.GetString((options & 1) != 0, sdkBridgePrompt(prompt), CKrString(defaultValue), &result,
                                &wrapper);
        }
        return rc;
    });
    return OdString(result);
}

void CKrUserIOSdkBridge::putString(const OdString& text) { m_io.Write(CKrString(text)); }

OdString CKrUserIOSdkBridge::getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                                         const OdString& defExt, const OdString& fileName, const OdString& filter,
                                         const OdString& keywords)
{
    CKrString result;
    Bridged("getFilePath", 0, keywords, [&](const CKrKeywordArray&) {
        // FILEDIA chooses between the dialog and the command line.
        CKrSystemServices* services = GetKrSystemServices();
        CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        // Without services or a host the request starts with the dialog off.
        bool dialog = host && host->getFILEDIA();
        CKrFileNameDialog args;
        args.type = (options & 1) ? 1 : 0; // save, else open
        args.title = CKrString(dialogCaption);
        args.defaultName = CKrString(defExt);
        // Separators are swapped one for one, so "Drawing|*.dwg" becomes "Drawing&*.dwg".
        args.extensions = CKrString(QString(filter).replace(QLatin1Char('|'), QLatin1Char('&')));
        return m_io.GetFileName(&dialog, CKrString(prompt), CKrString(fileName), args, &result);
    });
    return OdString(result);
}

OdGePoint3d CKrUserIOSdkBridge::getPoint(const OdString& prompt, int, const OdGePoint3d* defaultValue,
                                         const OdString& keywords, OdEdInputTracker* tracker)
{
    // A caller's tracker that is not a point tracker still draws through this wrapper, but is told
    // no points.
    CKrDDPointTracker wrapper(tracker);
    OdGePoint3d result = OdGePoint3d::kOrigin;
    Bridged("getPoint", 0, keywords, [&](const CKrKeywordArray&) {
        return m_io.GetPoint(sdkBridgePrompt(prompt), defaultValue, nullptr, &result, &wrapper);
    });
    return result;
}

double CKrUserIOSdkBridge::getAngle(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                    OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    // A keyword answer the kit does not know returns the caller's default
    // (the request's result is only meaningful after 5100).
    double result = defaultValue;
    const int rc = Bridged("getAngle", 0, keywords, [&](const CKrKeywordArray&) {
        return m_io.GetAngle(sdkBridgePrompt(prompt), &defaultValue, nullptr, &result, nullptr, &wrapper);
    });
    return rc == 5100 ? result : defaultValue;
}

double CKrUserIOSdkBridge::getDist(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                   OdEdInputTracker* tracker)
{
    CKrDDUserTracker wrapper(tracker);
    double result = defaultValue;
    const int rc = Bridged("getDist", 0, keywords, [&](const CKrKeywordArray&) {
        return m_io.GetDist(sdkBridgePrompt(prompt), &defaultValue, nullptr, &result, nullptr, &wrapper);
    });
    // As in getAngle, anything written to the result is ignored unless the code is 5100.
    return rc == 5100 ? result : defaultValue;
}

OdSelectionSetPtr CKrUserIOSdkBridge::select(const OdString& prompt, int, const OdSelectionSet*,
                                             const OdString& keywords)
{
    CKrDocument* document = m_io.GetDocument();
    CKrSelectionSetImplPrivate working(document, false, false);
    std::vector<OdGePoint3d> points;
    Bridged("select", 8, keywords, [&](const CKrKeywordArray&) {
        // The code 5000 has to be replaced inside the callback, because Bridged would raise an
        // error for it.
        const int rc = m_io.DoSSGet(1, &working, 0x7F1FF, sdkBridgePrompt(prompt), CKrString(), nullptr, &points,
                                    false, 105, nullptr);
        // Nothing selected is an empty set, not a failure.
        return rc == 5000 ? 5100 : rc;
    });
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    const OdDbSelectionSetPtr result = OdDbSelectionSet::createObject(database.get());
    // The ids are copied into a kit set because the working set ends with this method.
    for (const OdDbObjectId& id : working.GetIdArray())
        result->append(id);
    return OdSelectionSetPtr(result.get());
}

OdSharedPtr<OdCmColorBase> CKrUserIOSdkBridge::getCmColor(const OdString& prompt, int, const OdCmColorBase*,
                                                          const OdString&, OdEdInputTracker*)
{
    OdCmEntityColor color;
    // This bypasses Bridged: the caller's keywords and default are not used, and the empty list
    // below means that no answer can throw OdEdKeyword.
    const int rc = GetColor(&m_io, color, true, true, CKrString(prompt), true, false);
    if (!ThrowForInputResult(rc, m_io.GetLastKeyword(), CKrKeywordArray()))
        sdkBridgeFail("getCmColor");
    return std::make_shared<OdCmColor>(color);
}
