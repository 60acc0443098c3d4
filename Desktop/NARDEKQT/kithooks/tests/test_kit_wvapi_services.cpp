// The Wv API helper's export records, UI services and coordinate systems.
#include "KrCCSInfo.h"
#include "KrDatabase.h"
#include "KrExportParams.h"
#include "KrHistoryStack.h"
#include "KrFileData.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitHooksTestServices.h"
#include "KrProfileStubs.h"
#include "KrSaveFormats.h"
#include "KrTestSupport.h"
#include "KrUIStub.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbHostAppServices.h"
#include "OdDbSummaryInfo.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <doctest/doctest.h>
#include <tuple>
#include <vector>

namespace {
using Resolutions = std::tuple<int, int, int, int>;
Resolutions resolutions(const CKrExportParams* r)
{
    return {r->resolution1, r->resolution2, r->resolution3, r->resolution4};
}
} // namespace

TEST_CASE("export records: defaults, flags and resolutions")
{
    CKrWvAPIHelperImpl helper;
    CKrExportParams* record = helper.CreateExportParams();
    REQUIRE(record);
    CHECK(helper.GetExportParams() == record);
    CHECK(record->flags == 0xB06u);
    CHECK(resolutions(record) == Resolutions{72, 600, 400, 400});
    CHECK(record->number1 == 17);
    CHECK(record->number2 == 50);
    CHECK(record->number3 == 2);
    CHECK(record->number4 == 41);
    CHECK(record->shortOption1 == 1);
    CHECK(record->value32First == 0xFFFFFFu);
    CHECK(record->value32Second == 0xFFFFFFu);
    CHECK(helper.GetExportImageResolution() == 400.0);

    CHECK_FALSE(helper.TestExportFlags(1));
    CHECK(helper.TestExportFlags(2));
    CHECK(helper.SetExportFlags(true, 0x1000) == record);
    CHECK(record->flags == 0x1B06u);
    helper.SetExportFlags(false, 0x1002);
    CHECK(record->flags == 0xB04u);
    helper.SetExportFlags(true, 2);

    struct TextMode
    {
        OdUInt32 kind;
        OdUInt32 flags;
    };
    for (const TextMode& c : {TextMode{1, 0xB05}, TextMode{2, 0xB06}, TextMode{3, 0xB04}, TextMode{0, 0xB04},
                              TextMode{1, 0xB05}})
    {
        CAPTURE(c.kind);
        CHECK(helper.SetExportTextMode(c.kind) == record);
        CHECK(record->flags == c.flags);
    }

    SUBCASE("resolutions are bounded by the previous second resolution and 72 to 40000")
    {
        struct Step
        {
            std::vector<OdUInt16> values;
            Resolutions expected;
        };
        for (const Step& s : {Step{{50}, {50, 72, 72, 72}}, Step{{50000}, {50000, 40000, 600, 600}},
                              Step{{50000, 1000}, {1000, 1000, 1000, 1000}}, Step{{0}, {0, 72, 72, 72}}})
        {
            CKrExportParams* fresh = helper.CreateExportParams();
            for (OdUInt16 v : s.values)
                CHECK(helper.SetExportResolution(v) == fresh);
            CAPTURE(s.values.back());
            CHECK(resolutions(fresh) == s.expected);
        }
        // The earlier record is still the helper's and untouched.
        CHECK(helper.GetExportParams() != record);
        CHECK(resolutions(record) == Resolutions{72, 600, 400, 400});
    }
}

