// The ribbon's sliders.
#include "KrRibbonSliders.h"
#include "KrCommandWindow.h"
#include "KrHatchCommandSettings.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrRibbonPropertyControls.h"
#include "KrRibbonWidget.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbSymbolTables.h"
#include "OdEditor.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>

namespace KrRibbonSliderLocal {
// Each step may be missing (services, document), and the result is then null. The slider handlers
// test this first and return without touching the drawing.
CKrDocument* sliderActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The pointer is taken from the document's smart pointer and holds no reference of its own, so the
// callers use it within one call and do not store it.
OdDbDatabase* sliderActiveDatabase()
{
    CKrDocument* document = sliderActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

// A variable of the stored transparency form (a drawing that lacks it
// reads by layer).
OdUInt32 sliderReadTransparency(OdDbDatabase* database, const char* name)
{
    // Without a database the result is 0, the same value a failed read gives, so the callers need
    // no error path.
    if (!database)
        return 0;
    try {
        // getSysVar can throw for a name the drawing does not know. Catching it here keeps a
        // refresh that runs during painting from failing.
        const OdResBufPtr value = database->getSysVar(OdString(name));
        // The value is stored signed but used unsigned. The cast keeps the bits, and a later shift
        // by 24 then yields the plain top byte without sign extension.
        return value.get() ? OdUInt32(value->getInt32()) : 0;
    } catch (...) {
        CKrUtils::Lippincott();
        return 0;
    }
}

void sliderWriteTransparency(OdDbDatabase* database, const char* name, OdUInt32 value)
{
    // Group code 90 carries a 32-bit integer. The cast to signed keeps the bit pattern, and
    // sliderReadTransparency casts it back. The database must not be null here; both callers test
    // it beforehand.
    database->setSysVar(OdString(name), OdResBuf::newRb(90, OdInt32(value)));
}

// The command window takes the keyboard after a slider change.
void sliderFocusCommandWindow()
{
    // Without a user interface, as in automated runs, the focus is left alone.
    if (!CKrTestUtils::IsGUIEnabled())
        return;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr) {
        window->activateWindow();
        window->setFocus(Qt::OtherFocusReason);
    }
}

// The record of the drawing's active viewport ("*Active" of the viewport
// table); null without one.
OdDbObjectId sliderActiveViewportRecord(OdDbDatabase* database)
{
    // The database is dereferenced untested, so the caller has to check it for null.
    OdDbObjectPtr table = database->getViewportTableId().openObject(OdDb::kForRead);
    const OdDbSymbolTable* vports = OdDbSymbolTable::cast(table.get());
    return vports ? vports->getAt(OdString("*Active")) : OdDbObjectId();
}

// The entity of the id opened as asked; null for an object of another
// kind or one that does not open.
OdDbEntityPtr sliderOpenEntity(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    // The openObject form that returns a status is used, so an object that cannot be opened is
    // skipped by the caller's loop instead of ending it with an exception. The returned pointer
    // holds its own reference and keeps the entity open after the local one is gone; the entity
    // closes when the caller's pointer goes.
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdDbEntityPtr();
    return OdDbEntityPtr(OdDbEntity::cast(object.get()));
}
} // namespace KrRibbonSliderLocal

using namespace KrRibbonSliderLocal;

// --- the plain slider ---------------------------------------------------------------------------

CKrRibbonSliderBaseImpl::CKrRibbonSliderBaseImpl(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_field = new QLineEdit(this);
    m_field->setAlignment(Qt::AlignCenter);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_slider);
    m_layout->addWidget(m_field);
    // If the parent's layout ends in a spacer, the spacer is shrunk to nothing so that it takes no
    // room beside the slider. Being a child of the parent does not put this widget into that
    // layout, so the last item is still the one placed before it. spacerItem() is null for widgets
    // and nested layouts, which stay untouched.
    if (QLayout* layout = parent ? parent->layout() : nullptr)
        if (layout->count() > 0)
            if (QSpacerItem* spacer = layout->itemAt(layout->count() - 1)->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // editingFinished comes with Return and with the loss of focus alike, so typed text is taken
    // either way. The hatch slider undoes this connection in its own constructor.
    connect(m_field, &QLineEdit::editingFinished, this, &CKrRibbonSliderBaseImpl::UpdateSlider);
    setProperty("preventLoseFocus", true);
}

