// Accelerators and their collection without live shortcuts: the "shortcut"
// element and its key text, reading and merging, the key searches, override
// records and the CUI import.
#include "KrUIAcceleratorImpl.h"
#include "KrUIGroupImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrXmlTree.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

namespace {
CKrXmlDocument akXml(const QString& text)
{
    CKrXmlDocument document;
    // REQUIRE ends the case at once if the text can't be read, so a slip in an XML literal shows
    // up here and not as a wrong result later.
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return document;
}

QString akFlat(const CKrXmlElement& parent)
{
    CKrXmlDocument document;
    // The document holds its own root, so it gets a clone and the caller's element stays
    // untouched.
    document.root = parent.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    // Cuts off the XML declaration by starting two characters after the position of "?>". The
    // writer must put one out: without it indexOf gives -1 and the text would start at index 1,
    // losing its first character.
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

CKrUIItemDefinition* akDefine(CKrUIGroup* group, const QString& id, const QString& name = QString())
{
    // Made directly and not through the recording UI, so it has no context and adds no entry to
    // the UI's log. The name falls back to the id when none is given.
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetName(CKrString(name.isEmpty() ? id : name));
    REQUIRE(group->GetItemDefinitions()->Add(definition));
    return definition;
}

CKrUIAcceleratorImpl* akMake(CKrUIItemDefinition* definition, const QString& key, const QString& uid = QString())
{
    // The accelerator is not in a collection yet; the caller either adds it or has to free it.
    auto* made = KrUIAcceleratorImpl(NewKrUIAccelerator(CKrString(uid)));
    made->SetDefinition(definition);
    // The portable form is named explicitly because this also runs while the German key names are
    // installed, and the key literals in the cases are English.
    made->SetKeySequence(QKeySequence::fromString(key, QKeySequence::PortableText));
    return made;
}

QStringList akKeys(const CKrUIAcceleratorsCollectionImpl& list)
{
    QStringList out;
    // Each entry is "UID=key" in list order, such as "K1=Ctrl+L", so one comparison checks which
    // accelerators are present, their order and their keys.
    for (const CKrUIAcceleratorImpl* item : list.Items())
        out << item->GetUID() + QLatin1Char('=') + KrUIKeyText(item->GetKeySequence());
    return out;
}

// A translation of the key names, as a German user interface has them.
class KeyNames : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // Qt looks up the key names under the context "QShortcut". A null string means no
        // translation, and Qt then uses the source text, so S stays S.
        if (qstrcmp(context, "QShortcut") != 0)
            return QString();
        if (qstrcmp(source, "Ctrl") == 0)
            return QStringLiteral("Strg");
        if (qstrcmp(source, "Shift") == 0)
            return QStringLiteral("Umschalt");
        return QString();
    }
    // The base class calls itself empty while no translation file is loaded, and installTranslator
    // then returns false, which would stop the case at its REQUIRE.
    bool isEmpty() const override { return false; }
};
} // namespace

TEST_CASE("a shortcut element carries its key in portable text, read back under a translated UI")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* save = akDefine(group, QStringLiteral("ID_SAVEAS"), QStringLiteral("Save as"));
    KeyNames names;
    REQUIRE(QCoreApplication::installTranslator(&names));
    const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    // Makes sure the translation is in force; without it, portable and native text would be the
    // same and the checks below would prove nothing.
    REQUIRE(key.toString(QKeySequence::NativeText) == QStringLiteral("Strg+Umschalt+S"));

    CKrUIAcceleratorImpl* first = akMake(save, QStringLiteral("Ctrl+Shift+S"), QStringLiteral("MA1"));
    first->SetName(CKrString("Save"));
    first->SetGroup(group);
    REQUIRE(group->Accelerators().Add(first));
    CKrXmlElement section(QStringLiteral("shortcut_keys"));
    group->Accelerators().WriteXML(section);
    // The same key reads Strg+Umschalt+S in native text at this moment, so a writer that used
    // native text would fail here. The order of the attributes is compared as well.
    CHECK(akFlat(section) == QStringLiteral("<shortcut_keys><shortcut uid=\"MA1\" definition_ref=\"ID_SAVEAS\" "
                                             "name=\"Save\" accelerator=\"Ctrl+Shift+S\"/></shortcut_keys>"));

    // Read back: the portable text, and also what the translated UI shows.
    section.appendElement(QStringLiteral("shortcut")).setAttribute(QStringLiteral("uid"), QStringLiteral("MA2"));
    // Index 1 is the element just appended; index 0 is the one written for MA1.
    section.childElements(QStringLiteral("shortcut"))[1]->setAttribute(QStringLiteral("definition_ref"),
                                                                       QStringLiteral("ID_SAVEAS"));
    section.childElements(QStringLiteral("shortcut"))[1]->setAttribute(QStringLiteral("accelerator"),
                                                                       QStringLiteral("Strg+Umschalt+S"));
    auto* copy = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Copy")));
    // The second group needs its own definition of this id, because an element whose
    // definition_ref can't be resolved is left out, as K4 shows in the next case.
    akDefine(copy, QStringLiteral("ID_SAVEAS"));
    // The reading has to come before the translator is removed, since "Strg" and "Umschalt" are
    // key names only while it is installed.
    REQUIRE(copy->Accelerators().ReadXML(&section, copy, false));
    QCoreApplication::removeTranslator(&names);
    // The language changes reach every window now, not in a later case's
    // short event-loop wait (inside the program that is a whole UI).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // A REQUIRE, because GetAt throws for an index past the end and the checks below use 0 and 1.
    REQUIRE(copy->Accelerators().GetCount() == 2);
    CHECK(copy->Accelerators().GetAt(0)->GetKeySequence() == key);
    CHECK(copy->Accelerators().GetAt(1)->GetKeySequence() == key);
    CHECK(copy->Accelerators().GetAt(0)->GetName() == QStringLiteral("Save"));
    // An unknown modifier makes the whole key empty; it is not dropped to leave a plain Q.
    CHECK(KrUIParseKey(QStringLiteral("Hyper+Q")).isEmpty());
}

