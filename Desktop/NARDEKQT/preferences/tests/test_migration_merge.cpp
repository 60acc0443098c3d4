// Merges of alias, UI and workspace files during the migration.
#include "KrMigration.h"
#include "KrLogger.h"
#include "KrMigrationTestTree.h"
#include <QDomDocument>
#include <doctest/doctest.h>

namespace KrMigrationMergeTests {
using namespace KrMigrationTestTree;

// The earlier form of an alias file, with the root "aliasfile"; the merge writes its result under
// the root "aliases".
QByteArray aliasXml(const char* records)
{
    return QByteArray("<?xml version=\"1.0\"?><aliasfile>") + records + "</aliasfile>";
}

// A customization "model" that records what it was asked and behaves like a
// loader that renames a file it cannot read.
struct Recorder
{
    // Kept outside the merger and the documents, which hold only a reference to it; it has to
    // outlive both, so the test declares it before the context.
    QStringList loaded;
    // File names without their folder, because the bases are loaded from private copies whose
    // folder a test cannot foresee.
    QStringList overrideBases;
    QStringList applied;
};

class TestDocument : public CKrMigrationDocument
{
public:
    TestDocument(Recorder& r, QString path) : m_r(r), m_path(std::move(path)) {}
    // Writes the whole document as its overrides instead of a difference. A file with "user"
    // therefore travels through the override file into the target, which ends as "user". The base
    // is only noted by name, and the cast holds because TestMerger makes nothing but TestDocument
    // objects.
    bool WriteOverrides(const CKrMigrationDocument& base, const QString& file) override
    {
        m_r.overrideBases << QFileInfo(static_cast<const TestDocument&>(base).m_path).fileName();
        writeFile(file, readFile(m_path));
        return true;
    }
    // Takes the override file as the new content and drops what the document itself held; Save
    // then writes that content.
    bool ApplyOverrides(const QString& file) override
    {
        m_content = readFile(file);
        m_r.applied << m_path;
        return true;
    }
    bool Save(const QString& path) override
    {
        writeFile(path, m_content);
        return true;
    }

private:
    Recorder& m_r;
    QString m_path;
    QByteArray m_content;
};

class TestMerger : public CKrMigrationMerger
{
public:
    explicit TestMerger(Recorder& r) : m_r(r) {}
    // Leaves traces as a real loader may: an unreadable file is renamed to .error, and a readable
    // one gets a .bak beside it. If the migration loaded an earlier file in its own place, the
    // snapshot comparison would show either trace.
    std::unique_ptr<CKrMigrationDocument> Load(Kind, const QString& path) override
    {
        m_r.loaded << path;
        if (readFile(path).startsWith("bad")) {
            QFile::rename(path, path + QStringLiteral(".error"));
            return nullptr;
        }
        // Readers write their copies beside what they read.
        writeFile(path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".bak"), readFile(path));
        return std::make_unique<TestDocument>(m_r, path);
    }

private:
    Recorder& m_r;
};

TEST_CASE("migration merge: aliases")
{
    Tree tree;
    const QString source = tree.usedVersion(QStringLiteral("23.1.0")) + QStringLiteral("/Alias");
    const QString target = tree.root + QStringLiteral("/24.7.0.3/Alias");
    // Compared with alias.bak below, the user changed c from circle to copyclip, added n and
    // deleted d.
    writeFile(source + QStringLiteral("/alias.xml"),
              aliasXml("<record alias='l' command='line'/><record alias='c' command='copyclip'/>"
                       "<record alias='n' command='new'/>"));
    writeFile(source + QStringLiteral("/alias.bak"),
              aliasXml("<record alias='l' command='line'/><record alias='c' command='circle'/>"
                       "<record alias='d' command='dist'/>"));
    // The target still has d, adds z, and carries an extra attribute on l, so that each kind of
    // difference meets the merge once.
    writeFile(target + QStringLiteral("/alias.xml"),
              aliasXml("<record alias='l' command='line' extra='x'/><record alias='c' command='circle'/>"
                       "<record alias='d' command='dist'/><record alias='z' command='zoom'/>"));
    CKrMigration migration(tree.context());

    SUBCASE("the user's changes go over, what the user deleted stays")
    {
        const auto before = snapshot(source);
        REQUIRE(migration.MigrateAliasFolder(source, target));
        CHECK(snapshot(source) == before);
        QDomDocument document;
        REQUIRE(document.setContent(readFile(target + QStringLiteral("/alias.xml"))));
        const QDomElement root = document.documentElement();
        // The merged file is written in the newer form: another root name, and records with
        // nothing but alias and command, so the "extra" of l is gone.
        CHECK(root.tagName() == "aliases");
        QMap<QString, QString> records;
        for (QDomElement r = root.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            CHECK(r.tagName() == "record");
            CHECK(r.attributes().size() == 2);
            records.insert(r.attribute(QStringLiteral("alias")), r.attribute(QStringLiteral("command")));
        }
        // C takes the user's command and N is the user's addition. D stays because a deletion is
        // not carried over, Z stays because only the target knows it, and all texts are now in
        // upper case.
        const QMap<QString, QString> expected{{QStringLiteral("C"), QStringLiteral("COPYCLIP")},
                                              {QStringLiteral("D"), QStringLiteral("DIST")},
                                              {QStringLiteral("L"), QStringLiteral("LINE")},
                                              {QStringLiteral("N"), QStringLiteral("NEW")},
                                              {QStringLiteral("Z"), QStringLiteral("ZOOM")}};
        CHECK(records == expected);
        // The target's copies hold it as it was before the merge.
        CHECK(readFile(target + QStringLiteral("/alias.original")).contains("zoom"));
        // The lower-case "zoom" found above also shows that the copy is from before the merge,
        // which writes "ZOOM".
        CHECK_FALSE(readFile(target + QStringLiteral("/alias.original")).contains("copyclip"));
    }
    SUBCASE("a bad file names itself")
    {
        // The record tag is not closed, so the file cannot be parsed; the message must name the
        // earlier file and not the target.
        writeFile(source + QStringLiteral("/alias.xml"), "<aliasfile><record");
        CHECK_FALSE(migration.MigrateAliasFolder(source, target));
        CHECK(migration.GetErrorText() ==
              QStringLiteral("Alias: Xml Error\nLocation: ") + QDir::toNativeSeparators(source + QStringLiteral("/alias.xml")));
    }
    SUBCASE("a failure in a sub-folder fails the folder")
    {
        // The earlier "de.lang" is paired with the target's "de". The alias files at the top are
        // good, so the failure can only come from the sub-folder and must reach the caller.
        writeFile(source + QStringLiteral("/de.lang/alias.xml"), "broken");
        writeFile(source + QStringLiteral("/de.lang/alias.bak"), aliasXml(""));
        writeFile(target + QStringLiteral("/de/alias.xml"), aliasXml(""));
        CHECK_FALSE(migration.MigrateAliasFolder(source, target));
        CHECK(QString(migration.GetErrorText()).startsWith(QStringLiteral("Alias: Xml Error")));
    }
}

