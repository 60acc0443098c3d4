// The password, proxy information and new workspace dialogs.
#include "KrDialogTexts.h"
#include "KrDlgNewWorkspace.h"
#include "KrDlgPassword.h"
#include "KrDocumentsModule.h"
#include "KrDocumentsTestSupport.h"
#include "KrNewWorkspaceName.h"
#include "KrProxyNotice.h"
#include "KrUIWorkspaceImpl.h"
#include "KrVariableSources.h"
#include "OdDbDrawables.h"
#include "OdDbProxy.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <vector>
#include <doctest/doctest.h>

namespace {
// The UI manager's workspaces, by name.
struct KrDialogsWorkspaces : CKrUIWorkspaces
{
    // Owns the workspaces. GetWorkspaces and GetCurrentWorkspace hand out plain pointers into it,
    // which hold only as long as this object lives.
    std::vector<std::unique_ptr<CKrUIWorkspaceImpl>> all;
    // Read by the member initialiser, so before the constructor's body puts this object in its
    // place. The destructor sets it back, so objects of this type can be nested as long as they
    // end in reverse order.
    CKrUIWorkspaces* previous = GetKrUIWorkspaces();
    explicit KrDialogsWorkspaces(const QStringList& names)
    {
        for (const QString& name : names)
            all.push_back(std::make_unique<CKrUIWorkspaceImpl>(CKrString(name), CKrString(name + ".cuix")));
        SetKrUIWorkspaces(this);
    }
    ~KrDialogsWorkspaces() override { SetKrUIWorkspaces(previous); }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return all.empty() ? nullptr : all.front().get(); }
    QList<CKrUIWorkspace*> GetWorkspaces() const override
    {
        QList<CKrUIWorkspace*> list;
        for (const auto& w : all)
            list << w.get();
        return list;
    }
    void ActivateWorkspace(CKrUIWorkspace*) override {}
    void PostUpdate(bool) override {}
    void OnMenuBarChanged() override {}
    bool IsFullScreen() const override { return false; }
};

// Types the name into the dialog and presses Save.
bool krSaveWorkspaceAs(CKrDlgNewWorkspace& dialog, const QString& typed)
{
    // Set first so that Accepted afterwards can only come from this click and not from an earlier
    // one on the same dialog.
    dialog.setResult(QDialog::Rejected);
    dialog.findChild<QComboBox*>(QStringLiteral("newWorkspaceName"))->setEditText(typed);
    // click() runs the button's slots before it returns, including an alert they may raise, so the
    // result can be read on the next line.
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    return dialog.result() == QDialog::Accepted;
}
} // namespace

TEST_CASE("the password dialog: its texts, and the password upper-cased")
{
    CKrDlgPassword dialog(CKrString(QStringLiteral("/drawings/plan.dwg")));
    CHECK(dialog.windowTitle() == QStringLiteral("Password"));
    CHECK(dialog.objectName() == QStringLiteral("CKrDlgPasswordClass"));
    CHECK(dialog.findChild<QLabel*>(QStringLiteral("label"))->text() ==
          QStringLiteral("Enter password to open drawing:"));
    CHECK(dialog.findChild<QLabel*>(QStringLiteral("label_drawingName"))->text() ==
          QStringLiteral("/drawings/plan.dwg"));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("lePassword"));
    CHECK(field->echoMode() == QLineEdit::Password);
    // Only letters change: in "MiXeD 1x" the space and the digit stay as they are, and an empty
    // field gives an empty password rather than an error.
    for (const auto& c : {std::pair<const char*, const char*>{"secret", "SECRET"}, {"MiXeD 1x", "MIXED 1X"}, {"", ""}}) {
        field->setText(QString::fromUtf8(c.first));
        CHECK(dialog.GetPassword() == QString::fromUtf8(c.second));
    }
}

