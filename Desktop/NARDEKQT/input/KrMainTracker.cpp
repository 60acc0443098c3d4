/*
 * Turns the mouse, wheel, gesture and Escape events of a document's view into view changes,
 * selections, posted command strings and menus. DoAction hands each event to Act, which drops
 * events that are not for the active document, tests the event flags in a fixed order and passes
 * the larger cases to helpers such as LeftPress, RightRelease, Gesture and StartDrag. Some state
 * outlives a single event: a left press fills the drag set that a later hold drags, a right press
 * or hold can mark the button as used up so that the release does nothing more, and a pinch can
 * keep its view in an interactive change until it ends. Commands are mostly posted as chains of
 * result buffers, while zooming and gesture panning change the view directly.
 */
#include "KrMainTracker.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
#include "KrCommandToken.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDatabaseModule.h"
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrGeometryDrag.h"
#include "KrHitTestInfo.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrMainFrame.h"
#include "KrMouseHookFace.h"
#include "KrHighDPIUtils.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUIMouseActions.h"
#include "KrUserIO.h"
#include "OdGeTol.h"
#include "KrUtils.h"
#include "KrViGate.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdGsView.h"
#include <QApplication>
#include <QWidget>
#include <cmath>

namespace {
// Null without the system services, so callers carry their own fallback: 60 for ZOOMFACTOR, 3 for
// PICKBOX and 0 for SHORTCUTMENU.
CKrHostAppServices* krMainHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// Without the system services the chain is dropped silently; callers get no sign of it.
void krMainPost(const OdResBufPtr& chain, const CKrExpressionParserData& data)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->PostCommand(&data, chain);
}

// The numbers are flag positions, not a bit mask: {0, 1, 2} raises three separate flags.
CKrExpressionParserData krMainFlags(std::initializer_list<int> flags)
{
    CKrExpressionParserData data;
    for (int flag : flags)
        data.setFlag(std::size_t(flag), 1);
    return data;
}

// A chain of the buffers, in order.
OdResBufPtr krMainChain(std::initializer_list<OdResBufPtr> items)
{
    // The tail is kept so that each buffer is linked behind the last one and the order of the list
    // becomes the order of the chain. An empty list gives a null chain.
    OdResBufPtr head, tail;
    for (const OdResBufPtr& item : items) {
        if (head.isNull())
            head = item;
        else
            tail->setNext(item);
        tail = item;
    }
    return head;
}

// A missing link on the way to the preference, or an OdError thrown while reading it, counts as
// switched off, so a press then never adds an unselected entity to the drag set.
bool krMainEntityMoveEnabled()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesEntityMove* move = profile ? profile->GetPreferences().GetEntityMove() : nullptr;
        return move && move->GetEntityMoveEnabled();
    } catch (const OdError&) {
        return false;
    }
}
} // namespace

// Gives the button's code (1 left, 2 right, 4 middle) when the hook's mode has that bit, else 0.
// With mode 6, a left press gives 1 & 6 = 0 and is handled here as usual, while a right release
// gives 2 and goes to the hook. An event without a press or release has no code, and neither has
// one that something else blocks.
int CKrMainTracker::MouseHookCode(const CKrHitTestInfo& info)
{
    if (info.firstBlocking || info.secondBlocking)
        return 0;
    const CKrMouseHookFace* hook = GetKrMouseHookFace();
    if (!hook || !hook->HasMouseHook())
        return 0;
    const int code = info.leftPress || info.leftRelease       ? 1
                     : info.middlePress || info.middleRelease ? 4
                     : info.rightPress || info.rightRelease   ? 2
                                                              : 0;
    return code & hook->GetMouseHookMode();
}

void CKrMainTracker::PostMouseHook(int code, const CKrHitTestInfo& info, OdGsView* view)
{
    // The point under the cursor becomes the primary point; the hook gets
    // it in world and in the view's eye coordinates.
    const OdGePoint3d point = view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y()));
    if (CKrInputPointManager* points = m_document->GetInputPointManager())
        points->SetPrimaryPoint(point, true);
    krMainPost(krMainChain({OdResBuf::newRb(kRtString, OdString("._MOUSEHOOK ")),
                            OdResBuf::newRb(kRtLong, OdInt32(code)), OdResBuf::newRb(kRt3dPoint, point),
                            OdResBuf::newRb(kRt3dPoint, view->viewingMatrix() * point)}),
               krMainFlags({6}));
}

