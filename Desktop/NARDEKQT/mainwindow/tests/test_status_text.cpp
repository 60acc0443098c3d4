// The status bar's left-hand text: product text with its version marks,
// MODEMACRO, the in-place editing notices and texts too wide for the room.
#include "KrDatabase.h"
#include "KrHistoryStack.h"
#include "KrInPlaceEditing.h"
#include "KrMainFrameStub.h"
#include "KrRefEditHistory.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrStatusControlsTestWorld.h"
#include "KrStatusText.h"
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <map>

namespace {
// A fixed program name, so the expected product texts do not depend on the resources of the
// program under test.
class StatusTextResources : public CKrResourcesImpl
{
public:
    StatusTextResources() : CKrResourcesImpl(CKrString(), false) {}
    CKrString appProgramNamePretty() const override { return CKrString(QStringLiteral("P 2024")); }
};

// Keeps stacks by name without owning them. An unknown name gives null and is not added to the
// map, so a caller has to be ready for a drawing without that history.
class StatusTextHistory : public CKrDatabaseHistory
{
public:
    CKrHistoryStack* GetHistory(const CKrString& name) const override
    {
        const auto found = stacks.find(name);
        return found == stacks.end() ? nullptr : found->second;
    }
    void SetHistory(const CKrString& name, CKrHistoryStack* stack) override { stacks[name] = stack; }
    std::map<CKrString, CKrHistoryStack*> stacks;
};

// A program drawing as far as the status text reads it: its history.
class StatusTextDatabase : public CKrDatabase
{
public:
    CKrDatabaseHistory* GetDatabaseHistory() const override { return &history; }
    mutable StatusTextHistory history;
};

// One open edit, usable as settings and as block state. Only IsXref differs between objects, and
// it decides whether the notice says Block or Reference; the other methods return empty values or
// do nothing.
struct StatusTextEdit : CKrRefEditSettings, CKrRefEditBlockState
{
    explicit StatusTextEdit(bool isXref) : xref(isXref) {}
    OdDbObjectId GetBlockId() const override { return {}; }
    void SetBlockId(const OdDbObjectId&) override {}
    OdDbObjectId GetXrefBlockId() const override { return {}; }
    OdDbObjectId GetBlockReferenceId() const override { return {}; }
    bool IsXref() const override { return xref; }
    bool IsDynBlock() const override { return false; }
    OdGeVector3d GetBaseTranslation() const override { return {}; }
    void SetBaseTranslation(const OdGeVector3d&) override {}
    void AppendObject(OdDbObject*, bool) override {}
    void RemoveObject(const OdDbObjectId&) override {}
    bool xref;
};

struct StatusTextWorld : StatusControlsWorld
{
    StatusTextResources resources;
    // Read before the constructor body registers the new resources, so the destructor can put the
    // earlier ones back.
    CKrResources* previousResources = GetKrResources();
    QStatusBar bar;
    // A child of the bar, which deletes it. The text object after it takes both pointers, so label
    // and bar have to be declared first.
    QLabel* label = new QLabel(&bar);
    CKrStatusText text{label, &bar};
    OdSmartPtr<StatusTextDatabase> drawing = OdRxObjectImpl<StatusTextDatabase>::createObject();
    CKrHistoryStackImpl refEdits;
    CKrHistoryStackImpl blockEdits;

    StatusTextWorld()
    {
        SetKrResources(&resources);
        // The drawing is made by createObject and not by the host services, so it gets its
        // services and its initial contents by hand, in this order.
        drawing->setAppServices(&kit);
        drawing->initialize(OdDb::kEnglish);
        document->database = drawing;
        // The history borrows the two stacks, which are members of this world. They start empty,
        // so having a stack does not yet mean that an edit is open.
        drawing->history.SetHistory(CKrString(QStringLiteral("REFEDIT")), &refEdits);
        drawing->history.SetHistory(CKrString(QStringLiteral("BEDIT")), &blockEdits);
        label->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // The stretch of 1 gives the label the room that the other widgets leave.
        bar.addWidget(label, 1);
    }
    ~StatusTextWorld() { SetKrResources(previousResources); }
};
} // namespace

