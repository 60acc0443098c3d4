// Split buttons bound to the drawing: the transparency method, the hatch
// transparency and the open drawings.
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrHatchCommandSettings.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonSliders.h"
#include "KrRibbonLayoutSplitButtons.h"
#include "KrRibbonValueSplitButtons.h"
#include "OdDbUnderlay.h"
#include <QSlider>
#include <doctest/doctest.h>

namespace KrRibbonValueSplitTest {
using namespace KrRibbonPropertyTest;

// Gives the method and the alpha as one number: the top byte is 0 for ByLayer, 1 for ByBlock and 2
// for an own alpha, which sits in the lowest byte. The id must name an entity, because the result
// of the cast is used at once.
OdUInt32 Transparency(const OdDbObjectId& id)
{
    return OdDbEntity::cast(id.openObject(OdDb::kForRead).get())->transparency().serializeOut();
}

// Takes the same packed number as Transparency returns, so 0x01000000 makes the entity ByBlock.
void SetTransparency(const OdDbObjectId& id, OdUInt32 value)
{
    OdCmTransparency transparency;
    transparency.serializeIn(value);
    OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setTransparency(transparency);
}

OdUInt32 Variable(OdDbDatabase* db, const char* name)
{
    // The variable is read as a signed number and cast, so that the cases can compare it with
    // unsigned hex literals.
    return OdUInt32(db->getSysVar(OdString(name))->getInt32());
}

void SetVariable(OdDbDatabase* db, const char* name, OdUInt32 value)
{
    // Group code 90 carries a 32-bit integer, which the packed transparency needs.
    db->setSysVar(OdString(name), OdResBuf::newRb(90, OdInt32(value)));
}

// Chooses the entry of the text in the button's menu.
void Choose(CKrRibbonSplitButtonImpl& button, const QString& text)
{
    for (QAction* action : button.GetMenu()->actions())
        if (action->text() == text) {
            // Triggering the action runs the handlers connected to it, as a click in the menu
            // would. Only the first entry with the text is triggered, and a text that is not in
            // the menu fails the case.
            action->trigger();
            return;
        }
    FAIL("no entry " << text.toStdString());
}

QString Current(const CKrRibbonSplitButtonImpl& button)
{
    // value() gives null for an index outside the list, so a button without a current entry yields
    // an empty string.
    QAction* action = button.GetActionList().value(button.GetCurrentIndex());
    return action ? action->text() : QString();
}

// A drawing with the record of its file.
class FileDatabase : public CKrDatabase
{
public:
    // Hands out the pointer without ownership; the record lives as long as the database or another
    // holder of the shared pointer.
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
        // Compares addresses only and does not look into the document, so a pointer to a closed
        // one may be asked about too.
        for (const auto& held : list)
            if (held.get() == d)
                return true;
        return false;
    }
    CKrDocument* ActivateDocument(CKrDocument* d) override
    {
        // Only records the document; it is not checked against the list.
        active = d;
        return d;
    }
    std::vector<std::shared_ptr<CKrDocument>> list;
    // Points into the list, which owns the documents.
    CKrDocument* active = nullptr;
};
} // namespace KrRibbonValueSplitTest

TEST_CASE("the transparency method button shows the first entity's method and sets the one chosen")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope;
    CKrRibbonTransparencyMethodSplitButtonImpl button(nullptr, 3);
    REQUIRE(button.GetActionList().size() == 3);
    // The two lines get different methods, so "ByLayer" on the button can only come from the first
    // one.
    SetTransparency(scope.lines[0], 0x00000000);
    SetTransparency(scope.lines[1], 0x01000000);
    button.Update();
    CHECK(Current(button) == QLatin1String("ByLayer"));
    CHECK(button.IsValid());

    // Nothing selected: "ByAlpha" sets new objects' transparency.
    scope.Select({});
    // Expected is 0x020000FF: method 2 in the top byte and alpha 0xFF, fully opaque. The first
    // line must stay at 0, as it is no longer selected.
    Choose(button, QStringLiteral("ByAlpha"));
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x020000FF);
    CHECK(Transparency(scope.lines[0]) == 0);
    // A value other than the one "ByAlpha" writes, so that the later check on the variable would
    // notice a write made while lines are selected.
    SetVariable(scope.db(), "CETRANSPARENCY", 0x01000000);
    button.Update();
    CHECK(Current(button) == QLatin1String("ByBlock"));

    // Two lines selected: both get it, as one change; the variable stays.
    scope.Select(scope.lines);
    Choose(button, QStringLiteral("ByAlpha"));
    CHECK(Transparency(scope.lines[0]) == 0x020000FF);
    CHECK(Transparency(scope.lines[1]) == 0x020000FF);
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x01000000);
    // A single start and end pair shows that both lines were changed inside one command, which is
    // why one undo is enough below.
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    REQUIRE(scope.db()->undo());
    // Each line returns to its own former value, not to a common one.
    CHECK(Transparency(scope.lines[0]) == 0);
    CHECK(Transparency(scope.lines[1]) == 0x01000000);
}

