// The ribbon's transparency slider and open drawings list on drawings of
// the program: a value typed into the slider's field reaches the selected
// line as one undo step, and the list switches the active drawing.
#include "KrDatabase.h"
#include "KrExtCommands.h"
#include "KrRibbonModule.h"
#include "KrRibbonSliders.h"
#include "KrRibbonValueSplitButtons.h"
#include "KrRoutingTestSupport.h"
#include "KrSelectionSet.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdRxDynamicLinker.h"
#include "OdTestUndoMemory.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

using namespace KrRoutingTest;

TEST_CASE_FIXTURE(RoutingFixture, "the transparency slider sets the selected line as one step, and the open drawings "
                                  "list activates the drawing chosen")
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool loaded = linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));

    CKrDocument* first = document;
    CKrDocument* second = documents().NewDocument(CKrString());
    REQUIRE(second);
    documents().ActivateDocument(second);
    REQUIRE(documents().GetActiveDocument() == second);

    // A ribbon row with the two controls, as the row-item factory makes them.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    KrRibbonClassArgs args;
    args.parent = &row;
    auto* slider = qobject_cast<CKrRibbonSliderTransparencyImpl*>(
        KrMakeRibbonClass(QStringLiteral("CKrRibbonSliderTransparencyImpl"), args));
    auto* drawings = qobject_cast<CKrRibbonSwitchDocumentSplitButtonImpl*>(
        KrMakeRibbonClass(QStringLiteral("CKrRibbonSwitchDocumentSplitButtonImpl"), args));
    REQUIRE(slider);
    REQUIRE(drawings);
    layout->addWidget(slider);
    layout->addWidget(drawings);

    auto* db = dynamic_cast<CKrDatabase*>(second->GetDatabase().get());
    REQUIRE(db);
    // The drawings of this fixture keep no undo history of their own.
    OdSmartPtr<OdTestUndoMemory> history = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    if (!db->undoController())
        db->setUndoController(history.get());
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    REQUIRE(model);
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    const OdDbObjectId id = model->appendEntity(line.get());
    model.release();
    line.release();
    const auto transparency = [&] {
        return OdDbEntity::cast(id.openObject(OdDb::kForRead).get())->transparency().serializeOut();
    };
    const OdUInt32 before = transparency();
    REQUIRE(second->GetSelectionSet());
    second->GetSelectionSet()->Append(id);
    slider->Update();

    QLineEdit* field = slider->GetValueField();
    field->setText(QStringLiteral("50"));
    emit field->editingFinished();
    CHECK(transparency() == 0x0200007F);

    // One U typed in that drawing takes the change back.
    struct Output : CKrOutputListener
    {
        QStringList all;
        void OnMessage(const CKrString& text, CKrDocument*) override { all << text; }
        void OnPrompt(const CKrString& text, CKrDocument*) override { all << text; }
    } output;
    services().AddOutputListener(&output);
    CHECK(db->hasUndo());
    Type(second, QStringLiteral("_U\n"));
    Drain();
    services().RemoveOutputListener(&output);
    INFO(output.all.join(QLatin1Char('|')).toStdString());
    CHECK(transparency() == before);
    db->setUndoController(nullptr);

    // The list names both drawings; choosing the first makes it active.
    drawings->UpdateInternal();
    QAction* entry = nullptr;
    int entries = 0;
    for (QAction* action : drawings->GetMenu()->actions()) {
        auto* opened = qobject_cast<CKrOpenedDocumentAction*>(action);
        if (!opened)
            continue;
        ++entries;
        if (opened->GetDocument() == first)
            entry = action;
        if (opened->GetDocument() == second)
            CHECK(action->isChecked());
    }
    CHECK(entries == documents().GetDocumentCount());
    REQUIRE(entry);
    entry->trigger();
    Drain();
    CHECK(documents().GetActiveDocument() == first);

    delete slider;
    delete drawings;
    if (!loaded)
        linker->unloadModule(module);
}
