// The property controls of the dimension tabs.
#include "KrRibbonDimensionControls.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrViSelectionSet.h"
#include "OdError.h"
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <limits>

namespace KrRibbonDimensionLocal {
// Null stands both for no services object and for no active document, so callers need a single
// test.
CKrDocument* dimActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The ids of the active document's pickfirst selection.
OdArray<OdDbObjectId> dimDocumentSelection()
{
    // The cast yields null for a selection set of another class. That case, like a missing
    // document, ends in an empty array, which callers take as nothing selected.
    CKrDocument* document = dimActiveDocument();
    auto* selection = document ? dynamic_cast<CKrSelectionSetImplPrivate*>(document->GetSelectionSet()) : nullptr;
    OdArray<OdDbObjectId> ids;
    if (selection)
        for (const OdDbObjectId& id : selection->GetIdArray())
            ids.push_back(id);
    return ids;
}

int dimAlert(const QString& text, const QString& title)
{
    // Without a services object no alert appears and 0 is returned, the same number that is passed
    // as the alert's last argument.
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->ShowAlert(CKrString(text), CKrString(title), 0) : 0;
}

QString dimErrorCaption()
{
    return QCoreApplication::translate("errors", "Error");
}

// Runs the function on each dimension of the ids, opened for read (write),
// one at a time.
template <class F> void dimEach(const OdArray<OdDbObjectId>& ids, OdDb::OpenMode mode, F&& f)
{
    for (const OdDbObjectId& id : ids) {
        // The pointer lives for one pass of the loop, so an object is released before the next one
        // is opened. Callers may therefore pass a list of any length for writing.
        OdDbObjectPtr object;
        // A null id or a failed open is passed over without a message; the remaining ids are still
        // handled.
        if (id.isNull() || id.openObject(object, mode) != eOk)
            continue;
        if (auto* dimension = OdDbDimension::cast(object.get()))
            f(*dimension);
    }
}

bool dimIsDimensionClass(OdRxClass* cls)
{
    return cls && cls->isDerivedFrom(OdDbDimension::desc());
}

// The row's trailing spacer shrinks to nothing, so that the control takes
// the row's room.
void dimShrinkRowSpacer(QWidget* parent)
{
    // The spacer is found by position: it must be the last item of the parent's layout when the
    // control is constructed. If a widget or nested layout comes last, spacerItem() gives null and
    // nothing changes.
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout || layout->count() < 1)
        return;
    if (QSpacerItem* spacer = layout->itemAt(layout->count() - 1)->spacerItem())
        spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

bool dimSameId(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace KrRibbonDimensionLocal

using namespace KrRibbonDimensionLocal;

bool KrDimensionSelectionOfKinds(std::initializer_list<OdDbDimensionKind> kinds)
{
    // The answer is a logical "and" over the selection, ended by the first misfit. With the kinds
    // {kRotated, kAligned}, two rotated dimensions give true, while one rotated and one radial
    // give false.
    for (const OdDbObjectId& id : dimDocumentSelection()) {
        OdDbObjectPtr object;
        // An object that can't be opened counts as a misfit here, unlike in dimEach, which skips
        // it. A control enabled by this answer thus has a kind confirmed for the whole selection.
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
            return false;
        auto* dimension = OdDbDimension::cast(object.get());
        if (!dimension)
            return false;
        const OdDbDimensionKind kind = odDbDimensionKind(*dimension);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return false;
    }
    return true;
}

// --- number fields -----------------------------------------------------------------------------

CKrDimensionLineEditControlBase::CKrDimensionLineEditControlBase(const CKrString& toolTip, QWidget* parent)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0)
{
    // The class descriptor is handed over as a function, not as a called result. Subclasses
    // inherit this constructor, so the number fields below all watch dimensions.
    WatchClass(&OdDbDimension::desc);
}

void CKrDimensionLineEditControlBase::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    // For another object the value stays as the caller passed it, so the caller can tell that
    // nothing was read.
    if (const auto* dimension = OdDbDimension::cast(object.get()))
        value = CKrVariant(Read(*dimension));
}

void CKrDimensionLineEditControlBase::setControlData(CKrVariant value)
{
    const double number = value.GetDouble();
    // The check runs once, before the loop, so a refused number reaches none of the dimensions
    // rather than some of them.
    if (!Accept(number))
        return;
    dimEach(GetIdArray(), OdDb::kForWrite, [&](OdDbDimension& dimension) { Write(dimension, number); });
}

