/*
 * Fills the hatch ribbon's lists and number fields and carries what the user picks into the shared
 * object that HatchCommandSettings::getHCS() returns. A pick in a generic list goes from the
 * activated signal through the virtual setValue. A number goes through setValueChecked to
 * ValueTaken, which for angle and scale writes to the hatches being edited. Code that only
 * displays a value blocks the widget's signals first, so showing something is not taken for a
 * user's choice. The free functions at the top find the active document, read the edited hatches'
 * common value and write to them in one transaction.
 */
#include "KrHatchControls.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrPropertyWrite.h"
#include "KrSystemServices.h"
#include "OdHatchPatternManager.h"
#include <QCoreApplication>
#include <cmath>
#include <functional>

namespace KrHatchControlsLocal {
// The translation context is this fixed string and not the widget's class name, so translations of
// all these labels must be filed under "CKrHatchControls".
QString hatchTr(const char* text) { return QCoreApplication::translate("CKrHatchControls", text); }

// Null when there are no system services, so a caller has to allow for null before it dereferences
// the result.
CKrDocument* hatchControlsDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// These entries carry no item data, so a choice can be told only by its index or its translated
// text. Changing the order of the texts changes the index that each choice has.
void hatchAddEntries(QComboBox* combo, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        combo->addItem(hatchTr(text));
}

// The hatches the tab edits: the settings' edited hatches while they are in
// edit mode.
OdArray<OdDbObjectId> hatchEdited()
{
    // The list is returned by value, so a loop over it is not disturbed if the settings' own list
    // changes meanwhile.
    const HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    return settings->IsEditMode() ? settings->m_editedHatches : OdArray<OdDbObjectId>();
}

// The edited hatches' common value: 1 with the value, -1 when they differ,
// 0 (value untouched) when no hatch is edited.
int hatchEditedValue(const std::function<double(const OdDbHatch&)>& read, double& value)
{
    bool found = false;
    for (const OdDbObjectId& id : hatchEdited()) {
        OdDbObjectPtr object;
        // A null id, an object that does not open and one that is no hatch are passed over, so
        // they never count as a difference. If nothing else is left the result is 0.
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
            continue;
        const OdDbHatch* hatch = OdDbHatch::cast(object.get());
        if (!hatch)
            continue;
        const double here = read(*hatch);
        if (!found) {
            value = here;
            // Every later hatch is compared with the first one read, not with its neighbour, so
            // small differences cannot add up. With angles 45 and 30 the value is set to 45 and
            // then -1 is returned, so callers must check the result before they use the value.
            found = true;
        } else if (std::abs(here - value) > 1e-10) {
            return -1;
        }
    }
    return found ? 1 : 0;
}

// Writes to every edited hatch as one undo step of the active drawing.
void hatchWriteEdited(const std::function<void(OdDbHatch&)>& write)
{
    const OdArray<OdDbObjectId> hatches = hatchEdited();
    CKrDocument* document = hatchControlsDocument();
    OdDbDatabase* database = document ? document->GetDatabase().get() : nullptr;
    // Leaves before the bracket and the transaction begin, so a value picked with no hatch in edit
    // mode touches no drawing.
    if (hatches.empty() || !database)
        return;
    try {
        // The bracket lasts to the end of the try block and so encloses both the preparation and
        // the transaction. If something throws, it is closed before the handler below runs.
        KrRibbonProperty::ModelessBracket bracket;
        KrRibbonProperty::PrepareWrite(database);
        KrRibbonProperty::InTransaction(database, [&] {
            for (const OdDbObjectId& id : hatches) {
                OdDbObjectPtr object;
                // One hatch that cannot be opened does not stop the others from being written.
                if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk)
                    continue;
                if (OdDbHatch* hatch = OdDbHatch::cast(object.get()))
                    write(*hatch);
            }
        });
    } catch (...) {
        // The exception ends here because this code is reached from Qt signals, and Qt does not
        // support exceptions passing through its signal dispatch.
        KrRibbonProperty::LogException();
    }
}
} // namespace KrHatchControlsLocal
using namespace KrHatchControlsLocal;

