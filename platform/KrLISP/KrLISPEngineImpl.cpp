// The engine object of one document.
#include "KrLISPEngineImpl.h"
#include "KrAddin.h"
#include "KrLISPKernel.h"
#include "KrLISPLibraries.h"
#include "KrString.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <dlfcn.h>

using namespace krlisp;

namespace krlispimpl_detail {
// A null pointer becomes an empty string, so the methods below reject a null name and an empty one
// with the same isEmpty test.
QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

std::wstring toWide(const QString& text) { return text.toStdWString(); }

// Used by the assertions of the entry points that run or change LISP state. Without an application
// object there is no GUI thread to compare with, and the answer is true.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Appends the records of chain after *tail.
void link(hvt_resbufW**& tail, hvt_resbufW* chain)
{
    // tail points at the link field that the next record goes into: first the head pointer, later
    // the rbnext of the last record. A null chain leaves it where it is.
    if (!chain)
        return;
    *tail = chain;
    // The chain may hold several records, so tail has to move to the end of the last one, or the
    // next append would cut off the rest.
    while (chain->rbnext)
        chain = chain->rbnext;
    tail = &chain->rbnext;
}
} // namespace krlispimpl_detail

using krlispimpl_detail::fromWide;
using krlispimpl_detail::toWide;

// The engine gets this object as its host.
CKrLISPImpl::CKrLISPImpl() : m_engine(*this)
{
    // Built-ins cast this untyped pointer back to CKrLISPImpl, so exactly that pointer type has to
    // be stored.
    m_engine.userData = this;
    KrRegisterHostBuiltins(*this);
}

// Tile actions and libraries are filed under this object's address. They are dropped in the body,
// while m_engine and the other members still exist.
CKrLISPImpl::~CKrLISPImpl()
{
    KrForgetTileActions(this);
    KrLispLibraries::Instance().UnloadAll(this);
}

// Null while no kernel is attached, so callers have to test the result.
CKrAPI2* CKrLISPImpl::api() const { return m_kernel ? m_kernel->GetAPI() : nullptr; }

// Turns the code -5002 into a LISP cancel that unwinds the running program. Other codes pass, and
// the caller judges them.
void CKrLISPImpl::CheckCancel(int code)
{
    if (code == -5002)
        raiseCancel();
}

// Gives records back to the interface whose Make calls produced them. A null chain is allowed.
void CKrLISPImpl::ReleaseChain(hvt_resbufW* chain) const
{
    if (!chain)
        return;
    if (CKrAPI2* a = api())
        a->ReleaseResBufChainW(chain);
}

// --- values and records ---------------------------------------------------------
hvt_resbufW* CKrLISPImpl::ToRecords(const Value& value) const
{
    // Builds a flat chain from a value. Nil is one 5019 record, so a null return means that there
    // is no interface or that a record could not be made, never that the value was nil.
    CKrAPI2* a = api();
    if (!a)
        return nullptr;
    hvt_resbufW* head = nullptr;
    hvt_resbufW** tail = &head;
    bool failed = false;
    // (The record by reference: read after the maker filled it.)
    const auto add = [&](int code, hvt_resbufW* const& record) {
        // A failure only sets the flag. The record is still linked if there is one, so releasing
        // head at the end frees everything made so far.
        if (code != 0 || !record)
            failed = true;
        krlispimpl_detail::link(tail, record);
    };
    // An atom as one record.
    const std::function<void(const Value&, int)> emitValue = [&](const Value& v, int depth) {
        hvt_resbufW* r = nullptr;
        switch (v.type()) {
        case Type::Nil: add(a->MakeEmptyResBuf(5019, &r), r); return;
        // Integers go out as 5010 whatever their size, unlike in the command lists, where small
        // ones are 5003.
        case Type::Int: add(a->MakeLongResBuf(5010, v.asInt(), &r), r); return;
        case Type::Real: add(a->MakeRealResBuf(5001, v.asReal(), &r), r); return;
        case Type::Str: add(a->MakeStringResBuf(5005, toWide(v.as<StrObj>()->text).c_str(), &r), r); return;
        case Type::Sym:
            // T has a code of its own. Any other symbol goes out as its name in a 5005 record and
            // so comes back as a string, not as a symbol.
            if (v.eq(m_engine.t()))
                add(a->MakeEmptyResBuf(5021, &r), r);
            else
                add(a->MakeStringResBuf(5005, toWide(v.as<SymObj>()->name).c_str(), &r), r);
            return;
        case Type::Ename:
        case Type::Pickset: {
            const hvt_name name{v.as<NameObj>()->words[0], v.as<NameObj>()->words[1]};
            add(a->MakeNameResBuf(v.type() == Type::Ename ? 5006 : 5007, name, &r), r);
            return;
        }
        case Type::Cons: {
            // Bounds the recursion, so that a very deep or circular nesting fails instead of
            // exhausting the stack.
            if (depth > 1000) {
                failed = true;
                return;
            }
            // A list is wrapped in 5016 and 5017. (1 2) becomes 5016, 5010, 5010, 5017, and (1 .
            // 2) becomes 5016, 5010, 5018, 5010, 5017.
            add(a->MakeEmptyResBuf(5016, &r), r);
            Value rest = v;
            for (; rest.type() == Type::Cons && !failed; rest = cdr(rest))
                emitValue(car(rest), depth + 1);
            // What remains after the last cell is the tail of a dotted list, and 5018 announces
            // it.
            if (!rest.isNil()) {
                hvt_resbufW* dot = nullptr;
                add(a->MakeEmptyResBuf(5018, &dot), dot);
                emitValue(rest, depth + 1);
            }
            hvt_resbufW* end = nullptr;
            add(a->MakeEmptyResBuf(5017, &end), end);
            return;
        }
        // Values without a record form of their own are sent as 5014, which FromRecordItems reads
        // as nil.
        default: add(a->MakeEmptyResBuf(5014, &r), r); return;
        }
    };
    emitValue(value, 0);
    // All or nothing: a partly built chain is released and never reaches the caller.
    if (failed) {
        a->ReleaseResBufChainW(head);
        return nullptr;
    }
    return head;
}

