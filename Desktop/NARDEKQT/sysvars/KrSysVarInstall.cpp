/*
 * Makes a variable's name in the dictionary lead to the program's callbacks. Both installers leave
 * the entry in the caller's reference, and the replacing one ends in the plain one once the old
 * entry is out. Each install clears the conversion callback, so CTAB's has to be attached
 * afterwards, on every build.
 */
#include "KrSysVarInstall.h"
#include "OdDbDatabase.h"
#include <new>

OdSysVarInfoPtr CreateSysVarInfo()
{
    return OdRxObjectImpl<OdSysVarInfo>::createObject();
}

void InstallSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdSysVarInfoPtr& entry, const CKrString& name,
                   KrSysVarGetter getter, KrSysVarSetter setter)
{
    if (!dictionary)
        throw OdError(eNullPtr, OdString("No variable dictionary to install %1 in").arg(name.toOdString()));
    const OdString key = name.toOdString();
    {
        const OdRxObjectPtr found = dictionary->getAt(key);
        // The cast gives null for an object of another class, which then takes the same path as a
        // missing name.
        entry = OdSysVarInfoPtr(OdSysVarInfo::cast(found.get()));
    }
    if (!entry) {
        entry = CreateSysVarInfo();
        entry->m_name = key;
        dictionary->putAt(key, entry); // gives back what the key held: nothing, or a foreign object
    }
    entry->m_mapper = nullptr;
    entry->m_getter = getter;
    entry->m_readOnly = readOnly;
    // A guarded variable arrives here as read-only; installRow puts its setter back after this
    // call.
    if (readOnly)
        entry->m_setter = nullptr;
    else
        entry->m_setter = setter;
}

void ReplaceSdkSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdSysVarInfoPtr& entry, const CKrString& name,
                      CKrSavedSdkSysVar* saved, KrSysVarGetter getter, KrSysVarSetter setter)
{
    if (!dictionary)
        throw OdError(eNullPtr, OdString("No variable dictionary to install %1 in").arg(name.toOdString()));
    const OdString key = name.toOdString();
    {
        const OdRxObjectPtr found = dictionary->getAt(key);
        entry = OdSysVarInfoPtr(OdSysVarInfo::cast(found.get()));
    }
    if (entry) {
        // Null when the getter is empty or is not a plain function pointer of this type; such an
        // entry counts as the kit's and is saved.
        const KrSysVarGetter* own = entry->m_getter.target<KrSysVarGetter>();
        const bool program = own && *own == getter;
        if (saved && !program) {
            saved->getter = entry->m_getter;
            saved->setter = entry->m_setter;
        }
        // With the name gone, InstallSysVar makes a new entry instead of rewriting the kit's
        // object.
        dictionary->remove(key);
    }
    InstallSysVar(readOnly, dictionary, entry, name, getter, setter);
}

void ConvertCTAB(OdDbDatabase* database, OdResBuf* value, int direction)
{
    if (!database)
        throw OdError(eNotApplicable, OdString("CTAB needs a drawing"));
    map_type_DICT_ITEM_ID(database->getLayoutDictionaryId(), value, direction, nullptr);
}