// --- bases ---------------------------------------------------------------------------------------

CKrRibbonGenericComboBoxBase::CKrRibbonGenericComboBoxBase(QWidget* parent, const QString& text) : QComboBox(parent)
{
    setAccessibleName(text);
    // Qt sends activated for a user's pick only, not for setCurrentIndex, so ShowValue cannot lead
    // back here. The virtual setValue is first called when the signal comes, by which time the
    // derived control is fully built.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            setValue(itemData(index));
    });
}

// A value without an entry gives index -1, which leaves the list with nothing selected.
void CKrRibbonGenericComboBoxBase::ShowValue(const QVariant& value)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(value));
}

CKrRibbonComboBoxCtrlBase::CKrRibbonComboBoxCtrlBase(QWidget* parent, int unitType, const QList<double>& presets,
                                                     double value)
    : CKrQtUnitComboBox(0, unitType, parent), m_value(value)
{
    setEditable(true);
    // Without this, pressing Return would add the typed number to the presets.
    setInsertPolicy(QComboBox::NoInsert);
    for (double preset : presets)
        addItem(Format(preset), preset);
    // Adding the first preset makes it the current one, so the starting value has to be shown
    // after the filling. The scale list begins with 0.25 but starts at 1.
    updateValue();
    connect(this, &QComboBox::editTextChanged, this, &CKrRibbonComboBoxCtrlBase::OnTextChanged);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // The number stored with the entry is used, not its text, so the rounding done by Format
        // does not matter for presets.
        setValueChecked(itemData(index).toDouble());
    });
    // This signal comes on Return and also when the field loses the focus, even if nothing was
    // typed. The m_typing flag tells the cases apart.
    connect(lineEdit(), &QLineEdit::editingFinished, this, &CKrRibbonComboBoxCtrlBase::onEditingFinished);
}

// Ten significant digits without trailing zeros, so 0.25 stays "0.25" and one third becomes
// "0.3333333333". The decimal sign is a point in every locale, which matches how onEditingFinished
// reads the text.
QString CKrRibbonComboBoxCtrlBase::Format(double value)
{
    return QString::number(value, 'g', 10);
}

// With unit type 0 both 0 and -2 are refused, while with unit type 1 an angle of 0 or -45 is
// taken. Infinity and NaN are refused for either.
bool CKrRibbonComboBoxCtrlBase::Accepts(double value) const
{
    return std::isfinite(value) && (GetUnitType() != 0 || value > 0.0);
}

bool CKrRibbonComboBoxCtrlBase::setValueChecked(double value)
{
    if (!Accepts(value)) {
        updateValue();
        return false;
    }
    m_value = value;
    m_varies = false;
    updateValue();
    // Called last, so an override already finds the new value in value() and on screen. It is also
    // called when the value equals the old one, so picking the same preset writes to the edited
    // hatches again.
    ValueTaken(value);
    return true;
}

void CKrRibbonComboBoxCtrlBase::ShowVaries()
{
    // m_value keeps its old number while the text is blank, so value() must not be read as the
    // hatches' common value in this state.
    m_varies = true;
    updateValue();
}

void CKrRibbonComboBoxCtrlBase::OnTextChanged(const QString&)
{
    // Picking an entry changes the text too and sets the flag, but the activated signal that
    // follows ends in updateValue, which clears it.
    m_typing = true;
}

void CKrRibbonComboBoxCtrlBase::updateValue()
{
    const QSignalBlocker blocker(this);
    // The index must be set before the text, because setCurrentIndex overwrites the edit text. For
    // an angle of 37.5 no preset matches, the index becomes -1 with an empty text, and the next
    // line then writes "37.5".
    setCurrentIndex(m_varies ? -1 : findData(m_value));
    setEditText(m_varies ? QString() : Format(m_value));
    m_typing = false;
}