// Unwraps a single value: one 5010 record holding 7 gives 7, while two records holding 1 and 2
// give the list (1 2). Use FromRecordItems where one item must stay in a list.
Value CKrLISPImpl::FromRecords(const hvt_resbufW* chain) const
{
    const Value items = FromRecordItems(chain);
    return cdr(items).isNil() ? car(items) : items;
}

// Gives the list of the top-level values, even for a single one. The chain 5016, 5010, 5018, 5010,
// 5017 with 1 and 2 gives ((1 . 2)). A chain whose markers do not pair raises a LISP error.
Value CKrLISPImpl::FromRecordItems(const hvt_resbufW* chain) const
{
    // Lists between 5016 and 5017 nest; several records at the top level
    // make a list of their own.
    struct Level
    {
        ListBuilder items;
        // Set by a 5018 record: the next value is the tail of the list and not another element.
        bool dotted = false;
        // Stays nil for a proper list, so taking the items with it closes the list normally.
        Value tail;
        bool hasTail = false;
    };
    // The first level collects the top-level values and is never popped. Each 5016 adds a level
    // and each 5017 takes one away.
    std::vector<Level> levels(1);
    for (const hvt_resbufW* r = chain; r; r = r->rbnext) {
        Value v;
        bool atom = true;
        switch (r->restype) {
        case 5016:
            // The top level counts too, so 1000 lists may be open at once.
            if (levels.size() > 1000)
                raise(QStringLiteral("list nested too deeply"));
            levels.emplace_back();
            atom = false;
            break;
        case 5017: {
            // Only the top level is left, so there is no open list for this marker to close.
            if (levels.size() == 1)
                raise(QStringLiteral("a list ends that did not begin"));
            // The level is moved out before the pop destroys it. The finished list then goes on as
            // v and is added to the level around it like any other value.
            Level done = std::move(levels.back());
            levels.pop_back();
            v = done.items.take(done.tail);
            break;
        }
        case 5018:
            levels.back().dotted = true;
            atom = false;
            break;
        case 5019: v = Value(); break;
        case 5021: v = m_engine.t(); break;
        case 5014: v = Value(); break;
        case 5003: v = Value::integer(r->resval.rint); break;
        case 5010: v = Value::integer(r->resval.rlong); break;
        case 5001:
        case 5004: v = Value::real(r->resval.rreal); break;
        case 5005: v = makeString(fromWide(r->resval.rstring)); break;
        case 5006: v = makeName(Type::Ename, r->resval.rlname[0], r->resval.rlname[1]); break;
        case 5007: v = makeName(Type::Pickset, r->resval.rlname[0], r->resval.rlname[1]); break;
        // A 5002 point has two numbers. It must not fall into the default case, which reads three.
        case 5002: {
            ListBuilder p;
            p.add(Value::real(r->resval.rpoint[0]));
            p.add(Value::real(r->resval.rpoint[1]));
            v = p.take();
            break;
        }
        default: { // points and the rest: three reals
            ListBuilder p;
            for (double d : r->resval.rpoint)
                p.add(Value::real(d));
            v = p.take();
            break;
        }
        }
        // The opening and dot markers only change the state of the levels and add no value.
        if (!atom && r->restype != 5017)
            continue;
        Level& into = levels.back();
        // The value after a dot becomes the tail, and the flag is cleared so that it applies to
        // that one value only.
        if (into.dotted) {
            into.tail = v;
            into.hasTail = true;
            into.dotted = false;
        } else {
            into.items.add(v);
        }
    }
    // A level above the first is a 5016 that no 5017 closed.
    if (levels.size() != 1)
        raise(QStringLiteral("a list does not end"));
    return levels.front().items.take();
}

