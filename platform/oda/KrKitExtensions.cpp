#include "KrKitExtensions.h"
#include "OdDbTable.h"
#include "OdStreamBuf.h"
#include <QElapsedTimer>
#include <QtGlobal>
#include <atomic>

#define KR_KIT_EXTENSION(Type, Name)                                      \
    namespace {                                                           \
    std::atomic<Type*> g_##Name{nullptr};                                 \
    }                                                                     \
    void Set##Name(Type* extension) { g_##Name = extension; }             \
    Type* Get##Name() { return g_##Name.load(); }

KR_KIT_EXTENSION(CKrRootExtension, KrRootExtension)
KR_KIT_EXTENSION(CKrDbRootExtension, KrDbRootExtension)
KR_KIT_EXTENSION(CKrDbCoreExtension, KrDbCoreExtension)
KR_KIT_EXTENSION(CKrDbExtension, KrDbExtension)
KR_KIT_EXTENSION(CKrGeExtension, KrGeExtension)

void CKrDbCoreExtension::StaticExecuteInMainThread(const std::function<void()>& f)
{
    if (!f)
        return;
    if (CKrDbCoreExtension* hook = GetKrDbCoreExtension())
        hook->ExecuteInMainThread(f);
    else
        f();
}

void CKrRootExtension::WriteDebugMessage(const OdString& message, int level) const
{
    qDebug("[%d] %s", level, qPrintable(message));
}

OdUInt64 CKrRootExtension::GetTickCount64() const
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return OdUInt64(clock.elapsed());
}

bool CKrDbCoreExtension::IsDynamicDimension(OdDbEntityPtr /*entity*/) { return false; }

void CKrDbCoreExtension::SetTableHasClonedBlock(OdDbObjectPtr table, bool /*cloned*/)
{
    OdDbTablePtr::checked(table.get());
}

OdDbTablePtr CKrDbCoreExtension::CastToTable(OdDbBlockReferencePtr /*reference*/) { return OdDbTablePtr(); }

OdRxObjectPtr CKrDbCoreExtension::ForwardIntegerCall(OdRxObject* /*object*/, int /*value*/) { return OdRxObjectPtr(); }

OdRxObjectPtr CKrDbCoreExtension::ForwardQueryCall(OdRxObject* /*object*/) { return OdRxObjectPtr(); }

OdStreamBufPtr CKrDbCoreExtension::ForwardFileBufCall(OdStreamBuf* /*stream*/) { return OdStreamBufPtr(); }

OdSmartPtr<OdGsView> CKrDbCoreExtension::GetActiveViewportGsView(OdDbDatabase* /*database*/, bool /*modelSpace*/)
{
    return OdSmartPtr<OdGsView>();
}
