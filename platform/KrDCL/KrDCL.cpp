#include "KrDCL.h"
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>
#include <list>
#include <map>
#include <memory>

namespace krdcl_detail {

struct Tile
{
    QString kind;                      // "edit_box", "button", … as defined
    QMap<QString, QString> attributes; // names in lower case
    QString value;
    QStringList list;
    int mode = 0;
    void* clientData = nullptr;
    QString clientText;
    hvt_dialog_callbackA actionA = nullptr;
    hvt_dialog_callbackW actionW = nullptr;
    std::vector<std::string> image;
};

struct TileDefinition
{
    QString kind;
    QMap<QString, QString> attributes;
};

struct DialogDefinition
{
    QString name;
    QString label;
    std::vector<TileDefinition> tiles;
};

struct Dialog
{
    QString name;
    QString label;
    std::list<Tile> tiles;
    hvt_dialog_callbackA defaultA = nullptr;
    hvt_dialog_callbackW defaultW = nullptr;
    int status = 0;
    int x = -1;
    int y = -1;
    bool running = false;
    bool done = false;
};

struct State
{
    std::map<int, std::vector<DialogDefinition>> files;
    int nextFile = 1;
    std::list<std::unique_ptr<Dialog>> dialogs;
    // The list being filled and the image being drawn.
    Tile* listTile = nullptr;
    int listOperation = 3;
    int listIndex = 0;
    Tile* imageTile = nullptr;
    KrDCLRunner runner;
};

State& state()
{
    static State s;
    return s;
}

QString text(const wchar_t* value) { return value ? QString::fromWCharArray(value) : QString(); }

int copy(const QString& value, wchar_t* buffer, int length)
{
    if (!buffer || length < 1)
        return -5001;
    const std::wstring wide = value.toStdWString();
    const std::size_t count = std::min(wide.size(), std::size_t(length - 1));
    std::copy(wide.begin(), wide.begin() + std::ptrdiff_t(count), buffer);
    buffer[count] = L'\0';
    return 5100;
}

// The "attribute = value;" pairs of a block's text, names in lower case.
QMap<QString, QString> attributesOf(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*(\"((?:[^\"\\\\]|\\\\.)*)\"|[^;\\s]+)\\s*;"));
    QMap<QString, QString> attributes;
    auto pairs = pair.globalMatch(text);
    while (pairs.hasNext()) {
        const QRegularExpressionMatch p = pairs.next();
        attributes.insert(p.captured(1).toLower(), p.captured(3).isNull() ? p.captured(2) : p.captured(3));
    }
    return attributes;
}

// The dialogs of a definition file: "name : dialog { … }" with its label
// and, inside, every innermost ": kind { … }" block that has a key; the
// standard button rows ok_only and ok_cancel give the tiles "accept" (and
// "cancel").
std::vector<DialogDefinition> parse(const QString& source)
{
    std::vector<DialogDefinition> result;
    static const QRegularExpression dialogStart(QStringLiteral("(\\w+)\\s*:\\s*dialog\\s*\\{"));
    static const QRegularExpression block(QStringLiteral("(?::\\s*(\\w+)\\s*)?\\{([^{}]*)\\}"));
    static const QRegularExpression inner(QStringLiteral("\\{[^{}]*\\}"));
    static const QRegularExpression okOnly(QStringLiteral("\\bok_only\\s*;"));
    static const QRegularExpression okCancel(QStringLiteral("\\bok_cancel\\s*;"));
    auto it = dialogStart.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        int depth = 1;
        int end = m.capturedEnd();
        for (; end < source.size() && depth > 0; ++end) {
            if (source[end] == QLatin1Char('{'))
                ++depth;
            else if (source[end] == QLatin1Char('}'))
                --depth;
        }
        const QString body = source.mid(m.capturedEnd(), end - m.capturedEnd() - 1);
        DialogDefinition definition;
        definition.name = m.captured(1);
        // The dialog's own attributes stand outside every inner block.
        QString own = body;
        while (own.contains(inner))
            own.remove(inner);
        definition.label = attributesOf(own).value(QStringLiteral("label"));
        auto blocks = block.globalMatch(body);
        while (blocks.hasNext()) {
            const QRegularExpressionMatch b = blocks.next();
            TileDefinition tile{b.captured(1), attributesOf(b.captured(2))};
            if (tile.attributes.contains(QStringLiteral("key")))
                definition.tiles.push_back(tile);
        }
        const bool withCancel = body.contains(okCancel);
        if (withCancel || body.contains(okOnly)) {
            definition.tiles.push_back(TileDefinition{
                QStringLiteral("button"),
                {{QStringLiteral("key"), QStringLiteral("accept")}, {QStringLiteral("label"), QStringLiteral("OK")}}});
            if (withCancel)
                definition.tiles.push_back(
                    TileDefinition{QStringLiteral("button"),
                                   {{QStringLiteral("key"), QStringLiteral("cancel")},
                                    {QStringLiteral("label"), QStringLiteral("Cancel")}}});
        }
        result.push_back(definition);
    }
    return result;
}