TEST_CASE("reading the shortcut keys: merging, obsolete flags, unknown commands")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = akDefine(group, QStringLiteral("ID_LINE"));
    akDefine(group, QStringLiteral("ID_ARC"));
    const CKrXmlDocument base = akXml(QStringLiteral(
        "<shortcut_keys>"
        "<shortcut uid=\"K1\" definition_ref=\"ID_LINE\" accelerator=\"Ctrl+L\"/>"
        "<shortcut uid=\"K2\" definition_ref=\"ID_ARC\" accelerator=\"Ctrl+A\" obsolete=\"TRUE\"/>"
        "<shortcut uid=\"K3\" definition_ref=\"ID_ARC\" accelerator=\"Ctrl+R\" obsolete=\"yes\"/>"
        "<shortcut uid=\"K4\" definition_ref=\"ID_NONE\" accelerator=\"Ctrl+N\"/>"
        "<shortcut uid=\"K5\" definition_ref=\"ID_LINE\" accelerator=\"F5\"/>"
        "</shortcut_keys>"));
    CKrUIAcceleratorsCollectionImpl& list = group->Accelerators();
    REQUIRE(list.ReadXML(base.root.get(), group, false));
    // Of the five, K2 goes because "TRUE" counts as obsolete in capitals too, and K4 because its
    // command is not defined. K3 stays: "yes" does not count as obsolete.
    CHECK(akKeys(list) == QStringList{"K1=Ctrl+L", "K3=Ctrl+R", "K5=F5"});

    // Merged: two elements of one UID leave one accelerator in the first's
    // place with the second's values; an obsolete one goes.
    const CKrXmlDocument overlay = akXml(QStringLiteral(
        "<shortcut_keys>"
        "<shortcut uid=\"K1\" definition_ref=\"ID_ARC\" accelerator=\"Ctrl+1\"/>"
        "<shortcut uid=\"K1\" definition_ref=\"ID_LINE\" name=\"second\" accelerator=\"Ctrl+2\"/>"
        "<shortcut uid=\"K5\" definition_ref=\"ID_LINE\" obsolete=\"true\"/>"
        "</shortcut_keys>"));
    REQUIRE(list.ReadXML(overlay.root.get(), group, true));
    // K1 is first set to Ctrl+1 and then to Ctrl+2, and keeps its place at the front. K3 is not
    // named in the overlay and stays, while K5 goes although its element gives no key.
    CHECK(akKeys(list) == QStringList{"K1=Ctrl+2", "K3=Ctrl+R"});
    CHECK(list.GetAt(0)->GetName() == QStringLiteral("second"));
    CHECK(list.GetAt(0)->GetDefinition() == line);
    // Two accelerators are left, so index 2 is the first one past the end.
    CHECK_THROWS_AS(list.GetAt(2), OdError);

    // Without group the section is not read.
    CKrUIAcceleratorsCollectionImpl lone;
    // The section is the one read successfully above, so only the null group can be the reason for
    // the refusal.
    CHECK_FALSE(lone.ReadXML(base.root.get(), nullptr, false));
    CHECK(lone.GetCount() == 0);
}

