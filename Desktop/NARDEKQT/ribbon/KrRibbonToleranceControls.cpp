// The tolerance tab's controls.
#include "KrRibbonToleranceControls.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonColorControls.h"
#include "KrRibbonComboBoxes.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbLeader.h"
#include <QCoreApplication>

namespace KrRibbonToleranceLocal {
// Opens each id for write and hands the tolerances to f. Null ids, ids that fail to open and
// objects of another class are passed over, so one bad id doesn't stop the rest from being
// written. The pointer lives for a single turn of the loop, so an object is released before the
// next one is opened.
template <class F> void toleranceEach(const OdArray<OdDbObjectId>& ids, F f)
{
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
            continue;
        if (OdDbFcf* tolerance = OdDbFcf::cast(object.get()))
            f(*tolerance);
    }
}

// A class derived from OdDbFcf counts as well; a null class gives false.
bool toleranceIsClass(OdRxClass* cls)
{
    return cls && cls->isDerivedFrom(OdDbFcf::desc());
}
} // namespace KrRibbonToleranceLocal

using namespace KrRibbonToleranceLocal;

CKrToleranceLineEditControlBase::CKrToleranceLineEditControlBase(const CKrString& toolTip, QWidget* parent)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0)
{
    // Hands over the desc function itself, not its result, so the descriptor isn't fetched here.
    WatchClass(&OdDbFcf::desc);
}

bool CKrToleranceLineEditControlBase::AcceptPositive(double value)
{
    // Written as a negated comparison so that NaN is refused together with 0 and negative values;
    // "value <= 0.0" would let NaN through.
    if (!(value > 0.0)) {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ShowAlert(CKrString(QCoreApplication::translate("errors", "Value must be positive")),
                                CKrString(QCoreApplication::translate("errors", "Error")), 0);
        // Runs even when there are no system services to show the message, so a refused entry is
        // taken back either way.
        undo();
        return false;
    }
    setDefaultValue(value);
    return true;
}

void CKrRibbonToleranceTextHeightLineEdit::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbFcf* tolerance = OdDbFcf::cast(object.get())) {
        value = CKrVariant(tolerance->dimtxt());
        setDefaultValue(tolerance->dimtxt());
    }
}

void CKrRibbonToleranceTextHeightLineEdit::setControlData(CKrVariant value)
{
    const double height = value.GetDouble();
    if (!AcceptPositive(height))
        return;
    // Writes the one accepted height to the whole selection, not just to the object the field was
    // filled from.
    toleranceEach(GetIdArray(), [height](OdDbFcf& tolerance) { tolerance.setDimtxt(height); });
}

void CKrRibbonToleranceDimScaleOverallLineEdit::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    // An annotative tolerance reports 0.0 in place of its stored scale. For an object of another
    // class the value stays as the caller passed it.
    if (const OdDbFcf* tolerance = OdDbFcf::cast(object.get()))
        value = CKrVariant(CKrObjectAnnotationContext::IsAnnotative(tolerance) ? 0.0 : tolerance->dimscale());
    if (value.GetType() == CKrVariant::kDouble)
        setDefaultValue(value.GetDouble());
}

void CKrRibbonToleranceDimScaleOverallLineEdit::UpdateDisplay()
{
    // Goes first because the text and the enabled state set below must override what the base
    // class displays.
    CKrRibbonLineEditControlBase::UpdateDisplay();
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return;
    OdDbObjectPtr first;
    bool annotative = false;
    if (!ids[0].isNull() && ids[0].openObject(first, OdDb::kForRead) == eOk && OdDbFcf::cast(first.get()))
        annotative = CKrObjectAnnotationContext::IsAnnotative(first.get());
    // Only the first selected object decides. When the selection varies, the text from the base
    // class stays, but the field is still disabled if that first tolerance is annotative.
    if (annotative && !isVaries())
        setTextForcible(QStringLiteral("0"));
    setEnabled(!annotative);
}

void CKrRibbonToleranceDimScaleOverallLineEdit::setControlData(CKrVariant value)
{
    const double scale = value.GetDouble();
    if (!AcceptPositive(scale))
        return;
    toleranceEach(GetIdArray(), [scale](OdDbFcf& tolerance) { tolerance.setDimscale(scale); });
}

void CKrToleranceAnnotativeScaleButtonLineEdit::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsValid())
        return;
    CKrUIControl::objectModified(database, object);
    // The base class gets the notification first; only a change to a tolerance then invalidates
    // the control.
    if (object && toleranceIsClass(object->isA()))
        Invalidate();
}

QWidget* CreateToleranceControl(CKrUIRibbonRowItem* item, QWidget* parent)
{
    if (!item)
        return nullptr;
    const QString id = QString(item->GetId());
    const CKrString text = item->GetText();
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    QWidget* made = nullptr;
    if (is("KrToleranceAnnotative")) {
        made = new CKrRibbonAnnotativeComboBox(text, parent);
    } else if (is("KrToleranceAnnotativeScale")) {
        made = new CKrToleranceAnnotativeScaleButtonLineEdit(parent);
    } else if (is("KrToleranceTextHeight")) {
        auto* edit = new CKrRibbonToleranceTextHeightLineEdit(text, parent);
        edit->Update();
        made = edit;
    } else if (is("KrToleranceDimScaleOverall")) {
        auto* edit = new CKrRibbonToleranceDimScaleOverallLineEdit(text, parent);
        edit->setFixedWidth(CKrUtils::dpiScaled(120));
        edit->Update();
        made = edit;
    } else if (is("KrToleranceText")) {
        made = new CKrRibbonToleranceTextColorComboBox(parent);
    } else if (is("KrToleranceDimLineLColor")) {
        made = new CKrRibbonToleranceDimLineLColorComboBox(parent);
    }
    if (made)
        made->setToolTip(text);
    // Null when the id matches none of the names above, in which case no tooltip is set either.
    return made;
}
