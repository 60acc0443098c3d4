// The command and variable family of the built-ins: running commands from
// a list of values, undefining and redefining commands, their names,
// system variables, registered applications, the document list, zooming,
// the support folders, toolbars and the tool matrix, plot devices and
// profile values, each through the C interface of the engine's
// document.
#include "KrLISPEngineImpl.h"

using namespace krlisp;

namespace krlispcommand_detail {

CKrLISPImpl& self(Engine& engine) { return *static_cast<CKrLISPImpl*>(engine.userData); }

CKrAPI2* apiOf(Engine& engine, const char* function)
{
    CKrAPI2* api = self(engine).api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(QLatin1String(function)));
    return api;
}

std::wstring wide(const Value& v) { return stringArg(v).toStdWString(); }

// A list of two or three numbers (a point); false for any other value.
bool pointOf(const Value& v, double point[3], int* count)
{
    point[0] = point[1] = point[2] = 0.0;
    int n = 0;
    Value rest = v;
    for (; rest.type() == Type::Cons && n < 3; rest = cdr(rest)) {
        if (!car(rest).isNumber())
            return false;
        point[n++] = realArg(car(rest));
    }
    *count = n;
    return rest.isNil() && n >= 2;
}

// One argument as one record of a command list: a text 5005, an integer
// 5003 (5010 beyond 16 bits), a real 5001, a point of two numbers 5002 (the
// run puts it at the elevation), of three 5009, an entity 5006, a
// selection set 5007, nil 5019 and T 5021. Anything else is an error.
hvt_resbufW* record(CKrAPI2* api, Engine& engine, const Value& v)
{
    hvt_resbufW* r = nullptr;
    int code = -1;
    switch (v.type()) {
    case Type::Str: code = api->MakeStringResBuf(5005, wide(v).c_str(), &r); break;
    case Type::Int:
        code = v.asInt() >= -32768 && v.asInt() <= 32767 ? api->MakeShortResBuf(5003, v.asInt(), &r)
                                                        : api->MakeLongResBuf(5010, v.asInt(), &r);
        break;
    case Type::Real: code = api->MakeRealResBuf(5001, v.asReal(), &r); break;
    case Type::Nil: code = api->MakeEmptyResBuf(5019, &r); break;
    case Type::Ename:
    case Type::Pickset: {
        const hvt_name name{v.as<NameObj>()->words[0], v.as<NameObj>()->words[1]};
        code = api->MakeNameResBuf(v.type() == Type::Ename ? 5006 : 5007, name, &r);
        break;
    }
    case Type::Cons: {
        double point[3];
        int count = 0;
        if (!pointOf(v, point, &count))
            raise(QStringLiteral("bad argument type: point or atom"));
        code = api->MakePointResBuf(count == 2 ? 5002 : 5009, point[0], point[1], point[2], &r);
        break;
    }
    case Type::Sym:
        if (v.eq(engine.t())) {
            code = api->MakeEmptyResBuf(5021, &r);
            break;
        }
        raise(QStringLiteral("bad argument type: %1").arg(v.as<SymObj>()->name));
    default: raise(QStringLiteral("bad argument type: command argument"));
    }
    if (code != 0 || !r)
        raise(QStringLiteral("insufficient memory"));
    return r;
}

// (command arg ...): runs the arguments as one command list; nil.
Value fCommand(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "COMMAND");
    hvt_resbufW* head = nullptr;
    hvt_resbufW* last = nullptr;
    try {
        for (int i = 0; i < n; ++i) {
            hvt_resbufW* r = record(api, engine, a[i]);
            (last ? last->rbnext : head) = r;
            last = r;
        }
    } catch (...) {
        api->ReleaseResBufChainW(head);
        throw;
    }
    const int code = api->RunCommandListW(head);
    api->ReleaseResBufChainW(head);
    CKrLISPImpl::CheckCancel(code);
    if (code != 5100)
        raise(QStringLiteral("Function cancelled"));
    return Value();
}