TEST_CASE("product text: a pre-release build moves the year behind a BETA mark")
{
    struct Case
    {
        const char* name;
        bool read;
        int major, minor, fourth;
        const char* expected;
    };
    // The mark needs all of these: a version that could be read, 24.0, a low enough fourth number
    // and the year 2024 in the name. 512 is low enough and 1200 is not; the table does not fix the
    // limit in between. "P2024" shows that the year is cut off and put back with a space, and "P"
    // that a name without a year only gets x64.
    const Case cases[] = {
        {"P 2024", true, 24, 0, 512, "P 2024 BETA x64"},
        {"P 2024", true, 24, 1, 5, "P 2024 x64"},
        {"P 2024", true, 24, 0, 1200, "P 2024 x64"},
        {"P 2024", false, 24, 0, 512, "P 2024 x64"},
        {"P2024", true, 24, 0, 512, "P 2024 BETA x64"},
        {"P 2023", true, 24, 0, 512, "P 2023 x64"},
        {"P", true, 24, 0, 0, "P x64"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CAPTURE(c.fourth);
        CHECK(CKrStatusText::ProductText(QLatin1String(c.name), c.read, c.major, c.minor, c.fourth) ==
              QLatin1String(c.expected));
    }
}

TEST_CASE("status text: product text, MODEMACRO and its raw text, texts handed to the bar" * kStatusControlsRunnerOnly)
{
    StatusTextWorld w;
    // Elements 1 and 3 are the minor and the fourth number. With 0 and 512 they meet the
    // conditions for the BETA mark.
    w.services.version[1] = 0;
    w.services.version[3] = 512;
    w.text.ShowProductText();
    CHECK(w.label->text() == QLatin1String("P 2024 BETA x64"));
    CHECK(w.label->toolTip() == QLatin1String("P 2024 BETA x64"));

    w.services.host.setMODEMACRO(OdString("$(upper,abc)"));
    // A null database counts as a change that concerns the bar, so the macro is evaluated again:
    // $(upper,abc) gives ABC.
    w.text.RefreshAfterSysVarChange(nullptr);
    CHECK(w.label->text() == QLatin1String("ABC"));
    CHECK(w.text.GetStatusText() == QLatin1String("ABC"));
    // A change in another drawing does not concern the bar.
    w.services.host.setMODEMACRO(OdString("$(upper,xyz)"));
    OdDbDatabasePtr other = w.kit.createDatabase();
    // MODEMACRO has already changed, so a refresh would show XYZ. ABC staying on the label proves
    // that the call was ignored because of its drawing.
    w.text.RefreshAfterSysVarChange(other.get());
    CHECK(w.label->text() == QLatin1String("ABC"));
    // A macro that evaluates empty shows its raw text.
    w.services.host.setMODEMACRO(OdString("$(if,0,x)"));
    int refreshed = 0;
    // Set only now, so the refreshes above are not counted and exactly one call is expected.
    w.text.SetScaleTextRefresh([&refreshed] { ++refreshed; });
    w.text.RefreshAfterSysVarChange(w.drawing.get());
    CHECK(refreshed == 1);
    CHECK(w.label->text() == QLatin1String("$(if,0,x)"));

    // A text handed to the bar wins; an empty one brings MODEMACRO back.
    w.text.SetText(CKrString(QStringLiteral("Loading")));
    CHECK(w.label->text() == QLatin1String("Loading"));
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("$(if,0,x)"));
    // MODEMACRO empty: the product text.
    w.services.host.setMODEMACRO(OdString(""));
    w.text.RefreshAfterSysVarChange(nullptr);
    // The status text and the label are two things: the first is empty here while the label falls
    // back to the product text.
    CHECK(w.text.GetStatusText().isEmpty());
    CHECK(w.label->text() == QLatin1String("P 2024 BETA x64"));

    // Without a document an empty text shows the product text whatever
    // MODEMACRO held.
    w.services.host.setMODEMACRO(OdString("$(upper,abc)"));
    w.text.RefreshAfterSysVarChange(nullptr);
    w.services.documents.document.reset();
    // Changed so that the product text loses its BETA mark. The label can then only match if the
    // text was built anew and not left over from before.
    w.services.version[1] = 1;
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("P 2024 x64"));

    // A suspended bar changes nothing.
    w.text.SetSuspendedQuery([] { return true; });
    w.text.SetText(CKrString(QStringLiteral("ignored")));
    CHECK(w.label->text() == QLatin1String("P 2024 x64"));
}

