#pragma once
// Objects that the application hands to the drawing kit and to the maker's
// libraries: the explode overrule of raster images and the Wv API helper
// with its hatch settings.
#include "KrString.h"
#include "KrWvAPILoader.h"
#include "OdDbEntities.h"
#include "OdRxOverrule.h"
#include "OdaCommon.h"
#include <QVector>

class OdDbDatabase;
class CKrHostAppServices;

// Explodes a raster image into the lines of its outline: one line from
// each vertex to the next, in order (the outline's own closing vertex
// closes it; no line is added from the last vertex to the first).
class CKrRasterImageExplodeOverrule : public OdDbTransformOverrule
{
public:
    // Raster images and the classes derived from them.
    bool isApplicable(const OdRxObject* subject) const override;
    // eNotApplicable, the set unchanged, for an outline of fewer than 2
    // vertices.
    OdResult explode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet) override;
};

// The hatch settings that the helper hands to the hatch builder.
struct CKrHatchSettings
{
    OdInt32 firstValue = 0;
    bool flag = true;
    CKrString patternName;
    OdInt32 secondValue = 0;
    QVector<double> values;
    OdInt32 associativity = 1;
    OdInt16 separateHatches = 0;
    double scale = 1.0;
    double angle = 0.0;
    double spacing = 1.0;
    OdInt32 count = 1;
    QVector<QVector<double>> patternLines;
};

class CKrWvAPIHelperImpl : public CKrWvAPIHelper
{
public:
    const CKrHatchSettings& GetHatchSettings() const { return m_hatch; }
    // Takes the pattern name, scale, angle and spacing from the drawing
    // (HPNAME, HPSCALE, HPANG, HPSPACE, each when the drawing has it) and
    // the associativity and separate-hatch flag from the host variables
    // HPASSOC and HPSEPARATE; either source may be null.
    void RefreshHatchSettings(OdDbDatabase* database, const CKrHostAppServices* host);

private:
    CKrHatchSettings m_hatch;
};
