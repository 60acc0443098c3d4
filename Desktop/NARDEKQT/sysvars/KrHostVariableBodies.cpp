// The value bodies of the application-wide variables: the filling of their
// slots and what the bodies share.
#include "KrHostVariableBodies.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrVariableBodies.h"
#include "OdError.h"

namespace KrHostBodies {

CKrHostAppServices* Host()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The services' managers are there for the services' whole life; services
// made for a test that have none answer with OdError, which counts as none.
CKrDocument* ActiveDocument()
{
    // A null result covers three cases alike: no system services, services without a document
    // manager, and a manager with no active document.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        return services->GetDocumentManager().GetActiveDocument();
    } catch (const OdError&) {
        return nullptr;
    }
}

// The pointer is taken out of the document's smart pointer and carries no ownership, so callers
// fetch it anew for each access instead of keeping it.
OdDbDatabase* ActiveDatabase()
{
    CKrDocument* document = ActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

ProfileView CurrentProfile()
{
    ProfileView view;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return view;
    CKrProfile* profile = nullptr;
    try {
        profile = services->GetProfileManager().GetCurrentProfile();
    } catch (const OdError&) {
        profile = nullptr;
    }
    // The untouched view has null pointers and an empty name, so a body can test just the member
    // it needs, as WSCURRENT does with user, without looking at exists.
    if (!profile)
        return view;
    view.exists = true;
    view.name = profile->GetName();
    view.files = profile->GetSystemFiles();
    view.drafting = profile->GetPreferences().GetDrafting();
    view.user = profile->GetPreferences().GetUser();
    return view;
}

CKrSystemFiles* CurrentSystemFiles()
{
    return CurrentProfile().files;
}

void Message(const QString& text)
{
    // Without a document the text is dropped silently; a setter body that reports a refusal still
    // returns its own result.
    CKrDocument* document = ActiveDocument();
    if (!document)
        return;
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), document);
}

} // namespace KrHostBodies

namespace {
template <class Row>
using KrHostVariableSlot = CKrVariableBody<Row::id, typename Row::type>;
} // namespace

// The table decides which half of a slot is filled: S(SDI) sets only the set pointer and G(LOCALE)
// only the get pointer, while G(TEXTED) S(TEXTED) sets both. The other half is left as it was.
void KrRegisterHostVariableBodies()
{
#define KR_HVB_FILL_GET(NAME) \
    KrHostVariableSlot<KrHostRow_##NAME>::get = &CKrVariableImpl::get<KrHostRow_##NAME::id, KrHostRow_##NAME::type>;
#define KR_HVB_FILL_SET(NAME) \
    KrHostVariableSlot<KrHostRow_##NAME>::set = &CKrVariableImpl::set<KrHostRow_##NAME::id, KrHostRow_##NAME::type>;
    KR_HOST_VARIABLE_BODIES(KR_HVB_FILL_GET, KR_HVB_FILL_SET)
#undef KR_HVB_FILL_SET
#undef KR_HVB_FILL_GET
}

void KrClearHostVariableBodies()
{
#define KR_HVB_CLEAR_GET(NAME) KrHostVariableSlot<KrHostRow_##NAME>::get = nullptr;
#define KR_HVB_CLEAR_SET(NAME) KrHostVariableSlot<KrHostRow_##NAME>::set = nullptr;
    // Expanding the same table as the registration resets exactly the pointers filled there, so a
    // new table entry needs no change here.
    KR_HOST_VARIABLE_BODIES(KR_HVB_CLEAR_GET, KR_HVB_CLEAR_SET)
#undef KR_HVB_CLEAR_SET
#undef KR_HVB_CLEAR_GET
}
