// The hatch tab's part of the row-item factory: which hatch control a
// control id makes, the number it is registered under in the hatch
// settings, the first enabled and checked states of the hatch buttons and
// toggles, and the handler slot each one is connected to.
#include "KrHatchControls.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonPropertyControls.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonSliders.h"
#include "KrRibbonToggleButtonImpl.h"
#include "KrSystemServices.h"
#include "KrHostAppServices.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbHatch.h"
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace KrRibbonHatchLocal {
// Case is ignored, so a ribbon definition may spell an id in upper or lower case and still reach
// its control. The second argument is read as Latin-1, so it has to stay a plain literal like
// those in the tables below.
bool hatchSame(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The functions below use the returned pointer without a null test, so the settings object has to
// exist before a hatch control, button or toggle is set up.
HatchCommandSettings* hatchSettings()
{
    return HatchCommandSettings::getHCS();
}

// May return null, for one when the system services are not there. hatchActiveDatabase tests for
// that, while the initSettings calls further down hand the pointer on as it is.
CKrDocument* hatchActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// Without a document this gives a null pointer, which hatchDatabaseInt turns into its fallback.
// The two calls can therefore be chained without a test in between.
OdDbDatabasePtr hatchActiveDatabase()
{
    CKrDocument* document = hatchActiveDocument();
    return document ? document->GetDatabase() : OdDbDatabasePtr();
}

// An integer variable of the drawing; the fallback when it cannot be read.
int hatchDatabaseInt(const OdDbDatabasePtr& database, const char* name, int fallback)
{
    // The fallback decides how a toggle looks when there is no drawing to ask: 0 for HPDOUBLE
    // leaves the intersecting-lines toggle up, and 1 for TILEMODE leaves the sheet-unit toggle
    // disabled.
    if (database.isNull())
        return fallback;
    try {
        // The value is read as a 16-bit integer, so only variables of that kind should be asked
        // for by name here.
        const OdResBufPtr value = database->getSysVar(OdString(name));
        return value.get() ? value->getInt16() : fallback;
    } catch (...) {
        // The exception ends here because the caller is in the middle of building a ribbon row;
        // one variable that cannot be read should cost its own value and not the row.
        CKrUtils::Lippincott();
        return fallback;
    }
}

// The edited hatch of the id; null for a null id, an object that does not
// open or one that is not a hatch.
OdDbHatchPtr hatchOpen(const OdDbObjectId& id)
{
    if (id.isNull())
        return OdDbHatchPtr();
    try {
        // Read access is enough, since the callers only query the hatch. The cast gives null for
        // an object of another class, so one null test at the caller covers each way of failing.
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) != eOk)
            return OdDbHatchPtr();
        return OdDbHatch::cast(object.get());
    } catch (...) {
        CKrUtils::Lippincott();
        return OdDbHatchPtr();
    }
}

// Edit mode and the number of edited hatches are tested separately. Edit mode with an empty list
// takes the new-hatch path in UpdateHatchModeToggle, but counts as editing in cases 7 and 21 of
// SetUpHatchToggle, which then disable their toggles.
bool hatchEditing()
{
    return hatchSettings()->IsEditMode();
}

int hatchEditedCount()
{
    return int(hatchSettings()->m_editedHatches.size());
}

// Return and Enter hand the focus to the drawing; Escape brings back the
// text the user changed, then cancels the running command.
template <class Base>
class HatchUnitCombo : public Base
{
public:
    using Base::Base;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The base class gets the key first, so whatever it does with the typed text is finished
        // before the focus moves away from the field.
        Base::keyPressEvent(event);
        try {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                // An accepted key event is not passed on to the parent widget, so Return is used
                // up here.
                event->accept();
                KrRibbonProperty::FocusDrawingView();
            } else if (event->key() == Qt::Key_Escape) {
                QLineEdit* edit = this->lineEdit();
                // A line edit counts as modified only after the user has typed; text set by code
                // clears the mark. Without the test, Escape in an untouched field could undo
                // something the user did not just enter. A combo that is not editable has no line
                // edit at all.
                if (edit && edit->isModified())
                    edit->undo();
                KrRibbonProperty::FocusDrawingView();
                KrRibbonProperty::PostCancel();
            }
        } catch (...) {
            CKrUtils::Lippincott();
        }
    }
};

