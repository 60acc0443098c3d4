// The Wv API helper's export records, UI services and coordinate systems.
#include "KrCCSInfo.h"
#include "KrColorPickerAccess.h"
#include "KrCryptLib.h"
#include "KrDatabase.h"
#include "KrDocumentStub.h"
#include "KrInterfaces.h"
#include "KrNARDEKQTGateStub.h"
#include "KrServices.h"
#include "KrVariableSources.h"
#include "KrWvAPILoader.h"
#include "KrEvalWatcherManager.h"
#include "KrExportParams.h"
#include "KrHelp.h"
#include "KrHistoryStack.h"
#include "KrFileData.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitHooksTestServices.h"
#include "KrProfileStubs.h"
#include "KrSaveFormats.h"
#include "KrTestSupport.h"
#include "KrUIStub.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSummaryInfo.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <doctest/doctest.h>
#include <tuple>
#include <vector>

namespace {
using Resolutions = std::tuple<int, int, int, int>;
// Packs the four values in field order, so one comparison covers them all and the expected lists
// below read as first to fourth resolution.
Resolutions resolutions(const CKrExportParams* r)
{
    return {r->resolution1, r->resolution2, r->resolution3, r->resolution4};
}
} // namespace

TEST_CASE("export records: defaults, flags and resolutions")
{
    CKrWvAPIHelperImpl helper;
    // The pointer is the helper's: the test does not delete it, and the setters hand the same
    // pointer back. A later call makes another record and leaves this one valid.
    CKrExportParams* record = helper.CreateExportParams();
    REQUIRE(record);
    CHECK(helper.GetExportParams() == record);
    // 0xB06 is 0x800 + 0x200 + 0x100 + 4 + 2. Bit 2 is set and bit 1 is clear, which is why the
    // two TestExportFlags checks below answer differently.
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
    // True adds the given bits and keeps the others: 0xB06 with 0x1000 becomes 0x1B06.
    CHECK(helper.SetExportFlags(true, 0x1000) == record);
    CHECK(record->flags == 0x1B06u);
    // False removes all the given bits in one call: 0x1B06 without 0x1000 and 2 leaves 0xB04.
    helper.SetExportFlags(false, 0x1002);
    CHECK(record->flags == 0xB04u);
    // Puts bit 2 back, so the table below starts from the default 0xB06.
    helper.SetExportFlags(true, 2);

    struct TextMode
    {
        OdUInt32 kind;
        OdUInt32 flags;
    };
    // The text mode replaces the two lowest bits and leaves the rest. Kind 1 turns 0xB06 into
    // 0xB05, not 0xB07, so bit 2 is cleared before bit 1 is set; kinds 3 and 0 leave both clear.
    // The rows share one record, so their order matters: kind 1 comes once after a state with bit
    // 2 and once after a state with neither bit.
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
        // The first resolution takes the value as given, the second takes it bounded to 72..40000,
        // and the last two take that result but no more than the second resolution held before.
        // With the default 600, 50000 gives 50000, 40000, 600, 600. A following 1000 is compared
        // with 40000, not 600, so all four become 1000. A value of 50 or 0 stays in the first
        // field alone and the others become 72.
        for (const Step& s : {Step{{50}, {50, 72, 72, 72}}, Step{{50000}, {50000, 40000, 600, 600}},
                              Step{{50000, 1000}, {1000, 1000, 1000, 1000}}, Step{{0}, {0, 72, 72, 72}}})
        {
            // A new record for each row brings the second resolution back to 600; a shared one
            // would carry the bound from row to row.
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
        // The helper does not make a record on its own: until CreateExportParams is called the
        // setters return null and store nothing.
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
        // A new record has all four text fields empty, which counts as no information.
        CHECK_FALSE(helper.HasDocumentInfo(nullptr, false));
        // The selectors are tried from left to right and the first true one wins. False, true,
        // true, true therefore writes the keywords, although title and subject are selected as
        // well.
        helper.SetExportInfoText(QStringLiteral("Ann"), true, true, true, true);
        helper.SetExportInfoText(QStringLiteral("k"), false, true, true, true);
        helper.SetExportInfoText(QStringLiteral("t"), false, false, true, true);
        helper.SetExportInfoText(QStringLiteral("s"), false, false, false, true);
        // With no selector true nothing is stored, but the record is still returned, unlike the
        // null given when there is no record.
        CHECK(helper.SetExportInfoText(QStringLiteral("none"), false, false, false, false) == record);
        CHECK(record->author == OdString("Ann"));
        CHECK(record->keywords == OdString("k"));
        CHECK(record->title == OdString("t"));
        CHECK(record->subject == OdString("s"));
        CHECK(helper.GetExportInfoText(true, true, true, true) == QStringLiteral("Ann"));
        CHECK(helper.GetExportInfoText(false, false, false, true) == QStringLiteral("s"));
        CHECK(helper.GetExportInfoText(false, false, false, false).isEmpty());
        CHECK(helper.HasDocumentInfo(nullptr, false));

        // A true first argument makes the call keep the fields. The false last argument means the
        // record is addressed, so the database passed along is not the one cleared.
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
        // A null drawing gives the same answer as a missing record: true, as if there were
        // information.
        CHECK(helper.HasDocumentInfo(nullptr, true));
        CHECK_FALSE(helper.HasDocumentInfo(db.get(), true));
        OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(db.get());
        info->setKeywords(OdString("plan"));
        info->setComments(OdString("kept"));
        // The edited summary is put back into the drawing before the helper is asked, because the
        // helper reads from the drawing and knows nothing of this object. Keywords are enough for
        // a true answer.
        oddbPutSummaryInfo(info.get());
        CHECK(helper.HasDocumentInfo(db.get(), true));

        CKrExportParams* record = helper.CreateExportParams();
        // Fills the record too, so that the checks after the clearing can tell which of the two
        // sources was emptied.
        helper.SetExportInfoText(QStringLiteral("Ann"), true, false, false, false);
        info->setAuthor(OdString("Bo"));
        info->setTitle(OdString("T"));
        info->setSubject(OdString("S"));
        oddbPutSummaryInfo(info.get());
        CHECK(helper.ClearDocumentInfo(false, db.get(), true) == record);
        // Fetched anew from the drawing, since info still belongs to the values that the test set
        // before the clearing.
        OdDbDatabaseSummaryInfoPtr after = oddbGetSummaryInfo(db.get());
        CHECK(after->getAuthor().isEmpty());
        CHECK(after->getKeywords().isEmpty());
        CHECK(after->getTitle().isEmpty());
        CHECK(after->getSubject().isEmpty());
        CHECK(after->getComments() == OdString("kept"));
        // The comments are still "kept" at this point, so they do not count as document
        // information; author, keywords, title and subject do.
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
    // Keeps each title instead of showing it, so a test can check the texts, their order and that
    // no title was set at all.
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
        // Replaces what the caller's vector held and returns the number of names.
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
    // Starts as null, so the first title call in the test runs without a UI manager. The pointer
    // is borrowed from the test.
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
    // The edition text brings its own leading space, so the titles below are built as product +
    // edition with no separator.
    REQUIRE(edition.startsWith(QLatin1Char(' ')));

    SUBCASE("the title: offline, online, and nothing without a UI manager")
    {
        // The main frame is already set here, so the missing title comes from the missing UI
        // manager alone.
        helper.UpdateMainWindowTitle(false);
        CHECK(frame.titles.isEmpty());
        services.ui = &ui;
        helper.UpdateMainWindowTitle(false);
        helper.UpdateMainWindowTitle(true);
        const QString offline = QCoreApplication::translate("CKrMainWindowImpl", "Working Offline");
        // The expected suffix is translated with the same context and source text, so the check
        // does not depend on the language in use. False gives the title with the suffix, true the
        // one without it.
        CHECK(frame.titles == QStringList{product + edition + QStringLiteral(" - ") + offline, product + edition});
        // Each call posts one update with the value 0, whether offline or online.
        CHECK(ui.updates == QList<int>{0, 0});
        // Without a main frame the UI manager still posts its update.
        services.frame = nullptr;
        helper.UpdateMainWindowTitle(true);
        CHECK(ui.updates.size() == 3);
    }

    SUBCASE("the unnamed profile's name, both ways")
    {
        const CKrString unnamed(QStringLiteral("<<unnamed profile>>"));
        // QCoreApplication::translate returns the source text when no translation is installed, so
        // this can be equal to the stored name.
        const CKrString display(QCoreApplication::translate("CKrDlgNOptions", "<<unnamed profile>>"));
        CHECK(helper.GetProfileDisplayName(unnamed) == display);
        // In this direction the comparison is exact: a name that differs from the stored one in
        // case counts as an ordinary name and is returned as it came.
        CHECK(helper.GetProfileDisplayName(CKrString(QStringLiteral("<<Unnamed Profile>>"))) ==
              CKrString(QStringLiteral("<<Unnamed Profile>>")));
        CHECK(helper.GetProfileDisplayName(CKrString(QStringLiteral("Work"))) == CKrString(QStringLiteral("Work")));
        // Back only while such a profile exists (its name's case ignored).
        services.profiles.names = {CKrString(QStringLiteral("Work"))};
        CHECK(helper.GetProfileStoredName(display) == display);
        services.profiles.names.push_back(CKrString(QStringLiteral("<<UNNAMED PROFILE>>")));
        // The answer is the fixed lower-case spelling, not the upper-case one in the profile list.
        // The list is asked just whether such a profile exists.
        CHECK(helper.GetProfileStoredName(display) == unnamed);
        CHECK(helper.GetProfileStoredName(CKrString(QStringLiteral("Work"))) == CKrString(QStringLiteral("Work")));
    }

    SUBCASE("the default save format follows SAVEFILTERINDEX, the first one past the list")
    {
        const CKrSaveFormats formats(CKrSaveFormats::kAll);
        REQUIRE(formats.GetCount() > 2);
        // The last row uses 40 as an index past the list; if the list ever grew beyond that, the
        // test stops here instead of failing with a misleading format.
        REQUIRE(formats.GetCount() <= 40);
        CKrSaveFileFormat second;
        // The expected values for index 2 are read from the format list itself, so that row keeps
        // up with changes to the list. The rows for the first format are fixed and do not.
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
            // Reads the variable back, so that a value the host did not take is reported as such
            // and not as a wrong format.
            REQUIRE(host.getSAVEFILTERINDEX() == c.index);
            // Both outputs start at -1, which no row expects, so the helper has to write them in
            // each case.
            int fileType = -1, version = -1;
            helper.GetDefaultSaveFormat(fileType, version);
            CHECK(fileType == c.fileType);
            CHECK(version == c.version);
        }
    }
}

