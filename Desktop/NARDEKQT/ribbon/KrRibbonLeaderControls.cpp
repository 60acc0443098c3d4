// The leader and multileader tabs' controls.
#include "KrRibbonLeaderControls.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonColorControls.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"
#include "OdDbSymbolTables.h"
#include <QCoreApplication>
#include <QMetaType>

namespace KrRibbonLeaderLocal {
// Calls f with every object of the ids that is a T, opened for write.
template <class T, class F> void leaderEachOf(const OdArray<OdDbObjectId>& ids, F f)
{
    // An id that is null or cannot be opened is passed over, so one failing object does not stop
    // the edit of the others. The pointer lives inside the loop, so each object is let go before
    // the next is opened.
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
            continue;
        if (T* typed = T::cast(object.get()))
            f(*typed);
    }
}

// The object opened for read when it is a T; null otherwise.
template <class T> OdSmartPtr<T> leaderOpen(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    // A null id, a failed open and an object of another class all end in a null pointer, so
    // callers need one test only.
    if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

CKrDocument* leaderActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The ids of the active document's selection.
OdArray<OdDbObjectId> leaderDocumentSelection()
{
    // The ids are copied out. Without a document or a selection the array is empty and loops over
    // it do nothing.
    OdArray<OdDbObjectId> ids;
    CKrDocument* document = leaderActiveDocument();
    if (CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr)
        for (int i = 0; i < selection->GetCount(); ++i)
            ids.push_back(selection->GetAt(i));
    return ids;
}

// Whether the values that the read gives the multileaders of the ids (the
// other objects left out) differ.
template <class T = OdDbMLeader, class Read> bool leaderMLeadersVary(const OdArray<OdDbObjectId>& ids, Read read)
{
    // The first matching object sets the reference and the search ends at the first difference:
    // sizes 2.5, 2.5, 3.0 give true at the third. With no match, or just one, the answer is false.
    bool haveFirst = false;
    CKrVariant first;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !T::cast(object.get()))
            continue;
        // A fresh variant for each object, so a read that sets nothing cannot pass on the value of
        // the object before.
        CKrVariant value;
        read(object, value);
        if (!haveFirst) {
            first = value;
            haveFirst = true;
        } else if (value != first) {
            return true;
        }
    }
    return false;
}

bool leaderIsClass(OdRxClass* cls, OdRxClass* wanted)
{
    return cls && cls->isDerivedFrom(wanted);
}

QString leaderTr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Left and right attachment: list index → the multileader's attachment
// type and back.
const int kSideTypeOfIndex[9] = {0, 1, 7, 6, 2, 3, 4, 5, 8};
// Searches the table backwards: type 7 stands at position 2, so the result is 2, and type 2 gives
// 4. A type outside the table gives -1, which selects nothing in a list.
int leaderSideIndexOfType(int type)
{
    for (int i = 0; i < 9; ++i)
        if (kSideTypeOfIndex[i] == type)
            return i;
    return -1;
}
} // namespace KrRibbonLeaderLocal

using namespace KrRibbonLeaderLocal;

// --- leaders -------------------------------------------------------------------------------------

CKrLeaderLineEditControlBase::CKrLeaderLineEditControlBase(const CKrString& toolTip, QWidget* parent)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0)
{
    WatchClass(&OdDbLeader::desc);
}

void CKrLeaderArrowSizeLE::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    // For an object of another class the caller's variant is left as it came.
    if (const OdDbLeader* leader = OdDbLeader::cast(object.get()))
        value = CKrVariant(leader->dimasz());
}

void CKrLeaderArrowSizeLE::setControlData(CKrVariant value)
{
    // The number is taken out of the variant once and captured by copy, so all leaders in the id
    // array get the same size.
    const double size = value.GetDouble();
    leaderEachOf<OdDbLeader>(GetIdArray(), [size](OdDbLeader& leader) { leader.setDimasz(size); });
}

