/*
 * Exercises the dialog functions end to end: a case writes definition text to a temporary folder,
 * loads it for a file id, opens a dialog from that id and drives its tiles by key. Dialogs, the
 * installed runner and the last load error live behind the C interface and outlast a case, so the
 * scope types here restore the runner and the cases end their dialogs and unload their files.
 * Actions can be fired only while a dialog is being started, so the running cases put their checks
 * inside a runner lambda, and callbacks leave what they were told in a shared list that is
 * compared afterwards.
 */
#include "KrDCL.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <cstdint>
#include <sys/stat.h>
#include <doctest/doctest.h>

namespace krdcltest {
// The raw string hands the reader a backslash and an n in the list value, not a line break; the
// reader splits there, which gives the items "mm" and "inch".
const char* const kDefinition = R"(
// a comment
size : dialog {
  label = "Size";
  : row {
    : edit_box { key = "width"; label = "Width"; value = "12"; width = 10; height = 1; }
    : list_box { key = "units"; list = "mm\ninch"; }
    : image { key = "preview"; width = 4; }
  }
  ok_cancel;
}
other : dialog { : button { key = "go"; } }
)";
QString text(const wchar_t* buffer) { return QString::fromWCharArray(buffer); }

// No runner (or the case's) for the scope; the program's is back afterwards.
struct RunnerScope
{
    // Swaps the runner in and keeps the one it replaced. The destructor puts that one back even
    // when the case has installed others in the meantime, so a case may call KrDCLSetRunner freely
    // within the scope.
    explicit RunnerScope(KrDCLRunner runner = {}) : previous(KrDCLSetRunner(std::move(runner))) {}
    ~RunnerScope() { KrDCLSetRunner(std::move(previous)); }
    KrDCLRunner previous;
};
} // namespace krdcltest

using namespace krdcltest;

