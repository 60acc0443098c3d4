#pragma once
// A drawing's current coordinate system as the command base records it for
// going back to the previous one: origin, axes, the named system it is
// (null for none), the orthographic view it is (0 for none) and the space it
// belongs to, and the drawing's history of such records.
#include "OdDbObject.h"
#include "OdGe.h"

class OdDbDatabase;

class CKrCCSInfo
{
public:
    // The current system of the drawing's active space (UCS... for model
    // space, PUCS... for paper space). Null leaves the world system.
    void Init(const OdDbDatabase* database);
    void Set(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
             const OdDbObjectId& named = OdDbObjectId(), int ortho = 0, bool paperSpace = false);

    OdDbObjectId GetNamedCCS() const { return m_named; }
    int GetOrthoCCS() const { return m_ortho; }
    OdGePoint3d GetOrigin() const { return m_origin; }
    OdGeVector3d GetXAxis() const { return m_xAxis; }
    OdGeVector3d GetYAxis() const { return m_yAxis; }
    bool IsPaperSpace() const { return m_paperSpace; }
    // A record whose named system has been erased since keeps its origin
    // and axes but names no system any more.
    void Validate();

    bool operator==(const CKrCCSInfo& other) const;
    bool operator!=(const CKrCCSInfo& other) const { return !(*this == other); }

    // Paper space is active: TILEMODE 0 and no model-space viewport current
    // (CVPORT 1).
    static bool IsPaperSpaceActive(const OdDbDatabase* database);

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_xAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_yAxis{0.0, 1.0, 0.0};
    OdDbObjectId m_named;
    int m_ortho = 0;
    bool m_paperSpace = false;
};

// A drawing's history of coordinate systems, one list per space: the
// drawing's "CCS" history stack answers this as well.
class CKrCCSHistory
{
public:
    virtual ~CKrCCSHistory() = default;
    // Of the list of the drawing's active space.
    virtual bool IsCCSEmpty() const = 0;
    // The top of that list, null when it is empty.
    virtual const CKrCCSInfo* TopCCS() const = 0;
    // Onto the list of the record's space; nothing when the record equals
    // that list's top.
    virtual void PushCCS(const CKrCCSInfo& info) = 0;
};
