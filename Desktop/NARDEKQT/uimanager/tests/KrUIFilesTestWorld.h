/*
 * Gives a test a private folder tree and a real UI manager that sees this tree as its program and
 * user folders. UIFilesWorld writes the startup menu file, puts its own services, resources,
 * program folder and message box hook in the global places, and creates the manager last. A case
 * then sets the profile's locations, writes group or workspace files with the XML helpers, loads
 * them and compares the names listed or the boxes recorded. The destructor takes the manager down
 * first and then puts the earlier globals back.
 */
#pragma once
// The UI manager's cases with files: a program folder with its default
// files, a user folder, and the UI manager registered with services of the
// case (a main frame, a profile with its settings and file locations).
#include "KrMessageBox.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrUIImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <memory>

// The profile's file locations of a case.
class UIFilesLocations : public CKrSystemFilesStub
{
public:
    // The getters return the public fields as they stand, so a case can change a path at any time
    // and the next call sees it.
    KrPathList GetWorkspacePaths() const override { return workspaces; }
    CKrString GetMenuFile() const override { return menuFile; }
    CKrString GetUserDataPath() const override { return userData; }
    KrPathList workspaces;
    CKrString menuFile;
    CKrString userData;
};

class UIFilesProfile : public UIModelTestProfile
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &locations; }
    CKrString GetWorkspaceName() const override { return workspaceName; }
    // The name is kept in the profile, which outlives the manager, so a name stored by one manager
    // is still there for the next one made by renew.
    void SetWorkspaceName(const CKrString& name) override { workspaceName = name; }
    UIFilesLocations locations;
    CKrString workspaceName;
};

// Product data whose mechanical and ribbon features the case sets.
class UIFilesResources : public CKrResourcesImpl
{
public:
    UIFilesResources() : CKrResourcesImpl(CKrString(), false) {}
    bool featureMechanical() const override { return mechanical; }
    bool mechanical = false;
};

// One case's world: a program folder with its default files, a user
// folder, and the UI manager registered with services of the case.
struct UIFilesWorld
{
    // Being the first member, the folder is destroyed last, and QTemporaryDir then deletes it with
    // its contents.
    QTemporaryDir dir;
    OdStaticRxObject<UIModelTestHost> host;
    UIFilesProfile profile;
    UIModelServices services;
    UIFilesResources resources;
    std::unique_ptr<CKrUIImpl> ui;
    // These initialisers run before the constructor's body, so they catch the globals as they were
    // before the world replaces them. Saved any later, they would hold the world's own objects.
    CKrSystemServices* previousServices = GetKrSystemServices();
    CKrResources* previousResources = GetKrResources();
    QString previousProgramFolder = CKrUtils::applicationDirPath();
    CKrMessageBox::Hook previousBoxes = CKrMessageBox::GetHook();
    // Every box shown: "title|text".
    QStringList boxes;

    UIFilesWorld()
    {
        REQUIRE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        // The program folder is bin, while the startup menu goes into Default Files beside bin,
        // not inside it.
        CKrUtils::SetApplicationDirPath(CKrString(path(QStringLiteral("bin"))));
        write(QStringLiteral("Default Files/StartupMenu/english/menu.xml"),
              groupXml(QStringLiteral("STARTUP"), QStringLiteral("{00000000-0000-4000-8000-000000000001}"),
                       QStringLiteral("<menu UID='SM1' name='File'/>")));
        profile.locations.userData = CKrString(path(QStringLiteral("user")));
        services.host = &host;
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        SetKrResources(&resources);
        // The hook answers Ok at once, so a case does not wait for a user. It holds this world's
        // address, which is why the destructor has to put the earlier hook back.
        CKrMessageBox::SetHook([this](QMessageBox::Icon, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons) {
            boxes << title + QLatin1Char('|') + text;
            return QMessageBox::Ok;
        });
        renew();
    }
    ~UIFilesWorld()
    {
        // The manager is cleared and destroyed while the services, resources and hook are still in
        // place, so whatever it asks for or reports on the way out still reaches this world.
        if (ui)
            ui->ClearInterface();
        ui.reset();
        CKrMessageBox::SetHook(previousBoxes);
        CKrUtils::SetApplicationDirPath(CKrString(previousProgramFolder));
        SetKrResources(previousResources);
        SetKrSystemServices(previousServices);
    }
    // The services and the hook hold addresses of this object's members, so a copy would go on
    // using the original's.
    UIFilesWorld(const UIFilesWorld&) = delete;
    UIFilesWorld& operator=(const UIFilesWorld&) = delete;

    // A new UI manager in place of the case's.
    CKrUIImpl& renew()
    {
        // The old manager is gone before the new one is made, so two never exist side by side.
        // Files, profile and recorded boxes stay, as over a restart of the program, but references
        // to the old manager or its items are no longer valid.
        if (ui)
            ui->ClearInterface();
        ui.reset();
        ui = std::make_unique<CKrUIImpl>();
        services.ui = ui.get();
        return *ui;
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString file = path(relative);
        // Missing parent folders are created first, so a case can name a file several levels deep.
        QDir().mkpath(QFileInfo(file).absolutePath());
        REQUIRE(writeBytes(file, bytes));
        return file;
    }
    static QByteArray groupXml(const QString& name, const QString& id, const QString& menus = QString(),
                               const QStringList& partials = QStringList())
    {
        QString list;
        for (const QString& partial : partials)
            list += QStringLiteral("<partial_file file_name='%1'/>").arg(partial);
        // The four values are filled in by one call, so a percent sign in one of them is not taken
        // for a placeholder. They are not escaped and must be fit for XML. The name STARTUP also
        // yields the definition ID_STARTUP with the command ^C^C_STARTUP.
        return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><ui><partial_file_list>%1</partial_file_list>"
                              "<group name='%2' id='%3'><menus>%4</menus><toolbars/>"
                              "<definitions><definition id='ID_%2' name='%2' command='^C^C_%2'/></definitions>"
                              "</group></ui>")
            .arg(list, name, id, menus)
            .toUtf8();
    }
    // A workspace file naming the menus (group id, UID) it shows.
    static QByteArray workspaceXml(const QString& name, const QList<QPair<QString, QString>>& menus = {})
    {
        QString refs;
        for (const auto& menu : menus)
            refs += QStringLiteral("<menu group_id='%1' uid='%2'/>").arg(menu.first, menu.second);
        return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><workspace><workspace>"
                              "<name workspace_name='%1'/><root_menu_items>%2</root_menu_items>"
                              "</workspace></workspace>")
            .arg(name, refs)
            .toUtf8();
    }
    QStringList workspaceNames(bool withStartup = false) const
    {
        QStringList names;
        // The caller owns the iterator it is given, hence the unique_ptr; groupNames does the
        // same.
        std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> it(ui->GetAllWorkspaces(withStartup));
        for (; !it->IsDone(); it->Next())
            names << it->Current()->GetName();
        return names;
    }
    QStringList groupNames() const
    {
        QStringList names;
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui->GetGroups());
        for (; !it->IsDone(); it->Next())
            names << it->Current()->GetName();
        return names;
    }
};