// The id is kept as the Qt object name of the inner slider, so a search by object name finds the
// QSlider and not this widget.
CKrString CKrRibbonSliderBaseImpl::GetId() const
{
    return CKrString(m_slider->objectName());
}

void CKrRibbonSliderBaseImpl::SetId(const CKrString& id)
{
    m_slider->setObjectName(id);
}

// Qt reports a widget as visible only while its ancestors are visible too, so this can be false
// right after SetVisible(true) if the ribbon tab is hidden.
bool CKrRibbonSliderBaseImpl::IsVisible() const
{
    return m_slider->isVisible();
}

// The field is not affected; SetTextBoxVisible switches it separately.
void CKrRibbonSliderBaseImpl::SetVisible(bool visible)
{
    m_slider->setVisible(visible);
}

bool CKrRibbonSliderBaseImpl::IsEnabled() const
{
    return m_slider->isEnabled();
}

void CKrRibbonSliderBaseImpl::SetEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
}

CKrString CKrRibbonSliderBaseImpl::GetText() const
{
    return CKrString(m_field->text());
}

// Setting the text in code does not emit editingFinished, so the slider does not move. It also
// clears the field's undo history and its modified flag, which the Escape handling relies on.
void CKrRibbonSliderBaseImpl::SetText(const CKrString& text)
{
    m_field->setText(text);
}

int CKrRibbonSliderBaseImpl::GetMinimum() const
{
    return m_slider->minimum();
}

// QSlider keeps its range consistent: a minimum above the maximum raises the maximum, and the
// current value is pulled into the new range, which can emit valueChanged.
void CKrRibbonSliderBaseImpl::SetMinimum(int minimum)
{
    m_slider->setMinimum(minimum);
}

int CKrRibbonSliderBaseImpl::GetMaximum() const
{
    return m_slider->maximum();
}

void CKrRibbonSliderBaseImpl::SetMaximum(int maximum)
{
    m_slider->setMaximum(maximum);
}

int CKrRibbonSliderBaseImpl::GetValue() const
{
    return m_slider->value();
}

// The value is clamped to the range, and valueChanged is emitted only if it differs from the old
// one. The base class does not copy it into the field.
void CKrRibbonSliderBaseImpl::SetValue(int value)
{
    m_slider->setValue(value);
}

bool CKrRibbonSliderBaseImpl::IsTextBoxReadOnly() const
{
    return m_field->isReadOnly();
}

void CKrRibbonSliderBaseImpl::SetTextBoxReadOnly(bool readOnly)
{
    m_field->setReadOnly(readOnly);
}

bool CKrRibbonSliderBaseImpl::IsTextBoxVisible() const
{
    return m_field->isVisible();
}

void CKrRibbonSliderBaseImpl::SetTextBoxVisible(bool visible)
{
    m_field->setVisible(visible);
}

// This is the width currently laid out, which can differ from the fixed width until the layout has
// run.
int CKrRibbonSliderBaseImpl::GetTextBoxWidth() const
{
    return m_field->width();
}

void CKrRibbonSliderBaseImpl::SetTextBoxWidth(int width)
{
    m_field->setFixedWidth(width);
}

// No label widget exists in the layout; the text is shown as the tool tip.
void CKrRibbonSliderBaseImpl::SetLabelText(const QString& text)
{
    m_label = text;
    setToolTip(text);
}

// The value goes to the minimum, and the field is written by hand because nothing in the base
// class links it to the slider. The derived constructors call this before they connect
// valueChanged; otherwise the starting value would be taken for user input and sent to the
// drawing.
void CKrRibbonSliderBaseImpl::SetRange(int minimum, int maximum)
{
    m_slider->setMinimum(minimum);
    m_slider->setMaximum(maximum);
    m_slider->setValue(minimum);
    m_field->setText(QString::number(minimum));
}

// The flag is set outright and not counted: an inner call with false ends an outer block as well,
// so pairs of calls must not be nested.
void CKrRibbonSliderBaseImpl::BlockChildren(bool block)
{
    m_slider->blockSignals(block);
    m_field->blockSignals(block);
}