struct HatchButton
{
    const char* id;
    // Besides being the registration key, the number selects the enabled rule in
    // SetUpHatchCommandButton: 0 to 3 share one rule and 4 has its own. Renumbering an entry
    // therefore changes how it behaves.
    int number;
    // Null marks a button that is registered but has no handler to connect.
    void (CKrHatchRibbonBtnClickHandler::*slot)();
};

// Returns a pointer into a static table, so it stays valid and nobody has to free it. Null is the
// usual answer, because CreateCommandButton sends the id of every command button it makes through
// here.
const HatchButton* hatchFindButton(const QString& id)
{
    using H = CKrHatchRibbonBtnClickHandler;
    static const HatchButton buttons[] = {
        {"ID_HATCHSPECIFYPOINT", 0, &H::OnSpecifyPointBtnPressed},
        {"ID_HATCHSPECIFYENTITY", 1, &H::OnSpecifyEntBtnPressed},
        {"ID_HatchRebuildBoundry", 2, &H::OnRebuildBoundaryBtnPressed},
        {"ID_HatchDeleteBoundry", 3, &H::OnDeleteBoundaryBtnPressed},
        {"ID_HatchHighlightBoundry", 4, &H::OnHightlightBoundaryBtnPressed},
        {"ID_SPECIFY_COORDINATE", 15, &H::OnSpecifyNewOriginBtnPressed},
        {"ID_HATCH_MATCH_PROPERTY", 20, &H::OnMatchPropertyBtnPressed},
        {"ID_PatternStylePreview", 6, nullptr},
    };
    for (const HatchButton& button : buttons)
        if (hatchSame(id, button.id))
            return &button;
    return nullptr;
}

struct HatchToggle
{
    const char* id;
    int number;
    // Takes the new checked state, to fit the toggled signal. SetUpHatchToggle connects it without
    // a null test, so unlike a button entry each toggle entry needs a handler.
    void (CKrHatchRibbonBtnClickHandler::*slot)(bool);
};

// Null means the toggle has nothing to do with hatches, and SetUpHatchToggle then leaves it alone.
const HatchToggle* hatchFindToggle(const QString& id)
{
    using H = CKrHatchRibbonBtnClickHandler;
    static const HatchToggle toggles[] = {
        {"KrHatchCurrentDrawingOrigin", 14, &H::OnCurrentDrawingOriginToggled},
        {"KrHatchModeAnnotative", 18, &H::OnAnnotationBtnToggled},
        {"KrHatchAssociativeMode", 19, &H::OnAssociativeBtnToggled},
        {"KrHatchSeperateMode", 21, &H::OnSepareteBtnToggled},
        {"KrHatchFindInternalRegion", 23, &H::OnFindInternalRegionBtnToggled},
        {"KrHatchAddInterSectingLines", 7, &H::OnAddIntersectLinesBtnToggled},
        {"KrHatchSetAsDefault", 17, &H::OnSetAsDefaultBtnToggled},
        {"KrHatchScaleSheetUnit", 13, &H::OnScaleSheetUnitBtnToggled},
    };
    for (const HatchToggle& toggle : toggles)
        if (hatchSame(id, toggle.id))
            return &toggle;
    return nullptr;
}
} // namespace KrRibbonHatchLocal
using namespace KrRibbonHatchLocal;

