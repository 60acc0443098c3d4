// Loading the dock records while drawing recovery data waits: the recovery
// dock comes to the front of its tab group, the other front tabs step back.
#include "KrMainWindowLayout.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSettingsStore.h"
#include "KrSystemServicesStub.h"
#include "KrUtils.h"
#include "OdSysVarDict.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Answers the two folder queries from plain members, so a world can point them into its own
// temporary directory.
class RecoveryFiles : public CKrSystemFilesStub
{
public:
    CKrString GetTempPath() const override { return temp; }
    CKrString GetAutoSavePath() const override { return autoSave; }
    CKrString temp, autoSave;
};

class RecoveryProfile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    RecoveryFiles files;
};

class RecoveryProfiles : public CKrProfileManagerStub
{
public:
    CKrProfile* GetActiveProfile() const override { return profile; }
    CKrProfile* profile = nullptr;
};

class RecoveryServices : public CKrSystemServicesStub
{
public:
    CKrProfileManager& GetProfileManager() override { return profiles; }
    RecoveryProfiles profiles;
};

// RECOVERYMODE, the profile's temporary and automatic-save folders, the
// recovery list in the per-user data folder, and a store of dock records.
struct RecoveryWorld
{
    // Declared first and so destroyed last: the store, whose file lies in this directory, is gone
    // before the directory is deleted.
    QTemporaryDir root;
    RecoveryServices services;
    RecoveryProfile profile;
    // Member initializers run before the constructor body, so this still reads the services that
    // were installed before the body puts its own in place.
    CKrSystemServices* previousServices = GetKrSystemServices();
    OdString variable{"RECOVERYMODE"};
    // Null when the variable was not registered. The destructor uses that to choose between
    // putting the old entry back and removing the variable.
    OdSysVarInfoPtr previousVariable = odSysVarDictionary()->getInfo(variable);
    // The variable's getter reads this member at each call, so a test changes RECOVERYMODE by
    // assigning here.
    qint32 recoveryMode = 2;
    QString listPath = CKrUtils::userDataRoot() + QStringLiteral("/DrawingRecoverData.xml");
    std::unique_ptr<CKrSettings> store = CreateKrSettingsStore(0, CKrString(root.filePath("profile.xml")), 0);

    RecoveryWorld()
    {
        for (const char* folder : {"temp", "autosave", "drawings"})
            REQUIRE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        profile.files.temp = CKrString(root.filePath("temp") + QLatin1Char('/'));
        profile.files.autoSave = CKrString(root.filePath("autosave"));
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        // Both lambdas hold this world's address, so the entry must not stay in the dictionary
        // after the world is destroyed.
        odSysVarDictionary()->putInfo(
            variable, OdSysVarInfo::createObject(
                          variable, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, recoveryMode); },
                          [this](OdDbDatabase*, const OdResBuf* v) { recoveryMode = v->getInt32(); }));
        // An empty marker file. With the same list and mode but without this file, no dock record
        // is expected to change.
        touch(root.filePath("temp/DRM.scr"));
        store->SetIntValue(CKrString("window"), CKrString("version"), 2);
        store->SetIntValue(CKrString("window"), CKrString("SAVEDPI"), 1);
    }
    ~RecoveryWorld()
    {
        // The list is written under the user data root, not under root, so the temporary directory
        // does not clean it up.
        QFile::remove(listPath);
        if (previousVariable)
            odSysVarDictionary()->putInfo(variable, previousVariable);
        else
            odSysVarDictionary()->remove(variable);
        SetKrSystemServices(previousServices);
    }
    static void touch(const QString& path)
    {
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
    }
    // Replaces any earlier list, since opening write-only truncates the file. The tag fills both
    // places of %1, so "List" gives <List>...</List>. The file is closed when the function
    // returns, so a load that follows reads the full text.
    void writeList(const char* rootTag)
    {
        const QString drawings = root.filePath("drawings");
        QFile list(listPath);
        REQUIRE(list.open(QIODevice::WriteOnly));
        // The first drawing has nothing left on disk; the second its backup.
        list.write(QStringLiteral("<%1><RecoveryInfo File=\"%2/gone.dwg\" SaveFile=\"gone_1.sv$\" RecoveryFile=\"\"/>"
                                  "<RecoveryInfo File=\"%2/plan.v2.dwg\" SaveFile=\"plan_2.sv$\"/></%1>")
                       .arg(QString::fromLatin1(rootTag), drawings)
                       .toUtf8());
        // This backup is the only thing on disk for either listed drawing. The extra dot in the
        // name matters: plan.v2.dwg pairs with plan.v2.bak, so only the last suffix may be
        // replaced.
        touch(drawings + QStringLiteral("/plan.v2.bak"));
    }
    void dock(const char* name, bool visible, bool ontop, int tabIndex)
    {
        const CKrString group(QStringLiteral("window/dockwidgets/") + QString::fromLatin1(name));
        store->SetBoolValue(group, CKrString("visible"), visible);
        store->SetBoolValue(group, CKrString("ontop"), ontop);
        store->SetIntValue(group, CKrString("docktabindex"), tabIndex);
    }
};