TEST_CASE("export records: document information from the record and from the drawing")
{
    CKrWvAPIHelperImpl helper;
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();

    SUBCASE("before the first record nothing changes and the answers are neutral")
    {
        CHECK(helper.GetExportParams() == nullptr);
        CHECK_FALSE(helper.TestExportFlags(0xFFFFFFFF));
        CHECK(helper.SetExportFlags(true, 1) == nullptr);
        CHECK(helper.SetExportTextMode(1) == nullptr);
        CHECK(helper.SetExportResolution(100) == nullptr);
        CHECK(helper.SetExportInfoText(QStringLiteral("x"), true, false, false, false) == nullptr);
        CHECK(helper.GetExportInfoText(true, true, true, true).isEmpty());
        CHECK(helper.GetExportImageResolution() == 0.0);
        CHECK(helper.ClearDocumentInfo(false, nullptr, false) == nullptr);
        // Without a record the module is told there is information.
        CHECK(helper.HasDocumentInfo(nullptr, false));
    }

    SUBCASE("the first selector chooses the field: author, keywords, title, subject")
    {
        CKrExportParams* record = helper.CreateExportParams();
        CHECK_FALSE(helper.HasDocumentInfo(nullptr, false));
        helper.SetExportInfoText(QStringLiteral("Ann"), true, true, true, true);
        helper.SetExportInfoText(QStringLiteral("k"), false, true, true, true);
        helper.SetExportInfoText(QStringLiteral("t"), false, false, true, true);
        helper.SetExportInfoText(QStringLiteral("s"), false, false, false, true);
        CHECK(helper.SetExportInfoText(QStringLiteral("none"), false, false, false, false) == record);
        CHECK(record->author == OdString("Ann"));
        CHECK(record->keywords == OdString("k"));
        CHECK(record->title == OdString("t"));
        CHECK(record->subject == OdString("s"));
        CHECK(helper.GetExportInfoText(true, true, true, true) == QStringLiteral("Ann"));
        CHECK(helper.GetExportInfoText(false, false, false, true) == QStringLiteral("s"));
        CHECK(helper.GetExportInfoText(false, false, false, false).isEmpty());
        CHECK(helper.HasDocumentInfo(nullptr, false));

        CHECK(helper.ClearDocumentInfo(true, db.get(), false) == record);
        CHECK(record->author == OdString("Ann"));
        helper.ClearDocumentInfo(false, db.get(), false);
        CHECK(record->author.isEmpty());
        CHECK(record->subject.isEmpty());
        CHECK_FALSE(helper.HasDocumentInfo(nullptr, false));
        // Only the subject set is enough.
        helper.SetExportInfoText(QStringLiteral("s"), false, false, false, true);
        CHECK(helper.HasDocumentInfo(nullptr, false));
    }

    SUBCASE("the drawing's summary information")
    {
        CHECK(helper.HasDocumentInfo(nullptr, true));
        CHECK_FALSE(helper.HasDocumentInfo(db.get(), true));
        OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(db.get());
        info->setKeywords(OdString("plan"));
        info->setComments(OdString("kept"));
        oddbPutSummaryInfo(info.get());
        CHECK(helper.HasDocumentInfo(db.get(), true));

        CKrExportParams* record = helper.CreateExportParams();
        helper.SetExportInfoText(QStringLiteral("Ann"), true, false, false, false);
        info->setAuthor(OdString("Bo"));
        info->setTitle(OdString("T"));
        info->setSubject(OdString("S"));
        oddbPutSummaryInfo(info.get());
        CHECK(helper.ClearDocumentInfo(false, db.get(), true) == record);
        OdDbDatabaseSummaryInfoPtr after = oddbGetSummaryInfo(db.get());
        CHECK(after->getAuthor().isEmpty());
        CHECK(after->getKeywords().isEmpty());
        CHECK(after->getTitle().isEmpty());
        CHECK(after->getSubject().isEmpty());
        CHECK(after->getComments() == OdString("kept"));
        CHECK_FALSE(helper.HasDocumentInfo(db.get(), true));
        // The record is not touched when the drawing is cleared.
        CHECK(record->author == OdString("Ann"));
        // A null drawing changes nothing.
        CHECK(helper.ClearDocumentInfo(false, nullptr, true) == record);
        CHECK(record->author == OdString("Ann"));
    }
}

namespace {
class TitleFrame : public CKrTestMainFrame
{
public:
    void SetWindowTitle(const QString& title) override { titles << title; }
    QStringList titles;
};

class UpdatesUI : public CKrUIStub
{
public:
    void PostUpdate(int what) override { updates << what; }
    QList<int> updates;
};

class NamedProfiles : public CKrProfileManagerStub
{
public:
    int GetAllProfileNames(std::vector<CKrString>& out) const override
    {
        out = names;
        return int(out.size());
    }
    std::vector<CKrString> names;
};

class UIServices : public CKrTestServices
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrUI* ui = nullptr;
    NamedProfiles profiles;
};
} // namespace