void CKrLeaderDimScaleEdit::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    const OdDbLeader* leader = OdDbLeader::cast(object.get());
    if (!leader)
        return;
    // An annotative leader takes its scale from the annotation scale.
    value = CKrVariant(CKrObjectAnnotationContext::IsAnnotative(leader) ? 0.0 : leader->dimscale());
}

void CKrLeaderDimScaleEdit::UpdateDisplay()
{
    // The base class must fill the field first, because the text and the enabled state set below
    // replace what it left.
    CKrRibbonLineEditControlBase::UpdateDisplay();
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return;
    // The first id decides for the whole field. If it is null, cannot be opened or is no leader,
    // the pointer is null and the field counts as not annotative.
    const OdDbLeaderPtr first = leaderOpen<OdDbLeader>(ids[0]);
    const bool annotative = first && CKrObjectAnnotationContext::IsAnnotative(first.get());
    // The text matches the 0.0 that getControlData gives for an annotative leader. When the values
    // vary, the display of the base class is kept.
    if (annotative && !isVaries())
        setTextForcible(QStringLiteral("0"));
    setEnabled(!annotative);
}

void CKrLeaderDimScaleEdit::setControlData(CKrVariant value)
{
    const double scale = value.GetDouble();
    // A negative scale is dropped without a message and no leader is opened; zero goes through.
    if (scale < 0.0)
        return;
    leaderEachOf<OdDbLeader>(GetIdArray(), [scale](OdDbLeader& leader) { leader.setDimscale(scale); });
}

void CKrLeaderTextOffsetEdit::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbLeader* leader = OdDbLeader::cast(object.get()))
        value = CKrVariant(leader->dimgap());
}

void CKrLeaderTextOffsetEdit::setControlData(CKrVariant value)
{
    const double gap = value.GetDouble();
    leaderEachOf<OdDbLeader>(GetIdArray(), [gap](OdDbLeader& leader) { leader.setDimgap(gap); });
}

CKrLeaderArrowComboBoxControlBase::CKrLeaderArrowComboBoxControlBase(QWidget* parent)
    : CKrQtRibbonArrowComboBox(parent)
{
    WatchClass(&OdDbLeader::desc);
}

void CKrLeaderArrowCombo::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    const OdDbLeader* leader = OdDbLeader::cast(object.get());
    // Unlike the numeric getters, this one sets a value in both cases: a null id when the object
    // is no leader.
    value = CKrVariant(leader ? leader->dimldrblk() : OdDbObjectId());
}

void CKrLeaderArrowCombo::SetValue(CKrVariant value)
{
    const OdDbObjectId block = value.GetObjectId();
    leaderEachOf<OdDbLeader>(GetIdArray(), [&block](OdDbLeader& leader) { leader.setDimldrblk(block); });
}

bool CKrLeaderComboBoxControlBase::IsVaries()
{
    // OdDbLeader has to be named, since the template looks at multileaders by default. The
    // comparison reads through GetValue, so it judges the same values as the list shows.
    return leaderMLeadersVary<OdDbLeader>(GetIdArray(),
                                          [this](OdDbObjectPtr object, CKrVariant& value) { GetValue(object, value); });
}

CKrLeaderComboBoxControlBase::CKrLeaderComboBoxControlBase(QWidget* parent) : CKrRibbonComboBoxControlBase(parent)
{
    WatchClass(&OdDbLeader::desc);
}

CKrLeaderTypeCombo::CKrLeaderTypeCombo(QWidget* parent) : CKrLeaderComboBoxControlBase(parent)
{
    // The order is the encoding that GetValue and SetValue use: bit 0 of the position means
    // spline, bit 1 means arrow. Moving a text would make the list set the wrong type.
    for (const char* text : {"Line with no arrow", "Spline with no arrow", "Line with arrow", "Spline with arrow"})
        addItem(QIcon(), leaderTr("CKrLeaderTypeCombo", text));
}

