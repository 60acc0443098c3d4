/*
 * Reads dialog definition files and keeps the dialogs opened from them as data, leaving their
 * display to a runner set from outside. Loading parses a file into definitions under a number,
 * opening copies one definition into a dialog, and starting passes its handle to the runner. Input
 * comes back through KrDCLActivateTile, which calls the client's action; the dialog closes when
 * the runner returns. One shared state holds all this together with the current list and image, so
 * these are filled between their start and end calls. The dlg_ functions answer 5100 on success
 * and -5001 on failure.
 */
#include "KrDCL.h"
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace krdcl_detail {

// A tile of an open dialog. Value and list begin as the attributes of those names and then go
// their own way: dlg_set_tile changes the value but leaves the "value" attribute as the file gave
// it.
struct Tile
{
    QString kind;                      // "edit_box", "button", … as defined
    QMap<QString, QString> attributes; // names in lower case
    QString value;
    QStringList list;
    // Mode 1 makes KrDCLActivateTile refuse the tile; other modes are only stored for
    // KrDCLTileMode.
    int mode = 0;
    // The client's pointer, handed back in the callback packet as it was given and not freed here.
    void* clientData = nullptr;
    QString clientText;
    hvt_dialog_callbackA actionA = nullptr;
    hvt_dialog_callbackW actionW = nullptr;
    // One line of text per drawing call, such as "fill 0 0 10 20 5". Starting an image again does
    // not empty it, so the lines add up until the dialog closes.
    std::vector<std::string> image;
};

// A tile as the file describes it. Opening a dialog copies from here, so the same definition can
// be opened many times with fresh values.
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
    // A list, because tile handles are the addresses of its elements and must not move.
    std::list<Tile> tiles;
    hvt_dialog_callbackA defaultA = nullptr;
    hvt_dialog_callbackW defaultW = nullptr;
    int status = 0;
    // Both are -1 when the dialog was opened without a position.
    int x = -1;
    int y = -1;
    bool running = false;
    // Can be set before the dialog is started; the runner is then not called at all.
    bool done = false;
};

struct State
{
    std::map<int, std::vector<DialogDefinition>> files;
    // Only counts up, so the number of an unloaded file is not given out again.
    int nextFile = 1;
    std::list<std::unique_ptr<Dialog>> dialogs;
    // The list being filled and the image being drawn.
    Tile* listTile = nullptr;
    // 1 replaces items from listIndex on, 2 appends to the list as it is, and other values append
    // after the list was emptied.
    int listOperation = 3;
    int listIndex = 0;
    Tile* imageTile = nullptr;
    KrDCLRunner runner;
    // Why the last dlg_load_dialog failed.
    QString loadError;
    // The tiles of the open dialogs, for the look-up by tile handle.
    std::unordered_set<const void*> liveTiles;
};

// Created on the first call, so it does not depend on the order in which static objects are set
// up.
State& state()
{
    static State s;
    return s;
}

QString text(const wchar_t* value) { return value ? QString::fromWCharArray(value) : QString(); }

// Copies at most length - 1 characters and always ends them with a zero. A text that is cut still
// counts as success: "accept" into a buffer of 4 gives "acc" and 5100.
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

// Bounds of a definition file: past any of them the file is refused with
// its reason (KrDCLLoadError).
constexpr qint64 kMaxFileBytes = 1 << 20;
// The body of a definition is level 1 and each tile inside adds one, so level 65 is refused. This
// bounds the recursion of readBody and readTile, and with it the stack.
constexpr int kMaxNesting = 64;
constexpr int kMaxDialogs = 1000;
constexpr int kMaxTiles = 2000; // of one dialog

// Thrown by the parser and the file reader. dlg_load_dialog catches it, keeps the message as the
// load error and answers -5001, so callers see no exception.
struct ParseError
{
    QString message;
};

