#pragma once
// Annotation scales: the SCALE objects of a drawing's "ACAD_SCALELIST"
// dictionary, the current annotation scale (CANNOSCALE, kept by name as the
// dictionary variable "CANNOSCALE" of "AcDbVariableDictionary", as drawing
// files carry it) and the value object that hands a scale out.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdRxKitClass.h"

class OdDbDatabase;

// One named scale: paper units per drawing units ("1:100" is 1 paper unit
// per 100 drawing units).
class OdDbScale : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbScale)

    const OdString& scaleName() const { return m_name; }
    void setScaleName(const OdString& name);
    double paperUnits() const { return m_paperUnits; }
    double drawingUnits() const { return m_drawingUnits; }
    // Both must be above 0 (else OdError(eInvalidInput), nothing changed).
    void setUnits(double paperUnits, double drawingUnits);
    // Paper units over drawing units.
    double scale() const { return m_paperUnits / m_drawingUnits; }
    bool isUnitScale() const { return m_unitScale; }
    void setIsUnitScale(bool unit);

    OdString dxfName() const override { return OdString("SCALE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdInt16 m_flag = 0;
    OdString m_name;
    double m_paperUnits = 1.0;
    double m_drawingUnits = 1.0;
    bool m_unitScale = false;
};

using OdDbScalePtr = OdSmartPtr<OdDbScale>;

// A scale as callers read it: its name, its value and the SCALE object it
// came from.
class OdDbAnnotationScale : public OdRxObject
{
public:
    OdDbAnnotationScale() = default;
    OdResult getName(OdString& name) const
    {
        name = m_name;
        return eOk;
    }
    OdResult getScale(double& scale) const
    {
        scale = m_scale;
        return eOk;
    }
    OdString name() const { return m_name; }
    double scale() const { return m_scale; }
    OdDbObjectId scaleId() const { return m_id; }

    // The scale of that SCALE object; null when the id opens none.
    static OdSmartPtr<OdDbAnnotationScale> of(const OdDbObjectId& scaleId);

private:
    OdString m_name;
    double m_scale = 1.0;
    OdDbObjectId m_id;
};

using OdDbAnnotationScalePtr = OdSmartPtr<OdDbAnnotationScale>;

// The drawing's "ACAD_SCALELIST" dictionary; null when it has none.
OdDbObjectId odDbScaleListId(const OdDbDatabase* database);
// Its SCALE objects in the dictionary's order (other entries left out).
OdArray<OdDbObjectId> odDbScaleIds(const OdDbDatabase* database);
// The SCALE object of that name (letter case ignored); null when none.
OdDbObjectId odDbFindScale(const OdDbDatabase* database, const OdString& name);
// Adds a scale under the next free key "A<n>", making the list when the
// drawing lacks it (the drawing needs its named-objects dictionary, else
// OdError(eNullObjectId)); answers its id.
OdDbObjectId odDbAddScale(OdDbDatabase* database, const OdString& name, double paperUnits, double drawingUnits,
                          bool unitScale = false);
// Whether the id is one of the drawing's listed scales.
bool odDbAnnotationScaleIsListed(const OdDbDatabase* database, const OdDbObjectId& scaleId);