// --- the host of the core ---------------------------------------------------------
void CKrLISPImpl::print(const QString& text)
{
    // Without a document the text is dropped.
    if (CKrAPI2* a = api())
        a->PrintW(toWide(text).c_str());
}

QString CKrLISPImpl::findLoadFile(const QString& name)
{
    return Host::findLoadFile(name);
}

// why is written only on a refusal. Without a kernel nothing may be loaded.
bool CKrLISPImpl::canLoad(const QString& path, QString* why)
{
    if (!m_kernel) {
        *why = QStringLiteral("no document");
        return false;
    }
    CKrString reason;
    const bool ok = m_kernel->CanLoad(toWide(path).c_str(), &reason);
    if (!ok)
        *why = reason;
    return ok;
}

// Keeps each path once, in the order of first loading, for GetLoadedApplications.
void CKrLISPImpl::loaded(const QString& path)
{
    if (!m_loadedFiles.contains(path))
        m_loadedFiles << path;
}

// C:FOO defines the command FOO. The prefix is compared with regard to case, and a bare "C:"
// defines nothing.
void CKrLISPImpl::defined(const QString& name)
{
    // A function C:NAME is the command NAME.
    if (m_kernel && name.startsWith(QLatin1String("C:")) && name.size() > 2)
        m_kernel->DefineCommand(toWide(name.mid(2)).c_str(), 0);
}

// Runs a function that an add-in library defined. The library gets only the function's code. It
// fetches the arguments through GetArguments and hands back the value through SetResult, both of
// which work on m_call.
Value CKrLISPImpl::callExternal(Engine&, ExSubrObj* function, const Value* args, int n)
{
    auto* library = static_cast<KrLispLibraryRecord*>(function->owner);
    // A program can keep a function value after its library is gone, so the record is checked
    // before anything in it is used.
    if (!KrLispLibraries::Instance().IsLive(this, library))
        raise(QStringLiteral("no function definition: %1").arg(function->name));
    std::vector<Value> arguments(args, args + n);
    Call call;
    call.args = &arguments;
    call.library = library;
    // Calls nest when a library evaluates LISP that calls another external function. The outer
    // call is kept here and put back afterwards.
    Call* outer = m_call;
    m_call = &call;
    struct Restore
    {
        CKrLISPImpl* self;
        Call* outer;
        // A destructor does this so that the outer call returns even when CheckCancel or raise
        // leaves the method early.
        ~Restore() { self->m_call = outer; }
    } restore{this, outer};
    int code = function->code;
    const int result = library->entry(kKrAddinInvoke, &code);
    // The cancel test comes first, because the test after it would report -5002 as an ordinary
    // failure.
    CheckCancel(result);
    // Both 5100 and 0 count as success.
    if (result != 5100 && result != 0)
        raise(QStringLiteral("%1 failed").arg(function->name));
    // A library that never called SetResult gives nil.
    return call.resultSet ? call.result : Value();
}

bool CKrLISPImpl::interrupted()
{
    // Straight to the services (the interface's own question would reset
    // ERRNO between two expressions of the program).
    CKrSystemServices* services = GetKrSystemServices();
    // Without the services nothing can interrupt a program.
    return services && services->UserBreak();
}

