// In-place text editing: the frame around the note editor (the view brought
// to the text and back, the dock panels and the temporary override keys
// held off while the user types) and the editor's waits.
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrNoteEditorTracker.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUITempOverrideContext.h"
#include "KrUserIOImpl.h"
#include "KrViewportSnapShot.h"
#include "OdDbDatabase.h"
#include "OdGsView.h"
#include <algorithm>
#include <gsl/gsl>

namespace {
// The dock panels and the command window are disabled while the editor
// runs (the services' counted interface lock); the lock goes on every way
// out.
class KrModalUIScope
{
public:
    KrModalUIScope() : m_services(GetKrSystemServices())
    {
        if (m_services)
            m_services->DisableUserInterface(true, true, true, true);
    }
    ~KrModalUIScope()
    {
        if (m_services)
            m_services->DisableUserInterface(false, true, true, true);
    }
    KrModalUIScope(const KrModalUIScope&) = delete;
    KrModalUIScope& operator=(const KrModalUIScope&) = delete;

private:
    CKrSystemServices* m_services;
};

CKrUI* krUserInterface()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// Whether the world point shows inside the view's viewport (one pixel of
// tolerance).
bool pointInsideView(const OdGsView& view, const OdGePoint3d& point)
{
    OdGsDCRect rect;
    view.getViewport(rect);
    const OdGePoint2d pixel = view.worldToDevice(point);
    const int left = std::min(rect.m_min.x, rect.m_max.x), right = std::max(rect.m_min.x, rect.m_max.x);
    const int top = std::min(rect.m_min.y, rect.m_max.y), bottom = std::max(rect.m_min.y, rect.m_max.y);
    return pixel.x >= left - 1.0 && pixel.x <= right + 1.0 && pixel.y >= top - 1.0 && pixel.y <= bottom + 1.0;
}

// The document's editor tracker object is the editor's while it edits
// (shortcut keys go to it), and the earlier one again afterwards.
class KrEditorObjectScope
{
public:
    KrEditorObjectScope(CKrDocument* document, CKrEditorTracker* editor)
        : m_document(document), m_previous(document->GetEditorTrackerObject())
    {
        m_document->SetEditorTrackerObject(editor);
    }
    ~KrEditorObjectScope() { m_document->SetEditorTrackerObject(m_previous); }
    KrEditorObjectScope(const KrEditorObjectScope&) = delete;
    KrEditorObjectScope& operator=(const KrEditorObjectScope&) = delete;

private:
    CKrDocument* m_document;
    CKrEditorTracker* m_previous;
};
} // namespace

int CKrUserIOImpl::NoteEditorAnswer(CKrNoteEditorTracker* tracker, const CKrTrackerList* trackers)
{
    for (;;) {
        m_lastInput.clear();
        CKrCommandExpression answer;
        WaitForEditorInput(true, true, tracker, answer, trackers);
        const int type = answer.IsEmpty() ? kRtNone : answer.GetBuffer()->restype();
        switch (type) {
        case kRtNorm: return kRtNorm;
        case kRtPoint2d:
        case kRt3dPoint: return kRtNone;
        case kRtCancel:
        case kRtError: EchoAnswer(answer); return type;
        default: break; // the editor goes on
        }
    }
}

int CKrUserIOImpl::EditNote(const OdDbEntityPtr& entity, int mode, int value, void* extra, void* unused,
                            const CKrTrackerList* trackers, bool flag)
{
    CKrNoteEditorManager* manager = GetKrNoteEditorManager();
    if (manager && manager->HandlesMode(mode))
        return RunNoteEditor(entity, mode, value, extra, trackers, unused, flag);
    return EditNoteInPlace(entity, CKrNoteEditorConfig::DefaultConfig(), mode, value, trackers, flag, true);
}

int CKrUserIOImpl::EditNoteWithConfig(const OdDbEntityPtr& entity, const std::shared_ptr<CKrNoteEditorConfig>& config,
                                      int value, void* /*unused*/, const CKrTrackerList* trackers, void* /*unused2*/,
                                      bool flag)
{
    return EditNoteInPlace(entity, config ? config : CKrNoteEditorConfig::DefaultConfig(), 8, value, trackers, flag,
                           false);
}

int CKrUserIOImpl::EditNoteInPlace(const OdDbEntityPtr& entity, const std::shared_ptr<CKrNoteEditorConfig>& config,
                                   int mode, int value, const CKrTrackerList* trackers, bool flag, bool keepUserView)
{
    // Without a drawing (or a text) nothing is edited: an error, and no
    // request is left behind.
    if (!m_document || m_document->GetDatabase().isNull() || entity.isNull())
        return kRtError;
    const KindRequestScope request(*this, 0);
    const KrModalUIScope modal;
    const CKrTempOverrideKeysInWidget keys(krUserInterface());

    OdGsView* view = m_document->GetActiveView();
    CKrViewportSnapShot before;
    before.InitializeFromView(view);
    CKrViewportSnapShot fitted;
    // An error unless the editing reaches a result; an OdError of the
    // editor ends it with the result so far.
    int result = kRtError;
    try {
        OdGeExtents3d extents;
        if (view && (!keepUserView || mode != 3) && entity->getGeomExtents(extents) == eOk &&
            !pointInsideView(*view, extents.minPoint()) && !pointInsideView(*view, extents.maxPoint())) {
            // The text is off screen: the view shows it at half the size.
            if (view->zoomExtents(extents.minPoint(), extents.maxPoint())) {
                view->zoom(0.5);
                fitted.InitializeFromView(view);
            }
        }
        CKrInputPointManager* points = GetInputPointManager();
        const OdGePlane plane = points ? points->GetWorkingPlane() : OdGePlane();
        CKrNoteEditorTracker tracker(entity, mode, plane, flag, value, config);
        {
            const KrEditorObjectScope editor(m_document, &tracker);
            result = NoteEditorAnswer(&tracker, trackers);
        }
        if (!fitted.IsEmpty() && m_document->GetActiveView() == view) {
            // The view goes back; EditNote leaves a view the user moved.
            CKrViewportSnapShot now;
            now.InitializeFromView(view);
            if (!keepUserView || now == fitted)
                before.ApplyToView(view);
        }
    } catch (const OdError&) {
        // The result reached so far stands; the scopes restore the rest.
    }
    return result;
}

int CKrUserIOImpl::RunNoteEditor(const OdDbEntityPtr& entity, int mode, int value, void* extra,
                                 const CKrTrackerList* trackers, void* /*unused*/, bool flag)
{
    CKrNoteEditorManager* manager = GetKrNoteEditorManager();
    if (!m_document || m_document->GetDatabase().isNull() || entity.isNull() || !manager)
        return kRtError;
    const KindRequestScope request(*this, 0);
    const KrModalUIScope modal;
    const CKrTempOverrideKeysInWidget keys(krUserInterface());
    // The manager's editor is closed on every way out.
    const auto end = gsl::finally([manager] { manager->EndEditor(); });
    int result = kRtError;
    try {
        CKrInputPointManager* points = GetInputPointManager();
        const OdGePlane plane = points ? points->GetWorkingPlane() : OdGePlane();
        manager->StartEditor(m_document, entity.get(), mode, plane, value, flag, extra,
                             CKrNoteEditorConfig::DefaultConfig());
        // A manager without an editor tracker has nothing that could end
        // the wait.
        if (CKrNoteEditorTracker* tracker = manager->GetEditorTracker())
            result = NoteEditorAnswer(tracker, trackers);
    } catch (const OdError&) {
        // The result reached so far stands.
    }
    return result;
}