void CKrLeaderTypeCombo::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    // A splined leader with an arrow gives 1 + 2 = 3, the position of "Spline with arrow"; a
    // straight one without gives 0.
    if (const OdDbLeader* leader = OdDbLeader::cast(object.get()))
        value = CKrVariant(qint32((leader->isSplined() ? 1 : 0) + (leader->hasArrowHead() ? 2 : 0)));
}

void CKrLeaderTypeCombo::SetValue(int index)
{
    // Keeps out -1, which a combo box uses for no selection, and positions past the four types,
    // whose low bits would otherwise be taken for a type.
    if (index < 0 || index > 3)
        return;
    leaderEachOf<OdDbLeader>(GetIdArray(), [index](OdDbLeader& leader) {
        // Both properties are written each time, so the old state does not matter. Index 2 has bit
        // 0 clear and bit 1 set: the leader becomes straight and gets its arrow.
        if (index & 1)
            leader.setToSplineLeader();
        else
            leader.setToStraightLeader();
        if (index & 2)
            leader.enableArrowHead();
        else
            leader.disableArrowHead();
    });
}

void CKrLeaderAnnotativeScaleButtonLineEdit::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    // A control that is already invalid ignores the notice, base class included, so a run of
    // changes does not invalidate it again and again.
    if (!IsValid())
        return;
    CKrUIControl::objectModified(database, object);
    if (object && leaderIsClass(object->isA(), OdDbLeader::desc()))
        Invalidate();
}

namespace KrRibbonLeaderLocal {
bool leaderIdIs(const QString& id, const char* name)
{
    return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

template <class Edit> Edit* leaderEdit(const CKrString& text, QWidget* parent, bool acceptZero, int width)
{
    // Zero acceptance and width are set before Update reads the first value into the field. A
    // width of 0 leaves the size to the layout; other widths are scaled for the screen's
    // resolution.
    auto* edit = new Edit(text, parent);
    if (acceptZero)
        edit->AcceptZero();
    if (width > 0)
        edit->setFixedWidth(CKrUtils::dpiScaled(width));
    edit->Update();
    return edit;
}
} // namespace KrRibbonLeaderLocal

// Maps the item's ID to a new control. A null item or an ID that is not listed gives null, so the
// caller has to test the result.
QWidget* CreateLeaderControl(CKrUIRibbonRowItem* item, QWidget* parent)
{
    if (!item)
        return nullptr;
    const QString id = QString(item->GetId());
    const CKrString text = item->GetText();
    QWidget* made = nullptr;
    // The last two arguments are whether the field takes zero and its width before scaling; here
    // zero is taken and no width is fixed.
    if (leaderIdIs(id, "KrLeaderArrowSizeEdit"))
        made = leaderEdit<CKrLeaderArrowSizeLE>(text, parent, true, 0);
    else if (leaderIdIs(id, "KrArrowCombo"))
        made = new CKrLeaderArrowCombo(parent);
    else if (leaderIdIs(id, "KrLeaderTypeCombo")) {
        made = new CKrLeaderTypeCombo(parent);
        made->setFixedWidth(CKrUtils::dpiScaled(150));
    } else if (leaderIdIs(id, "KrLeaderDimScaleEdit"))
        made = leaderEdit<CKrLeaderDimScaleEdit>(text, parent, false, 120);
    else if (leaderIdIs(id, "KrLeaderTextOffsetEdit"))
        made = leaderEdit<CKrLeaderTextOffsetEdit>(text, parent, true, 120);
    else if (leaderIdIs(id, "KrLeaderAnnotativeScale"))
        made = new CKrLeaderAnnotativeScaleButtonLineEdit(parent);
    else if (leaderIdIs(id, "KrLeaderAnnotative"))
        made = new CKrRibbonAnnotativeComboBox(text, parent);
    else if (leaderIdIs(id, "KrLeaderDimLineLColorCombo"))
        made = new CKrLeaderDimLineLColorCB(parent);
    // Set here for all controls alike, because several of the constructors above get only the
    // parent and never see the text.
    if (made)
        made->setToolTip(text);
    return made;
}

// --- multileaders --------------------------------------------------------------------------------

CKrMLeaderLineEditControlBase::CKrMLeaderLineEditControlBase(const CKrString& toolTip, QWidget* parent)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0)
{
    WatchClass(&OdDbMLeader::desc);
}