// The context has to be the subclass's own name as a literal, since translate() looks the message
// up under it. The alert comes first, so the refused text is still in the field while the user
// reads the message.
void CKrDimensionLineEditControlBase::Refuse(const char* context, const char* message)
{
    dimAlert(QCoreApplication::translate(context, message), dimErrorCaption());
    undo();
}

bool CKrRibbonDimensionArrowSize::Accept(double value)
{
    // Zero passes and -0.5 is refused. A NaN is refused too, because its comparison with 0.0 is
    // false.
    if (value >= 0.0)
        return true;
    Refuse("CKrRibbonDimensionArrowSize", "Value must be non-negative");
    return false;
}

bool CKrRibbonDimensionTextHeightLineEdit::Accept(double value)
{
    // Zero is refused here although CreateDimensionControl lets the field itself take it. Typing 0
    // therefore gets as far as this test and brings up this message, not the field's own refusal.
    if (value > 0.0)
        return true;
    Refuse("CKrRibbonDimensionTextHeightLineEdit", "Value must be positive");
    return false;
}

// --- arrowheads ----------------------------------------------------------------------------------

CKrDimensionArrowComboBoxControlBase::CKrDimensionArrowComboBoxControlBase(QWidget* parent)
    : CKrQtRibbonArrowComboBox(parent)
{
    WatchClass(&OdDbDimension::desc);
}

void CKrRibbonDimensionArrow::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    // The side read here must match the side SetValue writes: DIMBLK1 for kRadialLarge, DIMBLK2
    // for the other kinds. If one of the two changes alone, the list would show an arrow other
    // than the one just chosen.
    if (const auto* d = OdDbDimension::cast(object.get()))
        value = CKrVariant(odDbDimensionKind(*d) == OdDbDimensionKind::kRadialLarge ? OdDbDimVars::dimblk1(*d)
                                                                                     : OdDbDimVars::dimblk2(*d));
}

void CKrRibbonDimensionArrow::SetValue(CKrVariant value)
{
    const OdDbObjectId block = value.GetObjectId();
    dimEach(GetIdArray(), OdDb::kForWrite, [&](OdDbDimension& d) {
        // The block goes into a per-side variable, so the switch for separate arrowheads is set
        // along with it. The kind is tested per dimension, because a selection may mix jogged
        // radii with plain ones.
        OdDbDimVars::setDimsah(d, true);
        if (odDbDimensionKind(d) == OdDbDimensionKind::kRadialLarge)
            OdDbDimVars::setDimblk1(d, block);
        else
            OdDbDimVars::setDimblk2(d, block);
    });
}

void CKrRibbonDimensionArrow1::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    // Second() is the one difference between the two arrow controls. While DIMSAH is off both read
    // DIMBLK and so show the same arrowhead.
    if (const auto* d = OdDbDimension::cast(object.get()))
        value = CKrVariant(!OdDbDimVars::dimsah(*d) ? OdDbDimVars::dimblk(*d)
                           : Second()               ? OdDbDimVars::dimblk2(*d)
                                                    : OdDbDimVars::dimblk1(*d));
}

void CKrRibbonDimensionArrow1::SetValue(CKrVariant value)
{
    const OdDbObjectId block = value.GetObjectId();
    dimEach(GetIdArray(), OdDb::kForWrite, [&](OdDbDimension& d) {
        if (!OdDbDimVars::dimsah(d)) {
            // Both sides take the common arrow first, so that the other
            // side keeps its look.
            const OdDbObjectId common = OdDbDimVars::dimblk(d);
            // Say DIMSAH is off, the common arrow is A and the user picks B for the first side.
            // Both sides become A, DIMBLK becomes null, DIMSAH goes on, and then DIMBLK1 becomes B
            // while DIMBLK2 stays A. The common arrow has to be read before DIMBLK is cleared.
            OdDbDimVars::setDimblk1(d, common);
            OdDbDimVars::setDimblk2(d, common);
            OdDbDimVars::setDimblk(d, OdDbObjectId());
        }
        // With DIMSAH already on, the block above is skipped and just the chosen side changes.
        OdDbDimVars::setDimsah(d, true);
        if (Second())
            OdDbDimVars::setDimblk2(d, block);
        else
            OdDbDimVars::setDimblk1(d, block);
    });
}

// --- text colour ---------------------------------------------------------------------------------

