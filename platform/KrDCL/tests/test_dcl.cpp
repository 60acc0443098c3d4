#include "KrDCL.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace krdcltest {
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
} // namespace krdcltest

using namespace krdcltest;

TEST_CASE("DCL stand-in: dialogs from a file, tiles, lists and images in memory, started without being shown")
{
    QTemporaryDir dir;
    QFile file(dir.filePath("size.dcl"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(kDefinition);
    file.close();
    const std::wstring path = file.fileName().toStdWString();

    int id = 0;
    REQUIRE(dlg_load_dialog(path.c_str(), &id) == 5100);
    CHECK(dlg_load_dialog(L"/nowhere.dcl", &id) == -5001);
    REQUIRE(dlg_load_dialog(path.c_str(), &id) == 5100);
    hvt_dialog dialog = nullptr;
    CHECK(dlg_new_dialogW(L"missing", id, nullptr, &dialog) == -5001);
    REQUIRE(dlg_new_positioned_dialogW(L"size", id, nullptr, 5, 6, &dialog) == 5100);

    wchar_t buffer[20] = {};
    CHECK(dlg_get_tile(dialog, L"width", buffer, 20) == 5100);
    CHECK(text(buffer) == "12");
    CHECK(dlg_set_tile(dialog, L"width", L"123456") == 5100);
    CHECK(dlg_get_tile(dialog, L"width", buffer, 4) == 5100);
    CHECK(text(buffer) == "123");
    CHECK(dlg_get_tile(dialog, L"nope", buffer, 20) == -5001);
    CHECK(dlg_get_attr(dialog, L"width", L"LABEL", buffer, 20) == 5100);
    CHECK(text(buffer) == "Width");
    short width = 0, height = 0;
    CHECK(dlg_dimensions_tile(dialog, L"width", &width, &height) == 5100);
    CHECK(width == 80);
    CHECK(height == 16);
    hvt_tile tile = KrDCLFindTile(dialog, L"width");
    CHECK(dlg_get_tile_key(tile, buffer, 20) == 5100);
    CHECK(text(buffer) == "width");
    CHECK(dlg_mode_tile(dialog, L"width", 1) == 5100);
    CHECK(KrDCLTileMode(tile) == 1);

    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 1) == 5100);
    CHECK(text(buffer) == "inch");
    CHECK(dlg_start_list(dialog, L"units", 2, 0) == 5100);
    CHECK(dlg_add_list(L"ft") == 5100);
    CHECK(dlg_end_list() == 5100);
    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 2) == 5100);
    CHECK(text(buffer) == "ft");
    CHECK(dlg_start_list(dialog, L"units", 3, 0) == 5100);
    CHECK(dlg_add_list(L"only") == 5100);
    CHECK(dlg_end_list() == 5100);
    CHECK(dlg_get_list_string(dialog, L"units", buffer, 20, 1) == -5001);
    CHECK(dlg_add_list(L"late") == -5001);

    CHECK(dlg_start_image(dialog, L"preview") == 5100);
    CHECK(dlg_fill_image(0, 0, 32, 16, 1) == 5100);
    CHECK(dlg_vector_image(0, 0, 32, 16, 2) == 5100);
    CHECK(dlg_slide_image(0, 0, 32, 16, L"lib(s)") == 5100);
    CHECK(dlg_end_image() == 5100);
    CHECK(KrDCLImageOperations(KrDCLFindTile(dialog, L"preview")) ==
          std::vector<std::string>{"fill 0 0 32 16 1", "vector 0 0 32 16 2", "slide 0 0 32 16 lib(s)"});
    CHECK(dlg_fill_image(0, 0, 1, 1, 1) == -5001);

    int x = 0, y = 0, status = -1;
    CHECK(dlg_done_positioned_dialog(dialog, 7, &x, &y) == 5100);
    CHECK((x == 5 && y == 6));
    CHECK(dlg_start_dialog(dialog, &status) == 5100);
    CHECK(status == 7);
    CHECK(dlg_get_tile(dialog, L"width", buffer, 20) == -5001);

    CHECK(dlg_new_dialogA(L"other", id, nullptr, &dialog) == 5100);
    CHECK(dlg_new_dialogA(L"size", id, nullptr, &dialog) == 5100);
    CHECK(KrDCLOpenDialogs() == 2);
    CHECK(dlg_term_dialog() == 5100);
    CHECK(KrDCLOpenDialogs() == 0);
    CHECK(dlg_unload_dialog(id) == 5100);
    CHECK(dlg_unload_dialog(id) == -5001);
    CHECK(dlg_new_dialogW(L"size", id, nullptr, &dialog) == -5001);
}