void CKrMleaderArrowSizeLE::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbMLeader* leader = OdDbMLeader::cast(object.get()))
        value = CKrVariant(leader->arrowSize());
}

void CKrMleaderArrowSizeLE::setControlData(CKrVariant value)
{
    const double size = value.GetDouble();
    // Written to the multileaders in the id array only; ids of other classes are skipped by the
    // cast in leaderEachOf.
    leaderEachOf<OdDbMLeader>(GetIdArray(), [size](OdDbMLeader& leader) { leader.setArrowSize(size); });
}

void CKrMleaderHeightLE::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbMLeader* leader = OdDbMLeader::cast(object.get()))
        value = CKrVariant(leader->textHeight());
}

void CKrMleaderHeightLE::setControlData(CKrVariant value)
{
    const double height = value.GetDouble();
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    // The return below comes before the loop, so a refused height reaches no multileader.
    if (!(height > 0.0)) {
        // A text has a height: said, and the field shows the value again.
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ShowAlert(CKrString(leaderTr("CKrMleaderHeightLE", "Value must be positive")),
                                CKrString(leaderTr("errors", "Error")), 0);
        undo();
        return;
    }
    leaderEachOf<OdDbMLeader>(GetIdArray(), [height](OdDbMLeader& leader) { leader.setTextHeight(height); });
}

CKrMLeaderArrowComboBoxControlBase::CKrMLeaderArrowComboBoxControlBase(QWidget* parent)
    : CKrQtRibbonArrowComboBox(parent)
{
    WatchClass(&OdDbMLeader::desc);
}

void CKrMleaderArrowCB::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    const OdDbMLeader* leader = OdDbMLeader::cast(object.get());
    // A null id stands for an object that is no multileader, so the variant is set either way.
    value = CKrVariant(leader ? leader->arrowSymbolId() : OdDbObjectId());
}

void CKrMleaderArrowCB::SetValue(CKrVariant value)
{
    const OdDbObjectId block = value.GetObjectId();
    leaderEachOf<OdDbMLeader>(GetIdArray(), [&block](OdDbMLeader& leader) { leader.setArrowSymbolId(block); });
}

CKrMLeaderComboBoxControlBase::CKrMLeaderComboBoxControlBase(QWidget* parent) : CKrRibbonComboBoxControlBase(parent)
{
    WatchClass(&OdDbMLeader::desc);
}

bool CKrMLeaderComboBoxControlBase::IsVaries()
{
    // What is compared is the list position from ReadIndex, not the raw property. Two multileaders
    // whose different raw values share a position therefore do not count as varying.
    return leaderMLeadersVary(GetIdArray(), [this](OdDbObjectPtr object, CKrVariant& value) { GetValue(object, value); });
}

void CKrMLeaderComboBoxControlBase::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    // Derived lists supply ReadIndex and WriteIndex; this class does the cast and the packing into
    // a variant. The cast to qint32 fixes the variant's integer type.
    if (const OdDbMLeader* leader = OdDbMLeader::cast(object.get()))
        value = CKrVariant(qint32(ReadIndex(*leader)));
}

void CKrMLeaderComboBoxControlBase::SetValue(int index)
{
    // The position that stands for differing values is no real choice, and writing it would push a
    // meaningless index into the multileaders.
    if (index < 0 || index == VariesIndex())
        return;
    // The result of WriteIndex is dropped, so an index that a derived list refuses leaves that
    // multileader unchanged without a message.
    leaderEachOf<OdDbMLeader>(GetIdArray(), [this, index](OdDbMLeader& leader) { WriteIndex(leader, index); });
}

