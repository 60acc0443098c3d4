#pragma once
// The kernel's view of a settings store: groups and keys read and written as
// result buffers. Groups are "/"-separated paths; names compare ignoring case.
#include "KrString.h"
#include "OdResBuf.h"
#include <vector>

class CKrSettings
{
public:
    virtual ~CKrSettings() = default;

    // Child group of the current group.
    virtual bool ContainsGroup(const CKrString& path) = 0;
    virtual bool ContainsKey(const CKrString& group, const CKrString& key) = 0;
    // Direct child groups of the group, in name order.
    virtual std::vector<CKrString> GetChildGroups(const CKrString& group) = 0;
    // Every key below the group, sub-group keys as "child/key".
    virtual std::vector<CKrString> GetChildKeys(const CKrString& group) = 0;
    // 1 int, 2 64-bit integer, 3 double, 4 string, 5 byte array, 0 anything
    // else or missing.
    virtual int GetValueType(const CKrString& group, const CKrString& key) = 0;
    // The value typed by what is stored, or the default of the asked kind
    // (1 long, 2 64-bit, 3 real, 4 string, 5 binary chunk, else none).
    virtual OdResBufPtr GetValueAsResBuf(const CKrString& group, const CKrString& key, int kind) = 0;
    // Stores the buffer's value by its type class; a null buffer or an
    // unsupported class stores nothing.
    virtual void SetValueFromResBuf(const CKrString& group, const CKrString& key, OdResBufPtr buffer) = 0;
    virtual void Remove(const CKrString& group, const CKrString& key) = 0;
    virtual bool RemoveGroup(const CKrString& path) = 0;
    // True when the store holds no value at all.
    virtual bool IsEmpty() = 0;
    // ContainsGroup(name) inside the group.
    virtual bool ContainsGroupIn(const CKrString& group, const CKrString& name) = 0;
};