// Keeps the ids that still open to an object that is not erased, in their old order. The set is
// written back only when the count changed, so an intact set is left untouched.
void CKrMainTracker::RemoveInvalidMembers(CKrSelectionSetImplPrivate& set)
{
    std::vector<OdDbObjectId> valid;
    for (const OdDbObjectId& id : set.GetIdArray()) {
        OdDbObjectPtr object;
        if (!id.isNull() && id.openObject(object) == eOk && object && !object->isErased())
            valid.push_back(id);
    }
    if (valid.size() != std::size_t(set.GetCount()))
        set.SetIdArray(valid);
}

void CKrMainTracker::DragSetDeleter::operator()(CKrSelectionSetImplPrivate* set) const { delete set; }

CKrMainTracker::CKrMainTracker(CKrDocument* document) : m_document(document)
{
    // Without a document there is no drag set; the code that uses it tests for null first.
    if (document)
        m_dragSet.reset(CViReveroVaroGateImpl::Get().CreateSelectionSetImpl(document, false, false));
}

// A tracker destroyed in the middle of a pinch must still close the interactive change it opened
// on the view.
CKrMainTracker::~CKrMainTracker() { EndGestureChange(); }

// Letting go of the view makes a second call do nothing, so a new pinch, the end of a pinch and
// the destructor can all call this without knowing whether a change is open.
void CKrMainTracker::EndGestureChange()
{
    if (m_gestureView)
        m_gestureView->endInteractivity();
    m_gestureView.release();
}

// Every full 120 units of wheel travel multiply or divide the factor by one step; the rest waits
// in the accumulator. With ZOOMFACTOR 60 the step is 1.6, so an accumulated 240 gives 1.6 * 1.6 =
// 2.56, -120 gives 0.625, and 60 gives 1.0 with 60 kept for the next event. ZOOMWHEEL 1 reverses
// the direction before the delta is added up.
double CKrMainTracker::WheelZoomFactor(int delta)
{
    CKrHostAppServices* host = krMainHost();
    const double step = (host ? host->getZOOMFACTOR() : 60) / 100.0 + 1.0;
    if (host && host->getZOOMWHEEL() == 1)
        delta = -delta;
    // One accumulator serves every view of the program (the print
    // preview's as well).
    CKrMouseWheelAccumulator& accumulator = CKrMouseWheelAccumulator::instance();
    int accumulated = accumulator.getAccumulatedDelta(delta);
    double factor = 1.0;
    while (std::abs(accumulated) >= 120) {
        if (accumulated > 0) {
            factor *= step;
            accumulated -= 120;
        } else {
            factor /= step;
            accumulated += 120;
        }
    }
    accumulator.setAccumulatedDelta(accumulated);
    return factor;
}

bool CKrMainTracker::CommandActive() const
{
    const CKrCommandContext* context = m_document ? m_document->GetCommandContext() : nullptr;
    return context && !context->IsEmpty();
}

// Act may clear endDrag where the event must leave a running geometry drag alone, for example a
// double click or a right click taken as Enter. In the other cases a drag under way ends here,
// after the event was acted on, whether or not it was handled.
bool CKrMainTracker::DoAction(CKrHitTestInfo& info)
{
    bool endDrag = true;
    const bool handled = Act(info, endDrag);
    if (info.draggedGeometry && endDrag)
        info.EndDragEvent();
    return handled;
}

bool CKrMainTracker::WheelZoom(const CKrHitTestInfo& info, OdGsView* view)
{
    const double factor = WheelZoomFactor(info.wheelDelta);
    // The factor is exactly 1.0 when no full step has come together yet. The event still counts as
    // handled, because its travel was stored in the accumulator.
    if (factor == 1.0)
        return true;
    // One interactive change of the view.
    view->beginInteractivity();
    NameViewChange("INTELLIZOOM");
    // The point under the cursor stays where it is.
    view->zoomAt(factor, OdGePoint2d(info.cursor.x(), info.cursor.y()));
    view->endInteractivity();
    m_document->Redraw();
    return true;
}

void CKrMainTracker::NameViewChange(const char* name) const
{
    // A running command keeps its own name on the database; only a view change made outside a
    // command is named.
    if (!CommandActive())
        if (OdDbDatabasePtr database = m_document->GetDatabase())
            KrSetDatabaseCommandName(database.get(), OdString(name));
}