namespace {
// Stands in for the dialog library: dialogs are opaque handles here, the
// first one a picker answering its text, the second another dialog.
class FakePickerAccess : public CKrColorPickerAccess
{
public:
    // Records the arguments as they arrive from the helper and hands out the same handle each
    // time; no dialog is made.
    CKrDialog* CreatePicker(QWidget* parent, bool firstOption, bool secondOption) override
    {
        created.push_back({parent, firstOption, secondOption});
        return picker();
    }
    bool GetColorText(CKrDialog* dialog, QString& out) const override
    {
        // For a handle other than the picker the output text stays as it was and the answer is
        // false, which the helper must take as nothing to read.
        if (dialog != picker())
            return false;
        out = text;
        return true;
    }
    bool SetColor(CKrDialog* dialog, const OdCmEntityColor& color) const override
    {
        if (dialog != picker())
            return false;
        shown.push_back(color);
        return true;
    }
    // The handles are addresses of two chars dressed up as dialogs. They can be compared and
    // passed on, but must not be dereferenced, as no CKrDialog lies behind them.
    CKrDialog* picker() const { return reinterpret_cast<CKrDialog*>(const_cast<char*>(&handles[0])); }
    CKrDialog* other() const { return reinterpret_cast<CKrDialog*>(const_cast<char*>(&handles[1])); }