Dialog* dialogOf(hvt_dialog handle)
{
    for (const auto& dialog : state().dialogs)
        if (dialog.get() == handle)
            return dialog.get();
    return nullptr;
}

Tile* tileOf(hvt_dialog handle, const wchar_t* key)
{
    Dialog* dialog = dialogOf(handle);
    if (!dialog || !key)
        return nullptr;
    const QString wanted = text(key);
    for (Tile& tile : dialog->tiles)
        if (tile.attributes.value(QStringLiteral("key")) == wanted)
            return &tile;
    return nullptr;
}

Tile* tileOf(hvt_tile handle)
{
    for (const auto& dialog : state().dialogs)
        for (Tile& tile : dialog->tiles)
            if (&tile == handle)
                return &tile;
    return nullptr;
}

int newDialog(const wchar_t* name, int file, int x, int y, hvt_dialog* handle, hvt_dialog_callbackA defaultA,
              hvt_dialog_callbackW defaultW)
{
    if (!name || !handle)
        return -5001;
    const auto found = state().files.find(file);
    if (found == state().files.end())
        return -5001;
    const QString wanted = text(name);
    for (const DialogDefinition& definition : found->second) {
        if (definition.name != wanted)
            continue;
        auto dialog = std::make_unique<Dialog>();
        dialog->name = definition.name;
        dialog->label = definition.label;
        dialog->defaultA = defaultA;
        dialog->defaultW = defaultW;
        dialog->x = x;
        dialog->y = y;
        for (const TileDefinition& defined : definition.tiles) {
            const QMap<QString, QString>& attributes = defined.attributes;
            Tile tile;
            tile.kind = defined.kind;
            tile.attributes = attributes;
            tile.value = attributes.value(QStringLiteral("value"));
            const QString list = attributes.value(QStringLiteral("list"));
            if (!list.isEmpty())
                tile.list = list.split(QStringLiteral("\\n"));
            dialog->tiles.push_back(tile);
        }
        *handle = dialog.get();
        state().dialogs.push_back(std::move(dialog));
        return 5100;
    }
    return -5001;
}

void closeDialog(Dialog* dialog)
{
    State& s = state();
    for (const Tile& tile : dialog->tiles) {
        if (s.listTile == &tile)
            s.listTile = nullptr;
        if (s.imageTile == &tile)
            s.imageTile = nullptr;
    }
    s.dialogs.remove_if([dialog](const std::unique_ptr<Dialog>& d) { return d.get() == dialog; });
}

std::string box(int x, int y, int width, int height)
{
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height);
}

} // namespace krdcl_detail

using namespace krdcl_detail;

int dlg_load_dialog(const wchar_t* file, int* id)
{
    if (!file || !*file || !id)
        return -5001;
    QFile f(text(file));
    if (!f.open(QIODevice::ReadOnly))
        return -5001;
    State& s = state();
    *id = s.nextFile++;
    s.files[*id] = parse(QString::fromUtf8(f.readAll()));
    return 5100;
}

int dlg_unload_dialog(int id) { return state().files.erase(id) ? 5100 : -5001; }

int dlg_new_dialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog)
{
    return newDialog(name, file, -1, -1, dialog, callback, nullptr);
}
int dlg_new_dialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog)
{
    return newDialog(name, file, -1, -1, dialog, nullptr, callback);
}
int dlg_new_positioned_dialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, int x, int y,
                               hvt_dialog* dialog)
{
    return newDialog(name, file, x, y, dialog, callback, nullptr);
}
int dlg_new_positioned_dialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y,
                               hvt_dialog* dialog)
{
    return newDialog(name, file, x, y, dialog, nullptr, callback);
}

