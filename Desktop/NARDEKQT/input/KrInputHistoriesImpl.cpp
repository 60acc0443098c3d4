/*
 * Keeps the histories an editor needs for a drawing (coordinate systems, reference and block
 * edits, the entities last erased) and draws the last point's mark. Histories built for a drawing
 * attach themselves to it and leave it when destroyed. The edit history passes object changes on
 * to the edit in progress, while the erased list combines erase notifications with the start and
 * end of commands. KrRegisterInputHistories publishes the shared factory for the histories
 * together with the mark's drawing function, and KrUnregisterInputHistories withdraws both. Two
 * helpers close the innermost visible dialogs or menus of a widget.
 */
#include "KrInputModule.h"
#include "KrLastPointTracker.h"
#include "OdGsView.h"
#include <QPainter>
#include "KrInputHistoriesImpl.h"
#include "KrInPlaceEditing.h"
#include "KrDatabase.h"
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>

// --- coordinate systems ------------------------------------------------------------

CKrUCSHistory::CKrUCSHistory(CKrDatabase* database) : m_database(database)
{
    if (m_database)
        m_database->addReactor(this);
}

CKrUCSHistory::~CKrUCSHistory()
{
    if (m_database)
        m_database->removeReactor(this);
}

bool CKrUCSHistory::activePaperSpace() const { return CKrCCSInfo::IsPaperSpaceActive(m_database); }

// Points at the element inside the current stack, not at a copy, so it is good only until that
// element is popped; null when the stack is empty.
void* CKrUCSHistory::Top()
{
    std::deque<CKrCCSInfo>& stack = current();
    return stack.empty() ? nullptr : &stack.back();
}

const CKrCCSInfo* CKrUCSHistory::TopCCS() const
{
    const std::deque<CKrCCSInfo>& stack = current();
    return stack.empty() ? nullptr : &stack.back();
}

void CKrUCSHistory::Pop()
{
    std::deque<CKrCCSInfo>& stack = current();
    if (!stack.empty())
        stack.pop_back();
}

std::deque<CKrCCSInfo>& CKrUCSHistory::validated(std::deque<CKrCCSInfo>& stack)
{
    if (!stack.empty())
        stack.back().Validate();
    return stack;
}

// The top is validated first, so the comparison sees it in its validated state. An info equal to
// the top is not stored again: with A, B on the stack, pushing B leaves A, B, while pushing A
// gives A, B, A. Pushes and pops therefore need not pair up.
void CKrUCSHistory::pushOnto(std::deque<CKrCCSInfo>& stack, const CKrCCSInfo& info)
{
    validated(stack);
    if (stack.empty() || stack.back() != info)
        stack.push_back(info);
}

// The pointer must be to a CKrCCSInfo, as nothing checks the cast; the value is copied. It goes
// onto the current stack, while PushCCS picks the stack by the info's own space.
void CKrUCSHistory::Push(void* element)
{
    if (element)
        pushOnto(current(), *static_cast<const CKrCCSInfo*>(element));
}

void CKrUCSHistory::PushCCS(const CKrCCSInfo& info) { pushOnto(m_systems[info.IsPaperSpace() ? 1 : 0], info); }

// --- in-place editing ----------------------------------------------------------------

CKrRefEditHistory::CKrRefEditHistory(CKrDatabase* database) : m_database(database)
{
    if (m_database)
        m_database->addReactor(this);
}

CKrRefEditHistory::~CKrRefEditHistory()
{
    if (m_database)
        m_database->removeReactor(this);
}

// With no reference edit named, the change counts for the block edit; otherwise the edit on top
// takes the new object in.
void CKrRefEditHistory::objectAppended(const OdDbDatabase*, const OdDbObject* object)
{
    if (GetRefEditName().isEmpty())
        return markBlockEditModified(object);
    if (CKrRefEditBlockState* edit = KrRefEditBlockStateOf(Top()))
        edit->AppendObject(const_cast<OdDbObject*>(object), true);
}

void CKrRefEditHistory::objectModified(const OdDbDatabase*, const OdDbObject* object)
{
    if (GetRefEditName().isEmpty())
        return markBlockEditModified(object);
    if (CKrRefEditSettings* edit = GetInnermostEdit())
        edit->ObjectModified(object);
}