    QString text;
    std::vector<std::tuple<QWidget*, bool, bool>> created;
    // Mutable because SetColor is const in the interface and yet has to log the colour.
    mutable std::vector<OdCmEntityColor> shown;
    char handles[2] = {};
};

// A main frame whose window is an opaque handle, to see it passed on.
class ParentFrame : public CKrTestMainFrame
{
public:
    // The address is good for comparison only; code that called a QWidget method on it would run
    // on a single char.
    QWidget* GetWidget() override { return reinterpret_cast<QWidget*>(&window); }
    char window = 0;
};
} // namespace

TEST_CASE("colour dialog: options passed on, the picked text read by the kernel's reader" * kKrRunnerOnly)
{
    CKrTestServices services;
    CKrTestServicesScope scope(&services);
    ParentFrame frame;
    services.frame = &frame;
    CKrWvAPIHelperImpl helper;
    FakePickerAccess access;
    // Register returns the access that was in place, and null leaves none registered. The old one
    // is kept for the end of the test.
    CKrColorPickerAccess* before = CKrColorPickerAccess::Register(nullptr);

    // Without the dialog library nothing is made or read.
    CHECK(helper.CreateColorPicker(true, true) == nullptr);
    OdCmEntityColor color(1, 2, 3);
    helper.ReadPickedColor(access.picker(), color);
    CHECK(color == OdCmEntityColor(1, 2, 3));

    CKrColorPickerAccess::Register(&access);
    CHECK(helper.CreateColorPicker(true, true) == access.picker());
    CHECK(helper.CreateColorPicker(false, false) == access.picker());
    // The helper passes its first option on as it is and its second one inverted: true, true
    // arrives as true, false, and false, false arrives as false, true. The parent is the main
    // frame's widget in both calls.
    CHECK(access.created == std::vector<std::tuple<QWidget*, bool, bool>>{{frame.GetWidget(), true, false},
                                                                          {frame.GetWidget(), false, true}});

    struct Case
    {
        const char* text;
        OdCmEntityColor expected;
    };
    const OdCmEntityColor start(1, 2, 3);
    // Texts that cannot be read in full leave the colour alone: a word that is no colour, two or
    // four components instead of three, a component above 255, and a method name with a trailing
    // space. The index 256 is still accepted as a number.
    const Case cases[] = {
        {"ByLayer", OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)},
        {"ByBlock", OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)},
        {"7", OdCmEntityColor::byACI(7)},
        {"256", OdCmEntityColor::byACI(256)},
        {"255,128,0", OdCmEntityColor(255, 128, 0)},
        {"abc", start},
        {"1,2", start},
        {"300,0,0", start},
        {"1,2,3,4", start},
        {"ByLayer ", start},
    };
    for (const Case& c : cases)
    {
        CAPTURE(c.text);
        access.text = QString::fromLatin1(c.text);
        // Starts each row from the same colour; otherwise a rejected text would be compared with
        // the result of the row before.
        color = start;
        helper.ReadPickedColor(access.picker(), color);
        CHECK(color == c.expected);
        // The method is checked by itself as well, so a colour also has to be of the expected kind
        // and not just compare equal.
        CHECK(color.colorMethod() == c.expected.colorMethod());
    }
    // Pins the numeric method codes, 192 (0xC0) for by-layer and 195 (0xC3) for an indexed colour,
    // so a change of these values is noticed here.
    CHECK(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer).colorMethod() == 192);
    CHECK(OdCmEntityColor::byACI(7).colorMethod() == 195);

    // A dialog that is no picker changes nothing, either way.
    access.text = QStringLiteral("7");
    color = start;
    helper.ReadPickedColor(access.other(), color);
    helper.ReadPickedColor(nullptr, color);
    CHECK(color == start);
    helper.SetPickerColor(access.other(), OdCmEntityColor::byACI(5));
    helper.SetPickerColor(access.picker(), OdCmEntityColor::byACI(5));
    // One entry after two calls: the colour meant for the other dialog was refused, and the one
    // for the picker arrived.
    CHECK(access.shown == std::vector<OdCmEntityColor>{OdCmEntityColor::byACI(5)});
    // The access registered above lives on this test's stack, so the previous registration has to
    // be back before it goes out of scope.
    CKrColorPickerAccess::Register(before);
}

namespace {
// A reactor that writes its own name, the event and the operation text into a shared log. If it
// has a victim, it takes that reactor off the editor in the middle of the end notification, which
// is the case the helper has to survive.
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
    // Installs an empty editor pointer and returns the one that was set, which goes back in at the
    // end.
    OdEditorPtr previous = odedSetEditor(OdEditorPtr());
    // No editor: nothing to tell, nothing thrown.
    helper.FirePropertyValueEnded();

    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    odedSetEditor(editor);
    QStringList log;
    OdStaticRxObject<Listener> first, second;
    // Both reactors write to one list, so the log also shows the order of the calls between them.
    first.log = second.log = &log;
    first.name = QStringLiteral("a");
    second.name = QStringLiteral("b");
    first.editor = editor.get();
    first.victim = &second;
    // Added first and therefore called first, which is needed for the removal to happen before the
    // second reactor's turn.
    editor->addReactor(&first);
    editor->addReactor(&second);
    helper.FirePropertyValueWillStart();
    helper.FirePropertyValueEnded();
    helper.FirePropertyValueEnded();
    // The start reaches a and then b. In the first end notification a logs and removes b, so b
    // must be skipped although it was registered when the notification began. The second one finds
    // a alone, which makes four entries and no "b end".
    CHECK(log == QStringList{"a start PROPERTY_VALUE", "b start PROPERTY_VALUE", "a end PROPERTY_VALUE",
                             "a end PROPERTY_VALUE"});
    // The second reactor is already gone through the first one's victim. This one must be removed
    // too, because it is an object on the stack and the editor is reference-counted and could
    // outlive it.
    editor->removeReactor(&first);
    odedSetEditor(previous);
}

