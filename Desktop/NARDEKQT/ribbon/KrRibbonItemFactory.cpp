// The row-item factory: for every item of a row definition, the widget
// class that stands for it, chosen by fixed tables of ids.
#include "KrRibbonComboBoxes.h"
#include "KrRibbonCommandControls.h"
#include "KrRibbonSpecialToggles.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonLayoutSplitButtons.h"
#include "KrRibbonTableSplitButtons.h"
#include "KrRibbonModule.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonRowItems.h"
#include "KrRibbonSliders.h"
#include "KrRibbonValueSplitButtons.h"
#include "KrHatchCommandSettings.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonToggleButtonImpl.h"
#include "KrComboControls.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIModel.h"
#include "KrUIRibbonItems.h"
#include "QtnRibbonPage.h"
#include "KrUIControls.h"
#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <map>

namespace KrRibbonFactoryLocal {
// The classes of this folder that the factory names; other parts add
// theirs with KrRegisterRibbonClass.
std::map<QString, KrRibbonClassMaker> factoryOwnClasses()
{
    // Maps a class name to a function that makes the widget, so the tables below can name a class
    // as plain text and another part can put its own maker in its place. Nothing is built until a
    // maker is called.
    std::map<QString, KrRibbonClassMaker> makers;
    makers[QStringLiteral("CKrRibbonFontSizeComboBoxImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonFontSizeComboBoxImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonSliderTransparencyImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonSliderTransparencyImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonSliderArcCircleSmoothingImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonSliderArcCircleSmoothingImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonTransparencyMethodSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonTransparencyMethodSplitButtonImpl(args.parent, args.buttonStyle);
    };
    makers[QStringLiteral("CKrRibbonSheetSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonSheetSplitButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonSheetViewportSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        // The cast gives null when the item is missing or is not a split button, and the
        // constructor then receives that null.
        return new CKrRibbonSheetViewportSplitButtonImpl(args.parent, dynamic_cast<CKrUIRibbonSplitButton*>(args.item));
    };
    makers[QStringLiteral("CKrRibbonViewportTypesSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonViewportTypesSplitButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonMergeTableCellsSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        // One class serves several table buttons; the argument, taken from factorySplitClasses,
        // tells them apart.
        return new CKrRibbonMergeTableCellsSplitButtonImpl(args.parent, args.argument);
    };
    makers[QStringLiteral("CKrRibbonFrameModeSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonFrameModeSplitButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonHPTransparencySplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonHPTransparencySplitButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonSwitchDocumentSplitButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonSwitchDocumentSplitButtonImpl(args.parent);
    };
    // These calls run while the static map in factoryClassMakers is still being initialised. They
    // must fill the map they are handed; going through KrRegisterRibbonClass would enter that
    // initialisation a second time, which C++ does not allow.
    KrAddCommandControlClasses(makers);
    KrAddSpecialToggleClasses(makers);
    return makers;
}

// The one registry that registration and creation share. It is built on first use, so another part
// may register a class early without depending on the order in which static objects are
// initialised. The reference is to the live map, and changes take effect at once.
std::map<QString, KrRibbonClassMaker>& factoryClassMakers()
{
    static std::map<QString, KrRibbonClassMaker> makers = factoryOwnClasses();
    return makers;
}

// Null when the system services are missing; the lookups below pass that on as "not found".
CKrUI* factoryFactoryUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

CKrUIGroup* factoryMainGroup()
{
    CKrUI* ui = factoryFactoryUI();
    return ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
}

// Finds a definition of group "MAIN" by id. Null stands for a missing UI, group, collection or
// definition alike, so callers need a single test.
CKrUIItemDefinition* factoryMainDefinition(const QString& id)
{
    CKrUIGroup* group = factoryMainGroup();
    CKrUIItemDefinitionCollection* definitions = group ? group->GetItemDefinitions() : nullptr;
    return definitions ? definitions->Find(CKrString(id)) : nullptr;
}

// Ignores case. The toggle maps and the class registry compare exactly, so an id in another
// spelling can match here and miss there.
bool factorySame(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Styles 1 and 2 use the big button size and any other style the small one. Style 1 thus gives the
// big width and style 4 the small one.
int factoryIconSide(int style)
{
    return (style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize()).width();
}

// The hooks of the UI manager hear of the widget and may replace or supply it.
QWidget* factoryNotifyHooks(const CKrString& id, QWidget* widget)
{
    // The widget is returned after the hooks have been called, so callers should pass on this
    // result and not the pointer they came with. A null widget is sent through as well, for an id
    // the factory has nothing for.
    if (CKrUI* ui = factoryFactoryUI())
        ui->NotifyRibbonControlCreated(id, widget);
    return widget;
}

// The widget of a registered class, else the fallback.
template <class Fallback>
QWidget* factoryMakeClass(const char* className, const KrRibbonClassArgs& args, Fallback&& fallback)
{
    // The fallback is a callable and not a finished widget, so the default is built only when no
    // maker is registered or the maker gives null.
    if (QWidget* made = KrMakeRibbonClass(QString::fromLatin1(className), args))
        return made;
    return fallback();
}

void factoryMarkDisabledOnCommand(QWidget* widget)
{
    // Does nothing for a widget that is not a CKrUIControl. A dynamic_cast is used because it can
    // cross from QWidget to a class that need not be a QObject.
    if (auto* control = dynamic_cast<CKrUIControl*>(widget))
        control->SetDisabledOnCommand(true);
}

// Palette toggles: the palette or dock widget each one shows and hides.
const std::map<CKrString, int>& factoryPaletteToggles()
{
    // The number travels as the argument of CKrRibbonDockWidgetToggleButtonImpl, which has to read
    // it the same way. Changing a number here without that class would make a button stand for
    // another palette.
    static const std::map<CKrString, int> table = {
        {CKrString("KrPropertiesCommandToggleButton"), 0},
        {CKrString("KrCommandLineCommandToggleButton"), 1},
        {CKrString("KrExternalReferencesCommandToggleButton"), 2},
        {CKrString("KrLightsCommandToggleButton"), 3},
        {CKrString("KrDesignCenterCommandToggleButton"), 4},
        {CKrString("KrParametersToggleButton"), 5},
        {CKrString("KrDrawingRecoveryManagerCommandToggleButton"), 6},
        {CKrString("KrLayerCommandToggleButton"), 7},
        {CKrString("KrSheetSetManagerToggleButton"), 8},
        {CKrString("KrBimNavigatorToggleButton"), 9},
        {CKrString("KrBimMaterialMapToggleButton"), 10},
        {CKrString("KrBimMaterialLibToggleButton"), 11},
        {CKrString("KrVersionHistoryToggleButton"), 12},
        {CKrString("KrDrawingCompareToggleButton"), 13},
        {CKrString("KrCloudStorageToggleButton"), 14},
        {CKrString("KrCommentsToggleButton"), 15},
        {CKrString("KrBimLabelLibraryToggleButton"), 16},
        {CKrString("KrBimMultiComponentToggleButton"), 17},
        {CKrString("Kr3dFindItToggleButton"), 18},
        {CKrString("KrBlockLibraryToggleButton"), 19},
        {CKrString("KrToolsPaletteToggleButton"), 20},
        {CKrString("KrBlockStructureToggleButton"), 21},
        {CKrString("KrVisualStylesToggleButton"), 22},
        {CKrString("KrNotificationsPaletteToggleButton"), 23},
        {CKrString("KrVelmAssistToggleButton"), 24},
    };
    return table;
}

const std::map<CKrString, int>& factoryMouseToggles()
{
    // Same scheme as the palette table, with the number going to CKrRibbon3DMouseToggleButtonImpl.
    static const std::map<CKrString, int> table = {
        {CKrString("Kr3DMouseDominantToggleButton"), 0},
        {CKrString("Kr3DMousePanZoomToggleButton"), 1},
        {CKrString("Kr3DMouseRotateToggleButton"), 2},
    };
    return table;
}

// Control ids whose definition carries a different id. The keys match in exact case.
// KrHatchModeAnnotative is the one hatch toggle listed here; the others use their own id and stand
// in factoryDirectHatchIds.
const QHash<QString, QString>& factoryControlAliases()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("LayerControl"), QStringLiteral("control_Layer")},
        {QStringLiteral("LayerStateControl"), QStringLiteral("control_Layer_state")},
        {QStringLiteral("KrDimensionStyleCombo"), QStringLiteral("control_DimStyle")},
        {QStringLiteral("KrLinetypeCombo"), QStringLiteral("control_LineType")},
        {QStringLiteral("KrLineWeightCombo"), QStringLiteral("control_LineWeight")},
        {QStringLiteral("KrObjectColorCombo"), QStringLiteral("control_OPTColor")},
        {QStringLiteral("KrPlotStyleCombo"), QStringLiteral("control_Plotstyle")},
        {QStringLiteral("KrTableStyleCombo"), QStringLiteral("control_TableStyle")},
        {QStringLiteral("KrTextStyleCombo"), QStringLiteral("control_TextStyle")},
        {QStringLiteral("KrParametersToggleButton"), QStringLiteral("ID_PARAMETERS")},
        {QStringLiteral("KrLayerCommandToggleButton"), QStringLiteral("ID_LAYER")},
        {QStringLiteral("KrRibbonFindTextControl"), QStringLiteral("ID_FIND")},
        {QStringLiteral("KrDgnOsnapToggleButton"), QStringLiteral("ID_DGNOSNAP")},
        {QStringLiteral("krVstaControl"), QStringLiteral("control_Macro")},
        {QStringLiteral("KrDrawingTabToggleButton"), QStringLiteral("ID_DRAWING_TABS_TOGGLE")},
        {QStringLiteral("KrMleaderStyleCombo"), QStringLiteral("control_MleaderStyle")},
        {QStringLiteral("KrVisibilityStateCombo"), QStringLiteral("control_VisibilityState")},
        {QStringLiteral("KrVisibilityElementCombo"), QStringLiteral("control_VisibilityElement")},
        {QStringLiteral("KrHatchModeAnnotative"), QStringLiteral("ID_ANNOTATIVE")},
    };
    return table;
}

// Hatch toggles whose definition is stored under the control id itself. FindControlDefinition
// looks them up in group "MAIN" without asking the contextual tab.
const QStringList& factoryDirectHatchIds()
{
    static const QStringList ids = {
        QStringLiteral("KrHatchCurrentDrawingOrigin"), QStringLiteral("KrHatchSeperateMode"),
        QStringLiteral("KrHatchAssociativeMode"),      QStringLiteral("KrHatchFindInternalRegion"),
        QStringLiteral("KrHatchAddInterSectingLines"), QStringLiteral("KrHatchSetAsDefault"),
        QStringLiteral("KrHatchScaleSheetUnit"),
    };
    return ids;
}

struct factoryCommandControl
{
    const char* id;
    const char* className;
    // Tells a class that serves several commands which one this button is for.
    int argument;
    // Passed on to factoryMarkDisabledOnCommand once the widget exists, whichever class it turned
    // out to be.
    bool disabledOnCommand;
};

// CreateCommandButton searches this from the top and stops at the first match. Within one class
// the argument is the only difference: CKrRibbonTableCellsControl is used with 0 to 16, so a new
// entry needs a number that the class knows.
const std::vector<factoryCommandControl>& factoryCommandControls()
{
    static const std::vector<factoryCommandControl> table = {
        {"ID_EDITCOMPONENT", "CKrRibbonComponentControl", 0, true},
        {"ID_SAVECOMPONENT", "CKrRibbonComponentControl", 4, true},
        {"ID_CLOSECOMPONENT", "CKrRibbonComponentControl", 5, true},
        {"ID_CLOSEPATTERN", "CKrRibbonPatternControl", -1, true},
        {"ID_ADDELEMENTS", "CKrRibbonComponentControl", 1, true},
        {"ID_REMOVEELEMENTS", "CKrRibbonComponentControl", 2, true},
        {"ID_EDITBASEPOINT", "CKrRibbonComponentControl", 3, true},
        {"ID_CLIPVIEWPORT", "CKrRibbonSheetControl", -1, false},
        {"ID_TABLEUNMERGE", "CKrRibbonTableCellsControl", 8, false},
        {"ID_TABLEROWREMOVE", "CKrRibbonTableCellsControl", 4, false},
        {"ID_TABLECOLUMNREMOVE", "CKrRibbonTableCellsControl", 5, false},
        {"ID_TABLECOLUMNINSLEFT", "CKrRibbonTableCellsControl", 0, false},
        {"ID_TABLECOLUMNINSRIGHT", "CKrRibbonTableCellsControl", 1, false},
        {"ID_TABLEROWINSABOVE", "CKrRibbonTableCellsControl", 2, false},
        {"ID_TABLEROWINSBELOW", "CKrRibbonTableCellsControl", 3, false},
        {"ID_TABLEHORIZONTALEQUALLY", "CKrRibbonTableCellsControl", 6, false},
        {"ID_TABLEVERTICALEQUALLY", "CKrRibbonTableCellsControl", 7, false},
        {"ID_TABLECELLFORMAT", "CKrRibbonTableCellsControl", 9, false},
        {"ID_EDITTABLECELL_DATALINK", "CKrRibbonTableCellsControl", 10, false},
        {"ID_EDITTABLECELL_UPDATEDATALINK", "CKrRibbonTableCellsControl", 11, false},
        {"ID_TABLECUSTOMLIST", "CKrRibbonTableCellsControl", 12, false},
        {"ID_MATCHCELLPROPERTIES", "CKrRibbonTableCellsControl", 13, false},
        {"ID_EDITTABLECELL_INSERTBLOCK", "CKrRibbonTableCellsControl", 14, false},
        {"ID_EDITTABLECELL_MANAGE", "CKrRibbonTableCellsControl", 15, false},
        {"ID_EDITTABLECELL_INSERTFIELD", "CKrRibbonTableCellsControl", 16, false},
        {"ID_RUNMACRO", "CKrRibbonVSTAComponentControl", 0, true},
        {"ID_RECORDMACRO", "CKrRibbonVSTAComponentControl", 2, true},
        {"ID_STOPMACRO", "CKrRibbonVSTAComponentControl", 3, true},
        {"ID_DELETEMACRO", "CKrRibbonVSTAComponentControl", 1, true},
        {"ID_LAUNCHEDITOR", "CKrRibbonVSTAComponentControl", 4, true},
        {"ID_WINDOWS_CASCADE", "CKrRibbonWindowComponentControl", -1, true},
        {"ID_WINDOWS_TILE_HORZ", "CKrRibbonWindowComponentControl", -1, true},
        {"ID_WINDOWS_TILE_VERT", "CKrRibbonWindowComponentControl", -1, true},
        {"ID_AUTOARRANGE", "CKrRibbonQdDimensionFeaturesControl", 0, false},
        {"ID_AUTODIMENSION", "CKrRibbonQdDimensionFeaturesControl", 1, false},
        {"ID_CUSTOMBLOCK_VISIBILITY_STATES", "CKrRibbonComponentControl", 6, false},
        {"ID_CUSTOMBLOCK_SHOW", "CKrRibbonComponentControl", 9, false},
        {"ID_CUSTOMBLOCK_VISIBILITYSELECT", "CKrRibbonComponentControl", 7, false},
        {"ID_CUSTOMBLOCK_HIDE", "CKrRibbonComponentControl", 8, false},
        {"ID_CUSTOMBLOCK_VISIBILITY_MODE", "CKrRibbonComponentControl", 10, false},
        {"ID_RIBBON_TAB_CLOSE", "CKrRibbonTabCloseControl", -1, false},
    };
    return table;
}

struct factorySplitClass
{
    // Compared with the item's UID and not with a control id, because a split button is picked by
    // the element of the ribbon it comes from.
    const char* uid;
    const char* className;
    int argument;
};

// UIDs that get a special class; any other split button becomes a plain one. Four entries share
// the merge-cells class and differ by argument, so "RSB_66" makes it with 0 and
// "RSB_TABLECELLLOCKING" with 3.
const std::vector<factorySplitClass>& factorySplitClasses()
{
    static const std::vector<factorySplitClass> table = {
        {"RSB_66", "CKrRibbonMergeTableCellsSplitButtonImpl", 0},
        {"RSB_TABLEDATA", "CKrRibbonMergeTableCellsSplitButtonImpl", 1},
        {"RSB_TABLEFORMULA", "CKrRibbonMergeTableCellsSplitButtonImpl", 2},
        {"RSB_TABLEAUTOFORMULA", "CKrRibbonMergeTableCellsSplitButtonImpl", 4},
        {"RSB_61", "CKrRibbonViewportTypesSplitButtonImpl", -1},
        {"RSB_ALGINHORZVERT", "CKrRibbonSheetSplitButtonImpl", -1},
        {"RSB_TABLECELLLOCKING", "CKrRibbonMergeTableCellsSplitButtonImpl", 3},
    };
    return table;
}

// The entries of a split-button definition: command items and separators.
void factoryFillSplitButton(CKrRibbonSplitButtonBaseImpl* button, CKrUIRibbonSplitButton* item)
{
    // The collection may be null, which the loop condition checks, and the button then stays
    // without entries. The live row and the preview row both fill their buttons here, so their
    // menus match.
    CKrUIRibbonRowItemCollection* children = item->GetItems();
    for (unsigned i = 0; children && i < children->GetCount(); ++i) {
        CKrUIRibbonRowItem* child = children->GetAt(i);
        if (!child)
            continue;
        // The type test is what makes the static_cast valid. Any child that is not a command
        // button, whatever its type, becomes a separator.
        if (child->GetType() == CKrUIRibbonItem::kCommandButton)
            button->AddDefinitionItem(static_cast<CKrUIRibbonCommandButton*>(child));
        else
            button->AddSeparator();
    }
}

// An entry of a definition of group "MAIN": its icon, label, command and help.
bool factoryAddDefinitionEntry(CKrRibbonSplitButtonBaseImpl* button, const char* id, int side)
{
    CKrUIItemDefinition* definition = factoryMainDefinition(QString::fromLatin1(id));
    // A missing definition adds nothing and gives false. The callers ignore the result, so a menu
    // simply comes out shorter.
    if (!definition)
        return false;
    button->AddItem(definition->GetIcon(side), definition->GetName(), definition->GetCommand(),
                    definition->GetDescription());
    return true;
}

// The split button of a row: the live one unless another part registered a
// special one under the class name.
CKrRibbonSplitButtonImpl* factoryMakeSplitButton(const char* className, const KrRibbonClassArgs& args)
{
    // A null class name means that no special class is wanted and skips the registry.
    QWidget* made = className ? KrMakeRibbonClass(QString::fromLatin1(className), args) : nullptr;
    if (auto* split = qobject_cast<CKrRibbonSplitButtonImpl*>(made))
        return split;
    // A maker may have built some other kind of widget. It is deleted here, as nobody else holds
    // it, and a plain split button takes its place; deleting null does nothing. The result is
    // therefore never null.
    delete made;
    return new CKrRibbonSplitButtonImpl(args.parent);
}
} // namespace KrRibbonFactoryLocal

using namespace KrRibbonFactoryLocal;

// A later registration replaces an earlier one of the same name, including the built-in classes.
// An empty maker removes the name, after which callers get null and use their own fallback.
void KrRegisterRibbonClass(const QString& className, KrRibbonClassMaker maker)
{
    if (maker)
        factoryClassMakers()[className] = std::move(maker);
    else
        factoryClassMakers().erase(className);
}

// The name has to match exactly. Null means either that the class is unknown or that its maker
// declined, and callers treat both the same way.
QWidget* KrMakeRibbonClass(const QString& className, const KrRibbonClassArgs& args)
{
    const auto found = factoryClassMakers().find(className);
    return found != factoryClassMakers().end() ? found->second(args) : nullptr;
}

// Looks for the definition of a control id in three places, in a fixed order: the alias table, the
// hatch toggles stored under their own id, then the contextual tab. Live and preview rows share
// it, so both show the same label and icon source.
CKrUIItemDefinition* FindControlDefinition(const CKrString& controlId)
{
    CKrUIGroup* group = factoryMainGroup();
    // The contextual tab keeps definitions of its own: asked with or without
    // a group "MAIN".
    CKrUIItemDefinitionCollection* definitions = group ? group->GetItemDefinitions() : nullptr;
    const QString id = controlId;
    const auto alias = factoryControlAliases().find(id);
    // An alias ends the search. If its definition is missing the answer is null, and the
    // contextual tab is not asked.
    if (alias != factoryControlAliases().end())
        return definitions ? definitions->Find(CKrString(alias.value())) : nullptr;
    if (factoryDirectHatchIds().contains(id))
        return definitions ? definitions->Find(controlId) : nullptr;
    return CKrRibbonContextualTab::Get().FindDefinition(group, controlId);
}

// --- the live row's creators ----------------------------------------------------------------------

QWidget* CKrRibbonRowImpl::CreateCommandButton(CKrUIRibbonCommandButton* item)
{
    // Hidden items and items without a definition give no widget, so the code below can use the
    // definition freely.
    if (!item || item->IsHidden() || !item->GetDefinition())
        return nullptr;
    CKrUIItemDefinition* definition = item->GetDefinition();
    const QString id = definition->GetId();
    KrRibbonClassArgs args;
    args.item = item;
    args.definition = definition;
    QWidget* widget = nullptr;
    bool disabledOnCommand = false;
    // The class is chosen by the id of the definition, not by the item's own id. The flag is taken
    // over even when the class is not registered, so it also applies to the widget made further
    // down.
    for (const factoryCommandControl& control : factoryCommandControls())
        if (factorySame(id, control.id)) {
            args.argument = control.argument;
            widget = KrMakeRibbonClass(QString::fromLatin1(control.className), args);
            disabledOnCommand = control.disabledOnCommand;
            break;
        }
    // Three sources are tried in order: the class from the table, the contextual tab, and finally
    // the plain command button, which always yields a widget.
    if (!widget)
        widget = CKrRibbonContextualTab::Get().CreateCommandButton(item);
    if (!widget)
        widget = new CKrRibbonCommandButtonImpl(nullptr, item);
    if (disabledOnCommand)
        factoryMarkDisabledOnCommand(widget);
    // Runs for each command button and does nothing for ids outside the hatch table. It has to
    // wait until the final widget is known, since it registers and connects that very object.
    SetUpHatchCommandButton(item, id, widget);
    const QString text = item->GetText();
    // Only an item with a text of its own changes the label and the enabled state; otherwise the
    // widget keeps what it was built with. The parsed label is shown, and not the raw text with
    // its prefix.
    if (!text.isEmpty()) {
        CKrString label;
        bool disabled = false;
        bool checked = false;
        ParseMenuLabelPrefix(item->GetText(), label, disabled, checked);
        widget->setEnabled(!disabled);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(label);
    }
    // The name is set before the hooks are called, so a hook can already tell the widget by it.
    widget->setObjectName(KrUIRibbonItemName(item));
    return factoryNotifyHooks(definition->GetId(), widget);
}

QWidget* CKrRibbonRowImpl::CreateSplitButton(CKrUIRibbonSplitButton* item)
{
    if (!item)
        return nullptr;
    const QString uid = item->GetUID();
    KrRibbonClassArgs args;
    args.item = item;
    // This UID has a path of its own: the maker gets the item through the arguments, the entries
    // are filled in, and the button is returned without the text, style and hook steps that follow
    // for the others.
    if (factorySame(uid, "RBNU_191_669CF")) {
        CKrRibbonSplitButtonImpl* button = factoryMakeSplitButton("CKrRibbonSheetViewportSplitButtonImpl", args);
        factoryMarkDisabledOnCommand(button);
        factoryFillSplitButton(button, item);
        return button;
    }
    // Stays null when the UID is not in the table, which makes factoryMakeSplitButton return a
    // plain button.
    const char* className = nullptr;
    for (const factorySplitClass& special : factorySplitClasses())
        if (factorySame(uid, special.uid)) {
            className = special.className;
            args.argument = special.argument;
            break;
        }
    CKrRibbonSplitButtonImpl* button = factoryMakeSplitButton(className, args);
    button->setObjectName(KrUIRibbonItemName(item));
    button->setText(item->GetText());
    button->SetSplitButtonStyle(item->GetButtonStyle());
    button->SetType(item->GetBehavior());
    button->SetListStyle(item->GetListType());
    const int style = item->GetButtonStyle();
    // Only styles 1 to 4 show an icon. With style 1 it is asked for in the big size, with style 3
    // in the small one.
    if (style >= 1 && style <= 4)
        button->setIcon(item->GetIcon(factoryIconSide(style)));
    factoryFillSplitButton(button, item);
    return factoryNotifyHooks(item->GetUID(), button);
}

// Ids that need a hand-made widget come first, each with its own branch. Any other id is resolved
// through FindControlDefinition, and the definition makes the control.
QWidget* CKrRibbonRowImpl::CreateControl(const CKrString& controlId, const CKrString& text)
{
    const QString id = controlId;
    const int large = CKrUtils::GetRibbonBigButtonSize().width();
    const int small = CKrUtils::GetRibbonSmallButtonSize().width();
    if (factorySame(id, "KrEXPORTEPLOTFORMATSplitDropDown")) {
        auto* button = new CKrRibbonSplitButtonImpl;
        button->setText(text);
        button->SetSplitButtonStyle(4);
        button->SetType(3);
        factoryAddDefinitionEntry(button, "ID_EXPORTPDF", large);
        return button;
    }
    if (factorySame(id, "KrRibbonFindTextControl")) {
        CKrUIItemDefinition* definition = FindControlDefinition(controlId);
        // Without a definition there is nothing to show, but the hooks are still asked for this
        // id.
        if (!definition)
            return factoryNotifyHooks(controlId, nullptr);
        auto* toggle = new CKrRibbonToggleButtonImpl;
        toggle->setText(definition->GetName());
        toggle->SetControlId(controlId);
        toggle->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
        toggle->SetCommand(definition->GetCommand());
        toggle->SetHelpText(definition->GetDescription());
        return toggle;
    }
    if (factorySame(id, "KrNamedViewControl")) {
        auto* button = new CKrRibbonSplitButtonImpl;
        button->setText(text);
        button->SetSplitButtonStyle(1);
        button->SetType(3);
        // The arrays give the menu order: six straight views, a separator, then four corner views.
        // Entries without a definition are left out one by one.
        for (const char* view : {"ID_-VIEW_TOP", "ID_-VIEW_BOTTOM", "ID_-VIEW_LEFT", "ID_-VIEW_RIGHT",
                                 "ID_-VIEW_FRONT", "ID_-VIEW_BACK"})
            factoryAddDefinitionEntry(button, view, small);
        button->AddSeparator();
        for (const char* view : {"ID_-VIEW_SWISO", "ID_-VIEW_SEISO", "ID_-VIEW_NEISO", "ID_-VIEW_NWISO"})
            factoryAddDefinitionEntry(button, view, small);
        return button;
    }
    if (factorySame(id, "KrOpenDrawingsList")) {
        KrRibbonClassArgs args;
        args.parent = this;
        // The control id and the parent go along in the arguments, so a maker registered for this
        // class can use both.
        args.controlId = controlId;
        CKrRibbonSplitButtonImpl* button = factoryMakeSplitButton("CKrRibbonSwitchDocumentSplitButtonImpl", args);
        button->setText(text);
        // When the definition exists its name replaces the text set just above, which serves only
        // as the fallback label.
        if (CKrUIItemDefinition* definition = factoryMainDefinition(QStringLiteral("menu_MOD"))) {
            button->setText(definition->GetName());
            button->SetHelpText(definition->GetDescription());
        }
        button->SetSplitButtonStyle(1);
        button->setIcon(CKrUtils::GetIcon(82, large, false));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // In this mode Qt splits the button: the arrow opens the menu, while a press on the face
        // triggers the button itself.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        return button;
    }
    if (factorySame(id, "KrTFontSizeCombo")) {
        KrRibbonClassArgs args;
        args.controlId = controlId;
        // The lambda supplies a plain unit combo if the font size class has been removed from the
        // registry, so the tool tip below always has a widget to go to.
        QWidget* combo = factoryMakeClass("CKrRibbonFontSizeComboBoxImpl", args, [] { return new CKrQtUnitComboBox(0, 0); });
        combo->setToolTip(text);
        return combo;
    }
    if (factorySame(id, "KrNamedUcsCombo")) {
        auto* combo = new CKrCCSComboBox(nullptr);
        combo->setToolTip(text);
        return combo;
    }
    if (factorySame(id, "KrTransparencySlider") || factorySame(id, "KrArcCircleSmoothingSpinner")) {
        KrRibbonClassArgs args;
        args.parent = this;
        args.controlId = controlId;
        // The slider and the spinner share this branch; the flag picks the class, its fallback and
        // the field widths.
        const bool transparency = factorySame(id, "KrTransparencySlider");
        QWidget* made =
            KrMakeRibbonClass(QString::fromLatin1(transparency ? "CKrRibbonSliderTransparencyImpl"
                                                               : "CKrRibbonSliderArcCircleSmoothingImpl"),
                              args);
        auto* slider = qobject_cast<CKrRibbonSliderBaseImpl*>(made);
        // A replacement maker may return a widget that is not a slider. The code below needs the
        // value field, so such a widget is deleted and the built-in class used instead.
        if (!slider) {
            delete made;
            // The cast gives both arms of the conditional a common type; two pointers to sibling
            // classes would not compile here.
            slider = transparency ? static_cast<CKrRibbonSliderBaseImpl*>(new CKrRibbonSliderTransparencyImpl(this))
                                  : new CKrRibbonSliderArcCircleSmoothingImpl(this);
        }
        QLineEdit* field = slider->GetValueField();
        // For transparency both limits are 25 scaled pixels, so the width is fixed. The smoothing
        // field may grow from 20 to 50.
        field->setMinimumSize(CKrUtils::dpiScaled(transparency ? 25 : 20), CKrUtils::dpiScaled(20));
        field->setMaximumSize(CKrUtils::dpiScaled(transparency ? 25 : 50), CKrUtils::dpiScaled(25));
        slider->SetLabelText(text);
        return slider;
    }
    QWidget* widget = nullptr;
    if (CKrUIItemDefinition* definition = FindControlDefinition(controlId)) {
        widget = qobject_cast<QWidget*>(definition->CreateControl(nullptr));
        if (!widget)
            return nullptr;
        const QString definitionId = definition->GetId();
        // Width before scaling: 187 for the two layer lists, 180 for the visibility state and 150
        // for the rest. It is set as minimum and maximum, so the row layout cannot stretch the
        // control.
        int width = 150;
        if (factorySame(definitionId, "control_Layer") || factorySame(definitionId, "control_Layer_state"))
            width = 187;
        else if (factorySame(definitionId, "control_VisibilityState"))
            width = 180;
        widget->setMinimumWidth(CKrUtils::dpiScaled(width));
        widget->setMaximumWidth(CKrUtils::dpiScaled(width));
    }
    // Reached with a null widget when no definition was found, which gives the hooks the chance to
    // provide a control for an id unknown here.
    return factoryNotifyHooks(controlId, widget);
}

// Two ids are in play: the item's id only says that this is a label, and its UID names the
// definition in group "MAIN" that supplies the icon and the tool tip.
QWidget* CKrRibbonRowImpl::CreateLabel(CKrUIRibbonRowItem* item)
{
    if (!item || !factorySame(item->GetId(), "KrRibbonLabel"))
        return nullptr;
    CKrUIItemDefinition* definition = factoryMainDefinition(item->GetUID());
    if (!definition)
        return nullptr;
    auto* label = new CKrRibbonLabelImpl(this, true);
    label->setToolTip(definition->GetDescription());
    label->SetIcon(definition->GetIcon(20));
    const int small = CKrUtils::GetRibbonSmallButtonSize().width();
    // The label is the small button width plus 4 scaled pixels. With a small button of 16 and no
    // scaling that is 20, and the hatch gap icon gets half as much again, 30. The height stays at
    // the small size.
    int width = small + CKrUtils::dpiScaled(4);
    if (factorySame(item->GetUID(), "ID_HatchGapIcon"))
        width += width / 2;
    label->setFixedSize(width, small);
    return label;
}

// Picks the class in stages: three fixed ids, the palette table, the mouse table, and then a last
// branch for dialogs, system variables, the contextual tab and plain toggles. Only that last
// branch binds a definition and does the hatch set-up.
QWidget* CKrRibbonRowImpl::CreateToggleButton(CKrUIRibbonToggleButton* item)
{
    if (!item)
        return nullptr;
    const CKrString controlId = item->GetId();
    const QString id = controlId;
    KrRibbonClassArgs args;
    args.item = item;
    args.controlId = controlId;
    args.buttonStyle = item->GetButtonStyle();
    QWidget* widget = nullptr;
    // The fallback for the classes looked up by name: a plain toggle that still carries the
    // control id and the style. It captures local variables by reference, so it must not be kept
    // beyond this call.
    const auto plainToggle = [&] {
        auto* toggle = new CKrRibbonToggleButtonImpl(this);
        toggle->SetControlId(controlId);
        // The qualified name calls the base class version directly, even if a derived class has
        // one of its own.
        toggle->CKrRibbonButtonBaseImpl::SetButtonStyle(item->GetButtonStyle());
        return toggle;
    };
    // Both lookups are made up front and compare in exact case, as do the id tests below. An id in
    // another spelling falls through to the last branch.
    const auto palette = factoryPaletteToggles().find(controlId);
    const auto mouse = factoryMouseToggles().find(controlId);
    if (id == QLatin1String("KrGroupSelectionToggleButton")) {
        widget = factoryMakeClass("CKrGroupSelectionToggleButton", args, plainToggle);
    } else if (id == QLatin1String("KrUOSNAPDataBoundToogleButton")) {
        widget = factoryMakeClass("CKrRibbonUnderlayEntitySnapModeToggleButtonImpl", args, plainToggle);
    } else if (id == QLatin1String("KrRibbonBVisibilityStateToggleButton")) {
        widget = factoryMakeClass("CKrRibbonBVisibilityStateToggleButtonImpl", args, plainToggle);
    } else if (palette != factoryPaletteToggles().end()) {
        // The table's number becomes the argument, so one class can serve all palettes.
        args.argument = palette->second;
        widget = factoryMakeClass("CKrRibbonDockWidgetToggleButtonImpl", args, plainToggle);
    } else if (mouse != factoryMouseToggles().end()) {
        args.argument = mouse->second;
        widget = factoryMakeClass("CKrRibbon3DMouseToggleButtonImpl", args, plainToggle);
    } else {
        // Gives null for any id but the drawing tab toggle, and the search then goes on.
        widget = CreateDialogToggleButton(item);
        if (!widget) {
            // A toggle tied to a system variable, with one command string for switching on and
            // another for switching off.
            struct VariableToggle
            {
                const char* id;
                const char* variable;
                const char* on;
                const char* off;
            };
            static const VariableToggle variables[] = {
                {"KrBimCalloutSymbolToggleButton", "BIMCALLOUTSONOFF", "^C^C_BIMCALLOUTS", "^C^C_HIDEBIMCALLOUTS"},
                {"KrBimClippingBoxToggleButton", "BIMCLIPPINGBOXONOFF", "^C^C_BIMCLIPPINGBOX",
                 "^C^C_HIDEBIMCLIPPINGBOX"},
                {"KrBimBuildingPositionToggleButton", "BIMBUILDINGPOSVISIBILITY", "^C^C_BIMBUILDINGPOSVISIBILITY 1",
                 "^C^C_BIMBUILDINGPOSVISIBILITY 0"},
                // Down while the active drawing's action recorder records.
                {"KrActionRecorderToggleButton", "ACTRECORDERSTATE", "^C^C_ACTRECORD", "^C^C_ACTSTOP"},
            };
            bool variableId = false;
            for (const VariableToggle& toggle : variables)
                if (id == QLatin1String(toggle.id)) {
                    variableId = true;
                    // The toggle is made only when the variable is known. A ribbon may name it
                    // while the part that defines the variable is not there.
                    if (KrRibbonSysVarExists(OdString(toggle.variable)))
                        widget = new CKrSysVarRibbonToggleButton(this, OdString(toggle.variable),
                                                                 CKrString(QString::fromLatin1(toggle.on)),
                                                                 CKrString(QString::fromLatin1(toggle.off)));
                    break;
                }
            // An id from the table whose variable is missing gives no button at all. Without this
            // return it would go on to the plain toggle below and appear as a button with nothing
            // behind it.
            if (variableId && !widget)
                return nullptr;
            // The same command string is given for both states, so the two directions do not
            // differ in what they send.
            if (!widget && id == QLatin1String("KrViewNavigatorToggleButton"))
                widget = new CKrViewNavigatorRibbonToggleButton(this, CKrString("^C^C_VIEWNAVIGATOR _T"),
                                                                 CKrString("^C^C_VIEWNAVIGATOR _T"));
            // The contextual tab is asked before the plain toggle is made, so its special toggles
            // win. After the next step the widget is never null.
            if (!widget)
                widget = CKrRibbonContextualTab::Get().CreateToggleButton(item);
            if (!widget)
                widget = new CKrRibbonToggleButtonImpl(this);
            // Not every widget made above has to be a ribbon item, hence the cast with its test.
            if (auto* face = dynamic_cast<CKrRibbonItem*>(widget))
                face->SetId(KrUIRibbonItemName(item));
            // Called for each toggle that gets here. An id that is not a hatch toggle leaves it
            // unchanged.
            SetUpHatchToggle(item, widget);
            if (auto* toggle = qobject_cast<CKrRibbonToggleButtonImpl*>(widget)) {
                toggle->setText(item->GetText());
                toggle->SetControlId(controlId);
                toggle->CKrRibbonButtonBaseImpl::SetButtonStyle(item->GetButtonStyle());
                CKrUIItemDefinition* definition = FindControlDefinition(controlId);
                // When the control id leads to no definition, the item's own reference is tried:
                // first in the group the item belongs to, then in the main group. An item without
                // a reference goes without a definition.
                if (!definition && !QString(item->GetDefinitionRef()).isEmpty()) {
                    CKrUIGroup* own = item->GetGroup();
                    CKrUIItemDefinitionCollection* definitions = own ? own->GetItemDefinitions() : nullptr;
                    definition = definitions ? definitions->Find(item->GetDefinitionRef()) : nullptr;
                    CKrUI* ui = factoryFactoryUI();
                    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
                    // The comparison with the item's own group saves a second search of the same
                    // collection.
                    if (!definition && main && main != own && main->GetItemDefinitions())
                        definition = main->GetItemDefinitions()->Find(item->GetDefinitionRef());
                }
                toggle->BindDefinition(definition);
            }
        }
    }
    // Each branch above ends in a fallback that makes a widget, or has already returned, so the
    // pointer can be used without a test.
    widget->setObjectName(KrUIRibbonItemName(item));
    return factoryNotifyHooks(controlId, widget);
}

// Handles one id, compared in exact case, and gives null for any other, which tells
// CreateToggleButton to go on looking.
QWidget* CKrRibbonRowImpl::CreateDialogToggleButton(CKrUIRibbonToggleButton* item)
{
    if (!item || QString(item->GetId()) != QLatin1String("KrDrawingTabToggleButton"))
        return nullptr;
    KrRibbonClassArgs args;
    args.parent = this;
    args.item = item;
    args.controlId = item->GetId();
    args.argument = 1;
    args.buttonStyle = item->GetButtonStyle();
    QWidget* widget = factoryMakeClass("CKrRibbonDialogToggleButtonImpl", args, [this] { return new CKrRibbonToggleButtonImpl(this); });
    // A registered class that is not one of our toggles is returned as it was made, without text,
    // id or definition.
    if (auto* toggle = qobject_cast<CKrRibbonToggleButtonImpl*>(widget)) {
        toggle->setText(item->GetText());
        toggle->SetControlId(item->GetId());
        toggle->CKrRibbonButtonBaseImpl::SetButtonStyle(item->GetButtonStyle());
        toggle->BindDefinition(FindControlDefinition(item->GetId()));
    }
    return widget;
}

// The button takes its command, help and icon from the definition, so without one there is nothing
// it could do and no widget is made.
QWidget* CKrRibbonRowImpl::CreateButton(CKrUIRibbonButton* item)
{
    if (!item)
        return nullptr;
    CKrUIItemDefinition* definition = FindControlDefinition(item->GetId());
    if (!definition)
        return nullptr;
    auto* button = new CKrRibbonButtonImpl;
    button->setText(item->GetText());
    button->SetControlId(item->GetId());
    button->CKrRibbonButtonBaseImpl::SetButtonStyle(item->GetButtonStyle());
    button->setObjectName(KrUIRibbonItemName(item));
    button->SetCommand(definition->GetCommand());
    button->SetHelpText(definition->GetDescription());
    button->setIcon(definition->GetIcon(CKrUtils::GetRibbonBigButtonSize().width()));
    return button;
}

// Each known drop-down gets its entries here or from a special class; an unknown id ends in the
// plain button at the bottom. The icon size follows the button style throughout.
QWidget* CKrRibbonRowImpl::CreateDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item)
{
    if (!item)
        return nullptr;
    const QString id = item->GetId();
    const int style = item->GetButtonStyle();
    const int side = factoryIconSide(style);
    KrRibbonClassArgs args;
    args.item = item;
    args.controlId = item->GetId();
    args.buttonStyle = style;
    // The set-up that the known drop-downs share. It returns the button it was given, so that it
    // can be wrapped around the call that makes it.
    const auto common = [&](CKrRibbonSplitButtonImpl* button) {
        button->setText(item->GetText());
        button->SetSplitButtonStyle(style);
        button->SetListStyle(item->GetListType());
        button->SetType(3);
        return button;
    };
    // The translation context is a fixed name and has to stay the same as in the translation
    // files, otherwise the labels appear untranslated. The preview row uses the same context.
    const auto translated = [](const char* text) {
        return QCoreApplication::translate("CKrRibbonRowImpl", text);
    };
    if (factorySame(id, "KrATTMODEDataBoundDropDown")) {
        CKrRibbonSplitButtonImpl* button = common(new CKrRibbonSplitButtonImpl);
        // Three entries in a fixed order. The preview takes its icon from the first of them, so
        // the two should be changed together.
        for (const char* entry : {"ID_DISPLAYBLOCKATTRIBUTES_N_ICON", "ID_DISPLAYBLOCKATTRIBUTES_OFF_ICON",
                                  "ID_DISPLAYBLOCKATTRIBUTES_ON_ICON"})
            factoryAddDefinitionEntry(button, entry, side);
        return button;
    }
    if (factorySame(id, "KrUCSICONDataBoundDropDown")) {
        CKrRibbonSplitButtonImpl* button = common(new CKrRibbonSplitButtonImpl);
        // The definition serves only for the icon that the three entries share. Without it the
        // menu stays empty.
        if (CKrUIItemDefinition* definition = factoryMainDefinition(QStringLiteral("ID_CCS"))) {
            const QIcon icon = definition->GetIcon(side);
            button->AddItem(icon, translated("Origin"), QStringLiteral("^C^C_CSICON") + QStringLiteral(" _OR"), QString());
            button->AddItem(icon, translated("OFF"), QStringLiteral("^C^C_CSICON") + QStringLiteral(" _OFF"), QString());
            button->AddItem(icon, translated("ON"), QStringLiteral("^C^C_CSICON") + QStringLiteral(" _ON"), QString());
        }
        return button;
    }
    if (factorySame(id, "KrFrameDataBoundDropDown")) {
        CKrRibbonSplitButtonImpl* button = common(new CKrRibbonSplitButtonImpl);
        // Icon and value rise together: icon 83 goes with FRAME 0, 84 with 1 and 85 with 2.
        button->AddItem(CKrUtils::GetIcon(83, side, false), translated("Hide Frames"),
                        QStringLiteral("^C^C_FRAME") + QStringLiteral(" 0"), QString());
        button->AddItem(CKrUtils::GetIcon(84, side, false), translated("Display and plot frames"),
                        QStringLiteral("^C^C_FRAME") + QStringLiteral(" 1"), QString());
        button->AddItem(CKrUtils::GetIcon(85, side, false), translated("Display but don't plot frames"),
                        QStringLiteral("^C^C_FRAME") + QStringLiteral(" 2"), QString());
        return button;
    }
    // Both frame drop-downs use one class; it can tell them apart by the control id or the item in
    // the arguments.
    if (factorySame(id, "KrPDFFrameDataBoundDropDown") || factorySame(id, "KrDGNFrameDataBoundDropDown"))
        return common(factoryMakeSplitButton("CKrRibbonFrameModeSplitButtonImpl", args));
    if (factorySame(id, "KrUOSNAPDataBoundDropDown")) {
        CKrRibbonSplitButtonImpl* button = common(new CKrRibbonSplitButtonImpl);
        button->AddItem(CKrUtils::GetIcon(86, side, false), translated("Snap to Underlays OFF"),
                        QStringLiteral("^C^C_UOSNAP") + QStringLiteral(" 0"), QString());
        button->AddItem(CKrUtils::GetIcon(87, side, false), translated("Snap to Underlays ON"),
                        QStringLiteral("^C^C_UOSNAP") + QStringLiteral(" 1"), QString());
        return button;
    }
    if (factorySame(id, "KrTransparencyMethodSplitDropDown"))
        return common(factoryMakeSplitButton("CKrRibbonTransparencyMethodSplitButtonImpl", args));
    if (factorySame(id, "KrHatchTransparencySplitDropDown")) {
        CKrRibbonSplitButtonImpl* button = common(factoryMakeSplitButton("CKrRibbonHPTransparencySplitButtonImpl", args));
        // Registered under a number like the controls of CreateHatchControl, so the hatch settings
        // can reach this button although it is made here.
        HatchCommandSettings::getHCS()->RegisterControl(27, button);
        return button;
    }
    // An id without a branch of its own still gives a button with text and style but no entries.
    // This is the one path of the function that calls the hooks, which can see the button before
    // it goes into the row.
    auto* button = new CKrRibbonSplitButtonImpl;
    button->setText(item->GetText());
    button->SetSplitButtonStyle(style);
    button->SetListStyle(item->GetListType());
    button->setToolTip(item->GetText());
    return factoryNotifyHooks(item->GetId(), button);
}

QWidget* CKrRibbonRowImpl::CreateRowPanel(CKrUIRibbonRowPanel* item, Qtitan::RibbonGroup* group)
{
    if (!item)
        return nullptr;
    auto* panel = new CKrRibbonRowPanelImpl;
    // The last argument is false for the live row and true for the preview row, which builds its
    // panels from the same definition.
    panel->BuildFromDefinition(item, group, false);
    panel->setObjectName(KrUIRibbonItemName(item));
    return panel;
}

// --- the preview row's creators -------------------------------------------------------------------
// Look-alikes for the customization editor: they show what the live row
// would show and never run anything.

namespace KrRibbonFactoryLocal {
// Toggles whose preview shows the label and icon of a definition of group
// "MAIN" (matched exactly).
const QHash<QString, QString>& factoryPreviewToggleDefinitions()
{
    // For these ids the preview uses this table and does not ask FindControlDefinition. Where an
    // id is also an alias, as with KrLayerCommandToggleButton, both lead to the same definition.
    static const QHash<QString, QString> table = {
        {QStringLiteral("KrPropertiesCommandToggleButton"), QStringLiteral("ID_PROPERTIES_TOGGLE")},
        {QStringLiteral("KrCommandLineCommandToggleButton"), QStringLiteral("ID_CmdLine")},
        {QStringLiteral("KrExternalReferencesCommandToggleButton"), QStringLiteral("ID_REFERENCES_II")},
        {QStringLiteral("KrDesignCenterCommandToggleButton"), QStringLiteral("ID_DESIGNRESOURCES_TOGGLE")},
        {QStringLiteral("Kr3dFindItToggleButton"), QStringLiteral("ID_3DFINDIT")},
        {QStringLiteral("KrBlockLibraryToggleButton"), QStringLiteral("ID_BLOCKLIBRARY")},
        {QStringLiteral("KrDrawingRecoveryManagerCommandToggleButton"), QStringLiteral("ID_DRAWINGRECOVERY_TOGGLE")},
        {QStringLiteral("KrLightsCommandToggleButton"), QStringLiteral("ID_LightList")},
        {QStringLiteral("KrParametersToggleButton"), QStringLiteral("ID_PARAMETERS")},
        {QStringLiteral("Kr3DMouseDominantToggleButton"), QStringLiteral("ID_3DM_DOMINANT")},
        {QStringLiteral("Kr3DMousePanZoomToggleButton"), QStringLiteral("ID_3DM_PANZOOM")},
        {QStringLiteral("Kr3DMouseRotateToggleButton"), QStringLiteral("ID_3DM_ROTATE")},
        {QStringLiteral("KrUOSNAPDataBoundToogleButton"), QStringLiteral("ID_PDF_UNDERLAY_SNAPMODE")},
        {QStringLiteral("KrLayerCommandToggleButton"), QStringLiteral("ID_LAYER")},
        {QStringLiteral("KrSheetSetManagerToggleButton"), QStringLiteral("ID_SHEETSETMANAGER")},
        {QStringLiteral("KrDrawingCompareToggleButton"), QStringLiteral("ID_DRAWINGCOMPARE")},
        {QStringLiteral("KrBimNavigatorToggleButton"), QStringLiteral("ID_BIM_NAVIGATOR")},
        {QStringLiteral("KrBimMaterialMapToggleButton"), QStringLiteral("ID_BIM_MATERIAL_MAP")},
        {QStringLiteral("KrBimMaterialLibToggleButton"), QStringLiteral("ID_BIM_MATERIAL_LIB")},
        {QStringLiteral("KrVersionHistoryToggleButton"), QStringLiteral("ID_VERSIONHISTORY")},
        {QStringLiteral("KrBimLabelLibraryToggleButton"), QStringLiteral("ID_BIMLABELLIBRARY")},
        {QStringLiteral("KrBimMultiComponentToggleButton"), QStringLiteral("ID_BIMMULTICOMPONENT")},
        {QStringLiteral("KrNotificationsPaletteToggleButton"), QStringLiteral("ID_NOTIFICATIONSPALETTE")},
        {QStringLiteral("KrVelmAssistToggleButton"), QStringLiteral("ID_VELMASSISTPALETTE")},
    };
    return table;
}

// A split-button look-alike that shows one definition of group "MAIN" (its
// label and toolbar-size icon), else the text.
CKrRibbonSplitButtonPreviewImpl* factoryPreviewDefinitionSplit(QWidget* parent, const char* id, const QString& text,
                                                               int style)
{
    auto* button = new CKrRibbonSplitButtonPreviewImpl(parent);
    button->SetSplitButtonStyle(style);
    button->SetType(3);
    // The name of the definition wins over the text passed in, which is shown only when the
    // definition is missing.
    if (CKrUIItemDefinition* definition = factoryMainDefinition(QString::fromLatin1(id))) {
        button->setText(definition->GetName());
        button->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    } else {
        button->setText(text);
    }
    return button;
}
} // namespace KrRibbonFactoryLocal

QWidget* CKrRibbonRowPreviewImpl::CreateCommandButton(CKrUIRibbonCommandButton* item)
{
    // Unlike the live row, an item without a definition still gets a button, so it remains visible
    // and selectable by its text.
    if (!item || item->IsHidden())
        return nullptr;
    auto* button = new CKrRibbonButtonPreviewImpl;
    button->SetUID(item->GetUID());
    button->setText(item->GetText());
    if (CKrUIItemDefinition* definition = item->GetDefinition()) {
        // The item's own text has priority; the name of the definition fills in only when that
        // text is empty.
        if (button->text().isEmpty())
            button->setText(definition->GetName());
        button->SetButtonStyle(item->GetButtonStyle());
        button->setIcon(definition->GetIcon(factoryIconSide(item->GetButtonStyle())));
    }
    return button;
}

QWidget* CKrRibbonRowPreviewImpl::CreateSplitButton(CKrUIRibbonSplitButton* item)
{
    if (!item)
        return nullptr;
    auto* button = new CKrRibbonSplitButtonPreviewImpl(this);
    button->SetUID(item->GetUID());
    button->setText(item->GetText());
    const int style = item->GetButtonStyle();
    const int type = item->GetBehavior();
    button->SetSplitButtonStyle(style);
    button->SetType(type);
    button->SetListStyle(item->GetListType());
    // The same limit as in the live row: only styles 1 to 4 carry an icon. It may be replaced
    // below by the icon of the first command.
    if (style >= 1 && style <= 4)
        button->setIcon(item->GetIcon(factoryIconSide(style)));
    // The entries, inert: the menu shows what the live button holds.
    factoryFillSplitButton(button, item);
    // The first command entry's face.
    CKrUIRibbonRowItemCollection* children = item->GetItems();
    // Skips null children and separators until the first command button, and ends after that one.
    // With no command among the entries, the item's own text and icon remain.
    for (unsigned i = 0; children && i < children->GetCount(); ++i) {
        CKrUIRibbonRowItem* child = children->GetAt(i);
        if (!child || child->GetType() != CKrUIRibbonItem::kCommandButton)
            continue;
        auto* command = static_cast<CKrUIRibbonCommandButton*>(child);
        CKrUIItemDefinition* definition = command->GetDefinition();
        // Types 1, 3 and 5 keep the item's text. Types 1 and 5 keep its icon too, so type 3 shows
        // the item's text with the icon of the first command, and a type such as 0 takes both from
        // the command.
        if (type != 1 && type != 3 && type != 5) {
            CKrString label;
            bool disabled = false;
            bool checked = false;
            ParseMenuLabelPrefix(command->GetText(), label, disabled, checked);
            // An empty label falls back to the name of the definition, if there is one.
            button->setText(label.isEmpty() && definition ? QString(definition->GetName()) : QString(label));
        }
        // Needs a definition to take the icon from, and a style that shows one.
        if (type != 1 && type != 5 && definition && style >= 1 && style <= 4)
            button->setIcon(definition->GetIcon(factoryIconSide(style)));
        break;
    }
    return button;
}

QWidget* CKrRibbonRowPreviewImpl::CreateRowPanel(CKrUIRibbonRowPanel* item, Qtitan::RibbonGroup* owner)
{
    if (!item)
        return nullptr;
    // The panel gets this row as its parent, so it is deleted together with the row.
    auto* panel = new CKrRibbonRowPanelImpl(this);
    panel->BuildFromDefinition(item, owner, true);
    return panel;
}

// Handles the same ids as the live row, mostly with look-alike widgets. Other ids get the real
// control from their definition, cut down to its first entry.
QWidget* CKrRibbonRowPreviewImpl::CreateControl(const CKrString& controlId, const CKrString& text)
{
    const QString id = controlId;
    const int large = CKrUtils::GetRibbonBigButtonSize().width();
    if (factorySame(id, "KrOpenDrawingsList")) {
        auto* button = new CKrRibbonSplitButtonPreviewImpl(this);
        button->setText(text);
        // Same label rule as in the live row: the name of the definition replaces the text when it
        // is found.
        if (CKrUIItemDefinition* definition = factoryMainDefinition(QStringLiteral("menu_MOD"))) {
            button->setText(definition->GetName());
            button->SetHelpText(definition->GetDescription());
        }
        button->SetSplitButtonStyle(1);
        button->setIcon(CKrUtils::GetIcon(82, large, false));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        return button;
    }
    if (factorySame(id, "KrTFontSizeCombo")) {
        KrRibbonClassArgs args;
        args.parent = this;
        args.controlId = controlId;
        QWidget* combo =
            factoryMakeClass("CKrRibbonFontSizeComboBoxImpl", args, [this] { return new CKrQtUnitComboBox(0, 0, this); });
        combo->setToolTip(text);
        return combo;
    }
    // The look-alike shows a single definition and has no menu; the id given here is the entry
    // that heads the live one.
    if (factorySame(id, "KrEXPORTEPLOTFORMATSplitDropDown"))
        return factoryPreviewDefinitionSplit(this, "ID_EXPORTPDF", text, 4);
    if (factorySame(id, "KrNamedViewControl"))
        return factoryPreviewDefinitionSplit(this, "ID_-VIEW_TOP", text, 1);
    if (factorySame(id, "KrRibbonFindTextControl")) {
        // Without a definition the hooks are asked for a widget, as in the live row.
        if (CKrUIItemDefinition* definition = FindControlDefinition(controlId)) {
            auto* button = new CKrRibbonButtonPreviewImpl(this);
            button->setText(text);
            button->SetControlId(controlId);
            button->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
            button->SetCommand(definition->GetCommand());
            button->SetHelpText(definition->GetDescription());
            return button;
        }
        return factoryNotifyHooks(controlId, nullptr);
    }
    if (factorySame(id, "KrNamedUcsCombo")) {
        KrRibbonClassArgs args;
        args.controlId = controlId;
        QWidget* made = factoryMakeClass("CKrRibbonComboBoxPreviewImpl", args, [] { return new CKrRibbonComboBoxPreviewImpl; });
        // Only a real combo box is filled. Clearing it first removes whatever a registered class
        // has put in, so a single entry is left.
        if (auto* combo = qobject_cast<QComboBox*>(made)) {
            combo->clear();
            if (CKrUIItemDefinition* world = factoryMainDefinition(QStringLiteral("ID_CCS_W")))
                combo->addItem(world->GetIcon(CKrUtils::GetRibbonSmallButtonSize().width()), world->GetName());
            else
                combo->addItem(CKrUtils::GetIcon(76, CKrUtils::GetRibbonSmallButtonSize().width(), false),
                               QCoreApplication::translate("CKrRibbonRowImpl", "Top"));
        }
        made->setToolTip(text);
        return made;
    }
    if (factorySame(id, "KrTransparencySlider") || factorySame(id, "KrArcCircleSmoothingSpinner")) {
        KrRibbonClassArgs args;
        args.parent = this;
        args.controlId = controlId;
        QWidget* slider =
            factoryMakeClass("CKrRibbonSliderPreviewImpl", args, [this] { return new CKrRibbonSliderPreviewImpl(this); });
        // The size limits belong to the value field when the widget is a slider, and to the widget
        // itself when a registered class gave something else. In that second case the label text
        // becomes the tool tip.
        QWidget* sized = slider;
        if (auto* preview = qobject_cast<CKrRibbonSliderBaseImpl*>(slider)) {
            preview->SetLabelText(text);
            sized = preview->GetValueField();
        } else {
            slider->setToolTip(text);
        }
        sized->setMinimumSize(CKrUtils::dpiScaled(25), CKrUtils::dpiScaled(20));
        sized->setMaximumSize(CKrUtils::dpiScaled(25), CKrUtils::dpiScaled(25));
        return slider;
    }
    QWidget* widget = nullptr;
    if (CKrUIItemDefinition* definition = FindControlDefinition(controlId)) {
        QObject* made = definition->CreateControl(this);
        widget = qobject_cast<QWidget*>(made);
        // The definition may make an object that is not a widget. It cannot go into the row, so it
        // is deleted here; for a null result the delete does nothing.
        if (!widget)
            delete made;
        if (widget) {
            const QString definitionId = definition->GetId();
            // The layer lists are wider than the others. Setting minimum and maximum to the same
            // scaled value fixes the width.
            const int width = factorySame(definitionId, "control_Layer") || factorySame(definitionId, "control_Layer_state")
                                  ? 187
                                  : 150;
            widget->setMinimumWidth(CKrUtils::dpiScaled(width));
            widget->setMaximumWidth(CKrUtils::dpiScaled(width));
            // The look of the list: its first entry only.
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                while (combo->count() > 1)
                    combo->removeItem(combo->count() - 1);
        }
    }
    // Here the hooks are asked only when no control could be made; a control that exists is
    // returned without telling them.
    return widget ? widget : factoryNotifyHooks(controlId, nullptr);
}

QWidget* CKrRibbonRowPreviewImpl::CreateToggleButton(CKrUIRibbonToggleButton* item)
{
    if (!item)
        return nullptr;
    const QString id = item->GetId();
    const int style = item->GetButtonStyle();
    // One look-alike class stands for each toggle, so no command class, system variable or hatch
    // setting is touched. Text and icon are set first from the item and then improved from a
    // definition.
    auto* button = new CKrRibbonButtonPreviewImpl(this);
    button->setText(item->GetText());
    button->SetControlId(item->GetId());
    button->SetUID(item->GetUID());
    button->SetButtonStyle(style);
    // This toggle has no entry in the preview table and gets a fixed icon by number, with the text
    // of the item.
    if (id == QLatin1String("KrGroupSelectionToggleButton")) {
        button->setIcon(CKrUtils::GetIcon(24, factoryIconSide(style), false));
        return button;
    }
    // The preview table is asked first. Only an id that is not in it goes through the alias and
    // contextual lookups, and a listed id whose definition is missing is not looked up again.
    const auto shown = factoryPreviewToggleDefinitions().find(id);
    CKrUIItemDefinition* definition = shown != factoryPreviewToggleDefinitions().end()
                                          ? factoryMainDefinition(shown.value())
                                          : FindControlDefinition(item->GetId());
    // Without a definition the item's own text stays and the button has no icon.
    if (definition) {
        button->setText(definition->GetName());
        button->setIcon(definition->GetIcon(factoryIconSide(style)));
    }
    return button;
}

// The live row makes no button when the definition is missing. Here it is made all the same, with
// text and style, so the place in the row can be seen.
QWidget* CKrRibbonRowPreviewImpl::CreateButton(CKrUIRibbonButton* item)
{
    if (!item)
        return nullptr;
    auto* button = new CKrRibbonButtonPreviewImpl(this);
    button->setText(item->GetText());
    button->SetControlId(item->GetId());
    button->SetUID(item->GetUID());
    button->SetButtonStyle(item->GetButtonStyle());
    if (CKrUIItemDefinition* definition = FindControlDefinition(item->GetId())) {
        button->SetCommand(definition->GetCommand());
        button->SetHelpText(definition->GetDescription());
        button->setIcon(definition->GetIcon(factoryIconSide(item->GetButtonStyle())));
    }
    return button;
}

// Shows only the face of the drop-down: text, style and one icon, without building the menu
// entries.
QWidget* CKrRibbonRowPreviewImpl::CreateDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item)
{
    if (!item)
        return nullptr;
    const QString id = item->GetId();
    const int style = item->GetButtonStyle();
    const int side = factoryIconSide(style);
    auto* button = new CKrRibbonSplitButtonPreviewImpl;
    button->SetUID(item->GetUID());
    button->setText(item->GetText());
    button->SetSplitButtonStyle(style);
    button->SetType(3);
    // Gives an empty icon when the definition is missing, so the calls below need no test. The
    // icon size is captured by value.
    const auto definitionIcon = [side](const char* definitionId) {
        CKrUIItemDefinition* definition = factoryMainDefinition(QString::fromLatin1(definitionId));
        return definition ? definition->GetIcon(side) : QIcon();
    };
    // Each icon is the one its live menu begins with, for example 83 for the frames and 86 for the
    // underlay snap. An id without a branch here keeps its text and shows no icon.
    if (factorySame(id, "KrATTMODEDataBoundDropDown"))
        button->setIcon(definitionIcon("ID_DISPLAYBLOCKATTRIBUTES_N_ICON"));
    else if (factorySame(id, "KrUCSICONDataBoundDropDown"))
        button->setIcon(definitionIcon("ID_CCS"));
    else if (factorySame(id, "KrFrameDataBoundDropDown"))
        button->setIcon(CKrUtils::GetIcon(83, side, false));
    else if (factorySame(id, "KrUOSNAPDataBoundDropDown"))
        button->setIcon(CKrUtils::GetIcon(86, side, false));
    else if (factorySame(id, "KrTransparencyMethodSplitDropDown"))
        button->setIcon(CKrUtils::GetIcon(88, side, false));
    return button;
}