// Damps the spread of the fingers to a share of ZOOMFACTOR / 300, evenly in both directions about
// 1. With 60 the share is 0.2, so a scale of 1.5 zooms by 1.1 and a scale of 0.5 by 0.9. A scale
// of 1 changes nothing.
double CKrMainTracker::PinchZoomFactor(double scale)
{
    CKrHostAppServices* host = krMainHost();
    const double share = (host ? host->getZOOMFACTOR() : 60) / 300.0;
    return scale >= 1.0 ? (scale - 1.0) * share + 1.0 : 1.0 - (1.0 - scale) * share;
}

// Bit 0x100000 of DEBUGMODE2 chooses between two ways of working. With it, only pinches are taken,
// and one interactive change spans the whole pinch, tracked in m_gestureView and m_lastGesture.
// Without it, each pan or pinch event opens and closes its own change, and nothing is carried from
// one event to the next.
bool CKrMainTracker::Gesture(const CKrHitTestInfo& info, OdGsView* view)
{
    const auto worldAt = [view](const QPoint& pixel) {
        return view->deviceToWorld(OdGePoint2d(pixel.x(), pixel.y()));
    };
    CKrHostAppServices* host = krMainHost();
    if (host && (OdUInt32(host->getDEBUGMODE2()) & 0x100000u)) {
        // Pinches alone, each one a single change: the fingers' middle
        // carries the drawing along while their spread zooms about it.
        if (!info.pinchGesture)
            return false;
        if (info.gestureState == 1) {
            // The pinch is one interactive change of the view, from its
            // start to its end (finished or cancelled); a start without
            // the end of the one before ends that one first.
            EndGestureChange();
            m_gestureView = view;
            view->beginInteractivity();
            NameViewChange("GESTURE");
            m_lastGesture = info.gesturePosition;
        } else if (info.gestureState >= 3) {
            EndGestureChange();
        } else if (info.gestureState == 2) {
            // Both pixels are converted before the pan, since panning changes what deviceToWorld
            // returns for them. The zoom comes afterwards and is centred on the new middle of the
            // fingers.
            const OdGePoint3d from = worldAt(m_lastGesture);
            const OdGePoint3d to = worldAt(info.gesturePosition);
            m_lastGesture = info.gesturePosition;
            if (!from.isEqualTo(to))
                view->pan(from - to);
            const double zoom = PinchZoomFactor(info.pinchScale);
            if (std::abs(zoom - 1.0) > 1e-10)
                view->zoomAt(zoom, OdGePoint2d(info.gesturePosition.x(), info.gesturePosition.y()));
            m_document->Redraw();
        }
        return true;
    }
    if (info.panGesture) {
        // The point under the fingers follows them (whole pixels).
        const QPoint moved = info.cursor + QPoint(int(info.panDeltaX), int(info.panDeltaY));
        // The view moves by from - to, against the fingers, so that the drawing goes with them:
        // fingers going right put "to" to the right of "from", and the view shifts left. Deltas
        // below one pixel are cut to 0, which leaves both points equal and the view unchanged, yet
        // the event is still taken.
        const OdGePoint3d from = worldAt(info.cursor);
        const OdGePoint3d to = worldAt(moved);
        if (!from.isEqualTo(to)) {
            view->beginInteractivity();
            NameViewChange("PAN");
            view->pan(from - to);
            view->endInteractivity();
            m_document->Redraw();
        }
        return true;
    }
    if (info.pinchGesture) {
        const double zoom = PinchZoomFactor(info.pinchScale);
        if (std::abs(zoom - 1.0) > OdGeContext::gTol.equalPoint()) {
            view->beginInteractivity();
            NameViewChange("INTELLIZOOM");
            view->zoomAt(zoom, OdGePoint2d(info.cursor.x(), info.cursor.y()));
            view->endInteractivity();
            m_document->Redraw();
        }
        return true;
    }
    return false;
}