TEST_CASE("multileader tolerances go through the entity library's hook" * kKrRunnerOnly)
{
    CKrWvAPIHelperImpl helper;
    CKrDbExtension* previous = GetKrDbExtension();
    // Without an extension the getter returns a null pointer and the setter does nothing; neither
    // may call through the null hook.
    SetKrDbExtension(nullptr);
    CHECK(helper.GetMLeaderTolerance(nullptr).isNull());
    helper.SetMLeaderTolerance(nullptr, nullptr, 1);

    struct Hook : CKrDbExtension
    {
        int sets = 0;
        OdDbObjectPtr frame = OdDbObjectPtr();
        // Adds up the values instead of counting calls, so the single call with 3 below shows both
        // that the hook was reached and that the value came through.
        void krSetToleranceToMLeader(OdDbObject*, OdDbObject*, int value) override { sets += value; }
        OdDbObjectPtr krGetToleranceFromMLeader(OdDbObject*) override { return frame; }
    } hook;
    SetKrDbExtension(&hook);
    helper.SetMLeaderTolerance(nullptr, nullptr, 3);
    CHECK(hook.sets == 3);
    CHECK(helper.GetMLeaderTolerance(nullptr).isNull());
    // The hook is a local object, so the global pointer must not keep its address after the test.
    SetKrDbExtension(previous);
}

namespace {
// One object with two faces: the database hands it out as a CKrHistoryStack, while the coordinate
// systems are reached through its CKrCCSHistory side. The helper has to get from the first to the
// second.
class CCSStack : public CKrHistoryStackImpl, public CKrCCSHistory
{
public:
    bool IsCCSEmpty() const override { return systems.empty(); }
    // Points into the vector, so the result is valid until the next push, which may move the
    // elements.
    const CKrCCSInfo* TopCCS() const override { return systems.empty() ? nullptr : &systems.back(); }
    void PushCCS(const CKrCCSInfo& info) override { systems.push_back(info); }
    std::vector<CKrCCSInfo> systems;
};

class Histories : public CKrDatabaseHistory
{
public:
    CKrHistoryStack* GetHistory(const CKrString& name) const override
    {
        // Answers for the name "CCS" alone. The stack pointer is borrowed and null at first, which
        // stands for a drawing without such a history.
        return name == QLatin1String("CCS") ? stack : nullptr;
    }
    void SetHistory(const CKrString&, CKrHistoryStack*) override {}
    CKrHistoryStack* stack = nullptr;
};

class HistoryDatabase : public CKrDatabase
{
public:
    // The getter is const but returns a history that can be changed, hence the cast; the database
    // object itself is not const.
    CKrDatabaseHistory* GetDatabaseHistory() const override { return const_cast<Histories*>(&histories); }
    Histories histories;
};
} // namespace

TEST_CASE("coordinate systems: the drawing's current one pushed, the previous one read back")
{
    CKrWvAPIHelperImpl helper;
    OdSmartPtr<HistoryDatabase> db = OdRxObjectImpl<HistoryDatabase>::createObject();
    // The translation by 5 and the ortho value 7 below match no expected result, so a failed call
    // that wrote to its outputs would be noticed.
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

    // Gives a real id that is not null. A plain object in the database is enough, as the id is
    // stored and compared here and the object behind it is not used as a coordinate system.
    const OdDbObjectId someName = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    REQUIRE_FALSE(someName.isNull());
    struct Case
    {
        const char* what;
        OdDbObjectId named;
        int ortho;
        bool identity;
    };
    // The id and the ortho value are passed back in all four rows, but the matrix is built from
    // the entry in the last row alone, where the name is set and ortho is not zero. If either is
    // missing the matrix becomes the identity, even though the entry has its origin at (1,2,3).
    for (const Case& c : {Case{"neither named nor orthographic", OdDbObjectId(), 0, true},
                          Case{"orthographic only", OdDbObjectId(), 1, true},
                          Case{"named only", someName, 0, true}, Case{"named and orthographic", someName, 2, false}})
    {
        CAPTURE(c.what);
        CKrCCSInfo info;
        info.Set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), c.named, c.ortho);
        // Entries pile up over the rows, so the one just added is on top and is the one the helper
        // should read.
        stack.systems.push_back(info);
        // Without this a row expecting the identity could pass on the identity left by the row
        // before; now the helper has to write it.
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
            // The z axis is not stored in the entry but follows from the other two: (0,1,0) x
            // (-1,0,0) = (0,0,1).
            CHECK(z == OdGeVector3d(0, 0, 1));
        }
        // The entry stays on the history.
        CHECK(stack.TopCCS()->GetOrthoCCS() == c.ortho);
    }
}

