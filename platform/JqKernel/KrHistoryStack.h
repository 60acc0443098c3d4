#pragma once
// The history of a drawing database: named stacks that remember state of
// the drawing across commands (previous coordinate systems, reference-edit
// state, file-search results and others).
#include "KrString.h"
#include <cstddef>
#include <vector>

// A named entry of a drawing's database history: a stack of opaque
// elements. Whether the stack owns its elements is the stack's class's
// business.
class CKrHistoryStack
{
public:
    virtual ~CKrHistoryStack() = default;
    virtual bool IsEmpty() const = 0;
    // The top element, or null when the stack is empty.
    virtual void* Top() = 0;
    virtual void Pop() = 0;
    virtual void Push(void* element) = 0;
    virtual int Size() const = 0;
};

// A stack of elements that belong to whoever pushed them.
class CKrHistoryStackImpl : public CKrHistoryStack
{
public:
    bool IsEmpty() const override { return m_items.empty(); }
    void* Top() override { return m_items.empty() ? nullptr : m_items.back(); }
    // Popping an empty stack does nothing.
    void Pop() override
    {
        if (!m_items.empty())
            m_items.pop_back();
    }
    void Push(void* element) override { m_items.push_back(element); }
    int Size() const override { return int(m_items.size()); }

private:
    std::vector<void*> m_items;
};

// The history stacks of one database by name (letter case counts). The
// database destroys its history with every stack registered at that time;
// nothing else deletes a history through this interface.
class CKrDatabaseHistory
{
public:
    // The stack registered under exactly that name, or null.
    virtual CKrHistoryStack* GetHistory(const CKrString& name) const = 0;
    // Registers the stack under the name; the history owns it from then on.
    // A stack registered before under the name is dropped from the history
    // without being deleted: whoever replaces it keeps it.
    virtual void SetHistory(const CKrString& name, CKrHistoryStack* stack) = 0;

protected:
    ~CKrDatabaseHistory() = default;
};
