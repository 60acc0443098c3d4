#pragma once
// Intrusive reference-counted pointer over OdRxObject. Building a typed
// pointer from an object of another class throws OdError_NotThatKindOfClass.
#include "OdRxObject.h"

template <class T>
class OdSmartPtr
{
public:
    OdSmartPtr() = default;
    OdSmartPtr(std::nullptr_t) {}
    OdSmartPtr(T* p, OdRxObjMod) : m_p(p) {}
    OdSmartPtr(const T* p) : m_p(const_cast<T*>(p)) { if (m_p) m_p->addRef(); }
    OdSmartPtr(const OdSmartPtr& o) : m_p(o.m_p) { if (m_p) m_p->addRef(); }
    OdSmartPtr(OdSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    OdSmartPtr(const OdSmartPtr<U>& o) : m_p(o.get()) { if (m_p) m_p->addRef(); }
    // Checked down-cast from any run-time object.
    template <class U, class = std::enable_if_t<!std::is_convertible<U*, T*>::value>, class = void>
    explicit OdSmartPtr(const OdSmartPtr<U>& o) { assignChecked(o.get()); }
    ~OdSmartPtr() { if (m_p) m_p->release(); }

    OdSmartPtr& operator=(const OdSmartPtr& o)
    {
        OdSmartPtr tmp(o);
        std::swap(m_p, tmp.m_p);
        return *this;
    }
    OdSmartPtr& operator=(OdSmartPtr&& o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    // Takes a reference to any object, checking its class.
    static OdSmartPtr checked(OdRxObject* p)
    {
        OdSmartPtr r;
        r.assignChecked(p);
        return r;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    bool isNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }
    void release() { if (m_p) { m_p->release(); m_p = nullptr; } }
    // Gives up ownership without releasing.
    T* detach() { T* p = m_p; m_p = nullptr; return p; }
    bool operator==(const OdSmartPtr& o) const { return m_p == o.m_p; }
    bool operator!=(const OdSmartPtr& o) const { return m_p != o.m_p; }
    bool operator==(std::nullptr_t) const { return m_p == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_p != nullptr; }

private:
    void assignChecked(OdRxObject* p)
    {
        if (p && !p->isKindOf(T::desc()))
            throw OdError_NotThatKindOfClass(p->isA(), T::desc());
        T* t = static_cast<T*>(p);
        if (t)
            t->addRef();
        if (m_p)
            m_p->release();
        m_p = t;
    }
    T* m_p = nullptr;
};

// Heap object whose life follows its reference count.
template <class T>
class OdRxObjectImpl : public T
{
public:
    using T::T;
    template <class... A>
    static OdSmartPtr<T> createObject(A&&... args)
    {
        // The new object starts with no references; the pointer takes the first.
        return OdSmartPtr<T>(static_cast<const T*>(new OdRxObjectImpl<T>(std::forward<A>(args)...)));
    }
};

// Object embedded by value (a member or a static): counting does nothing.
template <class T>
class OdStaticRxObject : public T
{
public:
    using T::T;
    void addRef() override {}
    void release() override {}
};
