// The ribbon's drop-down lists.
#include "KrRibbonComboBoxes.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonPropertyControls.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"
#include "OdDmUtil.h"
#include "QtnRibbonBar.h"
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyle>

namespace KrRibbonComboLocal {
// Gives null before the services exist or when no document is open. The helpers and lists below
// rely on that null to disable themselves or do nothing.
CKrDocument* comboActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The pointer is borrowed from the document and must not be kept beyond it.
OdDbDatabase* comboActiveDatabase()
{
    CKrDocument* document = comboActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

// Null when the ribbon has not been built, or when its widget is not a Qtitan ribbon bar, in which
// case the cast fails.
Qtitan::RibbonBar* comboRibbonBar()
{
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    return bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
}

CKrCommandWindow* comboCommandWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetCommandWindow() : nullptr;
}

// The popup list's icons take the style's small icon size.
void comboSmallIcons(QComboBox* combo)
{
    const int side = combo->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, combo);
    if (QAbstractItemView* view = combo->view())
        view->setIconSize(QSize(side, side));
}
} // namespace KrRibbonComboLocal

using namespace KrRibbonComboLocal;

// --- the property list -------------------------------------------------------------------------

CKrRibbonComboBoxControlBase::CKrRibbonComboBoxControlBase(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    // The list follows the selection and the drawing from the start.
    RegisterReactors();
    // QComboBox emits activated only for a choice made by the user, so the setCurrentIndex calls
    // in Update never reach OnPicked and cannot write to the drawing.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &CKrRibbonComboBoxControlBase::OnPicked,
            Qt::DirectConnection);
}

// --- arrowheads ------------------------------------------------------------------------------------

CKrQtRibbonArrowComboBox::CKrQtRibbonArrowComboBox(QWidget* parent) : CKrQtArrowheadComboBox(parent)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    // Without a document the list stays empty and disabled, and returning here also leaves
    // ApplyIndex unconnected.
    if (!document) {
        setEnabled(false);
        return;
    }
    if (OdDbDatabase* database = document->GetDatabase().get()) {
        setDB(database);
        SetDatabase(database);
    }
    reload();
    // Connected after reload, so filling the list applies nothing. Unlike activated,
    // currentIndexChanged also fires when code changes the row, which is why Update and ApplyIndex
    // block signals around their own changes.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CKrQtRibbonArrowComboBox::ApplyIndex,
            Qt::DirectConnection);
}

// A subclass puts the object's arrow id into the value. Left empty as here, the value gets no id
// and ReadArrow reports false.
void CKrQtRibbonArrowComboBox::GetValue(OdDbObjectPtr, CKrVariant&) {}

// A subclass writes the arrow id to the selected objects here; ApplyIndex calls it inside its
// transaction.
void CKrQtRibbonArrowComboBox::SetValue(CKrVariant) {}

// Decides which modified objects make the list stale. With no watched class set, every class
// counts, even a null one.
bool CKrQtRibbonArrowComboBox::ValidateObjectType(OdDbDatabase*, OdRxClass* cls)
{
    return !m_watchedClass || (cls && cls->isDerivedFrom(m_watchedClass()));
}

// Gives -1 while the mixed-value entry is not in the list.
int CKrQtRibbonArrowComboBox::VariesIndex() const
{
    return findText(GetVARIESString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// False when the object cannot be opened or GetValue supplied no object id. A null id stored as an
// object id still counts as read.
bool CKrQtRibbonArrowComboBox::ReadArrow(const OdDbObjectId& id, CKrVariant& value)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !object)
        return false;
    GetValue(object, value);
    return value.GetType() == CKrVariant::kObjectId;
}