TEST_CASE("the frame button follows the first selected underlay's kind: PDFFRAME or DGNFRAME")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope;
    // Appends the entity to model space and returns its id. The temporary smart pointer at the
    // call holds the object until the append is done.
    const auto add = [&](OdDbEntity* entity) {
        OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(entity);
    };
    const OdDbObjectId pdf = add(OdRxObjectImpl<OdDbPdfReference>::createObject().get());
    const OdDbObjectId dgn = add(OdRxObjectImpl<OdDbDgnReference>::createObject().get());
    const auto frame = [&](const char* name) { return scope.db()->getSysVar(OdString(name))->getInt16(); };
    // Group code 280 goes with the 16-bit value that these variables take.
    const auto setFrame = [&](const char* name, int value) {
        scope.db()->setSysVar(OdString(name), OdResBuf::newRb(280, OdInt16(value)));
    };
    // The two variables differ, so the text on the button tells which one it read: 2 is "Display
    // but don't plot frames", 1 is "Display and plot frames" and 0 is "Hide Frames".
    setFrame("PDFFRAME", 2);
    setFrame("DGNFRAME", 1);
    // The selection is made before the button exists, and no Update follows, so the check after it
    // also covers what the constructor reads.
    scope.Select({pdf, dgn});
    CKrRibbonFrameModeSplitButtonImpl button;
    REQUIRE(button.GetActionList().size() == 3);
    CHECK(Current(button) == QLatin1String("Display but don't plot frames"));
    Choose(button, QStringLiteral("Hide Frames"));
    CHECK(frame("PDFFRAME") == 0);
    // Still 1: the second underlay's variable is left alone although that underlay is selected as
    // well.
    CHECK(frame("DGNFRAME") == 1);

    // A DGN underlay first: DGNFRAME shows and changes.
    scope.Select({dgn, pdf});
    button.Update();
    CHECK(Current(button) == QLatin1String("Display and plot frames"));
    Choose(button, QStringLiteral("Display but don't plot frames"));
    CHECK(frame("DGNFRAME") == 2);
    CHECK(frame("PDFFRAME") == 0);
    // The variable changes elsewhere: the button follows.
    setFrame("DGNFRAME", 0);
    // The notification is called by hand and Update is not, so the new text has to come from this
    // handler.
    button.headerSysVarChanged(scope.db(), OdString("DGNFRAME"));
    CHECK(Current(button) == QLatin1String("Hide Frames"));

    // A line first, or nothing selected: no variable changes.
    for (const std::vector<OdDbObjectId>& selected : {std::vector<OdDbObjectId>{scope.lines[0], pdf},
                                                      std::vector<OdDbObjectId>{}}) {
        scope.Select(selected);
        // Both variables are 0 by now and this entry stands for 1, so any write would show in the
        // checks below.
        Choose(button, QStringLiteral("Display and plot frames"));
        CHECK(frame("PDFFRAME") == 0);
        CHECK(frame("DGNFRAME") == 0);
    }
}

TEST_CASE("the hatch transparency button shows and sets the next hatch's transparency")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope(0);
    // The settings object is reached through a static accessor and shared with other users, so
    // both flags are put in a known state before the button is built.
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    settings->SetEditMode(false);
    settings->SetUseCurrent(false);
    // The hatch variable is ByBlock and the one for new objects has alpha 0x7F, so each later
    // value shows which of the two it came from.
    SetVariable(scope.db(), "HPTRANSPARENCY", 0x01000000);
    SetVariable(scope.db(), "CETRANSPARENCY", 0x0200007F);
    CKrRibbonHPTransparencySplitButtonImpl button;
    REQUIRE(button.GetActionList().size() == 4);
    CHECK(button.GetCurrentIndex() == 2);
    CHECK(Current(button) == QLatin1String("ByBlock"));
    // The hatch command must start from the same value as the button displays.
    CHECK(settings->initSettings(scope.document.get()).transparency == 0x01000000);

    Choose(button, QStringLiteral("Use Current"));
    // "Use Current" copies the value of CETRANSPARENCY into HPTRANSPARENCY and also sets the flag
    // checked below.
    CHECK(Variable(scope.db(), "HPTRANSPARENCY") == 0x0200007F);
    CHECK(settings->initSettings(scope.document.get()).transparency == 0x0200007F);
    CHECK(settings->IsUseCurrent());
    CHECK(scope.log.events ==
          std::vector<std::string>{"start RIBBON_HATCH_MODELESS", "end RIBBON_HATCH_MODELESS"});
    // The hatch slider now reads the objects' current transparency.
    CKrRibbonSliderHPTransparencyImpl slider;
    SetVariable(scope.db(), "CETRANSPARENCY", 0x02000019);
    slider.Update();
    // Alpha 0x19 is 25, and 25 / 255 is about 10 percent opaque, hence 90 percent transparent. The
    // 0x7F copied into HPTRANSPARENCY would give about 50, so the slider must have read
    // CETRANSPARENCY.
    CHECK(slider.GetSlider()->value() == 90);

    Choose(button, QStringLiteral("ByLayer"));
    CHECK(Variable(scope.db(), "HPTRANSPARENCY") == 0);
    // Choosing a fixed method ends the use of the current transparency.
    CHECK_FALSE(settings->IsUseCurrent());
    button.Update();
    CHECK(Current(button) == QLatin1String("ByLayer"));
    // Leaves the flag off in the shared settings for the cases that run later.
    settings->SetUseCurrent(false);
}

