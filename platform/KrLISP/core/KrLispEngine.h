#pragma once
// The LISP engine: one namespace of symbols with its own globals, a reader,
// a printer and an evaluator. Parameters and the locals of a function are
// bound dynamically; the bindings are undone on every exit, an error's
// included. Evaluation nests to a limit: past it, an error, not a crash.
//
// The engine does no input or output of its own: printing, loading files,
// add-in functions and the definition of commands go to its Host.
#include "KrLispValue.h"
#include <QHash>
#include <QStringList>
#include <vector>

namespace krlisp {

// An error of the evaluation. A cancel (the user's) and quit/exit are kinds
// of their own: a catch-all call lets them pass.
struct LispError
{
    enum Kind
    {
        Error,
        Cancel,
        Quit,
    };
    Kind kind = Error;
    QString message;
};
[[noreturn]] void raise(const QString& message);
[[noreturn]] void raiseCancel();

class Host
{
public:
    virtual ~Host() = default;
    // Text for the user (princ, print, error messages).
    virtual void print(const QString& text) = 0;
    // The file that (load name) reads; empty when there is none.
    virtual QString findLoadFile(const QString& name);
    // Whether a LISP file may be read and run; a refusal fills why.
    virtual bool canLoad(const QString& path, QString* why);
    // A function was defined (defun) under the name, upper case.
    virtual void defined(const QString& /*name*/) {}
    // A LISP file was loaded.
    virtual void loaded(const QString& /*path*/) {}
    // Calls a function of a C-interface add-in.
    virtual Value callExternal(Engine& engine, ExSubrObj* function, const Value* args, int n);
    // Asked every Engine::kPollSteps steps of an evaluation (a call, a
    // loop's turn): true breaks it, as a cancel with "console break". The
    // host may let its event loop run meanwhile.
    virtual bool interrupted() { return false; }
};

// How a top-level evaluation ended.
struct Outcome
{
    enum Status
    {
        Done,
        Failed,    // an error (its message was handled)
        Cancelled, // the user cancelled
        Quit,      // quit or exit
    };
    Status status = Done;
    Value value;
    QString message;
};

class Engine
{
public:
    explicit Engine(Host& host);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Host& host() const { return m_host; }

    // --- symbols ---------------------------------------------------------
    Value intern(const QString& name);
    SymObj* symbol(const QString& name) { return intern(name).as<SymObj>(); }
    Value globalValue(const QString& name) { return symbol(name)->value; }
    void setGlobal(const QString& name, Value value);
    const Value& t() const { return m_t; }
    Value boolean(bool b) const { return b ? m_t : Value(); }
    // Adds a built-in under the name (a registration replaces an earlier one).
    void defineBuiltin(const QString& name, BuiltinFn fn, int minArgs, int maxArgs, void* data = nullptr);
    // The symbols that have a value.
    QStringList boundNames() const;

    // --- reading and printing -------------------------------------------
    // Reads every expression of the text; a reader error names the line.
    std::vector<Value> readAll(const QString& text);
    // Reads the first expression (nil for none).
    Value readOne(const QString& text);
    // prin1 form (strings quoted) or princ form.
    QString print(const Value& value, bool readable = true) const;

    // --- evaluating ------------------------------------------------------
    Value eval(const Value& form);
    Value apply(const Value& function, const Value* args, int n);
    // A top-level evaluation: every expression of the text, the value of the
    // last. An error goes to the user's *error* function when one is
    // defined, else its message is printed; the outcome tells how it ended.
    // No exception leaves.
    Outcome evaluateText(const QString& text) noexcept;
    // The same for forms already read.
    Outcome evaluateForms(const std::vector<Value>& forms) noexcept;
    // Reads and evaluates a LISP file (UTF-8; a CR before a LF is dropped)
    // after the host's load check; throws LispError.
    Value loadFile(const QString& path);

    // The depth of nested evaluation; past maxDepth, an error.
    static constexpr int kMaxDepth = 20000;
    int depth() const { return m_depth; }
    // How many steps pass between two questions to Host::interrupted.
    static constexpr int kPollSteps = 1024;
    // A budget of evaluation steps (calls and loop turns) for code that
    // must end, such as input of unknown origin: past it, an error. 0 (the
    // default) is no budget; setting one starts the count anew.
    void setStepBudget(std::uint64_t steps)
    {
        m_stepBudget = steps;
        m_steps = 0;
    }

    // --- dynamic binding -------------------------------------------------
    // Binds symbols until the scope ends; the old values come back then,
    // however it ends.
    class Scope
    {
    public:
        explicit Scope(Engine& e) : m_engine(e), m_mark(e.m_bindings.size()) {}
        ~Scope() { m_engine.unwindTo(m_mark); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void bind(SymObj* symbol, Value value);

    private:
        Engine& m_engine;
        size_t m_mark;
    };
    size_t bindingCount() const { return m_bindings.size(); }

    // What the host may keep with the engine.
    void* userData = nullptr;

private:
    friend class Scope;
    friend class DepthGuard;
    struct Binding
    {
        SymObj* symbol;
        Value old;
    };
    void unwindTo(size_t mark) noexcept;
    Value evalSpecial(SpecialForm form, const Value& args);
    Value applyUser(const Value& function, const Value* args, int n, const SymObj* named);
    Value evalBody(const Value& body);
    void reportError(const LispError& error) noexcept;
    // One step of an evaluation: counted against the budget, if there is
    // one, and now and then the host is asked whether to break.
    void step()
    {
        if (m_stepBudget && ++m_steps > m_stepBudget)
            raise(QStringLiteral("evaluation step budget exhausted"));
        if (--m_stepsToPoll <= 0)
            poll();
    }
    void poll();

    Host& m_host;
    QHash<QString, Value> m_symbols;
    std::vector<Binding> m_bindings;
    Value m_t;
    int m_depth = 0;
    int m_stepsToPoll = kPollSteps;
    char* m_stackBase = nullptr;
    bool m_inErrorHandler = false;
    std::uint64_t m_stepBudget = 0;
    std::uint64_t m_steps = 0;
    const Obj* m_lambda = nullptr;
    const Obj* m_slash = nullptr;
};

// The built-ins of the language itself: lists, arithmetic, trigonometry,
// strings, predicates, output, files, load, eval, read, apply, mapcar and
// the catch-all call.
void registerLanguageBuiltins(Engine& engine);

// Argument helpers for built-ins: each throws the usual error.
std::int32_t intArg(const Value& v);
double realArg(const Value& v);
const QString& stringArg(const Value& v);
// The decimal number that starts text at from ([+-] digits [. digits] [e [+-] digits]),
// read in one pass: its length (0 when none starts there) and, in value, the
// number, overflow giving the largest real of its sign and underflow zero.
int scanReal(const QString& text, int from, double* value);
void checkList(const Value& v);

} // namespace krlisp