TEST_CASE("status text: in-place editing notices, a long block name elided in the middle" * kStatusControlsRunnerOnly)
{
    StatusTextWorld w;
    StatusTextEdit block(false);
    StatusTextEdit reference(true);

    // REFEDITNAME set: a block or a reference edited in place.
    w.services.host.refEditName = OdString("R");
    // Puts a known text on the label first, so that the next check can show it was left alone.
    // REFEDITNAME by itself is not enough for a notice.
    w.text.SetText(CKrString(QStringLiteral("before")));
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("before")); // no open edit: the label keeps its text
    w.refEdits.Push(static_cast<CKrRefEditSettings*>(&block));
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("Editing Block In-Place"));
    CHECK(w.label->toolTip() == QLatin1String("Editing Block In-Place"));
    // The newest entry decides: the block is still on the stack below, yet the notice now speaks
    // of a reference. The cast picks the settings part of an object that has two bases.
    w.refEdits.Push(static_cast<CKrRefEditSettings*>(&reference));
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("Editing Reference In-Place"));

    // BEDITNAME set: the block's name, elided in the middle to the label.
    w.services.host.refEditName = OdString();
    const QString name = QStringLiteral("A_very_long_block_name_that_does_not_fit_into_the_label_at_all_Z");
    w.services.host.blockEditName = OdString(name);
    w.blockEdits.Push(static_cast<CKrRefEditSettings*>(&block));
    // The label's width is the limit for the name, so it has to be set before the text. The same
    // 120 goes into the expected value below.
    w.label->resize(120, 20);
    w.text.SetText(CKrString());
    const QString elided = QFontMetrics(w.label->font()).elidedText(name, Qt::ElideMiddle, 120);
    // Makes sure that the name really was shortened, or the comparison below would prove nothing
    // about eliding.
    CHECK(elided != name);
    CHECK(elided.startsWith(QLatin1Char('A')));
    CHECK(elided.endsWith(QLatin1Char('Z')));
    CHECK(w.label->text() == QStringLiteral("Editing Block: %1").arg(elided));
    // The tool tip holds the full name without the words in front of it, so what the label cuts
    // out can still be read.
    CHECK(w.label->toolTip() == name);
    w.blockEdits.Push(static_cast<CKrRefEditSettings*>(&reference));
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QStringLiteral("Editing Reference: %1").arg(elided));

    // Nothing edited: the product text.
    w.services.host.blockEditName = OdString();
    // Both stacks still hold their entries. With the two names empty they are not looked at, and
    // the product text returns.
    w.text.SetText(CKrString());
    CHECK(w.label->text() == QLatin1String("P 2024 x64"));
}

TEST_CASE("status text: a text wider than the room the other widgets leave ends in dots" * kStatusControlsRunnerOnly)
{
    StatusTextWorld w;
    CKrMainFrameStub frame;
    QWidget main;
    main.resize(300, 200);
    w.services.frame = &frame;
    w.services.mainWidget = &main;
    QLabel* other = new QLabel(QStringLiteral("0000000000"), &w.bar);
    w.bar.addPermanentWidget(other);
    // A size grip would take some of the width too. Without it the room is exactly the 300 pixels
    // of the main widget less the width of the other label.
    w.bar.setSizeGripEnabled(false);
    w.bar.show();
    const int room = 300 - other->sizeHint().width();
    CHECK(w.text.AvailableWidth() == room);

    // Eighty wide letters need far more than 300 pixels, so the text has to be cut.
    const QString wide = QString(80, QLatin1Char('W'));
    w.text.SetText(CKrString(wide));
    const QFontMetrics metrics(w.label->font());
    CHECK(w.label->text().endsWith(QLatin1String("...")));
    CHECK(w.label->text().startsWith(QLatin1String("WWW")));
    // The dots count as part of the text, so letters and dots together must fit into the room.
    CHECK(metrics.horizontalAdvance(w.label->text()) <= room);
    CHECK(w.label->toolTip() == wide);
    // A text that fits is shown whole again, and the tool tip follows it, so nothing of the
    // earlier cut remains.
    w.text.SetText(CKrString(QStringLiteral("short")));
    CHECK(w.label->text() == QLatin1String("short"));
    CHECK(w.label->toolTip() == QLatin1String("short"));
}