// --- top-level evaluations of the engine's own ---------------------------------
Outcome CKrLISPImpl::RunTopLevel(const QString& firstLine, const std::vector<Value>& forms)
{
    // Wraps an evaluation in the editor's LISP events. The context is null while no kernel is
    // attached.
    OdEditorPtr editor = odedEditor();
    OdEdCommandContext* context = m_kernel ? m_kernel->GetCommandContext() : nullptr;
    if (editor)
        editor->fire_lispWillStart(context, OdString(firstLine));
    const Outcome outcome = m_engine.evaluateForms(forms);
    if (editor) {
        // A cancel fires its own event first, and the ended event follows whatever the outcome, so
        // each start event is paired with an end.
        if (outcome.status == Outcome::Cancelled)
            editor->fire_lispCancelled(context);
        editor->fire_lispEnded(context);
    }
    return outcome;
}

// The path goes into the form as a string value and is not read as source, so quotes or
// backslashes in it need no escaping. The text form serves only the start event.
Outcome CKrLISPImpl::LoadTopLevel(const QString& path)
{
    // (load "path") as the user would type it.
    ListBuilder form;
    form.add(m_engine.intern(QStringLiteral("LOAD")));
    form.add(makeString(path));
    return RunTopLevel(QStringLiteral("(load \"%1\")").arg(path), {form.take()});
}

// --- 1 to 28 -------------------------------------------------------------------------
int CKrLISPImpl::ForwardCode(int code) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    // LISP programs can read the last forwarded code from this global variable.
    m_engine.setGlobal(QStringLiteral("*KRAPI-CODE*"), Value::integer(code));
    return 5100;
}

// Returns 5100 with a chain, 5000 when there are no applications and -5001 on failure. Like the
// other noexcept methods it catches everything, since an exception leaving it would terminate the
// process.
int CKrLISPImpl::GetApplications(hvt_resbufW** chain) noexcept
{
    if (!chain)
        return -5001;
    *chain = nullptr;
    try {
        *chain = KrLispLibraries::Instance().ApplicationChain(this, api());
    } catch (...) {
        *chain = nullptr;
        return -5001;
    }
    return *chain ? 5100 : 5000;
}

// Gives the arguments of the running external call as a new chain at each call. Null stands for no
// running call, no arguments and a failed conversion alike.
hvt_resbufW* CKrLISPImpl::GetArguments() noexcept
{
    if (!m_call || m_call->args->empty())
        return nullptr;
    try {
        ListBuilder list;
        for (const Value& v : *m_call->args)
            list.add(v);
        // The arguments as records one after the other (not as a list).
        hvt_resbufW* records = ToRecords(list.take());
        if (!records)
            return nullptr;
        // Drop the list's begin and end markers.
        hvt_resbufW* begin = records;
        // The first record is cut loose before its release, because releasing a chain takes
        // everything linked behind it.
        hvt_resbufW* inner = begin->rbnext;
        begin->rbnext = nullptr;
        ReleaseChain(begin);
        hvt_resbufW* before = nullptr;
        // Finds the record before the closing marker. For the arguments 7 and "a" the rest is
        // 5010, 5005, 5017, and before stops at the 5005. Markers of lists among the arguments
        // stay in place.
        for (hvt_resbufW* r = inner; r && r->rbnext; r = r->rbnext)
            before = r;
        if (before) {
            ReleaseChain(before->rbnext);
            before->rbnext = nullptr;
        } else {
            ReleaseChain(inner);
            inner = nullptr;
        }
        return inner;
    } catch (...) {
        return nullptr;
    }
}

hvt_resbufW* CKrLISPImpl::GetArguments2() noexcept { return GetArguments(); }

// A nil variable succeeds with a null value. A null value together with -5001 means that the name
// was empty or the value could not be converted.
int CKrLISPImpl::GetSymbolValue(const wchar_t* name, hvt_resbufW** value) noexcept
{
    if (!value)
        return -5001;
    *value = nullptr;
    const QString n = fromWide(name);
    if (n.isEmpty())
        return -5001;
    try {
        const Value v = m_engine.globalValue(n);
        if (!v.isNil())
            *value = ToRecords(v);
        return v.isNil() || *value ? 5100 : -5001;
    } catch (...) {
        return -5001;
    }
}

