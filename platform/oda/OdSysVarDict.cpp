#include "OdSysVarDict.h"

ODKIT_DEFINE_MEMBERS(OdSysVarDictionary, OdRxDictionary, nullptr)

OdSysVarInfoPtr OdSysVarInfo::createObject(const OdString& name, Getter getter, Setter setter, bool readOnly)
{
    OdSysVarInfoPtr info = OdRxObjectImpl<OdSysVarInfo>::createObject();
    info->m_name = name;
    info->m_getter = std::move(getter);
    info->m_setter = std::move(setter);
    info->m_readOnly = readOnly;
    return info;
}

OdResBufPtr OdSysVarInfo::getValue(OdDbDatabase* db) const
{
    if (!m_getter)
        throw OdError(eNotApplicable, OdString("System variable %1 has no getter").arg(m_name));
    return m_getter(db);
}

void OdSysVarInfo::setValue(OdDbDatabase* db, const OdResBuf* value) const
{
    if (isReadOnly())
        throw OdError(eNotApplicable, OdString("System variable %1 is read-only").arg(m_name));
    m_setter(db, value);
}

OdSysVarInfoPtr OdSysVarDictionary::getInfo(const OdString& name) const
{
    OdRxObjectPtr entry = getAt(name);
    return OdSysVarInfoPtr(OdSysVarInfo::cast(entry.get()));
}

OdSysVarInfoPtr OdSysVarDictionary::putInfo(const OdString& name, const OdSysVarInfoPtr& info)
{
    if (info)
        info->m_name = name;
    OdRxObjectPtr previous = putAt(name, info);
    return OdSysVarInfoPtr(OdSysVarInfo::cast(previous.get()));
}

OdResBufPtr OdSysVarDictionary::getValue(OdDbDatabase* db, const OdString& name) const
{
    OdSysVarInfoPtr info = getInfo(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return info->getValue(db);
}

void OdSysVarDictionary::setValue(OdDbDatabase* db, const OdString& name, const OdResBuf* value) const
{
    OdSysVarInfoPtr info = getInfo(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    info->setValue(db, value);
}

OdSysVarDictionaryPtr odSysVarDictionary()
{
    static OdSysVarDictionary* const dictionary = new OdStaticRxObject<OdSysVarDictionary>();
    return OdSysVarDictionaryPtr(dictionary);
}