void CKrQtRibbonArrowComboBox::Update()
{
    const bool blocked = blockSignals(true);
    try {
        // The entry from an earlier refresh goes first, so it neither appears twice nor stays
        // behind when the arrows agree again.
        if (const int varies = VariesIndex(); varies >= 0)
            removeItem(varies);
        const OdArray<OdDbObjectId> ids = GetIdArray();
        bool varies = false;
        CKrVariant first;
        // Everything is compared with the first object. If that one has no readable arrow, nothing
        // counts as different and the null arrow is shown; later objects without a readable arrow
        // are passed over.
        const bool hasFirst = !ids.empty() && ReadArrow(ids[0], first);
        for (const OdDbObjectId& id : ids) {
            CKrVariant value;
            if (hasFirst && ReadArrow(id, value) && value.GetObjectId() != first.GetObjectId()) {
                varies = true;
                break;
            }
        }
        if (varies) {
            addItem(GetVARIESString());
            setCurrentIndex(count() - 1);
        } else if (!ids.empty()) {
            const OdDbObjectId arrow = hasFirst ? first.GetObjectId() : OdDbObjectId();
            const OdString name = OdDmUtil::arrowName(arrow);
            // Built-in arrows and the null id are selected by value. A user's block is selected by
            // name and is added at the top if the list lacks it.
            if (arrow.isNull() || OdDmUtil::isBuiltInArrow(name)) {
                setCurrentValue(arrow);
            } else {
                if (findText(QString(name), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                    insertItem(0, QString(name));
                // The row is looked up again, because an insertion at row 0 has moved every other
                // entry down by one.
                setCurrentIndex(findText(QString(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
            }
        }
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    blockSignals(blocked);
    // Set even after an exception, so a failing read is not repeated at every paint.
    SetValid(true);
}

// Called by ApplyIndex before it opens the transaction.
void CKrQtRibbonArrowComboBox::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

void CKrQtRibbonArrowComboBox::ApplyIndex(int index)
{
    // The mixed-value entry stands for no arrow, so choosing it writes nothing.
    if (index < 0 || index == VariesIndex())
        return;
    try {
        const QString text = currentText();
        OdDbDatabase* database = GetKrDatabase();
        // The list shows display names while the drawing uses internal ones. A text without a
        // mapping, such as a user's block, serves as its own name.
        QString name = displayNames().value(text, text);
        if (name.compare(getUserArrowName(), Qt::CaseInsensitive) == 0) {
            // The user picks the block first; a cancel writes nothing and
            // shows the selection's arrow again.
            QString picked;
            CKrDlgDimStyleUserArrow dialog(database, picked, 1449, this);
            if (dialog.exec() != QDialog::Accepted || picked.isEmpty()) {
                Update();
                return;
            }
            // Selecting the picked block would otherwise emit currentIndexChanged and enter
            // ApplyIndex a second time.
            const QSignalBlocker blocker(this);
            if (findText(picked, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                insertItem(0, picked);
            setCurrentIndex(findText(picked, Qt::MatchExactly | Qt::MatchCaseSensitive));
            name = picked;
        }
        KrRibbonProperty::ModelessBracket bracket;
        ValueModified();
        // The arrow name is resolved to an id inside the transaction, and only when something is
        // selected. Signals are blocked so that list changes made by SetValue do not start another
        // write.
        KrRibbonProperty::InTransaction(database, [&] {
            const QSignalBlocker blocker(this);
            if (!GetIdArray().empty())
                SetValue(CKrVariant(OdDmUtil::getArrowId(OdString(name), database)));
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Reads the objects again whether the write succeeded or threw, so the list shows the arrow
    // they actually have.
    Update();
}

void CKrQtRibbonArrowComboBox::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    // A list that is already stale will be read again at its next paint, so further changes need
    // no handling until then.
    if (!IsValid())
        return;
    try {
        CKrUIControl::objectModified(database, object);
        if (object && ValidateObjectType(const_cast<OdDbDatabase*>(database), object->isA()))
            Invalidate();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

// These header variables hold the drawing's leader arrow and its two separate dimension arrows; a
// change to one of them makes the shown arrow stale.
void CKrQtRibbonArrowComboBox::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("DIMLDRBLK") || name == QLatin1String("DIMBLK1") || name == QLatin1String("DIMBLK2"))
        Invalidate();
}

bool CKrQtRibbonArrowComboBox::event(QEvent* event)
{
    // The small icon size belongs to the style, so it is taken again when the style changes as
    // well as on each show.
    if ((event->type() == QEvent::Show || event->type() == QEvent::StyleChange) && view()) {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
        view()->setIconSize(QSize(side, side));
    }
    return CKrQtArrowheadComboBox::event(event);
}

void CKrQtRibbonArrowComboBox::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    // An accepted key is not passed on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void CKrQtRibbonArrowComboBox::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrQtArrowheadComboBox::paintEvent(event);
}

// The selection may have changed while the list was hidden, so the first paint after a show reads
// it afresh.
void CKrQtRibbonArrowComboBox::showEvent(QShowEvent* event)
{
    Invalidate();
    QComboBox::showEvent(event);
}

// --- leader attachment --------------------------------------------------------------------------

CKrRibbonLeaderAttachmentComboBox::CKrRibbonLeaderAttachmentComboBox(QWidget* parent, bool withEntries)
    : CKrRibbonComboBoxControlBase(parent)
{
    // The order of the entries matters: Update uses the property's integer as the row. A value of
    // 4 selects "Middle of text", the fifth entry, so moving or inserting an entry would show the
    // wrong attachment.
    if (withEntries)
        for (const char* text : {"Top of top line", "Middle of top line", "Bottom of top line", "Underline top line",
                                 "Middle of text", "Middle of bottom line", "Bottom of bottom line",
                                 "Underline bottom line", "Underline all text"})
            addItem(QCoreApplication::translate("property_values", text));
    try {
        const OdArray<OdDbObjectId> ids = GetIdArray();
        if (ids.empty())
            return;
        const QSignalBlocker blocker(this);
        if (const int varies = VariesIndex(); varies >= 0)
            removeItem(varies);
        if (CKrRibbonComboBoxControlBase::IsVaries()) {
            addItem(GetVARIESString());
            setCurrentIndex(count() - 1);
        }
        // Otherwise the subclass's reading is not there yet: the first
        // refresh shows the value.
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

bool CKrRibbonLeaderAttachmentComboBox::IsTextAttachmentDirectionVaries()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    // Gives -1 for an object that cannot be opened or is not a multileader, which keeps such
    // objects out of the comparison.
    const auto direction = [](const OdDbObjectId& id) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
            return -1;
        const OdDbMLeader* leader = OdDbMLeader::cast(object.get());
        return leader ? leader->textAttachmentDirection() : -1;
    };
    const int first = direction(ids[0]);
    // The first object sets the reference. Directions 0, -1, 1 give true at the third object,
    // while a selection that starts with -1 gives false whatever follows.
    if (first < 0)
        return false;
    for (const OdDbObjectId& id : ids) {
        const int other = direction(id);
        if (other >= 0 && other != first)
            return true;
    }
    return false;
}

// True means only that the object was opened and handed to GetValue. Whether a usable value came
// back is for the caller to check by its type, as Update does.
bool CKrRibbonComboBoxControlBase::ReadValue(const OdDbObjectId& id, CKrVariant& value)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !object)
        return false;
    GetValue(object, value);
    return true;
}

// Objects that cannot be opened are passed over. Values 4, 4, 1 give true at the third object, and
// an empty selection gives false.
bool CKrRibbonComboBoxControlBase::IsVaries()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    CKrVariant first;
    ReadValue(ids[0], first);
    for (const OdDbObjectId& id : ids) {
        CKrVariant value;
        if (ReadValue(id, value) && value != first)
            return true;
    }
    return false;
}

// Subclasses read their property into the value here. For Update to select a row, it must be a
// 32-bit integer equal to that row's index.
void CKrRibbonComboBoxControlBase::GetValue(OdDbObjectPtr, CKrVariant&) {}

// Subclasses write the picked row to the selected objects here. OnPicked calls it with a
// transaction open and this list's signals blocked.
void CKrRibbonComboBoxControlBase::SetValue(int) {}

bool CKrRibbonComboBoxControlBase::ValidateObjectType(OdDbDatabase*, OdRxClass* cls)
{
    return !m_watchedClass || (cls && cls->isDerivedFrom(m_watchedClass()));
}

int CKrRibbonComboBoxControlBase::VariesIndex() const
{
    return findText(GetVARIESString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void CKrRibbonComboBoxControlBase::Update()
{
    // A refresh is running already.
    if (signalsBlocked())
        return;
    blockSignals(true);
    try {
        // Removed before anything is read, so that the rows again match the property values one to
        // one.
        if (const int varies = VariesIndex(); varies >= 0)
            removeItem(varies);
        if (IsVaries()) {
            addItem(GetVARIESString());
            setCurrentIndex(count() - 1);
        } else if (const OdArray<OdDbObjectId> ids = GetIdArray(); !ids.empty()) {
            CKrVariant value;
            // A value of another type, or an object that cannot be opened, leaves the current row
            // as it is.
            if (ReadValue(ids[0], value) && value.GetType() == CKrVariant::kInt32)
                setCurrentIndex(value.GetInt32());
        }
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Plain unblocking is right here because the test at the top let only an unblocked list
    // through.
    blockSignals(false);
    SetValid(true);
}

void CKrRibbonComboBoxControlBase::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

void CKrRibbonComboBoxControlBase::OnPicked(int index)
{
    // Also stops an index of -1 when no mixed-value entry exists, since VariesIndex is then -1
    // too.
    if (index == VariesIndex())
        return;
    try {
        KrRibbonProperty::ModelessBracket bracket;
        // The undo step must be prepared before the transaction starts.
        ValueModified();
        KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
            // Blocked signals also make Update return at once, so a refresh set off by the write
            // cannot move the row while SetValue is running.
            blockSignals(true);
            try {
                SetValue(index);
            } catch (...) {
                // Unblocks before passing the exception on to InTransaction; otherwise the list
                // would stay silent and Update would refuse to run from then on.
                blockSignals(false);
                throw;
            }
            blockSignals(false);
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // The row is not corrected here: the next paint reads the objects again, after a failed write
    // as well.
    Invalidate();
}

void CKrRibbonComboBoxControlBase::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!IsValid())
        return;
    try {
        CKrUIControl::objectModified(database, object);
        // Only objects of the watched class make the list stale, which spares a refresh for
        // unrelated edits in the drawing.
        if (object && ValidateObjectType(const_cast<OdDbDatabase*>(database), object->isA()))
            Invalidate();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonComboBoxControlBase::keyPressEvent(QKeyEvent* event)
{
    CKrQtComboBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Enter finishes the choice, so the keyboard goes back to the drawing.
        KrRibbonProperty::FocusDrawingView();
    }
}

// All refreshing is deferred to this point, so several changes between two paints cost a single
// reading of the selection.
void CKrRibbonComboBoxControlBase::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrQtComboBox::paintEvent(event);
}

void CKrRibbonComboBoxControlBase::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrQtComboBox::showEvent(event);
}

// --- the annotative list ------------------------------------------------------------------------

CKrRibbonAnnotativeComboBox::CKrRibbonAnnotativeComboBox(const CKrString& text, QWidget* parent)
    : CKrRibbonComboBoxControlBase(parent)
{
    setToolTip(text);
    // The rows are fixed as 0 for Yes and 1 for No; GetValue and SetValue both depend on that
    // order.
    addItem(QCoreApplication::translate("CKrRibbonAnnotativeComboBox", "Yes"));
    addItem(QCoreApplication::translate("CKrRibbonAnnotativeComboBox", "No"));
    if (!comboActiveDocument())
        setEnabled(false);
}

bool CKrRibbonAnnotativeComboBox::IsAnnotativeClass(OdRxClass* cls)
{
    // Dimensions, leaders, tolerances and multileaders.
    return cls && (cls->isDerivedFrom(OdDbDimension::desc()) || cls->isDerivedFrom(OdDbMLeader::desc()) ||
                   cls->isDerivedFrom(OdDbLeader::desc()) || cls->isDerivedFrom(OdDbFcf::desc()));
}

// Replaces the base's comparison of values with one of the annotative state, and only for the
// classes this list handles. The scan ends with false at the first object of another kind, so only
// a difference found before it is reported.
bool CKrRibbonAnnotativeComboBox::IsVaries()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    // Gives an empty pointer for ids that are null, cannot be opened or are not entities.
    const auto openEntity = [](const OdDbObjectId& id) -> OdDbObjectPtr {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !OdDbEntity::cast(object.get()))
            return OdDbObjectPtr();
        return object;
    };
    OdDbObjectPtr first = openEntity(ids[0]);
    if (!first || !IsAnnotativeClass(first->isA()))
        return false;
    const bool reference = CKrObjectAnnotationContext::IsAnnotative(first.get());
    for (unsigned i = 1; i < ids.size(); ++i) {
        OdDbObjectPtr object = openEntity(ids[i]);
        if (!object || !IsAnnotativeClass(object->isA()))
            return false;
        if (CKrObjectAnnotationContext::IsAnnotative(object.get()) != reference)
            return true;
    }
    return false;
}

void CKrRibbonAnnotativeComboBox::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    // An annotative object gives 0, the Yes row, and any other gives 1, the No row.
    value = CKrVariant(qint32(CKrObjectAnnotationContext::IsAnnotative(object.get()) ? 0 : 1));
}

void CKrRibbonAnnotativeComboBox::SetValue(int index)
{
    if (index == VariesIndex())
        return;
    // OnPicked already holds a bracket and a transaction when it calls this. Opening them here as
    // well keeps a direct call complete.
    KrRibbonProperty::ModelessBracket bracket;
    KrRibbonProperty::InTransaction(comboActiveDatabase(), [&] {
        for (const OdDbObjectId& id : GetIdArray())
            CKrObjectAnnotationContext::UpdateDimensionsOverrides(id, index == 0);
    });
}

// Tests the fixed set of classes instead of the base's watched class.
bool CKrRibbonAnnotativeComboBox::ValidateObjectType(OdDbDatabase*, OdRxClass* cls)
{
    return IsAnnotativeClass(cls);
}

bool CKrRibbonAnnotativeComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::StyleChange)
        comboSmallIcons(this);
    return CKrRibbonComboBoxControlBase::event(event);
}

// --- the row's list -------------------------------------------------------------------------------

CKrRibbonComboBoxImpl::CKrRibbonComboBoxImpl(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    setAttribute(Qt::WA_MouseTracking);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &CKrRibbonComboBoxImpl::OnSelectedItem,
            Qt::DirectConnection);
    // The queued connection delivers the command only after control is back in the event loop, so
    // OnSelectedItem has finished before the command window acts on it. Without a command window
    // the signal has no receiver from here.
    if (CKrCommandWindow* window = comboCommandWindow())
        connect(this, &CKrRibbonComboBoxImpl::executeCommand, window, &CKrCommandWindow::OnAcceleratorCommandString,
                Qt::QueuedConnection);
}

void CKrRibbonComboBoxImpl::OnSelectedItem(int index)
{
    KrRibbonGuarded([&] {
        // A page popped up from the minimized ribbon closes first.
        if (Qtitan::RibbonBar* bar = comboRibbonBar(); bar && bar->isMinimized())
            if (QWidget* parent = parentWidget()) {
                // sendEvent handles the key before it returns, so an event on the stack is enough
                // and the page has seen Escape before the command goes out.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString());
                QCoreApplication::sendEvent(parent, &escape);
            }
        // Checked after the popped-up page has been told to close, so the page gets its Escape
        // even when there is no document to run a command in.
        if (!comboActiveDocument())
            return;
        // The handler is told the picked row but does not replace the command, which is sent
        // afterwards in either case.
        if (m_clickHandler.IsSet()) {
            CKrRibbonItemEvent event;
            event.kind = 3;
            event.value = index;
            m_clickHandler.Call(static_cast<CKrRibbonComboBox*>(this), event);
        }
        // The command text is stored as the entry's user data, separate from the text the list
        // shows.
        const QString command = itemData(index, Qt::UserRole).toString();
        emit executeCommand(command);
        // Because the command itself is queued, its ribbon origin is recorded before the command
        // window receives it.
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(command));
    });
}