CKrRibbonDimensionTextColorCombo::CKrRibbonDimensionTextColorCombo(QWidget* parent)
    : CKrQtColorComboBox(parent, dimActiveDocument() ? dimActiveDocument()->GetDatabase().get() : nullptr, false)
{
    dimShrinkRowSpacer(parent);
    FillStandardColors();
    RegisterReactors();
}

bool CKrRibbonDimensionTextColorCombo::GetDimensionColor(OdCmColor& color)
{
    const OdArray<OdDbObjectId> ids = dimDocumentSelection();
    // An empty selection reports true with the colour untouched, so the caller's initial colour
    // stands.
    if (ids.empty())
        return true;
    {
        // The inner block ends this pointer's life before dimEach opens the same id again.
        OdDbObjectPtr first;
        if (ids[0].openObject(first, OdDb::kForRead) != eOk || !OdDbDimension::cast(first.get()))
            return true;
        color = OdDbDimVars::dimclrt(*OdDbDimension::cast(first.get()));
    }
    bool same = true;
    dimEach(ids, OdDb::kForRead, [&](OdDbDimension& d) {
        // The comparison covers entityColor() alone; a difference in another part of the OdCmColor
        // does not count as mixed. Once one dimension differs, the flag stays false for the rest.
        if (same && OdDbDimVars::dimclrt(d).entityColor() != color.entityColor())
            same = false;
    });
    return same;
}

