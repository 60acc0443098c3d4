#pragma once
// The kit's input interface over a document's user-input service: each of
// the kit's requests becomes the service's own request, so kit commands get
// the same prompts, keywords and command-line behaviour as the program's.
#include "OdEdUserIO.h"
#include <cstdint>

class CKrUserIOImpl;
class CKrKeywordArray;
class CKrString;

class CKrUserIOSdkBridge : public OdEdUserIO
{
public:
    explicit CKrUserIOSdkBridge(CKrUserIOImpl& io) : m_io(io) {}

    int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1,
                   int options = 0) override;
    int getInt(const OdString& prompt, int options = 0, int defaultValue = 0,
               const OdString& keywords = OdString()) override;
    double getReal(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString()) override;
    OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString(),
                       const OdString& keywords = OdString()) override;
    void putString(const OdString& text) override;
    OdString getFilePath(const OdString& prompt, int options = 0, const OdString& dialogCaption = OdString(),
                         const OdString& defExt = OdString(), const OdString& fileName = OdString(),
                         const OdString& filter = OdString(), const OdString& keywords = OdString()) override;
    OdGePoint3d getPoint(const OdString& prompt, int options = 0, const OdGePoint3d* defaultValue = nullptr,
                         const OdString& keywords = OdString()) override;
    double getAngle(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                    const OdString& keywords = OdString()) override;
    double getDist(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString()) override;

    OdSelectionSetPtr select(const OdString& prompt = OdString(), int options = 0,
                             const OdSelectionSet* defaultValue = nullptr,
                             const OdString& keywords = OdString()) override;

    // A request's result as the kit sees it: -5002 throws OdEdCancel;
    // -5005 whose last input text is (ignoring case) the global keyword of
    // a pair throws OdEdKeyword with the pair's index. True for 5100 and
    // the other -5005 answers, false for everything else.
    static bool ThrowForInputResult(int result, const CKrString& lastInput, const CKrKeywordArray& keywords);

private:
    // One bridged request: the kit's keywords offered with the input flags,
    // the service's request run (given the keyword pairs), and its result
    // turned into the kit's exceptions, an OdError naming the operation for
    // a failure. Answers the request's result code.
    template <class Request>
    int Bridged(const char* operation, std::uint32_t flags, const OdString& keywords, Request&& request);

    CKrUserIOImpl& m_io;
};