TEST_CASE("migration merge: UI files and workspaces through private copies")
{
    Tree tree;
    Recorder recorder;
    KrMigrationContext context = tree.context();
    // Set before a migration is built from the context. The merger holds a reference to recorder,
    // which is declared first and so is destroyed after it.
    context.hooks.merger = std::make_shared<TestMerger>(recorder);

    SUBCASE("workspace base: a legacy source merges against the current file, 2025 against .original")
    {
        for (const char* version : {"24.1.0", "2025.1.0"}) {
            CAPTURE(version);
            const QString earlier = tree.usedVersion(QLatin1String(version)) + QStringLiteral("/Workspace");
            // Newer than both sources, so the same target version serves each pass.
            const QString target = tree.root + QStringLiteral("/26.0.0/Workspace");
            writeFile(earlier + QStringLiteral("/Drafting.xml"), "user");
            writeFile(earlier + QStringLiteral("/Drafting.original"), "original");
            // Like Extra.xml, this file is missing in the target, yet it must not be copied; it is
            // the exception to the rule that missing workspaces go over.
            writeFile(earlier + QStringLiteral("/Designer-Planner.xml"), "planner");
            writeFile(earlier + QStringLiteral("/Extra.xml"), "extra");
            writeFile(target + QStringLiteral("/Drafting.xml"), "current");
            const auto before = snapshot(earlier);
            // Clears the lists in place: the merger keeps its reference to this very object, so a
            // new one under another name would not be filled.
            recorder = Recorder();
            CKrMigration migration(context);
            migration.SetSourceVersion(CKrString(QLatin1String(version)));
            REQUIRE(migration.MigrateWorkspaceFolder(earlier, target));
            // Only Drafting.xml exists on both sides and needs a merge; Extra.xml is copied
            // without a base being asked for.
            REQUIRE(recorder.overrideBases.size() == 1);
            // For 24.1.0 the base is a copy of the current version's file under the name
            // Drafting.NewOriginal; for 2025.1.0 it is the Drafting.original that lies beside the
            // earlier file.
            CHECK(recorder.overrideBases[0] ==
                  (QLatin1String(version) == QLatin1String("24.1.0") ? "Drafting.NewOriginal" : "Drafting.original"));
            CHECK(readFile(target + QStringLiteral("/Drafting.xml")) == "user");
            CHECK(readFile(target + QStringLiteral("/Extra.xml")) == "extra"); // copied: the target lacked it
            CHECK_FALSE(QFileInfo::exists(target + QStringLiteral("/Designer-Planner.xml")));
            // No loader wrote beside or renamed an earlier file.
            CHECK(snapshot(earlier) == before);
            // The next pass must start without the results of this one, above all without
            // Extra.xml, which is to be missing in the target again.
            QDir(target).removeRecursively();
        }
    }
    SUBCASE("a UI file the loader cannot read stops the migration; the earlier file stays in place")
    {
        const QString earlier = tree.usedVersion(QStringLiteral("23.1.0")) + QStringLiteral("/UI");
        const QString target = tree.root + QStringLiteral("/24.7.0.3/UI");
        // The text starts with "bad", which makes TestMerger rename what it was asked to load and
        // return no document.
        writeFile(earlier + QStringLiteral("/main.xml"), "bad content");
        writeFile(earlier + QStringLiteral("/main.original"), "base");
        writeFile(target + QStringLiteral("/main.xml"), "current");
        const auto before = snapshot(earlier);
        CKrMigration migration(context);
        CHECK_FALSE(migration.MigrateUiFolder(earlier, target));
        // The message gives the path of the earlier file, although the loader worked on a private
        // copy of it; that is the file the user can find and mend.
        CHECK(migration.GetErrorText() ==
              QStringLiteral("UI: Xml Error\nLocation: ") + QDir::toNativeSeparators(earlier + QStringLiteral("/main.xml")));
        // Fails if the rename to .error had hit the earlier main.xml itself.
        CHECK(snapshot(earlier) == before);
        CHECK(readFile(target + QStringLiteral("/main.xml")) == "current");
    }
}