// The result is true for a whole decimal number within the limits, both ends included. With limits
// 0 and 90, " 45 " gives 45 and true, "95" gives 95 and false, and "4.5" or "*VARIES*" gives 0 and
// false. The value is therefore meaningful only when the result is true.
bool CKrRibbonSliderBaseImpl::ReadField(int minimum, int maximum, int& value) const
{
    bool ok = false;
    value = m_field->text().trimmed().toInt(&ok, 10);
    return ok && value >= minimum && value <= maximum;
}

void CKrRibbonSliderBaseImpl::UpdateSlider()
{
    if (!sliderActiveDocument())
        return;
    int value = 0;
    // An accepted number moves the slider, and its valueChanged carries the change on. Other text
    // is undone, except an empty field, which stays empty.
    if (ReadField(m_slider->minimum(), m_slider->maximum(), value))
        m_slider->setValue(value);
    else if (!m_field->text().isEmpty())
        m_field->undo();
}

// The base class builds the usual pair, and both parts are then disabled, leaving a display that
// takes no input. A later SetEnabled(true) would revive the slider but not the field.
CKrRibbonSliderPreviewImpl::CKrRibbonSliderPreviewImpl(QWidget* parent) : CKrRibbonSliderBaseImpl(parent)
{
    m_slider->setEnabled(false);
    m_field->setEnabled(false);
}

// --- transparency -------------------------------------------------------------------------------

CKrRibbonSliderTransparencyImpl::CKrRibbonSliderTransparencyImpl(QWidget* parent)
    : CKrRibbonSliderBaseImpl(parent), CKrUIControl(nullptr, true)
{
    // The range has to be set before the connection below, or the starting value would run
    // UpdateValue and write to the drawing.
    SetRange(0, 90);
    connect(m_slider, &QSlider::valueChanged, this, &CKrRibbonSliderTransparencyImpl::UpdateValue);
}

// Shows the transparency shared by the selected entities, or the default for new objects if
// nothing is selected. The slider's and field's signals must be blocked by the caller, as Update
// does; otherwise setValue would lead to UpdateValue and write the shown number back to the
// selection.
void CKrRibbonSliderTransparencyImpl::RefreshValue()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (!ids.empty()) {
        bool first = true;
        int shown = 0;
        for (const OdDbObjectId& id : ids) {
            // Objects that are no entities carry no transparency.
            OdDbEntityPtr entity = sliderOpenEntity(id, OdDb::kForRead);
            if (!entity)
                continue;
            // Percentages are compared, not stored values. For 30, 30 and 50 the first entity
            // shows 30, the second changes nothing, and the third sets the slider to 0 with the
            // varying text and ends the loop.
            const int percent = KrRibbonTransparency::ToPercent(entity->transparency().serializeOut());
            if (first) {
                shown = percent;
                first = false;
                m_slider->setValue(percent);
                m_field->setText(QString::number(percent));
            } else if (percent != shown) {
                m_slider->setValue(0);
                m_field->setText(QCoreApplication::translate("CKrRibbonSliderTransparencyImpl", "*VARIES*"));
                break;
            }
        }
        // A selection without a single entity also ends here: the display keeps its last state and
        // does not fall back to the drawing's default.
        return;
    }
    if (OdDbDatabase* database = sliderActiveDatabase()) {
        const int percent = KrRibbonTransparency::ToPercent(sliderReadTransparency(database, "CETRANSPARENCY"));
        m_slider->setValue(percent);
        m_field->setText(QString::number(percent));
    }
}

void CKrRibbonSliderTransparencyImpl::Update()
{
    // Returning before SetValid leaves the display marked as stale, so a later paint tries again.
    if (signalsBlocked())
        return;
    BlockChildren(true);
    KrRibbonGuarded([this] { RefreshValue(); });
    BlockChildren(false);
    // paintEvent calls Update as long as the display is invalid; marking it valid ends that cycle.
    SetValid(true);
}

void CKrRibbonSliderTransparencyImpl::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