CKrMleaderTypeCB::CKrMleaderTypeCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    // The positions must stay in step with the numbers in ReadIndex and with the type array in
    // WriteIndex.
    for (const char* text : {"Straight", "Spline", "None"})
        addItem(QIcon(), leaderTr("property_values", text));
}

int CKrMleaderTypeCB::ReadIndex(const OdDbMLeader& leader)
{
    // Whatever is neither straight nor spline is shown as "None", position 2.
    switch (leader.leaderLineType()) {
    case OdDbMLeaderStyle::kStraightLeader: return 0;
    case OdDbMLeaderStyle::kSplineLeader: return 1;
    default: return 2;
    }
}

bool CKrMleaderTypeCB::WriteIndex(OdDbMLeader& leader, int index)
{
    static const OdDbMLeaderStyle::LeaderType types[3] = {
        OdDbMLeaderStyle::kStraightLeader, OdDbMLeaderStyle::kSplineLeader, OdDbMLeaderStyle::kInVisibleLeader};
    // The check has to precede the array access, which has three elements and no bounds test of
    // its own.
    if (index < 0 || index > 2)
        return false;
    leader.setLeaderLineType(types[index]);
    return true;
}

CKrMleaderAttachmentTypeCB::CKrMleaderAttachmentTypeCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    for (const char* text : {"Horizontal", "Vertical"})
        addItem(QIcon(), leaderTr("property_values", text));
}

int CKrMleaderAttachmentTypeCB::ReadIndex(const OdDbMLeader& leader)
{
    // Direction 1 is shown as "Vertical"; other values fall back to "Horizontal".
    return leader.textAttachmentDirection() == 1 ? 1 : 0;
}

bool CKrMleaderAttachmentTypeCB::WriteIndex(OdDbMLeader& leader, int index)
{
    if (index < 0 || index > 1)
        return false;
    // The position is itself the direction number, so 0 and 1 are stored without a table.
    leader.setTextAttachmentDirection(index);
    return true;
}

CKrMleaderJustifyCB::CKrMleaderJustifyCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    for (const char* text : {"Left", "Center", "Right"})
        addItem(QIcon(), leaderTr("property_values", text));
}

int CKrMleaderJustifyCB::ReadIndex(const OdDbMLeader& leader)
{
    // The enum value serves directly as list position, and WriteIndex casts it back. The texts
    // must therefore keep the order of the enum.
    return int(leader.textAlignmentType());
}

bool CKrMleaderJustifyCB::WriteIndex(OdDbMLeader& leader, int index)
{
    if (index < 0 || index > 2)
        return false;
    leader.setTextAlignmentType(OdDbMLeaderStyle::TextAlignmentType(index));
    return true;
}

CKrMleaderExtensionCB::CKrMleaderExtensionCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    for (const char* text : {"No", "Yes"})
        addItem(QIcon(), leaderTr("CKrMleaderExtensionCB", text));
}

int CKrMleaderExtensionCB::ReadIndex(const OdDbMLeader& leader)
{
    return leader.extendLeaderToText() ? 1 : 0;
}

bool CKrMleaderExtensionCB::WriteIndex(OdDbMLeader& leader, int index)
{
    // Two states need no range check: position 0 means "No", and a nonzero index means "Yes".
    leader.setExtendLeaderToText(index != 0);
    return true;
}

CKrMleaderDirectionCB::CKrMleaderDirectionCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    for (const char* text : {"Horizontal", "Vertical", "ByStyle"})
        addItem(QIcon(), leaderTr("property_values", text));
}