// (getvar name): the variable's value, nil when it cannot be read.
Value fGetvar(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "GETVAR");
    hvt_resbufW value{};
    if (api->GetVarW(wide(a[0]).c_str(), &value) != 5100)
        return Value();
    Value result;
    if (value.restype == 5005) {
        result = makeString(QString::fromWCharArray(value.resval.rstring));
        api->FreeStringW(value.resval.rstring);
    } else {
        result = self(engine).FromRecords(&value);
    }
    return result;
}

// (setvar name value): the value, once stored; an error when refused.
Value fSetvar(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SETVAR");
    hvt_resbufW* value = record(api, engine, a[1]);
    const int code = api->SetVarW(wide(a[0]).c_str(), value);
    api->ReleaseResBufChainW(value);
    if (code != 5100)
        raise(QStringLiteral("rejected: (SETVAR \"%1\")").arg(stringArg(a[0]).toUpper()));
    return a[1];
}

// (regapp name): the name when registered, nil otherwise.
Value fRegapp(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "REGAPP");
    return api->RegAppW(wide(a[0]).c_str()) == 5100 ? a[0] : Value();
}

// (kr-document-list): ((id . "file") ...) of the open named drawings.
Value fDocumentList(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-DOCUMENT-LIST");
    hvt_resbufW* list = nullptr;
    if (api->GetDocumentListW(&list) != 5100)
        return Value();
    ListBuilder pairs;
    for (const hvt_resbufW* r = list; r && r->rbnext; r = r->rbnext->rbnext)
        pairs.add(cons(Value::integer(r->resval.rint), makeString(QString::fromWCharArray(r->rbnext->resval.rstring))));
    api->ReleaseResBufChainW(list);
    return pairs.take();
}

// The operations that take one name and answer a result code: T on 5100.
struct NameOperation
{
    const char* name;
    int (CKrAPI2::*operation)(const wchar_t*);
};

const NameOperation kNameOperations[] = {
    {"KR-UNDEFINE", &CKrAPI2::UndefineCommandW},
    {"KR-REDEFINE", &CKrAPI2::RedefineCommandW},
    {"KR-ADD-SUPPORT-PATH", &CKrAPI2::AddSupportPathW},
    {"KR-REMOVE-SUPPORT-PATH", &CKrAPI2::RemoveSupportPathW},
    {"KR-LOAD-UI-GROUP", &CKrAPI2::LoadUIGroupW},
    {"KR-UNLOAD-UI-GROUP", &CKrAPI2::UnloadUIGroupW},
    {"KR-SHOW-TOOLBAR", &CKrAPI2::ShowToolBarW},
    {"KR-HIDE-TOOLBAR", &CKrAPI2::HideToolBarW},
    {"KR-CLOSE-TOOLBAR", &CKrAPI2::CloseToolBarW},
};

Value fNameOperation(Engine& engine, const Value* a, int, void* data)
{
    const auto* operation = static_cast<const NameOperation*>(data);
    CKrAPI2* api = apiOf(engine, operation->name);
    return engine.boolean((api->*(operation->operation))(wide(a[0]).c_str()) == 5100);
}

// (kr-command-name name): the other form of the command's name, nil when
// there is no such command.
Value fCommandName(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-COMMAND-NAME");
    wchar_t* translated = nullptr;
    if (api->GetCommandNameW(wide(a[0]).c_str(), &translated) != 5100)
        return Value();
    const Value result = makeString(QString::fromWCharArray(translated));
    api->FreeStringW(translated);
    return result;
}

// (kr-zoom-extents [document-id]): the document (the engine's own by
// default) shows its whole drawing; T when it did.
Value fZoomExtents(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-ZOOM-EXTENTS");
    short id = -1;
    if (n > 0) {
        id = short(intArg(a[0]));
    } else {
        short viewport = -1;
        api->GetDocumentViewport(&id, &viewport);
    }
    return engine.boolean(api->ZoomExtents(id) == 5100);
}

// A chain the C interface made, as a LISP list of its top-level values (nil
// for none), released.
Value listOf(Engine& engine, CKrAPI2* api, hvt_resbufW* chain)
{
    const Value result = chain ? self(engine).FromRecordItems(chain) : Value();
    if (chain)
        api->ReleaseResBufChainW(chain);
    return result;
}

