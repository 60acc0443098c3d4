// CUI files and a CUIX archive's workspace root: partial files are loaded,
// menu groups become groups and workspaces workspace files; damaged and
// foreign input is refused with a message and changes no file.
#include "KrMainFrameStub.h"
#include "KrUIImportTestWorld.h"
#include "KrZip.h"

namespace {
// Builds CUI texts, partial XML groups and archives in a temporary folder, feeds them to ImportCUI
// and ExtractCuix, and checks the result in memory and on disk. The world ties this together: its
// constructor puts the frame into the services and the folders into the profile, which has to be
// done before an import starts. A case then writes its input, sets the answer for a question box
// if one is expected, imports, and reads groups, workspaces and the recorded boxes. Calling
// SaveXMLFile afterwards shows what an import left to be written.
class UICuiFrame : public CKrMainFrameStub
{
public:
    QString GetWindowTitle() const override { return QStringLiteral("velmc"); }
};

// Both values go in by one two-argument arg() call, so a percent sign in the first is not taken
// for a placeholder by the second. They are inserted without XML escaping: callers pass text that
// is valid as element content.
QByteArray cuiDocument(const QString& partial, const QString& workspace = QStringLiteral("Drafting"))
{
    // An XML declaration has to be the very first characters of a document, so the raw string
    // starts with it right after the parenthesis.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<CustSection>
  <CommonItems><PartialMenuFile>%1</PartialMenuFile></CommonItems>
  <MenuGroup Name="GROUPA">
    <MacroGroup Name="Macros">
      <MenuMacro UID="MM_LINE"><Macro type="Any"><Name>Line</Name><Command>^C^C_line</Command></Macro></MenuMacro>
    </MacroGroup>
  </MenuGroup>
  <MenuGroup Name="GROUPB"/>
  <Workspace><Name>%2</Name></Workspace>
</CustSection>
)")
        .arg(partial, workspace)
        .toUtf8();
}

// The id ends in 01 for PART and in 02 for every other name. Two further names in one world would
// therefore share an id; give a new name its own ending first.
QByteArray partialGroup(const QString& name)
{
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><ui><group name='%1' "
                          "id='{00000000-0000-4000-8000-0000000000%2}'><menus/></group></ui>")
        .arg(name, name == QLatin1String("PART") ? QStringLiteral("01") : QStringLiteral("02"))
        .toUtf8();
}

// Writes the entries in the order given and under exactly the names given, so a case can ask for a
// name such as "../evil.cui". Returns the path, so the call can stand where a file path is needed.
QString makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    CKrZipWriter writer(path);
    REQUIRE(writer.IsOpen());
    for (const auto& entry : entries)
        REQUIRE(writer.AddFile(entry.first, entry.second));
    // A zip archive has its directory of entries at the end, so the file is complete only once
    // this succeeded.
    REQUIRE(writer.Close());
    return path;
}

// A world with a main window, a workspace folder and a temporary folder.
struct UICuiWorld : UIImportWorld
{
    // The services hold the address of this member, so it has to live as long as imports run in
    // this world.
    UICuiFrame frame;
    UICuiWorld()
    {
        services.frame = &frame;
        QDir(dir.path()).mkpath(QStringLiteral("ws"));
        QDir(dir.path()).mkpath(QStringLiteral("temp"));
        profile.importFiles.workspaces = KrPathList{CKrString(path(QStringLiteral("ws")) + QLatin1Char('/'))};
        profile.importFiles.temp = CKrString(path(QStringLiteral("temp")) + QLatin1Char('/'));
    }
    QStringList groupNames() const
    {
        QStringList names;
        // The iterator belongs to the caller; the unique_ptr deletes it. Nothing is sorted here,
        // and the lists the cases compare with are alphabetical, so GetGroups has to deliver that
        // order.
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui->GetGroups());
        for (; !it->IsDone(); it->Next())
            names << it->Current()->GetName();
        return names;
    }
};
} // namespace

