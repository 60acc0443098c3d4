#pragma once
// A world for the cases of the legacy importers and the menu commands: the
// model's test services with a real UI manager, a folder of the case and
// the warning boxes recorded.
#include "KrMessageBox.h"
#include "KrUIImpl.h"
#include "KrUIModelTestSupport.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

// The services of a case, which also record the expressions they run.
class UIImportServices : public UIModelServices
{
public:
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData*) override
    {
        expressions << text;
        return OdResBufPtr();
    }
    QStringList expressions;
};

// A profile whose file locations also name workspace folders.
class UIImportFiles : public UIModelTestFiles
{
public:
    KrPathList GetWorkspacePaths() const override { return workspaces; }
    KrPathList workspaces;
};

class UIImportProfile : public UIModelTestProfile
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &importFiles; }
    UIImportFiles importFiles;
};

struct UIImportWorld
{
    QTemporaryDir dir;
    OdStaticRxObject<UIModelTestHost> host;
    UIImportProfile profile;
    UIImportServices services;
    std::unique_ptr<CKrUIImpl> ui;
    CKrSystemServices* previousServices = GetKrSystemServices();
    CKrMessageBox::Hook previousBoxes = CKrMessageBox::GetHook();
    QStringList boxes;
    // What a question box is answered.
    QMessageBox::StandardButton answer = QMessageBox::No;

    UIImportWorld()
    {
        REQUIRE(dir.isValid());
        services.host = &host;
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        CKrMessageBox::SetHook(
            [this](QMessageBox::Icon icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
                boxes << text;
                return icon == QMessageBox::Question ? answer : QMessageBox::Ok;
            });
        ui = std::make_unique<CKrUIImpl>();
        services.ui = ui.get();
    }
    ~UIImportWorld()
    {
        ui->ClearInterface();
        ui.reset();
        CKrMessageBox::SetHook(previousBoxes);
        SetKrSystemServices(previousServices);
    }
    UIImportWorld(const UIImportWorld&) = delete;
    UIImportWorld& operator=(const UIImportWorld&) = delete;

    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        REQUIRE(writeBytes(file, bytes));
        return file;
    }
    // A new group as LoadFile makes it for the file (not yet the manager's).
    CKrUIGroup* newGroup(const QString& file) const
    {
        return ui->CreateGroup(CKrString(), CKrString(file));
    }
};

// The names of a menu collection's items.
inline QStringList uiImportNames(CKrUIMenuItemCollection* items)
{
    QStringList names;
    for (unsigned i = 0; items && i < items->GetCount(); ++i)
        names << items->GetAt(i)->GetName();
    return names;
}

inline QStringList uiImportNames(CKrUIToolbarItemCollection* items)
{
    QStringList names;
    for (unsigned i = 0; items && i < items->GetCount(); ++i)
        names << items->GetAt(i)->GetName();
    return names;
}