void CKrRibbonDimensionTextColorCombo::SetDimensionColor(const OdCmColor& color)
{
    try {
        // The bracket is built first and destroyed last, so it spans both the preparation and the
        // transaction. ValueModified has to precede the transaction, and the ids are fetched
        // inside it, after that preparation.
        KrRibbonProperty::ModelessBracket bracket;
        ValueModified();
        KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
            dimEach(dimDocumentSelection(), OdDb::kForWrite,
                    [&](OdDbDimension& d) { OdDbDimVars::setDimclrt(d, OdCmColor(color)); });
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

// A write opens the undo step and leaves locked objects out.
void CKrRibbonDimensionTextColorCombo::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

bool CKrRibbonDimensionTextColorCombo::OnGetCmColor(OdCmColor& color)
{
    try {
        return GetDimensionColor(color);
    } catch (...) {
        KrRibbonProperty::LogException();
        // A failure gives the same answer as differing colours, so no single colour is claimed for
        // the selection.
        return false;
    }
}

void CKrRibbonDimensionTextColorCombo::OnSetCmColor(const OdCmColor& color)
{
    SetDimensionColor(color);
    // SetDimensionColor catches what it throws, so this runs after a failed write as well and the
    // display is read again from the drawing.
    Invalidate();
}

// --- annotative scale ----------------------------------------------------------------------------

CKrDimensionAnnotativeScaleCB::CKrDimensionAnnotativeScaleCB(QWidget* parent)
    : CKrRibbonButtonLineEditBase(parent, nullptr, false)
{
}

void CKrDimensionAnnotativeScaleCB::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    try {
        // The base handler runs just while the shown value is valid. The test after it is
        // independent: a change to any dimension, selected or not, marks the display as out of
        // date.
        if (IsValid())
            CKrUIControl::objectModified(database, object);
        if (object && dimIsDimensionClass(object->isA()))
            Invalidate();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

// --- decimal separator ---------------------------------------------------------------------------

CKrRibbonDimensionDecimalSeparatorLineEdit::CKrRibbonDimensionDecimalSeparatorLineEdit(const QString& toolTip,
                                                                                       QWidget* parent)
    : QLineEdit(parent), CKrUIControl(nullptr, false)
{
    // It follows the selection and the drawing from the start.
    RegisterReactors();
    dimShrinkRowSpacer(parent);
    setToolTip(toolTip);
    // Return is the one trigger for a write. Leaving the field by mouse or Tab does not call
    // Apply.
    connect(this, &QLineEdit::returnPressed, this, [this] { Apply(); });
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::Update()
{
    try {
        const OdArray<OdDbObjectId> ids = dimDocumentSelection();
        // With nothing selected the old text stays and the control is not marked valid, so the
        // next paint calls Update again.
        if (ids.empty())
            return;
        // setText emits textChanged; the blocker keeps listeners from taking a refresh for user
        // input.
        const QSignalBlocker blocker(this);
        QString first;
        bool hasFirst = false;
        bool varies = false;
        {
            OdDbObjectPtr object;
            if (ids[0].openObject(object, OdDb::kForRead) == eOk && OdDbDimension::cast(object.get())) {
                first = QString(QChar(OdDbDimVars::dimdsep(*OdDbDimension::cast(object.get()))));
                hasFirst = true;
            }
        }
        // When the first selected object is not a dimension, the text is left alone even if
        // dimensions follow, yet the control still becomes valid.
        if (hasFirst) {
            dimEach(ids, OdDb::kForRead, [&](OdDbDimension& d) {
                if (QString(QChar(OdDbDimVars::dimdsep(d))) != first)
                    varies = true;
            });
            // setText also clears the modified flag, on which Apply relies to tell a shown value
            // from a typed one.
            setText(varies ? QCoreApplication::translate("CKrRibbonDimensionDecimalSeparatorLineEdit", "*VARIES*")
                           : first);
        }
        SetValid(true);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    // An invalid control is read afresh by its next paint anyway, so further change notices can be
    // dropped until then.
    if (!IsValid())
        return;
    try {
        CKrUIControl::objectModified(database, object);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::Apply()
{
    try {
        // Return on an untouched field (the shown value, "*VARIES*") writes
        // nothing.
        if (!isModified())
            return;
        // size() counts UTF-16 units. An empty field, "ab", and a single symbol outside the basic
        // plane (two units) are all refused, so at(0) below is in range and holds the whole
        // character.
        if (text().size() != 1) {
            dimAlert(QCoreApplication::translate("CKrRibbonDimensionDecimalSeparatorLineEdit",
                                                 "Decimal separator must be one character"),
                     dimErrorCaption());
            undo();
            return;
        }
        const char16_t separator = char16_t(text().at(0).unicode());
        int refused = 0;
        {
            KrRibbonProperty::ModelessBracket bracket;
            ValueModified();
            KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
                const QSignalBlocker blocker(this);
                dimEach(dimDocumentSelection(), OdDb::kForWrite, [&](OdDbDimension& d) {
                    // The catch sits inside the loop body, so one refusing dimension is counted
                    // and the others are still written. Caught outside, the first refusal would
                    // leave the loop. Other exceptions do leave it and end in the outer handler.
                    try {
                        OdDbDimVars::setDimdsep(d, separator);
                    } catch (const OdError_InvalidSysvarValue&) {
                        ++refused;
                    }
                });
            });
        }
        // This is reached after the bracket and the transaction have ended, so the alert below
        // does not hold them open. Clearing the flag makes a second Return write nothing.
        setModified(false);
        // The user hears of the dimensions that kept their separator.
        if (refused > 0)
            dimAlert(QCoreApplication::translate("CKrRibbonDimensionDecimalSeparatorLineEdit",
                                                 "%n dimension(s) refused the decimal separator \"%1\".", nullptr,
                                                 refused)
                         .arg(text()),
                     dimErrorCaption());
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // The field is read again after a write, a refusal or an exception, which brings back the
    // stored separator. The two early returns above skip this.
    Invalidate();
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The base class emits returnPressed during this call, so Apply has finished before the focus
    // moves. Moving the focus first would change the field's state ahead of the write.
    QLineEdit::keyPressEvent(event);
    // Accepting the event keeps Return from travelling on to the parent widget.
    event->accept();
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (QWidget* main = frame ? frame->GetWidget() : nullptr)
        main->setFocus(Qt::OtherFocusReason);
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::paintEvent(QPaintEvent* event)
{
    // Reading is put off until painting: several invalidations between two paints cost one pass
    // over the selection.
    if (!IsValid())
        Update();
    QLineEdit::paintEvent(event);
}

void CKrRibbonDimensionDecimalSeparatorLineEdit::showEvent(QShowEvent* event)
{
    // The selection may have changed while the control was hidden, so its old value is not reused.
    Invalidate();
    QLineEdit::showEvent(event);
}

// --- unit and angle formats ----------------------------------------------------------------------

CKrRibbonDimensionFormatCombo::CKrRibbonDimensionFormatCombo(const QString& toolTip, QWidget* parent,
                                                             const QStringList& items)
    : CKrQtComboBox(parent, nullptr, {false})
{
    RegisterReactors();
    setToolTip(toolTip);
    for (const QString& item : items)
        addItem(QIcon(), item, QVariant());
    // The connection comes after the items are added. Adding the first item to an empty combo box
    // moves the current index from -1 to 0 and emits this signal, which would otherwise run Apply
    // in the constructor, where the pure virtual Write has no override yet.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) { Apply(index); });
}

int CKrRibbonDimensionFormatCombo::VariesIndex() const
{
    // The result is -1 when the mixed-value item is absent. The match is exact and case-sensitive,
    // so the real items must not use the same text.
    return findText(GetVARIESString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void CKrRibbonDimensionFormatCombo::Update()
{
    try {
        // This comes before the empty check, so the enabled state is refreshed even when nothing
        // is selected; Enabled() in both subclasses is then true.
        setDisabled(!Enabled());
        const OdArray<OdDbObjectId> ids = dimDocumentSelection();
        if (ids.empty())
            return;
        // Removing items and setting the index below would emit currentIndexChanged and so run
        // Apply, turning a mere refresh into a write to the drawing.
        const QSignalBlocker blocker(this);
        // The mixed-value item stays only while the values differ.
        if (const int varies = VariesIndex(); varies >= 0)
            removeItem(varies);
        bool hasFirst = false;
        int first = 0;
        {
            OdDbObjectPtr object;
            if (ids[0].openObject(object, OdDb::kForRead) == eOk && OdDbDimension::cast(object.get())) {
                first = Value(*OdDbDimension::cast(object.get()));
                hasFirst = true;
                // The range test needs the mixed-value item gone. With six unit items that item
                // would sit at index 6, and a stored DIMLUNIT of 7 (value 6) would select it;
                // without it, 6 is out of range and the list shows no choice.
                setCurrentIndex(first >= 0 && first < count() ? first : -1);
            }
        }
        bool varies = false;
        if (hasFirst)
            dimEach(ids, OdDb::kForRead, [&](OdDbDimension& d) { varies = varies || Value(d) != first; });
        if (varies) {
            // The marker goes at the end, so the indexes of the real items still map to their
            // values.
            addItem(QIcon(), GetVARIESString(), QVariant());
            setCurrentIndex(count() - 1);
        }
        SetValid(true);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonDimensionFormatCombo::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsValid())
        return;
    try {
        CKrUIControl::objectModified(database, object);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonDimensionFormatCombo::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

void CKrRibbonDimensionFormatCombo::Apply(int index)
{
    // Neither a cleared choice nor the mixed-value item stands for a value, so both are left
    // unwritten.
    if (index < 0 || index == VariesIndex())
        return;
    try {
        KrRibbonProperty::ModelessBracket bracket;
        ValueModified();
        KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
            // A change to the list while the writes run emits no index signal, which keeps Apply
            // from being entered again.
            const QSignalBlocker blocker(this);
            dimEach(GetIdArray(), OdDb::kForWrite, [&](OdDbDimension& d) { Write(d, index); });
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    Invalidate();
}

bool CKrRibbonDimensionFormatCombo::event(QEvent* event)
{
    // The icon size comes from the current style, so it is set again when the style changes as
    // well as on showing.
    if ((event->type() == QEvent::Show || event->type() == QEvent::StyleChange) && view()) {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        view()->setIconSize(QSize(side, side));
    }
    return CKrQtComboBox::event(event);
}

void CKrRibbonDimensionFormatCombo::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrQtComboBox::paintEvent(event);
}

void CKrRibbonDimensionFormatCombo::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrQtComboBox::showEvent(event);
}

CKrRibbonDimensionUnitSystemCombo::CKrRibbonDimensionUnitSystemCombo(const QString& toolTip, QWidget* parent)
    : CKrRibbonDimensionFormatCombo(toolTip, parent, [] {
          // The list is built by a lambda because the base constructor needs it before this object
          // exists. Its order is part of the mapping: "Decimal" at index 1 is written as DIMLUNIT
          // 2, "Windows Desktop" at index 5 as 6.
          QStringList items;
          for (const char* text : {"Scientific", "Decimal", "Engineering", "Architectural", "Fractional",
                                   "Windows Desktop"})
              items << QCoreApplication::translate("property_values", text);
          return items;
      }())
{
}

bool CKrRibbonDimensionUnitSystemCombo::Enabled() const
{
    using K = OdDbDimensionKind;
    // These kinds and those of the angle list do not overlap, so a selection with one rotated and
    // one angular dimension disables both lists.
    return KrDimensionSelectionOfKinds(
        {K::kArc, K::kRadial, K::kDiametric, K::kRadialLarge, K::kOrdinate, K::kRotated, K::kAligned});
}

CKrDimensionDecimalAngleFormatCombo::CKrDimensionDecimalAngleFormatCombo(const QString& toolTip, QWidget* parent)
    : CKrRibbonDimensionFormatCombo(
          toolTip, parent,
          {QStringLiteral("Decimal degrees"), QStringLiteral("Deg/min/sec"), QStringLiteral("Gradients"),
           QStringLiteral("Radians")})
{
}

bool CKrDimensionDecimalAngleFormatCombo::Enabled() const
{
    return KrDimensionSelectionOfKinds({OdDbDimensionKind::k2LineAngular, OdDbDimensionKind::k3PointAngular});
}

// --- the factory ---------------------------------------------------------------------------------

QWidget* CreateDimensionControl(const QString& id, const QString& text, QWidget* parent)
{
    using K = OdDbDimensionKind;
    // Arcs, angular, rotated and aligned dimensions use the two-arrow controls; the single-arrow
    // control serves the four kinds listed further down.
    const auto twoArrows = [] {
        return KrDimensionSelectionOfKinds({K::kArc, K::k2LineAngular, K::k3PointAngular, K::kRotated, K::kAligned});
    };
    // The unit field takes zero (the base refuses it).
    const auto takeZero = [](CKrDimensionLineEditControlBase* edit) {
        edit->setRefuseZero(false);
        // The text already in the field was checked under the old rule, so it is validated again
        // before the display is refreshed.
        edit->validateValue(edit->text());
        edit->UpdateDisplay();
        return edit;
    };
    if (dimSameId(id, "KrDimensionAnnotative"))
        return new CKrRibbonAnnotativeComboBox(CKrString(text), parent);
    if (dimSameId(id, "KrDimensionAnnotativeScale")) {
        auto* scale = new CKrDimensionAnnotativeScaleCB(parent);
        scale->setToolTip(text);
        return scale;
    }
    if (dimSameId(id, "KrDimensionArrowSize"))
        return takeZero(new CKrRibbonDimensionArrowSize(CKrString(text), parent));
    if (dimSameId(id, "KrDimensionArrow") || dimSameId(id, "KrDimensionArrow1") || dimSameId(id, "KrDimensionArrow2")) {
        CKrDimensionArrowComboBoxControlBase* arrow = nullptr;
        bool enabled = true;
        if (dimSameId(id, "KrDimensionArrow")) {
            arrow = new CKrRibbonDimensionArrow(parent);
            enabled = KrDimensionSelectionOfKinds({K::kRadial, K::kOrdinate, K::kRadialLarge, K::kDiametric});
        } else {
            arrow = dimSameId(id, "KrDimensionArrow1") ? new CKrRibbonDimensionArrow1(parent)
                                                       : new CKrRibbonDimensionArrow2(parent);
            enabled = twoArrows();
        }
        arrow->setToolTip(text);
        // The state is judged from the selection at the time of creation. A misfit gives a
        // disabled control rather than null, so the tab keeps its place for it.
        if (!enabled)
            arrow->setDisabled(true);
        return arrow;
    }
    if (dimSameId(id, "KrDimensionTextColor")) {
        auto* color = new CKrRibbonDimensionTextColorCombo(parent);
        color->setToolTip(text);
        return color;
    }
    if (dimSameId(id, "KrDimensionTextHeight")) {
        auto* height = new CKrRibbonDimensionTextHeightLineEdit(CKrString(text), parent);
        height->setFixedWidth(CKrUtils::dpiScaled(150));
        return takeZero(height);
    }
    if (dimSameId(id, "KrDimensionDecimalSeparatorLineEdit"))
        return new CKrRibbonDimensionDecimalSeparatorLineEdit(text, parent);
    if (dimSameId(id, "KrDimensionScaleLinearLineEdit")) {
        auto* scale = new CKrRibbonDimensionScaleLinearLineEdit(CKrString(text), parent);
        scale->setRefuseNegative(false);
        scale->validateValue(scale->text());
        // lowest() is needed for the bottom of the range: min() is the smallest positive normal
        // double and would shut out zero and all negative factors. The text is validated after
        // each loosened rule, and takeZero then lifts the last one.
        scale->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        scale->validateValue(scale->text());
        return takeZero(scale);
    }
    if (dimSameId(id, "KrDimensionUnitSystemCombo"))
        return new CKrRibbonDimensionUnitSystemCombo(text, parent);
    if (dimSameId(id, "KrDimensionDecimalAngleFormat"))
        return new CKrDimensionDecimalAngleFormatCombo(text, parent);
    return nullptr;
}