TEST_CASE("a CUIX archive's workspace root loads its partial file, adds its groups and creates its workspace")
{
    UICuiWorld world;
    // The root names its partial file as plain "part.xml", which is looked up in the archive's own
    // folder, hence cust/ and not the world's top folder.
    world.write(QStringLiteral("cust/part.xml"), partialGroup(QStringLiteral("PART")));
    const QString archive = makeArchive(world.path(QStringLiteral("cust/custom.cuix")),
                                        {{QStringLiteral("WorkspaceRoot.cui"), cuiDocument(QStringLiteral("part.xml"))},
                                         {QStringLiteral("../evil.cui"), "<CustSection/>"},
                                         {QStringLiteral("other.cui"), "<CustSection/>"}});
    REQUIRE(world.ui->ExtractCuix(CKrString(archive)));
    CHECK(world.groupNames() == QStringList{"GROUPA", "GROUPB", "PART"});
    // The groups report a root file beside the archive although none exists on disk. The name
    // comes with native separators, so the expected path is converted before comparing.
    const QString root = QDir::toNativeSeparators(world.path(QStringLiteral("cust/WorkspaceRoot.cui")));
    CHECK(world.ui->GetGroup(CKrString(QStringLiteral("GROUPA")))->GetFileName() == root);
    CHECK(world.ui->GetGroup(CKrString(QStringLiteral("GROUPB")))->GetFileName() == root);
    CHECK(world.ui->GetGroup(CKrString(QStringLiteral("GROUPA")))
              ->GetItemDefinitions()
              ->Find(CKrString(QStringLiteral("MM_LINE"))));
    CKrUIWorkspace* drafting = world.ui->GetWorkspace(CKrString(QStringLiteral("Drafting")));
    REQUIRE(drafting);
    const QString workspaceFile = world.path(QStringLiteral("ws/Drafting.xml"));
    CHECK(QDir::fromNativeSeparators(drafting->GetFileName()) == workspaceFile);
    // Nothing of the archive was written: not in the temporary folder, not
    // beside the archive, not above it.
    CHECK(QDir(world.path(QStringLiteral("temp"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // From cust/ as well as from temp/ the entry "../evil.cui" would land in the world's top
    // folder, so this one path covers both places.
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("evil.cui"))));
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("cust/other.cui"))));
    CHECK(world.boxes.isEmpty());
    // The next save writes the workspace file, and the groups beside the
    // root file as XML, never over a CUI file.
    CHECK_FALSE(QFileInfo::exists(workspaceFile));
    world.ui->SaveXMLFile();
    CHECK(QFileInfo::exists(workspaceFile));
    CHECK(QFileInfo::exists(world.path(QStringLiteral("cust/WorkspaceRoot.xml"))));
    CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("cust/WorkspaceRoot.cui"))));

    // A root of another letter case or in a folder of the archive is none.
    for (const char* name : {"workspaceroot.cui", "sub/WorkspaceRoot.cui"}) {
        CAPTURE(name);
        UICuiWorld other;
        other.write(QStringLiteral("part.xml"), partialGroup(QStringLiteral("PART")));
        const QString wrong = makeArchive(other.path(QStringLiteral("wrong.cuix")),
                                          {{QString::fromLatin1(name), cuiDocument(QStringLiteral("part.xml"))}});
        // True does not mean that something was imported: an archive without a usable root also
        // gives true, and only the empty group list shows it.
        CHECK(other.ui->ExtractCuix(CKrString(wrong)));
        CHECK(other.groupNames().isEmpty());
        CHECK(other.ui->GetWorkspace(CKrString(QStringLiteral("Drafting"))) == nullptr);
    }
}

