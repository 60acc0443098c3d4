// The controls of the DGN and PDF underlay tabs.
#include "KrRibbonUnderlayControls.h"
#include "KrRibbonCommandControls.h"
#include "KrRibbonSpecialToggles.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbUnderlay.h"
#include <QCoreApplication>
#include <cmath>

namespace KrRibbonUnderlayLocal {
// The ids of the selection whose objects are of the kind.
OdArray<OdDbObjectId> underlayIdsOfKind(const OdArray<OdDbObjectId>& selected, OdRxClass* kind)
{
    // Keeps the order of the selection and drops null ids, objects that do not open and objects of
    // other classes. For a DGN reference, a line and a second DGN reference, the result with the
    // DGN kind is the first and third id. The pointer lives for one pass of the loop, so the
    // object is let go before a setter opens it for write.
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : selected) {
        OdDbObjectPtr object;
        if (!id.isNull() && id.openObject(object, OdDb::kForRead) == eOk && object && object->isKindOf(kind))
            ids.push_back(id);
    }
    return ids;
}

bool underlaySame(const QString& a, const char* b, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive)
{
    return a.compare(QLatin1String(b), sensitivity) == 0;
}

CKrDocument* underlayActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The line edits and lists of one kind of underlay.
struct underlayField
{
    const char* id;
    CKrRibbonLineEditControlBase* (*make)(const CKrString& toolTip, QWidget* parent);
};

struct underlayList
{
    const char* id;
    CKrRibbonComboBoxControlBase* (*make)(QWidget* parent);
};

// A constructor has no address, so each control class gets this small function instead. All its
// instances share one signature and can stand in the same table of ids and makers.
template <class T>
CKrRibbonLineEditControlBase* underlayMakeField(const CKrString& toolTip, QWidget* parent)
{
    return new T(toolTip, parent);
}

// Takes no tool tip, unlike the field maker; underlayPropertyControl sets it on the finished list.
template <class T>
CKrRibbonComboBoxControlBase* underlayMakeList(QWidget* parent)
{
    return new T(parent);
}

QWidget* underlayPropertyControl(CKrUIRibbonRowItem* item, QWidget* parent,
                                 std::initializer_list<underlayField> fields,
                                 std::initializer_list<underlayList> lists)
{
    // Guarded runs the lambda before it returns, so capturing the arguments and the two
    // initializer lists by reference is enough. Fields are tried before lists, the first matching
    // id wins, and null means the item is not one of this tab's.
    return KrRibbonReferenceControls::Guarded([&]() -> QWidget* {
        if (!item)
            return nullptr;
        const QString id = item->GetId();
        for (const underlayField& field : fields)
            if (underlaySame(id, field.id)) {
                CKrRibbonLineEditControlBase* edit = field.make(item->GetText(), parent);
                KrRibbonReferenceControls::SetUpPercentField(edit);
                // The value is displayed after the zero rule and the range are in place.
                edit->UpdateDisplay();
                return edit;
            }
        for (const underlayList& list : lists)
            if (underlaySame(id, list.id)) {
                CKrRibbonComboBoxControlBase* combo = list.make(parent);
                combo->setToolTip(item->GetText());
                return combo;
            }
        return nullptr;
    });
}
} // namespace KrRibbonUnderlayLocal

using namespace KrRibbonUnderlayLocal;

// --- shared with the image tab ----------------------------------------------------------------------