// Searches from the last view to the first, so where views overlap the one later in the device's
// list wins. The lower edges belong to a view and the upper ones do not: a view from 0 to 100
// contains pixel 99 but not 100, so neighbours that share an edge never both match. The number is
// 0 when nothing is found.
OdGsView* CKrMainTracker::ViewUnderCursor(const QPoint& cursor, int* number) const
{
    if (number)
        *number = 0;
    auto* views = dynamic_cast<CKrDeviceViews*>(m_document ? m_document->GetDevice() : nullptr);
    if (!views)
        return nullptr;
    for (int i = views->numViews() - 1; i >= 0; --i) {
        OdGsView* view = views->viewAt(i);
        if (!view)
            continue;
        OdGsDCRect rect;
        view->getViewport(rect);
        if (cursor.x() < rect.m_min.x || cursor.x() >= rect.m_max.x || cursor.y() < rect.m_min.y ||
            cursor.y() >= rect.m_max.y)
            continue;
        if (number)
            *number = ViewportNumberOf(view);
        return view;
    }
    return nullptr;
}

// Finds the view on the device and reads the number of the viewport entity behind it. The result
// is 0 when the view is not on the device or has no viewport entity that can be opened. Callers
// treat 1 as the sheet itself and higher numbers as viewports on it.
int CKrMainTracker::ViewportNumberOf(const OdGsView* view) const
{
    auto* views = dynamic_cast<CKrDeviceViews*>(m_document ? m_document->GetDevice() : nullptr);
    for (int i = 0; views && i < views->numViews(); ++i) {
        if (views->viewAt(i) != view)
            continue;
        OdGsClientViewInfo client;
        views->clientViewInfo(i, client);
        OdDbObjectPtr object;
        if (!client.viewportObjectId.isNull() && client.viewportObjectId.openObject(object) == eOk)
            if (auto* viewport = dynamic_cast<OdDbViewport*>(object.get()))
                return viewport->number();
        return 0;
    }
    return 0;
}

// Only the command on top of the context is asked; without one, switching viewports is allowed.
bool CKrMainTracker::CommandKeepsViewport() const
{
    const CKrCommandContext* context = m_document ? m_document->GetCommandContext() : nullptr;
    const CKrCommandToken* top = context ? context->GetTopToken() : nullptr;
    return top && top->GetCommand() && (OdUInt32(top->GetCommand()->flags()) & 0x8000000u) != 0;
}

