/*
 * Makes, links, reads and copies chained result buffers. The newRb overloads pass through make,
 * which fills a new buffer with a type code and a value; buffers of the usual size take their
 * memory from a small per-thread pool behind operator new. The getters look for their own kind in
 * the variant first, then convert or answer a default, so a mismatch of kinds is no error. The
 * chain walks follow m_next until it is null, so a chain must not lead back into itself.
 */
#include "OdResBuf.h"

OdRxClass* OdResBuf::desc()
{
    static OdRxClass cls(OdString("OdResBuf"), OdRxObject::desc(), nullptr, OdString());
    return &cls;
}

namespace {
// Freed buffers of the one size that newRb makes, reused by the same
// thread; any other size goes to the heap. A block freed on another thread
// than it was made on is simply kept there.
constexpr std::size_t kPooledSize = sizeof(OdRxObjectImpl<OdResBuf>);
constexpr int kPooledBlocks = 64;

// Holds raw memory, not live objects; the slots from count upwards are unset and must not be read.
struct BlockPool
{
    void* blocks[kPooledBlocks];
    int count = 0;
    ~BlockPool();
};
// Set when this thread's pool is gone (a buffer dropped later, at the
// thread's or the program's end, goes straight to the heap).
thread_local bool t_poolGone = false;
thread_local BlockPool t_pool;

BlockPool::~BlockPool()
{
    t_poolGone = true;
    while (count > 0)
        ::operator delete(blocks[--count]);
}
} // namespace

// Hands out the block freed last. t_poolGone is tested before t_pool, because the pool must not be
// touched once its destructor has run.
void* OdResBuf::operator new(std::size_t size)
{
    if (size == kPooledSize && !t_poolGone && t_pool.count > 0)
        return t_pool.blocks[--t_pool.count];
    return ::operator new(size);
}

void OdResBuf::operator delete(void* p, std::size_t size) noexcept
{
    // A null kept in the pool would later be handed out by operator new as if it were a block.
    if (!p)
        return;
    // With 64 blocks kept, the next one freed goes to the heap.
    if (size == kPooledSize && !t_poolGone && t_pool.count < kPooledBlocks) {
        t_pool.blocks[t_pool.count++] = p;
        return;
    }
    ::operator delete(p);
}

namespace {
template <class V>
OdResBufPtr make(int type, V v)
{
    auto rb = OdRxObjectImpl<OdResBuf>::createObject();
    rb->setRestype(type);
    rb->setValue(OdResBuf::Value(std::move(v)));
    return rb;
}
} // namespace

// The overloads differ in the kind they store, which make deduces from the argument: an OdInt16
// stays an OdInt16. The type code is not checked against that kind.
OdResBufPtr OdResBuf::newRb(int t) { return make(t, std::monostate{}); }
OdResBufPtr OdResBuf::newRb(int t, bool v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, OdInt16 v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, OdInt32 v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, OdInt64 v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, double v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, const OdString& v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, const OdGePoint3d& v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, const OdGePoint2d& v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, const QByteArray& v) { return make(t, v); }
OdResBufPtr OdResBuf::newRb(int t, const OdAdsName& v) { return make(t, v); }

// Answering rb lets calls run on: a->setNext(b)->setNext(c) links a, b and c. The link held before
// is dropped, and a null rb ends the chain here.
OdResBufPtr OdResBuf::setNext(const OdResBufPtr& rb)
{
    m_next = rb;
    return rb;
}

OdResBufPtr OdResBuf::last()
{
    OdResBuf* p = this;
    while (p->m_next)
        p = p->m_next.get();
    return OdResBufPtr(p);
}

int OdResBuf::chainLength() const
{
    int n = 0;
    for (const OdResBuf* p = this; p; p = p->m_next.get())
        ++n;
    return n;
}

// A number is true when its whole part is not zero, so 0.5 reads as false, as do text and points.
bool OdResBuf::getBool() const
{
    if (auto b = std::get_if<bool>(&m_value))
        return *b;
    return getInt64() != 0;
}

OdInt64 OdResBuf::getInt64() const
{
    return std::visit(
        [](const auto& v) -> OdInt64 {
            using V = std::decay_t<decltype(v)>;
            // A double is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
            if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V>)
                return OdInt64(v);
            else if constexpr (std::is_same_v<V, double>)
                return OdInt64(v);
            else
                return 0;
        },
        m_value);
}

double OdResBuf::getDouble() const
{
    if (auto d = std::get_if<double>(&m_value))
        return *d;
    // Integers beyond 2 to the power 53 may be rounded here.
    return double(getInt64());
}

OdString OdResBuf::getString() const
{
    if (auto s = std::get_if<OdString>(&m_value))
        return *s;
    return OdString();
}

OdGePoint3d OdResBuf::getPoint3d() const
{
    if (auto p = std::get_if<OdGePoint3d>(&m_value))
        return *p;
    if (auto p = std::get_if<OdGePoint2d>(&m_value))
        return OdGePoint3d(p->x, p->y, 0.0);
    return OdGePoint3d();
}

OdGePoint2d OdResBuf::getPoint2d() const
{
    if (auto p = std::get_if<OdGePoint2d>(&m_value))
        return *p;
    if (auto p = std::get_if<OdGePoint3d>(&m_value))
        return OdGePoint2d(p->x, p->y);
    return OdGePoint2d();
}

QByteArray OdResBuf::getBinaryChunk() const
{
    if (auto b = std::get_if<QByteArray>(&m_value))
        return *b;
    return QByteArray();
}

OdAdsName OdResBuf::getName() const
{
    if (auto n = std::get_if<OdAdsName>(&m_value))
        return *n;
    return OdAdsName();
}

// Starts at this buffer, not at the head of a longer chain it may belong to.
OdResBufPtr OdResBuf::copyChain() const
{
    OdResBufPtr head, tail;
    for (const OdResBuf* p = this; p; p = p->m_next.get()) {
        auto rb = OdRxObjectImpl<OdResBuf>::createObject();
        rb->m_type = p->m_type;
        rb->m_value = p->m_value;
        if (tail)
            tail->setNext(rb);
        else
            head = rb;
        tail = rb;
    }
    return head;
}
