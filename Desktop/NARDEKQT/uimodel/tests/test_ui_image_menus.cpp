// Image menus: the "imagemenu" elements of a group file and their override
// records.
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrXmlTree.h"
#include <QRegularExpression>

namespace {
const QByteArray kImageMenusFile = R"(<imagemenus>
  <imagemenu UID="IM1" name="Hatches" definition_ref="" dialog_title_name="Pick" columns="3" rows="2">
    <imagemenu UID="E1" name="Solid" definition_ref="ID_A" imagelib="hatch.ilb" image="solid"/>
    <imagemenu IsSeparator="true"/>
    <imagemenu UID="E3" name="Dots" definition_ref="ID_B" imagelib="hatch.ilb" image="dots"
               dialog_title_name="never" columns="9" rows="9"/>
  </imagemenu>
  <imagemenu UID="IM2" name="Plain" definition_ref="" columns="x"/>
  <imagemenu UID="IM3" name="Odd" definition_ref="" IsSeparator="True" imagelib="lib" image="img"/>
</imagemenus>)";

// A group holding the definitions ID_A and ID_B and the image menus of the
// text.
struct ImageMenuGroup
{
    CKrUIGroupImpl group{CKrString("G"), CKrString()};
    explicit ImageMenuGroup(const QByteArray& text = kImageMenusFile)
    {
        for (const char* id : {"ID_A", "ID_B"})
            REQUIRE(group.Definitions().Add(NewKrUIItemDefinition(CKrString(id), nullptr)));
        CKrXmlDocument document;
        REQUIRE(KrReadXml(text, document));
        REQUIRE(group.ImageMenus().ReadXML(document.root.get(), &group, false));
    }
    CKrUIImageItemImpl& menu(unsigned i) { return *group.ImageMenus().Items()[i]; }
    QString text()
    {
        CKrXmlDocument document;
        group.ImageMenus().WriteXML(document.setRoot(QStringLiteral("imagemenus")));
        return imageMenusCompact(document);
    }
    static QString imageMenusCompact(const CKrXmlDocument& document)
    {
        QString text = QString::fromUtf8(KrWriteXml(document, -1));
        text.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
        return text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><")).trimmed();
    }
};

QString imageRecords(ImageMenuGroup& current, ImageMenuGroup& base, bool* written = nullptr)
{
    CKrXmlDocument document;
    const bool any = current.group.ImageMenus().WriteOverrides(document.setRoot(QStringLiteral("imagemenus")),
                                                                base.group.ImageMenus());
    if (written)
        *written = any;
    return ImageMenuGroup::imageMenusCompact(document);
}
} // namespace

TEST_CASE("image menus are read with their grid defaults and written by what they are")
{
    UIModelWorld world;
    ImageMenuGroup file;
    REQUIRE(file.group.ImageMenus().GetCount() == 3);
    CKrUIImageItemImpl& hatches = file.menu(0);
    CHECK(hatches.GetColumns() == 3);
    CHECK(hatches.GetRows() == 2);
    REQUIRE(hatches.Items().GetCount() == 3);
    CHECK(hatches.Items().Items()[1]->IsSeparator());
    CHECK_FALSE(hatches.Items().Items()[1]->GetUID().isEmpty());  // a new UID when added
    CKrUIImageItemImpl& dots = *hatches.Items().Items()[2];
    CHECK(dots.GetDefinition() == file.group.Definitions().Find(CKrString("ID_B")));
    CHECK(dots.GetGroup() == &file.group);
    // No "columns" and "rows": 4 x 4; "columns" x keeps 4; "True" is no
    // separator.
    CHECK(file.menu(1).GetColumns() == 4);
    CHECK(file.menu(1).GetRows() == 4);
    CHECK_FALSE(file.menu(2).IsSeparator());
    CHECK(file.menu(2).GetName() == QStringLiteral("Odd"));

    // An entry never writes a title or a grid, a menu never an image, a
    // separator nothing but its flag.
    CHECK(file.text() ==
          QStringLiteral("<imagemenus><imagemenu UID=\"IM1\" name=\"Hatches\" definition_ref=\"\" "
                         "dialog_title_name=\"Pick\" columns=\"3\" rows=\"2\"><imagemenu UID=\"E1\" name=\"Solid\" "
                         "definition_ref=\"ID_A\" imagelib=\"hatch.ilb\" image=\"solid\"/><imagemenu "
                         "IsSeparator=\"true\"/><imagemenu UID=\"E3\" name=\"Dots\" definition_ref=\"ID_B\" "
                         "imagelib=\"hatch.ilb\" image=\"dots\"/></imagemenu><imagemenu UID=\"IM2\" name=\"Plain\" "
                         "definition_ref=\"\" dialog_title_name=\"\" columns=\"4\" rows=\"4\"/><imagemenu "
                         "UID=\"IM3\" name=\"Odd\" definition_ref=\"\" dialog_title_name=\"\" columns=\"4\" "
                         "rows=\"4\"/></imagemenus>"));

    // An entry naming a definition cannot be read without a group.
    CKrXmlDocument document;
    REQUIRE(KrReadXml(QByteArray(R"(<x><imagemenu UID="E" definition_ref="ID_A"/></x>)"), document));
    CKrUIImageItemCollectionImpl loose;
    CHECK_FALSE(loose.ReadXML(document.root.get(), nullptr, false));
    CHECK_FALSE(loose.ReadXML(nullptr, nullptr, false));
}

