/*
 * Finds the machine-wide list of override files, picks the files meant for one version and merges
 * their keys into a settings store. The folder gives the list path, the list gives file names, and
 * each of those files can then be applied in turn. Both kinds of file are opened through the same
 * ownership check. Failures are quiet for the caller: an empty path, an empty list or an unchanged
 * store, with a log entry only for an existing file that the check turns down.
 */
#include "KrProfileOverrides.h"
#include "KrLogger.h"
#include "KrSettings.h"
#include "KrSettingsStore.h"
#include "KrTrustedFile.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// Keys whose values are ";"-separated folder lists.
bool overridesIsPathListName(const QString& name)
{
    // The name is lowered before the lookup, so entries added here must be in lower case or they
    // will not match.
    static const QSet<QString> names = {
        QStringLiteral("support_paths"),       QStringLiteral("workspace_path"),
        QStringLiteral("drivers_path"),        QStringLiteral("drawings_paths"),
        QStringLiteral("menus_paths"),         QStringLiteral("printer_config_path"),
        QStringLiteral("printer_desc_path"),   QStringLiteral("color_book_path"),
        QStringLiteral("tool_palette_path"),   QStringLiteral("texture_map_path"),
        QStringLiteral("fonts_paths"),         QStringLiteral("printer_style_sheet_path"),
    };
    return names.contains(name.toLower());
}

// Searches depth first in document order and tests an element before its descendants. The tag must
// match in case; a null element means that none was found.
QDomElement overridesFirstElementNamed(const QDomNode& node, const QString& name)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement e = child.toElement();
        if (e.isNull())
            continue;
        if (e.tagName() == name)
            return e;
        const QDomElement found = overridesFirstElementNamed(e, name);
        if (!found.isNull())
            return found;
    }
    return QDomElement();
}

// Descends into "version" elements too, so a nested one is collected right after the one around
// it.
void overridesCollectVersions(const QDomNode& node, QList<QDomElement>& versions)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement e = child.toElement();
        if (e.isNull())
            continue;
        if (e.tagName() == QLatin1String("version"))
            versions.append(e);
        overridesCollectVersions(e, versions);
    }
}
// Opens a machine-wide file that no other user can have written; one that
// another could have is ignored, and the system log says why.
bool overridesOpenTrusted(QFile& file, QIODevice::OpenMode mode)
{
    QString why;
    if (KrTrustedFile::OpenMachineFile(file, mode, &why))
        return true;
    // A file that does not exist is the normal case and is not logged.
    if (file.exists())
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "ProfileOverrides", 0, 0,
               QStringLiteral("The profile overrides file \"%1\" is ignored: %2")
                   .arg(QDir::toNativeSeparators(file.fileName()), why));
    return false;
}
} // namespace

CKrString GetMachineProfileFolder(const CKrString& programName, const CKrString& manufacturer)
{
    QString base = qEnvironmentVariable("ALLUSERSPROFILE");
    if (base.isEmpty()) {
        QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
        if (dirs.isEmpty())
            dirs = QStringLiteral("/etc/xdg");
        // Empty parts are dropped, so ":/opt/xdg:/etc/xdg" gives "/opt/xdg", and ":" alone gives
        // an empty base, which the next test turns into an empty answer.
        base = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
    }
    if (base.isEmpty() || QDir::isRelativePath(base))
        return CKrString();
    // cleanPath drops a trailing separator first: base "/etc/xdg/", manufacturer "M" and program
    // "P" give "/etc/xdg/M/P".
    return CKrString(QDir::toNativeSeparators(QDir::cleanPath(base) + QLatin1Char('/') + QString(manufacturer) +
                                              QLatin1Char('/') + QString(programName)));
}

QString GetProfileOverridesListPath(const CKrString& programName, const CKrString& manufacturer)
{
    const QString folder = GetMachineProfileFolder(programName, manufacturer);
    // Without this test an empty folder would yield a path at the root of the file system.
    if (folder.isEmpty())
        return QString();
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String("profile_overrides") +
                                    QLatin1String(".xml"));
}

QStringList ReadProfileOverridesList(const QString& listFile, const CKrString& version)
{
    QStringList result;
    if (listFile.isEmpty() || !QFileInfo(listFile).isFile())
        return result;
    QFile file(listFile);
    if (!overridesOpenTrusted(file, QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QDomDocument document;
    if (!document.setContent(&file))
        return result;
    const QDomElement list = overridesFirstElementNamed(document, QStringLiteral("profileoverrides"));
    if (list.isNull())
        return result;
    QList<QDomElement> versions;
    overridesCollectVersions(list, versions);
    // Every matching entry counts, not just the best one: for version "12.0", entries with build
    // "*" and "12.0" both add their files. A file named in both appears twice in the result.
    for (const QDomElement& entry : versions) {
        const QString build = entry.attribute(QStringLiteral("build"));
        if (build != QLatin1String("*") && build.compare(QString(version), Qt::CaseInsensitive) != 0)
            continue;
        // Looks only at direct children of the version element. Unlike the "version" tag, the
        // "setting" tag and its type may be in any case.
        for (QDomElement setting = entry.firstChildElement(); !setting.isNull();
             setting = setting.nextSiblingElement()) {
            if (setting.tagName().compare(QLatin1String("setting"), Qt::CaseInsensitive) != 0 ||
                setting.attribute(QStringLiteral("type")).compare(QLatin1String("QString"), Qt::CaseInsensitive) != 0)
                continue;
            // The explicit replace is needed because fromNativeSeparators converts backslashes
            // only on Windows. "a\b" thus becomes "a/b" on every platform before the native form
            // is made.
            const QString value = QDir::toNativeSeparators(
                QDir::fromNativeSeparators(setting.attribute(QStringLiteral("value")).replace(QLatin1Char('\\'),
                                                                                             QLatin1Char('/'))));
            if (!value.isEmpty() && QFileInfo(value).isFile())
                result.append(value);
        }
    }
    return result;
}

void ApplyProfileOverrides(CKrSettings& store, const QString& overridesFile)
{
    QFile file(overridesFile);
    QSettings::SettingsMap map;
    // The map is read completely before the store is touched, so a file that fails to parse cannot
    // leave half of its keys behind.
    if (!overridesOpenTrusted(file, QIODevice::ReadOnly) || !KrReadXmlSettingsFile(file, map))
        return;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        if (parts.size() != 2)
            continue;
        const CKrString group(parts.at(0));
        const CKrString name(parts.at(1));
        QVariant value = it.value();
        // Only a string value is merged; a path-list key holding another type replaces the store's
        // value like an ordinary key.
        if (value.userType() == QMetaType::QString && overridesIsPathListName(parts.at(1))) {
            const QString current = store.GetStringValue(group, name);
            if (!current.isEmpty()) {
                QString merged = value.toString();
                const QStringList own = merged.split(QLatin1Char(';'));
                // The override "A;B" over the store's "B;C" gives "A;B;C", and applying it again
                // changes nothing. The comparison is exact, so "B/" counts as a folder other than
                // "B".
                for (const QString& part : current.split(QLatin1Char(';'))) {
                    if (!own.contains(part))
                        merged += QLatin1Char(';') + part;
                }
                value = merged;
            }
        }
        // Later files win: applied after another, a file replaces its plain values and puts its
        // own folders ahead in path lists.
        store.SetVariant(group, name, value);
    }
}
