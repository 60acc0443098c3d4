#pragma once
// Dictionaries (the named-objects dictionary and those under it, such as
// the layouts and the table styles) and layouts.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdRxKitClass.h"

// Named entries, each an object id, in the order they were set.
class OdDbDictionary : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDictionary)

    struct Entry
    {
        OdString name;
        OdDbObjectId id;
        bool hardOwned = false; // group 360 (else 350)
    };

    // The entry's id (letter case ignored); null when none.
    OdDbObjectId getAt(const OdString& name) const;
    bool has(const OdString& name) const { return !getAt(name).isNull(); }
    // Sets the entry; an object outside a database is added to this
    // dictionary's database, owned by the dictionary. Throws
    // OdError(eNotInDatabase) while the dictionary is in no database.
    OdDbObjectId setAt(const OdString& name, OdDbObject* object);
    void setAt(const OdString& name, const OdDbObjectId& id);
    // Takes the entry out (the object stays); false when there is none.
    bool remove(const OdString& name);
    const OdArray<Entry>& entries() const { return m_entries; }
    unsigned numEntries() const { return m_entries.length(); }
    // Whether the dictionary owns its entries hard (group 280).
    bool isTreatElementsAsHard() const { return m_hardOwner; }
    void setTreatElementsAsHard(bool hard);
    OdInt16 mergeStyle() const { return m_mergeStyle; }

    OdString dxfName() const override { return OdString("DICTIONARY"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

protected:
    void dxfInDictionaryField(OdDbDxfInFiler* filer);

    OdArray<Entry> m_entries;
    bool m_hardOwner = false;
    bool m_hasHardOwner = false;
    OdInt16 m_mergeStyle = 1;
};

using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;

// A dictionary with a default entry (the plot-style names).
class OdDbDictionaryWithDefault : public OdDbDictionary
{
    ODKIT_DECLARE_MEMBERS(OdDbDictionaryWithDefault)

    OdDbObjectId defaultId() const { return m_default; }
    void setDefaultId(const OdDbObjectId& id);

    OdString dxfName() const override { return OdString("ACDBDICTIONARYWDFLT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdDbObjectId m_default;
};

// A dictionary variable: a value kept as text in a dictionary of the
// drawing (the variables of "AcDbVariableDictionary" and of the program's
// own sub-dictionaries), with a schema number. Numbers are kept in the
// text form that reads back the same number.
class OdDbDictionaryVar : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDictionaryVar)

    OdInt16 getSchema() const { return m_schema; }
    void setSchema(OdInt16 schema);
    const OdString& value() const { return m_value; }
    void setValue(const OdString& value);
    void setValue(int value);
    void setValue(double value);
    // The text as a number; false, leaving `out` as it was, when the text
    // is not one (an integer must be a whole number within 32 bits).
    bool valueAs(int& out) const;
    bool valueAs(double& out) const;
    bool valueAs(bool& out) const;

    OdString dxfName() const override { return OdString("DICTIONARYVAR"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdInt16 m_schema = 0;
    OdString m_value;
};

using OdDbDictionaryVarPtr = OdSmartPtr<OdDbDictionaryVar>;

// A layout: model space ("Model") or a sheet, with its block and its
// viewports. The plot settings travel as kept groups.
class OdDbLayout : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbLayout)

    const OdString& getLayoutName() const { return m_name; }
    void setLayoutName(const OdString& name);
    OdInt16 getTabOrder() const { return m_tabOrder; }
    void setTabOrder(OdInt16 order);
    OdInt16 layoutFlags() const { return m_flags; }
    OdDbObjectId getBlockTableRecordId() const { return m_block; }
    void setBlockTableRecordId(const OdDbObjectId& id);
    // The viewport that was active last; null when none.
    OdDbObjectId activeViewportId() const { return m_lastViewport; }
    void setActiveViewportId(const OdDbObjectId& id);
    // The viewports in the layout's block, in drawing order.
    OdArray<OdDbObjectId> getViewportArray() const;
    bool isModelLayout() const;
    OdGePoint2d getLimMin() const { return m_limMin; }
    OdGePoint2d getLimMax() const { return m_limMax; }
    OdGePoint3d getExtMin() const { return m_extMin; }
    OdGePoint3d getExtMax() const { return m_extMax; }
    // The extents of the layout's geometry (written as groups 14 and 15).
    void setExtents(const OdGePoint3d& low, const OdGePoint3d& high)
    {
        assertWriteEnabled();
        m_extMin = low;
        m_extMax = high;
    }
    // Takes the box of what the layout's block draws as its extents; a
    // block that draws nothing leaves them invalid (EXTMAX below EXTMIN).
    // Like the picture, no undo step and no modification.
    void updateExtents();
    OdGePoint3d getInsBase() const { return m_insBase; }
    // The preview picture of the layout (thumbnail), as the raster services
    // gave it; null while it has none. Not written to drawing files.
    OdRxObjectPtr getPreviewImage() const { return m_preview; }
    void setPreviewImage(const OdRxObjectPtr& image);

    OdString dxfName() const override { return OdString("LAYOUT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_name;
    OdInt16 m_flags = 0;
    OdInt16 m_tabOrder = 0;
    OdGePoint2d m_limMin;
    OdGePoint2d m_limMax{12.0, 9.0};
    OdGePoint3d m_insBase;
    OdGePoint3d m_extMin{1e20, 1e20, 1e20};
    OdGePoint3d m_extMax{-1e20, -1e20, -1e20};
    double m_elevation = 0.0;
    OdGePoint3d m_ucsOrigin;
    OdGeVector3d m_ucsX{1.0, 0.0, 0.0};
    OdGeVector3d m_ucsY{0.0, 1.0, 0.0};
    OdInt16 m_ucsType = 1;
    OdDbObjectId m_block;
    OdDbObjectId m_lastViewport;
    bool m_hasLastViewport = false;
    OdRxObjectPtr m_preview;
};

using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;