int CKrLISPImpl::SetSymbolValue(const wchar_t* name, const hvt_resbufW* value) noexcept
{
    const QString n = fromWide(name);
    if (n.isEmpty())
        return -5001;
    try {
        // Constant symbols are refused. The chain is converted before the assignment, so a
        // malformed one leaves the old value in place.
        SymObj* sym = m_engine.symbol(n);
        if (sym->constant)
            return -5001;
        sym->value = FromRecords(value);
        return 5100;
    } catch (...) {
        return -5001;
    }
}

// Stores the second text as a string in the variable that the first one names. An empty second
// text is allowed, a null one is not.
int CKrLISPImpl::SetNamePair(const wchar_t* first, const wchar_t* second) noexcept
{
    const QString n = fromWide(first);
    if (n.isEmpty() || !second)
        return -5001;
    try {
        SymObj* sym = m_engine.symbol(n);
        if (sym->constant)
            return -5001;
        sym->value = makeString(fromWide(second));
        return 5100;
    } catch (...) {
        return -5001;
    }
}

int CKrLISPImpl::SetNamePairAndCode(const wchar_t* first, const wchar_t* second, int code) noexcept
{
    const QString n = fromWide(first);
    if (n.isEmpty() || !second)
        return -5001;
    try {
        SymObj* sym = m_engine.symbol(n);
        if (sym->constant)
            return -5001;
        // The value is a dotted pair: the text abc with code 5 is stored as ("abc" . 5).
        sym->value = cons(makeString(fromWide(second)), Value::integer(code));
        return 5100;
    } catch (...) {
        return -5001;
    }
}

// Works only while a library is loading or one of its functions runs, since the new function needs
// an owner. The loading library takes precedence. The name is put in upper case, which the C: test
// in defined relies on.
int CKrLISPImpl::DefineFunction(const wchar_t* name, int code) noexcept
{
    KrLispLibraryRecord* library = m_loadingLibrary ? m_loadingLibrary : m_call ? m_call->library : nullptr;
    const QString n = fromWide(name).toUpper();
    if (!library || n.isEmpty())
        return -5001;
    try {
        SymObj* sym = m_engine.symbol(n);
        // Constants and the engine's built-in functions cannot be replaced.
        if (sym->constant || sym->value.type() == Type::Subr)
            return -5001;
        Value function(new ExSubrObj(n, library, code));
        // The library's list is what ForgetLibrary later walks to take the definitions back.
        library->functions.push_back({n, function});
        sym->value = function;
        defined(n);
        return 5100;
    } catch (...) {
        return -5001;
    }
}

// Picks the library as DefineFunction does and asks that record alone to remove the function.
int CKrLISPImpl::UndefineFunction(const wchar_t* name) noexcept
{
    KrLispLibraryRecord* library = m_loadingLibrary ? m_loadingLibrary : m_call ? m_call->library : nullptr;
    const QString n = fromWide(name).toUpper();
    if (!library || n.isEmpty())
        return -5001;
    try {
        return library->Remove(this, n) ? 5100 : -5001;
    } catch (...) {
        return -5001;
    }
}

// Takes over the chain: it is released on every path, also when no call is running or the
// conversion fails, so the caller must not use it afterwards.
int CKrLISPImpl::SetResult(hvt_resbufW* value) noexcept
{
    int code = -5001;
    try {
        if (m_call) {
            // The flag is set after the conversion, so a chain that cannot be read does not count
            // as a result.
            m_call->result = FromRecords(value);
            m_call->resultSet = true;
            code = 5100;
        }
    } catch (...) {
        code = -5001;
    }
    ReleaseChain(value);
    return code;
}

int CKrLISPImpl::EvaluateList(const hvt_resbufW* list, hvt_resbufW** result) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    if (result)
        *result = nullptr;
    if (!list)
        return -5001;
    try {
        // (name arg …) as records, with or without the list's markers: the
        // first names the function, the others are values.
        Value call = FromRecordItems(list);
        // With markers, the records of (FOO 1) read as (("FOO" 1)), and the outer list is taken
        // off. Without them they read as ("FOO" 1) already.
        if (list->restype == 5016 && cdr(call).isNil())
            call = car(call);
        const Value& head = car(call);
        if (head.type() != Type::Str)
            return -5001;
        const Value symbol = m_engine.intern(head.as<StrObj>()->text);
        // A name without a value is refused here, before any editor event fires.
        if (symbol.as<SymObj>()->value.isNil())
            return -5001;
        ListBuilder form;
        form.add(symbol);
        // The arguments are finished values. Without QUOTE the engine would evaluate them again
        // and take a list such as (1 2) for a function call.
        for (Value a = cdr(call); a.type() == Type::Cons; a = cdr(a))
            form.add(cons(m_engine.intern(QStringLiteral("QUOTE")), cons(car(a), Value())));
        const Outcome outcome = RunTopLevel(head.as<StrObj>()->text, {form.take()});
        if (outcome.status == Outcome::Cancelled)
            return -5002;
        if (outcome.status != Outcome::Done)
            return -5001;
        if (result)
            *result = ToRecords(outcome.value);
        return 5100;
    } catch (...) {
        return -5001;
    }
}