TEST_CASE("the proxy dialog checks the mode's button and answers the choice")
{
    struct Row
    {
        int mode;
        const char* checked; // null: none
    };
    // 0, 1 and 2 each have a button. 3 and -1 lie just outside that range on either side and must
    // leave all the buttons unchecked instead of falling back to one of them.
    for (const Row& row : {Row{0, "radioButton_NotShow"}, Row{1, "radioButton_Show"},
                           Row{2, "radioButton_ShowBounding"}, Row{3, nullptr}, Row{-1, nullptr}}) {
        CAPTURE(row.mode);
        CKrDlgProxyInfo dialog(nullptr, row.mode);
        CHECK(dialog.windowTitle() == QStringLiteral("Proxy Information"));
        QStringList checked;
        // Gathers every checked button instead of asking the expected one, so a second checked
        // button would fail the comparison too.
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
            if (button->isChecked())
                checked << button->objectName();
        CHECK(checked == (row.checked ? QStringList{QString::fromLatin1(row.checked)} : QStringList()));
        // 42 is no mode, so it shows whether GetProxyGraphicsMode wrote to its argument. With no
        // button checked it returns false and the 42 must still be there.
        int mode = 42;
        CHECK(dialog.GetProxyGraphicsMode(mode) == (row.checked != nullptr));
        CHECK(mode == (row.checked ? row.mode : 42));
    }
    // The texts as the user reads them.
    CKrDlgProxyInfo dialog(nullptr, 0);
    CHECK(dialog.findChild<QTextEdit*>(QStringLiteral("textEdit"))->toPlainText() ==
          QStringLiteral("The drawing you have opened or referenced contains custom entities created by an "
                         "unavailable application."));
    CHECK(dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_ShowBounding"))->text() ==
          QStringLiteral("Show proxy bounding box"));
    // The dialog was made with mode 0, so the answer 1 below shows that it follows the button
    // checked now and not the mode passed to the constructor.
    dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_Show"))->setChecked(true);
    int mode = -1;
    CHECK(dialog.GetProxyGraphicsMode(mode));
    CHECK(mode == 1);
}

TEST_CASE("opening a drawing with a proxy entity asks through the proxy dialog and stores the choice" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    // A drawing whose model space holds a proxy entity.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("proxy.dxf"));
    {
        // Built in a block of its own, so that this database is let go before the same file is
        // opened through the manager.
        OdDbDatabasePtr db = w.host->createDatabase();
        OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
        OdDbBlockTableRecord::cast(model.get())
            ->appendEntity(OdDbEntityPtr(OdRxObjectImpl<OdDbProxyEntity>::createObject()).get());
        // Letting go of the pointer closes the block table record, which was opened for writing,
        // before the database is written out.
        model.release();
        db->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1032);
    }
    // The notice listens to w's manager and the registered dialog puts its question. Both outlive
    // a single opening, so they are taken down at the end of the case, while that manager still
    // exists.
    CKrProxyNotice::Create(*w.manager);
    KrRegisterProxyInfoDialog(true);
    struct Row
    {
        int proxyShow;
        const char* chosen; // the button clicked; null: none
        bool accept;
        int expected;
    };
    // The third row is the one that tells accepting from choosing: a button is clicked but the
    // dialog is rejected, so PROXYSHOW stays 1 instead of becoming 2. The first row accepts
    // without a click and keeps the 0 the dialog opened with.
    for (const Row& row : {Row{0, nullptr, true, 0}, Row{0, "radioButton_Show", true, 1},
                           Row{1, "radioButton_ShowBounding", false, 1}, Row{1, "radioButton_NotShow", true, 0}}) {
        CAPTURE(row.proxyShow);
        CAPTURE(row.chosen);
        // Set again for each row because an accepted dialog writes PROXYSHOW: the second row, for
        // example, leaves 1 behind.
        w.host->setPROXYNOTICE(true);
        w.host->setPROXYSHOW(OdDb::ProxyImage(row.proxyShow));
        QStringList shown;
        int appeared = 0;
        // Whatever dialog comes is answered, however often it comes.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CKrDlgProxyInfo*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++appeared;
            // Read before the choice below changes it, so this is the button that the dialog had
            // checked when it opened.
            for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
                if (button->isChecked())
                    shown << button->objectName();
            if (row.chosen)
                dialog->findChild<QRadioButton*>(QLatin1String(row.chosen))->setChecked(true);
            row.accept ? dialog->accept() : dialog->reject();
        });
        // OpenDocument does not return while the modal dialog is up. The timer fires in the
        // dialog's own event loop and answers it there; a tick that finds no such dialog does
        // nothing.
        answer.start(10);
        CKrDocument* document = w.manager->OpenDocument(CKrString(file));
        REQUIRE(document);
        CHECK(appeared == 1);
        CHECK(shown.size() == 1);
        CHECK(int(w.host->getPROXYSHOW()) == row.expected);
        w.manager->CloseAllDocuments();
    }
    // A mode outside 0-2 opens with no choice; OK then chooses nothing.
    int choice = 7;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<CKrDlgProxyInfo*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    accept.start(10);
    // The result 1 says that OK was pressed, not that a mode was picked: choice goes from 7 to -1
    // at the same time, so the two have to be looked at together.
    CHECK(KrRunProxyInfoDialog(nullptr, 3, choice) == 1);
    CHECK(choice == -1);
    KrRegisterProxyInfoDialog(false);
    CKrProxyNotice::Destroy();
}

