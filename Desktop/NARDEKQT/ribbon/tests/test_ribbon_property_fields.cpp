// The ribbon's number fields over the selection: the value they show and
// how an edited value reaches the selected objects.
#include "KrRibbonPropertyControls.h"
#include "KrRibbonPropertyTestSupport.h"
#include <QTest>
#include <doctest/doctest.h>

namespace KrRibbonFieldTest {
using namespace KrRibbonPropertyTest;

// A field over the line type scale of the selected entities; a case may
// give an object another value to read.
class ScaleField : public CKrRibbonLineEditControlBase
{
public:
    ScaleField() : CKrRibbonLineEditControlBase(CKrString("Scale"), nullptr, 0) {}
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override
    {
        for (const auto& [id, given] : values)
            if (id == object->objectId()) {
                value = given;
                return;
            }
        value = CKrVariant(OdDbEntity::cast(object.get())->linetypeScale());
    }
    void setControlData(CKrVariant value) override
    {
        for (const OdDbObjectId& id : GetIdArray()) {
            writeTransactions.push_back(id.database()->numActiveTransactions());
            OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setLinetypeScale(value.GetDouble());
        }
    }
    // Types the text as a user would and leaves the field.
    void Type(const QString& text)
    {
        selectAll();
        QTest::keyClicks(this, text);
        emit editingFinished();
    }
    std::vector<std::pair<OdDbObjectId, CKrVariant>> values;
    std::vector<int> writeTransactions;
};
} // namespace KrRibbonFieldTest

TEST_CASE("a property field shows the selection's common value, or *VARIES* when the objects disagree")
{
    using namespace KrRibbonFieldTest;
    struct Case
    {
        const char* name;
        CKrVariant first, second;
        bool varies;
        const char* shown;
    };
    const Case cases[] = {
        {"doubles 1e-11 apart", CKrVariant(1.0), CKrVariant(1.0 + 1e-11), false, "1"},
        {"doubles 1e-9 apart", CKrVariant(1.0), CKrVariant(1.0 + 1e-9), true, "*VARIES*"},
        {"equal integers", CKrVariant(qint32(3)), CKrVariant(qint32(3)), false, "3"},
        {"different integers", CKrVariant(qint32(3)), CKrVariant(qint32(4)), true, "*VARIES*"},
        {"texts differing in case", CKrVariant(CKrString("Abc")), CKrVariant(CKrString("aBC")), false, "before"},
        {"different texts", CKrVariant(CKrString("Abc")), CKrVariant(CKrString("Abd")), true, "*VARIES*"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        PropertyScope scope;
        ScaleField field;
        field.setTextForcible(QStringLiteral("before"));
        field.values = {{scope.lines[0], c.first}, {scope.lines[1], c.second}};
        CHECK(field.isVaries() == c.varies);
        field.Update();
        CHECK(field.text() == QLatin1String(c.shown));
        CHECK(field.IsValid());
    }
    // Nothing selected: no variation, the text stays.
    PropertyScope scope;
    ScaleField field;
    scope.Select({});
    field.setTextForcible(QStringLiteral("before"));
    CHECK_FALSE(field.isVaries());
    field.Update();
    CHECK(field.text() == QLatin1String("before"));
}

TEST_CASE("a committed value is written to every selected object as one undoable change")
{
    using namespace KrRibbonFieldTest;
    PropertyScope scope;
    ScaleField field;
    field.Update();
    REQUIRE(field.text() == QLatin1String("1"));
    field.Type(QStringLiteral("2.5"));

    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    CHECK(scope.log.transactions == std::vector<int>{0, 0});
    CHECK(field.writeTransactions == std::vector<int>{1, 1});
    CHECK(scope.Scale(scope.lines[0]) == 2.5);
    CHECK(scope.Scale(scope.lines[1]) == 2.5);
    CHECK(field.defaultValue() == 2.5);
    CHECK(scope.services.alerts.empty());
    // One step takes both back.
    REQUIRE(scope.db()->undo());
    CHECK(scope.Scale(scope.lines[0]) == 1.0);
    CHECK(scope.Scale(scope.lines[1]) == 1.0);

    // Leaving the field again without a new edit writes nothing.
    scope.log.events.clear();
    emit field.editingFinished();
    CHECK(scope.log.events.empty());
}

TEST_CASE("objects on locked layers are left out of a write and the user is told")
{
    using namespace KrRibbonFieldTest;
    PropertyScope scope;
    scope.Lock(scope.lines[0]);
    ScaleField field;
    field.Update();
    field.Type(QStringLiteral("2.5"));

    CHECK(scope.Scale(scope.lines[0]) == 1.0);
    CHECK(scope.Scale(scope.lines[1]) == 2.5);
    CHECK(scope.document->selection->GetIdArray() == std::vector<OdDbObjectId>{scope.lines[1]});
    REQUIRE(scope.services.alerts.size() == 1);
    CHECK(scope.services.alerts[0].text ==
          QLatin1String("1 locked object(s) not updated and removed from the selection set."));
    CHECK(scope.services.alerts[0].flags == 48);
    CHECK(scope.services.alerts[0].title == QString(scope.host.product()));
    CHECK(!scope.services.alerts[0].title.isEmpty());

    // Every object locked: nothing is written, the editor still hears both
    // events.
    PropertyScope locked;
    locked.Lock(locked.lines[0]);
    locked.Lock(locked.lines[1]);
    ScaleField all;
    all.Update();
    all.Type(QStringLiteral("4"));
    CHECK(all.writeTransactions.empty());
    CHECK(locked.log.events.size() == 2);
    CHECK(locked.services.alerts.at(0).text.startsWith(QLatin1String("2 locked")));
}

TEST_CASE("a refused text brings the shown value back and writes nothing; Escape keeps the typed text and cancels")
{
    using namespace KrRibbonFieldTest;
    for (const char* text : {"-3", "0", "abc"}) {
        CAPTURE(text);
        PropertyScope scope;
        ScaleField field;
        field.Update();
        field.Type(QString::fromLatin1(text));
        CHECK(field.text() == QLatin1String("1"));
        CHECK(field.writeTransactions.empty());
        CHECK(scope.log.events.empty());
        CHECK(scope.Scale(scope.lines[0]) == 1.0);
    }

    // Escape after an edit: the typed text stays for the drawing view's
    // focus to write (tried in the running program), and the running
    // command is cancelled.
    PropertyScope scope;
    ScaleField field;
    field.Update();
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("7"));
    QTest::keyClick(&field, Qt::Key_Escape);
    CHECK(field.text() == QLatin1String("7"));
    CHECK(scope.services.posted == std::vector<std::vector<int>>{{-5002}});

    // Return leaves the field for the drawing view.
    QTest::keyClick(&field, Qt::Key_Return);
    CHECK(scope.services.posted.size() == 1);
}
