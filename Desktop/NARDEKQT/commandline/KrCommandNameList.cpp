/*
 * Gathers the names of registered commands, the profile's aliases and the system variables into
 * one sorted, upper-case list, and steps through those that start with a given text. Load has to
 * run first, since NextCompletion searches only what it gathered. The last result is remembered,
 * so handing it back moves on to the next match.
 */
#include "KrCommandNameList.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "OdEdCommandStack.h"
#include "OdRxDictionary.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <algorithm>
#include <exception>

CKrCommandNameList& CKrCommandNameList::Instance()
{
    static CKrCommandNameList list;
    return list;
}

void CKrCommandNameList::Reset()
{
    *this = CKrCommandNameList();
}

// A file that cannot be opened or parsed gives an empty list, so Load carries on with its other
// sources.
QStringList CKrCommandNameList::ReadAliasFile(const QString& path)
{
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QDomDocument document;
    if (!document.setContent(&file, true))
        return names;
    for (QDomElement record = document.documentElement().firstChildElement(QStringLiteral("record"));
         !record.isNull(); record = record.nextSiblingElement(QStringLiteral("record")))
        names.append(record.attribute(QStringLiteral("alias")).toUpper());
    return names;
}

namespace {
QString nameListAliasFolder()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return QString();
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        return files ? QString(files->GetAliasPath()) : QString();
    } catch (const std::exception&) {
        return QString(); // no profiles
    }
}
} // namespace

void CKrCommandNameList::Load(const QString& aliasFolder)
{
    // Cleared first so that loading again does not double the names.
    m_names.clear();
    if (const OdEdCommandStackPtr stack = odedRegCmds())
        for (const OdEdCommandPtr& command : stack->commands())
            if (command)
                m_names.append(QString(command->localName()).toUpper());
    const QString folder = aliasFolder.isEmpty() ? nameListAliasFolder() : aliasFolder;
    if (!folder.isEmpty())
        m_names += ReadAliasFile(QDir::toNativeSeparators(folder + QDir::separator() + QStringLiteral("alias.xml")));
    if (const OdRxObjectPtr found = odrxSysRegistry()->getAt(OdString("ODDB_SYSVARDICT")))
        if (auto* dictionary = OdRxDictionary::cast(found.get()))
            for (OdUInt32 i = 0; i < dictionary->numEntries(); ++i)
                m_names.append(QString(dictionary->keyAt(i)).toUpper());
    // The sources were appended one after another; sorting merges them into the order in which
    // completions are offered.
    std::sort(m_names.begin(), m_names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    m_loaded = true;
}

CKrString CKrCommandNameList::NextCompletion(const CKrString& prefix)
{
    // With LINE and LINETYPE loaded, LI starts a new search and gives LINE; passing LINE back
    // gives LINETYPE, then LINE again. Matching is case-sensitive against upper-case names, so the
    // prefix must be upper-case too.
    if (prefix != m_lastCompletion) {
        m_matches.clear();
        for (const QString& name : m_names)
            if (prefix.isEmpty() || name.startsWith(prefix))
                m_matches.append(name);
        m_cycle = 0;
    } else {
        ++m_cycle;
    }
    // The modulo wraps past the last match; the empty check keeps it from dividing by zero.
    m_lastCompletion = m_matches.isEmpty() ? CKrString() : CKrString(m_matches.at(int(m_cycle % m_matches.size())));
    return m_lastCompletion;
}
