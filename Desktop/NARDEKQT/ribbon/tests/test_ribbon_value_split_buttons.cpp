// Split buttons bound to the drawing: the transparency method, the hatch
// transparency and the open drawings.
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrHatchCommandSettings.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonSliders.h"
#include "KrRibbonValueSplitButtons.h"
#include <QSlider>
#include <doctest/doctest.h>

namespace KrRibbonValueSplitTest {
using namespace KrRibbonPropertyTest;

OdUInt32 Transparency(const OdDbObjectId& id)
{
    return OdDbEntity::cast(id.openObject(OdDb::kForRead).get())->transparency().serializeOut();
}

void SetTransparency(const OdDbObjectId& id, OdUInt32 value)
{
    OdCmTransparency transparency;
    transparency.serializeIn(value);
    OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setTransparency(transparency);
}

OdUInt32 Variable(OdDbDatabase* db, const char* name)
{
    return OdUInt32(db->getSysVar(OdString(name))->getInt32());
}

void SetVariable(OdDbDatabase* db, const char* name, OdUInt32 value)
{
    db->setSysVar(OdString(name), OdResBuf::newRb(90, OdInt32(value)));
}

// Chooses the entry of the text in the button's menu.
void Choose(CKrRibbonSplitButtonImpl& button, const QString& text)
{
    for (QAction* action : button.GetMenu()->actions())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    FAIL("no entry " << text.toStdString());
}

QString Current(const CKrRibbonSplitButtonImpl& button)
{
    QAction* action = button.GetActionList().value(button.GetCurrentIndex());
    return action ? action->text() : QString();
}

// A drawing with the record of its file.
class FileDatabase : public CKrDatabase
{
public:
    CKrFileData* GetFileData() const override { return data.get(); }
    std::shared_ptr<CKrFileData> data = CKrFileData::Create();
};

// Documents of the drawings the cases name, the second one active.
class Documents : public CKrDocumentManagerStub
{
public:
    int GetDocumentCount() const override { return int(list.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        return index >= 0 && index < int(list.size()) ? list[index].get() : nullptr;
    }
    CKrDocument* GetActiveDocument() const override { return active; }
    bool IsOpenDocument(const CKrDocument* d) const override
    {
        for (const auto& held : list)
            if (held.get() == d)
                return true;
        return false;
    }
    CKrDocument* ActivateDocument(CKrDocument* d) override
    {
        active = d;
        return d;
    }
    std::vector<std::shared_ptr<CKrDocument>> list;
    CKrDocument* active = nullptr;
};
} // namespace KrRibbonValueSplitTest

TEST_CASE("the transparency method button shows the first entity's method and sets the one chosen")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope;
    CKrRibbonTransparencyMethodSplitButtonImpl button(nullptr, 3);
    REQUIRE(button.GetActionList().size() == 3);
    SetTransparency(scope.lines[0], 0x00000000);
    SetTransparency(scope.lines[1], 0x01000000);
    button.Update();
    CHECK(Current(button) == QLatin1String("ByLayer"));
    CHECK(button.IsValid());

    // Nothing selected: "ByAlpha" sets new objects' transparency.
    scope.Select({});
    Choose(button, QStringLiteral("ByAlpha"));
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x020000FF);
    CHECK(Transparency(scope.lines[0]) == 0);
    SetVariable(scope.db(), "CETRANSPARENCY", 0x01000000);
    button.Update();
    CHECK(Current(button) == QLatin1String("ByBlock"));

    // Two lines selected: both get it, as one change; the variable stays.
    scope.Select(scope.lines);
    Choose(button, QStringLiteral("ByAlpha"));
    CHECK(Transparency(scope.lines[0]) == 0x020000FF);
    CHECK(Transparency(scope.lines[1]) == 0x020000FF);
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x01000000);
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    REQUIRE(scope.db()->undo());
    CHECK(Transparency(scope.lines[0]) == 0);
    CHECK(Transparency(scope.lines[1]) == 0x01000000);
}

TEST_CASE("the hatch transparency button shows and sets the next hatch's transparency")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope(0);
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    settings->SetEditMode(false);
    settings->SetUseCurrent(false);
    SetVariable(scope.db(), "HPTRANSPARENCY", 0x01000000);
    SetVariable(scope.db(), "CETRANSPARENCY", 0x0200007F);
    CKrRibbonHPTransparencySplitButtonImpl button;
    REQUIRE(button.GetActionList().size() == 4);
    CHECK(button.GetCurrentIndex() == 2);
    CHECK(Current(button) == QLatin1String("ByBlock"));
    CHECK(settings->initSettings(scope.document.get()).transparency == 0x01000000);

    Choose(button, QStringLiteral("Use Current"));
    CHECK(Variable(scope.db(), "HPTRANSPARENCY") == 0x0200007F);
    CHECK(settings->initSettings(scope.document.get()).transparency == 0x0200007F);
    CHECK(settings->IsUseCurrent());
    CHECK(scope.log.events ==
          std::vector<std::string>{"start RIBBON_HATCH_MODELESS", "end RIBBON_HATCH_MODELESS"});
    // The hatch slider now reads the objects' current transparency.
    CKrRibbonSliderHPTransparencyImpl slider;
    SetVariable(scope.db(), "CETRANSPARENCY", 0x02000019);
    slider.Update();
    CHECK(slider.GetSlider()->value() == 90);

    Choose(button, QStringLiteral("ByLayer"));
    CHECK(Variable(scope.db(), "HPTRANSPARENCY") == 0);
    CHECK_FALSE(settings->IsUseCurrent());
    button.Update();
    CHECK(Current(button) == QLatin1String("ByLayer"));
    settings->SetUseCurrent(false);
}

TEST_CASE("the open drawings list names every drawing with its number, the active one checked")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope(0);
    Documents documents;
    const auto add = [&](const char* name, bool readOnly, bool withDrawing) {
        auto document = std::make_shared<PropertyDocument>();
        if (withDrawing) {
            auto drawing = OdRxObjectImpl<FileDatabase>::createObject();
            drawing->data->SetFileName(CKrString(QStringLiteral("/drawings/") + QLatin1String(name)));
            drawing->data->SetReadOnly(readOnly);
            document->db = drawing;
        }
        documents.list.push_back(document);
        return document.get();
    };
    add("a.dwg", false, true);
    CKrDocument* second = add("b.dwg", false, true);
    add("", false, false);
    add("c.dwg", true, true);
    documents.active = second;
    struct ListServices : KrRibbonPropertyTest::PropertyServices
    {
        CKrDocumentManager& GetDocumentManager() override { return *manager; }
        CKrDocumentManager* manager = nullptr;
    } services;
    services.manager = &documents;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);

    CKrRibbonSwitchDocumentSplitButtonImpl button;
    button.UpdateInternal();
    QStringList labels;
    std::vector<bool> checked;
    for (QAction* action : button.GetMenu()->actions()) {
        labels << action->text();
        checked.push_back(action->isChecked());
    }
    CHECK(labels.join(QLatin1Char('|')).toStdString() == "&1 a.dwg|&2 b.dwg|&3 c.dwg - Read Only");
    CHECK(checked == std::vector<bool>{false, true, false});

    // Choosing an entry asks for its drawing to become the active one
    // (the document switch, after two cancels), once.
    button.GetMenu()->actions().at(0)->trigger();
    REQUIRE(services.sent.size() == 1);
    REQUIRE(services.sent[0].size() > 2);
    CHECK(services.sent[0][0] == -5002);
    CHECK(services.sent[0][1] == -5002);
    SetKrSystemServices(previous);
}