// Compares the id with one control after another and returns null when none fits. Enabled states
// are written to the row item and not to the widget, while each widget made is also registered
// with the hatch settings.
QWidget* CKrRibbonRowImpl::CreateHatchControl(CKrUIRibbonRowItem* item)
{
    if (!item)
        return nullptr;
    const QString id = item->GetId();
    const QString text = item->GetText();
    HatchCommandSettings* settings = hatchSettings();
    // Registers and returns in one step, so a branch cannot hand out a control that the settings
    // do not know. The settings pointer is captured by value.
    const auto registered = [settings](int number, QWidget* widget) {
        settings->RegisterControl(number, widget);
        return widget;
    };
    // Worked out once from the current pattern type and name, then used by both the angle and the
    // scale list.
    const bool patterned = HatchCommandSettings::hasPatternDefinition(settings->m_patternType, settings->m_patternName);
    if (hatchSame(id, "KrHatchPatternTypeCombo"))
        return registered(5, new CKrHatchPatternTypeCB(nullptr, text));
    if (hatchSame(id, "KrHatchAngleCombo")) {
        auto* combo = new HatchUnitCombo<CKrHatchAngleCB>(nullptr, 1);
        combo->setToolTip(text);
        item->SetEnabled(patterned);
        return registered(9, combo);
    }
    if (hatchSame(id, "KrHatchScaleCombo")) {
        auto* combo = new HatchUnitCombo<CKrHatchScaleCB>(nullptr, 0);
        combo->setToolTip(text);
        // Scale and spacing exclude each other: a user-defined pattern enables the spacing field
        // and disables this list. Any other type disables the spacing field, and the scale then
        // also needs a pattern definition.
        item->SetEnabled(settings->m_patternType != OdDbHatch::kUserDefined && patterned);
        return registered(10, combo);
    }
    if (hatchSame(id, "KrHatchSpacingLineEdit")) {
        auto* edit = new CKrHatchSpacingLE(nullptr, 0);
        edit->setToolTip(text);
        item->SetEnabled(settings->m_patternType == OdDbHatch::kUserDefined);
        return registered(11, edit);
    }
    if (hatchSame(id, "KrHatchISOPenWidthCombo")) {
        auto* combo = new CKrHatchISOPenWidthCB(nullptr);
        combo->setToolTip(text);
        // Asked after construction, so the item takes over the state that the combo has found for
        // itself.
        item->SetEnabled(combo->hasEnabled());
        return registered(12, combo);
    }
    if (hatchSame(id, "KrHatchPlacementCB"))
        return registered(24, new CKrHatchPlacementCB(nullptr, text));
    if (hatchSame(id, "KrHatchDisplayCB")) {
        auto* combo = new CKrHatchDisplayCB(nullptr, text);
        combo->setCurrentIndex(settings->m_displayIndex);
        return registered(25, combo);
    }
    if (hatchSame(id, "KrHatchTransparencySlider")) {
        auto* slider = new CKrRibbonSliderHPTransparencyImpl(this);
        slider->SetLabelText(text);
        QLineEdit* field = slider->GetValueField();
        // Minimum and maximum width are both 25 scaled pixels, which fixes the width, while the
        // height may go from 20 to 25.
        field->setMinimumSize(CKrUtils::dpiScaled(25), CKrUtils::dpiScaled(20));
        field->setMaximumSize(CKrUtils::dpiScaled(25), CKrUtils::dpiScaled(25));
        return registered(28, slider);
    }
    if (hatchSame(id, "KrHatchPatternControlCB")) {
        auto* combo = new CKrPatternComboBox(nullptr, text);
        bool enabled = true;
        if (hatchEditing()) {
            // One user-defined hatch among the edited ones is enough to disable the pattern list,
            // so the search stops there. Hatches that do not open are passed over; if none opens,
            // the list stays enabled.
            for (const OdDbObjectId& hatchId : settings->m_editedHatches) {
                const OdDbHatchPtr hatch = hatchOpen(hatchId);
                if (hatch.get() && hatch->patternType() == OdDbHatch::kUserDefined) {
                    enabled = false;
                    break;
                }
            }
        } else {
            enabled = settings->initSettings(hatchActiveDocument()).patternType != OdDbHatch::kUserDefined;
        }
        item->SetEnabled(enabled);
        return registered(8, combo);
    }
    if (hatchSame(id, "KrHatchUseBoundaryCB")) {
        auto* combo = new CKrHatchUseBoundaryCB(nullptr);
        combo->setToolTip(text);
        return registered(16, combo);
    }
    if (hatchSame(id, "KrHatchBoundaryPreserveCB"))
        return registered(22, new CKrHatchBoundaryPreserveCB(nullptr, text));
    if (hatchSame(id, "KrHatchOriginCB"))
        return registered(26, new CKrHatchOriginCB(nullptr, text));
    if (hatchSame(id, "KrHatchGapLE")) {
        auto* edit = new CKrHatchGapsLE(this, 0);
        edit->setToolTip(text);
        // The gap field is open only outside edit mode, however many hatches are being edited.
        item->SetEnabled(!hatchEditing());
        return registered(29, edit);
    }
    if (hatchSame(id, "KrHatchLayerCB"))
        return registered(30, new CKrHatchLayerCB(this, text));
    if (hatchSame(id, "KrHatchLineColorCB"))
        return registered(31, new CKrHatchLineColorCB(this, text));
    if (hatchSame(id, "KrHatchBackgroundColorCB"))
        return registered(32, new CKrHatchBackgroundColorCB(this, text));
    return nullptr;
}

