/*
 * Keeps the process-wide dictionary of run-time classes and answers casts by walking parent links.
 * Registering, deleting and finding a class each take the same mutex, while walks over the parent
 * links take none. Classes are handed out as bare pointers that stay good until deleteOdRxClass.
 */
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include <QMutex>

namespace {
QHash<QString, OdRxClass*>& classDictionary()
{
    // Built on first use, so classes can be registered from static initialisers in any order.
    static QHash<QString, OdRxClass*> dict;
    return dict;
}
QMutex& classMutex()
{
    static QMutex m;
    return m;
}
} // namespace

OdRxClass::OdRxClass(const OdString& name, OdRxClass* parent, Constructor ctor, const OdString& appName)
    : m_name(name), m_parent(parent), m_ctor(ctor), m_appName(appName)
{
}

// A class counts as derived from itself; a null other gives false, because the loop ends before
// comparing null.
bool OdRxClass::isDerivedFrom(const OdRxClass* other) const
{
    for (const OdRxClass* c = this; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

OdRxObjectPtr OdRxClass::create() const
{
    if (!m_ctor)
        throw OdError(eNotApplicable, OdString("Class %1 has no constructor").arg(m_name));
    return m_ctor();
}

OdRxClass* OdRxObject::desc()
{
    // The root is not entered in the dictionary, so odrxFindClass does not find it by this route.
    static OdRxClass root(OdString("OdRxObject"), nullptr, nullptr, OdString());
    return &root;
}

OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent, OdRxClass::Constructor ctor,
                        const OdString& appName)
{
    // One lock spans the check and the insert, so two threads cannot both register a name.
    QMutexLocker lock(&classMutex());
    auto& dict = classDictionary();
    if (dict.contains(name))
        throw OdError(eAlreadyRegistered, OdString("Class %1 is already registered").arg(name));
    auto* cls = new OdRxClass(name, parent, ctor, appName);
    dict.insert(name, cls);
    return cls;
}

void deleteOdRxClass(OdRxClass* cls)
{
    QMutexLocker lock(&classMutex());
    auto& dict = classDictionary();
    // Compares the pointer too, so another class object with a registered name is refused.
    if (!cls || dict.value(cls->name()) != cls)
        throw OdError(eNotRegistered);
    dict.remove(cls->name());
    delete cls;
}

OdRxClass* odrxFindClass(const OdString& name)
{
    QMutexLocker lock(&classMutex());
    return classDictionary().value(name);
}