// With no selection the value becomes the drawing's default for new objects; otherwise it goes to
// the selected entities and the default stays as it was.
void CKrRibbonSliderTransparencyImpl::OnSetValue(int percent)
{
    OdDbDatabase* database = GetKrDatabase();
    if (!database)
        return;
    const OdUInt32 value = KrRibbonTransparency::FromPercent(percent);
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty()) {
        sliderWriteTransparency(database, "CETRANSPARENCY", value);
        return;
    }
    // All entities are changed within one transaction. The transparency is built once before the
    // loop from the same stored form that the system variable uses. Entities that do not open for
    // writing are skipped.
    KrRibbonProperty::InTransaction(database, [&] {
        OdCmTransparency transparency;
        transparency.serializeIn(value);
        for (const OdDbObjectId& id : ids) {
            OdDbEntityPtr entity = sliderOpenEntity(id, OdDb::kForWrite);
            if (!entity)
                continue;
            // Dimensions that stand for dynamic constraints keep theirs.
            if (const OdDbDimension* dimension = OdDbDimension::cast(entity.get());
                dimension && dimension->isConstraintDynamic())
                continue;
            entity->setTransparency(transparency);
        }
    });
}

void CKrRibbonSliderTransparencyImpl::UpdateValue(int value)
{
    if (!sliderActiveDocument())
        return;
    KrRibbonGuarded([&] {
        // The selected objects are written: the selection and its tab,
        // this slider among them, stay as they are.
        const KrRibbonProperty::ModelessBracket bracket;
        // Preparing comes before OnSetValue fetches the ids, because it can change the selection.
        ValueModified();
        // The blocker and the bracket above are local objects, so both end with the scope, even
        // when OnSetValue throws.
        const ChildrenBlocked blocked(*this);
        m_field->setText(QString::number(value));
        OnSetValue(value);
    });
    // The focus moves after the lambda has ended, when the bracket is closed and the signals are
    // released.
    sliderFocusCommandWindow();
}

// Takes over the typed percentage. The slider is moved with its signals blocked and OnSetValue is
// called directly, so the drawing is written once and not a second time through UpdateValue. It
// also means that retyping the percentage already shown still writes it, although the slider would
// report no change. With the slider at 30 and 45 typed, the slider moves silently and
// OnSetValue(45) does the writing.
void CKrRibbonSliderTransparencyImpl::UpdateSlider()
{
    if (!sliderActiveDocument())
        return;
    KrRibbonGuarded([&] {
        int value = 0;
        const bool accepted = ReadField(0, 90, value);
        const KrRibbonProperty::ModelessBracket bracket;
        if (accepted)
            ValueModified();
        const ChildrenBlocked blocked(*this);
        if (accepted) {
            m_slider->setValue(qBound(m_slider->minimum(), value, m_slider->maximum()));
            // With the modified flag cleared, a following Escape does not undo the accepted
            // number.
            m_field->setModified(false);
            OnSetValue(value);
        } else if (!m_field->text().isEmpty()) {
            m_field->undo();
        }
    });
    sliderFocusCommandWindow();
}

// The display is only marked as stale here; the variable is read when the next paint runs Update.
void CKrRibbonSliderTransparencyImpl::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("CETRANSPARENCY") || name == QLatin1String("HPTRANSPARENCY"))
        Invalidate();
}

// Escape arrives here because QLineEdit does not handle it and Qt passes it on to the parent
// widget.
void CKrRibbonSliderTransparencyImpl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_field->isModified())
        m_field->undo();
    else
        CKrRibbonSliderBaseImpl::keyPressEvent(event);
    // QWidget's handler marks the event as ignored, so accepting it has to come after that call.
    // Otherwise the key would travel on to the ribbon.
    event->accept();
}

void CKrRibbonSliderTransparencyImpl::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrRibbonSliderBaseImpl::paintEvent(event);
}

void CKrRibbonSliderTransparencyImpl::showEvent(QShowEvent* event)
{
    // What changed while the slider was hidden is picked up by forcing a fresh read at the first
    // paint.
    Invalidate();
    CKrRibbonSliderBaseImpl::showEvent(event);
}

// --- hatch transparency ---------------------------------------------------------------------------