namespace KrRibbonReferenceControls {
void SetUpPercentField(CKrRibbonLineEditControlBase* field)
{
    // Zero has to be allowed because fade may be 0. The text is validated once under the new zero
    // rule and again under the new range. The range is the same for all percent fields and wider
    // than some properties take: 5 lies within it, yet the contrast control's setControlData
    // writes 20.
    field->setRefuseZero(false);
    field->validateValue(field->text());
    field->setRange(0, 100);
    field->validateValue(field->text());
    field->setFixedWidth(CKrUtils::dpiScaled(100));
}

void AddYesNo(QComboBox* combo, const char* context)
{
    // The order is a rule: index 0 is No and index 1 is Yes, and the lists read and write their
    // flags by these positions. The first entry added to an empty combo box becomes current, so
    // the list stands at No until another index is set. With no translation under the given
    // context the English word is shown.
    combo->addItem(QIcon(), QCoreApplication::translate(context, "No"));
    combo->addItem(QIcon(), QCoreApplication::translate(context, "Yes"));
}

QWidget* MakeCommandButton(CKrUIRibbonCommandButton* item, std::initializer_list<const char*> ids)
{
    return Guarded([&]() -> QWidget* {
        // A hidden item, one without a definition, or the lack of an active document gives no
        // button at all, not a disabled one.
        if (!item || item->IsHidden() || !item->GetDefinition() || !underlayActiveDocument())
            return nullptr;
        // The id compared is that of the command definition, not that of the ribbon item that
        // shows it.
        const QString definitionId = item->GetDefinition()->GetId();
        for (const char* id : ids)
            if (underlaySame(definitionId, id)) {
                // The item is enabled before the control is built from it.
                item->SetEnabled(true);
                return new CKrRibbonContextualTabCommandButtonControl(nullptr, item);
            }
        return nullptr;
    });
}

QWidget* Guarded(const std::function<QWidget*()>& make)
{
    // Any exception is logged while it is still the current one and then becomes null, the same
    // answer as for an unknown item. One control that fails to build therefore does not throw into
    // the code that asks for it.
    try {
        return make();
    } catch (...) {
        KrRibbonProperty::LogException();
        return nullptr;
    }
}
} // namespace KrRibbonReferenceControls

// --- number fields ---------------------------------------------------------------------------------

CKrUnderlayLineEditControl::CKrUnderlayLineEditControl(const CKrString& toolTip, QWidget* parent, OdRxClass* kind,
                                                       Getter getter, Setter setter, int minimum, int maximum)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0), m_kind(kind), m_getter(getter), m_setter(setter),
      m_minimum(minimum), m_maximum(maximum)
{
}

OdArray<OdDbObjectId> CKrUnderlayLineEditControl::GetIdArray() const
{
    // Narrows the base class's selection to the control's kind, so other objects selected along
    // with the underlays are not written to.
    return underlayIdsOfKind(CKrRibbonLineEditControlBase::GetIdArray(), m_kind);
}

void CKrUnderlayLineEditControl::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    // For an object of another kind the value stays as the caller passed it. The check also has to
    // come before the static_cast, which tests nothing by itself.
    if (!object || !object->isKindOf(m_kind))
        return;
    value = CKrVariant(qint32((static_cast<OdDbUnderlayReference*>(object.get())->*m_getter)()));
}

void CKrUnderlayLineEditControl::setControlData(CKrVariant value)
{
    const double number = value.GetType() == CKrVariant::kInt32 ? value.GetInt32() : value.GetDouble();
    // Fractions are rounded up and the result is then held within the limits. For contrast, with
    // limits 20 and 100, 45.2 is written as 46, 12.3 becomes 13 and then 20, and 250 becomes 100.
    // The comparison is made in double, so a number too large for int is caught before the
    // conversion, and limits up to 100 fit the OdUInt8 passed to the setter.
    const double up = std::ceil(number);
    const int written = up < m_minimum ? m_minimum : up > m_maximum ? m_maximum : int(up);
    const OdArray<OdDbObjectId> ids = GetIdArray();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        // An object that cannot be opened for write is skipped and the rest still get the value.
        if (id.openObject(object, OdDb::kForWrite) != eOk || !object || !object->isKindOf(m_kind))
            continue;
        (static_cast<OdDbUnderlayReference*>(object.get())->*m_setter)(OdUInt8(written));
    }
}

bool CKrUnderlayLineEditControl::IsWatchedClass(OdDbDatabase*, OdRxClass* cls)
{
    // isDerivedFrom also holds for the class itself, so the reference class and its subclasses are
    // both watched. The database plays no part.
    return cls && cls->isDerivedFrom(m_kind);
}