namespace {
class LayoutDatabase : public CKrDatabase
{
};

// Host services that count the requests for their plot-settings validator.
class ValidatorHost : public CKrHostAppServicesImpl
{
public:
    OdDbPlotSettingsValidator* plotSettingsValidator() override
    {
        // Counts the request and then passes it to the real host, so the layouts are still changed
        // by a working validator.
        ++requests;
        return CKrHostAppServicesImpl::plotSettingsValidator();
    }
    int requests = 0;
};

// The viewports of the layout of that name.
OdArray<OdDbObjectId> layoutViewports(OdDbDatabase* database, const char* name, OdDbObjectId* layoutId = nullptr)
{
    // Goes through the database again on each call, so the result shows the layout's present state
    // and not an earlier copy. The layout of that name has to exist, since the opened object is
    // used directly.
    const OdDbObjectPtr dictionaryObject = database->getLayoutDictionaryId().openObject();
    const OdDbObjectId id = OdDbDictionary::cast(dictionaryObject.get())->getAt(OdString(name));
    if (layoutId)
        *layoutId = id;
    const OdDbObjectPtr layout = id.openObject();
    return OdDbLayout::cast(layout.get())->getViewportArray();
}
} // namespace

TEST_CASE("empty layouts get a viewport zoomed to the drawing's extents; an id of another kind throws")
{
    OdSmartPtr<LayoutDatabase> database = OdRxObjectImpl<LayoutDatabase>::createObject();
    database->readFile(OdFileBuf::open(OdString(QStringLiteral(KR_DXF_TEST_DATA "/kept_2018.dxf")), Oda::kFileRead,
                                       Oda::kOpenExisting)
                           .get());
    // The extents are set by hand, so the expected view does not depend on the contents of the
    // file: 100 wide and 50 high, starting at the origin.
    database->setHeaderVar(OdString("EXTMIN"), OdResBuf::newRb(10, OdGePoint3d(0.0, 0.0, 0.0)).get());
    database->setHeaderVar(OdString("EXTMAX"), OdResBuf::newRb(10, OdGePoint3d(100.0, 50.0, 0.0)).get());
    OdDbObjectId sheet, model;
    // The sheet must start without viewports, or the test would not exercise the repair. The call
    // also yields the sheet's id for the list below.
    REQUIRE(layoutViewports(database.get(), "Layout1", &sheet).isEmpty());
    layoutViewports(database.get(), "Model", &model);
    CKrWvAPIHelperImpl helper;
    OdStaticRxObject<ValidatorHost> host;
    CKrTestServices services;
    services.host = &host;
    CKrTestServicesScope scope(&services);

    // Nothing to do: the validator is still requested, nothing changes.
    helper.FixEmptyLayouts(OdArray<OdDbObjectId>(), database.get());
    CHECK(host.requests == 1);
    // The qualified call bypasses the counting override and asks the base class directly, so it
    // does not add to requests.
    CHECK(host.OdDbHostAppServices::plotSettingsValidator() != nullptr);
    CHECK(layoutViewports(database.get(), "Layout1").isEmpty());

    // The sheet first, then an id that is no layout: the sheet keeps its
    // viewport. The model layout is left as it is.
    OdArray<OdDbObjectId> ids;
    // The model layout stands first, so the sheet is reached only if the helper passes over the
    // model and goes on. The model-space block record at the end is the id of another kind.
    ids.push_back(model);
    ids.push_back(sheet);
    ids.push_back(database->getModelSpaceId());
    CHECK_THROWS_AS(helper.FixEmptyLayouts(ids, database.get()), OdError_NotThatKindOfClass);
    const OdArray<OdDbObjectId> viewports = layoutViewports(database.get(), "Layout1");
    REQUIRE(viewports.size() == 1);
    const OdDbObjectPtr object = viewports[0].openObject();
    const auto* viewport = OdDbViewport::cast(object.get());
    REQUIRE(viewport);
    // The centre of the extents: (0 + 100) / 2 = 50 and (0 + 50) / 2 = 25.
    CHECK(viewport->viewCenter() == OdGePoint2d(50.0, 25.0));
    const double aspect = viewport->width() / viewport->height();
    // The view has to hold the extents in both directions, with 2 percent to spare. For an aspect
    // of 1.25 the width decides: 100 / 1.25 = 80, times 1.02 is 81.6. For an aspect of 4 the width
    // would need just 25, so the height of 50 decides and gives 51.
    CHECK(viewport->viewHeight() == doctest::Approx(std::max(50.0, 100.0 / aspect) * 1.02));
    CHECK(layoutViewports(database.get(), "Model").isEmpty());

    // Done once, a second call adds nothing.
    ids.resize(2);
    // The list was cut to the model and the sheet, without the id that throws, so this call runs
    // to its end. The sheet now has a viewport and is no longer empty.
    helper.FixEmptyLayouts(ids, database.get());
    CHECK(layoutViewports(database.get(), "Layout1").size() == 1);
}

namespace {
// Records what it is asked to verify, then verifies as the kernel does.
class SpyCrypt : public CKrCryptLib
{
public:
    bool Verify(const QByteArray& publicKey, const QByteArray& signedData, QByteArray& content) override
    {
        // Logged before the verification, so refused data is counted as well. The log therefore
        // tells a file that failed verification from one that was not handed over at all.
        asked.push_back(signedData);
        return CKrCryptLib::Verify(publicKey, signedData, content);
    }
    std::vector<QByteArray> asked;
};
} // namespace