TEST_CASE("image-menu override records hold what changed, nested for entries, and restore the menus")
{
    UIModelWorld world;
    ImageMenuGroup base;

    // A renamed third entry and other columns: one "changed" record of the
    // menu holding only the entry's "changed" record.
    ImageMenuGroup renamed;
    renamed.menu(0).Items().Items()[2]->SetName(CKrString("Renamed"));
    renamed.menu(0).SetColumns(7);
    CHECK(imageRecords(renamed, base) ==
          QStringLiteral("<imagemenus><changed UID=\"IM1\"><changed UID=\"E3\" name=\"Renamed\"/></changed>"
                         "</imagemenus>"));
    // Columns and rows alone give no record.
    ImageMenuGroup resized;
    resized.menu(1).SetColumns(9);
    resized.menu(1).SetRows(1);
    bool written = true;
    CHECK(imageRecords(resized, base, &written) == QStringLiteral("<imagemenus/>"));
    CHECK_FALSE(written);

    // A new entry where the base has a separator is "added" with its UID,
    // the separator "removed" by its place; applying the records to the base
    // gives the current menus.
    ImageMenuGroup replaced;
    CKrUIImageItemCollectionImpl& entries = replaced.menu(0).Items();
    CKrUIImageItemImpl* separator = entries.Items()[1];
    entries.Remove(separator);
    delete separator;
    auto* fresh = new CKrUIImageItemImpl(CKrString("New"), CKrString("N1"));
    fresh->SetGroup(&replaced.group);
    fresh->SetDefinition(replaced.group.Definitions().Find(CKrString("ID_A")));
    fresh->SetImage(CKrString("new"));
    entries.Items().insert(entries.Items().begin() + 1, fresh);
    CKrXmlDocument records;
    CHECK(replaced.group.ImageMenus().WriteOverrides(records.setRoot(QStringLiteral("imagemenus")),
                                                     base.group.ImageMenus()));
    const QString recordText = ImageMenuGroup::imageMenusCompact(records);
    CHECK(recordText.contains(QStringLiteral("<added UID=\"N1\" index=\"1\"><imagemenu UID=\"N1\" name=\"New\"")));
    CHECK(recordText.contains(QStringLiteral("<removed index=\"1\"/>")));
    ImageMenuGroup applied;
    applied.group.ImageMenus().ApplyOverrides(*records.root);
    CHECK(applied.text() == replaced.text());

    // A record with a negative place is skipped.
    CKrXmlDocument negative;
    REQUIRE(KrReadXml(QByteArray(R"(<imagemenus>
  <added UID="Z" index="-1"><imagemenu UID="Z" name="z" definition_ref=""/></added>
  <moved UID="IM3" new_index="-2"/>
  <added UID="Y" index="1"><imagemenu UID="Y" name="y" definition_ref=""/></added>
</imagemenus>)"),
                      negative));
    ImageMenuGroup skipped;
    skipped.group.ImageMenus().ApplyOverrides(*negative.root);
    REQUIRE(skipped.group.ImageMenus().GetCount() == 4);
    CHECK(skipped.menu(0).GetUID() == QStringLiteral("IM1"));
    CHECK(skipped.menu(1).GetUID() == QStringLiteral("Y"));
    CHECK(skipped.menu(3).GetUID() == QStringLiteral("IM3"));
}
