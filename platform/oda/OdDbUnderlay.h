#pragma once
// Underlays: a PDF or DGN file shown under the drawing. The kit keeps an
// underlay's groups as the file gave them (they are written back without
// loss) and reads and changes its display settings in them: contrast,
// fade and the flags of the "AcDbUnderlayReference" groups.
#include "OdDbProxy.h"

class OdDbUnderlayReference : public OdDbEntity, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbUnderlayReference)

    // The bits of the display flags (group 280).
    enum
    {
        kClipped = 1,
        kOn = 2,
        kMonochrome = 4,
        kAdjustedForBackground = 8
    };

    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

    // Contrast 20-100 (50 when the groups lack it), fade 0-80 (0); a value
    // outside its range throws OdError(eInvalidInput), nothing changed.
    OdUInt8 contrast() const;
    void setContrast(OdUInt8 contrast);
    OdUInt8 fade() const;
    void setFade(OdUInt8 fade);
    bool isOn() const { return flag(kOn); }
    void setIsOn(bool on) { setFlag(kOn, on); }
    bool isClipped() const { return flag(kClipped); }
    void setIsClipped(bool clipped) { setFlag(kClipped, clipped); }
    bool isMonochrome() const { return flag(kMonochrome); }
    void setIsMonochrome(bool monochrome) { setFlag(kMonochrome, monochrome); }
    bool isAdjustedForBackground() const { return flag(kAdjustedForBackground); }
    void setIsAdjustedForBackground(bool adjusted) { setFlag(kAdjustedForBackground, adjusted); }

protected:
    // A new underlay of the kind: on, contrast 50, fade 0, at the origin.
    explicit OdDbUnderlayReference(const char* dxfName = "PDFUNDERLAY");

private:
    // The index of the group of that code among the underlay's own groups
    // (after its "AcDbUnderlayReference" marker); -1 when absent.
    int ownGroup(int code) const;
    int groupValue(int code, int fallback) const;
    void setGroupValue(int code, int value);
    bool flag(int bit) const { return (groupValue(280, kOn) & bit) != 0; }
    void setFlag(int bit, bool on);
};

class OdDbPdfReference : public OdDbUnderlayReference
{
    ODKIT_DECLARE_MEMBERS(OdDbPdfReference)
    OdDbPdfReference() : OdDbUnderlayReference("PDFUNDERLAY") {}
};

class OdDbDgnReference : public OdDbUnderlayReference
{
    ODKIT_DECLARE_MEMBERS(OdDbDgnReference)
    OdDbDgnReference() : OdDbUnderlayReference("DGNUNDERLAY") {}
};

using OdDbUnderlayReferencePtr = OdSmartPtr<OdDbUnderlayReference>;
using OdDbPdfReferencePtr = OdSmartPtr<OdDbPdfReference>;
using OdDbDgnReferencePtr = OdSmartPtr<OdDbDgnReference>;