TEST_CASE("main window title, profile names and the save format" * kKrRunnerOnly)
{
    UIServices services;
    CKrTestServicesScope scope(&services);
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    TitleFrame frame;
    UpdatesUI ui;
    services.host = &host;
    services.frame = &frame;
    CKrWvAPIHelperImpl helper;
    const QString product = host.product();
    const QString edition = CKrWvAPIHelperImpl::EditionText();
    REQUIRE(edition.startsWith(QLatin1Char(' ')));

    SUBCASE("the title: offline, online, and nothing without a UI manager")
    {
        helper.UpdateMainWindowTitle(false);
        CHECK(frame.titles.isEmpty());
        services.ui = &ui;
        helper.UpdateMainWindowTitle(false);
        helper.UpdateMainWindowTitle(true);
        const QString offline = QCoreApplication::translate("CKrMainWindowImpl", "Working Offline");
        CHECK(frame.titles == QStringList{product + edition + QStringLiteral(" - ") + offline, product + edition});
        CHECK(ui.updates == QList<int>{0, 0});
        // Without a main frame the UI manager still posts its update.
        services.frame = nullptr;
        helper.UpdateMainWindowTitle(true);
        CHECK(ui.updates.size() == 3);
    }

    SUBCASE("the unnamed profile's name, both ways")
    {
        const CKrString unnamed(QStringLiteral("<<unnamed profile>>"));
        const CKrString display(QCoreApplication::translate("CKrDlgNOptions", "<<unnamed profile>>"));
        CHECK(helper.GetProfileDisplayName(unnamed) == display);
        CHECK(helper.GetProfileDisplayName(CKrString(QStringLiteral("<<Unnamed Profile>>"))) ==
              CKrString(QStringLiteral("<<Unnamed Profile>>")));
        CHECK(helper.GetProfileDisplayName(CKrString(QStringLiteral("Work"))) == CKrString(QStringLiteral("Work")));
        // Back only while such a profile exists (its name's case ignored).
        services.profiles.names = {CKrString(QStringLiteral("Work"))};
        CHECK(helper.GetProfileStoredName(display) == display);
        services.profiles.names.push_back(CKrString(QStringLiteral("<<UNNAMED PROFILE>>")));
        CHECK(helper.GetProfileStoredName(display) == unnamed);
        CHECK(helper.GetProfileStoredName(CKrString(QStringLiteral("Work"))) == CKrString(QStringLiteral("Work")));
    }

    SUBCASE("the default save format follows SAVEFILTERINDEX, the first one past the list")
    {
        const CKrSaveFormats formats(CKrSaveFormats::kAll);
        REQUIRE(formats.GetCount() > 2);
        REQUIRE(formats.GetCount() <= 40);
        CKrSaveFileFormat second;
        REQUIRE(formats.GetSaveFileFormat(2, second));
        struct Case
        {
            int index;
            int fileType;
            int version;
        };
        // The first format: a DXF file of the kit's newest version (33).
        for (const Case& c : {Case{0, CKrFileData::kDxf, 33}, Case{2, second.fileType, second.version},
                              Case{40, CKrFileData::kDxf, 33}})
        {
            CAPTURE(c.index);
            host.setSAVEFILTERINDEX(c.index);
            REQUIRE(host.getSAVEFILTERINDEX() == c.index);
            int fileType = -1, version = -1;
            helper.GetDefaultSaveFormat(fileType, version);
            CHECK(fileType == c.fileType);
            CHECK(version == c.version);
        }
    }
}

namespace {
struct Listener : OdEditorReactor
{
    QStringList* log = nullptr;
    QString name;
    OdEditor* editor = nullptr;
    OdEditorReactor* victim = nullptr;
    void modelessOperationWillStart(const OdString& text) override { *log << name + " start " + text; }
    void modelessOperationEnded(const OdString& text) override
    {
        *log << name + " end " + text;
        if (victim)
            editor->removeReactor(victim);
    }
};
} // namespace

TEST_CASE("property edits reach the editor's reactors; a reactor removed meanwhile is not called" * kKrRunnerOnly)
{
    CKrWvAPIHelperImpl helper;
    OdEditorPtr previous = odedSetEditor(OdEditorPtr());
    // No editor: nothing to tell, nothing thrown.
    helper.FirePropertyValueEnded();

    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    odedSetEditor(editor);
    QStringList log;
    OdStaticRxObject<Listener> first, second;
    first.log = second.log = &log;
    first.name = QStringLiteral("a");
    second.name = QStringLiteral("b");
    first.editor = editor.get();
    first.victim = &second;
    editor->addReactor(&first);
    editor->addReactor(&second);
    helper.FirePropertyValueWillStart();
    helper.FirePropertyValueEnded();
    helper.FirePropertyValueEnded();
    CHECK(log == QStringList{"a start PROPERTY_VALUE", "b start PROPERTY_VALUE", "a end PROPERTY_VALUE",
                             "a end PROPERTY_VALUE"});
    editor->removeReactor(&first);
    odedSetEditor(previous);
}

