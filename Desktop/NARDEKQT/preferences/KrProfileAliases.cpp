/*
 * Reads command aliases from XML files into two maps and resolves typed text through them. Keys
 * and values are stored in upper case and the typed text is raised to match, so case does not
 * matter. Categories are keyed by command, which lets the resolver look them up with the end of an
 * alias chain.
 */
#include "KrProfileAliases.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
// Writes the parsed document to the copy unless it exists; the copy appears
// complete or not at all. The attributes keep the order they were read in.
void aliasWriteBackup(const CKrXmlDocument& document, const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = KrWriteXml(document, 4);
    if (file.write(bytes) == bytes.size())
        file.commit();
}

QString aliasTrimmed(const QString& text, QChar c)
{
    int begin = 0, end = text.size();
    while (begin < end && text.at(begin) == c)
        ++begin;
    while (end > begin && text.at(end - 1) == c)
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

// Adds to the maps without clearing them; an alias already present takes the newer command. A file
// that cannot be read gives false and leaves the maps alone.
bool ReadAliasFile(const QString& path, KrAliasMaps& maps, const KrAliasReadOptions& options)
{
    CKrXmlDocument document;
    if (!KrReadXmlFile(path, document))
        return false;

    if (options.writeBackups) {
        const QFileInfo info(path);
        // Only the last suffix is dropped: "a.b.xml" gives "a.b.bak" and "a.b.original".
        const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        aliasWriteBackup(document, base + QLatin1String(".bak"));
        aliasWriteBackup(document, base + QLatin1String(".original"));
    }

    for (const CKrXmlElement* record : document.root->childElements(QStringLiteral("record"))) {
        const QString alias = record->attribute(QStringLiteral("alias"));
        const QString command = record->attribute(QStringLiteral("command"));
        const QString categories = record->attribute(QStringLiteral("categories"));
        if (options.readCategories && !categories.isEmpty())
            maps.categories.insert(command.toUpper(), categories.toUpper());
        maps.aliases.insert(alias.toUpper(), command.toUpper());
    }
    return true;
}

void LoadAliasFolder(const QString& folder, KrAliasMaps& maps, const KrAliasReadOptions& options)
{
    // Cleared before the folder is checked, so an empty or missing folder leaves no old aliases
    // behind.
    maps.aliases.clear();
    maps.categories.clear();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // The order decides conflicts: "B.xml" is read after "a.xml" and wins for an alias in both.
    const QStringList names =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        ReadAliasFile(QDir::toNativeSeparators(dir.filePath(name)), maps, options);
}

QString ResolveAliasText(const KrAliasMaps& maps, const QString& text, bool mechanicalProduct, bool mechanicalFeature)
{
    const QString s = aliasTrimmed(aliasTrimmed(text, QLatin1Char(' ')), QLatin1Char('\n')).toUpper();
    QString r = s;
    bool stepped = false;
    QSet<QString> seen{r};
    // With L to LINE and LINE to _LINE, "l" ends at "_LINE". An alias naming itself also counts as
    // a circle.
    for (auto it = maps.aliases.constFind(r); it != maps.aliases.cend(); it = maps.aliases.constFind(r)) {
        r = it.value();
        stepped = true;
        if (seen.contains(r))
            return text; // the chain runs in a circle
        seen.insert(r);
    }
    // Also applies to text that is itself a command and matched no alias.
    if (mechanicalProduct && !mechanicalFeature &&
        maps.categories.value(r) == QLatin1String("MECHANICAL"))
        return text;
    if (stepped)
        return r;
    // Reached only when no alias matched; this lookup takes a single step and does not follow a
    // chain.
    const auto underscored = maps.aliases.constFind(QLatin1Char('_') + s);
    return underscored != maps.aliases.cend() ? underscored.value() : text;
}