// Besides returning a position this also switches the widget on or off, so calling it has a
// visible effect.
int CKrMleaderDirectionCB::ReadIndex(const OdDbMLeader& leader)
{
    // Read while the list refreshes: a multileader without text has no
    // flow to choose.
    setEnabled(leader.hasMText());
    // Flow 3 gives position 1 and flow 5 gives position 2. Flow 1 and values not listed here share
    // position 0.
    switch (leader.mtextFlowDirection()) {
    case 3: return 1;
    case 5: return 2;
    default: return 0;
    }
}

bool CKrMleaderDirectionCB::WriteIndex(OdDbMLeader& leader, int index)
{
    // The reverse of the switch in ReadIndex: position 1 writes flow 3, which reads back as 1. The
    // two must be changed together.
    static const OdInt16 flows[3] = {1, 3, 5};
    if (index < 0 || index > 2)
        return false;
    // Unlike the other lists' setters used here, this one returns a status, which becomes the
    // result.
    return leader.setMTextFlowDirection(flows[index]) == eOk;
}

CKrMleaderLineTypeCB::CKrMleaderLineTypeCB(QWidget* parent) : CKrMLeaderComboBoxControlBase(parent)
{
    // Makes the id type known to Qt's type system by name; the ids travel below as QVariant item
    // data.
    qRegisterMetaType<OdDbObjectId>("OdDbObjectId");
    CKrDocument* document = leaderActiveDocument();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    // The list is filled from the document active at construction. Without one, or without a
    // readable linetype table, the constructor leaves it empty.
    if (!database)
        return;
    OdDbObjectPtr table;
    if (database->getLinetypeTableId().openObject(table) != eOk)
        return;
    const auto* linetypes = OdDbSymbolTable::cast(table.get());
    if (!linetypes)
        return;
    for (const OdDbObjectId& id : linetypes->recordIds()) {
        OdDbObjectPtr record;
        if (id.openObject(record) != eOk)
            continue;
        if (const auto* named = OdDbSymbolTableRecord::cast(record.get())) {
            addItem(QIcon(), QString(named->getName()));
            // The id is stored with the entry just appended, under the role that WriteIndex reads.
            // Both must use the same role, or no line type could be set.
            setItemData(count() - 1, QVariant::fromValue(id), Qt::UserRole + 1);
        }
    }
}

int CKrMleaderLineTypeCB::ReadIndex(const OdDbMLeader& leader)
{
    OdDbObjectPtr record;
    const OdDbObjectId id = leader.leaderLineTypeId();
    // A null id or a record that cannot be opened gives -1, so no entry is selected.
    if (id.isNull() || id.openObject(record) != eOk)
        return -1;
    const auto* named = OdDbSymbolTableRecord::cast(record.get());
    // The entry is found by name, not by its stored id. Exact matching works because the entries
    // were filled from the same getName; a name not in the list gives -1.
    return named ? findText(QString(named->getName()), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
}

bool CKrMleaderLineTypeCB::WriteIndex(OdDbMLeader& leader, int index)
{
    // This also serves as the range check: an index outside the list yields an invalid QVariant,
    // which cannot be converted, so nothing is written.
    const QVariant data = itemData(index, Qt::UserRole + 1);
    if (!data.canConvert<OdDbObjectId>())
        return false;
    leader.setLeaderLineTypeId(data.value<OdDbObjectId>());
    return true;
}

void CKrMleaderLineTypeCB::SetValue(int index)
{
    // The line type goes to the document's selection.
    if (index < 0 || index == VariesIndex())
        return;
    // The other lists write to GetIdArray; here the ids are fetched afresh at each choice.
    // Selected objects of other classes are skipped.
    leaderEachOf<OdDbMLeader>(leaderDocumentSelection(), [this, index](OdDbMLeader& leader) { WriteIndex(leader, index); });
}

CKrMleaderSideAttachmentCB::CKrMleaderSideAttachmentCB(QWidget* parent, int side)
    : CKrRibbonLeaderAttachmentComboBox(parent, side == 1 || side == 2), m_side(side)
{
    if (Vertical()) {
        addItem(QIcon(), leaderTr("property_values", "Center"));
        // Side 3 is worded with an overline and the other vertical side with an underline, but
        // both stand at position 1 and are written as the same attachment type.
        addItem(QIcon(), leaderTr("property_values", side == 3 ? "Overline and center" : "Underline and center"));
    }
}

bool CKrMleaderSideAttachmentCB::ValidateObjectType(OdDbDatabase*, OdRxClass*)
{
    // Accepts objects of all classes; the casts in GetValue and leaderEachOf leave out those that
    // are no multileaders.
    return true;
}

bool CKrMleaderSideAttachmentCB::IsVaries()
{
    return leaderMLeadersVary(GetIdArray(), [this](OdDbObjectPtr object, CKrVariant& value) { GetValue(object, value); });
}

void CKrMleaderSideAttachmentCB::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    const OdDbMLeader* leader = OdDbMLeader::cast(object.get());
    if (!leader)
        return;
    const int type = leader->textAttachmentType(OdDbMLeaderStyle::LeaderDirectionType(m_side));
    // A vertical side has two positions: center is 0 and the rest 1. A horizontal side goes
    // through the table, so type 6 gives 3 and an unknown type gives -1.
    value = CKrVariant(qint32(Vertical() ? (type == OdDbMLeaderStyle::kAttachmentCenter ? 0 : 1)
                                         : leaderSideIndexOfType(type)));
}