void CKrRibbonComboBoxCtrlBase::onEditingFinished()
{
    // Without this check, merely leaving the field would read back the rounded text, replace the
    // exact value with it and write it to every edited hatch.
    if (!m_typing)
        return;
    bool ok = false;
    const double typed = currentText().trimmed().toDouble(&ok);
    // A number that reads well but is not accepted, such as 0 for a scale, is turned down in
    // setValueChecked, which also brings the old text back.
    if (ok)
        setValueChecked(typed);
    else
        updateValue();
}

CKrRibbonLineEditCtrlBase::CKrRibbonLineEditCtrlBase(QWidget* parent, int unitType)
    : CKrQtUnitLineEdit(parent, unitType, QString())
{
    // Derived fields inherit both refusals and must lift the one that does not suit them before
    // they set their starting value.
    setRefuseNegative(true);
    setRefuseZero(true);
}

// --- the controls --------------------------------------------------------------------------------

CKrHatchPatternTypeCB::CKrHatchPatternTypeCB(QWidget* parent, const QString& text)
    : CKrRibbonGenericComboBoxBase(parent, text)
{
    // The data is the enum value as an int, the same form in which getValue returns m_patternType,
    // so findData can match the two whatever the order of the entries.
    addItem(hatchTr("User defined"), int(OdDbHatch::kUserDefined));
    addItem(hatchTr("Pattern"), int(OdDbHatch::kPreDefined));
    addItem(hatchTr("Custom"), int(OdDbHatch::kCustomDefined));
    ShowValue(getValue());
}

QVariant CKrHatchPatternTypeCB::getValue() const
{
    return HatchCommandSettings::getHCS()->m_patternType;
}

void CKrHatchPatternTypeCB::setValue(const QVariant& value)
{
    if (findData(value) < 0)
        return;
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    settings->m_patternType = value.toInt();
    // Runs after the new type is stored, so Fill can work with it. CKrPatternComboBox reads the
    // type only in updatePatternList, so its names follow once that is called.
    settings->Fill(hatchControlsDocument());
    ShowValue(value);
}

CKrPatternComboBox::CKrPatternComboBox(QWidget* parent, const QString& text) : CKrRibbonGenericComboBoxBase(parent, text)
{
    updatePatternList();
}

QVariant CKrPatternComboBox::getValue() const
{
    return QString(HatchCommandSettings::getHCS()->m_patternName);
}

void CKrPatternComboBox::setValue(const QVariant& value)
{
    const QString name = value.toString();
    // An empty name is ignored and the settings keep the pattern they had.
    if (name.isEmpty())
        return;
    HatchCommandSettings::getHCS()->m_patternName = CKrString(name);
    // A name the list lacks is still shown by adding it. The next updatePatternList drops it again
    // unless it is then the settings' name or one the manager reports.
    if (findData(name) < 0)
        addItem(name, name);
    ShowValue(name);
}

void CKrPatternComboBox::updatePatternList()
{
    // Clearing and refilling move the current index several times, and no listener should see
    // those steps. ShowValue sets a second blocker, which on leaving restores the blocked state
    // and does not end it.
    const QSignalBlocker blocker(this);
    clear();
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    OdHatchPatternManager* manager = host ? host->patternManager() : nullptr;
    OdArray<OdString> names;
    // For the user defined type, or without a manager, the names stay empty and the list holds at
    // most the settings' own name.
    if (manager && settings->m_patternType != OdDbHatch::kUserDefined)
        manager->getPatternNames(OdInt16(settings->m_patternType), OdDb::kEnglish, names);
    for (const OdString& name : names)
        addItem(QString(name), QString(name));
    const QString current = settings->m_patternName;
    // After a change of type the settings may still name a pattern of the old type. It is added at
    // the end so that the list shows what is really set.
    if (!current.isEmpty() && findData(current) < 0)
        addItem(current, current);
    ShowValue(current);
}

CKrHatchAngleCB::CKrHatchAngleCB(QWidget* parent, int unitType)
    : CKrRibbonComboBoxCtrlBase(parent, unitType, {0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165}, 0)
{
    // Hatches keep the angle in radians, so 0.7854 is shown as 45. When no hatch is edited the
    // result is 0 and the 0 given to the base stays. setValueShown does not call ValueTaken, so
    // building the control writes nothing to the drawing.
    double degrees = 0.0;
    const int shown = hatchEditedValue([](const OdDbHatch& h) { return h.patternAngle() * 180.0 / M_PI; }, degrees);
    if (shown > 0)
        setValueShown(degrees);
    else if (shown < 0)
        ShowVaries();
}

