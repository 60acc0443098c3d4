#pragma once
// The values of the LISP engine: nil, integers (32 bits, wrapping), reals,
// strings, symbols, lists, entity and selection-set names, files, built-in
// and external functions, and the error objects of a catch-all call.
//
// A value is a small tagged word; strings, symbols, conses and the rest live
// on the heap with a reference count. Lists are immutable and functions are
// kept as lists without closures, so no cycle can form among them (a
// symbol's value may name the symbol again: the engine clears every value
// before it lets its symbols go).
#include <QString>
#include <cstdint>
#include <utility>

namespace krlisp {

class Engine;
class Value;

enum class Type : std::uint8_t
{
    Nil,
    Int,
    Real,
    Str,
    Sym,
    Cons,
    Ename,   // an entity name: two words
    Pickset, // a selection-set name: two words
    File,
    Subr,    // a built-in function or special form
    ExSubr,  // a function of a C-interface add-in
    Error,   // the error object that a catch-all call answers
};

// What every heap value starts with.
struct Obj
{
    explicit Obj(Type t) : type(t) {}
    std::uint32_t refs = 0;
    Type type;
};

class Value
{
public:
    Value() noexcept : m_type(Type::Nil) { m_u.p = nullptr; }
    static Value integer(std::int32_t i) noexcept
    {
        Value v;
        v.m_type = Type::Int;
        v.m_u.i = i;
        return v;
    }
    static Value real(double d) noexcept
    {
        Value v;
        v.m_type = Type::Real;
        v.m_u.d = d;
        return v;
    }
    // Takes a reference to a heap object.
    explicit Value(Obj* o) noexcept : m_type(o ? o->type : Type::Nil)
    {
        m_u.p = o;
        if (o)
            ++o->refs;
    }
    Value(const Value& other) noexcept : m_type(other.m_type), m_u(other.m_u)
    {
        if (isHeap())
            ++m_u.p->refs;
    }
    Value(Value&& other) noexcept : m_type(other.m_type), m_u(other.m_u)
    {
        other.m_type = Type::Nil;
        other.m_u.p = nullptr;
    }
    Value& operator=(Value other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_u, other.m_u);
        return *this;
    }
    ~Value()
    {
        if (isHeap() && --m_u.p->refs == 0)
            destroy(m_u.p);
    }

    Type type() const noexcept { return m_type; }
    bool isNil() const noexcept { return m_type == Type::Nil; }
    explicit operator bool() const noexcept { return m_type != Type::Nil; }
    bool isNumber() const noexcept { return m_type == Type::Int || m_type == Type::Real; }
    bool isList() const noexcept { return m_type == Type::Nil || m_type == Type::Cons; }
    std::int32_t asInt() const noexcept { return m_u.i; }
    double asReal() const noexcept { return m_u.d; }
    double toDouble() const noexcept { return m_type == Type::Int ? double(m_u.i) : m_u.d; }
    Obj* obj() const noexcept { return isHeap() ? m_u.p : nullptr; }
    template <class T> T* as() const noexcept { return static_cast<T*>(m_u.p); }
    // Identity: the same heap object, the same number, or names (of an
    // entity, of a selection set) of the same object.
    bool eq(const Value& other) const noexcept;

private:
    bool isHeap() const noexcept { return m_type > Type::Real; }
    // Frees an object whose last reference went, and whatever goes with it,
    // without recursion (a long or deep list does not exhaust the stack).
    static void destroy(Obj* o) noexcept;

    Type m_type;
    union U
    {
        std::int32_t i;
        double d;
        Obj* p;
    } m_u;
};

struct StrObj : Obj
{
    explicit StrObj(QString s) : Obj(Type::Str), text(std::move(s)) {}
    QString text;
};

enum class SpecialForm : std::uint8_t
{
    None,
    Quote,
    Function,
    Setq,
    Defun,
    Lambda,
    If,
    Cond,
    While,
    Repeat,
    Foreach,
    Progn,
    And,
    Or,
};

struct SymObj : Obj
{
    explicit SymObj(QString n) : Obj(Type::Sym), name(std::move(n)) {}
    QString name; // upper case
    Value value;  // nil when unbound
    bool constant = false;
};

struct ConsObj : Obj
{
    ConsObj(Value a, Value d) : Obj(Type::Cons), car(std::move(a)), cdr(std::move(d)) {}
    Value car;
    Value cdr;
};

struct NameObj : Obj
{
    NameObj(Type t, std::int64_t a, std::int64_t b) : Obj(t), words{a, b} {}
    std::int64_t words[2];
};

class FileHandle;
struct FileObj : Obj
{
    explicit FileObj(FileHandle* h) : Obj(Type::File), handle(h) {}
    ~FileObj();
    FileHandle* handle;
};

// A built-in: args are evaluated (n of them), except for a special form,
// which the evaluator handles itself.
using BuiltinFn = Value (*)(Engine& engine, const Value* args, int n, void* data);
struct SubrObj : Obj
{
    SubrObj(QString n, BuiltinFn f, void* d, int mn, int mx, SpecialForm s)
        : Obj(Type::Subr), name(std::move(n)), fn(f), data(d), minArgs(mn), maxArgs(mx), special(s)
    {
    }
    QString name;
    BuiltinFn fn;
    void* data;
    int minArgs;
    int maxArgs; // -1: any number
    SpecialForm special;
};

// A function of a C-interface add-in: its owner (the library) and code. A
// call goes to the engine's host; a function whose library went away is
// marked removed and calling it is an error.
struct ExSubrObj : Obj
{
    ExSubrObj(QString n, void* o, int c) : Obj(Type::ExSubr), name(std::move(n)), owner(o), code(c) {}
    QString name;
    void* owner;
    int code;
    bool removed = false;
};

struct ErrorObj : Obj
{
    explicit ErrorObj(QString m) : Obj(Type::Error), message(std::move(m)) {}
    QString message;
};

// --- making and taking apart ------------------------------------------------
Value makeString(const QString& s);
Value cons(Value car, Value cdr);
Value makeName(Type type, std::int64_t first, std::int64_t second);
inline const Value& car(const Value& v)
{
    static const Value nil;
    return v.type() == Type::Cons ? v.as<ConsObj>()->car : nil;
}
inline const Value& cdr(const Value& v)
{
    static const Value nil;
    return v.type() == Type::Cons ? v.as<ConsObj>()->cdr : nil;
}
// Builds a list front to back.
class ListBuilder
{
public:
    void add(Value v);
    // The list, ending in tail (nil for a proper list).
    Value take(Value tail = Value());

private:
    Value m_head;
    ConsObj* m_last = nullptr;
};

// Structural equality (numbers of both kinds compare by value); fuzz
// compares reals within that distance. Throws on a structure nested too
// deeply to compare.
bool equal(const Value& a, const Value& b, double fuzz = 0.0);

} // namespace krlisp
