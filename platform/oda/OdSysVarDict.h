#pragma once
// System variables by name: the entries of the kit's variable dictionary
// "ODDB_SYSVARDICT" and the dictionary itself.
#include "OdRxDictionary.h"
#include "OdResBuf.h"
#include <QVariant>
#include <functional>

class OdDbDatabase;

// One variable as the dictionary describes it. The class has no run-time
// class of its own; entries are OdRxObjectImpl<OdSysVarInfo> objects, and
// the program's variable objects derive from it.
class OdSysVarInfo : public OdRxObject
{
public:
    using Getter = std::function<OdResBufPtr(OdDbDatabase* db)>;
    using Setter = std::function<void(OdDbDatabase* db, const OdResBuf* value)>;
    // Rewrites a value in the buffer (for example an id into a name).
    using Mapper = std::function<void(OdDbDatabase* db, OdResBuf* value, int direction)>;

    Getter m_getter;
    Setter m_setter;
    Mapper m_mapper;
    OdString m_name;
    bool m_readOnly = false;
    QVariant m_data; // free for the installer

    static OdSmartPtr<OdSysVarInfo> createObject(const OdString& name, Getter getter, Setter setter = Setter(),
                                                 bool readOnly = false);
    // An entry without a setter is read-only as well.
    bool isReadOnly() const { return m_readOnly || !m_setter; }
    // Throws OdError(eNotApplicable) without a getter.
    OdResBufPtr getValue(OdDbDatabase* db) const;
    // Throws OdError(eNotApplicable) for a read-only entry.
    void setValue(OdDbDatabase* db, const OdResBuf* value) const;

    static OdSysVarInfo* cast(OdRxObject* p) { return dynamic_cast<OdSysVarInfo*>(p); }
};

using OdSysVarInfoPtr = OdSmartPtr<OdSysVarInfo>;

// Case-sensitive dictionary of OdSysVarInfo entries in insertion order.
class OdSysVarDictionary : public OdRxDictionary
{
    ODKIT_DECLARE_MEMBERS(OdSysVarDictionary)

    OdSysVarDictionary() : OdRxDictionary(true) {}

    // The entry of that exact name, or null (also for a foreign object).
    OdSysVarInfoPtr getInfo(const OdString& name) const;
    // Stores the entry; its name is set to the key. Answers the previous one.
    OdSysVarInfoPtr putInfo(const OdString& name, const OdSysVarInfoPtr& info);
    OdArray<OdString> names() const { return keys(); }

    // Reading and writing by name; an unknown name throws
    // OdError(eKeyNotFound), a read-only one on writing eNotApplicable.
    OdResBufPtr getValue(OdDbDatabase* db, const OdString& name) const;
    void setValue(OdDbDatabase* db, const OdString& name, const OdResBuf* value) const;
};

using OdSysVarDictionaryPtr = OdSmartPtr<OdSysVarDictionary>;

// The kit's variable dictionary; odInitialize registers it in the system
// registry as "ODDB_SYSVARDICT".
OdSysVarDictionaryPtr odSysVarDictionary();