// The reader of definition files, one pass over the text: definitions
// "name : kind { … }" at the top level (the dialogs are those of kind
// "dialog", others are prototypes and left out), and in a block attributes
// "name = value;", tiles ": kind { … }" (also "name : kind { … }") and
// references "name;". A dialog's tiles are its innermost blocks that have
// a key, in the order they end; the standard button rows ok_only and
// ok_cancel give the tiles "accept" (and "cancel") after them. Comments are
// "// …" and "/* … */"; "@include" lines are left out.
class Parser
{
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // Takes one top-level definition per turn until the text ends. Any error throws, so a file
    // gives all of its dialogs or none.
    std::vector<DialogDefinition> run()
    {
        std::vector<DialogDefinition> result;
        for (;;) {
            Token t = next();
            if (t.kind == End)
                return result;
            if (t.kind == Semicolon)
                continue;
            if (t.kind == Word && t.text == QLatin1String("@include")) {
                expect(String, "a file name after @include");
                continue;
            }
            if (t.kind != Word)
                fail(QStringLiteral("a definition expected"), t.line);
            const QString name = t.text;
            expect(Colon, "\":\" after a definition's name");
            const Token kind = expect(Word, "the kind of a definition");
            expect(Open, "\"{\"");
            Block block;
            const bool dialog = kind.text == QLatin1String("dialog");
            // A prototype is still read to its closing brace to find where the next definition
            // begins, but with a null list its tiles are dropped.
            readBody(block, 1, t.line, dialog ? &m_tiles : nullptr);
            if (!dialog)
                continue;
            if (int(result.size()) >= kMaxDialogs)
                fail(QStringLiteral("more than %1 dialogs").arg(kMaxDialogs), t.line);
            DialogDefinition definition;
            definition.name = name;
            definition.label = block.attributes.value(QStringLiteral("label"));
            definition.tiles = std::move(m_tiles);
            // A vector that was moved from has no promised content, so it is cleared before the
            // next dialog collects its tiles.
            m_tiles.clear();
            // With both references present ok_cancel decides, so there is one "accept" and one
            // "cancel" and no second OK button. These buttons are not counted against kMaxTiles.
            if (block.okCancel || block.okOnly) {
                definition.tiles.push_back(TileDefinition{
                    QStringLiteral("button"),
                    {{QStringLiteral("key"), QStringLiteral("accept")}, {QStringLiteral("label"), QStringLiteral("OK")}}});
                if (block.okCancel)
                    definition.tiles.push_back(
                        TileDefinition{QStringLiteral("button"),
                                       {{QStringLiteral("key"), QStringLiteral("cancel")},
                                        {QStringLiteral("label"), QStringLiteral("Cancel")}}});
            }
            result.push_back(std::move(definition));
        }
    }

private:
    enum Kind
    {
        End,
        Word,
        String,
        Open,
        Close,
        Colon,
        Semicolon,
        Equals,
    };
    // A fresh token is of kind End, which is what next() returns when no text is left.
    struct Token
    {
        Kind kind = End;
        QString text;
        int line = 1;
    };
    struct Block
    {
        QMap<QString, QString> attributes;
        bool hasChildren = false;
        // Set on the dialog's block by a reference anywhere inside it.
        bool okOnly = false;
        bool okCancel = false;
    };

    // Marked as not returning, so readString can end in it without a return value and a switch
    // case can end in it without a break.
    [[noreturn]] static void fail(const QString& what, int line)
    {
        throw ParseError{QStringLiteral("%1 on line %2").arg(what).arg(line)};
    }

    Token expect(Kind kind, const char* what)
    {
        Token t = next();
        if (t.kind != kind)
            fail(QStringLiteral("%1 expected").arg(QLatin1String(what)), t.line);
        return t;
    }