TEST_CASE("registered, the new workspace dialog answers the kernel's question for the name to save under" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    KrDialogsWorkspaces workspaces({QStringLiteral("Foo")});
    CKrString name(QStringLiteral("unchanged"));
    // Nothing registered: nothing is asked.
    KrRegisterNewWorkspaceDialog(false);
    CHECK_FALSE(KrAskNewWorkspaceName(nullptr, name));
    CHECK(QString(name) == QStringLiteral("unchanged"));

    KrRegisterNewWorkspaceDialog(true);
    struct Row
    {
        QString typed; // null: cancelled
        bool answered;
        QString name;
    };
    for (const Row& row : {Row{QStringLiteral("  Mine "), true, QStringLiteral("Mine")},
                           Row{QString(), false, QStringLiteral("unchanged")}}) {
        CAPTURE(row.typed);
        // Reset for each row, or the "Mine" of the first row would hide whether cancelling leaves
        // the argument alone.
        name = CKrString(QStringLiteral("unchanged"));
        int shown = 0;
        // The dialog runs modal: it is answered from the event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CKrDlgNewWorkspace*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            if (row.typed.isNull())
                dialog->reject();
            else
                krSaveWorkspaceAs(*dialog, row.typed);
        });
        CHECK(KrAskNewWorkspaceName(nullptr, name) == row.answered);
        CHECK(shown == 1);
        CHECK(QString(name) == row.name);
    }
    // The registration is not tied to w and would go on answering the kernel's question in later
    // cases.
    KrRegisterNewWorkspaceDialog(false);
}

