/*
 * Holds a table style's values and writes them as DXF groups, with one cell format repeated for
 * its three kinds of row. Setting the name also replaces the description, which is the text
 * written under group 3.
 */
#include "OdDbTableStyle.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include "OdDbSymbolTables.h"

ODKIT_DEFINE_MEMBERS(OdDbTableStyle, OdDbObject, nullptr)

void OdDbTableStyle::setName(const OdString& name)
{
    assertWriteEnabled();
    m_name = name;
    m_description = name;
}

void OdDbTableStyle::setDatabaseDefaults(OdDbDatabase* database)
{
    assertWriteEnabled();
    if (!database)
        return;
    const bool metric = database->getMEASUREMENT() == OdDb::kMetric;
    m_horzMargin = m_vertMargin = metric ? 1.5 : 0.06;
    m_textHeight = metric ? 4.5 : 0.18;
    OdDbObjectPtr object;
    // The text style is kept by name, not by id. If the database's current style can't be opened
    // or isn't a symbol table record, the earlier name stays.
    if (database->getTEXTSTYLE().openObject(object) == eOk)
        if (const auto* style = OdDbSymbolTableRecord::cast(object.get()))
            m_textStyle = style->getName();
}

const char* const* OdDbTableStyle::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbTableStyle", nullptr};
    return markers;
}

void OdDbTableStyle::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbTableStyle");
    filer->wrString(3, m_description);
    filer->wrInt16(70, 0);
    filer->wrInt16(71, 0);
    filer->wrDouble(40, m_horzMargin);
    filer->wrDouble(41, m_vertMargin);
    filer->wrInt16(280, 0);
    filer->wrInt16(281, 0);
    // Data, header and title rows.
    for (int row = 0; row < 3; ++row) {
        filer->wrString(7, m_textStyle);
        filer->wrDouble(140, m_textHeight);
        // The data row, written first, gets 1, and the header and title rows get 2.
        filer->wrInt16(170, row == 0 ? 1 : 2);
        filer->wrInt16(62, 0);
        filer->wrInt16(63, 7);
        filer->wrInt16(283, 0);
    }
}
