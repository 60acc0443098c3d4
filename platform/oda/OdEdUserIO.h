#pragma once
// The kit's input interface: kit commands and services ask for input
// through it. A cancel leaves as OdEdCancel, a keyword answer of the
// keyword string as OdEdKeyword, any other failure as OdError.
// A tracker (may be null) draws while the prompt waits; a point
// tracker (OdEdPointTracker) of getPoint is told the point answered.
// Keyword strings: "Yes No" are local keywords (their global ones are the
// same words with "_" in front); "Ja Nein _Yes No" pairs the local words
// before the "_" with the global words after it.
#include "OdCmColor.h"
#include "OdEdInputTracker.h"
#include "OdGe.h"
#include "OdSelectionSet.h"
#include "OdString.h"

class OdEdUserIO
{
public:
    virtual ~OdEdUserIO() = default;
    // The index of the keyword answered (-1 for an empty or unknown answer).
    virtual int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1,
                           int options = 0, OdEdInputTracker* tracker = nullptr) = 0;
    virtual int getInt(const OdString& prompt, int options = 0, int defaultValue = 0,
                       const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getReal(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                           const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    // Options bit 0: blanks are part of the answer; bit 1: an empty answer
    // is refused.
    virtual OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString(),
                               const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual void putString(const OdString& text) = 0;
    virtual void putError(const OdString& text) { putString(text); }
    // A file name: options bit 0 asks for one to save (else to open); the
    // caption, default extension and filter ("Description|*.ext") are the
    // dialog's, fileName the default name.
    virtual OdString getFilePath(const OdString& prompt, int options = 0, const OdString& dialogCaption = OdString(),
                                 const OdString& defExt = OdString(), const OdString& fileName = OdString(),
                                 const OdString& filter = OdString(), const OdString& keywords = OdString()) = 0;
    virtual OdGePoint3d getPoint(const OdString& prompt, int options = 0, const OdGePoint3d* defaultValue = nullptr,
                                 const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getAngle(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                            const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getDist(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                           const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    // Entities of the drawing chosen by the user; an empty set when none
    // was chosen.
    virtual OdSelectionSetPtr select(const OdString& prompt = OdString(), int options = 0,
                                     const OdSelectionSet* defaultValue = nullptr,
                                     const OdString& keywords = OdString()) = 0;
};

// The database's additions to the input interface.
class OdDbUserIO : public OdEdUserIO
{
public:
    // A colour (by layer, by block, an index of the palette or a true
    // colour), as a new colour object; the arguments after the prompt are
    // not used.
    virtual OdSharedPtr<OdCmColorBase> getCmColor(const OdString& prompt, int options = 0,
                                                  const OdCmColorBase* defaultValue = nullptr,
                                                  const OdString& keywords = OdString(),
                                                  OdEdInputTracker* tracker = nullptr) = 0;
};
