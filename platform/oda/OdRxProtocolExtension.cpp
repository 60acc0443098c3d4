/*
 * Attaches extension objects to run-time classes and, on top of that, answers view questions for
 * several kinds of view object. The table is keyed by the pair of class and extension class; a
 * lookup climbs the class's parents, so an extension serves derived classes too. The view protocol
 * tells graphics views, viewport table records and viewport entities apart by dynamic_cast. An
 * extension registered for a view's class comes before the kit's own implementation.
 */
#include "OdRxProtocolExtension.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGsView.h"
#include <QHash>
#include <QPair>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdAbstractViewPE, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbAbstractViewportData, OdAbstractViewPE, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLayoutPaperPE, OdRxObject, nullptr)

namespace {
using Key = QPair<const OdRxClass*, const OdRxClass*>;

struct ExtensionTable
{
    std::mutex mutex;
    QHash<Key, OdRxObjectPtr> entries;
};

ExtensionTable& extensionTable()
{
    static auto* const t = new ExtensionTable;
    return *t;
}
} // namespace

OdRxObjectPtr odrxAddX(OdRxClass* cls, OdRxClass* extensionClass, OdRxObject* extension)
{
    if (!cls || !extensionClass || !extension)
        throw OdError(eNullPtr, OdString("A protocol extension needs a class, its class and an object"));
    ExtensionTable& t = extensionTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A new pair gets a null slot here, so the first add answers null. The old pointer is copied
    // before the slot is overwritten, because slot refers into the table itself.
    OdRxObjectPtr& slot = t.entries[Key(cls, extensionClass)];
    OdRxObjectPtr previous = slot;
    slot = OdRxObjectPtr(extension);
    return previous;
}

OdRxObjectPtr odrxDelX(OdRxClass* cls, OdRxClass* extensionClass)
{
    ExtensionTable& t = extensionTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Matches the exact pair, without climbing to parents; null when there is no such entry.
    return t.entries.take(Key(cls, extensionClass));
}

OdRxObjectPtr odrxGetX(const OdRxClass* cls, const OdRxClass* extensionClass)
{
    ExtensionTable& t = extensionTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The nearest class wins: with extensions on both a base and its derived class, an object of
    // the derived class gets the derived one's. The result is copied before the lock is released.
    for (const OdRxClass* c = cls; c; c = c->myParent()) {
        auto it = t.entries.constFind(Key(c, extensionClass));
        if (it != t.entries.cend())
            return *it;
    }
    return OdRxObjectPtr();
}

// --- The view protocol -------------------------------------------------------

namespace {
const OdGsView* gsViewOf(const OdRxObject* view) { return dynamic_cast<const OdGsView*>(view); }

// A viewport's eye system: origin at the target, z along the direction,
// the plane's axes (arbitrary-axis rule) turned by the twist.
OdGeMatrix3d viewportEyeToWorld(const OdGeVector3d& direction, const OdGePoint3d& target, double twist)
{
    // The factors act from right to left: twist, then plane axes, then the move to the target.
    // With direction +z, target (5,0,0) and a twist of 90 degrees, the eye point (1,0,0) turns to
    // (0,-1,0) and lands at (5,-1,0).
    return OdGeMatrix3d::translation(target.asVector()) * OdGeMatrix3d::planeToWorld(direction) *
           OdGeMatrix3d::rotation(-twist, OdGeVector3d::kZAxis);
}
} // namespace

bool OdAbstractViewPE::viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const
{
    const OdGsView* gs = gsViewOf(view);
    // A view that answers true with invalid extents still counts as having none.
    return gs && const_cast<OdGsView*>(gs)->viewExtents(extents) && extents.isValidExtents();
}

bool OdAbstractViewPE::setRenderMode(OdRxObject* view, int mode) const
{
    auto* gs = dynamic_cast<OdGsView*>(view);
    // The range is checked before the cast to the enum; a refused mode leaves the view unchanged.
    if (!gs || mode < OdGsView::kBoundingBox || mode > OdGsView::kGouraudShadedWithWireframe)
        return false;
    gs->setMode(OdGsView::RenderMode(mode));
    gs->invalidate();
    return true;
}

// A null view fails each cast and gets the default matrix, as does an object of another kind.
OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* view) const
{
    if (const OdGsView* gs = gsViewOf(view))
        return gs->eyeToWorldMatrix();
    if (const auto* record = dynamic_cast<const OdDbViewportTableRecord*>(view))
        return viewportEyeToWorld(record->viewDirection(), record->target(), record->viewTwist());
    if (const auto* viewport = dynamic_cast<const OdDbViewport*>(view))
        return viewportEyeToWorld(viewport->viewDirection(), viewport->viewTarget(), viewport->twistAngle());
    return OdGeMatrix3d();
}

// Graphics views are not handled here and get the default point.
OdGePoint2d OdAbstractViewPE::viewOffset(const OdRxObject* view) const
{
    if (const auto* record = dynamic_cast<const OdDbViewportTableRecord*>(view))
        return record->centerPoint();
    if (const auto* viewport = dynamic_cast<const OdDbViewport*>(view))
        return viewport->viewCenter();
    return OdGePoint2d();
}

double OdAbstractViewPE::fieldWidth(const OdRxObject* view) const
{
    const OdGsView* gs = gsViewOf(view);
    // Zero means that the object is no graphics view; viewport records and entities answer zero
    // too.
    return gs ? gs->visibleFieldWidth() : 0.0;
}

double OdAbstractViewPE::fieldHeight(const OdRxObject* view) const
{
    const OdGsView* gs = gsViewOf(view);
    return gs ? gs->visibleFieldHeight() : 0.0;
}

// Always has an answer: the extension found for the view's class or a parent, else the shared kit
// object, also for a null view.
const OdAbstractViewPE& OdAbstractViewPE::of(const OdRxObject* view)
{
    static OdStaticRxObject<OdAbstractViewPE> kit;
    if (view) {
        const OdRxObjectPtr own = odrxGetX(view->isA(), OdAbstractViewPE::desc());
        if (const auto* pe = dynamic_cast<const OdAbstractViewPE*>(own.get()))
            return *pe;
    }
    return kit;
}

// Unlike of(), answers null for a null view, and for an object that has no extension and is none
// of the three known kinds.
const OdAbstractViewPE* OdAbstractViewPE::find(const OdRxObject* view)
{
    if (!view)
        return nullptr;
    const OdRxObjectPtr own = odrxGetX(view->isA(), OdAbstractViewPE::desc());
    if (const auto* pe = dynamic_cast<const OdAbstractViewPE*>(own.get()))
        return pe;
    const bool known = gsViewOf(view) || dynamic_cast<const OdDbViewportTableRecord*>(view) ||
                       dynamic_cast<const OdDbViewport*>(view);
    // Passing null skips the lookup already made above and goes straight to the kit object.
    return known ? &of(nullptr) : nullptr;
}