TEST_CASE("the new workspace dialog proposes the workspaces and refuses, warns or asks by the typed name" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    KrDialogsWorkspaces workspaces({QStringLiteral("Drafting"), QStringLiteral("Foo"), QStringLiteral("Modeling")});
    const QString product = QString(w.host->product());
    const QString invalid = QStringLiteral("The following characters are not valid in workspace names: <>/\\\":;?*|,=`");
    {
        CKrDlgNewWorkspace dialog;
        auto* names = dialog.findChild<QComboBox*>(QStringLiteral("newWorkspaceName"));
        QStringList listed;
        for (int i = 0; i < names->count(); ++i)
            listed << names->itemText(i);
        CHECK(listed == QStringList{QStringLiteral("Drafting"), QStringLiteral("Foo"), QStringLiteral("Modeling")});
        // The workspaces are offered but none is preselected. Pressing Save at once therefore
        // submits an empty name, which the first row below shows to be refused.
        CHECK(names->currentIndex() == -1);
        CHECK(names->currentText().isEmpty());
        CHECK(dialog.windowTitle() == QStringLiteral("Save workspace"));
    }
    struct Row
    {
        QString typed;
        QString alert;   // empty: none
        unsigned flags;
        int answer;      // to the alert
        bool accepted;
    };
    const QString reserved = QStringLiteral("The workspace name \"%1\" is reserved. Please use another name.");
    const QString replace = QStringLiteral("The workspace name \"%1\" already exists.\nDo you want to replace it?");
    // Each row is a typed name, the alert it must raise and whether the dialog closes. "Foo" comes
    // twice with the same question: answer 1 accepts the name, answer 2 keeps the dialog from
    // being accepted. Names are trimmed before they are compared, so "  Foo " asks about "Foo",
    // and three spaces count as empty.
    std::vector<Row> rows = {
        {QString(), invalid, 0x00, 1, false},
        {QStringLiteral("   "), invalid, 0x00, 1, false},
        {QStringLiteral("two words"), QString(), 0, 1, true},
        {QStringLiteral("  new one  "), QString(), 0, 1, true},
        // A classic name is free while no workspace has it.
        {QStringLiteral("Classic"), QString(), 0, 1, true},
        {QStringLiteral("classic default"), QString(), 0, 1, true},
        {QStringLiteral("Foo"), replace.arg(QStringLiteral("Foo")), 0x31, 1, true},
        {QStringLiteral("  Foo "), replace.arg(QStringLiteral("Foo")), 0x31, 1, true},
        {QStringLiteral("Foo"), replace.arg(QStringLiteral("Foo")), 0x31, 2, false},
        // Workspaces are told apart by letter case: another name.
        {QStringLiteral("foo"), QString(), 0, 1, true},
    };
    // Adds one row for each of 13 characters, placed inside the name, as in "a<b", so that
    // trimming cannot remove it.
    for (const QChar c : QStringLiteral("\\<>/?\":;*|,=`"))
        rows.push_back({QStringLiteral("a") + c + QStringLiteral("b"), invalid, 0x00, 1, false});
    // Ties the dialog's own set to the loop above: a character added there must be added to the
    // loop as well.
    CHECK(CKrDlgNewWorkspace::InvalidCharacters().size() == 13);
    for (const Row& row : rows) {
        CAPTURE(row.typed);
        CKrDlgNewWorkspace dialog;
        w.alerts.clear();
        w.alertTitles.clear();
        w.alertFlags.clear();
        // Replaces the list instead of adding to it, because a row that raises no alert leaves its
        // answer unused and the next alert would take it.
        w.alertAnswers = {row.answer};
        CHECK(krSaveWorkspaceAs(dialog, row.typed) == row.accepted);
        if (row.alert.isEmpty()) {
            CHECK(w.alerts.isEmpty());
        } else {
            CHECK(w.alerts == QStringList{row.alert});
            CHECK(w.alertFlags == QList<unsigned>{row.flags});
            CHECK(w.alertTitles == QStringList{product});
        }
        // Holds for refused names too: the name is what was typed without the outer spaces, and
        // three spaces give an empty one.
        CHECK(QString(dialog.GetWorkspaceName()) == row.typed.trimmed());
    }
    // A workspace of a classic name is never replaced, whatever the letter
    // case typed.
    KrDialogsWorkspaces withClassic({QStringLiteral("Classic")});
    for (const QString& typed : {QStringLiteral("Classic"), QStringLiteral(" Classic ")}) {
        CAPTURE(typed);
        CKrDlgNewWorkspace dialog;
        w.alerts.clear();
        w.alertFlags.clear();
        // No answer is scripted here, so ShowAlert returns 1, the answer that replaced "Foo"
        // above. The name is refused all the same: this alert informs and does not ask.
        CHECK_FALSE(krSaveWorkspaceAs(dialog, typed));
        CHECK(w.alerts == QStringList{reserved.arg(QStringLiteral("Classic"))});
        CHECK(w.alertFlags == QList<unsigned>{0x30});
    }
}