void CKrMleaderSideAttachmentCB::SetValue(int index)
{
    // Wraps the index so that a choice from the list passes the same checks as a variant given to
    // SetAttachment.
    SetAttachment(CKrVariant(qint32(index)));
}

void CKrMleaderSideAttachmentCB::SetAttachment(CKrVariant value)
{
    const int index = value.GetInt32();
    if (index < 0 || index == VariesIndex())
        return;
    // Stays -1 until a position proves valid. On a horizontal side index 2 becomes type 7; on a
    // vertical side index 2 matches neither entry, so the method returns without writing.
    int type = -1;
    if (Vertical())
        type = index == 0 ? OdDbMLeaderStyle::kAttachmentCenter
                          : index == 1 ? OdDbMLeaderStyle::kAttachmentLinedCenter : -1;
    else if (index < 9)
        type = kSideTypeOfIndex[index];
    if (type < 0)
        return;
    const auto side = OdDbMLeaderStyle::LeaderDirectionType(m_side);
    leaderEachOf<OdDbMLeader>(GetIdArray(), [type, side](OdDbMLeader& leader) {
        leader.setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType(type), side);
    });
}

void CKrMleaderSideAttachmentCB::Update()
{
    // Runs first, because the enabled state worked out below has to replace the one it leaves.
    CKrRibbonLeaderAttachmentComboBox::Update();
    try {
        // Enabled while the multileaders attach their text alike, in the
        // direction of this side.
        const OdArray<OdDbObjectId> ids = GetIdArray();
        // With nothing to judge, the state set by the base class stands.
        if (ids.empty())
            return;
        bool enabled = !IsTextAttachmentDirectionVaries();
        // One multileader in the other direction is enough to switch the list off: on a vertical
        // side, directions 1 and 0 give true, then false. Ids that do not open as multileaders do
        // not count.
        for (const OdDbObjectId& id : ids)
            if (const OdSmartPtr<OdDbMLeader> leader = leaderOpen<OdDbMLeader>(id))
                enabled = enabled && (leader->textAttachmentDirection() == 1) == Vertical();
        setEnabled(enabled);
    } catch (...) {
        // The exception is logged and ends here, so a failed read leaves the enabled state
        // unchanged and does not reach the caller of Update.
        KrRibbonProperty::LogException();
    }
}