// Called for each command button the live row makes. An id outside the hatch table, or a null
// widget, leaves the item and the widget untouched.
void CKrRibbonRowImpl::SetUpHatchCommandButton(CKrUIRibbonCommandButton* item, const QString& commandId, QWidget* widget)
{
    const HatchButton* button = hatchFindButton(commandId);
    if (!button || !widget)
        return;
    HatchCommandSettings* settings = hatchSettings();
    // Registration comes before the slot test below, so the pattern preview is known to the
    // settings although it has no handler.
    settings->RegisterControl(button->number, widget);
    const bool editing = hatchEditing();
    const int edited = hatchEditedCount();
    // Numbers 0 to 3 are usable for a new hatch and for a single edited one; with two edited
    // hatches they are disabled.
    if (button->number <= 3) {
        item->SetEnabled(!editing || edited < 2);
    } else if (button->number == 4) {
        bool enabled = true;
        // With one edited hatch the highlight button needs an associative hatch, though a hatch
        // that does not open leaves it enabled. Two or more edited hatches disable it.
        if (editing && edited == 1) {
            const OdDbHatchPtr hatch = hatchOpen(settings->m_editedHatches[0]);
            enabled = hatch.isNull() || hatch->associative();
        } else if (editing && edited >= 2) {
            enabled = false;
        }
        item->SetEnabled(enabled);
    }
    if (!button->slot)
        return;
    // The handler runs on the press, not on the release as with clicked. The unique connection
    // keeps a second set-up of the same widget from running the handler twice per press.
    if (auto* pressable = qobject_cast<QAbstractButton*>(widget))
        connect(pressable, &QAbstractButton::pressed, CKrHatchRibbonBtnClickHandler::Get(), button->slot,
                Qt::UniqueConnection);
}

// Sets the annotative and associative toggles for three situations: one edited hatch, several, or
// a new hatch. It does not block signals itself. SetUpHatchToggle holds a blocker around its
// calls, without which setChecked could run the handlers.
void CKrRibbonRowImpl::UpdateHatchModeToggle(CKrUIRibbonToggleButton* item, QAbstractButton* button)
{
    const QString id = item->GetId();
    const bool annotativeToggle = hatchSame(id, "KrHatchModeAnnotative");
    const bool associativeToggle = hatchSame(id, "KrHatchAssociativeMode");
    HatchCommandSettings* settings = hatchSettings();
    const int edited = hatchEditedCount();
    if (hatchEditing() && edited == 1) {
        const OdDbObjectId hatchId = settings->m_editedHatches[0];
        const OdDbHatchPtr hatch = hatchOpen(hatchId);
        const bool associative = hatch.get() && hatch->associative();
        const bool annotative = hatch.isNull() || CKrObjectAnnotationContext::IsAnnotative(hatchId);
        if (annotativeToggle) {
            button->setChecked(annotative);
            // The annotative toggle can be used when the edited hatch is annotative or
            // associative. A hatch that is neither shows it up and disabled.
            item->SetEnabled(annotative || associative);
        } else if (associativeToggle) {
            button->setChecked(true);
            item->SetEnabled(associative && !annotative);
        } else {
            item->SetEnabled(true);
        }
        return;
    }
    // With several hatches only the enabled state changes. The checked state stays as the caller
    // left it, which for the annotative toggle is the stored setting.
    if (hatchEditing() && edited >= 2) {
        item->SetEnabled(false);
        return;
    }
    if (associativeToggle) {
        // An annotative new hatch forces the associative toggle down and locks it. Otherwise the
        // stored associative default decides and the user may change it.
        if (settings->m_annotative) {
            button->setChecked(true);
            item->SetEnabled(false);
        } else {
            button->setChecked(settings->m_associativeDefault != 0);
            item->SetEnabled(true);
        }
    } else if (annotativeToggle) {
        button->setChecked(settings->m_annotative);
        item->SetEnabled(true);
    }
}