TEST_CASE("the key of a definition, and taking an accelerator out by its key")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    auto* other = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Other")));
    CKrUIItemDefinition* line = akDefine(group, QStringLiteral("ID_LINE"));
    // A different object in another group whose id differs only in case; it separates the search
    // by object from the search by id.
    CKrUIItemDefinition* twin = akDefine(other, QStringLiteral("id_line"));
    CKrUIAcceleratorsCollectionImpl& list = group->Accelerators();
    CKrUIAcceleratorImpl* first = akMake(line, QStringLiteral("Ctrl+K"), QStringLiteral("A"));
    CKrUIAcceleratorImpl* second = akMake(line, QStringLiteral("Ctrl+K"), QStringLiteral("B"));
    REQUIRE(list.Add(first));
    REQUIRE(list.Add(second));
    // It has neither a definition nor a UID. The list refuses it and so does not take it over,
    // which is why a unique_ptr holds it.
    std::unique_ptr<CKrUIAcceleratorImpl> none(akMake(nullptr, QStringLiteral("Ctrl+J")));
    CHECK_FALSE(list.Add(none.get()));

    // The key starts as F9 so that the failed search can be seen to leave it unchanged.
    QKeySequence key(Qt::Key_F9);
    // This search compares the definition object itself, and `twin` is not the one the
    // accelerators use.
    CHECK_FALSE(list.FindKeyByDefinition(twin, key));
    CHECK(key == QKeySequence(Qt::Key_F9));
    // By id the search succeeds, with "id_line" matching "ID_LINE".
    CHECK(list.FindKeyByDefinitionId(twin, key));
    CHECK(key == QKeySequence(Qt::CTRL | Qt::Key_K));

    // The first holder other than the one kept leaves the list, not freed.
    CHECK(list.DetachByKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K), first) == second);
    CHECK(akKeys(list) == QStringList{"A=Ctrl+K"});
    // The collection keeps hold of what was taken out, so the case does not delete it.
    CHECK(list.Detached().size() == 1);
    CHECK(second->GetKeySequence() == QKeySequence(Qt::CTRL | Qt::Key_K));
    // With no accelerator to keep, the one spared before is now the first holder and leaves too.
    CHECK(list.DetachByKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K)) == first);
    // Both detached accelerators still carry Ctrl+K, but the search covers only the list, which is
    // now empty.
    CHECK(list.DetachByKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K)) == nullptr);
}

TEST_CASE("accelerator override records")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = akDefine(group, QStringLiteral("ID_LINE"));
    CKrUIItemDefinition* arc = akDefine(group, QStringLiteral("ID_ARC"));
    CKrUIAcceleratorsCollectionImpl base;
    // This collection belongs to no group by itself; it is given one so that definition_ref values
    // can be resolved when the overrides are applied.
    base.SetGroup(group);
    REQUIRE(base.Add(akMake(line, QStringLiteral("Ctrl+L"), QStringLiteral("K1"))));
    REQUIRE(base.Add(akMake(arc, QStringLiteral("Ctrl+A"), QStringLiteral("K2"))));
    REQUIRE(base.Add(akMake(arc, QStringLiteral("Ctrl+G"), QStringLiteral("K3"))));
    CKrUIAcceleratorsCollectionImpl& list = group->Accelerators();
    // Against the base, K1 keeps its key but runs another command, K2 keeps its command but has
    // another key, and K3 is the same in both.
    REQUIRE(list.Add(akMake(arc, QStringLiteral("Ctrl+L"), QStringLiteral("K1"))));
    REQUIRE(list.Add(akMake(arc, QStringLiteral("Ctrl+B"), QStringLiteral("K2"))));
    REQUIRE(list.Add(akMake(arc, QStringLiteral("Ctrl+G"), QStringLiteral("K3"))));

    // The added record for K1 needs a new UID; queuing it here makes the expected text fixed.
    world.ui.uids = QStringList{QStringLiteral("NEW")};
    CKrXmlElement records(QStringLiteral("accelerators"));
    // K2 differs only in its key, so its changed record carries just that attribute, and K3 leaves
    // no record at all.
    CHECK(list.WriteOverrides(records, base));
    // K1 runs another command now: added anew, and the base one removed.
    CHECK(akFlat(records) ==
          QStringLiteral("<accelerators>"
                         "<added><shortcut uid=\"NEW\" definition_ref=\"ID_ARC\" name=\"\" accelerator=\"Ctrl+L\"/></added>"
                         "<changed id=\"K2\" accelerator=\"Ctrl+B\"/>"
                         "<removed id=\"K1\"/>"
                         "</accelerators>"));
    // The new UID goes into the record only; the accelerator in the list keeps its own.
    CHECK(list.GetAt(0)->GetUID() == QStringLiteral("K1"));

    // Applied to the base: removed first, then changed, then added.
    const CKrXmlDocument apply = akXml(QStringLiteral(
        "<accelerators>"
        "<added><shortcut uid=\"K9\" definition_ref=\"ID_LINE\" accelerator=\"Ctrl+9\"/></added>"
        "<added><shortcut uid=\"K8\" definition_ref=\"ID_NONE\" accelerator=\"Ctrl+8\"/></added>"
        "<changed id=\"K3\" name=\"Go\" definition_ref=\"ID_LINE\" accelerator=\"Ctrl+H\"/>"
        "<changed id=\"K7\" accelerator=\"Ctrl+7\"/>"
        "<removed id=\"K1\"/>"
        "</accelerators>"));
    base.ApplyOverrides(*apply.root);
    // The base held K1, K2 and K3. K1 is removed, K3 gets Ctrl+H and K9 goes to the end. K8 is
    // left out because its command is not defined, and K7 because no such accelerator exists. K2
    // is not named and keeps Ctrl+A.
    CHECK(akKeys(base) == QStringList{"K2=Ctrl+A", "K3=Ctrl+H", "K9=Ctrl+9"});
    CHECK(base.GetAt(1)->GetDefinition() == line);
    CHECK(base.GetAt(1)->GetName() == QStringLiteral("Go"));
}