struct RecoveryState
{
    bool visible, ontop;
    int tabIndex;
};

// Stops the test case when no record of that name was loaded. The values are copied out, so the
// result does not depend on the layout staying alive.
RecoveryState recoveryStateOf(CKrMainWindowLayoutImpl& layout, const char* name)
{
    const DockWidgetData* data = layout.FindDockWidgetData(CKrString(QString::fromLatin1(name)));
    REQUIRE(data);
    return {data->visible, data->ontop, data->docktabindex};
}
} // namespace

TEST_CASE("waiting recovery data brings the recovery dock to the front and moves the other front tabs back")
{
    RecoveryWorld world;
    // Stored in mixed case but looked up in lower case below, so the records must be found
    // whatever the letter case.
    world.dock("DrawingRecoveryManager", false, false, -1);
    world.dock("tabbedfront", true, true, 2);
    world.dock("loosefront", true, true, -1);
    world.dock("hidden", false, true, 4);

    struct Case
    {
        const char* name;
        int mode;
        const char* rootTag;
        bool marker, adjusted;
    };
    // Each row after the first changes one condition of the adjusted row. The row without a marker
    // must stay last, because it deletes the marker file and nothing in the loop creates it again.
    const Case cases[] = {
        {"adjusted", 2, "List", true, true},
        {"root in other letter case", 2, "list", true, false},
        {"recovery mode 1", 1, "List", true, false},
        {"no marker", 2, "List", false, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        world.recoveryMode = c.mode;
        world.writeList(c.rootTag);
        if (!c.marker)
            QFile::remove(world.root.filePath("temp/DRM.scr"));
        // A new layout for each row, so records adjusted in an earlier row cannot carry over into
        // the next.
        CKrMainWindowLayoutImpl layout(1);
        layout.LoadSettings(*world.store, CKrMainWindowLayout::kDockWidgets, CKrString());
        const RecoveryState recovery = recoveryStateOf(layout, "drawingrecoverymanager");
        const RecoveryState tabbed = recoveryStateOf(layout, "tabbedfront");
        const RecoveryState loose = recoveryStateOf(layout, "loosefront");
        if (c.adjusted) {
            CHECK(recovery.visible);
            CHECK(recovery.ontop);
            CHECK(recovery.tabIndex == 0);
            // The recovery dock takes index 0 and a front tab moves one place back: 2 becomes 3.
            CHECK(tabbed.tabIndex == 3);
            CHECK_FALSE(tabbed.ontop);
            // A front dock stored with -1 lands at 1, as if counted from 0. Adding one to -1 would
            // give 0, the place the recovery dock now holds.
            CHECK(loose.tabIndex == 1);
            CHECK_FALSE(loose.ontop);
        } else {
            CHECK_FALSE(recovery.visible);
            CHECK(recovery.tabIndex == -1);
            CHECK(tabbed.tabIndex == 2);
            CHECK(tabbed.ontop);
            CHECK(loose.tabIndex == -1);
        }
        // A hidden dock is never moved.
        CHECK(recoveryStateOf(layout, "hidden").tabIndex == 4);
    }
}

TEST_CASE("recovery data whose drawings left nothing on disk changes no record")
{
    RecoveryWorld world;
    world.dock("drawingrecoverymanager", false, false, -1);
    QFile list(world.listPath);
    // Written here and not through writeList, because that also creates a backup file and this
    // case needs a disk without one. The list names a recovery file, r.dwg, that does not exist
    // either.
    REQUIRE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("<List><RecoveryInfo File=\"%1/none.dwg\" SaveFile=\"none.sv$\" RecoveryFile=\"%1/r.dwg\"/>"
                              "</List>")
                   .arg(world.root.filePath("drawings"))
                   .toUtf8());
    // Pushes the buffered text to disk before the layout reads the list through its own file
    // handle.
    list.close();
    CKrMainWindowLayoutImpl layout(1);
    layout.LoadSettings(*world.store, CKrMainWindowLayout::kDockWidgets, CKrString());
    CHECK_FALSE(recoveryStateOf(layout, "drawingrecoverymanager").visible);
    // The automatic save found in its folder is enough.
    RecoveryWorld::touch(world.root.filePath("autosave/none.sv$"));
    // The same layout loads again with the list unchanged; only the new file differs. SaveFile
    // holds a bare name, which is matched against the automatic-save folder.
    layout.LoadSettings(*world.store, CKrMainWindowLayout::kDockWidgets, CKrString());
    CHECK(recoveryStateOf(layout, "drawingrecoverymanager").visible);
}