// (kr-toolbar-list) and (kr-matrix-toolbar-list): one list per toolbar,
// (id name group); nil when the interface gives none.
Value fToolBarList(Engine& engine, const Value*, int, void* data)
{
    const bool matrix = data != nullptr;
    CKrAPI2* api = apiOf(engine, matrix ? "KR-MATRIX-TOOLBAR-LIST" : "KR-TOOLBAR-LIST");
    hvt_resbufW* list = nullptr;
    const int code = matrix ? api->ListMatrixToolBarsW(&list) : api->ListToolBarsW(&list);
    if (code != 5100) {
        if (list)
            api->ReleaseResBufChainW(list);
        return Value();
    }
    return listOf(engine, api, list);
}

// (kr-toolbar-exists name): T when a toolbar of that name or id exists.
Value fToolBarExists(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-TOOLBAR-EXISTS");
    char exists = 0;
    return engine.boolean(api->ToolBarExistsW(wide(a[0]).c_str(), &exists) == 5100 && exists);
}

// (kr-toolbar-dock name [position]): the toolbar's dock position (-1 not
// shown, 0 floating, 1 to 4 an edge, 5 the tool matrix), or with a
// position docks it there and answers T; nil when refused.
Value fToolBarDock(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-TOOLBAR-DOCK");
    const std::wstring name = wide(a[0]);
    if (n > 1)
        return engine.boolean(api->DockToolBarW(name.c_str(), intArg(a[1])) == 5100);
    int position = -1;
    if (api->GetToolBarDockPositionW(name.c_str(), &position) != 5100)
        return Value();
    return Value::integer(position);
}

// (kr-add-toolbar-to-matrix name position): T when the toolbar went into
// the tool matrix.
Value fAddToolBarToMatrix(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-ADD-TOOLBAR-TO-MATRIX");
    return engine.boolean(api->AddToolBarToMatrixW(wide(a[0]).c_str(), intArg(a[1])) == 5100);
}

// (kr-matrix-toolbar-expanded name [flag]): whether the toolbar's row in the
// tool matrix is expanded, or with a flag (nil collapses) sets it.
Value fMatrixToolBarExpanded(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-MATRIX-TOOLBAR-EXPANDED");
    const std::wstring name = wide(a[0]);
    if (n > 1)
        return engine.boolean(api->SetMatrixToolBarExpandedW(name.c_str(), a[1].isNil() ? 0 : 1) == 5100);
    int expanded = 0;
    return engine.boolean(api->GetMatrixToolBarExpandedW(name.c_str(), &expanded) == 5100 && expanded);
}

// (kr-tool-matrix-dock [position]): the tool matrix's dock position, or
// with a position places it (negative hides it) and answers T.
Value fToolMatrixDock(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-TOOL-MATRIX-DOCK");
    if (n > 0)
        return engine.boolean(api->SetToolMatrixDockPositionW(intArg(a[0])) == 5100);
    int position = -1;
    if (api->GetToolMatrixDockPositionW(&position) != 5100)
        return Value();
    return Value::integer(position);
}

// (kr-show-all-toolbars flag): shows (flag not nil) or hides every toolbar.
Value fShowAllToolBars(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-SHOW-ALL-TOOLBARS");
    return engine.boolean(api->SetAllToolBarsVisibleW(a[0].isNil() ? 0 : 1) == 5100);
}

// (kr-plot-devices) and (kr-media-names device): the names as a list of
// strings, nil when refused.
Value fPlotDevices(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-PLOT-DEVICES");
    hvt_resbufW* list = nullptr;
    if (api->GetPlotDevicesW(&list) != 5100) {
        if (list)
            api->ReleaseResBufChainW(list);
        return Value();
    }
    return listOf(engine, api, list);
}

Value fMediaNames(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-MEDIA-NAMES");
    hvt_resbufW* list = nullptr;
    if (api->GetMediaNamesW(wide(a[0]).c_str(), &list) != 5100) {
        if (list)
            api->ReleaseResBufChainW(list);
        return Value();
    }
    return listOf(engine, api, list);
}