TEST_CASE("CUI accelerators: modifiers, virtual keys, number pad and unknown macros")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    CKrUIItemDefinition* line = akDefine(group, QStringLiteral("ID_LINE"), QStringLiteral("Line"));
    struct Case
    {
        const char* combo;
        const char* macro;
        const char* key; // portable text; null: no accelerator
    };
    // In the first row the virtual key wins over AccelChar and Numpad7 becomes a plain 7. In the
    // second, "True" with a capital does not switch the virtual key on, so Q is used. The fifth
    // shows that a number pad name works in AccelChar too, in lower case. The last names a macro
    // without a definition.
    const Case cases[] = {
        {R"(accKeys="CTRL+SHIFT" bUseVirtual="true" VirtualChar="Numpad7" AccelChar="Q")", "ID_LINE", "Ctrl+Shift+7"},
        {R"(accKeys="CTRL" bUseVirtual="True" VirtualChar="F4" AccelChar="Q")", "ID_LINE", "Ctrl+Q"},
        {R"(accKeys="CTRL" bUseVirtual="true" VirtualChar="F4")", "ID_LINE", "Ctrl+F4"},
        {R"(bUseVirtual="true" VirtualChar="F2")", "ID_LINE", "F2"},
        {R"(accKeys="ALT" AccelChar="numpad5")", "ID_LINE", "Alt+5"},
        {R"(accKeys="CTRL" AccelChar="L")", "ID_NONE", nullptr},
    };
    for (const Case& c : cases) {
        // Shows the row's attributes with a failed check, as the rows share the same code.
        CAPTURE(c.combo);
        const CKrXmlDocument document = akXml(
            QStringLiteral("<Root><MenuAccelerator UID=\"CUI1\"><Accelerator><KeyCombo %1/>"
                           "<MenuItem><MacroRef MenuMacroID=\"%2\"/></MenuItem></Accelerator></MenuAccelerator></Root>")
                .arg(QString::fromLatin1(c.combo), QString::fromLatin1(c.macro)));
        // A new list for each row, so the count and index 0 refer to this row alone.
        CKrUIAcceleratorsCollectionImpl list;
        list.SetGroup(group);
        // The result tells whether an accelerator was imported: true for the first five rows and
        // false for the last.
        CHECK(list.ImportCUI(*document.root, group) == (c.key != nullptr));
        if (!c.key) {
            CHECK(list.GetCount() == 0);
            continue;
        }
        REQUIRE(list.GetCount() == 1);
        const CKrUIAccelerator* imported = list.GetAt(0);
        CHECK(KrUIKeyText(imported->GetKeySequence()) == QString::fromLatin1(c.key));
        CHECK(imported->GetDefinition() == line);
        // The XML gives no name, so "Line" can only come from the definition.
        CHECK(imported->GetName() == QStringLiteral("Line"));
        // The UID in the file is not taken over.
        CHECK(imported->GetUID() != QStringLiteral("CUI1"));
    }
}