void CKrMleaderAnnotativeScaleButtonLineEdit::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    // Same rule as for leaders: once invalid, further notices are ignored until the control is
    // valid again. Changes to objects of other classes do not invalidate it.
    if (!IsValid())
        return;
    CKrUIControl::objectModified(database, object);
    if (object && leaderIsClass(object->isA(), OdDbMLeader::desc()))
        Invalidate();
}

namespace KrRibbonLeaderLocal {
template <class Edit> Edit* mleaderEdit(const CKrString& text, QWidget* parent, int width)
{
    auto* edit = new Edit(text, parent);
    // Zero is accepted for both kinds of edit made here. The height field still refuses it, but
    // later, in setControlData, where it can show its alert.
    edit->AcceptZero();
    if (width > 0)
        edit->setFixedWidth(CKrUtils::dpiScaled(width));
    edit->Update();
    return edit;
}
} // namespace KrRibbonLeaderLocal

// Works like CreateLeaderControl with the multileader IDs: a null item or an unlisted ID gives
// null, and the parent handed in goes to each new control.
QWidget* CreateMultileaderControl(CKrUIRibbonRowItem* item, QWidget* parent)
{
    if (!item)
        return nullptr;
    const QString id = QString(item->GetId());
    const CKrString text = item->GetText();
    QWidget* made = nullptr;
    // leaderIdIs ignores case, so the mixed spellings "KrMLeader" and "KrMleader" among these IDs
    // make no difference to the match.
    if (leaderIdIs(id, "KrMLeaderArrowSizeEdit"))
        made = mleaderEdit<CKrMleaderArrowSizeLE>(text, parent, 0);
    else if (leaderIdIs(id, "KrMleaderHeightEdit"))
        made = mleaderEdit<CKrMleaderHeightLE>(text, parent, 120);
    else if (leaderIdIs(id, "KrMleaderArrowCombo"))
        made = new CKrMleaderArrowCB(parent);
    else if (leaderIdIs(id, "KrMleaderLinetypeCombo"))
        made = new CKrMleaderLineTypeCB(parent);
    else if (leaderIdIs(id, "KrMleaderArrowTypeCombo"))
        made = new CKrMleaderTypeCB(parent);
    else if (leaderIdIs(id, "KrMleaderAttachmentTypeCombo"))
        made = new CKrMleaderAttachmentTypeCB(parent);
    else if (leaderIdIs(id, "KrMleaderLeftAttachmentCombo"))
        made = new CKrMleaderLeftAttachmentCB(parent);
    else if (leaderIdIs(id, "KrMleaderRightAttachmentCombo"))
        made = new CKrMleaderRightAttachmentCB(parent);
    else if (leaderIdIs(id, "KrMleaderTopAttachmentCombo"))
        made = new CKrMleaderTopAttachmentCB(parent);
    else if (leaderIdIs(id, "KrMleaderBottomAttachmentCombo"))
        made = new CKrMleaderBottomAttachmentCB(parent);
    else if (leaderIdIs(id, "KrMleaderJustifyCombo"))
        made = new CKrMleaderJustifyCB(parent);
    else if (leaderIdIs(id, "KrMleaderExtensionCombo"))
        made = new CKrMleaderExtensionCB(parent);
    else if (leaderIdIs(id, "KrMleaderDirectionCombo"))
        made = new CKrMleaderDirectionCB(parent);
    else if (leaderIdIs(id, "KrMleaderAnnotativeScale"))
        made = new CKrMleaderAnnotativeScaleButtonLineEdit(parent);
    else if (leaderIdIs(id, "KrMleaderAnnotative"))
        made = new CKrRibbonAnnotativeComboBox(text, parent);
    else if (leaderIdIs(id, "KrMleaderColorCombo"))
        made = new CKrMleaderLineColorCB(parent);
    // Skipped when no ID matched, since there is then no widget to take the text.
    if (made)
        made->setToolTip(text);
    return made;
}
