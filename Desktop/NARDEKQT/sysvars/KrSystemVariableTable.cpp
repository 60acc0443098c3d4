#include "KrSystemVariableTable.h"
#include "KrString.h"
#include "KrSysVarCallbacks.h"
#include "KrSysVarInstall.h"
#include "KrSysVarRows.h"
#include "KrVariableBodies.h"
#include "OdSysVarDict.h"
#include <QHash>
#include <mutex>
#include <vector>

void RegisterSystemVariables()
{
    static std::once_flag bodies;
    std::call_once(bodies, [] { KrRegisterVariableBodies(); });

    OdRxDictionaryPtr dictionary;
    {
        const OdRxObjectPtr found = odrxSysRegistry()->getAt(OdString("ODDB_SYSVARDICT"));
        if (!found)
            throw OdError(eNotApplicable, OdString("The drawing kit has no variable dictionary"));
        dictionary = OdRxDictionaryPtr(OdRxDictionary::cast(found.get()));
        if (!dictionary)
            throw OdError_NotThatKindOfClass(found->isA(), OdRxDictionary::desc());
    }
    OdSysVarInfoPtr entry;
    InstallSysVar(true, dictionary, entry, CKrString(QStringLiteral("MENUNAME")), &SysVarGet_MENUNAME, nullptr);
    KrInstallSystemVariableRows(dictionary, entry);

    // RE_INIT is found only as "RE-INIT".
    entry = OdSysVarInfoPtr(OdSysVarInfo::cast(dictionary->remove(OdString("RE_INIT")).get()));
    if (entry) {
        entry->m_name = OdString("RE-INIT");
        dictionary->putAt(OdString("RE-INIT"), entry);
    }
    entry = OdSysVarInfoPtr(OdSysVarInfo::cast(dictionary->getAt(OdString("CTAB")).get()));
    if (entry)
        entry->m_mapper = &ConvertCTAB;
}

QStringList GetSystemVariableTableNames()
{
    QStringList names{QStringLiteral("MENUNAME")};
#define KR_SV_NAME(NAME, HOLDER, ACCESS) names << QStringLiteral(#NAME);
    KR_SYSTEM_VARIABLES(KR_SV_NAME)
#undef KR_SV_NAME
    names.replaceInStrings(QStringLiteral("RE_INIT"), QStringLiteral("RE-INIT"));
    return names;
}

bool IsSystemVariableReadOnly(const QString& key)
{
    if (key == QLatin1String("RE_INIT"))
        return false; // no key after the build
    return KrSystemVariableRowReadOnly(OdString(key == QLatin1String("RE-INIT") ? QStringLiteral("RE_INIT") : key));
}

namespace {
// The entries that this thread found by name, kept while the dictionary's
// entries stay as they were (its generation): a name asked again costs one
// look-up in this thread's own table, without the dictionary's lock, its
// rule for letter case or a reference counted per read (the table holds
// one). Names that find nothing are not kept, and the table starts afresh
// once it holds more names than the variables have spellings in practice.
// A table dropped while a read or write of this thread runs (a callback
// that changes the dictionary and asks again) is kept until the outermost
// one ends, so that no entry in use goes.
struct FoundEntries
{
    OdUInt64 generation = 0;
    bool filled = false;
    int depth = 0;
    QHash<QString, OdSysVarInfoPtr> entries;
    std::vector<QHash<QString, OdSysVarInfoPtr>> dropped;

    void drop()
    {
        if (depth > 1)
            dropped.push_back(std::move(entries));
        entries = QHash<QString, OdSysVarInfoPtr>();
    }
};

thread_local FoundEntries t_found;

// One read or write by name: finds the entry and keeps it alive until the
// end of the use.
class EntryUse
{
public:
    explicit EntryUse(const OdString& name) : m_info(find(name)) {}
    ~EntryUse()
    {
        if (--t_found.depth == 0)
            t_found.dropped.clear();
    }
    EntryUse(const EntryUse&) = delete;
    EntryUse& operator=(const EntryUse&) = delete;
    OdSysVarInfo* operator->() const { return m_info; }

private:
    static OdSysVarInfo* find(const OdString& name)
    {
        static OdSysVarDictionary* const dictionary = odSysVarDictionary().get();
        FoundEntries& found = t_found;
        ++found.depth;
        try {
            const OdUInt64 generation = dictionary->generation();
            if (!found.filled || found.generation != generation) {
                found.drop();
                found.generation = generation;
                found.filled = true;
            }
            const auto kept = found.entries.constFind(name);
            if (kept != found.entries.constEnd())
                return kept->get();
            OdSysVarInfoPtr info = dictionary->findInfo(name);
            if (!info)
                throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
            if (found.entries.size() >= 4096)
                found.drop();
            return found.entries.insert(name, info)->get();
        } catch (...) {
            if (--found.depth == 0)
                found.dropped.clear();
            throw;
        }
    }

    OdSysVarInfo* m_info;
};
} // namespace

OdResBufPtr KrGetSystemVariable(const OdString& name, OdDbDatabase* database, bool convert)
{
    const EntryUse info(name);
    OdResBufPtr value = info->getValue(database);
    if (convert && info->m_mapper && value)
        info->m_mapper(database, value.get(), 0);
    return value;
}

void KrSetSystemVariable(const OdString& name, OdDbDatabase* database, const OdResBuf* value, bool convert)
{
    const EntryUse info(name);
    if (convert && info->m_mapper && value && !info->isReadOnly()) {
        const OdResBufPtr copy = value->copyChain();
        info->m_mapper(database, copy.get(), 1);
        info->setValue(database, copy.get());
        return;
    }
    info->setValue(database, value);
}