void CKrRibbonRowImpl::SetUpHatchToggle(CKrUIRibbonToggleButton* item, QWidget* widget)
{
    const HatchToggle* toggle = hatchFindToggle(item->GetId());
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!toggle || !button)
        return;
    HatchCommandSettings* settings = hatchSettings();
    settings->RegisterControl(toggle->number, widget);
    // Has to come before the setChecked calls, which Qt ignores on a button that is not checkable.
    button->setCheckable(true);
    // Holds back the button's signals until the function returns, so that setting the first state
    // does not look like a click by the user. Connecting at the end still works under the blocker.
    const QSignalBlocker blocker(button);
    const bool editing = hatchEditing();
    const OdArray<OdDbObjectId>& edited = settings->m_editedHatches;
    // Cases 21 and 17 clear this when they disable their toggle, and the handler is then not
    // connected at all.
    bool connectSlot = true;
    switch (toggle->number) {
    case 14: {
        CKrSystemServices* services = GetKrSystemServices();
        CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        // Without host services the mode counts as 0. The toggle is down only for mode 0 outside
        // edit mode: a mode of 2 shows it up and stores originMode as true.
        const int originMode = host ? host->getHPORIGINMODE() : 0;
        button->setChecked(originMode == 0 && !editing);
        settings->initSettings(hatchActiveDocument()).originMode = originMode != 0;
        break;
    }
    case 18:
        button->setChecked(settings->m_annotative);
        if (auto* styled = qobject_cast<CKrRibbonToggleButtonImpl*>(widget))
            styled->CKrRibbonButtonBaseImpl::SetButtonStyle(4);
        UpdateHatchModeToggle(item, button);
        break;
    case 19:
        UpdateHatchModeToggle(item, button);
        break;
    case 21: {
        bool several = false;
        // Looks for one edited hatch with more than one loop, since only such a hatch has
        // something to separate.
        for (const OdDbObjectId& hatchId : edited) {
            const OdDbHatchPtr hatch = hatchOpen(hatchId);
            if (hatch.get() && hatch->numLoops() > 1) {
                several = true;
                break;
            }
        }
        // While editing a hatch with several loops the toggle starts up but enabled, whatever the
        // stored setting says. For a new hatch it shows the stored setting and is enabled.
        button->setChecked(settings->m_separateHatches && !(editing && several));
        const bool enabled = editing ? several : true;
        item->SetEnabled(enabled);
        connectSlot = enabled;
        break;
    }
    case 23:
        button->setChecked(settings->initSettings(hatchActiveDocument()).findInternalRegions);
        break;
    case 7: {
        bool checked = false;
        bool enabled = false;
        if (editing) {
            for (const OdDbObjectId& hatchId : edited) {
                const OdDbHatchPtr hatch = hatchOpen(hatchId);
                if (hatch.isNull())
                    continue;
                // A hatch of another pattern type clears both flags and ends the loop, even when
                // an earlier user-defined hatch had already enabled the toggle.
                if (hatch->patternType() != OdDbHatch::kUserDefined) {
                    checked = false;
                    enabled = false;
                    break;
                }
                enabled = true;
                if (hatch->patternDouble()) {
                    checked = true;
                    break;
                }
            }
        } else {
            // For a new hatch the two states have different sources: the pattern type in the
            // settings enables the toggle, and the drawing's HPDOUBLE checks it.
            enabled = settings->initSettings(hatchActiveDocument()).patternType == OdDbHatch::kUserDefined;
            checked = hatchDatabaseInt(hatchActiveDatabase(), "HPDOUBLE", 0) != 0;
        }
        button->setChecked(checked);
        item->SetEnabled(enabled);
        break;
    }
    case 17: {
        button->setChecked(settings->initSettings(hatchActiveDocument()).setAsDefault);
        const bool enabled = !editing || edited.size() < 2;
        item->SetEnabled(enabled);
        connectSlot = enabled;
        break;
    }
    case 13:
        settings->initSettings(hatchActiveDocument());
        // Enabled only while TILEMODE is 0, as it is when a layout is current and not the model
        // tab.
        item->SetEnabled(hatchDatabaseInt(hatchActiveDatabase(), "TILEMODE", 1) == 0);
        break;
    default:
        break;
    }
    if (connectSlot)
        connect(button, &QAbstractButton::toggled, CKrHatchRibbonBtnClickHandler::Get(), toggle->slot,
                Qt::UniqueConnection);
}