CKrRibbonSliderHPTransparencyImpl::CKrRibbonSliderHPTransparencyImpl(QWidget* parent)
    : CKrRibbonSliderBaseImpl(parent), CKrUIControl(nullptr, true)
{
    SetRange(0, 90);
    // The last accepted text is what Escape and rejected input return to. It is taken after
    // SetRange, which has just written the starting number into the field.
    m_lastText = m_field->text();
    setProperty("preventLoseFocus", true);
    m_field->setProperty("preventLoseFocus", true);
    // The field's own edits are taken with Return, not when it loses the
    // focus.
    disconnect(m_field, &QLineEdit::editingFinished, this, &CKrRibbonSliderBaseImpl::UpdateSlider);
    connect(m_slider, &QSlider::valueChanged, this, &CKrRibbonSliderHPTransparencyImpl::UpdateValue);
    connect(m_field, &QLineEdit::returnPressed, this, &CKrRibbonSliderHPTransparencyImpl::SynchSlider);
}

// Turns a stored transparency into the percentage that is actually seen. The top byte names the
// method: 0x0200007F shifted by 24 gives 2, an explicit alpha, which is converted directly. By
// layer is followed to the layer, and other methods count as 0.
int CKrRibbonSliderHPTransparencyImpl::TransparencyToPercent(const OdDbObject* object, OdUInt32 value) const
{
    const int method = int(value >> 24);
    if (method == OdCmTransparency::kByAlpha)
        return KrRibbonTransparency::ToPercent(value);
    if (method != OdCmTransparency::kByLayer)
        return 0;
    // An entity is judged by its own layer. Without one, as for the default of new hatches, the
    // current layer CLAYER stands in. The const_cast serves the cast function; the object is only
    // read.
    OdDbObjectId layerId;
    if (const OdDbEntity* entity = OdDbEntity::cast(const_cast<OdDbObject*>(object)))
        layerId = entity->layerId();
    else if (OdDbDatabase* database = GetKrDatabase()) {
        const OdResBufPtr name = database->getSysVar(OdString("CLAYER"));
        OdDbObjectPtr table = database->getLayerTableId().openObject(OdDb::kForRead);
        if (const OdDbSymbolTable* layers = OdDbSymbolTable::cast(table.get()); layers && name.get())
            layerId = layers->getAt(name->getString());
    }
    // A layer that is missing or does not open counts as opaque. In its extended data, code 1071
    // marks a 32-bit integer, and the first such item is taken as the transparency.
    OdDbObjectPtr layer;
    if (layerId.isNull() || layerId.openObject(layer, OdDb::kForRead) != eOk || !OdDbLayerTableRecord::cast(layer.get()))
        return 0;
    // The layer's own transparency, as drawing files keep it in the layer's
    // extended data; without it the layer is opaque.
    for (OdResBufPtr rb = layer->xData(OdString("AcCmTransparency")); rb.get(); rb = rb->next())
        if (rb->restype() == 1071)
            return KrRibbonTransparency::ToPercent(OdUInt32(rb->getInt32()));
    return 0;
}

// Without a database the value is left untouched, which Update recognises by its type. The
// settings are initialised for the active document before the edit mode is asked. In edit mode the
// hatch itself is read, otherwise one of the two system variables.
void CKrRibbonSliderHPTransparencyImpl::ReadValue(OdDbObjectPtr object, CKrVariant& value)
{
    OdDbDatabase* database = GetKrDatabase();
    if (!database)
        return;
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    settings->initSettings(sliderActiveDocument());
    OdUInt32 stored = 0;
    if (settings->IsEditMode()) {
        const OdDbHatch* hatch = OdDbHatch::cast(object.get());
        stored = hatch ? hatch->transparency().serializeOut() : 0;
    } else {
        stored = sliderReadTransparency(database, settings->IsUseCurrent() ? "CETRANSPARENCY" : "HPTRANSPARENCY");
    }
    value = CKrVariant(qint32(TransparencyToPercent(object.get(), stored)));
}

// Compares what is seen rather than what is stored: a hatch by layer on a layer of 40 percent
// equals a hatch set to 40 directly. The first difference ends the search.
bool CKrRibbonSliderHPTransparencyImpl::HasVaryingValues()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    CKrVariant first;
    ReadValue(ids[0].openObject(OdDb::kForRead), first);
    for (const OdDbObjectId& id : ids) {
        CKrVariant value;
        ReadValue(id.openObject(OdDb::kForRead), value);
        if (value != first)
            return true;
    }
    return false;
}

