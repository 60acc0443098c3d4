// Values: destruction without recursion, making, structural equality.
#include "KrLispValue.h"
#include "KrLispEngine.h"
#include <cmath>
#include <vector>

namespace krlisp {

namespace lispvalue_detail {
// Takes the object's heap-valued member out of the way; when it was the
// last reference, the object joins the pending list instead of being freed
// from within this frame.
void detach(Value& member, std::vector<Obj*>& pending) noexcept
{
    // obj() is null for nil, integers and reals, which own nothing on the heap.
    Obj* o = member.obj();
    if (!o)
        return;
    // A plain assignment would drop the count to 0 and call destroy from inside destroy. The count
    // goes 1, 2, back to 1 as member lets go, then 0, and the object waits in pending.
    if (o->refs == 1) {
        ++o->refs; // keeps it while member lets go
        member = Value();
        --o->refs;
        pending.push_back(o);
    } else {
        // Others still hold the object, so letting go cannot bring its count to 0.
        member = Value();
    }
}
} // namespace lispvalue_detail

void Value::destroy(Obj* first) noexcept
{
    // Objects in pending have a count of 0 and are freed by this loop alone, so a list of any
    // length or depth uses one stack frame of destroy.
    std::vector<Obj*> pending{first};
    while (!pending.empty()) {
        Obj* o = pending.back();
        pending.pop_back();
        // Obj has no virtual destructor, so each object must be deleted through its own type for
        // its members to be released.
        switch (o->type) {
        case Type::Cons: {
            auto* c = static_cast<ConsObj*>(o);
            lispvalue_detail::detach(c->car, pending);
            lispvalue_detail::detach(c->cdr, pending);
            // Both members are nil by now, so their destructors have nothing left to free.
            delete c;
            break;
        }
        case Type::Sym: {
            auto* s = static_cast<SymObj*>(o);
            lispvalue_detail::detach(s->value, pending);
            delete s;
            break;
        }
        case Type::Str: delete static_cast<StrObj*>(o); break;
        case Type::Ename:
        case Type::Pickset: delete static_cast<NameObj*>(o); break;
        case Type::File: delete static_cast<FileObj*>(o); break;
        case Type::Subr: delete static_cast<SubrObj*>(o); break;
        case Type::ExSubr: delete static_cast<ExSubrObj*>(o); break;
        case Type::Error: delete static_cast<ErrorObj*>(o); break;
        default: break;
        }
    }
}

bool Value::eq(const Value& other) const noexcept
{
    // An integer and a real are never eq, even when their values match: 2 and 2.0 differ here but
    // are equal under equal().
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Nil: return true;
    case Type::Int: return m_u.i == other.m_u.i;
    case Type::Real: return m_u.d == other.m_u.d;
    // Names of the same entity or selection set are the same object of the
    // drawing, however often they were handed out.
    case Type::Ename:
    case Type::Pickset: {
        const auto* a = static_cast<const NameObj*>(m_u.p);
        const auto* b = static_cast<const NameObj*>(other.m_u.p);
        return a == b || (a && b && a->words[0] == b->words[0] && a->words[1] == b->words[1]);
    }
    // Strings, lists and symbols compare by address, so two separately built lists (1) are not eq.
    default: return m_u.p == other.m_u.p;
    }
}

Value makeString(const QString& s) { return Value(new StrObj(s)); }
Value cons(Value car, Value cdr) { return Value(new ConsObj(std::move(car), std::move(cdr))); }
Value makeName(Type type, std::int64_t first, std::int64_t second)
{
    return Value(new NameObj(type, first, second));
}

void ListBuilder::add(Value v)
{
    auto* c = new ConsObj(std::move(v), Value());
    // m_head owns the chain and m_last merely points at its last cell, so appending takes the same
    // time at any length.
    if (m_last) {
        m_last->cdr = Value(c);
    } else {
        m_head = Value(c);
    }
    m_last = c;
}

Value ListBuilder::take(Value tail)
{
    // With nothing added the result is the tail itself, which makes "()" read as nil.
    if (!m_last)
        return tail;
    m_last->cdr = std::move(tail);
    // The builder is empty again after this and can start another list.
    m_last = nullptr;
    return std::move(m_head);
}

namespace lispvalue_detail {
bool equalAt(const Value& a0, const Value& b0, double fuzz, int depth)
{
    // Depth counts nesting through the car; the cdr is followed by the loop below, so long flat
    // lists do not come near the limit.
    if (depth > 10000)
        raise(QStringLiteral("structure too deep to compare"));
    Value a = a0, b = b0;
    for (;;) {
        if (a.isNumber() && b.isNumber()) {
            // Two integers must match exactly whatever the fuzz; it applies as soon as one side is
            // a real.
            if (a.type() == Type::Int && b.type() == Type::Int)
                return a.asInt() == b.asInt();
            return std::fabs(a.toDouble() - b.toDouble()) <= fuzz;
        }
        if (a.type() != b.type())
            return false;
        switch (a.type()) {
        case Type::Str: return a.as<StrObj>()->text == b.as<StrObj>()->text;
        case Type::Ename:
        case Type::Pickset:
            return a.as<NameObj>()->words[0] == b.as<NameObj>()->words[0] &&
                   a.as<NameObj>()->words[1] == b.as<NameObj>()->words[1];
        case Type::Error: return a.as<ErrorObj>()->message == b.as<ErrorObj>()->message;
        case Type::Cons:
            if (!equalAt(car(a), car(b), fuzz, depth + 1))
                return false;
            // The assignment copies the cdr before it releases the old cell, so the rest of the
            // list survives even if that cell is freed.
            a = cdr(a);
            b = cdr(b);
            continue;
        default: return a.eq(b);
        }
    }
}
} // namespace lispvalue_detail

bool equal(const Value& a, const Value& b, double fuzz) { return lispvalue_detail::equalAt(a, b, fuzz, 0); }

} // namespace krlisp