// The checks run from the most specific meaning of a press to the most general: another viewport,
// the mouse hook, a grip, and last an ordinary pick. The first that applies ends the method, so a
// press that switches the viewport never also selects. Every way out reports the press as handled.
bool CKrMainTracker::LeftPress(const CKrHitTestInfo& info, OdGsView* view)
{
    // A click into another viewport of a layout makes it current and picks
    // nothing; a click on the sheet beside the viewports does nothing.
    if (ViewportNumberOf(view) != 1) {
        // Reached only when the current view is not the sheet; from the sheet, a press over a
        // viewport goes on as an ordinary pick. A press into a different view is used up here even
        // when the running command forbids the switch or the view has no viewport number.
        int number = 0;
        OdGsView* under = ViewUnderCursor(info.cursor, &number);
        if (under && under != view) {
            if (number == 1)
                return true;
            if (!CommandKeepsViewport() && number > 1) {
                if (OdDbDatabasePtr database = m_document->GetDatabase()) {
                    try {
                        database->setSysVar(OdString("CVPORT"), OdResBuf::newRb(kRtShort, OdInt16(number)));
                    } catch (const OdError&) {
                        // A number the device does not know stays unset.
                    }
                }
                m_document->Redraw();
            }
            return true;
        }
    }
    // A client of the C interface that wants left presses gets them while
    // the pickfirst set is off.
    CKrHostAppServices* hookHost = krMainHost();
    if (MouseHookCode(info) != 0 && hookHost && !hookHost->getPICKFIRST()) {
        PostMouseHook(1, info, view);
        return true;
    }
    if (info.firstBlocking || info.secondBlocking)
        return true;
    auto* pickfirst = dynamic_cast<CKrSelectionSetImplPrivate*>(m_document->GetSelectionSet());
    // A press on a grip edits by it: the grip command gets the grip point.
    OdDbObjectId gripEntity;
    OdGePoint3d grip;
    CKrInputPointManager* points = m_document->GetInputPointManager();
    if (points && points->GetGripPoint(gripEntity, grip)) {
        CKrUserIO* io = m_document->GetUserIO();
        if (io)
            io->FireEndQuiescentState();
        // Erased members go before the count is tested, so a set that held nothing else starts no
        // grip command. With Shift the set is left as it is.
        if (pickfirst && !info.shift)
            RemoveInvalidMembers(*pickfirst);
        if (pickfirst && pickfirst->GetCount() > 0)
            krMainPost(krMainChain({OdResBuf::newRb(kRtString, OdString("._SNAPGRIP ")),
                                    OdResBuf::newRb(kRt3dPoint, grip)}),
                       krMainFlags({8}));
        if (io)
            io->FireBeginQuiescentState();
        return true;
    }
    if (info.selectionBlocking)
        return true;
    CKrHostAppServices* host = krMainHost();
    if (pickfirst) {
        // Remove mode already on is kept. Otherwise Shift starts remove mode when PICKADD is not
        // 0, and with PICKADD 0 it makes the pick toggle; without Shift, toggling is switched off.
        if (pickfirst->IsRemoveMode())
            pickfirst->SetToggleMode(false);
        else if (info.shift && host && host->getPICKADD() != 0)
            pickfirst->SetRemoveMode(true);
        else
            pickfirst->SetToggleMode(info.shift);
    }
    const OdGePoint3d point = view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y()));
    if (CKrInputPointManager* manager = m_document->GetInputPointManager())
        manager->SetPrimaryPoint(point, true);
    // What a hold would drag: the pickfirst set when the entity under the
    // cursor is in it, else with the preference that entity as well.
    OdDbObjectId under;
    if (m_dragSet) {
        m_dragSet->Clear();
        // A separate set probes for the entity, so the search leaves the pickfirst set alone.
        // PICKBOX counts pixels and is converted to drawing units: 3 pixels at 2 pixels per unit
        // search within 1.5 units.
        CKrSelectionSetImplPrivate probe(m_document, false, false);
        const double pickbox = host ? host->getPICKBOX() : 3;
        if (probe.SelectByPoint(point, pickbox / view->pixelsPerUnit(), view, nullptr, true))
            under = probe.GetAt(0);
        // An entity that is neither selected nor allowed by the preference leaves the drag set
        // empty, as it was cleared above, so a hold on it drags nothing.
        if (!under.isNull() && pickfirst) {
            if (pickfirst->Contains(under)) {
                m_dragSet->SetIdArray(pickfirst->GetIdArray());
            } else if (krMainEntityMoveEnabled()) {
                m_dragSet->SetIdArray(pickfirst->GetIdArray());
                m_dragSet->Append(under);
            }
        }
    }
    if (CKrSystemServices* services = GetKrSystemServices()) {
        const CKrExpressionParserData data;
        services->SendStringToActiveDocument(
            &data, krMainChain({OdResBuf::newRb(kRtString, OdString("._MAINSELECT ")),
                                OdResBuf::newRb(kRt3dPoint, point)}));
    }
    if (pickfirst) {
        pickfirst->SetToggleMode(false);
        // Membership is tested again after the pick was sent: if the entity under the cursor is
        // not in the pickfirst set now, for instance because Shift took it out, a hold must not
        // drag it. A press on empty space ends up with an empty drag set too.
        if (m_dragSet && m_dragSet->GetCount() > 0 && !pickfirst->Contains(under))
            m_dragSet->Clear();
    }
    return true;
}

// While a command runs, Escape is reported as not handled and the selection stays. Otherwise the
// pickfirst set is emptied, and the end and begin of the quiescent state are fired as a pair, in
// that order, so the state is entered afresh.
bool CKrMainTracker::Escape()
{
    if (CommandActive())
        return false;
    if (CKrSelectionSet* pickfirst = m_document->GetSelectionSet())
        pickfirst->Clear();
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(
            CKrUtils::quoteString(CKrString(QCoreApplication::translate("CKrMainTracker", "Cancel")), true),
            nullptr);
    if (CKrUserIO* io = m_document->GetUserIO()) {
        io->FireEndQuiescentState();
        io->FireBeginQuiescentState();
    }
    return true;
}