TEST_CASE("DCL stand-in: dialogs from a file, tiles, lists and images in memory, started without being shown")
{
    // With an empty runner dlg_start_dialog answers at once, so the case can start a dialog
    // without blocking.
    RunnerScope notShown;
    QTemporaryDir dir;
    QFile file(dir.filePath("size.dcl"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(kDefinition);
    file.close();
    const std::wstring path = file.fileName().toStdWString();

    int id = 0;
    REQUIRE(dlg_load_dialog(path.c_str(), &id) == 5100);
    CHECK(dlg_load_dialog(L"/nowhere.dcl", &id) == -5001);
    // Loads again after the refusal, so the id used below comes from a load that succeeded.
    REQUIRE(dlg_load_dialog(path.c_str(), &id) == 5100);
    hvt_dialog dialog = nullptr;
    CHECK(dlg_new_dialogW(L"missing", id, nullptr, &dialog) == -5001);
    // The position 5, 6 is kept with the dialog and comes back from dlg_done_positioned_dialog
    // further down.
    REQUIRE(dlg_new_positioned_dialogW(L"size", id, nullptr, 5, 6, &dialog) == 5100);

    wchar_t buffer[20] = {};
    CHECK(dlg_get_tile(dialog, L"width", buffer, 20) == 5100);
    CHECK(text(buffer) == "12");
    CHECK(dlg_set_tile(dialog, L"width", L"123456") == 5100);
    // The length counts the terminator: with 4, "123456" is cut to three characters and a closing
    // null, and the call still succeeds.
    CHECK(dlg_get_tile(dialog, L"width", buffer, 4) == 5100);
    CHECK(text(buffer) == "123");
    CHECK(dlg_get_tile(dialog, L"nope", buffer, 20) == -5001);
    // Attribute names match in any case: the file writes label, the call asks for LABEL.
    CHECK(dlg_get_attr(dialog, L"width", L"LABEL", buffer, 20) == 5100);
    CHECK(text(buffer) == "Width");
    short width = 0, height = 0;
    CHECK(dlg_dimensions_tile(dialog, L"width", &width, &height) == 5100);
    // Width 10 answers 80 and height 1 answers 16, that is 8 per unit across and 16 per unit down.
    CHECK(width == 80);
    CHECK(height == 16);
    hvt_tile tile = KrDCLFindTile(dialog, L"width");
    CHECK(dlg_get_tile_key(tile, buffer, 20) == 5100);
    CHECK(text(buffer) == "width");
    CHECK(dlg_mode_tile(dialog, L"width", 1) == 5100);
    CHECK(KrDCLTileMode(tile) == 1);

    // List indexes start at 0, so 1 is the second item.
    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 1) == 5100);
    CHECK(text(buffer) == "inch");
    // Operation 2 appends: "mm" and "inch" stay and "ft" lands at index 2.
    CHECK(dlg_start_list(dialog, L"units", 2, 0) == 5100);
    CHECK(dlg_add_list(L"ft") == 5100);
    CHECK(dlg_end_list() == 5100);
    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 2) == 5100);
    CHECK(text(buffer) == "ft");
    // Operation 3 drops the three items, so after "only" is added index 1 no longer exists.
    CHECK(dlg_start_list(dialog, L"units", 3, 0) == 5100);
    CHECK(dlg_add_list(L"only") == 5100);
    CHECK(dlg_end_list() == 5100);
    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 1) == -5001);
    // Items go to the list opened by dlg_start_list; once dlg_end_list has closed it, adding is
    // refused.
    CHECK(dlg_add_list(L"late") == -5001);

    CHECK(dlg_start_image(dialog, L"preview") == 5100);
    CHECK(dlg_fill_image(0, 0, 32, 16, 1) == 5100);
    CHECK(dlg_vector_image(0, 0, 32, 16, 2) == 5100);
    CHECK(dlg_slide_image(0, 0, 32, 16, L"lib(s)") == 5100);
    CHECK(dlg_end_image() == 5100);
    // The calls are recorded in drawing order, with their arguments unscaled. As with lists,
    // drawing needs an open image, so the fill after dlg_end_image is refused.
    CHECK(KrDCLImageOperations(KrDCLFindTile(dialog, L"preview")) ==
          std::vector<std::string>{"fill 0 0 32 16 1", "vector 0 0 32 16 2", "slide 0 0 32 16 lib(s)"});
    CHECK(dlg_fill_image(0, 0, 1, 1, 1) == -5001);

    int x = 0, y = 0, status = -1;
    // The status may be given before the start. The dialog is then already done, so the start
    // hands back 7 at once and removes the dialog, and its tiles can't be read afterwards.
    CHECK(dlg_done_positioned_dialog(dialog, 7, &x, &y) == 5100);
    CHECK((x == 5 && y == 6));
    CHECK(dlg_start_dialog(dialog, &status) == 5100);
    CHECK(status == 7);
    CHECK(dlg_get_tile(dialog, L"width", buffer, 20) == -5001);

    CHECK(dlg_new_dialogA(L"other", id, nullptr, &dialog) == 5100);
    CHECK(dlg_new_dialogA(L"size", id, nullptr, &dialog) == 5100);
    // Two, not three: the dialog started above is gone, while these two were opened and never
    // started. dlg_term_dialog ends both.
    CHECK(KrDCLOpenDialogs() == 2);
    CHECK(dlg_term_dialog() == 5100);
    CHECK(KrDCLOpenDialogs() == 0);
    CHECK(dlg_unload_dialog(id) == 5100);
    CHECK(dlg_unload_dialog(id) == -5001);
    // The id is dead after the unload, for a second unload as well as for opening dialogs.
    CHECK(dlg_new_dialogW(L"size", id, nullptr, &dialog) == -5001);
}

namespace krdcltest {
const char* const kRunning = R"(
pick : dialog {
  label = "Pick";
  : edit_box { key = "name"; value = "a"; }
  : button { key = "go"; label = "Go"; }
  : toggle { key = "off"; }
  ok_cancel;
}
)";