void CKrRefEditHistory::objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased)
{
    if (GetRefEditName().isEmpty())
        return markBlockEditModified(object);
    if (CKrRefEditSettings* edit = GetInnermostEdit())
        edit->ObjectErased(object, erased);
}

// Marks the block edit as changed if the object lies in the edited space, directly or through its
// owners. For an attribute of a block reference there, the first owner is the reference, which
// does not match; the reference's owner is the space, so the second step sets the mark.
void CKrRefEditHistory::markBlockEditModified(const OdDbObject* object)
{
    CKrRefEditSettings* edit = GetInnermostEdit();
    if (GetBlockEditName().isEmpty() || !edit || !object)
        return;
    const OdDbObjectId space = edit->GetSpace();
    if (space.isNull())
        return;
    // Up the chain of owners; a chain that loops ends after as many steps
    // as a drawing could nest.
    OdDbObjectId owner = object->ownerId();
    for (int depth = 0; depth < 64 && !owner.isNull(); ++depth) {
        if (owner == space) {
            edit->SetBEditModified(true);
            return;
        }
        const OdDbObjectPtr next = owner.openObject(OdDb::kForRead);
        owner = next ? next->ownerId() : OdDbObjectId();
    }
}

namespace {
// Closes the visible children of type T that are not the direct parent of another visible one.
// With dialog B opened over its parent A, one call closes B and leaves A for the next. True means
// such a child was found, not that it agreed to close.
template <class T>
bool closeInnermostVisible(QWidget* widget, void (*close)(T*))
{
    if (!widget)
        return false;
    QList<T*> visible;
    for (T* child : widget->findChildren<T*>())
        if (child->isVisible())
            visible << child;
    // Guarded pointers, because closing one widget may delete another in the list, which then
    // reads as null.
    QList<QPointer<T>> kept;
    for (T* candidate : visible) {
        const bool parentOfAnother = std::any_of(visible.begin(), visible.end(), [&](T* other) {
            return other != candidate && other->parentWidget() == candidate;
        });
        if (!parentOfAnother)
            kept << QPointer<T>(candidate);
    }
    for (const QPointer<T>& item : kept)
        if (item)
            close(item.data());
    return !kept.isEmpty();
}
} // namespace

bool CloseVisibleDialogs(QWidget* widget)
{
    return closeInnermostVisible<QDialog>(widget, [](QDialog* dialog) { dialog->reject(); });
}

bool CloseVisibleMenus(QWidget* widget)
{
    return closeInnermostVisible<QMenu>(widget, [](QMenu* menu) { menu->close(); });
}

// --- recently erased entities ----------------------------------------------------------

namespace {
bool isRecordingCommand(const OdString& name)
{
    for (const char* recording : {"_DELETE", "_MAKEBLOCK", "_-MAKEBLOCK", "_EXPORTDRAWING", "_-EXPORTDRAWING"})
        if (name == QLatin1String(recording))
            return true;
    return false;
}

bool isForgettingCommand(const OdString& name)
{
    for (const char* forgetting : {"_UNDELETE", "_CLOSECOMPONENT", "_SAVECOMPONENT"})
        if (name == QLatin1String(forgetting))
            return true;
    return false;
}
} // namespace

CKrRecentlyErasedImpl::CKrRecentlyErasedImpl(CKrDatabase* database) : m_database(database)
{
    // The command stack guards its reactors itself: a drawing made on a
    // worker thread (an external reference being read) registers at once,
    // without waiting for the GUI thread, which may be waiting for it.
    odedRegCmds()->addReactor(&m_commandReactor);
    if (m_database)
        m_database->addReactor(&m_eraseReactor);
}

CKrRecentlyErasedImpl::~CKrRecentlyErasedImpl()
{
    if (m_database)
        m_database->removeReactor(&m_eraseReactor);
    odedRegCmds()->removeReactor(&m_commandReactor);
}

// Keeps the id unique in the list with the newest last: adding a to a, b gives b, a.
void CKrRecentlyErasedImpl::Add(const OdDbObjectId& id)
{
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), id), m_recent.end());
    m_recent.push_back(id);
}

