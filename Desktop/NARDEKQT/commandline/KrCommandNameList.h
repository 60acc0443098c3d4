#pragma once
// The names that Tab completes in the command line: the registered
// commands' local names, the aliases of the profile's "alias.xml" and the
// system variables, upper-cased and sorted, read once per process.
#include "KrString.h"
#include <QString>
#include <QStringList>
#include <cstdint>

class CKrCommandNameList
{
public:
    // The process-wide list.
    static CKrCommandNameList& Instance();

    // Reads the names (the alias folder's file is given for tests; empty
    // means the current profile's).
    void Load(const QString& aliasFolder = QString());
    bool IsLoaded() const { return m_loaded; }
    // The next name that begins with the (upper-cased) prefix: the first
    // after a new prefix, the following one for the text the previous call
    // gave; empty when nothing begins with it.
    CKrString NextCompletion(const CKrString& prefix);
    const QStringList& GetNames() const { return m_names; }
    // Forgets what was read (tests).
    void Reset();

    // The "alias" attributes of the "record" children of an alias file's
    // document element, upper-cased; nothing for a missing or broken file.
    static QStringList ReadAliasFile(const QString& path);

private:
    QStringList m_names;
    bool m_loaded = false;
    QStringList m_matches;
    std::uint32_t m_cycle = 0;
    CKrString m_lastCompletion;
};