TEST_CASE("migration merge: without a customization model the earlier file is copied, and the log says so")
{
    Tree tree;
    const KrMigrationContext context = tree.context(); // no merger
    // The log may hold lines of other tests, so the checks search it for whole lines with the full
    // paths of this temporary tree.
    const QString log = GetNewLogger().logFilePath(CKrString("vc_system_logfile.log"));
    const QString earlier = tree.usedVersion(QStringLiteral("23.1.0"));
    const QString current = tree.root + QStringLiteral("/24.7.0.3");
    // Builds the exact text expected in the log, with native separators as the message has them.
    // The three values go into one arg call, so a percent sign in a path cannot be taken for a
    // placeholder.
    const auto copiedLine = [](const char* what, const QString& from, const QString& to) {
        return QStringLiteral("%1 file \"%2\" copied over \"%3\", not merged")
            .arg(QLatin1String(what), QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    };

    SUBCASE("a workspace and a UI file that both versions have")
    {
        writeFile(earlier + QStringLiteral("/Workspace/Drafting.xml"), "user workspace");
        writeFile(earlier + QStringLiteral("/Workspace/Drafting.original"), "original");
        writeFile(current + QStringLiteral("/Workspace/Drafting.xml"), "current workspace");
        writeFile(earlier + QStringLiteral("/UI/main.xml"), "user ui");
        // The UI file has its base as .bak and the workspace as .original; with no model to
        // compare them, neither base has a say and the earlier file simply wins.
        writeFile(earlier + QStringLiteral("/UI/main.bak"), "base");
        writeFile(current + QStringLiteral("/UI/main.xml"), "current ui");
        const auto before = snapshot(earlier);
        CKrMigration migration(context);
        // The folder steps are called directly and not through Migrate, so the source version is
        // set by hand first.
        migration.SetSourceVersion(CKrString(QStringLiteral("23.1.0")));
        REQUIRE(migration.MigrateWorkspaceFolder(earlier + QStringLiteral("/Workspace"), current + QStringLiteral("/Workspace")));
        REQUIRE(migration.MigrateUiFolder(earlier + QStringLiteral("/UI"), current + QStringLiteral("/UI")));
        CHECK(readFile(current + QStringLiteral("/Workspace/Drafting.xml")) == "user workspace");
        CHECK(readFile(current + QStringLiteral("/UI/main.xml")) == "user ui");
        CHECK(snapshot(earlier) == before);
        const QString text = QString::fromUtf8(readFile(log));
        CHECK(text.contains(copiedLine("Workspace", earlier + QStringLiteral("/Workspace/Drafting.xml"),
                                       current + QStringLiteral("/Workspace/Drafting.xml"))));
        // The log entry is what tells the user that the current version's content was replaced and
        // not merged, so a silent copy would fail here.
        CHECK(text.contains(copiedLine("UI", earlier + QStringLiteral("/UI/main.xml"), current + QStringLiteral("/UI/main.xml"))));
    }
    SUBCASE("a file that cannot be copied fails with its path")
    {
        writeFile(earlier + QStringLiteral("/Workspace/Drafting.xml"), "user workspace");
        writeFile(earlier + QStringLiteral("/Workspace/Drafting.original"), "original");
        // Also creates the Workspace folder above it, so the copy fails because of the name that
        // is taken and not because the folder is missing.
        QDir().mkpath(current + QStringLiteral("/Workspace/Drafting.xml")); // a folder in the file's place
        CKrMigration migration(context);
        migration.SetSourceVersion(CKrString(QStringLiteral("23.1.0")));
        CHECK_FALSE(migration.MigrateWorkspaceFolder(earlier + QStringLiteral("/Workspace"), current + QStringLiteral("/Workspace")));
        // For a failed copy the location is the target path, where the obstacle lies; a file that
        // cannot be parsed is reported with its earlier path instead.
        CHECK(migration.GetErrorText() == QStringLiteral("Workspace: File not copied\nLocation: ") +
                                              QDir::toNativeSeparators(current + QStringLiteral("/Workspace/Drafting.xml")));
    }
}

} // namespace KrMigrationMergeTests
