#include "OdRxProtocolExtension.h"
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
    OdRxObjectPtr& slot = t.entries[Key(cls, extensionClass)];
    OdRxObjectPtr previous = slot;
    slot = OdRxObjectPtr(extension);
    return previous;
}

OdRxObjectPtr odrxDelX(OdRxClass* cls, OdRxClass* extensionClass)
{
    ExtensionTable& t = extensionTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.entries.take(Key(cls, extensionClass));
}

OdRxObjectPtr odrxGetX(const OdRxClass* cls, const OdRxClass* extensionClass)
{
    ExtensionTable& t = extensionTable();
    std::lock_guard<std::mutex> lock(t.mutex);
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
} // namespace

bool OdAbstractViewPE::viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const
{
    const OdGsView* gs = gsViewOf(view);
    return gs && const_cast<OdGsView*>(gs)->viewExtents(extents) && extents.isValidExtents();
}

OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* view) const
{
    const OdGsView* gs = gsViewOf(view);
    return gs ? gs->eyeToWorldMatrix() : OdGeMatrix3d();
}

double OdAbstractViewPE::fieldWidth(const OdRxObject* view) const
{
    const OdGsView* gs = gsViewOf(view);
    return gs ? gs->visibleFieldWidth() : 0.0;
}

double OdAbstractViewPE::fieldHeight(const OdRxObject* view) const
{
    const OdGsView* gs = gsViewOf(view);
    return gs ? gs->visibleFieldHeight() : 0.0;
}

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
