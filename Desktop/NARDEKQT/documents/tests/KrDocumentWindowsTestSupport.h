#pragma once
// The world of the drawing windows' cases: a main window that hands out the
// drawing windows' manager, profiles with real preferences and an
// in-memory settings store, and a trusted-folder policy of the case's own.
#include "KrDocumentManagerImpl.h"
#include "KrDocumentWindowManagerImpl.h"
#include "KrDocumentsTestSupport.h"
#include "KrInterfaces.h"
#include "KrMainFrameStub.h"
#include "KrPreferencesImpl.h"
#include "KrProfileStubs.h"
#include "KrSettings.h"
#include "KrWorkspaceImpl.h"
#include <QMainWindow>
#include <QMap>
#include <functional>

// A settings store in memory (the cases read and write values only).
class KrWindowsMemorySettings : public CKrSettings
{
public:
    QMap<QString, QVariant> values; // "group/key", lower case

    static QString Path(const CKrString& group, const CKrString& key) { return (QString(group) + '/' + QString(key)).toLower(); }
    bool ContainsGroup(const CKrString&) override { return false; }
    bool ContainsKey(const CKrString& group, const CKrString& key) override { return values.contains(Path(group, key)); }
    std::vector<CKrString> GetChildGroups(const CKrString&) override { return {}; }
    std::vector<CKrString> GetChildKeys(const CKrString&) override { return {}; }
    int GetValueType(const CKrString& group, const CKrString& key) override { return ContainsKey(group, key) ? 1 : 0; }
    OdResBufPtr GetValueAsResBuf(const CKrString&, const CKrString&, int) override { return OdResBufPtr(); }
    void SetValueFromResBuf(const CKrString&, const CKrString&, OdResBufPtr) override {}
    void Remove(const CKrString& group, const CKrString& key) override { values.remove(Path(group, key)); }
    bool RemoveGroup(const CKrString&) override { return false; }
    bool IsEmpty() override { return values.isEmpty(); }
    bool ContainsGroupIn(const CKrString&, const CKrString&) override { return false; }
    bool Load() override { return true; }
    bool Save() override { return true; }
    int GetKind() const override { return 0; }
    int GetScope() const override { return 0; }
    CKrString GetPath() const override { return CKrString(); }
    QString GetFileName() const override { return QString(); }
    QVariant GetVariant(const CKrString& group, const CKrString& key) override { return values.value(Path(group, key)); }
    void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value) override
    {
        values.insert(Path(group, key), value);
    }
    void SetIntValue(const CKrString& g, const CKrString& k, int v) override { SetVariant(g, k, v); }
    void SetBoolValue(const CKrString& g, const CKrString& k, bool v) override { SetVariant(g, k, v); }
    void SetCharValue(const CKrString& g, const CKrString& k, char v) override { SetVariant(g, k, int(v)); }
    void SetLongValue(const CKrString& g, const CKrString& k, OdInt32 v) override { SetVariant(g, k, int(v)); }
    QString GetStringValue(const CKrString& g, const CKrString& k) override { return GetVariant(g, k).toString(); }
    OdString GetOdStringValue(const CKrString& g, const CKrString& k) override { return OdString(GetStringValue(g, k)); }
    void SetStringValue(const CKrString& g, const CKrString& k, const QString& v) override { SetVariant(g, k, v); }
    void SetOdStringValue(const CKrString& g, const CKrString& k, const OdString& v) override
    {
        SetVariant(g, k, QString(v));
    }
    OdGePoint2d GetPoint2dValue(const CKrString&, const CKrString&) override { return OdGePoint2d(); }
};

// A profile whose preferences are real ones, with a settings store.
struct KrWindowsProfile : CKrProfileStub
{
    CKrPreferencesImpl preferences;
    KrWindowsMemorySettings settings;
    CKrPreferences& GetPreferences() override { return preferences; }
    CKrSettings& GetSettings() override { return settings; }
};
struct KrWindowsProfiles : CKrProfileManagerStub
{
    KrWindowsProfile profile;
    CKrProfile* GetActiveProfile() const override { return const_cast<KrWindowsProfile*>(&profile); }
};

// The main window: it hands out the drawing windows' manager of its mode.
class KrWindowsMainFrame : public QMainWindow, public CKrMainFrameStub
{
public:
    explicit KrWindowsMainFrame(bool topLevelMode)
    {
        manager = new CKrDocumentWindowManagerImpl(this, topLevelMode);
        commandWindow = new QWidget(this);
    }
    QWidget* GetWidget() override { return this; }
    QMdiArea* GetMdiArea() const override { return manager->GetWorkspaceArea(); }
    CKrDocumentWindowManager* GetDocumentWindowManager() const override { return manager; }
    CKrStatusBar* GetStatusBar() override { return statusBar; }

    CKrDocumentWindowManagerImpl* manager;
    QWidget* commandWindow;
    CKrStatusBar* statusBar = nullptr; // none unless a case gives one
};

// The trusted-folder policy of a case.
struct KrWindowsSecurity : CKrSecurity
{
    std::function<bool(const QString&)> allows = [](const QString&) { return true; };
    QStringList asked;
    bool CanLoad(const CKrString& path) override
    {
        asked << QString(path);
        return allows(QString(path));
    }
};

// The documents' world with a main window and the application's reactor.
class KrWindowsWorld : public KrDocumentsWorld
{
public:
    explicit KrWindowsWorld(bool topLevelMode = false, QSize area = QSize(1200, 800))
        : mainFrame(topLevelMode)
    {
        profiles = &windowProfiles;
        frame = &mainFrame;
        // Drawings show their file names, as the cases expect unless they
        // say otherwise.
        windowProfiles.profile.preferences.GetOpenSave()->SetFullFilePathInTitleBar(false);
        if (!topLevelMode) {
            mainFrame.takeCentralWidget();
            mainFrame.manager->GetWorkspace()->setParent(&mainFrame);
            mainFrame.manager->GetWorkspace()->setGeometry(QRect(QPoint(0, 0), area));
        }
        manager->AddReactor(&reactor);
    }
    ~KrWindowsWorld() override
    {
        manager->CloseAllDocuments();
        manager->RemoveReactor(&reactor);
        frame = nullptr;
        profiles = nullptr;
    }
    CKrSecurity* GetSecurity() const override { return const_cast<KrWindowsSecurity*>(&security); }
    CKrWorkspaceImpl* workspace() const { return mainFrame.manager->GetWorkspace(); }
    // The strings of a post (its cancel marker as "<cancel>", its end as
    // "<end>", a point as "<point>").
    static QStringList texts(const Post& post)
    {
        QStringList out;
        for (OdResBuf* rb = post.chain.get(); rb; rb = rb->next().get()) {
            if (rb->restype() == kRtCancel)
                out << QStringLiteral("<cancel>");
            else if (rb->restype() == kRtNone)
                out << QStringLiteral("<end>");
            else if (rb->restype() == kRt3dPoint)
                out << QStringLiteral("<point>");
            else
                out << QString(rb->getString());
        }
        return out;
    }

    KrWindowsProfiles windowProfiles;
    KrWindowsSecurity security;
    KrWindowsMainFrame mainFrame;
    CKrDocumentManagerReactorImpl reactor;
};