int CKrLISPImpl::LoadLispFile(const wchar_t* file) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    const QString name = fromWide(file);
    if (name.isEmpty())
        return -5001;
    try {
        const QString path = findLoadFile(name);
        // A file that is not found is reported on the command line and fires no LISP events.
        if (path.isEmpty()) {
            print(QStringLiteral("; error: LOAD failed: \"%1\"\n").arg(name));
            return -5001;
        }
        const Outcome outcome = LoadTopLevel(path);
        if (outcome.status == Outcome::Cancelled)
            return -5002;
        return outcome.status == Outcome::Done ? 5100 : -5001;
    } catch (...) {
        return -5001;
    }
}

int CKrLISPImpl::LoadApiLibrary(const wchar_t* file) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    try {
        // Load receives the address of m_loadingLibrary, the pointer that DefineFunction and
        // UndefineFunction look at first.
        return KrLispLibraries::Instance().Load(this, fromWide(file), &m_loadingLibrary);
    } catch (...) {
        return -5001;
    }
}

int CKrLISPImpl::UnloadApiLibrary(const wchar_t* file) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    try {
        return KrLispLibraries::Instance().Unload(this, fromWide(file));
    } catch (...) {
        return -5001;
    }
}

// Takes back everything that a library defined: its functions, their symbols and their commands.
void CKrLISPImpl::ForgetLibrary(KrLispLibraryRecord* library)
{
    for (const auto& f : library->functions) {
        // Other variables may still hold the function object, so it is marked as removed and not
        // merely taken off its symbol.
        f.function.as<ExSubrObj>()->removed = true;
        SymObj* sym = m_engine.symbol(f.name);
        // The symbol is cleared only while it still holds this function. A later definition under
        // the same name stays.
        if (sym->value.eq(f.function))
            sym->value = Value();
        if (m_kernel && f.name.startsWith(QLatin1String("C:")))
            m_kernel->RemoveCommand(toWide(f.name.mid(2)).c_str());
    }
    library->functions.clear();
}

// Unlike its neighbours this method answers 0 for success and -20 for a cancel.
int CKrLISPImpl::EvaluateText(const wchar_t* text, hvt_resbufW** result) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    if (result)
        *result = nullptr;
    if (!text)
        return -5001;
    try {
        const QString source = fromWide(text);
        std::vector<Value> forms;
        try {
            // The whole text is read before anything runs, so a syntax error in the last
            // expression keeps the first from being evaluated.
            forms = m_engine.readAll(source);
        } catch (const LispError& error) {
            print(QStringLiteral("; error: %1\n").arg(error.message));
            return -5001;
        }
        // The start event gets only the first line of the text.
        const Outcome outcome = RunTopLevel(source.section(QLatin1Char('\n'), 0, 0), forms);
        if (outcome.status == Outcome::Cancelled)
            return -20;
        if (outcome.status != Outcome::Done)
            return -5001;
        if (result)
            *result = ToRecords(outcome.value);
        return 0;
    } catch (...) {
        return -5001;
    }
}

void CKrLISPImpl::AttachKernel(CKrLISPKernel* kernel) noexcept { m_kernel = kernel; }

// The pointer is a CKrLISPImpl before it loses its type and has to be cast back to the same type.
void* CKrLISPImpl::GetDialogHostValue() noexcept { return this; }

// Dialogs form a stack, and the one created last is the active one.
void* CKrLISPImpl::GetActiveDialog() noexcept { return m_dialogs.empty() ? nullptr : m_dialogs.back(); }

void CKrLISPImpl::DialogCreated(void* dialog) noexcept
{
    try {
        m_dialogs.push_back(dialog);
    } catch (...) {
    }
}

void CKrLISPImpl::DialogEnded() noexcept
{
    if (!m_dialogs.empty())
        m_dialogs.pop_back();
}

