/*
 * The free functions write and read single files and settings maps, and snapshot reduces a folder
 * to a map that can be compared before and after a run. Tree builds the folders: its constructor
 * writes the default files, usedVersion adds version folders, and context describes the result to
 * the migration code. OptionsScope sets the process-wide options for as long as it lives. A
 * context points into its Tree, so the Tree has to outlive it.
 */
#pragma once
// A user data root with version folders and default files in a temporary
// folder, for the migration tests.
#include "KrMigration.h"
#include "KrProfilePatch.h"
#include "KrResources.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace KrMigrationTestTree {

// Makes missing parent folders first, and replaces an existing file. The content is flushed when
// the QFile goes out of scope, so it can be read once this returns.
inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test that cares about the difference must
    // check that it exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeSettings(const QString& path, const QSettings::SettingsMap& map)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    REQUIRE(KrWriteSettingsMapFile(path, map));
}

inline QSettings::SettingsMap readSettings(const QString& path)
{
    QSettings::SettingsMap map;
    // The result is not checked: an unreadable file does not fail the test here.
    KrReadSettingsMapFile(path, map);
    return map;
}

// Every file below a folder with a digest of its content.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so snapshots of two folders with the same files compare
        // equal. Hidden files count; empty folders leave no trace.
        files.insert(QDir(folder).relativeFilePath(path), QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1));
    }
    return files;
}

// Answers the overridden questions from public fields, which a test can change at any time, even
// after the context has been made.
class TestResources : public CKrResourcesImpl
{
public:
    TestResources() : CKrResourcesImpl(CKrString(), false) {}
    CKrString appProgramNamePretty() const override { return pretty; }
    QStringList migrationVersions() const override { return releases; }
    bool featureMechanical() const override { return mechanical; }
    CKrString pretty = CKrString(QStringLiteral("Velm CAD 2021"));
    QStringList releases;
    bool mechanical = false;
};

struct Tree
{
    QTemporaryDir dir;
    QString root;
    QString defaults;
    TestResources resources;

    explicit Tree(const QString& version = QStringLiteral("24.7.0.3"))
    {
        REQUIRE(dir.isValid());
        root = dir.filePath(QStringLiteral("data"));
        // Lies beside the root, not in it, so a snapshot of the root leaves the default files out.
        defaults = dir.filePath(QStringLiteral("Default Files"));
        QDir().mkpath(root);
        writeSettings(defaults + QStringLiteral("/version.xml"), {{QStringLiteral("Product/version"), version}});
    }

    // A version folder that counts as used, with its fixed profile naming
    // the current profile.
    QString usedVersion(const QString& name, const QString& currentProfile = QStringLiteral("Work"))
    {
        // For the name "24.6" this writes root/24.6/Profiles/profile_fixed.xml and its copy; the
        // path returned is root/24.6, without Profiles.
        const QString profiles = root + QLatin1Char('/') + name + QStringLiteral("/Profiles");
        writeSettings(profiles + QStringLiteral("/profile_fixed.xml"),
                      {{QStringLiteral("variables/CPROFILE"), currentProfile}});
        writeSettings(profiles + QStringLiteral("/profile_fixed_copy.xml"), {});
        return root + QLatin1Char('/') + name;
    }

    KrMigrationContext context(const QString& version = QStringLiteral("24.7.0.3"))
    {
        KrMigrationContext c;
        c.userDataRoot = root;
        // Only named, not made; a test that needs the current folder to exist creates it, for
        // example with usedVersion.
        c.currentFolder = root + QLatin1Char('/') + version;
        c.defaultFiles = defaults;
        c.version = version;
        c.resources = &resources;
        // copyTree is static and the lambda captures nothing, so this hook does not depend on the
        // Tree.
        c.hooks.copyFolderRecursive = [](const QString& from, const QString& to) { copyTree(from, to); };
        return c;
    }

    static void copyTree(const QString& from, const QString& to)
    {
        // Without QDir::Hidden, hidden files are passed over, unlike in snapshot. Folders are made
        // only for the files in them, so empty ones are not carried over.
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
            // A file already at the target is kept, so a copy fills gaps and overwrites nothing.
            if (!QFileInfo::exists(target)) {
                QDir().mkpath(QFileInfo(target).absolutePath());
                QFile::copy(path, target);
            }
        }
    }
};

// The process-wide options for one test.
struct OptionsScope
{
    explicit OptionsScope(const CKrMigrationOptions& options) { SetMigrationOptions(options); }
    // Goes back to default-constructed options, not to those set before, so an inner scope also
    // ends the effect of an outer one.
    ~OptionsScope() { SetMigrationOptions(CKrMigrationOptions()); }
};

inline CKrMigrationOptions optionsFrom(const QString& source)
{
    // Starts from the default options and changes the source version alone.
    CKrMigrationOptions options = KrDefaultMigrationOptions();
    options.SourceVersion = source;
    return options;
}

} // namespace KrMigrationTestTree
