// The module's entries, found by the program with dlsym: the engine
// objects, the exit, and the editor reactor of the system services.
#include "KrLISPEngineImpl.h"
#include "OdEditor.h"
#include <functional>

#define KR_LISP_EXPORT extern "C" __attribute__((visibility("default")))

class CKrDocument;

namespace krlispentries_detail {
// The module's editor reactor: the system services add it at start-up
// (InitVLR) and remove it at shut-down (UninitVLR).
class LispEditorReactor : public OdEditorReactor
{
public:
    bool added = false;
};
// Made once and kept for the life of the process (the editor may hold a
// reference to it).
LispEditorReactor& reactor()
{
    static LispEditorReactor* instance = [] {
        auto* r = new LispEditorReactor;
        r->addRef();
        return r;
    }();
    return *instance;
}

// Records commands that no one knows, for the services (nothing to record
// in this engine: it answers false, the program goes on).
bool recordUnknownCommand(const wchar_t*) { return false; }
} // namespace krlispentries_detail

KR_LISP_EXPORT CKrLISP* CreateKrLISP()
{
    try {
        return new CKrLISPImpl;
    } catch (...) {
        return nullptr;
    }
}

KR_LISP_EXPORT void DeleteKrLISP(CKrLISP* lisp) { delete lisp; }

KR_LISP_EXPORT void ExitKrLISP() {}

// A function that maps a document to its engine; the program keeps the
// engines itself, so this one has none of its own to give.
KR_LISP_EXPORT void* GetLispFn()
{
    static std::function<CKrLISP*(CKrDocument*)> lookup = [](CKrDocument*) -> CKrLISP* { return nullptr; };
    return &lookup;
}

KR_LISP_EXPORT void InitVLR()
{
    auto& r = krlispentries_detail::reactor();
    if (r.added)
        return;
    if (OdEditorPtr editor = odedEditor()) {
        editor->addReactor(&r);
        r.added = true;
    }
}

KR_LISP_EXPORT void UninitVLR()
{
    auto& r = krlispentries_detail::reactor();
    if (!r.added)
        return;
    if (OdEditorPtr editor = odedEditor())
        editor->removeReactor(&r);
    r.added = false;
}

KR_LISP_EXPORT void* GetUnknownCommandRecorder()
{
    return reinterpret_cast<void*>(&krlispentries_detail::recordUnknownCommand);
}