TEST_CASE("protected files: signed content is read back; missing, empty, changed or oversized files are not")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Writes the data under the given name, replacing an earlier file, and returns its path. The
    // QFile closes when the lambda ends, so the data is on disk before the helper opens it.
    const auto write = [&dir](const char* name, const QByteArray& data) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return CKrString(file.fileName());
    };
    QByteArray privateKey, publicKey;
    REQUIRE(CKrCryptLib::MakeSigningKeys(privateKey, publicKey));
    // More than one piece of 1024 bytes.
    const QByteArray text = QByteArray("settings of the module\n").repeated(100);
    QByteArray signedData;
    // The text is 23 bytes repeated 100 times, 2300 in all, so the text alone needs three pieces
    // of 1024 bytes and a reader that stopped after the first would be noticed.
    REQUIRE(CKrCryptLib::Sign(privateKey, text, signedData));
    QByteArray changed = signedData;
    // One byte differs and the length stays the same, so the refusal has to come from the
    // verification and not from a size check.
    changed[5] = 'X';

    SpyCrypt crypt;
    CKrWvAPIHelperImpl helper;
    helper.SetCryptLib(&crypt);
    QByteArray content("untouched");
    // The application's own key did not sign it.
    CHECK_FALSE(helper.ReadProtectedFile(write("signed.dat", signedData), content));
    // The file is the same as in the refused call above; changing the key is what makes it
    // readable.
    helper.SetProtectedFileKey(publicKey);
    CHECK(helper.ReadProtectedFile(write("signed.dat", signedData), content));
    CHECK(content == text);
    REQUIRE(crypt.asked.size() == 2);
    // The library gets the file's complete bytes in one call, not piece by piece.
    CHECK(crypt.asked.back() == signedData);

    content = "untouched";
    CHECK_FALSE(helper.ReadProtectedFile(write("changed.dat", changed), content));
    CHECK_FALSE(helper.ReadProtectedFile(CKrString(dir.filePath(QStringLiteral("missing.dat"))), content));
    // The changed file was handed over and refused, which makes three; the missing file failed at
    // opening and was not handed over.
    CHECK(crypt.asked.size() == 3);
    CHECK_FALSE(helper.ReadProtectedFile(write("empty.dat", QByteArray()), content));
    REQUIRE(crypt.asked.size() == 4);
    // An existing but empty file does go to the library, as empty data, and is refused there.
    CHECK(crypt.asked.back().isEmpty());
    // None of the three failed reads touched the output, so a caller keeps its old content when a
    // read fails.
    CHECK(content == QByteArray("untouched"));

    // Too big: refused before anything is read or verified.
    QFile big(dir.filePath(QStringLiteral("big.dat")));
    REQUIRE(big.open(QIODevice::WriteOnly));
    // One byte above the limit is the smallest size that must be refused. Resizing sets the length
    // without the test having to build that much data in memory.
    REQUIRE(big.resize(CKrWvAPIHelperImpl::kMaxProtectedFileSize + 1));
    big.close();
    CHECK_FALSE(helper.ReadProtectedFile(CKrString(big.fileName()), content));
    CHECK(crypt.asked.size() == 4);
}

namespace {
class HelpFiles : public CKrSystemFilesStub
{
public:
    CKrString GetHelpFile() const override { return CKrString(QStringLiteral("/opt/help/velmc.qch")); }
};

class HelpProfile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    HelpFiles files;
};

class HelpProfiles : public CKrProfileManagerStub
{
public:
    // Null until the test sets a profile, which is how the first help request comes to have no
    // help file.
    CKrProfile* GetActiveProfile() const override { return profile; }
    CKrProfile* profile = nullptr;
};

class HelpServices : public CKrTestServices
{
public:
    CKrProfileManager& GetProfileManager() override { return profiles; }
    HelpProfiles profiles;
};

class Watchers : public CKrEvalWatcherManager
{
public:
    void SetWatching(int kind, bool on) override { calls.push_back({kind, on}); }
    // Returns its argument, so a test can see by the address that both the argument and the result
    // pass through.
    void* Call(void* argument) override { return argument; }
    std::vector<std::pair<int, bool>> calls;
};
} // namespace

TEST_CASE("help goes to the help service with the profile's help file; watchers to their manager" * kKrRunnerOnly)
{
    HelpServices services;
    CKrTestServicesScope scope(&services);
    CKrHelp help;
    // The helper works with this installed help object, which keeps the requests for inspection.
    // It is local, so it is taken out again before the test moves on to the watchers.
    SetKrHelpForTests(&help);
    CKrWvAPIHelperImpl helper;

    CHECK_FALSE(helper.IsWebHelpEnabled());
    // The request still succeeds and is recorded, with an empty file name.
    CHECK(helper.ShowHelp(12, 3)); // no profile: no help file
    HelpProfile profile;
    services.profiles.profile = &profile;
    help.SetWebHelpEnable(true);
    CHECK(helper.IsWebHelpEnabled());
    CHECK(helper.ShowHelp(7, 2));
    CHECK(helper.OpenHelpFile(CKrString(QStringLiteral("guide.pdf"))));
    CHECK(helper.ShowHelpInFile(5, CKrString(QStringLiteral("other.qch"))));
    CHECK(helper.ShowHelpTopic(CKrString(QStringLiteral("t.qch")), CKrString(QStringLiteral("LINE")), 4));
    // The requests stand in call order: two from ShowHelp, then OpenHelpFile, ShowHelpInFile and
    // ShowHelpTopic. Index 1 is thus the first one made with a profile and with web help on.
    const QList<CKrHelp::Request> requests = help.GetRequests();
    REQUIRE(requests.size() == 5);
    CHECK(requests[0].file.isEmpty());
    CHECK_FALSE(requests[0].web);
    CHECK(requests[1].file == QStringLiteral("/opt/help/velmc.qch"));
    CHECK(requests[1].topicId == 7);
    CHECK(requests[1].web);
    CHECK(requests[1].flags == 2);
    CHECK(requests[2].openFile);
    CHECK(requests[2].file == QStringLiteral("guide.pdf"));
    // The caller gives no flags to OpenHelpFile or to ShowHelpInFile; the 16 is put in on the way.
    // ShowHelp passes the caller's flags on instead, such as the 2 above.
    CHECK(requests[2].flags == 16);
    CHECK(requests[3].topicId == 5);
    CHECK(requests[3].web);
    CHECK(requests[3].flags == 16);
    CHECK(requests[4].topicName == QStringLiteral("LINE"));
    CHECK(requests[4].value == 4);
    // Web help is still enabled here, yet the request by topic name is not a web request. Its last
    // argument arrives as value.
    CHECK_FALSE(requests[4].web);
    help.SetWebHelpProperties(1, CKrString(QStringLiteral("https://help.example/")),
                              CKrString(QStringLiteral("Online")));
    CHECK(helper.GetWebHelpFirstText() == QStringLiteral("https://help.example/"));
    CHECK(helper.GetWebHelpSecondText() == QStringLiteral("Online"));
    SetKrHelpForTests(nullptr);

    // Watchers: nothing without a manager, kind 3 with one.
    int token = 0;
    CKrEvalWatcherManager* before = CKrEvalWatcherManager::Register(nullptr);
    helper.EvalWatchOn();
    // With no manager the call returns null and not the argument, which sets it apart from the
    // manager's answer further down.
    CHECK(helper.EvalWatchCall(&token) == nullptr);
    Watchers watchers;
    CKrEvalWatcherManager::Register(&watchers);
    helper.EvalWatchOn();
    helper.EvalWatchOff();
    CHECK(helper.EvalWatchCall(&token) == &token);
    // The list holds the two calls made after registration; the earlier EvalWatchOn had no
    // receiver and was not kept for later.
    CHECK(watchers.calls == std::vector<std::pair<int, bool>>{{3, true}, {3, false}});
    // The manager is a local object, so the previous registration is restored before the test
    // ends.
    CKrEvalWatcherManager::Register(before);
}