bool CKrMainTracker::RightRelease(CKrHitTestInfo& info, bool& endDrag)
{
    // The hook comes before m_buttonConsumed is looked at, so a flag left standing here stays up
    // until the next right press lowers it.
    if (MouseHookCode(info) != 0) {
        if (OdGsView* view = m_document->GetActiveView())
            PostMouseHook(2, info, view);
        return false;
    }
    // The press with a modifier key or the hold has already done its work; its release is
    // swallowed once and the flag goes down.
    if (m_buttonConsumed) {
        m_buttonConsumed = false;
        return false;
    }
    CKrHostAppServices* host = krMainHost();
    const int shortcut = host ? host->getSHORTCUTMENU() : 0;
    if (shortcut & 0x20) {
        endDrag = false;
        return false;
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (shortcut & 0x10) {
        // A quick click is Enter for what was typed.
        // What was typed into the dynamic-input tooltip goes first.
        CKrString typed;
        CKrDynamicInputTracker* dynamic = KrReadVariableNumber("DYNMODE") > 0
                                              ? CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT())
                                              : nullptr;
        if (dynamic && dynamic->HasText()) {
            // The tooltip's text is refreshed before it is read, and read before the tracker
            // switches back to pointer input. Only when the tooltip holds no text is the command
            // line's input taken.
            dynamic->refereshInput();
            typed = dynamic->GetText();
            dynamic->SetSwitchToPointerInput(true);
        } else {
            CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
            if (CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr)
                if (CKrCommandLine* line = window->GetCommandLine())
                    typed = line->GetInputText();
        }
        // The added line feed ends the line: a typed "LINE" is posted as "LINE\n", and with
        // nothing typed a bare "\n" goes out.
        krMainPost(krMainChain({OdResBuf::newRb(kRtString, OdString(QString(typed) + QStringLiteral("\n"))),
                                OdResBuf::newRb(kRtNone)}),
                   CKrExpressionParserData());
        endDrag = false;
        return true;
    }
    CKrUIMouseActions* ui = services ? KrUIMouseActions(services->GetUI()) : nullptr;
    // The general right-button action is the fallback for when no entity menu could be made.
    if (!(ui && ui->CreateEntityContextMenu()) && ui)
        ui->DoMouseButton(2, 0);
    m_buttonConsumed = false;
    return true;
}