void CKrRibbonSliderHPTransparencyImpl::Update()
{
    if (signalsBlocked())
        return;
    BlockChildren(true);
    KrRibbonGuarded([this] {
        // The text is remembered together with the display, so that Escape restores what was last
        // shown.
        const auto show = [this](int percent) {
            m_slider->setValue(percent);
            m_lastText = QString::number(percent);
            m_field->setText(m_lastText);
        };
        const OdArray<OdDbObjectId> ids = GetIdArray();
        if (HasVaryingValues()) {
            m_slider->setValue(0);
            // The varying text is remembered as well; rejected input then brings it back instead
            // of a number that fits only some hatches.
            m_lastText = QCoreApplication::translate("CKrRibbonSliderHPTransparencyImpl", "*VARIES*");
            m_field->setText(m_lastText);
        } else if (!ids.empty()) {
            CKrVariant value;
            ReadValue(ids[0].openObject(OdDb::kForRead), value);
            // The type differs if ReadValue had no database to read; the display then stays as it
            // is.
            if (value.GetType() == CKrVariant::kInt32)
                show(value.GetInt32());
        } else if (OdDbDatabase* database = GetKrDatabase()) {
            // Nothing is being edited, so the value for new hatches is shown: the general default
            // if the hatch follows the current settings, otherwise the hatch's own variable.
            const bool current = HatchCommandSettings::getHCS()->IsUseCurrent();
            show(TransparencyToPercent(nullptr,
                                       sliderReadTransparency(database, current ? "CETRANSPARENCY" : "HPTRANSPARENCY")));
        }
    });
    BlockChildren(false);
    SetValid(true);
}

void CKrRibbonSliderHPTransparencyImpl::ValueModified()
{
    OdDbDatabase* database = GetKrDatabase();
    // The count is taken before PrepareWrite so that dropped objects can be noticed afterwards. No
    // document or no selection counts as 0.
    const int before = [] {
        CKrDocument* document = sliderActiveDocument();
        CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
        return selection ? selection->GetCount() : 0;
    }();
    KrRibbonProperty::PrepareWrite(database);
    // Locked hatches left the selection: the edited hatches are what stays.
    CKrDocument* document = sliderActiveDocument();
    CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
    // With 5 hatches before and 4 after, the list is rebuilt from the 4 that remain. An equal
    // count leaves the list alone.
    if (selection && selection->GetCount() != before) {
        OdArray<OdDbObjectId>& edited = HatchCommandSettings::getHCS()->m_editedHatches;
        edited.clear();
        for (int i = 0; i < selection->GetCount(); ++i)
            edited.push_back(selection->GetAt(i));
    }
}

void CKrRibbonSliderHPTransparencyImpl::OnSetValue(int percent)
{
    OdDbDatabase* database = GetKrDatabase();
    if (!database)
        return;
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    HATCH_COMMAND_DATA& data = settings->initSettings(sliderActiveDocument());
    const OdUInt32 value = KrRibbonTransparency::FromPercent(percent);
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty()) {
        // An explicit value ends the use of the current settings. Otherwise the next refresh would
        // read CETRANSPARENCY and not the value written here. The value is kept both in the
        // command's data and in the drawing variable.
        settings->SetUseCurrent(false);
        data.transparency = value;
        sliderWriteTransparency(database, "HPTRANSPARENCY", value);
        return;
    }
    OdCmTransparency transparency;
    transparency.serializeIn(value);
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = sliderOpenEntity(id, OdDb::kForWrite);
        if (!entity)
            continue;
        // This is reached once an entity has opened for writing; if none does, the settings keep
        // their state.
        settings->SetUseCurrent(false);
        entity->setTransparency(transparency);
        // Releasing the pointer closes the hatch before the button updates, so that the button
        // does not read an object still open for writing.
        entity.release();
        // The hatch tab's transparency button shows the new state.
        if (auto* control = dynamic_cast<CKrUIControl*>(settings->GetControl(27)))
            control->Update();
    }
}