int dlg_start_dialog(hvt_dialog handle, int* status)
{
    Dialog* dialog = dialogOf(handle);
    if (!dialog || dialog->running)
        return -5001;
    dialog->running = true;
    // The runner calls the clients' actions, which may end or even remove
    // this dialog (dlg_term_dialog): it is looked up again afterwards.
    const KrDCLRunner runner = state().runner;
    if (runner && !dialog->done)
        runner(handle);
    dialog = dialogOf(handle);
    if (status)
        *status = dialog ? dialog->status : 0;
    if (dialog)
        closeDialog(dialog);
    return 5100;
}

int dlg_done_dialog(hvt_dialog handle, int status)
{
    Dialog* dialog = dialogOf(handle);
    if (!dialog)
        return -5001;
    dialog->status = status;
    dialog->done = true;
    return 5100;
}

int dlg_done_positioned_dialog(hvt_dialog handle, int status, int* x, int* y)
{
    Dialog* dialog = dialogOf(handle);
    if (!dialog)
        return -5001;
    dialog->status = status;
    dialog->done = true;
    if (x)
        *x = dialog->x;
    if (y)
        *y = dialog->y;
    return 5100;
}

int dlg_term_dialog()
{
    State& s = state();
    s.dialogs.clear();
    s.listTile = nullptr;
    s.imageTile = nullptr;
    return 5100;
}

int dlg_start_list(hvt_dialog dialog, const wchar_t* key, short operation, short index)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    State& s = state();
    s.listTile = tile;
    s.listOperation = operation;
    s.listIndex = index;
    if (operation != 1 && operation != 2)
        tile->list.clear();
    return 5100;
}

int dlg_add_list(const wchar_t* item)
{
    State& s = state();
    if (!s.listTile || !item)
        return -5001;
    if (s.listOperation == 1) {
        if (s.listIndex < 0 || s.listIndex >= s.listTile->list.size())
            return -5001;
        s.listTile->list[s.listIndex++] = text(item);
    } else {
        s.listTile->list << text(item);
    }
    return 5100;
}

int dlg_get_list_string(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length, int index)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile || index < 0 || index >= tile->list.size())
        return -5001;
    return copy(tile->list[index], buffer, length);
}

int dlg_end_list()
{
    State& s = state();
    if (!s.listTile)
        return -5001;
    s.listTile = nullptr;
    return 5100;
}

int dlg_get_attr(hvt_dialog dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* buffer, int length)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile || !attribute)
        return -5001;
    return dlg_get_attr_string(tile, attribute, buffer, length);
}

int dlg_get_attr_string(hvt_tile handle, const wchar_t* attribute, wchar_t* buffer, int length)
{
    Tile* tile = tileOf(handle);
    if (!tile || !attribute)
        return -5001;
    const QString name = text(attribute).toLower();
    if (!tile->attributes.contains(name))
        return -5001;
    return copy(tile->attributes.value(name), buffer, length);
}

int dlg_get_tile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length)
{
    Tile* tile = tileOf(dialog, key);
    return tile ? copy(tile->value, buffer, length) : -5001;
}

int dlg_set_tile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile || !value)
        return -5001;
    tile->value = text(value);
    return 5100;
}

int dlg_action_tileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA callback)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    tile->actionA = callback;
    return 5100;
}

int dlg_action_tileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    tile->actionW = callback;
    return 5100;
}

int dlg_mode_tile(hvt_dialog dialog, const wchar_t* key, short mode)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    tile->mode = mode;
    return 5100;
}

int dlg_dimensions_tile(hvt_dialog dialog, const wchar_t* key, short* width, short* height)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile || !width || !height)
        return -5001;
    // Character cells of 8 by 16 pixels.
    *width = short(tile->attributes.value(QStringLiteral("width")).toDouble() * 8);
    *height = short(tile->attributes.value(QStringLiteral("height")).toDouble() * 16);
    return 5100;
}

int dlg_start_image(hvt_dialog dialog, const wchar_t* key)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    state().imageTile = tile;
    return 5100;
}

int dlg_fill_image(int x, int y, int width, short height, short color)
{
    Tile* tile = state().imageTile;
    if (!tile)
        return -5001;
    tile->image.push_back("fill " + box(x, y, width, height) + " " + std::to_string(color));
    return 5100;
}

int dlg_slide_image(short x, short y, short width, short height, const wchar_t* name)
{
    Tile* tile = state().imageTile;
    if (!tile || !name)
        return -5001;
    tile->image.push_back("slide " + box(x, y, width, height) + " " + text(name).toStdString());
    return 5100;
}