// Ends all dialogs at once and drops the actions of their tiles, which DialogEnded leaves alone.
void CKrLISPImpl::DialogsTerminated() noexcept
{
    m_dialogs.clear();
    KrForgetTileActions(this);
}

int CKrLISPImpl::Evaluate(const OdResBuf* input, OdResBufPtr& output, bool resultWanted) noexcept
{
    Q_ASSERT(krlispimpl_detail::onGuiThread());
    try {
        // This 5000 record stays as the output when the value is printed instead of returned.
        output = OdResBuf::newRb(5000);
        if (!input || input->restype() != 5005) {
            output = OdResBuf::newRb(-5001);
            return -5001;
        }
        // "!name" (or "!" before any expression) asks for the value of what
        // follows.
        QString text = input->getString();
        // One leading mark is taken off, so "!x" evaluates x.
        if (text.startsWith(QLatin1Char('!')))
            text.remove(0, 1);
        // The command parser fires the editor's events around this one.
        const Outcome outcome = m_engine.evaluateText(text);
        switch (outcome.status) {
        case Outcome::Done: break;
        // A cancel and an error are told apart both in the return code and in the output record.
        case Outcome::Cancelled: output = OdResBuf::newRb(-5002); return -5002;
        default: output = OdResBuf::newRb(-5001); return -5001;
        }
        if (!resultWanted) {
            // No prompt takes the value: the user reads it, as the
            // language prints it (nothing for the quiet symbol of (princ)).
            const QString shown = m_engine.print(outcome.value);
            if (!shown.isEmpty())
                print(shown + QLatin1Char('\n'));
        } else {
            const Value& v = outcome.value;
            switch (v.type()) {
            case Type::Nil: output = OdResBuf::newRb(5019); break;
            case Type::Int: output = OdResBuf::newRb(5010, OdInt32(v.asInt())); break;
            case Type::Real: output = OdResBuf::newRb(5001, v.asReal()); break;
            case Type::Str: output = OdResBuf::newRb(5005, OdString(v.as<StrObj>()->text)); break;
            case Type::Sym:
                output = v.eq(m_engine.t()) ? OdResBuf::newRb(5021) : OdResBuf::newRb(5005, OdString(v.as<SymObj>()->name));
                break;
            // Lists, entity names and the remaining types have no record of their own here and go
            // out as printed text.
            default: output = OdResBuf::newRb(5005, OdString(m_engine.print(v))); break;
            }
        }
        return 5100;
    } catch (...) {
        // Making the error record can throw as well, and nothing may leave a noexcept method,
        // hence the inner try.
        try {
            output = OdResBuf::newRb(-5001);
        } catch (...) {
        }
        return -5001;
    }
}

void CKrLISPImpl::RunDocumentStartup() noexcept
{
    try {
        CKrSystemServices* services = GetKrSystemServices();
        const CKrString found = services ? services->FindFile(CKrString(QStringLiteral("velmcdoc.lsp"))) : CKrString();
        // The file is optional. The outcome of loading it is not passed on, so an error in it does
        // not stop the document from opening.
        if (!found.isEmpty())
            LoadTopLevel(found);
    } catch (...) {
    }
}

// Ends the dialogs before unloading the libraries. The destructor does both clean-ups again, so
// they have to bear being repeated.
void CKrLISPImpl::DocumentClosing() noexcept
{
    DialogsTerminated();
    KrLispLibraries::Instance().UnloadAll(this);
}

void CKrLISPImpl::GetLoadedApplications(std::vector<std::wstring>& names) noexcept
{
    try {
        // Appends to the caller's list without clearing it. If memory runs out, the names added so
        // far stay.
        for (const QString& file : m_loadedFiles)
            names.push_back(toWide(file));
    } catch (...) {
    }
}

void CKrLISPImpl::Reserved27() noexcept {}

void CKrLISPImpl::CompleteDocumentStartup() noexcept
{
    // The start-up ends with the user's S::STARTUP function when one is
    // defined.
    try {
        // Only a value that is a list is run, so a variable of this name holding nil, a number or
        // text is passed over.
        if (m_engine.globalValue(QStringLiteral("S::STARTUP")).type() == Type::Cons)
            RunTopLevel(QStringLiteral("(S::STARTUP)"), {cons(m_engine.intern(QStringLiteral("S::STARTUP")), Value())});
    } catch (...) {
    }
}