    // The attributes, tiles and references of a block up to its "}".
    void readBody(Block& block, int depth, int openedOn, std::vector<TileDefinition>* tiles)
    {
        // The line given is that of the opening brace, where the block that is too deep begins.
        if (depth > kMaxNesting)
            fail(QStringLiteral("blocks nested deeper than %1 levels").arg(kMaxNesting), openedOn);
        // A row reference may stand deep inside nested tiles, yet its buttons belong to the whole
        // dialog. So every level below the first keeps pointing to the block of level 1.
        Block* dialog = depth == 1 ? &block : m_dialog;
        Block* const outerDialog = m_dialog;
        m_dialog = dialog;
        for (;;) {
            Token t = next();
            switch (t.kind) {
            // The end of the text inside a block is reported with the line where the block was
            // opened, since the last line would not help to find the missing brace.
            case End: fail(QStringLiteral("no \"}\" for the block opened"), openedOn);
            case Close: m_dialog = outerDialog; return;
            case Semicolon: continue;
            case Colon: readTile(block, depth, tiles); continue;
            case Word: break;
            default: fail(QStringLiteral("unexpected \"%1\"").arg(t.text), t.line);
            }
            // The token after a word decides what the word was: ";" makes it a reference, ":" the
            // name of a tile and "=" an attribute. A reference other than the two button rows is
            // read and left out.
            const Token after = next();
            if (after.kind == Semicolon) {
                // A reference to a tile defined elsewhere.
                if (t.text == QLatin1String("ok_only"))
                    dialog->okOnly = true;
                else if (t.text == QLatin1String("ok_cancel"))
                    dialog->okCancel = true;
            } else if (after.kind == Colon) {
                // The name before the colon is not kept; a tile is found by its "key" attribute
                // alone.
                readTile(block, depth, tiles);
            } else if (after.kind == Equals) {
                const Token value = next();
                if (value.kind != Word && value.kind != String)
                    fail(QStringLiteral("a value expected for \"%1\"").arg(t.text), value.line);
                expect(Semicolon, "\";\" after a value");
                // Only the name is put in lower case, the value stays as written. When a name
                // comes twice in a block, the later value wins.
                block.attributes.insert(t.text.toLower(), value.text);
            } else {
                fail(QStringLiteral("\"=\", \":\" or \";\" expected after \"%1\"").arg(t.text), after.line);
            }
        }
    }

    // ": kind { … }" inside a block (the ":" read).
    void readTile(Block& parent, int depth, std::vector<TileDefinition>* tiles)
    {
        const Token kind = expect(Word, "the kind of a tile");
        const Token open = expect(Open, "\"{\"");
        // Set for any child, with a key or not, so a block around other tiles is never a tile
        // itself.
        parent.hasChildren = true;
        Block block;
        readBody(block, depth + 1, open.line, tiles);
        // Checked after the body is read, since only then are the children and the key known. For
        // ": row { key = "r"; : button { key = "b"; } }" only the tile "b" is kept.
        if (!tiles || block.hasChildren || !block.attributes.contains(QStringLiteral("key")))
            return;
        if (int(tiles->size()) >= kMaxTiles)
            fail(QStringLiteral("more than %1 tiles in a dialog").arg(kMaxTiles), open.line);
        tiles->push_back(TileDefinition{kind.text, std::move(block.attributes)});
    }

    Token next()
    {
        skipBlank();
        Token t;
        // Taken after the blanks and comments are skipped, so it is the line on which the token
        // starts, even for a string that runs over several lines.
        t.line = m_line;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        const auto single = [&](Kind kind) {
            t.kind = kind;
            t.text = c;
            ++m_pos;
            return t;
        };
        switch (c.unicode()) {
        case '{': return single(Open);
        case '}': return single(Close);
        case ':': return single(Colon);
        case ';': return single(Semicolon);
        case '=': return single(Equals);
        case '"': t.kind = String; t.text = readString(); return t;
        default: break;
        }
        const int begin = m_pos;
        // Takes at least one character: blanks, comments and single signs are already dealt with,
        // so the reader always moves on.
        while (m_pos < m_text.size() && !isDelimiter(m_pos))
            ++m_pos;
        t.kind = Word;
        t.text = m_text.mid(begin, m_pos - begin);
        return t;
    }