// Turns the list's degrees back to radians, 90 becoming about 1.5708. With no edited hatch the
// write does nothing and the number stays in this control.
void CKrHatchAngleCB::ValueTaken(double value)
{
    hatchWriteEdited([value](OdDbHatch& hatch) { hatch.setPatternAngle(value * M_PI / 180.0); });
}

CKrHatchScaleCB::CKrHatchScaleCB(QWidget* parent, int unitType)
    : CKrRibbonComboBoxCtrlBase(parent, unitType, {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2}, 1)
{
    double scale = 1.0;
    const int shown = hatchEditedValue([](const OdDbHatch& h) { return h.patternScale(); }, scale);
    if (shown > 0)
        setValueShown(scale);
    else if (shown < 0)
        ShowVaries();
}

// With unit type 0, Accepts has already held back 0 and negative scales before this is reached.
void CKrHatchScaleCB::ValueTaken(double value)
{
    hatchWriteEdited([value](OdDbHatch& hatch) { hatch.setPatternScale(value); });
}

CKrHatchSpacingLE::CKrHatchSpacingLE(QWidget* parent, int unitType) : CKrRibbonLineEditCtrlBase(parent, unitType)
{
    setValue(1.0, true);
}

CKrHatchGapsLE::CKrHatchGapsLE(QWidget* parent, int unitType) : CKrRibbonLineEditCtrlBase(parent, unitType)
{
    // A gap tolerance of 0 closes no gap; it is a valid value here.
    setRefuseZero(false);
    setValue(0.0, true);
}

CKrHatchISOPenWidthCB::CKrHatchISOPenWidthCB(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    for (const char* width : {"0.13 mm", "0.18 mm", "0.25 mm", "0.35 mm", "0.50 mm", "0.70 mm", "1.00 mm", "1.40 mm",
                              "2.00 mm"})
        addItem(QString::fromLatin1(width));
}

// The name test ignores case, but the type must match as well, so a custom pattern whose name
// begins with "ISO" does not count.
bool CKrHatchISOPenWidthCB::hasEnabled() const
{
    const HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    return settings->m_patternType == OdDbHatch::kPreDefined &&
           QString(settings->m_patternName).startsWith(QLatin1String("ISO"), Qt::CaseInsensitive);
}

CKrHatchPlacementCB::CKrHatchPlacementCB(QWidget* parent, const QString& text) : CKrQtComboBox(parent, nullptr, {})
{
    setAccessibleName(text);
    hatchAddEntries(this, {"Normal Island Detection", "Outer Island Detection", "Ignore Island Detection",
                      "No Island Detection"});
}

CKrHatchBoundaryPreserveCB::CKrHatchBoundaryPreserveCB(QWidget* parent, const QString& text)
    : CKrQtComboBox(parent, nullptr, {})
{
    // The ribbon knows this list by its name until it names it after its item.
    setObjectName(QStringLiteral("CKrHatchBoundaryPreserveCB"));
    setAccessibleName(text);
    hatchAddEntries(this, {"Don't Retain Boundaries", "Retain Boundaries - Polyline", "Retain Boundaries - Region"});
}

CKrHatchOriginCB::CKrHatchOriginCB(QWidget* parent, const QString& text) : CKrQtComboBox(parent, nullptr, {})
{
    setAccessibleName(text);
    hatchAddEntries(this, {"Bottom Left", "Bottom Right", "Top Left", "Top Right", "Center", "Use Current Origin"});
}

CKrHatchUseBoundaryCB::CKrHatchUseBoundaryCB(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    hatchAddEntries(this, {"Use Current Viewport", "Select New Boundary Set"});
}

