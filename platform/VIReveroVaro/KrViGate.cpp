#include "KrViGate.h"
#include "KrViSelectionSet.h"

CViReveroVaroGateImpl& CViReveroVaroGateImpl::Get()
{
    if (auto* registered = dynamic_cast<CViReveroVaroGateImpl*>(GetViReveroVaroGate()))
        return *registered;
    static CViReveroVaroGateImpl own;
    return own;
}

bool CViReveroVaroGateImpl::IsHighlightSupported(int highlightType) const
{
    return highlightType == kKrHighlightDashed || highlightType == kKrHighlightColored;
}

CKrSelectionSetImplPrivate* CViReveroVaroGateImpl::CreateSelectionSetImpl(CKrDocument* document, bool nestedEntSelect,
                                                                          bool subentitySelection)
{
    return new CKrSelectionSetImplPrivate(document, nestedEntSelect, subentitySelection);
}

CKrDisplayDevicePtr CViReveroVaroGateImpl::CreateDisplayDevice(CKrDocument* /*document*/, OdDbDatabase* database,
                                                               CKrDisplayContext* context)
{
    return CKrDisplayDevice::Create(database, context);
}
