// The built-ins that reach the program. Every family of operations adds
// its own here, one registration function each.
#include "KrLISPEngineImpl.h"

using namespace krlisp;

namespace krlispbuiltins_detail {
CKrLISPImpl& self(Engine& engine) { return *static_cast<CKrLISPImpl*>(engine.userData); }

// (wcmatch text pattern): the C interface's wildcard match.
Value fWcmatch(Engine& engine, const Value* a, int, void*)
{
    const std::wstring text = stringArg(a[0]).toStdWString();
    const std::wstring pattern = stringArg(a[1]).toStdWString();
    CKrAPI2* api = self(engine).api();
    if (!api)
        raise(QStringLiteral("WCMATCH: no document"));
    const int code = api->WcMatchW(text.c_str(), pattern.c_str());
    CKrLISPImpl::CheckCancel(code);
    return engine.boolean(code == 5100);
}

void registerOutputFamily(Engine& engine) { engine.defineBuiltin(QStringLiteral("WCMATCH"), fWcmatch, 2, 2); }
} // namespace krlispbuiltins_detail

void KrRegisterHostBuiltins(CKrLISPImpl& lisp)
{
    // The families: output and wildcards here; entities, selection sets,
    // geometry, files and dialogs, configuration, commands and system
    // variables add their registration functions to this list.
    krlispbuiltins_detail::registerOutputFamily(lisp.engine());
    KrRegisterEntityBuiltins(lisp.engine());
    KrRegisterCurveBuiltins(lisp.engine());
    KrRegisterSelectionBuiltins(lisp.engine());
    KrRegisterGeometryBuiltins(lisp.engine());
    KrRegisterCommandBuiltins(lisp.engine());
    KrRegisterSystemBuiltins(lisp.engine());
}
