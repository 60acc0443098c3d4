#pragma once
// A table style (the entries of the "ACAD_TABLESTYLE" dictionary): its
// name, description, flow and cell margins; the cell formats of its rows
// take the database's defaults.
#include "OdDbObject.h"
#include "OdRxKitClass.h"

class OdDbTableStyle : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbTableStyle)

    const OdString& getName() const { return m_name; }
    void setName(const OdString& name);
    const OdString& description() const { return m_description; }
    double horzCellMargin() const { return m_horzMargin; }
    double vertCellMargin() const { return m_vertMargin; }
    // The database's defaults: its text style, and margins of 0.06
    // (imperial) or 1.5 (metric drawings, MEASUREMENT 1).
    void setDatabaseDefaults(OdDbDatabase* database);

    OdString dxfName() const override { return OdString("TABLESTYLE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_name;
    OdString m_description;
    OdString m_textStyle = OdString("Standard");
    double m_horzMargin = 0.06;
    double m_vertMargin = 0.06;
    double m_textHeight = 0.18;
};

using OdDbTableStylePtr = OdSmartPtr<OdDbTableStyle>;