// The first matching event flag decides, so the order of the tests matters when several are set.
// Events for another document, for a document that is not active, or without an active view are
// refused and leave a running drag alone.
bool CKrMainTracker::Act(CKrHitTestInfo& info, bool& endDrag)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!m_document || !view || (info.document && info.document != m_document) || active != m_document) {
        endDrag = false;
        return false;
    }
    CKrHostAppServices* host = krMainHost();
    CKrUIMouseActions* ui = services ? KrUIMouseActions(services->GetUI()) : nullptr;
    const int modifiers = (info.shift ? 1 : 0) | (info.ctrl ? 2 : 0);
    // A view already in an interactive change (a pan that follows the
    // mouse) starts no second one.
    const bool pan = info.moveEvent && info.middleHeld && !view->isInInteractivity() && !info.shift && !info.ctrl;

    if (info.wheelEvent)
        return WheelZoom(info, view);
    if (info.gestureEvent) {
        // Remembered for the hold branch below, which must know whether a pinch is still under
        // way.
        m_gestureState = info.gestureState;
        return Gesture(info, view);
    }
    if (info.leftPress)
        return LeftPress(info, view);
    if (info.leftRelease) {
        // A drag that ended lets its preview go (the originals show again).
        if (CKrInputPointManager* points = m_document->GetInputPointManager())
            points->ReleaseDragPreview();
        return true;
    }
    if (info.escape)
        return Escape();
    // A press of the middle button and a move with it held share this branch. The move covers the
    // case where the press itself started no pan; once the view is in an interactive change, no
    // second pan is posted. A modifier key, or MBUTTONPAN 0, hands the button to the user
    // interface's own action instead.
    if (info.middlePress || pan) {
        if (MouseHookCode(info) != 0) {
            PostMouseHook(4, info, view);
            return false;
        }
        if (modifiers != 0) {
            if (ui)
                ui->DoMouseButton(3, modifiers);
        } else if (host && host->getMBUTTONPAN() == 0) {
            if (ui)
                ui->DoMouseButton(3, 0);
        } else if (!view->isInInteractivity()) {
            krMainPost(krMainChain({OdResBuf::newRb(kRtString, OdString("'._PAN_INTERNAL")),
                                    OdResBuf::newRb(kRtNone)}),
                       krMainFlags({0, 1, 2, 5, 6, 8}));
        }
        return true;
    }
    if (info.middleDoubleClick) {
        krMainPost(krMainChain({OdResBuf::newRb(kRtString, OdString("'._ZOOM")),
                                OdResBuf::newRb(kRtString, OdString("_FIT")), OdResBuf::newRb(kRtNone)}),
                   krMainFlags({0, 1, 2, 5, 6}));
        return false;
    }
    if (info.middleRelease)
        return false;
    if (info.rightPress) {
        m_buttonConsumed = false;
        // With Shift or Ctrl the action runs at the press. Marking the button as consumed keeps
        // the release from opening a menu or sending Enter on top of it.
        if (modifiers != 0) {
            if (ui)
                ui->DoMouseButton(2, modifiers);
            m_buttonConsumed = true;
            info.continuousTimerStopped = true;
        }
        return true;
    }
    if (info.rightRelease)
        return RightRelease(info, endDrag);
    if (info.leftDoubleClick) {
        endDrag = false;
        // The double-click action serves the current viewport (or the
        // sheet); a double click into another viewport makes it current.
        int number = 0;
        OdGsView* under = ViewUnderCursor(info.cursor, &number);
        // With the sheet current, the action is tried first even over a viewport, and only if
        // nothing took it does the double click go on to switch. With another viewport current,
        // the action is skipped and the click goes straight to the switch.
        if (under == view || ViewportNumberOf(view) == 1 || !under) {
            const bool handled = ui && ui->RunDoubleClickAction(info.cursor, info.ctrl);
            if (handled || under == view || !under)
                return true;
        }
        // The two cancels come first to end what is running, then CVPORT gets the number. A number
        // of 0 means that no viewport entity was found, and nothing is posted.
        if (number > 0 && !CommandKeepsViewport())
            krMainPost(krMainChain({OdResBuf::newRb(kRtCancel), OdResBuf::newRb(kRtCancel),
                                    OdResBuf::newRb(kRtString, OdString("CVPORT")),
                                    OdResBuf::newRb(kRtShort, OdInt16(number)), OdResBuf::newRb(kRtNone)}),
                       CKrExpressionParserData());
        return true;
    }
    if (info.holdEvent) {
        // A pinch under way keeps its fingers' holds.
        if (host && (OdUInt32(host->getDEBUGMODE2()) & 0x100000u) && (m_gestureState == 1 || m_gestureState == 2))
            return true;
        if (info.rightHeld) {
            // With this bit a quick right click means Enter, so the menu opens on a hold instead.
            // Consuming the button keeps the release that follows from sending Enter as well.
            if (host && (host->getSHORTCUTMENU() & 0x10)) {
                m_buttonConsumed = true;
                if (!(ui && ui->CreateEntityContextMenu()) && ui)
                    ui->DoMouseButton(2, 0);
            }
            return true;
        }
        // A hold of the left button on what was picked drags it, while the
        // view has the keyboard focus.
        QWidget* widget = m_document->FindViewWidget();
        // The drag set was filled by the left press, so a hold without a pick before it finds
        // nothing to drag.
        if (m_dragSet && m_dragSet->GetCount() > 0 && info.leftHeld && !info.firstBlocking && widget
            && QApplication::focusWidget() == widget) {
            return StartDrag(info, view);
        }
        return false;
    }
    return false;
}

bool CKrMainTracker::StartDrag(const CKrHitTestInfo& info, OdGsView* view)
{
    // The innermost request knows that a drag runs (its flag goes down on
    // every way out of the drag).
    CKrUserIO* io = m_document->GetUserIO();
    // The destructor lowers the flag even when the drag leaves by an exception; without an input
    // request there is nothing to mark.
    struct DragFlag
    {
        CKrInputContext* request;
        explicit DragFlag(CKrInputContext* r) : request(r)
        {
            if (request)
                request->dragging = true;
        }
        ~DragFlag()
        {
            if (request)
                request->dragging = false;
        }
    } flag(io ? io->GetCurrentInputContext() : nullptr);
    // The ids are copied out before the set is cleared. The set is therefore already empty when
    // the drag starts, and another hold needs a new press to fill it.
    const std::vector<OdDbObjectId> ids = m_dragSet->GetIdArray();
    m_dragSet->Clear();
    CKrGeometryDrag::StartDragGeometry(m_document, ids,
                                       view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y())),
                                       m_dragExec);
    return true;
}

// The caller owns the tracker and sees it only through the CKrTracker interface.
std::unique_ptr<CKrTracker> CreateKrMainTracker(CKrDocument* document)
{
    return std::make_unique<CKrMainTracker>(document);
}