// Fixes the kind to DGN references. Getter and setter belong to the common underlay class, so this
// kind is what keeps a DGN field from changing a PDF underlay in a mixed selection.
CKrDGNUnderlayLineEditControlBase::CKrDGNUnderlayLineEditControlBase(const CKrString& toolTip, QWidget* parent,
                                                                     Getter getter, Setter setter, int minimum,
                                                                     int maximum)
    : CKrUnderlayLineEditControl(toolTip, parent, OdDbDgnReference::desc(), getter, setter, minimum, maximum)
{
}

// The PDF counterpart: same accessors, with the filter set to PDF references.
CKrPDFUnderlayLineEditControlBase::CKrPDFUnderlayLineEditControlBase(const CKrString& toolTip, QWidget* parent,
                                                                     Getter getter, Setter setter, int minimum,
                                                                     int maximum)
    : CKrUnderlayLineEditControl(toolTip, parent, OdDbPdfReference::desc(), getter, setter, minimum, maximum)
{
}

// The two numbers are the limits setControlData applies on writing, narrower at the bottom than
// the field's own range of 0 to 100.
CKrDGNContrastLE::CKrDGNContrastLE(const CKrString& toolTip, QWidget* parent)
    : CKrDGNUnderlayLineEditControlBase(toolTip, parent, &OdDbUnderlayReference::contrast,
                                        &OdDbUnderlayReference::setContrast, 20, 100)
{
}

// Here the upper end is the narrower one: an entry of 95 is within the field's range but is
// written as 80.
CKrDGNFadeLE::CKrDGNFadeLE(const CKrString& toolTip, QWidget* parent)
    : CKrDGNUnderlayLineEditControlBase(toolTip, parent, &OdDbUnderlayReference::fade, &OdDbUnderlayReference::setFade,
                                        0, 80)
{
}

// The limits match those of the DGN contrast field; a change to one family does not reach the
// other.
CKrPDFContrastLE::CKrPDFContrastLE(const CKrString& toolTip, QWidget* parent)
    : CKrPDFUnderlayLineEditControlBase(toolTip, parent, &OdDbUnderlayReference::contrast,
                                        &OdDbUnderlayReference::setContrast, 20, 100)
{
}

// Zero is a valid fade, so just the upper limit of 80 alters what a user can enter in the range.
CKrPDFFadeLE::CKrPDFFadeLE(const CKrString& toolTip, QWidget* parent)
    : CKrPDFUnderlayLineEditControlBase(toolTip, parent, &OdDbUnderlayReference::fade, &OdDbUnderlayReference::setFade,
                                        0, 80)
{
}

// --- Yes/No lists ----------------------------------------------------------------------------------

CKrUnderlayComboBoxControl::CKrUnderlayComboBoxControl(QWidget* parent, const char* context, OdRxClass* kind,
                                                       Getter getter, Setter setter)
    : CKrRibbonComboBoxControlBase(parent), m_kind(kind), m_getter(getter), m_setter(setter)
{
    // The context comes from the concrete class, so each list can have its own translation of the
    // two words.
    KrRibbonReferenceControls::AddYesNo(this, context);
}

OdArray<OdDbObjectId> CKrUnderlayComboBoxControl::GetIdArray() const
{
    // Filters like the number fields do, so a choice reaches just the underlays of this list's
    // kind.
    return underlayIdsOfKind(CKrRibbonComboBoxControlBase::GetIdArray(), m_kind);
}

void CKrUnderlayComboBoxControl::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    if (!object || !object->isKindOf(m_kind))
        return;
    // The flag becomes 1 or 0, which is also the position of Yes or No as AddYesNo adds them.
    // Changing that order would turn the display round.
    value = CKrVariant(qint32((static_cast<OdDbUnderlayReference*>(object.get())->*m_getter)() ? 1 : 0));
}

void CKrUnderlayComboBoxControl::SetValue(int index)
{
    // The ids are collected once, before the first object is changed.
    const OdArray<OdDbObjectId> ids = GetIdArray();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        // Each object is opened on its own, so a failure leaves the others to be set. In the
        // setter call, index 0 gives false and any other index true.
        if (id.openObject(object, OdDb::kForWrite) != eOk || !object || !object->isKindOf(m_kind))
            continue;
        (static_cast<OdDbUnderlayReference*>(object.get())->*m_setter)(index != 0);
    }
}