TEST_CASE("the open drawings list names every drawing with its number, the active one checked")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope(0);
    Documents documents;
    // Adds a document to the list and returns a pointer that the list keeps valid. Without
    // withDrawing the document has no database, and name and readOnly are ignored.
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
    // This document has no drawing. It gets no entry and uses up no number, so c.dwg is the third
    // entry although it is the fourth document.
    add("", false, false);
    add("c.dwg", true, true);
    documents.active = second;
    struct ListServices : KrRibbonPropertyTest::PropertyServices
    {
        // The button finds the open drawings through the system services, so this override is what
        // leads it to the documents of this case.
        CKrDocumentManager& GetDocumentManager() override { return *manager; }
        CKrDocumentManager* manager = nullptr;
    } services;
    services.manager = &documents;
    // The services are local to this case, so the previous ones are kept and put back at its end.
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
    // The label has the file name without its folder, and the "&" makes the digit the entry's
    // shortcut key in the menu.
    CHECK(labels.join(QLatin1Char('|')).toStdString() == "&1 a.dwg|&2 b.dwg|&3 c.dwg - Read Only");
    CHECK(checked == std::vector<bool>{false, true, false});

    // Choosing an entry asks for its drawing to become the active one
    // (the document switch, after two cancels), once.
    button.GetMenu()->actions().at(0)->trigger();
    REQUIRE(services.sent.size() == 1);
    // Covers the two indexes read below and shows that something follows the two cancels.
    REQUIRE(services.sent[0].size() > 2);
    CHECK(services.sent[0][0] == -5002);
    CHECK(services.sent[0][1] == -5002);
    SetKrSystemServices(previous);
}

TEST_CASE("the sheet buttons are on only on a layout sheet; viewport entries for sheets are off in model space")
{
    using namespace KrRibbonValueSplitTest;
    PropertyScope scope;
    // TILEMODE is 1 in model space and 0 on a layout sheet; group code 70 carries it as a 16-bit
    // integer.
    const auto setTileMode = [&](int value) {
        scope.db()->setSysVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(value)));
    };
    // The case relies on the drawing starting in model space, as the first check expects the
    // button to be off.
    REQUIRE(KrRibbonModelLayoutActive(scope.db()));
    CKrRibbonSheetSplitButtonImpl sheet;
    sheet.Update();
    CHECK_FALSE(sheet.isEnabled());
    setTileMode(0);
    REQUIRE_FALSE(KrRibbonModelLayoutActive(scope.db()));
    // Only the notification is sent, without Update, so the button has to react to the variable by
    // itself.
    sheet.headerSysVarChanged(scope.db(), OdString("TILEMODE"));
    CHECK(sheet.isEnabled());

    // The viewport-layout entries by their command definitions.
    KrRibbonTest::Definition model(QStringLiteral("ID_-VIEWTILES_SI_II"), QStringLiteral("Model"), QStringLiteral("^C^C-VPORTS"));
    KrRibbonTest::Definition sheetViewports(QStringLiteral("id_-viewtiles_p"), QStringLiteral("Sheet"), QStringLiteral("^C^C-VPORTS"));
    KrRibbonTest::Definition other(QStringLiteral("ID_VPORTS"), QStringLiteral("Other"), QStringLiteral("^C^CVPORTS"));
    // The buttons keep to definitions declared before them, which therefore outlive them.
    KrRibbonTest::CommandButton a(QStringLiteral("A"), &model), b(QStringLiteral("B"), &sheetViewports),
        c(QStringLiteral("C"), &other);
    CKrRibbonViewportTypesSplitButtonImpl viewports;
    for (KrRibbonTest::CommandButton* item : {&a, &b, &c})
        viewports.AddDefinitionItem(item);
    REQUIRE(viewports.GetActionList().size() == 3);
    std::vector<int> kinds;
    for (QAction* action : viewports.GetActionList()) {
        auto* entry = qobject_cast<CKrRibbonViewportTypesAction*>(action);
        REQUIRE(entry);
        kinds.push_back(entry->GetKind());
    }
    CHECK(kinds == std::vector<int>{0, 1, 2});
    // Lists the states in the order in which the items were added, that is, by kind 0, 1 and 2.
    const auto enabled = [&] {
        std::vector<bool> states;
        for (QAction* action : viewports.GetActionList())
            states.push_back(action->isEnabled());
        return states;
    };
    // TILEMODE is still 0 here, so a sheet is active and no entry is off.
    viewports.OnShow();
    CHECK(enabled() == std::vector<bool>{true, true, true});
    setTileMode(1);
    // The states are worked out when the menu is shown, so OnShow has to run again after the
    // switch. In model space only kind 0 stays on.
    viewports.OnShow();
    CHECK(enabled() == std::vector<bool>{true, false, false});
}
