// The windows of running DCL dialogs, driven as a user would, offscreen.
#include "KrDCLWindow.h"
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <doctest/doctest.h>

namespace krdclwindowtest {

// In a raw string the \n of the list stays as two characters, and the DCL reader splits the items
// there: "mm" is row 0 and "inch" is row 1. The ok_cancel line brings the tiles with the keys
// "accept" and "cancel".
const char* const kDefinition = R"(
size : dialog {
  label = "Size";
  : edit_box { key = "width"; label = "Width"; value = "12"; }
  : toggle { key = "flip"; label = "Flip"; }
  : list_box { key = "units"; label = "Units"; list = "mm\ninch"; }
  : button { key = "later"; label = "Later"; }
  ok_cancel;
}
)";

// One entry per action, as key, value and reason with a space between. A button has no value text,
// so its entry has two spaces in a row, as in "accept  1".
std::vector<std::string> g_told;

// The dialog's default action: tells what it got; "accept" ends the dialog
// with 1, "cancel" is only told.
void told(hvt_callback_packetW* packet)
{
    wchar_t key[16] = {};
    dlg_get_tile_key(packet->tile, key, 16);
    const std::string name = QString::fromWCharArray(key).toStdString();
    g_told.push_back(name + " " + QString::fromWCharArray(packet->value).toStdString() + " " +
                     std::to_string(packet->reason));
    if (name == "accept")
        dlg_done_dialog(packet->dialog, 1);
}

// Another default action: the toggle fills in the width and enables
// "later"; OK ends the dialog.
void refreshing(hvt_callback_packetW* packet)
{
    wchar_t key[16] = {};
    dlg_get_tile_key(packet->tile, key, 16);
    const std::wstring name(key);
    if (name == L"flip") {
        dlg_set_tile(packet->dialog, L"width", L"99");
        // Mode 0 enables the tile that the test disabled with mode 1.
        dlg_mode_tile(packet->dialog, L"later", 0);
    } else if (name == L"accept") {
        dlg_done_dialog(packet->dialog, 1);
    }
}

// Loads the definition from a temporary file and makes the dialog, without starting it, so a test
// can still set modes first. The window runner is in place for the lifetime of the scope, and the
// previous one is put back at its end.
struct WindowScope
{
    explicit WindowScope(hvt_dialog_callbackW action = told)
    {
        QFile file(dir.filePath("size.dcl"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(kDefinition);
        // Closing writes the buffered text out before the library opens the file by name.
        file.close();
        REQUIRE(dlg_load_dialog(file.fileName().toStdWString().c_str(), &id) == 5100);
        REQUIRE(dlg_new_dialogW(L"size", id, action, &dialog) == 5100);
        // The log is global and shared by the test cases, so each scope starts with an empty one.
        g_told.clear();
    }
    ~WindowScope()
    {
        KrDCLSetRunner(std::move(previous));
        dlg_unload_dialog(id);
    }
    QTemporaryDir dir;
    int id = 0;
    hvt_dialog dialog = nullptr;
    // Runs before the constructor's body, and keeps the runner that KrDCLSetRunner hands back for
    // the destructor.
    KrDCLRunner previous = KrDCLSetRunner(&KrDCLRunWindow);
};

} // namespace krdclwindowtest

using namespace krdclwindowtest;

TEST_CASE("a running DCL dialog is a window whose fields and buttons reach the dialog's action")
{
    WindowScope scope;
    CHECK(dlg_mode_tile(scope.dialog, L"later", 1) == 5100);
    QString title;
    // Starts as the opposite of what is expected, so the check fails if the timer's code never
    // reads the button.
    bool laterEnabled = true;
    // dlg_start_dialog blocks until the dialog is done. The timer is therefore set first and fires
    // inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        CHECK(window);
        if (!window)
            return;
        title = window->windowTitle();
        laterEnabled = window->findChild<QPushButton*>("later")->isEnabled();
        window->findChild<QCheckBox*>("flip")->click();
        window->findChild<QListWidget*>("units")->setCurrentRow(1);
        auto* width = window->findChild<QLineEdit*>("width");
        width->setFocus();
        width->clear();
        QTest::keyClicks(width, "40");
        // Enter confirms the field, then presses the default button (OK).
        QTest::keyClick(width, Qt::Key_Return);
    });
    int status = -1;
    CHECK(dlg_start_dialog(scope.dialog, &status) == 5100);
    CHECK(status == 1);
    CHECK(title == "Size");
    CHECK_FALSE(laterEnabled);
    // The log has no "width 40 2": Enter confirms the edit box once, although Qt also reports the
    // end of editing. The row index and the toggle state arrive as text.
    CHECK(g_told == std::vector<std::string>{"flip 1 1", "units 1 1", "width 40 1", "accept  1"});
    CHECK(QApplication::activeModalWidget() == nullptr);
}

TEST_CASE("closing a running DCL dialog's window presses Cancel and ends the dialog with 0")
{
    WindowScope scope;
    QTimer::singleShot(0, [&] {
        if (QWidget* window = QApplication::activeModalWidget())
            QTest::keyClick(window, Qt::Key_Escape);
    });
    int status = -1;
    CHECK(dlg_start_dialog(scope.dialog, &status) == 5100);
    // The action was told of Cancel and left the dialog running: it ends
    // with 0 all the same.
    CHECK(status == 0);
    // A single entry shows that the window presses Cancel once and then ends the dialog directly,
    // without telling the action again.
    CHECK(g_told == std::vector<std::string>{"cancel  1"});
    CHECK(KrDCLOpenDialogs() == 0);
}

TEST_CASE("a running DCL dialog's window shows what the actions make of the tiles")
{
    WindowScope scope(refreshing);
    CHECK(dlg_mode_tile(scope.dialog, L"later", 1) == 5100);
    QString before, after;
    bool laterBefore = true, laterAfter = false, pictureChanged = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        CHECK(window);
        if (!window)
            return;
        auto* width = window->findChild<QLineEdit*>("width");
        auto* later = window->findChild<QPushButton*>("later");
        // Taken before the click. The field is updated while its signals are blocked, and text()
        // alone would not tell whether it was also repainted.
        const QImage shown = width->grab().toImage();
        before = width->text();
        laterBefore = later->isEnabled();
        // The action runs within click(), and so does the Refresh after it, so the new text and
        // state can be read on the next lines.
        window->findChild<QCheckBox*>("flip")->click();
        after = width->text();
        laterAfter = later->isEnabled();
        pictureChanged = width->grab().toImage() != shown;
        // Ends the dialog; without it dlg_start_dialog would not return.
        window->findChild<QPushButton*>("accept")->click();
    });
    int status = -1;
    CHECK(dlg_start_dialog(scope.dialog, &status) == 5100);
    CHECK(status == 1);
    CHECK(before == "12");
    CHECK(after == "99");
    CHECK(pictureChanged);
    CHECK_FALSE(laterBefore);
    CHECK(laterAfter);
}
