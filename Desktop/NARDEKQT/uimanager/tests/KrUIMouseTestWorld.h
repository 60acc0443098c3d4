#pragma once
// The mouse cases' world: a drawing with a line, an attribute on its own
// and a block reference carrying one, in the active document with its own
// selection, and groups whose actions record what ran.
#include "KrSelectionSetStub.h"
#include "KrMainFrameStub.h"
#include "KrSelectionSet.h"
#include "KrTestSupport.h"
#include "KrUIFilesTestWorld.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "KrUIMenuBuilder.h"
#include <QWidget>
#include <algorithm>
#include <doctest/doctest.h>
#include <vector>

using UIMouseSelection = CKrSelectionSetStub;

class UIMouseDocument : public UIModelDocument
{
public:
    CKrSelectionSet* GetSelectionSet() const override { return &selection; }
    mutable UIMouseSelection selection;
};

// A drawing with a line, an attribute on its own and a block reference
// carrying one, in a document; groups whose actions record what ran.
struct UIMouseWorld : UIFilesWorld
{
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    std::shared_ptr<UIMouseDocument> document = std::make_shared<UIMouseDocument>();
    UIModelRecordingContext context;
    OdDbObjectId line, attribute, reference;
    std::vector<CKrUIItemDefinition*> runtimeDefinitions;

    UIMouseWorld()
    {
        document->database = db;
        services.documents.documents.push_back(document);
        services.documents.active = document.get();
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* model = dynamic_cast<OdDbBlockTableRecord*>(space.get());
        REQUIRE(model);
        line = model->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
        attribute = model->appendEntity(OdRxObjectImpl<OdDbAttribute>::createObject().get());
        OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        reference = model->appendEntity(insert.get());
        insert->appendAttribute(OdRxObjectImpl<OdDbAttribute>::createObject().get());
    }
    // Appends the entity to model space; its id.
    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* model = dynamic_cast<OdDbBlockTableRecord*>(space.get());
        REQUIRE(model);
        return model->appendEntity(entity);
    }
    CKrUIGroup* group(const char* name)
    {
        CKrUIGroup* made = ui->CreateGroup(CKrString(name), CKrString());
        REQUIRE(ui->AddGroup(made));
        return made;
    }
    ~UIMouseWorld()
    {
        // Runtime definitions belong to their maker, the case: they go after
        // the groups whose actions and buttons refer to them.
        ui->ClearInterface();
        ui.reset();
        services.ui = nullptr;
        for (CKrUIItemDefinition* definition : runtimeDefinitions)
            delete definition;
    }
    UIMouseWorld(const UIMouseWorld&) = delete;
    UIMouseWorld& operator=(const UIMouseWorld&) = delete;
    CKrUIItemDefinition* runtimeDefinition(const char* id)
    {
        runtimeDefinitions.push_back(ui->CreateRuntimeItemDefinition(CKrString(id), &context));
        return runtimeDefinitions.back();
    }
    // An action of the object name running the definition of the id.
    void action(CKrUIGroup* group, const char* name, const char* id)
    {
        CKrUIDoubleClickAction* made = ui->CreateDoubleClickAction(CKrString(name), CKrString());
        made->SetDefinition(runtimeDefinition(id));
        REQUIRE(group->GetDoubleClickActions()->Add(made));
    }
    void button(CKrUIGroup* group, CKrUIGroup::ButtonSet set, int number, const char* id)
    {
        CKrUIButton* made = ui->CreateButton(runtimeDefinition(id), number, CKrString());
        REQUIRE(group->GetButtons(set)->Add(made));
    }
    void select(std::initializer_list<OdDbObjectId> ids)
    {
        document->selection.ids = ids;
    }
};

// A main frame that is a plain widget.
class UIMouseFrame : public QWidget, public CKrMainFrameStub
{
public:
    QWidget* GetWidget() override { return this; }
};

// A context menu of the kind (and object name) with entries of the names.
inline void uiMouseContextMenu(CKrUIImpl& ui, CKrUIGroup* group, int kind, const char* objectName, QStringList entries)
{
    CKrUIMenuItem* menu = ui.CreateMenuItem(kind, CKrString(objectName), CKrString(), CKrString());
    for (const QString& name : entries) {
        CKrUIMenuItem* entry = ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString());
        entry->SetName(CKrString(name));
        REQUIRE(menu->GetItems()->Add(entry));
    }
    REQUIRE(group->GetContextMenus()->Add(menu));
}

inline QStringList uiMouseEntries(CKrUIMenuItem* menu)
{
    QStringList names;
    for (unsigned i = 0; menu && i < menu->GetItems()->GetCount(); ++i)
        names << (menu->GetItems()->GetAt(i)->IsSeparator() ? QStringLiteral("-")
                                                            : QString(menu->GetItems()->GetAt(i)->GetName()));
    return names;
}