TEST_CASE("points against a polygon: inside, on the boundary within the tolerance, outside")
{
    CKrWvAPIHelperImpl helper;
    // An L-shaped polygon: its notch is outside.
    const OdGePoint2d l[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    const OdGeTol tol(1e-6);
    struct Case
    {
        OdGePoint2d point;
        int expected;
    };
    // The result is 0 for outside, 1 for inside and 2 for the boundary. (2,2) lies within the
    // bounding box but in the notch, so it is outside. (2,1) is on the edge from (4,1) to (1,1),
    // and (4,0) is a corner. A point 1e-7 above that edge is within the tolerance of 1e-6 and
    // still gives 2, while 1e-3 above it gives 0.
    for (const Case& c : {Case{{0.5, 0.5}, 1}, Case{{0.5, 3.5}, 1}, Case{{3.5, 0.5}, 1}, Case{{2, 2}, 0},
                          Case{{5, 0.5}, 0}, Case{{2, 1}, 2}, Case{{4, 0}, 2}, Case{{2, 1 + 1e-7}, 2},
                          Case{{2, 1 + 1e-3}, 0}, Case{{-1, 2}, 0}})
    {
        CAPTURE(c.point.x);
        CAPTURE(c.point.y);
        CHECK(helper.IsPointInPolygon(c.point, l, 6, tol) == c.expected);
    }
    // The point is inside the full polygon, but two corners enclose no area, so the answer is
    // outside. A null array gives the same answer, even with a count of 6.
    CHECK(helper.IsPointInPolygon(OdGePoint2d(0.5, 0.5), l, 2, tol) == 0);
    CHECK(helper.IsPointInPolygon(OdGePoint2d(0.5, 0.5), nullptr, 6, tol) == 0);
}

namespace {
class TitledWindow : public CKrDocumentWindow
{
public:
    void ShowScrollBars(bool) override {}
    void ShowSheetTabs(bool) override {}
    // Counts the title refreshes; no title text is built.
    void UpdateTitle() override { ++titles; }
    int titles = 0;
};

class WindowedDocument : public CKrDocumentStub
{
public:
    CKrDocumentWindow* GetDocumentWindow() const override { return window; }
    // Borrowed and null by default; the test also sets it back to null for a document without a
    // drawing window.
    CKrDocumentWindow* window = nullptr;
};

// A dock of the main window (its window a plain object here: the helper
// knows the widget by its address only).
class MarkedDock : public CKrDockWidget
{
public:
    CKrString GetName() const override { return CKrString("marked"); }
    // The cast is needed as the getter is const but returns a pointer through which the object may
    // be changed.
    QObject* GetDockWidget() const override { return const_cast<QObject*>(&window); }
    QObject* GetContentWidget() const override { return nullptr; }
    bool IsDefaultVisible() const override { return defaultVisible; }
    void SetDefaultVisible(bool on) override { defaultVisible = on; }
    bool defaultVisible = false;
    QObject window;
};

class DockState : public CKrMainWindowState
{
public:
    // The list of docks is what the helper searches. The other overrides give fixed answers or do
    // nothing.
    QList<CKrDockWidget*> GetDockWidgets() const override { return docks; }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
    QList<CKrDockWidget*> docks;
};

struct TextItem : CKrWvAPITextItem
{
    CKrString GetText() const override { return CKrString("item text"); }
};

struct ItemOwner : CKrWvAPIItemOwner
{
    const CKrWvAPITextItem* GetAssociatedItem() const override { return item; }
    // Null stands for an owner without an item, in which case the helper must leave the caller's
    // text alone.
    const CKrWvAPITextItem* item = nullptr;
};

struct FlagBase
{
    // The virtual destructor and the number below give this base a size of its own. In FlagObject
    // the interface part therefore starts at another address than the object itself, so a plain
    // reinterpretation of the pointer would read the wrong bytes.
    virtual ~FlagBase() = default;
    int padding = 7;
};

// The interface part lies after another base: the helper must find the
// object from it.
struct FlagObject : FlagBase, CKrWvAPIFlagObject
{
    bool Query() const override { return value; }
    void Set(bool on) override { value = on; }
    bool value = false;
};
} // namespace

TEST_CASE("document title and status bar, docks and the objects' text and flag operations" * kKrRunnerOnly)
{
    CKrWvAPIHelperImpl helper;
    TitledWindow window;
    WindowedDocument document;
    document.window = &window;

    // Headless (no main window): nothing is refreshed, nothing breaks.
    CKrTestServices services;
    CKrTestServicesScope scope(&services);
    // The services have no frame yet, so even the document's own window is not asked to update its
    // title.
    helper.UpdateDocumentTitleAndStatus(&document);
    CHECK(window.titles == 0);
    // With the main window: the drawing window's title, then the status bar
    // for the document.
    CKrTestMainFrame frame;
    services.frame = &frame;
    helper.UpdateDocumentTitleAndStatus(&document);
    CHECK(window.titles == 1);
    CHECK(frame.bar.updatedFrom == QList<CKrDocument*>{&document});
    // A document without a drawing window still refreshes the status bar.
    document.window = nullptr;
    helper.UpdateDocumentTitleAndStatus(&document);
    CHECK(frame.bar.updatedFrom.size() == 2);
    helper.UpdateDocumentTitleAndStatus(nullptr);
    // A null document adds no entry: the count stays at the two calls that had a document.
    CHECK(frame.bar.updatedFrom.size() == 2);
    // Without a UI gate the drawing tabs are left alone.
    if (!GetKrNARDEKQTGate())
        helper.UpdateActiveDocumentTabs();

    MarkedDock dock, other;
    QObject plain;
    const auto asWidget = [](QObject* object) { return reinterpret_cast<QWidget*>(object); };
    helper.MarkDockWidget(asWidget(&dock.window)); // no main window yet: nothing
    CHECK_FALSE(dock.IsDefaultVisible());
    DockState state;
    // The dock looked for stands second, so the search has to go past the first one.
    state.docks = {&other, &dock};
    CKrMainWindowState* previousState = GetKrMainWindowState();
    SetKrMainWindowState(&state);
    // A widget that belongs to no dock and a null widget are both ignored, and neither marks a
    // dock by mistake.
    helper.MarkDockWidget(asWidget(&plain));
    helper.MarkDockWidget(nullptr);
    CHECK_FALSE(dock.IsDefaultVisible());
    helper.MarkDockWidget(asWidget(&dock.window));
    CHECK(dock.IsDefaultVisible());
    CHECK_FALSE(other.IsDefaultVisible());
    // The state and its docks live on this stack, so the global pointer goes back to what it was.
    SetKrMainWindowState(previousState);

    TextItem item;
    ItemOwner owner;
    QString text = QStringLiteral("as before");
    helper.GetObjectText(&owner, text); // no item: unchanged
    CHECK(text == "as before");
    owner.item = &item;
    helper.GetObjectText(&owner, text);
    CHECK(text == "item text");
    helper.GetObjectText(nullptr, text);
    CHECK(text == "item text");

    FlagObject flag;
    // The conversion to the interface type moves the pointer to that part of the object. This is
    // the form in which the helper receives it, and it has to reach Query and Set from there.
    CKrWvAPIFlagInterface* part = &flag;
    CHECK_FALSE(helper.CallObjectQuery(part));
    helper.CallObjectSetter(part, true);
    CHECK(flag.value);
    CHECK(helper.CallObjectQuery(part));
    CHECK_FALSE(helper.CallObjectQuery(nullptr));
    // Null is accepted: the setter does nothing, and the flag set before stays true.
    helper.CallObjectSetter(nullptr, false);
    CHECK(flag.value);
}

TEST_CASE("palette auto-hide and the expanded query go through the UI gate; without a gate they answer false")
{
    struct Gate : CKrNARDEKQTGateStub
    {
        bool SwitchPaletteGroupAutohide(QWidget* widget, bool on) override
        {
            // Logs the call before deciding, so requests for widgets the gate refuses are recorded
            // too.
            switched.emplace_back(widget, on);
            return widget == palette;
        }
        // True needs both the known palette and the expanded state, so each of them can be tested
        // as the missing one.
        bool IsPaletteExpanded(QWidget* widget) const override { return widget == palette && expanded; }
        QWidget* palette = nullptr;
        bool expanded = false;
        std::vector<std::pair<QWidget*, bool>> switched;
    } gate;
    QObject paletteObject, otherObject;
    const auto asWidget = [](QObject* object) { return reinterpret_cast<QWidget*>(object); };
    gate.palette = asWidget(&paletteObject);
    CKrWvAPIHelperImpl helper;
    CKrNARDEKQTGate* previous = GetKrNARDEKQTGate();
    // Takes out a gate that may be installed, so that the two checks below run without one.
    SetKrNARDEKQTGate(nullptr);
    CHECK_FALSE(helper.SetPaletteAutoHide(gate.palette, true));
    CHECK_FALSE(helper.IsPaletteExpanded(gate.palette));
    SetKrNARDEKQTGate(&gate);
    CHECK(helper.SetPaletteAutoHide(gate.palette, true));
    CHECK_FALSE(helper.SetPaletteAutoHide(asWidget(&otherObject), false));
    // There are two entries for three calls, as the first was made without a gate. The refused
    // widget is listed too, which shows that the helper leaves the decision to the gate and
    // returns its answer.
    CHECK(gate.switched == std::vector<std::pair<QWidget*, bool>>{{gate.palette, true}, {asWidget(&otherObject), false}});
    CHECK_FALSE(helper.IsPaletteExpanded(gate.palette));
    gate.expanded = true;
    CHECK(helper.IsPaletteExpanded(gate.palette));
    CHECK_FALSE(helper.IsPaletteExpanded(asWidget(&otherObject)));
    // The gate is a local object, so the earlier pointer must be back before it is destroyed.
    SetKrNARDEKQTGate(previous);
}