    // A slash ends a word only where it begins a comment: "a/b" is one word, while "a//b" is the
    // word "a" and a comment.
    bool isDelimiter(int at) const
    {
        const QChar c = m_text[at];
        if (c.isSpace() || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char(':') ||
            c == QLatin1Char(';') || c == QLatin1Char('=') || c == QLatin1Char('"'))
            return true;
        return c == QLatin1Char('/') && at + 1 < m_text.size() &&
               (m_text[at + 1] == QLatin1Char('/') || m_text[at + 1] == QLatin1Char('*'));
    }

    // The text of a string (the opening quote at the position), its escapes
    // \" \\ \n \t read.
    QString readString()
    {
        const int startLine = m_line;
        ++m_pos;
        QString s;
        while (m_pos < m_text.size()) {
            QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"'))
                return s;
            if (c == QLatin1Char('\n'))
                ++m_line;
            // The character after a backslash is taken without being checked as a closing quote,
            // which lets \" stand inside a string. An unknown escape gives the character itself,
            // so \q becomes q.
            if (c == QLatin1Char('\\') && m_pos < m_text.size()) {
                c = m_text[m_pos++];
                switch (c.unicode()) {
                case 'n': s += QLatin1Char('\n'); continue;
                case 't': s += QLatin1Char('\t'); continue;
                // An escaped line break stays in the string, but it must be counted here because
                // the count above saw only the backslash.
                case '\n': ++m_line; break;
                default: break;
                }
            }
            s += c;
        }
        fail(QStringLiteral("unterminated string"), startLine);
    }

    void skipBlank()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('/')) {
                while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('*')) {
                const int startLine = m_line;
                const int end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    fail(QStringLiteral("unterminated comment"), startLine);
                // The line breaks inside the comment are counted, or the lines in later messages
                // would be too low.
                m_line += m_text.midRef(m_pos, end - m_pos).count(QLatin1Char('\n'));
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    // Only a reference, so the text must outlive the parser; parse() holds it for the whole run.
    const QString& m_text;
    int m_pos = 0;
    int m_line = 1;
    Block* m_dialog = nullptr;
    std::vector<TileDefinition> m_tiles;
};

// The dialogs of a definition file's text; a file that does not read
// throws ParseError.
std::vector<DialogDefinition> parse(const QString& source) { return Parser(source).run(); }

// The text of a definition file: a regular file (not a device, a pipe or a
// folder) of at most kMaxFileBytes, read as UTF-8.
QString readDefinitionFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Not blocked by a pipe: only a regular file is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ParseError{QStringLiteral("cannot be opened")};
    // Closes the file on every way out, including the throws below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    // Asks the opened file and not the path, so the answer is about the very file that is read
    // next.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw ParseError{QStringLiteral("not a regular file")};
    if (info.st_size > kMaxFileBytes)
        throw ParseError{QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes)};
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // A read that a signal interrupted is tried again; 0 means the end of the file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ParseError{QStringLiteral("cannot be read")};
        if (n == 0)
            break;
        bytes.append(buffer, int(n));
        // A file that grew while it was read.
        if (bytes.size() > kMaxFileBytes)
            throw ParseError{QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes)};
    }
    return QString::fromUtf8(bytes);
}

// The handle is only compared with the addresses of open dialogs and never followed, so the handle
// of a closed dialog gives null here.
Dialog* dialogOf(hvt_dialog handle)
{
    for (const auto& dialog : state().dialogs)
        if (dialog.get() == handle)
            return dialog.get();
    return nullptr;
}