TEST_CASE("multileader tolerances go through the entity library's hook" * kKrRunnerOnly)
{
    CKrWvAPIHelperImpl helper;
    CKrDbExtension* previous = GetKrDbExtension();
    SetKrDbExtension(nullptr);
    CHECK(helper.GetMLeaderTolerance(nullptr).isNull());
    helper.SetMLeaderTolerance(nullptr, nullptr, 1);

    struct Hook : CKrDbExtension
    {
        int sets = 0;
        OdDbObjectPtr frame = OdDbObjectPtr();
        void krSetToleranceToMLeader(OdDbObject*, OdDbObject*, int value) override { sets += value; }
        OdDbObjectPtr krGetToleranceFromMLeader(OdDbObject*) override { return frame; }
    } hook;
    SetKrDbExtension(&hook);
    helper.SetMLeaderTolerance(nullptr, nullptr, 3);
    CHECK(hook.sets == 3);
    CHECK(helper.GetMLeaderTolerance(nullptr).isNull());
    SetKrDbExtension(previous);
}

namespace {
class CCSStack : public CKrHistoryStackImpl, public CKrCCSHistory
{
public:
    bool IsCCSEmpty() const override { return systems.empty(); }
    const CKrCCSInfo* TopCCS() const override { return systems.empty() ? nullptr : &systems.back(); }
    void PushCCS(const CKrCCSInfo& info) override { systems.push_back(info); }
    std::vector<CKrCCSInfo> systems;
};

class Histories : public CKrDatabaseHistory
{
public:
    CKrHistoryStack* GetHistory(const CKrString& name) const override
    {
        return name == QLatin1String("CCS") ? stack : nullptr;
    }
    void SetHistory(const CKrString&, CKrHistoryStack*) override {}
    CKrHistoryStack* stack = nullptr;
};

class HistoryDatabase : public CKrDatabase
{
public:
    CKrDatabaseHistory* GetDatabaseHistory() const override { return const_cast<Histories*>(&histories); }
    Histories histories;
};
} // namespace

TEST_CASE("coordinate systems: the drawing's current one pushed, the previous one read back")
{
    CKrWvAPIHelperImpl helper;
    OdSmartPtr<HistoryDatabase> db = OdRxObjectImpl<HistoryDatabase>::createObject();
    OdGeMatrix3d matrix = OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5));
    const OdGeMatrix3d before = matrix;
    OdDbObjectId named;
    int ortho = 7;

    // No "CCS" history, then an empty one: false and the outputs untouched.
    CHECK_FALSE(helper.PushCurrentCCS(db));
    CHECK_FALSE(helper.GetPreviousCCS(db, matrix, named, ortho));
    CCSStack stack;
    db->histories.stack = &stack;
    CHECK_FALSE(helper.GetPreviousCCS(db, matrix, named, ortho));
    CHECK(matrix == before);
    CHECK(ortho == 7);

    // The drawing's current system (the world system of a new drawing).
    CHECK(helper.PushCurrentCCS(db));
    REQUIRE(stack.systems.size() == 1);
    CHECK(stack.systems[0].GetXAxis() == OdGeVector3d(1, 0, 0));
    CHECK(stack.systems[0].GetNamedCCS().isNull());

    const OdDbObjectId someName = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    REQUIRE_FALSE(someName.isNull());
    struct Case
    {
        const char* what;
        OdDbObjectId named;
        int ortho;
        bool identity;
    };
    for (const Case& c : {Case{"neither named nor orthographic", OdDbObjectId(), 0, true},
                          Case{"orthographic only", OdDbObjectId(), 1, true},
                          Case{"named only", someName, 0, true}, Case{"named and orthographic", someName, 2, false}})
    {
        CAPTURE(c.what);
        CKrCCSInfo info;
        info.Set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), c.named, c.ortho);
        stack.systems.push_back(info);
        matrix = before;
        CHECK(helper.GetPreviousCCS(db, matrix, named, ortho));
        CHECK(named == c.named);
        CHECK(ortho == c.ortho);
        if (c.identity)
        {
            CHECK(matrix == OdGeMatrix3d());
        }
        else
        {
            OdGePoint3d origin;
            OdGeVector3d x, y, z;
            matrix.getCoordSystem(origin, x, y, z);
            CHECK(origin == OdGePoint3d(1, 2, 3));
            CHECK(x == OdGeVector3d(0, 1, 0));
            CHECK(y == OdGeVector3d(-1, 0, 0));
            CHECK(z == OdGeVector3d(0, 0, 1));
        }
        // The entry stays on the history.
        CHECK(stack.TopCCS()->GetOrthoCCS() == c.ortho);
    }
}
