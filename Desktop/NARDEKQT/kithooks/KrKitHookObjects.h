#pragma once
// Objects that the application hands to the drawing kit and to the maker's
// libraries: the explode overrule of raster images and the Wv API helper
// with its hatch settings.
#include "KrString.h"
#include "KrWvAPILoader.h"
#include "OdRxOverrule.h"
#include "OdaCommon.h"
#include <QVector>

class OdDbDatabase;
class CKrHostAppServices;

class CKrRasterImageExplodeOverrule : public OdRxOverrule
{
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
