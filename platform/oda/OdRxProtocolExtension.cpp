#include "OdRxProtocolExtension.h"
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