// Carries out one change of the hatch transparency in a fixed order: announce the operation,
// prepare the selection, open a transaction, write, end the transaction, announce the end.
// UpdateValue and SynchSlider both come through here.
void CKrRibbonSliderHPTransparencyImpl::ApplyBracketed(int percent)
{
    CKrDbCoreExtension::StaticExecuteInMainThread([] {
        if (OdEditorPtr editor = odedEditor())
            editor->fire_modelessOperationWillStart(OdString("RIBBON_HATCH_MODELESS"));
    });
    OdDbDatabase* database = sliderActiveDatabase();
    try {
        // The field stays silent while the selection is prepared. Its signals are released on both
        // paths, after the call and in the handler below.
        m_field->blockSignals(true);
        ValueModified();
        m_field->blockSignals(false);
        if (database)
            database->startTransaction();
        OnSetValue(percent);
    } catch (...) {
        m_field->blockSignals(false);
        KrRibbonProperty::LogException();
    }
    // The closing steps have a block of their own, so that they follow a failed write too. The
    // count is tested because the failure may have come before startTransaction, leaving nothing
    // to end. The closing event carries the same name as the opening one.
    try {
        if (database && database->numActiveTransactions() > 0)
            database->endTransaction();
        CKrDbCoreExtension::StaticExecuteInMainThread([] {
            if (OdEditorPtr editor = odedEditor())
                editor->fire_modelessOperationEnded(OdString("RIBBON_HATCH_MODELESS"));
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

// The field is not written here. When the HPTRANSPARENCY variable changes, headerSysVarChanged
// marks the display as stale and the next paint brings the field up to date.
void CKrRibbonSliderHPTransparencyImpl::UpdateValue(int value)
{
    if (!sliderActiveDocument())
        return;
    ApplyBracketed(value);
}

// Handles Return in the field. With "30" accepted last, typing 95 puts "30" back and writes
// nothing, while 45 is remembered and applied. An empty field is left empty. The slider is not
// moved here; it follows with the next Update.
void CKrRibbonSliderHPTransparencyImpl::SynchSlider()
{
    if (!sliderActiveDocument())
        return;
    int value = 0;
    if (!ReadField(0, 90, value)) {
        if (!m_field->text().isEmpty())
            m_field->setText(m_lastText);
        return;
    }
    m_lastText = QString::number(value);
    // keyPressEvent looks at this flag: once it is cleared, Escape leaves the field instead of
    // restoring text.
    m_field->setModified(false);
    ApplyBracketed(value);
}

// The current layer matters outside edit mode, where a value by layer is resolved through it. In
// edit mode the hatch's own layer decides.
void CKrRibbonSliderHPTransparencyImpl::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("HPTRANSPARENCY") ||
        (name == QLatin1String("CLAYER") && !HatchCommandSettings::getHCS()->IsEditMode()))
        Invalidate();
}

// Outside edit mode a changed layer may alter what a value by layer amounts to, so any layer
// record marks the display as stale. In edit mode the decision is left to the base class.
void CKrRibbonSliderHPTransparencyImpl::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (HatchCommandSettings::getHCS()->IsEditMode())
        CKrUIControl::objectModified(database, object);
    else if (OdDbLayerTableRecord::cast(const_cast<OdDbObject*>(object)))
        Invalidate();
}

void CKrRibbonSliderHPTransparencyImpl::keyPressEvent(QKeyEvent* event)
{
    // The field emits returnPressed before the key is passed on to this widget, so SynchSlider has
    // applied the text by the time the focus goes to the drawing view.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CKrRibbonSliderBaseImpl::keyPressEvent(event);
        event->accept();
        KrRibbonProperty::FocusDrawingView();
        return;
    }
    // Other keys end here without a call to the base class. Key events start out accepted, so they
    // do not travel on to the parent.
    if (event->key() != Qt::Key_Escape)
        return;
    event->accept();
    // The first Escape after typing restores the last text. setText clears the modified flag, so a
    // second Escape passes this test and gives the focus back to the drawing view.
    if (m_field->isModified()) {
        // The earlier blocking state is put back rather than plain false, so a block set by a
        // caller survives.
        const bool blocked = m_field->blockSignals(true);
        m_field->setText(m_lastText);
        m_field->blockSignals(blocked);
        return;
    }
    KrRibbonProperty::FocusDrawingView();
    if (CKrSystemServices* services = GetKrSystemServices()) {
        CKrExpressionParserData data;
        services->SendCommandArgs(&data, OdResBuf::newRb(-5002));
    }
}