bool CKrUnderlayComboBoxControl::ValidateObjectType(OdDbDatabase*, OdRxClass* cls)
{
    // A null class is refused, and subclasses of the kind are accepted.
    return cls && cls->isDerivedFrom(m_kind);
}

// Supplies the DGN reference class as the kind, so the lists below name just their context and
// their pair of accessors.
CKrDGNUnderlayComboBoxControlBase::CKrDGNUnderlayComboBoxControlBase(QWidget* parent, const char* context,
                                                                     Getter getter, Setter setter)
    : CKrUnderlayComboBoxControl(parent, context, OdDbDgnReference::desc(), getter, setter)
{
}

// Supplies the PDF reference class in the same way.
CKrPDFUnderlayComboBoxControlBase::CKrPDFUnderlayComboBoxControlBase(QWidget* parent, const char* context,
                                                                     Getter getter, Setter setter)
    : CKrUnderlayComboBoxControl(parent, context, OdDbPdfReference::desc(), getter, setter)
{
}

// The string is the translation context and is looked up as text. If the class is renamed, the
// string has to stay in step with the translation files, or the entries fall back to English.
CKrDGNMonochrome::CKrDGNMonochrome(QWidget* parent)
    : CKrDGNUnderlayComboBoxControlBase(parent, "CKrDGNMonochrome", &OdDbUnderlayReference::isMonochrome,
                                        &OdDbUnderlayReference::setIsMonochrome)
{
}

CKrDGNAdjustedForBackgroundComboBox::CKrDGNAdjustedForBackgroundComboBox(QWidget* parent)
    : CKrDGNUnderlayComboBoxControlBase(parent, "CKrDGNAdjustedForBackgroundComboBox",
                                        &OdDbUnderlayReference::isAdjustedForBackground,
                                        &OdDbUnderlayReference::setIsAdjustedForBackground)
{
}

CKrDGNShowClippedComboBox::CKrDGNShowClippedComboBox(QWidget* parent)
    : CKrDGNUnderlayComboBoxControlBase(parent, "CKrDGNShowClippedComboBox", &OdDbUnderlayReference::isClipped,
                                        &OdDbUnderlayReference::setIsClipped)
{
}

CKrDGNShowUnderlayComboBox::CKrDGNShowUnderlayComboBox(QWidget* parent)
    : CKrDGNUnderlayComboBoxControlBase(parent, "CKrDGNShowUnderlayComboBox", &OdDbUnderlayReference::isOn,
                                        &OdDbUnderlayReference::setIsOn)
{
}

CKrPDFMonochrome::CKrPDFMonochrome(QWidget* parent)
    : CKrPDFUnderlayComboBoxControlBase(parent, "CKrPDFMonochrome", &OdDbUnderlayReference::isMonochrome,
                                        &OdDbUnderlayReference::setIsMonochrome)
{
}

CKrPDFAdjustedForBackground::CKrPDFAdjustedForBackground(QWidget* parent)
    : CKrPDFUnderlayComboBoxControlBase(parent, "CKrPDFAdjustedForBackground",
                                        &OdDbUnderlayReference::isAdjustedForBackground,
                                        &OdDbUnderlayReference::setIsAdjustedForBackground)
{
}

CKrPDFShowClipped::CKrPDFShowClipped(QWidget* parent)
    : CKrPDFUnderlayComboBoxControlBase(parent, "CKrPDFShowClipped", &OdDbUnderlayReference::isClipped,
                                        &OdDbUnderlayReference::setIsClipped)
{
}

CKrPDFShowUnderlay::CKrPDFShowUnderlay(QWidget* parent)
    : CKrPDFUnderlayComboBoxControlBase(parent, "CKrPDFShowUnderlay", &OdDbUnderlayReference::isOn,
                                        &OdDbUnderlayReference::setIsOn)
{
}

// --- the two families ------------------------------------------------------------------------------

