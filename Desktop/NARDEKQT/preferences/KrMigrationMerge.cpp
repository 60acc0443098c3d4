// Three-way merges of customization files during the migration: the
// user's changes (the earlier file against its base copy) are applied to the
// current version's file. The earlier files are read from private copies,
// so that no loader can write or rename anything in the earlier version.
#include "KrLogger.h"
#include "KrMigration.h"
#include "KrProfileAliases.h"
#include "KrResources.h"
#include "KrXmlTree.h"
#include <QCoreApplication>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// cleanPath drops a doubled slash and "." or ".." parts, so "C:/a/" with "x.xml" gives one path,
// not "C:/a//x.xml".
QString mergeJoin(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder + QLatin1Char('/') + name));
}

// A missing folder gives an empty list, so the loops over it simply do nothing. The order is by
// name without regard to case, and the pattern also takes "X.XML".
QFileInfoList mergeXmlFilesOf(const QString& folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// "." and ".." must stay out: mergeFolder recurses into what is returned here and would otherwise
// walk into the folder itself and its parent.
QFileInfoList mergeSubFoldersOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

void mergeLog(const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrMigration", 0, 0, message);
}

// Goes through QSaveFile, so the old file stays whole until commit() replaces it; a failed or
// short write returns false without touching it. The map iterates in key order, which makes the
// records come out sorted by alias.
bool mergeWriteAliasFile(const QString& path, const QMap<QString, QString>& aliases)
{
    CKrXmlDocument document;
    CKrXmlElement& root = document.setRoot(QStringLiteral("aliases"));
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        CKrXmlElement& record = root.appendElement(QStringLiteral("record"));
        record.setAttribute(QStringLiteral("alias"), it.key());
        record.setAttribute(QStringLiteral("command"), it.value());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = KrWriteXml(document, 4);
    return file.write(bytes) == bytes.size() && file.commit();
}

// Merges an earlier version's folder into the current one: first the
// sub-folders that both have (a failure below is the folder's failure),
// then each XML file that both have, over the first base copy of it found
// with one of `baseSuffixes`; a file without a base copy is left alone.
bool mergeFolder(const QString& source, const QString& target, const QStringList& baseSuffixes,
                 const std::function<bool(const QString& user, const QString& base, const QString& target)>& merge)
{
    // Empty when the target folder does not exist; the sub-folder loop then skips every entry.
    const QString targetRoot = QFileInfo(target).canonicalFilePath();
    for (const QFileInfo& sub : mergeSubFoldersOf(source)) {
        // The sub-folder is matched by its name without the last extension, so a source folder
        // "en.old" goes with the target's "en". A name that starts with its only dot has an empty
        // base name and is skipped.
        const QString base = sub.completeBaseName();
        if (base.isEmpty() || targetRoot.isEmpty())
            continue;
        const QString targetSub = mergeJoin(targetRoot, base);
        // Only sub-folders the target has are entered; none is created here. The recursion ends at
        // the first failing merge, and what was merged before it stays merged.
        if (QFileInfo(targetSub).isDir() && !mergeFolder(sub.canonicalFilePath(), targetSub, baseSuffixes, merge))
            return false;
    }
    for (const QFileInfo& file : mergeXmlFilesOf(source)) {
        const QString targetFile = mergeJoin(target, file.fileName());
        if (!QFileInfo(targetFile).isFile())
            continue;
        QString base;
        // The suffix takes the place of ".xml": for "default.xml" and the suffixes ".bak",
        // ".original" the candidates are "default.bak" and then "default.original". The first that
        // exists wins, so the order of the caller's list decides.
        for (const QString& suffix : baseSuffixes) {
            const QString candidate = mergeJoin(source, file.completeBaseName() + suffix);
            if (QFileInfo(candidate).isFile()) {
                base = candidate;
                break;
            }
        }
        if (!base.isEmpty() && !merge(file.absoluteFilePath(), base, targetFile))
            return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Aliases

bool CKrMigration::MigrateAliasFolder(const QString& source, const QString& target)
{
    // ".bak" is preferred as the base here, while MigrateUiFolder prefers ".original". The lambda
    // also reorders the arguments, since mergeFolder hands over user, base, target and
    // MergeAliasFile takes target, user, base; all are strings, so the compiler would not notice a
    // mix-up.
    return mergeFolder(source, target, {QStringLiteral(".bak"), QStringLiteral(".original")},
                       [this](const QString& user, const QString& base, const QString& current) {
                           return MergeAliasFile(current, user, base);
                       });
}

// Starts from the target's aliases and lays over them those the user added or changed against the
// base. The target is written only after all three files were read, so a file that cannot be read
// leaves its aliases as they were. An alias missing from the user's file is not removed from the
// target.
bool CKrMigration::MergeAliasFile(const QString& target, const QString& user, const QString& base)
{
    // The earlier files are only read; reading the target leaves its copies
    // (as it was before the merge) for the next migration.
    KrAliasReadOptions readOnly;
    readOnly.writeBackups = false;
    KrAliasReadOptions withCopies;
    KrAliasMaps userMaps, baseMaps, targetMaps;
    if (!ReadAliasFile(user, userMaps, readOnly))
        return fail(KrMigrationTr("Alias: Xml Error\nLocation: %1").arg(QDir::toNativeSeparators(user)));
    if (!ReadAliasFile(base, baseMaps, readOnly))
        return fail(KrMigrationTr("Alias: Xml Error\nLocation: %1").arg(QDir::toNativeSeparators(base)));
    if (!ReadAliasFile(target, targetMaps, withCopies))
        return fail(KrMigrationTr("Alias: Xml Error\nLocation: %1").arg(QDir::toNativeSeparators(target)));

    QMap<QString, QString> merged = targetMaps.aliases;
    for (auto it = userMaps.aliases.cbegin(); it != userMaps.aliases.cend(); ++it) {
        // With C=CIRCLE in the base and C=COPY in the user's file, C=COPY goes into the target.
        // With L=LINE in both, nothing is inserted and the target's own L stays, whatever it
        // stands for.
        const auto inBase = baseMaps.aliases.constFind(it.key());
        if (inBase == baseMaps.aliases.cend() || inBase.value() != it.value())
            merged.insert(it.key(), it.value());
    }
    if (!mergeWriteAliasFile(target, merged))
        return fail(KrMigrationTr("Alias: File not written\nLocation: %1").arg(QDir::toNativeSeparators(target)));
    return true;
}

// ---------------------------------------------------------------------------
// UI files and workspaces

bool CKrMigration::mergeCustomization(CKrMigrationMerger::Kind kind, const QString& what, const QString& base,
                                      const QString& user, const QString& target)
{
    // Records the error text and returns false, so that "return xmlError(file)" both reports and
    // ends the merge. The path named is that of the real file, not of its temporary copy.
    const auto xmlError = [&](const QString& file) {
        return fail(KrMigrationTr("%1: Xml Error\nLocation: %2").arg(what, QDir::toNativeSeparators(file)));
    };
    CKrMigrationMerger* merger = m_context.hooks.merger.get();
    if (!merger) {
        // Nothing can read the file's overlay form: the earlier file replaces
        // the current one whole, as the later copy step does with UI files,
        // and the log says that it was not merged.
        if (!copyOver(user, target))
            return fail(KrMigrationTr("%1: File not copied\nLocation: %2").arg(what, QDir::toNativeSeparators(target)));
        mergeLog(QStringLiteral("%1 file \"%2\" copied over \"%3\", not merged: no customization model is installed")
                     .arg(what, QDir::toNativeSeparators(user), QDir::toNativeSeparators(target)));
        return true;
    }
    // An empty path means the copy could not be made; the loader is then not called, and the case
    // is reported like a file that does not load.
    const QString userCopy = temporaryCopy(user);
    std::unique_ptr<CKrMigrationDocument> userDocument = userCopy.isEmpty() ? nullptr : merger->Load(kind, userCopy);
    if (!userDocument)
        return xmlError(user);
    const QString baseCopy = temporaryCopy(base);
    std::unique_ptr<CKrMigrationDocument> baseDocument = baseCopy.isEmpty() ? nullptr : merger->Load(kind, baseCopy);
    if (!baseDocument)
        return xmlError(base);
    // The overrides hold what the user's document has different from the base document. Both must
    // be loaded by now, and the file is the only thing that carries the changes over to the
    // target.
    const QString overrides = temporaryFile(QFileInfo(user).completeBaseName() + QStringLiteral(".patch"));
    if (overrides.isEmpty() || !userDocument->WriteOverrides(*baseDocument, overrides))
        return fail(KrMigrationTr("%1: Overrides not written\nLocation: %2").arg(what, QDir::toNativeSeparators(user)));
    // The target is loaded from its own path, without a private copy, because it belongs to the
    // current version and is saved back there. The chain stops at the first failure, so a document
    // whose overrides did not apply is never saved.
    std::unique_ptr<CKrMigrationDocument> targetDocument = merger->Load(kind, target);
    const bool ok = targetDocument && targetDocument->ApplyOverrides(overrides) && targetDocument->Save(target);
    // Removed before the result is looked at, so that it goes after a failure too.
    QFile::remove(overrides);
    return ok ? true : xmlError(target);
}

bool CKrMigration::MergeUiFile(const QString& base, const QString& user, const QString& target)
{
    return mergeCustomization(CKrMigrationMerger::Kind::UiGroup, QStringLiteral("UI"), base, user, target);
}

bool CKrMigration::MergeWorkspaceFile(const QString& base, const QString& user, const QString& target)
{
    return mergeCustomization(CKrMigrationMerger::Kind::Workspace, QStringLiteral("Workspace"), base, user, target);
}

bool CKrMigration::MigrateUiFolder(const QString& source, const QString& target)
{
    // Here ".original" comes first and ".bak" is only the fallback. The lambda turns mergeFolder's
    // order user, base, target into MergeUiFile's base, user, target.
    return mergeFolder(source, target, {QStringLiteral(".original"), QStringLiteral(".bak")},
                       [this](const QString& user, const QString& base, const QString& current) {
                           return MergeUiFile(base, user, current);
                       });
}

bool CKrMigration::MigrateWorkspaceFolder(const QString& source, const QString& target)
{
    // Does not use mergeFolder, because workspaces follow other rules: a file the current version
    // lacks is copied instead of skipped, sub-folders are not entered, and a legacy source changes
    // the merge base.
    const bool legacy = IsLegacySourceVersion();
    const bool mechanical = (m_context.resources ? m_context.resources : &KrResourcesOrDefault())->featureMechanical();
    for (const QFileInfo& file : mergeXmlFilesOf(source)) {
        // The comparison is exact, including case; only this one workspace depends on the
        // mechanical feature, and without it the file is neither copied nor merged.
        if (file.fileName() == QLatin1String("Designer-Planner.xml") && !mechanical)
            continue;
        const QString targetFile = mergeJoin(target, file.fileName());
        // There is nothing to merge with, so the user's workspace goes over whole. The target
        // folder may be missing as well, hence the mkpath before the copy.
        if (!QFileInfo(targetFile).exists()) {
            QDir().mkpath(target);
            if (!copyOver(file.absoluteFilePath(), targetFile))
                return fail(KrMigrationTr("Workspace: File not copied\nLocation: %1").arg(QDir::toNativeSeparators(targetFile)));
            continue;
        }
        QString base = mergeJoin(source, file.completeBaseName() + QStringLiteral(".original"));
        if (QFileInfo(base).isFile()) {
            // From a legacy version the merge base is the current file, so
            // that the overrides carry every difference from the new one.
            if (legacy) {
                // Example: the user's file has a value 5 and the current file 3. The override is
                // then 5, and the target ends up with 5 even if the earlier ".original" also had
                // 5. QFile::copy does not overwrite, so the path must not exist yet.
                base = temporaryFile(file.completeBaseName() + QStringLiteral(".NewOriginal"));
                if (base.isEmpty() || !QFile::copy(targetFile, base))
                    return fail(KrMigrationTr("Workspace: File not copied\nLocation: %1").arg(QDir::toNativeSeparators(targetFile)));
            }
        } else {
            // The ".bak" copy serves as the base for a legacy source too. With neither copy there
            // is no telling what the user changed, so the current file stays as it is.
            base = mergeJoin(source, file.completeBaseName() + QStringLiteral(".bak"));
            if (!QFileInfo(base).isFile())
                continue;
        }
        const bool ok = MergeWorkspaceFile(base, file.absoluteFilePath(), targetFile);
        // The suffix test matters: for a legacy source the base can also be the earlier version's
        // own ".bak" file, which must not be deleted. Only the temporary copy made above has this
        // ending.
        if (legacy && base.endsWith(QLatin1String(".NewOriginal")))
            QFile::remove(base);
        if (!ok)
            return false;
    }
    return true;
}
