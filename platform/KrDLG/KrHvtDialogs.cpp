#include "KrHvtDialogs.h"
#include <algorithm>
#include <atomic>
#include <string>

namespace {
int krNextDialogsSerial()
{
    static std::atomic<int> serial{0};
    return ++serial;
}
} // namespace

CHvtDialogs* CreateHvtDialogs()
{
    return new CHvtDialogsRecorder;
}

void DeleteHvtDialogs(CHvtDialogs* dialogs)
{
    delete dialogs;
}

CHvtDialogsRecorder::CHvtDialogsRecorder() : serial(krNextDialogsSerial()) {}

void CHvtDialogsRecorder::SetDocument(CKrDocument* value)
{
    document = value;
    calls.push_back(value ? "document" : "document null");
}

void CHvtDialogsRecorder::SetEngineValue(std::intptr_t value)
{
    engineValue = value;
    calls.push_back("engine " + std::to_string(value));
}

void CHvtDialogsRecorder::SetAPI(CKrAPI2* value)
{
    api = value;
    calls.push_back(value ? "api" : "api null");
}

void CHvtDialogsRecorder::SetImageLibraries(CKrImages* value)
{
    images = value;
    calls.push_back(value ? "images" : "images null");
}

namespace krhvtdialogs_detail {
std::string Utf8(const wchar_t* text)
{
    if (!text)
        return "(null)";
    std::string out;
    for (; *text; ++text) {
        const char32_t c = char32_t(*text);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
std::string Number(long long value) { return std::to_string(value); }
std::string Handle(const void* value) { return std::to_string(reinterpret_cast<std::uintptr_t>(value)); }
} // namespace krhvtdialogs_detail

using namespace krhvtdialogs_detail;

int CHvtDialogsRecorder::log(const std::string& call)
{
    calls.push_back(call);
    return answer;
}

int CHvtDialogsRecorder::copyText(wchar_t* buffer, int length)
{
    if (buffer && length > 0) {
        const std::size_t count = std::min(text.size(), std::size_t(length - 1));
        std::copy(text.begin(), text.begin() + std::ptrdiff_t(count), buffer);
        buffer[count] = L'\0';
    }
    return answer;
}

int CHvtDialogsRecorder::LoadDialog(const wchar_t* file, int* id)
{
    if (id)
        *id = serial * 100 + 1;
    return log("5 " + Utf8(file));
}
int CHvtDialogsRecorder::UnloadDialog(int id) { return log("6 " + Number(id)); }
int CHvtDialogsRecorder::NewDialogA(const wchar_t* name, int file, hvt_dialog_callbackA, hvt_dialog* dialog)
{
    if (dialog)
        *dialog = reinterpret_cast<hvt_dialog>(std::uintptr_t(serial * 1000 + ++m_nextDialog));
    return log("7 " + Utf8(name) + " " + Number(file));
}
int CHvtDialogsRecorder::NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW, hvt_dialog* dialog)
{
    if (dialog)
        *dialog = reinterpret_cast<hvt_dialog>(std::uintptr_t(serial * 1000 + ++m_nextDialog));
    return log("8 " + Utf8(name) + " " + Number(file));
}
int CHvtDialogsRecorder::NewPositionedDialogA(const wchar_t* name, int file, hvt_dialog_callbackA, int x, int y,
                                              hvt_dialog* dialog)
{
    if (dialog)
        *dialog = reinterpret_cast<hvt_dialog>(std::uintptr_t(serial * 1000 + ++m_nextDialog));
    return log("9 " + Utf8(name) + " " + Number(file) + " " + Number(x) + " " + Number(y));
}
int CHvtDialogsRecorder::NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW, int x, int y,
                                              hvt_dialog* dialog)
{
    if (dialog)
        *dialog = reinterpret_cast<hvt_dialog>(std::uintptr_t(serial * 1000 + ++m_nextDialog));
    return log("10 " + Utf8(name) + " " + Number(file) + " " + Number(x) + " " + Number(y));
}
int CHvtDialogsRecorder::StartDialog(hvt_dialog dialog, int* status)
{
    if (status)
        *status = 1;
    return log("11 " + Handle(dialog));
}
int CHvtDialogsRecorder::DoneDialog(hvt_dialog dialog, int status) { return log("12 " + Handle(dialog) + " " + Number(status)); }
int CHvtDialogsRecorder::DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y)
{
    if (x)
        *x = 10;
    if (y)
        *y = 20;
    return log("13 " + Handle(dialog) + " " + Number(status));
}
int CHvtDialogsRecorder::TermDialog() { return log("14"); }
int CHvtDialogsRecorder::ActionTileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA)
{
    return log("15 " + Handle(dialog) + " " + Utf8(key));
}
int CHvtDialogsRecorder::ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW)
{
    return log("16 " + Handle(dialog) + " " + Utf8(key));
}
int CHvtDialogsRecorder::SetTile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value)
{
    return log("17 " + Handle(dialog) + " " + Utf8(key) + " " + Utf8(value));
}
int CHvtDialogsRecorder::GetTile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length)
{
    log("18 " + Handle(dialog) + " " + Utf8(key) + " " + Number(length));
    return copyText(buffer, length);
}
int CHvtDialogsRecorder::ClientDataTile(hvt_dialog dialog, const wchar_t* key, void* data)
{
    return log("19 " + Handle(dialog) + " " + Utf8(key) + " " + Handle(data));
}
int CHvtDialogsRecorder::ModeTile(hvt_dialog dialog, const wchar_t* key, short mode)
{
    return log("20 " + Handle(dialog) + " " + Utf8(key) + " " + Number(mode));
}
int CHvtDialogsRecorder::DimensionsTile(hvt_dialog dialog, const wchar_t* key, short* width, short* height)
{
    if (width)
        *width = 100;
    if (height)
        *height = 50;
    return log("21 " + Handle(dialog) + " " + Utf8(key));
}
int CHvtDialogsRecorder::Operation22(hvt_dialog dialog, const wchar_t* key, short value)
{
    return log("22 " + Handle(dialog) + " " + Utf8(key) + " " + Number(value));
}
int CHvtDialogsRecorder::StartList(hvt_dialog dialog, const wchar_t* key, short operation, short index)
{
    return log("23 " + Handle(dialog) + " " + Utf8(key) + " " + Number(operation) + " " + Number(index));
}
int CHvtDialogsRecorder::AddList(const wchar_t* item) { return log("24 " + Utf8(item)); }
int CHvtDialogsRecorder::Operation25(hvt_dialog dialog, wchar_t* buffer, int length)
{
    log("25 " + Handle(dialog) + " " + Number(length));
    return copyText(buffer, length);
}
int CHvtDialogsRecorder::EndList() { return log("26"); }
int CHvtDialogsRecorder::Operation27(hvt_dialog dialog, const wchar_t* key, const wchar_t* value)
{
    return log("27 " + Handle(dialog) + " " + Utf8(key) + " " + Utf8(value));
}
int CHvtDialogsRecorder::Operation28(hvt_dialog dialog, const wchar_t* key, const wchar_t* value)
{
    return log("28 " + Handle(dialog) + " " + Utf8(key) + " " + Utf8(value));
}
int CHvtDialogsRecorder::Operation29(hvt_dialog dialog, const wchar_t* key, void* value, void* first, void* second,
                                     void* third, void* fourth)
{
    return log("29 " + Handle(dialog) + " " + Utf8(key) + " " + Handle(value) + " " + Handle(first) + " " +
               Handle(second) + " " + Handle(third) + " " + Handle(fourth));
}
int CHvtDialogsRecorder::Operation30(hvt_dialog dialog, const wchar_t* key, short value, int first, int second,
                                     int third, int fourth)
{
    return log("30 " + Handle(dialog) + " " + Utf8(key) + " " + Number(value) + " " + Number(first) + " " +
               Number(second) + " " + Number(third) + " " + Number(fourth));
}
int CHvtDialogsRecorder::StartImage(hvt_dialog dialog, const wchar_t* key)
{
    return log("31 " + Handle(dialog) + " " + Utf8(key));
}
int CHvtDialogsRecorder::Operation32(hvt_dialog dialog) { return log("32 " + Handle(dialog)); }
int CHvtDialogsRecorder::FillImage(int x, int y, int width, short height, short color)
{
    return log("33 " + Number(x) + " " + Number(y) + " " + Number(width) + " " + Number(height) + " " + Number(color));
}
int CHvtDialogsRecorder::VectorImage(int x1, int y1, int x2, short y2, short color)
{
    return log("34 " + Number(x1) + " " + Number(y1) + " " + Number(x2) + " " + Number(y2) + " " + Number(color));
}
namespace krhvtdialogs_detail {
std::string Box(short x, short y, short width, short height)
{
    return Number(x) + " " + Number(y) + " " + Number(width) + " " + Number(height);
}
} // namespace krhvtdialogs_detail
int CHvtDialogsRecorder::SlideImage(short x, short y, short width, short height, const wchar_t* name)
{
    return log("35 " + Box(x, y, width, height) + " " + Utf8(name));
}
int CHvtDialogsRecorder::Operation36(short x, short y, short width, short height, const wchar_t* name)
{
    return log("36 " + Box(x, y, width, height) + " " + Utf8(name));
}
int CHvtDialogsRecorder::Operation37(short x, short y, short width, short height, const wchar_t* name)
{
    return log("37 " + Box(x, y, width, height) + " " + Utf8(name));
}
int CHvtDialogsRecorder::Operation38(short x, short y, short width, short height, const wchar_t* name)
{
    return log("38 " + Box(x, y, width, height) + " " + Utf8(name));
}
int CHvtDialogsRecorder::Operation39(short x, short y, short width, short height, const wchar_t* first,
                                     const wchar_t* second)
{
    return log("39 " + Box(x, y, width, height) + " " + Utf8(first) + " " + Utf8(second));
}