KrRibbonContextualFamily KrRibbonDgnUnderlayFamily()
{
    // The lambdas capture nothing, so the family can be copied and kept after this function
    // returns. Each callback answers null for an item it does not know.
    KrRibbonContextualFamily family;
    family.commandButton = [](CKrUIRibbonCommandButton* item) {
        return KrRibbonReferenceControls::MakeCommandButton(item,
                                                            {"ID_DGNCLIP_CONTEXTUAL_RIBBON", "ID_DGNCLIP_DELETE"});
    };
    family.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) {
        // These ids are compared ignoring case. Each row ties an id from the ribbon definition to
        // the class that edits the property, so a new property needs a row here as well as its
        // class.
        return underlayPropertyControl(
            item, parent,
            {{"KrDGNContrastEdit", underlayMakeField<CKrDGNContrastLE>},
             {"KrDGNFadeEdit", underlayMakeField<CKrDGNFadeLE>}},
            {{"KrDGNMonochrome", underlayMakeList<CKrDGNMonochrome>},
             {"KrShowDGNAdjustForBackground", underlayMakeList<CKrDGNAdjustedForBackgroundComboBox>},
             {"KrShowDGNClippedCombo", underlayMakeList<CKrDGNShowClippedComboBox>},
             {"KrDGNUnderlayCombo", underlayMakeList<CKrDGNShowUnderlayComboBox>}});
    };
    // The DGN tab's toggle ids are matched exactly.
    family.toggleButton = [](CKrUIRibbonToggleButton* item) {
        return KrRibbonReferenceControls::Guarded([&]() -> QWidget* {
            // With a null item neither comparison succeeds and the result is null.
            const QString id = item ? QString(item->GetId()) : QString();
            // The id is matched letter by letter, its spelling included, so it cannot be changed
            // here without changing the ribbon definition too.
            if (underlaySame(id, "KrDGNOSNAPDataBoundToogleButton", Qt::CaseSensitive))
                return new CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl(nullptr);
            if (underlaySame(id, "KrRibbonExternalRefManagerToggleButton", Qt::CaseSensitive))
                return new CKrRibbonExternalRefManagerToggleButtonImpl(nullptr);
            return nullptr;
        });
    };
    return family;
}

KrRibbonContextualFamily KrRibbonPdfUnderlayFamily()
{
    // Built like the DGN family, with one more command button, for layers.
    KrRibbonContextualFamily family;
    family.commandButton = [](CKrUIRibbonCommandButton* item) {
        return KrRibbonReferenceControls::MakeCommandButton(
            item, {"ID_PDFCLIP_CONTEXTUAL_RIBBON", "ID_PDFCLIP_DELETE", "ID_PDFLAYER"});
    };
    family.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) {
        return underlayPropertyControl(
            item, parent,
            {{"KrPDFContrastEdit", underlayMakeField<CKrPDFContrastLE>},
             {"KrPDFFadeEdit", underlayMakeField<CKrPDFFadeLE>}},
            {{"KrPDFMonochrome", underlayMakeList<CKrPDFMonochrome>},
             {"KrShowPDFAdjustForBackground", underlayMakeList<CKrPDFAdjustedForBackground>},
             {"KrShowPDFClippedCombo", underlayMakeList<CKrPDFShowClipped>},
             {"KrPDFUnderlayCombo", underlayMakeList<CKrPDFShowUnderlay>}});
    };
    // The snap toggle's id is matched exactly, the reference manager's
    // ignoring case.
    family.toggleButton = [](CKrUIRibbonToggleButton* item) {
        return KrRibbonReferenceControls::Guarded([&]() -> QWidget* {
            const QString id = item ? QString(item->GetId()) : QString();
            if (underlaySame(id, "KrPDFOSNAPDataBoundToogleButton", Qt::CaseSensitive))
                return new CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl(nullptr);
            // Leaves out the sensitivity argument and so takes underlaySame's default. An id in
            // all capitals finds the toggle here but not in the DGN family.
            if (underlaySame(id, "KrRibbonExternalRefManagerToggleButton"))
                return new CKrRibbonExternalRefManagerToggleButtonImpl(nullptr);
            return nullptr;
        });
    };
    return family;
}
