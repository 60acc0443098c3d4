// The evaluator: symbols, dynamic binding, special forms, function calls,
// the depth limit and the top level's error handling.
#include "KrLispEngine.h"
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

namespace krlisp {

// LispError carries every failure out of the evaluator. Its kind decides what follows: loadFile
// adds the file name to an Error but lets other kinds pass, and evaluateForms turns the kind into
// the outcome's status.
void raise(const QString& message) { throw LispError{LispError::Error, message}; }
void raiseCancel() { throw LispError{LispError::Cancel, QStringLiteral("Function cancelled")}; }

QString Host::findLoadFile(const QString& name)
{
    // The name as given wins over the one with the extension. isFile() rejects directories, so a
    // folder called "tools" does not hide "tools.lsp".
    for (const QString& candidate : {name, name + QStringLiteral(".lsp")}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

bool Host::canLoad(const QString&, QString*) { return true; }

Value Host::callExternal(Engine&, ExSubrObj* function, const Value*, int)
{
    raise(QStringLiteral("no function definition: %1").arg(function->name));
}

// Counts the nesting of evaluation and watches the stack.
class DepthGuard
{
public:
    // step() runs before the depth is raised, so an exception leaving it has nothing to undo.
    explicit DepthGuard(Engine& e) : m_engine(e)
    {
        e.step();
        char here;
        // The base is taken afresh whenever evaluation starts from depth 0, since the next
        // outermost call may come from a different place on the stack. The subtraction below
        // counts on a stack that grows towards lower addresses.
        if (e.m_depth == 0 || !e.m_stackBase)
            e.m_stackBase = &here;
        // A budget on the stack itself too: frames differ in size between
        // builds, the sanitizers' the largest.
        constexpr std::ptrdiff_t kStackBudget = 3 * 1024 * 1024;
        if (++e.m_depth > Engine::kMaxDepth || e.m_stackBase - &here > kStackBudget) {
            // A constructor that throws gets no destructor call, so the count has to be put back
            // by hand here.
            --e.m_depth;
            raise(QStringLiteral("recursion too deep"));
        }
    }
    ~DepthGuard() { --m_engine.m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    Engine& m_engine;
};

namespace lispengine_detail {
struct Special
{
    const char* name;
    SpecialForm form;
};
const Special kSpecials[] = {
    {"QUOTE", SpecialForm::Quote},   {"FUNCTION", SpecialForm::Function}, {"SETQ", SpecialForm::Setq},
    {"DEFUN", SpecialForm::Defun},   {"LAMBDA", SpecialForm::Lambda},     {"IF", SpecialForm::If},
    {"COND", SpecialForm::Cond},     {"WHILE", SpecialForm::While},       {"REPEAT", SpecialForm::Repeat},
    {"FOREACH", SpecialForm::Foreach}, {"PROGN", SpecialForm::Progn},     {"AND", SpecialForm::And},
    {"OR", SpecialForm::Or},
};

// Nil is not of type Sym, so it is refused as well. Only nil is named in the message; for other
// values the gap is empty and simplified() closes up the double space.
SymObj* symbolArg(const Value& v, const char* form)
{
    if (v.type() != Type::Sym)
        raise(QStringLiteral("bad argument type: symbolp %1 in %2").arg(v.isNil() ? QStringLiteral("nil") : QString(), QLatin1String(form)).simplified());
    return v.as<SymObj>();
}
} // namespace lispengine_detail

Engine::Engine(Host& host) : m_host(host)
{
    // T evaluates to itself because its value is its own symbol, and the constant flag makes SETQ,
    // DEFUN and parameter lists refuse it.
    m_t = intern(QStringLiteral("T"));
    m_t.as<SymObj>()->value = m_t;
    m_t.as<SymObj>()->constant = true;
    for (const auto& s : lispengine_detail::kSpecials) {
        SymObj* sym = symbol(QLatin1String(s.name));
        // A special form is an ordinary symbol value with no C++ function behind it: eval
        // recognises it by its special field. These symbols are not constant, so a script that
        // assigns to one replaces the form.
        sym->value = Value(new SubrObj(QLatin1String(s.name), nullptr, nullptr, 0, -1, s.form));
    }
    registerLanguageBuiltins(*this);
    // Symbols live as long as the engine: the evaluator knows these two by
    // address.
    m_lambda = symbol(QStringLiteral("LAMBDA"));
    m_slash = symbol(QStringLiteral("/"));
}

Engine::~Engine()
{
    // Undoing the bindings writes old values back into symbols, so it must come before the
    // clearing loop; afterwards it would fill them again.
    unwindTo(0);
    // A value may name its own symbol: clear them all first.
    for (auto it = m_symbols.begin(); it != m_symbols.end(); ++it)
        it.value().as<SymObj>()->value = Value();
}

// Names are folded to upper case, so "foo" and "FOO" yield the same object. That uniqueness lets
// the evaluator compare symbols by address.
Value Engine::intern(const QString& name)
{
    const QString upper = name.toUpper();
    auto it = m_symbols.find(upper);
    if (it != m_symbols.end())
        return it.value();
    Value sym(new SymObj(upper));
    m_symbols.insert(upper, sym);
    return sym;
}

void Engine::setGlobal(const QString& name, Value value) { symbol(name)->value = std::move(value); }

// A negative maxArgs means no upper limit, as apply checks it. The data pointer is passed back to
// fn unchanged on each call.
void Engine::defineBuiltin(const QString& name, BuiltinFn fn, int minArgs, int maxArgs, void* data)
{
    SymObj* sym = symbol(name);
    sym->value = Value(new SubrObj(sym->name, fn, data, minArgs, maxArgs, SpecialForm::None));
}

QStringList Engine::boundNames() const
{
    QStringList names;
    for (auto it = m_symbols.begin(); it != m_symbols.end(); ++it) {
        if (!it.value().as<SymObj>()->value.isNil())
            names << it.key();
    }
    names.sort();
    return names;
}

// Binding is dynamic: the symbol itself takes the new value and the old one waits on m_bindings.
// The value is taken by copy, so it stays intact even if the argument referred to the slot being
// emptied.
void Engine::Scope::bind(SymObj* symbol, Value value)
{
    m_engine.m_bindings.push_back({symbol, std::move(symbol->value)});
    symbol->value = std::move(value);
}

// Newest first matters when a symbol was bound more than once. With X at 1, then bound to 2 and to
// 3, the stack holds 1 and 2; popping restores 2, then 1.
void Engine::unwindTo(size_t mark) noexcept
{
    while (m_bindings.size() > mark) {
        Binding& b = m_bindings.back();
        b.symbol->value = std::move(b.old);
        m_bindings.pop_back();
    }
}

Value Engine::evalBody(const Value& body)
{
    // The body belongs to the form or the function being run, which the
    // caller holds.
    Value result;
    for (const Value* rest = &body; rest->type() == Type::Cons; rest = &rest->as<ConsObj>()->cdr)
        result = eval(rest->as<ConsObj>()->car);
    return result;
}

Value Engine::eval(const Value& form)
{
    // Atoms return before the guard and cost no depth. A symbol without a value simply gives nil,
    // not an error.
    switch (form.type()) {
    case Type::Sym: return form.as<SymObj>()->value;
    case Type::Cons: break;
    default: return form;
    }
    DepthGuard guard(*this);
    const auto* cell = form.as<ConsObj>();
    const Value& head = cell->car;
    // This is a copy, not a reference: it keeps the definition alive if the function redefines its
    // own name while running.
    Value function;
    // The function's name, for error messages only.
    const SymObj* named = nullptr;
    if (head.type() == Type::Sym) {
        named = head.as<SymObj>();
        function = named->value;
        // Special forms must branch off before the argument loop, because they decide themselves
        // which operands to evaluate.
        if (function.type() == Type::Subr && function.as<SubrObj>()->special != SpecialForm::None)
            return evalSpecial(function.as<SubrObj>()->special, cell->cdr);
        if (function.isNil())
            raise(QStringLiteral("no function definition: %1").arg(named->name));
    } else {
        // In ((lambda (x) x) 5) the head evaluates to ((x) x), which is then called with 5.
        function = eval(head);
    }
    QVarLengthArray<Value, 8> args;
    for (const Value* rest = &cell->cdr; rest->type() == Type::Cons; rest = &rest->as<ConsObj>()->cdr)
        args.append(eval(rest->as<ConsObj>()->car));
    // User functions skip apply here: the guard above already counts this call, and the name is
    // still at hand for error messages.
    if (function.type() == Type::Cons)
        return applyUser(function, args.data(), args.size(), named);
    return apply(function, args.data(), args.size());
}

Value Engine::apply(const Value& function, const Value* args, int n)
{
    switch (function.type()) {
    case Type::Subr: {
        auto* subr = function.as<SubrObj>();
        // A special form needs its operands unevaluated, and by this point they are values, so it
        // cannot be applied.
        if (subr->special != SpecialForm::None || !subr->fn)
            raise(QStringLiteral("bad function: %1").arg(subr->name));
        if (n < subr->minArgs)
            raise(QStringLiteral("too few arguments: %1").arg(subr->name));
        if (subr->maxArgs >= 0 && n > subr->maxArgs)
            raise(QStringLiteral("too many arguments: %1").arg(subr->name));
        return subr->fn(*this, args, n, subr->data);
    }
    case Type::ExSubr: {
        auto* ex = function.as<ExSubrObj>();
        if (ex->removed)
            raise(QStringLiteral("no function definition: %1").arg(ex->name));
        DepthGuard guard(*this);
        return m_host.callExternal(*this, ex, args, n);
    }
    case Type::Cons: {
        // Callers such as reportError arrive here without going through eval, so this path needs
        // its own guard.
        DepthGuard guard(*this);
        return applyUser(function, args, n, nullptr);
    }
    default: raise(QStringLiteral("bad function: %1").arg(print(function)));
    }
}

// A user function is a list of its parameter list followed by its body. The arguments were
// evaluated before any parameter is bound, so (f x) reads the caller's X even when F has a
// parameter X.
Value Engine::applyUser(const Value& function0, const Value* args, int n, const SymObj* named)
{
    // A quoted (lambda …) is the function it describes.
    const Value& function = car(function0).obj() == m_lambda ? cdr(function0) : function0;
    const Value& params = car(function);
    if (!params.isList())
        raise(QStringLiteral("bad function: %1").arg(named ? named->name : print(function)));
    Scope scope(*this);
    int given = 0;
    bool locals = false;
    for (const Value* p = &params; p->type() == Type::Cons; p = &p->as<ConsObj>()->cdr) {
        const Value& sym = p->as<ConsObj>()->car;
        if (sym.type() != Type::Sym)
            raise(QStringLiteral("bad parameter list: %1").arg(print(params)));
        // The first slash divides parameters from locals. For (a b / c) called with 1 and 2, A is
        // 1, B is 2 and C starts as nil; C takes no argument, so a third one is an error.
        if (!locals && sym.obj() == m_slash) {
            locals = true;
            continue;
        }
        if (sym.as<SymObj>()->constant)
            raise(QStringLiteral("attempt to bind a constant: %1").arg(sym.as<SymObj>()->name));
        if (locals) {
            scope.bind(sym.as<SymObj>(), Value());
        } else {
            if (given >= n)
                raise(QStringLiteral("too few arguments"));
            scope.bind(sym.as<SymObj>(), args[given++]);
        }
    }
    if (given < n)
        raise(QStringLiteral("too many arguments"));
    return evalBody(cdr(function));
}

Value Engine::evalSpecial(SpecialForm form, const Value& args)
{
    using namespace lispengine_detail;
    switch (form) {
    case SpecialForm::Quote:
    case SpecialForm::Function: return car(args);
    case SpecialForm::Setq: {
        Value result;
        // Pairs are assigned from left to right, so (setq a 1 b a) sets B to 1. If a later pair
        // fails, the earlier assignments stay.
        for (Value rest = args; rest.type() == Type::Cons; rest = cdr(cdr(rest))) {
            SymObj* sym = symbolArg(car(rest), "setq");
            if (cdr(rest).type() != Type::Cons)
                raise(QStringLiteral("too few arguments: SETQ"));
            if (sym->constant)
                raise(QStringLiteral("attempt to set a constant: %1").arg(sym->name));
            result = eval(car(cdr(rest)));
            sym->value = result;
        }
        return result;
    }
    case SpecialForm::Defun: {
        SymObj* sym = symbolArg(car(args), "defun");
        if (sym->constant)
            raise(QStringLiteral("attempt to set a constant: %1").arg(sym->name));
        if (!car(cdr(args)).isList())
            raise(QStringLiteral("bad parameter list in DEFUN"));
        // Functions and variables share the one value slot. (defun f (x) x) stores ((x) x), the
        // shape applyUser expects, and overwrites whatever F held.
        sym->value = cdr(args);
        m_host.defined(sym->name);
        return car(args);
    }
    case SpecialForm::Lambda:
        if (!car(args).isList())
            raise(QStringLiteral("bad parameter list in LAMBDA"));
        // The result has the same shape as a DEFUN definition. No environment is captured: free
        // variables take whatever value is current when the function is called.
        return args;
    case SpecialForm::If:
        if (eval(car(args)))
            return eval(car(cdr(args)));
        // Everything after the second operand is the else part, so (if nil 1 2 3) gives 3, and
        // with no else part the result is nil.
        return evalBody(cdr(cdr(args)));
    case SpecialForm::Cond:
        for (Value rest = args; rest.type() == Type::Cons; rest = cdr(rest)) {
            const Value& clause = car(rest);
            Value test = eval(car(clause));
            // A clause with nothing but a test returns the test's own value: (cond (5)) gives 5.
            if (test)
                return cdr(clause).isNil() ? test : evalBody(cdr(clause));
        }
        return Value();
    case SpecialForm::While: {
        Value result;
        while (eval(car(args))) {
            // A loop such as (while t) never reaches a DepthGuard, since its test is an atom and
            // its body is empty. This step keeps it interruptible.
            step();
            result = evalBody(cdr(args));
        }
        return result;
    }
    case SpecialForm::Repeat: {
        // The count is evaluated once. Zero or a negative number skips the body and gives nil.
        const std::int32_t count = intArg(eval(car(args)));
        Value result;
        for (std::int32_t i = 0; i < count; ++i) {
            step();
            result = evalBody(cdr(args));
        }
        return result;
    }
    case SpecialForm::Foreach: {
        SymObj* sym = symbolArg(car(args), "foreach");
        // The list is evaluated and checked before the variable is bound, so its expression still
        // sees the outer value. Holding it here also keeps the remaining items alive if the body
        // reassigns the variable they came from.
        Value list = eval(car(cdr(args)));
        checkList(list);
        Scope scope(*this);
        scope.bind(sym, Value());
        Value result;
        for (; list.type() == Type::Cons; list = cdr(list)) {
            step();
            // Plain assignment is enough: the single binding above already saved the outer value
            // for the whole loop.
            sym->value = car(list);
            result = evalBody(cdr(cdr(args)));
        }
        return result;
    }
    case SpecialForm::Progn: return evalBody(args);
    case SpecialForm::And:
        for (Value rest = args; rest.type() == Type::Cons; rest = cdr(rest)) {
            if (!eval(car(rest)))
                return Value();
        }
        // AND and OR yield T or nil, not the deciding operand: (or nil 5) gives T. With no
        // operands AND gives T and OR gives nil.
        return m_t;
    case SpecialForm::Or:
        for (Value rest = args; rest.type() == Type::Cons; rest = cdr(rest)) {
            if (eval(car(rest)))
                return m_t;
        }
        return Value();
    case SpecialForm::None: break;
    }
    return Value();
}

void Engine::poll()
{
    // The counter is reset before the possible throw, so evaluation that follows a break, such as
    // the error handler, starts with a full interval.
    m_stepsToPoll = kPollSteps;
    if (m_host.interrupted())
        throw LispError{LispError::Cancel, QStringLiteral("console break")};
}

void Engine::reportError(const LispError& error) noexcept
{
    try {
        const Value handler = globalValue(QStringLiteral("*ERROR*"));
        // Only a user function serves as handler. The flag makes an error reported while the
        // handler is running go to the host's output instead of calling the handler again.
        if (handler.type() == Type::Cons && !m_inErrorHandler) {
            m_inErrorHandler = true;
            struct Reset
            {
                bool& flag;
                // The destructor clears the flag on both ways out, also when the handler itself
                // throws.
                ~Reset() { flag = false; }
            } reset{m_inErrorHandler};
            const Value message = makeString(error.message);
            apply(handler, &message, 1);
            return;
        }
        m_host.print(QStringLiteral("; error: %1\n").arg(error.message));
    } catch (const LispError& inner) {
        m_host.print(QStringLiteral("; error: %1\n").arg(inner.message));
    } catch (...) {
        m_host.print(QStringLiteral("; error: %1\n").arg(error.message));
    }
}

Outcome Engine::evaluateForms(const std::vector<Value>& forms) noexcept
{
    Outcome outcome;
    // Unwinding stops at this mark, not at zero, so bindings made by an evaluation further out
    // survive a failure in here.
    const size_t mark = m_bindings.size();
    try {
        for (const Value& form : forms)
            outcome.value = eval(form);
        return outcome;
    } catch (const LispError& error) {
        // The variables are back to their earlier values before the handler runs, so it does not
        // see the locals of the function that failed. Cancel and Quit reach the handler too.
        unwindTo(mark);
        outcome.value = Value();
        outcome.message = error.message;
        outcome.status = error.kind == LispError::Cancel ? Outcome::Cancelled
                         : error.kind == LispError::Quit ? Outcome::Quit
                                                         : Outcome::Failed;
        reportError(error);
    } catch (const std::bad_alloc&) {
        unwindTo(mark);
        outcome.value = Value();
        outcome.status = Outcome::Failed;
        outcome.message = QStringLiteral("out of memory");
        // The Lisp handler is passed over here, as running it would need more memory.
        m_host.print(QStringLiteral("; error: out of memory\n"));
    } catch (...) {
        unwindTo(mark);
        outcome.value = Value();
        outcome.status = Outcome::Failed;
        outcome.message = QStringLiteral("internal error");
        m_host.print(QStringLiteral("; error: internal error\n"));
    }
    return outcome;
}

Outcome Engine::evaluateText(const QString& text) noexcept
{
    std::vector<Value> forms;
    try {
        // The whole text is read before anything is evaluated, so a syntax error in the last form
        // means that none of them runs.
        forms = readAll(text);
    } catch (const LispError& error) {
        Outcome outcome;
        outcome.status = Outcome::Failed;
        outcome.message = error.message;
        reportError(error);
        return outcome;
    } catch (...) {
        Outcome outcome;
        outcome.status = Outcome::Failed;
        outcome.message = QStringLiteral("out of memory");
        return outcome;
    }
    return evaluateForms(forms);
}

Value Engine::loadFile(const QString& path)
{
    QString why;
    if (!m_host.canLoad(path, &why))
        raise(QStringLiteral("LOAD refused: %1%2").arg(path, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raise(QStringLiteral("LOAD failed: %1").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Value result;
    try {
        // Reading happens inside the try block, so syntax errors get the file name as well. With
        // nested loads each level adds its own: "message (in b.lsp) (in a.lsp)".
        for (const Value& form : readAll(text))
            result = eval(form);
    } catch (const LispError& error) {
        // Cancel and Quit are rethrown untouched; raise() would turn them into ordinary errors and
        // lose the kind.
        if (error.kind != LispError::Error)
            throw;
        raise(QStringLiteral("%1 (in %2)").arg(error.message, QFileInfo(path).fileName()));
    }
    // The host hears of the file only once all its forms have succeeded.
    m_host.loaded(path);
    return result;
}

} // namespace krlisp