struct Utf8Locale
{
    // The previous codec is read by the member's initializer, which runs before this body, so the
    // destructor restores the codec that was set beforehand.
    Utf8Locale() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
    ~Utf8Locale() { QTextCodec::setCodecForLocale(previous); }
    QTextCodec* previous = QTextCodec::codecForLocale();
};

// What the actions were told, one line per call.
std::vector<std::string> g_told;
// Status with which toldW ends the dialog; a negative value means it only records the call and
// lets the dialog run on.
int g_doneWith = -1;

// Records key, value, reason and client data, in that order. The key isn't taken from the packet
// directly but asked for through its tile. An empty value leaves two spaces in a row, as in "W go
// 1 9". The record is made before the dialog is ended, so the ending call is listed too.
void toldW(hvt_callback_packetW* packet)
{
    const hvt_tile tile = packet->tile;
    wchar_t key[16] = {};
    dlg_get_tile_key(tile, key, 16);
    g_told.push_back("W " + text(key).toStdString() + " " + text(packet->value).toStdString() + " " +
                     std::to_string(packet->reason) + " " + std::to_string(reinterpret_cast<std::uintptr_t>(packet->client_data)));
    if (g_doneWith >= 0)
        dlg_done_dialog(packet->dialog, g_doneWith);
}

// The narrow counterpart of toldW. It leaves out key and client data, and it reads the value as a
// C string, so the packet must carry one.
void toldA(hvt_callback_packetA* packet)
{
    g_told.push_back(std::string("A ") + packet->value + " " + std::to_string(packet->reason));
}

