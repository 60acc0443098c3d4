#pragma once
// The kit's input interface over a document's user-input service: each of
// the kit's requests becomes the service's own request, so kit commands get
// the same prompts, keywords and command-line behaviour as the program's.
#include "KrInputPointManager.h"
#include "OdEdUserIO.h"
#include <cstdint>

class CKrUserIOImpl;
class CKrKeywordArray;
class CKrString;

// A kit caller's tracker (may be null) as the service's tracker of a
// request: it draws in the views the wait hands it.
class CKrDDUserTracker : public CKrEdInputTracker, public OdEdInputTracker
{
public:
    explicit CKrDDUserTracker(OdEdInputTracker* tracker) : m_tracker(tracker) {}
    const char* GetName() const override { return "CKrDDUserTracker"; }
    int addDrawables(OdGsView* view) override { return m_tracker ? m_tracker->addDrawables(view) : 0; }
    void removeDrawables(OdGsView* view) override
    {
        if (m_tracker)
            m_tracker->removeDrawables(view);
    }
    // Lives on the stack of the request: counting does nothing.
    void addRef() override {}
    void release() override {}

private:
    OdEdInputTracker* m_tracker;
};

// The same for a point request: a point tracker of the caller is told the
// point answered.
class CKrDDPointTracker : public CKrDDUserTracker
{
public:
    explicit CKrDDPointTracker(OdEdInputTracker* tracker)
        : CKrDDUserTracker(tracker), m_pointTracker(dynamic_cast<OdEdPointTracker*>(tracker))
    {
    }
    const char* GetName() const override { return "CKrDDPointTracker"; }
    void setValueFinal(const OdGePoint3d& point) override
    {
        if (m_pointTracker)
            m_pointTracker->setValue(point);
    }
    // The kit's point tracker follows the cursor too.
    void setValue(const OdGePoint3d& point) override
    {
        if (m_pointTracker)
            m_pointTracker->setValue(point);
    }

private:
    OdEdPointTracker* m_pointTracker;
};

class CKrUserIOSdkBridge : public OdDbUserIO
{
public:
    explicit CKrUserIOSdkBridge(CKrUserIOImpl& io) : m_io(io) {}

    int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1,
                   int options = 0, OdEdInputTracker* tracker = nullptr) override;
    int getInt(const OdString& prompt, int options = 0, int defaultValue = 0,
               const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    double getReal(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString(),
                       const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    void putString(const OdString& text) override;
    OdString getFilePath(const OdString& prompt, int options = 0, const OdString& dialogCaption = OdString(),
                         const OdString& defExt = OdString(), const OdString& fileName = OdString(),
                         const OdString& filter = OdString(), const OdString& keywords = OdString()) override;
    OdGePoint3d getPoint(const OdString& prompt, int options = 0, const OdGePoint3d* defaultValue = nullptr,
                         const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    double getAngle(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                    const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    double getDist(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;

    OdSelectionSetPtr select(const OdString& prompt = OdString(), int options = 0,
                             const OdSelectionSet* defaultValue = nullptr,
                             const OdString& keywords = OdString()) override;
    // The colour prompt on the service (by layer until answered); an empty
    // or unknown keyword answer gives by layer.
    OdSharedPtr<OdCmColorBase> getCmColor(const OdString& prompt, int options = 0,
                                          const OdCmColorBase* defaultValue = nullptr,
                                          const OdString& keywords = OdString(),
                                          OdEdInputTracker* tracker = nullptr) override;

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