CKrHatchDisplayCB::CKrHatchDisplayCB(QWidget* parent, const QString& text) : CKrRibbonGenericComboBoxBase(parent, text)
{
    // The data of an entry is its position, 0 to 4, and that number is what m_displayIndex holds:
    // "Bring to Front" is 2. Inserting an entry in the middle would change the meaning of the
    // later numbers.
    int index = 0;
    for (const char* entry : {"Do Not Assign", "Send to Back", "Bring to Front", "Send Behind Boundary",
                              "Bring in Front of Boundary"})
        addItem(hatchTr(entry), index++);
    ShowValue(getValue());
}

QVariant CKrHatchDisplayCB::getValue() const
{
    return HatchCommandSettings::getHCS()->m_displayIndex;
}

void CKrHatchDisplayCB::setValue(const QVariant& value)
{
    if (findData(value) < 0)
        return;
    HatchCommandSettings::getHCS()->m_displayIndex = value.toInt();
    ShowValue(value);
}

CKrHatchLayerCB::CKrHatchLayerCB(QWidget* parent, const QString& text) : CKrRibbonGenericComboBoxBase(parent, text)
{
    addItem(hatchTr("Use Current"), QString());
    ShowValue(QString());
}

void CKrHatchLayerCB::setValue(const QVariant& value)
{
    // The layer is kept in this control and not in the hatch settings, so it has to be asked for
    // through getValue. An empty name means the current layer.
    m_layer = value.toString();
    SetCurrentText(m_layer.isEmpty() ? hatchTr("Use Current") : m_layer);
}

void CKrHatchLayerCB::SetCurrentText(const QString& text)
{
    const QSignalBlocker blocker(this);
    int index = findText(text);
    if (index < 0) {
        // The name is stored as data as well, so picking the added entry later hands the name to
        // setValue. The search is exact and minds the case, so names that differ only in case get
        // separate entries.
        addItem(text, text);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

CKrHatchLineColorCB::CKrHatchLineColorCB(QWidget* parent, const QString& text)
    : CKrQtColorComboBox(parent, nullptr, false)
{
    setAccessibleName(text);
}

CKrHatchBackgroundColorCB::CKrHatchBackgroundColorCB(QWidget* parent, const QString& text)
    : CKrQtColorComboBox(parent, nullptr, false)
{
    setAccessibleName(text);
}

// --- the handler ---------------------------------------------------------------------------------

CKrHatchRibbonBtnClickHandler* CKrHatchRibbonBtnClickHandler::Get()
{
    // Created on the first call and shared from then on, so those who press buttons and those who
    // listen to ButtonPressed must all go through Get().
    static CKrHatchRibbonBtnClickHandler handler;
    return &handler;
}

void CKrHatchRibbonBtnClickHandler::OnCurrentDrawingOriginToggled(bool on)
{
    // The sense is turned round here: switching the toggle on stores false in originMode.
    HatchCommandSettings::getHCS()->initSettings(hatchControlsDocument()).originMode = !on;
}

void CKrHatchRibbonBtnClickHandler::OnAnnotationBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->m_annotative = on;
}

void CKrHatchRibbonBtnClickHandler::OnAssociativeBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->m_associativeDefault = on ? 1 : 0;
}

void CKrHatchRibbonBtnClickHandler::OnSepareteBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->m_separateHatches = on;
}

void CKrHatchRibbonBtnClickHandler::OnFindInternalRegionBtnToggled(bool on)
{
    // Kept in the data that initSettings gives for the active document, unlike the toggles that
    // set a member of the shared settings directly.
    HatchCommandSettings::getHCS()->initSettings(hatchControlsDocument()).findInternalRegions = on;
}

void CKrHatchRibbonBtnClickHandler::OnAddIntersectLinesBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->m_doubleHatch = on;
}

void CKrHatchRibbonBtnClickHandler::OnSetAsDefaultBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->initSettings(hatchControlsDocument()).setAsDefault = on;
}

void CKrHatchRibbonBtnClickHandler::OnScaleSheetUnitBtnToggled(bool on)
{
    HatchCommandSettings::getHCS()->m_scaleToSheetUnits = on;
}