// Loads kRunning and resets the shared recording state, so a case starts with an empty list and no
// ending status. On the way out the dialogs are ended and the file unloaded first; then the
// members go in reverse order, the folder before the runner is put back.
struct RunningFile
{
    RunningFile()
    {
        QFile file(dir.filePath("pick.dcl"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(kRunning);
        file.close();
        REQUIRE(dlg_load_dialog(file.fileName().toStdWString().c_str(), &id) == 5100);
        g_told.clear();
        g_doneWith = -1;
    }
    ~RunningFile()
    {
        dlg_term_dialog();
        dlg_unload_dialog(id);
    }
    RunnerScope runner;
    QTemporaryDir dir;
    int id = 0;
};
} // namespace krdcltest

TEST_CASE("DCL stand-in: a started dialog runs until an action ends it, calling the tiles' actions")
{
    RunningFile file;
    hvt_dialog dialog = nullptr;
    // toldW becomes the dialog's default action, called for tiles that have no callback of their
    // own.
    REQUIRE(dlg_new_dialogW(L"pick", file.id, toldW, &dialog) == 5100);
    CHECK(KrDCLDialogLabel(dialog) == L"Pick");
    std::vector<std::wstring> kinds;
    for (hvt_tile tile : KrDCLTiles(dialog))
        kinds.push_back(KrDCLTileKind(tile) + L" " + KrDCLTileAttribute(tile, L"KEY"));
    // ok_cancel contributes two buttons, with the keys "accept" and "cancel", after the tiles
    // written out before it.
    CHECK(kinds == std::vector<std::wstring>{L"edit_box name", L"button go", L"toggle off", L"button accept",
                                             L"button cancel"});
    // Not running yet: nothing is told.
    CHECK(KrDCLActivateTile(dialog, L"go", nullptr, 1) == -5001);

    // Prepares the three paths tried below: "name" gets its own narrow action, "go" keeps the
    // default action but carries client data 9, and "off" is disabled.
    CHECK(dlg_action_tileA(dialog, L"name", toldA) == 5100);
    CHECK(dlg_client_data_tile(dialog, L"go", reinterpret_cast<void*>(std::uintptr_t(9))) == 5100);
    CHECK(dlg_mode_tile(dialog, L"off", 1) == 5100);
    int inside = 0;
    // Replaces the empty runner that RunningFile installed. The lambda is called from within
    // dlg_start_dialog, and its return lets the start answer.
    KrDCLSetRunner([&](hvt_dialog running) {
        ++inside;
        // A started dialog is running: a second start is refused.
        CHECK(dlg_start_dialog(running, nullptr) == -5001);
        // The tile's own action (narrow), then the dialog's default action.
        CHECK(KrDCLActivateTile(running, L"name", L"gr\u00fc\u00df", 2) == 5100);
        CHECK(KrDCLActivateTile(running, L"go", nullptr, 1) == 5100);
        // A disabled tile and an unknown key tell nobody.
        CHECK(KrDCLActivateTile(running, L"off", L"1", 1) == -5001);
        CHECK(KrDCLActivateTile(running, L"nope", L"1", 1) == -5001);
        CHECK_FALSE(KrDCLDialogDone(running));
        // An action that ends the dialog.
        g_doneWith = 4;
        // "accept" would end a dialog without actions with status 1. Here the default action is
        // called instead and ends it with 4, the status the start answers.
        CHECK(KrDCLActivateTile(running, L"accept", nullptr, 1) == 5100);
        CHECK(KrDCLDialogDone(running));
        // Once the status is given the dialog counts as no longer running, even though the runner
        // hasn't returned yet.
        CHECK(KrDCLActivateTile(running, L"go", nullptr, 1) == -5001);
    });
    // Has to be in place before the start: the narrow packet is expected to carry the value as
    // UTF-8, where the two accented letters take two bytes each.
    Utf8Locale utf8;
    int status = -1;
    CHECK(dlg_start_dialog(dialog, &status) == 5100);
    CHECK(inside == 1);
    CHECK(status == 4);
    // Three entries for the calls that were accepted; the disabled tile, the unknown key and the
    // late "go" added nothing. "accept" has no client data and shows 0.
    CHECK(g_told == std::vector<std::string>{"A gr\xC3\xBC\xC3\x9F 2", "W go  1 9", "W accept  1 0"});
    CHECK(KrDCLOpenDialogs() == 0);
}

TEST_CASE("DCL stand-in: without actions OK and Cancel end the dialog; a dialog ended by term_dialog")
{
    RunningFile file;
    const struct
    {
        const wchar_t* key;
        int status;
    } rows[] = {{L"accept", 1}, {L"cancel", 0}};
    for (const auto& row : rows) {
        hvt_dialog dialog = nullptr;
        REQUIRE(dlg_new_dialogA(L"pick", file.id, nullptr, &dialog) == 5100);
        KrDCLSetRunner([&](hvt_dialog running) {
            // A tile without any action that is neither "accept" nor "cancel" just takes the
            // value. The dialog runs on, otherwise the next call would be refused.
            CHECK(KrDCLActivateTile(running, L"name", L"typed", 2) == 5100);
            CHECK(KrDCLActivateTile(running, row.key, nullptr, 1) == 5100);
        });
        int status = -1;
        REQUIRE(dlg_start_dialog(dialog, &status) == 5100);
        CHECK(status == row.status);
    }

    // Ended from inside: the start answers with status 0, nothing is left.
    hvt_dialog dialog = nullptr;
    REQUIRE(dlg_new_dialogW(L"pick", file.id, nullptr, &dialog) == 5100);
    KrDCLSetRunner([](hvt_dialog running) {
        // The status 5 is given first and then lost: dlg_term_dialog removes the dialog, so the
        // start answers 0.
        CHECK(dlg_done_dialog(running, 5) == 5100);
        CHECK(dlg_term_dialog() == 5100);
        CHECK(KrDCLDialogDone(running));
    });
    int status = -1;
    CHECK(dlg_start_dialog(dialog, &status) == 5100);
    CHECK(status == 0);
    CHECK(KrDCLOpenDialogs() == 0);
}

namespace krdcltest {
// Loads the text as a definition file: the id, or 0 with the reason.
struct Loaded
{
    int id = 0;
    QString error;
};
// Reuses one file name, hence the truncation, and closes the file so the text is on disk before it
// is loaded. The reason is fetched right after the refusal, because it belongs to the last load
// only.
Loaded loadText(const QTemporaryDir& dir, const QByteArray& text)
{
    QFile file(dir.filePath("t.dcl"));
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    Loaded loaded;
    if (dlg_load_dialog(file.fileName().toStdWString().c_str(), &loaded.id) != 5100) {
        loaded.id = 0;
        loaded.error = QString::fromStdWString(KrDCLLoadError());
    }
    return loaded;
}
} // namespace krdcltest

TEST_CASE("DCL stand-in: the reader takes comments, escapes, nested rows and prototypes in one pass")
{
    RunnerScope notShown;
    QTemporaryDir dir;
    // The missing "base.dcl" does no harm: the load succeeds although no such file exists in the
    // folder.
    const Loaded loaded = loadText(dir, R"dcl(/* a { block comment } with "quotes" */
@include "base.dcl";
mybutton : button { key = "proto"; }   // a prototype, not a dialog
a : dialog {
  label = "A \"quoted\" title";   // the dialog's own label
  : column { label = "outer";
    : row { : edit_box { key = "e"; action = "(setq v \"x\\\\y\")"; value = "1"; } spacer; }
    : mybutton { key = "b"; label = "B}{"; }
  }
  ok_cancel;
}
b : dialog { : text { label = "no key"; } ok_only; }
)dcl");
    REQUIRE(loaded.error.toStdString() == "");
    hvt_dialog dialog = nullptr;
    REQUIRE(dlg_new_dialogW(L"a", loaded.id, nullptr, &dialog) == 5100);
    CHECK(KrDCLDialogLabel(dialog) == L"A \"quoted\" title");
    std::vector<std::wstring> tiles;
    for (hvt_tile tile : KrDCLTiles(dialog))
        tiles.push_back(KrDCLTileKind(tile) + L" " + KrDCLTileAttribute(tile, L"key") + L" " +
                        KrDCLTileAttribute(tile, L"label"));
    // Column, row and spacer don't appear as tiles, and the column's label isn't passed to its
    // children. A tile made from a prototype keeps the prototype's name as its kind and its own
    // key "b", not "proto". The braces in "B}{" are text and don't disturb the nesting.
    CHECK(tiles == std::vector<std::wstring>{L"edit_box e ", L"mybutton b B}{", L"button accept OK",
                                             L"button cancel Cancel"});
    // A string's escapes are read: the action is the expression as written.
    CHECK(KrDCLTileAttribute(KrDCLFindTile(dialog, L"e"), L"action") == L"(setq v \"x\\\\y\")");
    // A prototype shares the file with the dialogs but can't be opened as one.
    CHECK(dlg_new_dialogW(L"mybutton", loaded.id, nullptr, &dialog) == -5001);
    REQUIRE(dlg_new_dialogW(L"b", loaded.id, nullptr, &dialog) == 5100);
    CHECK(KrDCLTiles(dialog).size() == 1);
    dlg_term_dialog();
    dlg_unload_dialog(loaded.id);
}

TEST_CASE("DCL stand-in: a file beyond the reader's bounds or not well formed is refused with its reason")
{
    QTemporaryDir dir;
    const auto repeat = [](const char* piece, int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    QByteArray manyDialogs;
    for (int i = 0; i < 1001; ++i)
        manyDialogs += "d" + QByteArray::number(i) + " : dialog { }\n";
    const struct
    {
        QByteArray text;
        const char* error;
    } rows[] = {
        // Once far above linear time (64 KB of nesting or of dialog starts).
        {repeat("{", 16000), "a definition expected on line 1"},
        {"a : dialog {" + repeat(": row {", 16000), "blocks nested deeper than 64 levels on line 1"},
        {repeat("a : dialog {\n", 8000), "blocks nested deeper than 64 levels on line 65"},
        {manyDialogs, "more than 1000 dialogs on line 1001"},
        {"a : dialog {" + repeat(": button { key = \"k\"; }\n", 2001) + "}", "more than 2000 tiles in a dialog on line 2001"},
        {"a : dialog { label = \"open", "unterminated string on line 1"},
        {"a : dialog {\n : button { key = \"k\"; }\n", "no \"}\" for the block opened on line 1"},
        {"a : dialog { } }", "a definition expected on line 1"},
        {"a : dialog { key = ; }", "a value expected for \"key\" on line 1"},
        {"a : dialog { key }", "\"=\", \":\" or \";\" expected after \"key\" on line 1"},
        {"/* never closed\n a : dialog {}", "unterminated comment on line 1"},
        {repeat(" ", (1 << 20) + 1), "larger than 1048576 bytes"},
    };
    for (const auto& row : rows) {
        const Loaded loaded = loadText(dir, row.text);
        CHECK(loaded.id == 0);
        CHECK(loaded.error.toStdString() == std::string(row.error));
    }
    // Only regular files are read: a device, a folder or a pipe is refused
    // without being read (a pipe with no writer would block).
    REQUIRE(::mkfifo(dir.filePath("pipe").toLocal8Bit().constData(), 0600) == 0);
    // The three kinds of path are refused with one and the same reason; CAPTURE adds the path to a
    // failure message to tell them apart.
    for (const QString& path : {QStringLiteral("/dev/zero"), dir.path(), dir.filePath("pipe")}) {
        const std::string name = path.toStdString();
        CAPTURE(name);
        int id = 0;
        CHECK(dlg_load_dialog(path.toStdWString().c_str(), &id) == -5001);
        CHECK(KrDCLLoadError() == L"not a regular file");
    }
    int id = 0;
    CHECK(dlg_load_dialog(dir.filePath("missing").toStdWString().c_str(), &id) == -5001);
    CHECK(KrDCLLoadError() == L"cannot be opened");
    // A good load clears the reason.
    const Loaded good = loadText(dir, "a : dialog { }");
    // A loaded file's id isn't 0, which is what lets loadText use 0 for a refusal.
    CHECK(good.id != 0);
    CHECK(KrDCLLoadError().empty());
    dlg_unload_dialog(good.id);
}

TEST_CASE("DCL stand-in: tile sizes beyond a short or not a number are clamped")
{
    RunnerScope notShown;
    QTemporaryDir dir;
    const Loaded loaded = loadText(dir, "a : dialog {\n"
                                        " : edit_box { key = \"huge\"; width = 1e300; height = 1e300; }\n"
                                        " : edit_box { key = \"negative\"; width = -1e300; height = -2; }\n"
                                        " : edit_box { key = \"odd\"; width = nan; height = inf; }\n"
                                        " : edit_box { key = \"fine\"; width = 12.5; height = 2; }\n"
                                        "}");
    REQUIRE(loaded.id != 0);
    hvt_dialog dialog = nullptr;
    REQUIRE(dlg_new_dialogW(L"a", loaded.id, nullptr, &dialog) == 5100);
    const struct
    {
        const wchar_t* key;
        short width, height;
    } rows[] = {{L"huge", 32767, 32767}, {L"negative", 0, 0}, {L"odd", 0, 32767}, {L"fine", 100, 32}};
    for (const auto& row : rows) {
        // Starts at -1, which no row expects, so an output left unwritten would fail the check.
        short width = -1, height = -1;
        CHECK(dlg_dimensions_tile(dialog, row.key, &width, &height) == 5100);
        CHECK(width == row.width);
        CHECK(height == row.height);
    }
    dlg_term_dialog();
    dlg_unload_dialog(loaded.id);
}