// Keys are compared with regard to case, and of two tiles with the same key the first in the file
// is found.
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
    // Handles are the tiles' addresses, in the index while their dialog is
    // open.
    return state().liveTiles.count(handle) ? static_cast<Tile*>(handle) : nullptr;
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
    // Names must match exactly; when a file defines a name twice, the first one is opened.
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
            // Items are separated by line breaks, which a definition writes as \n: "red\nblue"
            // gives two items. Without the attribute the list stays empty instead of getting one
            // empty item.
            const QString list = attributes.value(QStringLiteral("list"));
            if (!list.isEmpty())
                tile.list = list.split(QLatin1Char('\n'));
            dialog->tiles.push_back(tile);
        }
        *handle = dialog.get();
        // Done once all tiles are in their list, with the addresses they keep. Moving the pointer
        // into the state afterwards does not move the dialog, so the handle stays right.
        for (const Tile& tile : dialog->tiles)
            state().liveTiles.insert(&tile);
        state().dialogs.push_back(std::move(dialog));
        return 5100;
    }
    return -5001;
}

// Takes the tiles out of the index and drops them as current list or image before they are freed;
// otherwise a later dlg_add_list or dlg_fill_image would write to a tile that is gone.
void closeDialog(Dialog* dialog)
{
    State& s = state();
    for (const Tile& tile : dialog->tiles) {
        s.liveTiles.erase(&tile);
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

// The id is set and a number used up only when the whole file was read; on failure *id stays as it
// was and KrDCLLoadError gives the reason. Each call clears the reason of the one before.
int dlg_load_dialog(const wchar_t* file, int* id)
{
    State& s = state();
    s.loadError.clear();
    if (!file || !*file || !id) {
        s.loadError = QStringLiteral("no file name");
        return -5001;
    }
    std::vector<DialogDefinition> dialogs;
    try {
        dialogs = parse(readDefinitionFile(text(file)));
    } catch (const ParseError& error) {
        s.loadError = error.message;
        return -5001;
    } catch (const std::bad_alloc&) {
        s.loadError = QStringLiteral("out of memory");
        return -5001;
    }
    *id = s.nextFile++;
    s.files[*id] = std::move(dialogs);
    return 5100;
}

std::wstring KrDCLLoadError() { return state().loadError.toStdWString(); }

// Dialogs already open are not touched, as they hold copies of their definitions; only new ones
// can no longer be opened from this id.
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

// Returns after the runner does and closes the dialog itself, so the handle is no longer valid
// then. The status is what the last dlg_done call set, or 0 if none did or if the dialog was
// removed meanwhile. A dialog that is already running is refused.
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

// Only marks the end. The dialog and its tiles stay until dlg_start_dialog closes them, so the
// action that calls this can still read them.
int dlg_done_dialog(hvt_dialog handle, int status)
{
    Dialog* dialog = dialogOf(handle);
    if (!dialog)
        return -5001;
    dialog->status = status;
    dialog->done = true;
    return 5100;
}

// The position handed back is the one given when the dialog was opened, -1 and -1 if there was
// none. Either pointer may be null.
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

// Removes all dialogs at once, even running ones. The loaded files stay, and the index and the
// current tiles are cleared along with the dialogs they point into.
int dlg_term_dialog()
{
    State& s = state();
    s.dialogs.clear();
    s.liveTiles.clear();
    s.listTile = nullptr;
    s.imageTile = nullptr;
    return 5100;
}

// Makes the tile the target of dlg_add_list until dlg_end_list. A second start simply moves to the
// new tile, without an end in between.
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
    // Replaces an item and steps on. With the items a, b, c and index 1, adding X and Y gives a,
    // X, Y, and a third call fails because replacing does not make the list longer.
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

// Names are looked up in lower case, as the parser stored them. An attribute the file does not
// give is a failure, which tells it apart from one that is empty.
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

// Changes the stored value without calling the tile's action; KrDCLActivateTile does both.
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
    // Null takes the action away again, and the dialog's default callback is used if the tile has
    // no wide action either.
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

// For example, a width of 20 gives 160 pixels, and 5000 would give 40000 and is held at 32767. A
// missing attribute reads as 0.
int dlg_dimensions_tile(hvt_dialog dialog, const wchar_t* key, short* width, short* height)
{
    Tile* tile = tileOf(dialog, key);
    if (!tile || !width || !height)
        return -5001;
    // Character cells of 8 by 16 pixels; a size the file gives beyond what
    // a short holds (or no number) is clamped.
    const auto pixels = [tile](const char* name, double cell) {
        const double value = tile->attributes.value(QLatin1String(name)).toDouble() * cell;
        // Written as "not greater" because every comparison with NaN is false, so NaN ends up here
        // as well.
        if (!(value > 0)) // also NaN
            return short(0);
        return value >= SHRT_MAX ? short(SHRT_MAX) : short(value);
    };
    *width = pixels("width", 8);
    *height = pixels("height", 16);
    return 5100;
}

// Sets the tile that the fill, slide and vector calls draw to; without it, or after dlg_end_image,
// they fail.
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
    // The four numbers are the two end points here, not a corner with a size as in the other
    // operations.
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

// Gives a copy, so the result stays valid after the dialog is closed. A tile that is gone gives an
// empty list, the same as one without drawings.
std::vector<std::string> KrDCLImageOperations(hvt_tile handle)
{
    Tile* tile = tileOf(handle);
    return tile ? tile->image : std::vector<std::string>();
}

// -1 stands for a handle that is not open; a new tile has mode 0.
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

// Hands back the runner that was set before, so a caller can put it back later. With an empty
// runner dlg_start_dialog returns without waiting for input.
KrDCLRunner KrDCLSetRunner(KrDCLRunner runner)
{
    KrDCLRunner previous = std::move(state().runner);
    state().runner = std::move(runner);
    return previous;
}

// Entry for the user's input: stores the new value, then calls the action. Refused unless the
// dialog is running and not yet done, and also for a tile in mode 1. A null value keeps the
// present one.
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
    // The narrow callback gets the text in the codec of the locale. Both texts live in this
    // function, so the pointer in the packet holds only during the call.
    const QByteArray narrow = QTextCodec::codecForLocale()->fromUnicode(tile->value);
    const QString tileKey = tile->attributes.value(QStringLiteral("key"));
    hvt_dialog_callbackW actionW = tile->actionW;
    hvt_dialog_callbackA actionA = tile->actionA;
    // The defaults apply only if the tile has no action of either kind. When both kinds are set,
    // the wide one alone is called.
    if (!actionW && !actionA) {
        actionW = dialog->defaultW;
        actionA = dialog->defaultA;
    }
    if (actionW) {
        hvt_callback_packetW packet{handle, tile, wide.c_str(), tile->clientData, reason, x, y};
        actionW(&packet);
    } else if (actionA) {
        hvt_callback_packetA packet{handle, tile, narrow.constData(), tile->clientData, reason, x, y};
        // After an action returns, neither the dialog nor the tile is used any more, as the action
        // may have removed them.
        actionA(&packet);
    } else if (tileKey == QLatin1String("accept")) {
        dlg_done_dialog(handle, 1);
    } else if (tileKey == QLatin1String("cancel")) {
        dlg_done_dialog(handle, 0);
    }
    return 5100;
}

// A dialog that no longer exists counts as done, so a runner that waits for this also stops after
// dlg_term_dialog.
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

// Gives the handles in the order of the definition. They hold until the dialog closes; after that
// the look-ups by handle refuse them.
std::vector<hvt_tile> KrDCLTiles(hvt_dialog handle)
{
    std::vector<hvt_tile> tiles;
    if (Dialog* dialog = dialogOf(handle))
        for (Tile& tile : dialog->tiles)
            tiles.push_back(&tile);
    return tiles;
}

// Gives an empty text both for a missing attribute and for an empty one; dlg_get_attr_string tells
// the two apart.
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

// Returns copies of the items, so a caller can go through them while an action refills the list.
std::vector<std::wstring> KrDCLTileList(hvt_tile handle)
{
    std::vector<std::wstring> items;
    if (Tile* tile = tileOf(handle))
        for (const QString& item : tile->list)
            items.push_back(item.toStdWString());
    return items;
}