// Nothing is connected to the picks, so choosing an entry in the preview runs no command.
CKrRibbonComboBoxPreviewImpl::CKrRibbonComboBoxPreviewImpl(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    setAttribute(Qt::WA_MouseTracking);
}

// --- the text size list ---------------------------------------------------------------------------

CKrRibbonFontSizeComboBoxImpl::CKrRibbonFontSizeComboBoxImpl(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
    RegisterReactors();
    setInsertPolicy(QComboBox::InsertAlphabetically);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CKrRibbonFontSizeComboBoxImpl::OnCurrenIndexChanged);
    if (OdDbDatabase* database = GetKrDatabase()) {
        const double size = database->getTEXTSIZE();
        addItem(QString::number(size, 'g', 6), size);
    }
}

// Keeps the rows in ascending order and returns the new row. With 2.5 and 5 listed, 3.5 stops at
// the 5 and becomes row 1; a size above all others goes to the end. It does not look for
// duplicates, so the caller must search first.
int CKrRibbonFontSizeComboBoxImpl::InsertSize(double size)
{
    int at = count();
    for (int i = 0; i < count(); ++i)
        if (itemData(i, Qt::UserRole).toDouble() > size) {
            at = i;
            break;
        }
    // The text is rounded to six significant digits while the data keeps the full number:
    // 0.123456789 shows as 0.123457. Read sizes from the data, not from the text.
    insertItem(at, QString::number(size, 'g', 6), size);
    return at;
}