TEST_CASE("damaged and foreign CUI input is refused with a message and changes no file")
{
    const QByteArray good = cuiDocument(QStringLiteral("part.xml"));
    const struct
    {
        // Not just a label: the loop takes every text that starts with "a workspace" as a case in
        // which the groups still arrive. Word new cases accordingly.
        const char* what;
        std::function<QString(UICuiWorld&)> make; // the file to import
        const char* message;                      // what the box says
    } cases[] = {
        {"a CUI file with a syntax error",
         [](UICuiWorld& w) { return w.write(QStringLiteral("bad.cui"), "<CustSection>\n<MenuGroup>\n</CustSection>"); },
         "Xml error: "},
        {"a CUI document with a DOCTYPE",
         [](UICuiWorld& w) {
             // Were the entity expanded, a group named X would appear; the check for an empty
             // group list rules that out.
             return w.write(QStringLiteral("doctype.cui"), "<!DOCTYPE c [<!ENTITY e \"X\">]>"
                                                           "<CustSection><MenuGroup Name=\"&e;\"/></CustSection>");
         },
         "Xml error: "},
        {"a truncated archive",
         [&good](UICuiWorld& w) {
             const QString path = makeArchive(w.path(QStringLiteral("cut.cuix")),
                                              {{QStringLiteral("WorkspaceRoot.cui"), good}});
             const QByteArray bytes = readBytes(path);
             // Cutting the file in half removes the directory at its end, so the entries can no
             // longer be listed.
             REQUIRE(writeBytes(path, bytes.left(bytes.size() / 2)));
             return path;
         },
         "cannot be read"},
        {"a text file named as an archive",
         [](UICuiWorld& w) { return w.write(QStringLiteral("text.cuix"), "just text, no archive\n"); },
         "cannot be read"},
        {"a root entry beyond the size limit",
         [](UICuiWorld& w) {
             QByteArray huge = "<CustSection>";
             // The blanks alone reach the limit and the two tags add 27 bytes. The text is
             // well-formed XML, so size is the only ground for refusing it.
             huge += QByteArray(int(CKrUIImpl::kCuixRootMaxBytes), ' ');
             huge += "</CustSection>";
             return makeArchive(w.path(QStringLiteral("huge.cuix")), {{QStringLiteral("WorkspaceRoot.cui"), huge}});
         },
         "too large"},
        {"a workspace named ../x",
         [](UICuiWorld& w) {
             // Below the workspace folder this name would become ws/../x.xml, that is x.xml in the
             // top folder, which the loop checks for.
             return w.write(QStringLiteral("ws1.cui"), cuiDocument(QStringLiteral("part.xml"), QStringLiteral("../x")));
         },
         "is not imported"},
        {"a workspace whose file exists",
         [](UICuiWorld& w) {
             w.write(QStringLiteral("ws/Drafting.xml"), "mine");
             return w.write(QStringLiteral("ws2.cui"), cuiDocument(QStringLiteral("part.xml")));
         },
         "is not imported"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        UICuiWorld world;
        world.write(QStringLiteral("part.xml"), partialGroup(QStringLiteral("PART")));
        const QString file = c.make(world);
        // Read after make(), which may have written the file. In the cases without it, the read of
        // a missing file stands on both sides of the later comparison.
        const QByteArray before = readBytes(world.path(QStringLiteral("ws/Drafting.xml")));
        // ExtractCuix returns true for a refused archive too, so the refusal shows only in the box
        // and in the missing groups.
        if (file.endsWith(QLatin1String(".cuix")))
            CHECK(world.ui->ExtractCuix(CKrString(file)));
        else
            world.ui->ImportCUI(CKrString(file), false);
        // REQUIRE rather than CHECK, because front() on an empty list is undefined.
        REQUIRE(world.boxes.size() == 1);
        CHECK(world.boxes.front().contains(QLatin1String(c.message)));
        const bool workspaceCase = QString::fromLatin1(c.what).startsWith(QLatin1String("a workspace"));
        // Only a refused workspace leaves the rest of the file imported.
        CHECK(world.groupNames().isEmpty() == !workspaceCase);
        // Saving must not bring refused input to disk later: an existing Drafting.xml keeps its
        // bytes "mine", and no x.xml appears.
        world.ui->SaveXMLFile();
        CHECK(readBytes(world.path(QStringLiteral("ws/Drafting.xml"))) == before);
        CHECK_FALSE(QFileInfo::exists(world.path(QStringLiteral("x.xml"))));
    }

    // The parser's own message, line and column, and the file.
    UICuiWorld world;
    const QString bad = world.write(QStringLiteral("bad.cui"), "<CustSection>\n<MenuGroup>\n</CustSection>");
    CHECK_FALSE(world.ui->ImportCUI(CKrString(bad), false));
    REQUIRE(world.boxes.size() == 1);
    // The mismatched closing tag stands on the third line of the text. The column is left open, as
    // it depends on where the parser stops.
    CHECK(world.boxes.front().contains(QStringLiteral(", line = 3, column = ")));
    CHECK(world.boxes.front().endsWith(QStringLiteral(" \nwhile loading ") + bad));
}

TEST_CASE("a CUI file's partial files outside its folder need the user's word, and no workspace folder skips workspaces")
{
    UICuiWorld world;
    world.write(QStringLiteral("elsewhere/far.xml"), partialGroup(QStringLiteral("FAR")));
    const QString cui = world.write(QStringLiteral("cust/main.cui"), cuiDocument(QStringLiteral("..\\elsewhere\\far.xml")));
    // Has to be set before the import, since the question is answered while ImportCUI runs.
    world.answer = QMessageBox::No;
    // Declining the partial file does not fail the import; only that file is left out. The
    // question itself counts as the one recorded box.
    CHECK(world.ui->ImportCUI(CKrString(cui), false));
    REQUIRE(world.boxes.size() == 1);
    CHECK(world.boxes.front().contains(QLatin1String("far.xml")));
    CHECK_FALSE(world.ui->GetGroup(CKrString(QStringLiteral("FAR"))));

    UICuiWorld asked;
    asked.write(QStringLiteral("elsewhere/far.xml"), partialGroup(QStringLiteral("FAR")));
    const QString again = asked.write(QStringLiteral("cust/main.cui"), cuiDocument(QStringLiteral("../elsewhere/far.xml")));
    asked.answer = QMessageBox::Yes;
    // With no folder to put Drafting into, the workspace is skipped with a second box, recorded
    // after the question about far.xml.
    asked.profile.importFiles.workspaces.clear();
    CHECK(asked.ui->ImportCUI(CKrString(again), false));
    CHECK(asked.ui->GetGroup(CKrString(QStringLiteral("FAR"))));
    CHECK(asked.groupNames() == QStringList{"FAR", "GROUPA", "GROUPB"});
    CHECK(asked.ui->GetWorkspace(CKrString(QStringLiteral("Drafting"))) == nullptr);
    REQUIRE(asked.boxes.size() == 2);
    CHECK(asked.boxes.back().contains(QLatin1String("no workspace folder")));

    // Without a main window nothing is imported.
    UICuiWorld headless;
    headless.services.frame = nullptr;
    CHECK_FALSE(headless.ui->ImportCUI(CKrString(headless.write(QStringLiteral("c.cui"), cuiDocument(QString()))), false));
    CHECK(headless.groupNames().isEmpty());
}
