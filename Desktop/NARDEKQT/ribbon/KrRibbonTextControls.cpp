/*
 * Reads and writes the height of selected texts through one edit field, and creates that field for
 * its ribbon item. The class filter, the reading and the writing each handle the same two entity
 * families, so a further text class has to be added to all three.
 */
#include "KrRibbonTextControls.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbEntities.h"

bool CKrRibbonTextHeightLineEdit::IsWatchedClass(OdDbDatabase*, OdRxClass* cls)
{
    return cls && (cls->isDerivedFrom(OdDbText::desc()) || cls->isDerivedFrom(OdDbMText::desc()));
}

void CKrRibbonTextHeightLineEdit::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    // An object of neither class leaves the value untouched.
    if (const auto* text = OdDbText::cast(object.get()))
        value = CKrVariant(text->height());
    else if (const auto* mtext = OdDbMText::cast(object.get()))
        value = CKrVariant(mtext->textHeight());
}

void CKrRibbonTextHeightLineEdit::setControlData(CKrVariant value)
{
    const double height = value.GetDouble();
    // Written as a negation so that NaN, which fails every comparison, is refused along with 0 and
    // negative heights.
    if (!(height > 0.0))
        return;
    for (const OdDbObjectId& id : GetIdArray()) {
        OdDbObjectPtr object;
        // An object that is gone or cannot be opened for writing is passed over, and the others
        // still get the new height.
        if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
            continue;
        if (auto* text = OdDbText::cast(object.get()))
            text->setHeight(height);
        else if (auto* mtext = OdDbMText::cast(object.get()))
            mtext->setTextHeight(height);
    }
}

QWidget* CreateTextControl(CKrUIRibbonRowItem* item, QWidget* parent)
{
    // Null tells the caller that the item is not one of the text tabs' controls.
    if (!item || QString(item->GetId()).compare(QLatin1String("KrTextHeightEdit"), Qt::CaseInsensitive) != 0)
        return nullptr;
    auto* edit = new CKrRibbonTextHeightLineEdit(item->GetText(), parent);
    edit->setFixedWidth(CKrUtils::dpiScaled(120));
    edit->Update();
    return edit;
}
