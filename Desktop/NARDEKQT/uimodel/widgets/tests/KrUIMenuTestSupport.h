#pragma once
// What the cases of the live menus and actions add to the model's world: a
// main window with a command window (the target of the actions' triggers)
// that receives posted events, drawings with file data, and a menu item
// helper.
#include "KrCommandWindow.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrMainFrameStub.h"
#include "KrOpenFilesEvent.h"
#include "KrUIMenuItemImpl.h"
#include "KrUIModelTestSupport.h"
#include "OdDbHostAppServices.h"
#include <QCoreApplication>
#include <QMainWindow>

// The main window of the cases: it keeps the paths of the deferred
// opening events that reach it.
class UIMenuTestWindow : public QMainWindow
{
public:
    bool event(QEvent* event) override
    {
        if (int(event->type()) == CKrOpenFilesEvent::kType)
            opened << static_cast<CKrOpenFilesEvent*>(event)->GetPaths();
        return QMainWindow::event(event);
    }
    QStringList opened;
};

class UIMenuTestFrame : public CKrMainFrameStub
{
public:
    UIMenuTestFrame() : commandWindow(new CKrCommandWindow(&window)) {}
    QWidget* GetWidget() override { return &window; }
    CKrCommandWindow* GetCommandWindow() const override { return commandWindow; }
    CKrToolBars* GetToolBars() const override { return toolBars; }

    UIMenuTestWindow window;
    CKrToolBars* toolBars = nullptr;
    CKrCommandWindow* commandWindow;
};

// A drawing of the program with the file data of a named file.
class UIMenuTestDrawing : public CKrDatabase
{
public:
    CKrFileData* GetFileData() const override { return file.get(); }
    std::shared_ptr<CKrFileData> file = CKrFileData::Create();
};

inline OdDbDatabasePtr testDrawing(const QString& name, bool readOnly = false)
{
    OdSmartPtr<UIMenuTestDrawing> drawing = OdRxObjectImpl<UIMenuTestDrawing>::createObject();
    drawing->file->SetFileName(CKrString(name));
    drawing->file->SetReadOnly(readOnly);
    return OdDbDatabasePtr(drawing.get());
}

// The model's world with a main window.
struct UIMenuWorld : UIModelWorld
{
    UIMenuTestFrame frame;
    UIMenuWorld() { services.frame = &frame; }

    // A definition of the group.
    CKrUIItemDefinition* define(CKrUIGroup* group, const QString& id, const QString& command = QString(),
                                const QString& name = QString())
    {
        CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), &ui.context_);
        definition->SetCommand(CKrString(command));
        definition->SetName(CKrString(name.isEmpty() ? id : name));
        REQUIRE(group->GetItemDefinitions()->Add(definition));
        return definition;
    }
};

inline CKrUIMenuItemImpl* newMenuItem(const QString& name, CKrUIItemDefinition* definition = nullptr,
                                      const QString& uid = QString())
{
    auto* item = KrUIMenuItemImpl(NewKrUIMenuItem(0, CKrString(), CKrString(), CKrString(uid)));
    item->SetName(CKrString(name));
    item->SetDefinition(definition);
    return item;
}
