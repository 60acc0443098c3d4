/*
 * Switches ribbon split buttons, or single entries in their menus, on and off by the drawing's
 * TILEMODE. The sheet buttons set their own enabled state in Update and again when a header
 * variable change names TILEMODE. The viewport button works in two steps: CreateItem stamps a kind
 * on the action for each row item, and OnShow later reads the kinds to decide which entries to
 * switch. Both routes ask the same TILEMODE test.
 */
#include "KrRibbonLayoutSplitButtons.h"
#include "KrDocumentManager.h"
#include "KrRibbonPropertyControls.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdResBuf.h"

// A null database, a missing value and an exception all count as model space, so in doubt the
// sheet commands go off.
bool KrRibbonModelLayoutActive(OdDbDatabase* database)
{
    if (!database)
        return true;
    try {
        const OdResBufPtr value = database->getSysVar(OdString("TILEMODE"));
        return !value.get() || value->getInt16() != 0;
    } catch (...) {
        CKrUtils::Lippincott();
        return true;
    }
}

CKrRibbonSheetSplitButtonImpl::CKrRibbonSheetSplitButtonImpl(QWidget* parent)
    : CKrRibbonSplitButtonImpl(parent), CKrUIControl(nullptr, true)
{
}

void CKrRibbonSheetSplitButtonImpl::Update()
{
    // Without a database the enabled state stays as it was, but the control still becomes valid.
    if (OdDbDatabase* database = GetKrDatabase())
        setEnabled(!KrRibbonModelLayoutActive(database));
    SetValid(true);
}

void CKrRibbonSheetSplitButtonImpl::headerSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    CKrUIControl::headerSysVarChanged(database, name);
    if (name == QLatin1String("TILEMODE"))
        setEnabled(!KrRibbonModelLayoutActive(const_cast<OdDbDatabase*>(database)));
}

void CKrRibbonSheetSplitButtonImpl::showEvent(QShowEvent* event)
{
    // Drops the validity that Update set, before the base class shows the button.
    Invalidate();
    CKrRibbonSplitButtonImpl::showEvent(event);
}

CKrRibbonSheetViewportSplitButtonImpl::CKrRibbonSheetViewportSplitButtonImpl(QWidget* parent,
                                                                             CKrUIRibbonSplitButton* definition)
    : CKrRibbonSheetSplitButtonImpl(parent)
{
    if (!definition)
        return;
    setText(definition->GetText());
    const int style = definition->GetButtonStyle();
    SetSplitButtonStyle(style);
    const bool large = style == 1 || style == 2;
    // The icon is fetched at the same side that setIconSize gets; styles 1 and 2 use the big size.
    const int side = (large ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize()).width();
    setIconSize(QSize(side, side));
    SetType(definition->GetBehavior());
    setIcon(definition->GetIcon(side));
}

QAction* CKrRibbonViewportTypesSplitButtonImpl::CreateItem(CKrUIRibbonRowItem* item)
{
    // Stays 2 for a null item, another item type, a missing definition or an unlisted ID.
    int kind = 2;
    if (item && item->GetType() == CKrUIRibbonItem::kCommandButton)
        if (CKrUIItemDefinition* definition = static_cast<CKrUIRibbonCommandButton*>(item)->GetDefinition()) {
            const QString id = definition->GetId();
            if (id.compare(QLatin1String("ID_-VIEWTILES_SI_II"), Qt::CaseInsensitive) == 0)
                kind = 0;
            else if (id.compare(QLatin1String("ID_-VIEWTILES_P"), Qt::CaseInsensitive) == 0)
                kind = 1;
        }
    return new CKrRibbonViewportTypesAction(item ? QString(item->GetText()) : QString(), kind, GetMenu());
}

void CKrRibbonViewportTypesSplitButtonImpl::OnShow()
{
    try {
        CKrSystemServices* services = GetKrSystemServices();
        CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        if (database.isNull())
            return;
        const bool model = KrRibbonModelLayoutActive(database.get());
        // Kind 0 is never touched. With TILEMODE 0, kinds 1 and 2 are switched on again.
        for (QAction* action : GetActionList())
            if (auto* entry = qobject_cast<CKrRibbonViewportTypesAction*>(action); entry && entry->GetKind() != 0)
                entry->setEnabled(!model);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}