// (kr-profile-value group key [value]): the current profile's value, or
// with a value writes it and answers the value; nil when refused.
Value fProfileValue(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-PROFILE-VALUE");
    const std::wstring group = wide(a[0]);
    const std::wstring key = wide(a[1]);
    if (n > 2) {
        // The profile keeps whole numbers as 32-bit integers: a number goes
        // as one, whatever its size (a 16-bit record would fit no key).
        hvt_resbufW* value = nullptr;
        if (a[2].type() == Type::Int) {
            if (api->MakeLongResBuf(5010, a[2].asInt(), &value) != 0)
                raise(QStringLiteral("out of memory"));
        } else {
            value = record(api, engine, a[2]);
        }
        const int code = api->SetProfileValueW(group.c_str(), key.c_str(), value);
        api->ReleaseResBufChainW(value);
        return code == 5100 ? a[2] : Value();
    }
    hvt_resbufW* value = nullptr;
    if (api->GetProfileValueW(group.c_str(), key.c_str(), &value) != 5100 || !value) {
        if (value)
            api->ReleaseResBufChainW(value);
        return Value();
    }
    const Value result = self(engine).FromRecords(value);
    api->ReleaseResBufChainW(value);
    return result;
}

} // namespace krlispcommand_detail

void KrRegisterCommandBuiltins(Engine& engine)
{
    using namespace krlispcommand_detail;
    engine.defineBuiltin(QStringLiteral("COMMAND"), fCommand, 0, -1);
    engine.defineBuiltin(QStringLiteral("GETVAR"), fGetvar, 1, 1);
    engine.defineBuiltin(QStringLiteral("SETVAR"), fSetvar, 2, 2);
    engine.defineBuiltin(QStringLiteral("REGAPP"), fRegapp, 1, 1);
    engine.defineBuiltin(QStringLiteral("KR-DOCUMENT-LIST"), fDocumentList, 0, 0);
    engine.defineBuiltin(QStringLiteral("KR-COMMAND-NAME"), fCommandName, 1, 1);
    engine.defineBuiltin(QStringLiteral("KR-ZOOM-EXTENTS"), fZoomExtents, 0, 1);
    static int matrixList = 1;
    engine.defineBuiltin(QStringLiteral("KR-TOOLBAR-LIST"), fToolBarList, 0, 0);
    engine.defineBuiltin(QStringLiteral("KR-MATRIX-TOOLBAR-LIST"), fToolBarList, 0, 0, &matrixList);
    engine.defineBuiltin(QStringLiteral("KR-TOOLBAR-EXISTS"), fToolBarExists, 1, 1);
    engine.defineBuiltin(QStringLiteral("KR-TOOLBAR-DOCK"), fToolBarDock, 1, 2);
    engine.defineBuiltin(QStringLiteral("KR-ADD-TOOLBAR-TO-MATRIX"), fAddToolBarToMatrix, 2, 2);
    engine.defineBuiltin(QStringLiteral("KR-MATRIX-TOOLBAR-EXPANDED"), fMatrixToolBarExpanded, 1, 2);
    engine.defineBuiltin(QStringLiteral("KR-TOOL-MATRIX-DOCK"), fToolMatrixDock, 0, 1);
    engine.defineBuiltin(QStringLiteral("KR-SHOW-ALL-TOOLBARS"), fShowAllToolBars, 1, 1);
    engine.defineBuiltin(QStringLiteral("KR-PLOT-DEVICES"), fPlotDevices, 0, 0);
    engine.defineBuiltin(QStringLiteral("KR-MEDIA-NAMES"), fMediaNames, 1, 1);
    engine.defineBuiltin(QStringLiteral("KR-PROFILE-VALUE"), fProfileValue, 2, 3);
    for (const NameOperation& operation : kNameOperations)
        engine.defineBuiltin(QLatin1String(operation.name), fNameOperation, 1, 1,
                             const_cast<NameOperation*>(&operation));
}