void CKrRibbonSliderHPTransparencyImpl::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrRibbonSliderBaseImpl::paintEvent(event);
}

void CKrRibbonSliderHPTransparencyImpl::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrRibbonSliderBaseImpl::showEvent(event);
}

// --- circle smoothing -----------------------------------------------------------------------------

CKrRibbonSliderArcCircleSmoothingImpl::CKrRibbonSliderArcCircleSmoothingImpl(QWidget* parent)
    : CKrRibbonSliderBaseImpl(parent), CKrUIControl(nullptr, true)
{
    SetRange(1, 20000);
    // The viewport's value is filled in before the connections are made, so it does not count as a
    // change by the user. Without a database or an active viewport the starting value 1 stays.
    KrRibbonGuarded([this] {
        OdDbDatabase* database = sliderActiveDatabase();
        if (!database)
            return;
        OdDbObjectPtr record = sliderActiveViewportRecord(database).openObject(OdDb::kForRead);
        if (const OdDbViewportTableRecord* viewport = OdDbViewportTableRecord::cast(record.get())) {
            m_slider->setValue(viewport->circleSides());
            m_field->setText(QString::number(viewport->circleSides()));
        }
    });
    connect(m_slider, &QSlider::valueChanged, this, &CKrRibbonSliderArcCircleSmoothingImpl::UpdateValue);
    // While the slider is dragged, valueChanged updates the number in the field, and the command
    // is sent once on release. Dragging from 1000 to 3000 changes the field many times but runs
    // one command.
    connect(m_slider, &QSlider::sliderReleased, this, &CKrRibbonSliderArcCircleSmoothingImpl::ExecuteViewResCommand);
}

void CKrRibbonSliderArcCircleSmoothingImpl::SendCommand(int value)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !sliderActiveDocument())
        return;
    // In macro notation ^C cancels a running command, and the blanks act as Enter. For 3000 the
    // text is "^C^C_DISPLAYQUALITY y 3000": y answers the first prompt, the number the next.
    services->ExecuteExpression(CKrString(QStringLiteral("^C^C_DISPLAYQUALITY y ") + QString::number(value)));
}

void CKrRibbonSliderArcCircleSmoothingImpl::ExecuteViewResCommand()
{
    KrRibbonGuarded([this] { SendCommand(m_slider->value()); });
}

// Shows the new number without sending the command, which would otherwise run at every step of a
// drag.
void CKrRibbonSliderArcCircleSmoothingImpl::UpdateValue(int value)
{
    if (!sliderActiveDocument())
        return;
    KrRibbonGuarded([&] {
        ValueModified();
        BlockChildren(true);
        m_field->setText(QString::number(value));
        BlockChildren(false);
    });
    Invalidate();
}

void CKrRibbonSliderArcCircleSmoothingImpl::UpdateSlider()
{
    if (!sliderActiveDocument())
        return;
    KrRibbonGuarded([this] {
        int value = 0;
        // The limits are the slider's own, so a range changed through SetMinimum or SetMaximum
        // also holds for typed numbers.
        if (!ReadField(m_slider->minimum(), m_slider->maximum(), value)) {
            if (!m_field->text().isEmpty())
                m_field->undo();
            return;
        }
        // The signals are not blocked here, so UpdateValue rewrites the field. Moving the slider
        // in code emits no sliderReleased, which is why the command is sent explicitly afterwards.
        m_slider->setValue(value);
        SendCommand(value);
    });
}

// The variable's name is not looked at: any change of a header variable leads to a fresh read at
// the next paint.
void CKrRibbonSliderArcCircleSmoothingImpl::headerSysVarChanged(const OdDbDatabase*, const OdString&)
{
    Invalidate();
}

void CKrRibbonSliderArcCircleSmoothingImpl::paintEvent(QPaintEvent* event)
{
    // The refresh comes before the base class paints.
    if (!IsValid())
        Update();
    CKrRibbonSliderBaseImpl::paintEvent(event);
}

void CKrRibbonSliderArcCircleSmoothingImpl::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrRibbonSliderBaseImpl::showEvent(event);
}