int dlg_vector_image(int x1, int y1, int x2, short y2, short color)
{
    Tile* tile = state().imageTile;
    if (!tile)
        return -5001;
    tile->image.push_back("vector " + box(x1, y1, x2, y2) + " " + std::to_string(color));
    return 5100;
}

int dlg_end_image()
{
    State& s = state();
    if (!s.imageTile)
        return -5001;
    s.imageTile = nullptr;
    return 5100;
}

int dlg_client_data_tile(hvt_dialog dialog, const wchar_t* key, void* data)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    tile->clientData = data;
    return 5100;
}

int dlg_get_tile_key(hvt_tile handle, wchar_t* buffer, int length)
{
    Tile* tile = tileOf(handle);
    return tile ? copy(tile->attributes.value(QStringLiteral("key")), buffer, length) : -5001;
}

int dlg_client_data_tileS(hvt_dialog dialog, const wchar_t* key, const wchar_t* data)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile)
        return -5001;
    tile->clientText = text(data);
    return 5100;
}

hvt_tile KrDCLFindTile(hvt_dialog dialog, const wchar_t* key) { return tileOf(dialog, key); }

std::vector<std::string> KrDCLImageOperations(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->image : std::vector<std::string>();
}

int KrDCLTileMode(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->mode : -1;
}

void* KrDCLTileClientData(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->clientData : nullptr;
}

int KrDCLOpenDialogs() { return int(state().dialogs.size()); }

KrDCLRunner KrDCLSetRunner(KrDCLRunner runner)
{
    KrDCLRunner previous = std::move(state().runner);
    state().runner = std::move(runner);
    return previous;
}

int KrDCLActivateTile(hvt_dialog handle, const wchar_t* key, const wchar_t* value, int reason, int x, int y)
{
    Dialog* dialog = dialogOf(handle);
    Tile* tile = tileOf(handle, key);
    if (!dialog || !dialog->running || dialog->done || !tile || tile->mode == 1)
        return -5001;
    if (value)
        tile->value = text(value);
    // Copies: the action may change the tile or remove the dialog.
    const std::wstring wide = tile->value.toStdWString();
    const QByteArray narrow = QTextCodec::codecForLocale()->fromUnicode(tile->value);
    const QString tileKey = tile->attributes.value(QStringLiteral("key"));
    hvt_dialog_callbackW actionW = tile->actionW;
    hvt_dialog_callbackA actionA = tile->actionA;
    if (!actionW && !actionA) {
        actionW = dialog->defaultW;
        actionA = dialog->defaultA;
    }
    if (actionW) {
        hvt_callback_packetW packet{handle, tile, wide.c_str(), tile->clientData, reason, x, y};
        actionW(&packet);
    } else if (actionA) {
        hvt_callback_packetA packet{handle, tile, narrow.constData(), tile->clientData, reason, x, y};
        actionA(&packet);
    } else if (tileKey == QLatin1String("accept")) {
        dlg_done_dialog(handle, 1);
    } else if (tileKey == QLatin1String("cancel")) {
        dlg_done_dialog(handle, 0);
    }
    return 5100;
}

bool KrDCLDialogDone(hvt_dialog handle)
{
    Dialog* dialog = dialogOf(handle);
    return !dialog || dialog->done;
}

std::wstring KrDCLDialogLabel(hvt_dialog handle)
{
    Dialog* dialog = dialogOf(handle);
    return dialog ? dialog->label.toStdWString() : std::wstring();
}

std::vector<hvt_tile> KrDCLTiles(hvt_dialog handle)
{
    std::vector<hvt_tile> tiles;
    if (Dialog* dialog = dialogOf(handle))
        for (Tile& tile : dialog->tiles)
            tiles.push_back(&tile);
    return tiles;
}

std::wstring KrDCLTileAttribute(hvt_tile handle, const wchar_t* name)
{
    Tile* tile = tileOf(handle);
    if (!tile || !name)
        return std::wstring();
    return tile->attributes.value(text(name).toLower()).toStdWString();
}

std::wstring KrDCLTileKind(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->kind.toStdWString() : std::wstring();
}

std::wstring KrDCLTileValue(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->value.toStdWString() : std::wstring();
}

std::vector<std::wstring> KrDCLTileList(hvt_tile handle)
{
    std::vector<std::wstring> items;
    if (Tile* tile = tileOf(handle))
        for (const QString& item : tile->list)
            items.push_back(item.toStdWString());
    return items;
}