void CKrRibbonFontSizeComboBoxImpl::OnCurrenIndexChanged(int index)
{
    KrRibbonGuarded([&] {
        OdDbDatabase* database = comboActiveDatabase();
        // An index of -1 means no row is current, and the drawing's size is then left alone.
        if (database && index >= 0)
            database->setTEXTSIZE(itemData(index, Qt::UserRole).toDouble());
        SetValid(true);
    });
}

void CKrRibbonFontSizeComboBoxImpl::UpdateInternal()
{
    OdDbDatabase* database = comboActiveDatabase();
    if (!database)
        return;
    // Without the block, setCurrentIndex would call OnCurrenIndexChanged and write the size just
    // read back to the drawing.
    const bool blocked = blockSignals(true);
    KrRibbonGuarded([&] {
        const double size = database->getTEXTSIZE();
        // The search goes by the stored number, not the rounded text. A size the list lacks gets
        // its own row, so the list grows as new sizes turn up.
        int index = findData(size, Qt::UserRole, Qt::MatchCaseSensitive);
        if (index < 0)
            index = InsertSize(size);
        setCurrentIndex(index);
    });
    blockSignals(blocked);
    SetValid(true);
}

// The drawing or its text size may have changed while the list was hidden, so it is marked stale
// on every show.
void CKrRibbonFontSizeComboBoxImpl::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrQtComboBox::showEvent(event);
}