// Erasures gather in m_collected while a recording command runs and reach m_recent only if it
// completes. Say _DELETE erases e1 and e2 and completes: m_recent becomes e1, e2, replacing what
// was there. If the next _DELETE is cancelled after erasing e3, e3 is dropped and e1, e2 stay. A
// forgetting command empties m_recent when it ends, completed or not.
void CKrRecentlyErasedImpl::OnCommand(const OdString& globalName, bool starting, bool completed)
{
    if (isRecordingCommand(globalName)) {
        m_recording = starting;
        if (!starting && completed)
            m_recent = m_collected;
        m_collected.clear();
    } else if (isForgettingCommand(globalName) && !starting) {
        m_recent.clear();
    }
}

void CKrRecentlyErasedImpl::OnErased(const OdDbDatabase* database, const OdDbObject* object, bool erased)
{
    if (m_recording && erased && object && database && database == m_database)
        m_collected.push_back(object->objectId());
}

void CKrRecentlyErasedImpl::CommandReactor::commandWillStart(OdEdCommand* cmd, OdEdCommandContext*)
{
    if (cmd)
        m_owner.OnCommand(cmd->globalName(), true, true);
}

void CKrRecentlyErasedImpl::CommandReactor::commandEnded(OdEdCommand* cmd, OdEdCommandContext*)
{
    if (cmd)
        m_owner.OnCommand(cmd->globalName(), false, true);
}

void CKrRecentlyErasedImpl::CommandReactor::commandCancelled(OdEdCommand* cmd, OdEdCommandContext*)
{
    if (cmd)
        m_owner.OnCommand(cmd->globalName(), false, false);
}

void CKrRecentlyErasedImpl::CommandReactor::commandFailed(OdEdCommand* cmd, OdEdCommandContext*)
{
    if (cmd)
        m_owner.OnCommand(cmd->globalName(), false, false);
}

// --- the maker ---------------------------------------------------------------------------

namespace {
class InputHistoryFactory : public CKrInputHistoryFactory
{
public:
    CKrHistoryStack* CreateUCSHistory(CKrDatabase* database) override { return new CKrUCSHistory(database); }
    CKrHistoryStack* CreateRefEditHistory(CKrDatabase* database) override { return new CKrRefEditHistory(database); }
    CKrHistoryStack* CreateRefEditHistoryForUndo() override { return new CKrRefEditHistoryForUndo; }
    CKrRecentlyErased* CreateRecentlyErased(CKrDatabase* database) override
    {
        return new CKrRecentlyErasedImpl(database);
    }
};

InputHistoryFactory& inputHistoryFactory()
{
    static InputHistoryFactory instance;
    return instance;
}
} // namespace

void KrDrawLastPointMark(const CKrLastPointTracker& tracker, const CKrTrackerContext& context, QPainter& painter)
{
    if (!tracker.IsMarked() || !context.view)
        return;
    OdGePoint3d device = tracker.GetPoint();
    // The arms are added after the change to device coordinates, so the cross keeps its size when
    // the view is zoomed.
    device.transformBy(context.view->worldToDeviceMatrix());
    const QPointF at(device.x, device.y);
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 0), 1.0));
    painter.drawLine(at - QPointF(kKrLastPointMarkArm, 0), at + QPointF(kKrLastPointMarkArm, 0));
    painter.drawLine(at - QPointF(0, kKrLastPointMarkArm), at + QPointF(0, kKrLastPointMarkArm));
    painter.restore();
}

void KrRegisterInputHistories()
{
    SetKrInputHistoryFactory(&inputHistoryFactory());
    CKrLastPointTracker::SetDrawer(&KrDrawLastPointMark);
}

void KrUnregisterInputHistories()
{
    // Each of the two is withdrawn only while it is still the one set by KrRegisterInputHistories;
    // a factory or drawer installed since then stays.
    if (&GetKrInputHistoryFactory() == &inputHistoryFactory())
        SetKrInputHistoryFactory(nullptr);
    if (CKrLastPointTracker::GetDrawer() == &KrDrawLastPointMark)
        CKrLastPointTracker::SetDrawer(nullptr);
}
