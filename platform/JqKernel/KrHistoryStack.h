#pragma once
// A named entry of a drawing's database history: a stack of opaque elements.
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
