// The system family of the built-ins: environment names, configuration
// values, the registry, files and folders, the size of extended data,
// loading and unloading applications, and DCL dialogs (with the tiles' action expressions), each through the C
// interface of the engine's document. A
// failure the interface reports reads as nil.
#include "KrAPIDialogPackets.h"
#include "KrLISPEngineImpl.h"
#include "KrLISPKernel.h"
#include <QFileInfo>
#include <functional>
#include <map>
#include <string>
#include <utility>

using namespace krlisp;

namespace krlispsystem_detail {

// Offers LISP code the environment, configuration, registry, files, applications and DCL dialogs
// through the C interface of the engine's document. Most built-ins convert their arguments, make
// one call and return a value for code 5100 or nil otherwise; filledText repeats calls whose text
// may need a larger buffer. Dialogs need state between calls: dialogFiles keeps the path behind
// each loaded definition id, and openDialogs keeps the engine and action expressions of each open
// dialog. Both maps are shared by all engines. The usual order is load, new, action and tile
// calls, then start, during which runTileAction answers the user's acts by evaluating LISP.
CKrAPI2* systemApi(Engine& engine, const char* function)
{
    CKrAPI2* api = static_cast<CKrLISPImpl*>(engine.userData)->api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(QLatin1String(function)));
    return api;
}

// Makes a copy that the caller must keep in a variable while the interface uses its c_str pointer.
std::wstring wideArg(const Value& v) { return stringArg(v).toStdWString(); }
// An optional text argument: nil (or none) is no text.
bool optionalText(const Value* a, int n, int index, std::wstring& text)
{
    // On false, text is left as it was. Callers use the result to pass a null pointer for an
    // argument not given, which keeps it apart from an empty text.
    if (index >= n || a[index].isNil())
        return false;
    text = wideArg(a[index]);
    return true;
}

// Reads up to the first null character, so a buffer larger than its content gives just the
// content.
Value text(const wchar_t* buffer) { return makeString(QString::fromWCharArray(buffer)); }

// A text result of an operation that fills a buffer: grown while the
// operation reports it too small (ERRNO 149 with -5001 and a full buffer).
template <typename Fill>
Value filledText(Fill fill)
{
    // The sizes tried are 1024, 4096, 16384, 65536, 262144 and 1048576 characters. Any code but
    // 5100 leads to the next size, so an operation that fails for another reason is also called
    // six times before nil is returned; fill must therefore bear being repeated.
    std::wstring buffer(1024, L'\0');
    for (int round = 0; round < 6; ++round) {
        // Clears what the round before left, so that a partly filled buffer cannot be mixed into
        // the next result.
        buffer.assign(buffer.size(), L'\0');
        if (fill(&buffer[0], int(buffer.size())) == 5100)
            return text(buffer.c_str());
        buffer.resize(buffer.size() * 4);
    }
    return Value();
}

Value fGetenv(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "GETENV");
    const std::wstring name = wideArg(a[0]);
    // A value of the process or the store is cut to the buffer: ask with
    // room to spare until it fits.
    std::wstring buffer(4096, L'\0');
    for (int round = 0; round < 5; ++round) {
        // A failure here means there is no value to read and ends at once with nil; a larger
        // buffer is tried only after a success that may have been cut.
        if (api->GetEnvW(name.c_str(), nullptr, nullptr, int(buffer.size()), &buffer[0]) != 5100)
            return Value();
        const std::size_t length = std::wstring(buffer.c_str()).size();
        // At 4096 characters, a value of 4094 is accepted because there is room left over. One of
        // 4095 fills the buffer up to its terminator, which looks the same as a cut value, so it
        // is asked for again at 16384.
        if (length + 1 < buffer.size())
            return text(buffer.c_str());
        buffer.assign(buffer.size() * 4, L'\0');
    }
    return text(buffer.c_str());
}

// Returns the value that was set, so the call can be used inside another expression; nil tells
// that it was refused.
Value fSetenv(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "SETENV");
    const std::wstring name = wideArg(a[0]);
    const std::wstring value = wideArg(a[1]);
    return api->SetEnvW(name.c_str(), value.c_str()) == 5100 ? a[1] : Value();
}

Value fGetcfg(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "GETCFG");
    const std::wstring name = wideArg(a[0]);
    std::wstring buffer(4096, L'\0');
    return api->GetCfgW(name.c_str(), &buffer[0], int(buffer.size())) == 5100 ? text(buffer.c_str()) : Value();
}

// Follows the same pattern as SETENV: the caller's own value on success, nil on failure.
Value fSetcfg(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "SETCFG");
    const std::wstring name = wideArg(a[0]);
    const std::wstring value = wideArg(a[1]);
    return api->SetCfgW(name.c_str(), value.c_str()) == 5100 ? a[1] : Value();
}

// (vl-registry-read key [name]): the value (a list of texts for several).
Value fRegistryRead(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = systemApi(engine, "VL-REGISTRY-READ");
    const std::wstring key = wideArg(a[0]);
    std::wstring name;
    const bool named = optionalText(a, n, 1, name);
    // A null name and an empty name are different requests, so the name is passed only when it was
    // given.
    hvt_resbufW* list = api->GetRegistryValueW(key.c_str(), named ? name.c_str() : nullptr);
    if (!list)
        return Value();
    ListBuilder values;
    int count = 0;
    Value last;
    // Starts at the second record: the values follow the head of the chain. Each one is copied
    // into a LISP value, so the chain can be released after the loop.
    for (const hvt_resbufW* r = list->rbnext; r; r = r->rbnext, ++count) {
        if (r->restype == 5010)
            last = Value::integer(r->resval.rlong);
        else if (r->restype == 5005)
            last = makeString(QString::fromWCharArray(r->resval.rstring));
        else
            last = makeString(QString::fromLatin1(QByteArray(r->resval.rbinary.buf, r->resval.rbinary.clen).toHex()));
        values.add(last);
    }
    api->ReleaseResBufChainW(list);
    // One value is returned bare and not as a list of one. With no records after the head, last is
    // still nil.
    return count > 1 ? values.take() : last;
}

// (vl-registry-write key [name [value]]): the value written, nil when refused.
Value fRegistryWrite(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = systemApi(engine, "VL-REGISTRY-WRITE");
    const std::wstring key = wideArg(a[0]);
    std::wstring name;
    std::wstring value;
    const bool named = optionalText(a, n, 1, name);
    // Without a value, or with nil, empty text is written, and empty text is also what the call
    // returns.
    Value written = makeString(QString());
    if (n > 2 && a[2].type() == Type::Int) {
        // The interface takes text only, so an integer is marked by a prefix: 5 is sent as
        // "<INT>5". The caller still gets back the integer 5.
        value = L"<INT>" + std::to_wstring(a[2].asInt());
        written = a[2];
    } else if (optionalText(a, n, 2, value)) {
        written = a[2];
    }
    return api->SetRegistryValueW(key.c_str(), named ? name.c_str() : nullptr, value.c_str()) == 5100 ? written
                                                                                                       : Value();
}

Value fRegistryDelete(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = systemApi(engine, "VL-REGISTRY-DELETE");
    const std::wstring key = wideArg(a[0]);
    std::wstring name;
    const bool named = optionalText(a, n, 1, name);
    // Turns the result code into the engine's own true or nil, as the file predicates below do
    // too.
    return engine.boolean(api->DeleteRegistryEntryW(key.c_str(), named ? name.c_str() : nullptr) == 5100);
}

Value fRegistryDescendents(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "VL-REGISTRY-DESCENDENTS");
    const std::wstring key = wideArg(a[0]);
    hvt_resbufW* list = api->GetRegistrySubkeysW(key.c_str());
    // The names are copied before the chain is released. In contrast to reading values, the walk
    // starts at the first record, which is already a name.
    ListBuilder names;
    for (const hvt_resbufW* r = list; r; r = r->rbnext)
        names.add(makeString(QString::fromWCharArray(r->resval.rstring)));
    api->ReleaseResBufChainW(list);
    return names.take();
}

Value fFileDelete(Engine& engine, const Value* a, int, void*)
{
    const std::wstring file = wideArg(a[0]);
    return engine.boolean(systemApi(engine, "VL-FILE-DELETE")->RemoveFileW(file.c_str()) == 5100);
}

// (vl-file-copy source target [append]): the bytes copied, nil on failure.
Value fFileCopy(Engine& engine, const Value* a, int n, void*)
{
    const std::wstring source = wideArg(a[0]);
    const std::wstring target = wideArg(a[1]);
    int size = 0;
    // Any third argument other than nil asks for appending.
    const int append = n > 2 && !a[2].isNil() ? 1 : 0;
    const int code = systemApi(engine, "VL-FILE-COPY")->CopyOrAppendFileW(source.c_str(), target.c_str(), append, &size);
    return code == 5100 ? Value::integer(size) : Value();
}

Value fFileRename(Engine& engine, const Value* a, int, void*)
{
    const std::wstring source = wideArg(a[0]);
    const std::wstring target = wideArg(a[1]);
    return engine.boolean(systemApi(engine, "VL-FILE-RENAME")->RenameFileW(source.c_str(), target.c_str()) == 5100);
}

Value fFileSize(Engine& engine, const Value* a, int, void*)
{
    const std::wstring file = wideArg(a[0]);
    int size = 0;
    // The size travels through an int, both in the interface and in the LISP integer.
    return systemApi(engine, "VL-FILE-SIZE")->GetFileByteSizeW(file.c_str(), &size) == 5100 ? Value::integer(size)
                                                                                          : Value();
}

// (vl-file-systime file): (year month weekday day hour minute second ms).
Value fFileSystime(Engine& engine, const Value* a, int, void*)
{
    const std::wstring file = wideArg(a[0]);
    int p[8] = {};
    // The eight numbers are passed on in the order in which the interface fills them, so this
    // argument order fixes the layout of the list.
    if (systemApi(engine, "VL-FILE-SYSTIME")
            ->GetFileModifiedTimeW(file.c_str(), &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) != 5100)
        return Value();
    ListBuilder parts;
    for (int part : p)
        parts.add(Value::integer(part));
    return parts.take();
}

Value fFileDirectoryP(Engine& engine, const Value* a, int, void*)
{
    const std::wstring path = wideArg(a[0]);
    return engine.boolean(systemApi(engine, "VL-FILE-DIRECTORY-P")->IsDirectoryW(path.c_str()) == 5100);
}

// (vl-directory-files [folder pattern mode])
Value fDirectoryFiles(Engine& engine, const Value* a, int n, void*)
{
    std::wstring folder;
    std::wstring pattern;
    const bool hasFolder = optionalText(a, n, 0, folder);
    const bool hasPattern = optionalText(a, n, 1, pattern);
    // Folder and pattern reach the interface as null when they are nil or left out, and the mode
    // is then 0, which leaves the defaults to the interface.
    const int mode = n > 2 && !a[2].isNil() ? intArg(a[2]) : 0;
    hvt_resbufW* list = nullptr;
    CKrAPI2* api = systemApi(engine, "VL-DIRECTORY-FILES");
    if (api->ListDirectoryW(hasFolder ? folder.c_str() : nullptr, hasPattern ? pattern.c_str() : nullptr, mode,
                            &list) != 5100)
        return Value();
    ListBuilder names;
    for (const hvt_resbufW* r = list; r; r = r->rbnext)
        names.add(makeString(QString::fromWCharArray(r->resval.rstring)));
    // The names are already copied into LISP strings at this point, so releasing the chain does
    // not affect the result.
    api->ReleaseResBufChainW(list);
    return names.take();
}

enum class PathPart { Directory, Base, Extension };

Value fFilenamePart(Engine& engine, const Value* a, int, void* data)
{
    // Three built-ins share this function; the data pointer given at registration tells which part
    // of the path is wanted.
    const PathPart part = *static_cast<const PathPart*>(data);
    const std::wstring path = wideArg(a[0]);
    CKrAPI2* api = systemApi(engine, "VL-FILENAME");
    const Value result = filledText([&](wchar_t* buffer, int size) {
        switch (part) {
        case PathPart::Directory: return api->GetPathDirectoryW(path.c_str(), buffer, size);
        case PathPart::Base: return api->GetPathBaseNameW(path.c_str(), buffer, size);
        default: return api->GetPathExtensionW(path.c_str(), buffer, size);
        }
    });
    // No extension reads as nil.
    if (part == PathPart::Extension && !result.isNil() && stringArg(result).isEmpty())
        return Value();
    return result;
}

// (vl-filename-mktemp [pattern folder extension])
Value fFilenameMktemp(Engine& engine, const Value* a, int n, void*)
{
    std::wstring pattern;
    std::wstring folder;
    std::wstring extension;
    const bool hasPattern = optionalText(a, n, 0, pattern);
    const bool hasFolder = optionalText(a, n, 1, folder);
    const bool hasExtension = optionalText(a, n, 2, extension);
    CKrAPI2* api = systemApi(engine, "VL-FILENAME-MKTEMP");
    // The lambda captures by reference, which works because filledText calls it before this
    // function returns.
    return filledText([&](wchar_t* buffer, int size) {
        return api->MakeTempFileNameW(hasPattern ? pattern.c_str() : nullptr, hasFolder ? folder.c_str() : nullptr,
                                      hasExtension ? extension.c_str() : nullptr, buffer, size);
    });
}

// (xdsize list): the size of an extended-data list.
Value fXdsize(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "XDSIZE");
    // The records are made for this one measurement. They belong to this function and are released
    // whatever the code says.
    hvt_resbufW* records = KrLispDataRecords(api, a[0]);
    int size = 0;
    const int code = api->GetXDataSizeW(records, &size);
    api->ReleaseResBufChainW(records);
    return code == 5100 ? Value::integer(size) : Value();
}

// (arxload application [onfailure]) and (arxunload application
// [onfailure]): the program's add-in manager loads the application into
// the engine's document, or unloads it (the manager says why a file does
// not load). The application's name on success; on failure onfailure when
// it is given, else an error.
struct ApplicationRequest
{
    // Used for the text of the errors, while load chooses the call to make.
    const char* function;
    bool load;
};
// These two are handed to the engine as data pointers at registration, so they need static
// storage; fApplication only reads them.
const ApplicationRequest kApplicationLoad{"ARXLOAD", true};
const ApplicationRequest kApplicationUnload{"ARXUNLOAD", false};

Value fApplication(Engine& engine, const Value* a, int n, void* data)
{
    const auto* request = static_cast<const ApplicationRequest*>(data);
    CKrAPI2* api = systemApi(engine, request->function);
    const std::wstring name = wideArg(a[0]);
    const int code = request->load ? api->LoadApplicationW(name.c_str()) : api->UnloadApplicationW(name.c_str());
    if (code == 5100)
        return a[0];
    // Tests the number of arguments and not the value, so an explicit nil is returned as nil and
    // prevents the error.
    if (n > 1)
        return a[1];
    raise(QStringLiteral("%1 failed").arg(QLatin1String(request->function)));
}

// --- DCL dialogs: the current dialog is the engine's active one ----------
void* activeDialog(Engine& engine, const char* function)
{
    // The dialog functions of LISP name no dialog, so the engine's current one is used. Without
    // one this raises an error, which keeps a null dialog from reaching the interface.
    void* dialog = static_cast<CKrLISPImpl*>(engine.userData)->GetActiveDialog();
    if (!dialog)
        raise(QStringLiteral("%1: no dialog").arg(QLatin1String(function)));
    return dialog;
}

// The definition files that LISP loaded, by the DCL library's id, with
// their full paths: the actions written in a file ("action = …" of its
// tiles) run only when the program's load check lets the file in, as a
// LISP file.
std::map<int, QString>& dialogFiles()
{
    // One map for the whole process, created at first use. The key is the id that LoadDialogW
    // handed out, which is also what new_dialog receives.
    static std::map<int, QString> files;
    return files;
}

Value fLoadDialog(Engine& engine, const Value* a, int, void*)
{
    const QString name = stringArg(a[0]);
    const std::wstring file = name.toStdWString();
    int id = -1;
    // Failure is reported as -1 and not as nil, so LISP code must test for a negative id.
    if (systemApi(engine, "LOAD_DIALOG")->LoadDialogW(file.c_str(), &id) != 5100)
        return Value::integer(-1);
    // The path is made absolute now, because a later change of the current folder would make a
    // relative name point to another file when the load check runs.
    dialogFiles()[id] = QFileInfo(name).absoluteFilePath();
    return Value::integer(id);
}

Value fUnloadDialog(Engine& engine, const Value* a, int, void*)
{
    const int id = intArg(a[0]);
    systemApi(engine, "UNLOAD_DIALOG")->UnloadDialog(id);
    // From here on the id has no path, so fileActionsAllowed refuses the written actions of a
    // dialog that is still open from this file.
    dialogFiles().erase(id);
    return Value();
}

// The actions of a dialog that LISP opened, while it is open: the engine
// they run in, the dialog's file, the default action of new_dialog and the
// tiles' actions of action_tile by key.
struct DialogActions
{
    // Plain pointer, not owned. KrForgetTileActions has to drop the entry before this engine goes
    // away.
    CKrLISPImpl* lisp = nullptr;
    // The definition id given to new_dialog, used to find the path in dialogFiles.
    int file = 0;
    // Empty means that no default was given.
    QString defaultAction;
    std::map<std::wstring, QString> tiles;
    // Set with the first message, so that a user who clicks many tiles sees the reason once per
    // dialog.
    bool refusalTold = false;
};
using OpenDialogs = std::map<void*, DialogActions>;
OpenDialogs& openDialogs()
{
    // Keyed by the dialog handle. An entry is what marks a dialog as opened by LISP; runTileAction
    // ignores handles that have none.
    static OpenDialogs dialogs;
    return dialogs;
}

void forgetDialogs(const std::function<bool(const OpenDialogs::value_type&)>& which)
{
    OpenDialogs& dialogs = openDialogs();
    // Takes the next position from erase when an entry goes, since the iterator of a removed map
    // entry can no longer be advanced.
    for (auto it = dialogs.begin(); it != dialogs.end();)
        it = which(*it) ? dialogs.erase(it) : std::next(it);
}

// Whether the actions written in the dialog's file may run; the first
// refusal for the dialog says why in the history.
bool fileActionsAllowed(DialogActions& dialog)
{
    // An id without an entry gives an empty path, which is refused without asking the kernel.
    const auto file = dialogFiles().find(dialog.file);
    const QString path = file != dialogFiles().end() ? file->second : QString();
    CKrLISPKernel* kernel = dialog.lisp->kernel();
    CKrString why;
    // All three conditions are needed, so a missing kernel refuses as well and does not let the
    // file through.
    if (!path.isEmpty() && kernel && kernel->CanLoad(path.toStdWString().c_str(), &why))
        return true;
    if (!dialog.refusalTold) {
        dialog.refusalTold = true;
        dialog.lisp->engine().host().print(
            path.isEmpty()
                ? QStringLiteral("; The actions of the dialog's file are not run: LISP did not load that file.\n")
                : QStringLiteral("; The actions written in %1 are not run: the file is not in a trusted folder "
                                 "(TRUSTEDPATHS; SECURELOAD decides about other folders).\n")
                      .arg(path));
    }
    return false;
}

QString tileAttribute(CKrAPI2* api, void* dialog, const wchar_t* key, const wchar_t* name)
{
    const Value text = filledText([&](wchar_t* buffer, int size) {
        const int code = api->GetAttrW(dialog, key, name, buffer, size);
        // A value that filled the buffer may have been cut: ask again.
        return code == 5100 && int(std::wcslen(buffer)) >= size - 1 ? -5001 : code;
    });
    // An attribute that could not be read comes back as empty text, the same as one that is not
    // set.
    return text.type() == Type::Str ? text.as<StrObj>()->text : QString();
}

// What happens when the user acts on a tile of a dialog that LISP opened:
// the tile's action of action_tile, else the action written in the file
// (when its file may run it), else the dialog's default action; the
// expression runs in the dialog's engine with $KEY, $VALUE, $REASON, $X and
// $Y set (an error in it is reported as any top-level error is). A tile
// with none of them ends the dialog when it is "accept" (1) or "cancel" (0).
void runTileAction(hvt_callback_packetW* packet)
{
    if (!packet)
        return;
    // The interface knows this one callback for all dialogs and tiles, so the packet's dialog
    // handle is what leads back to the right engine and actions.
    const auto found = openDialogs().find(packet->dialog);
    if (found == openDialogs().end())
        return;
    DialogActions& dialog = found->second;
    CKrLISPImpl* lisp = dialog.lisp;
    CKrAPI2* api = lisp->api();
    if (!api)
        return;
    wchar_t key[256] = {};
    if (api->GetTileKeyW(packet->tile, key, 256) != 5100)
        return;
    // Copies: the expression may end this dialog or all of them.
    QString expression;
    // An action set by action_tile wins over the one written in the file, and it does not go
    // through the file's load check because running LISP code supplied it.
    const auto tile = dialog.tiles.find(key);
    if (tile != dialog.tiles.end()) {
        expression = tile->second;
    } else {
        // A written action that may not run is not replaced by the default.
        const QString written = tileAttribute(api, packet->dialog, key, L"action");
        if (!written.isEmpty()) {
            if (fileActionsAllowed(dialog))
                expression = written;
        } else {
            expression = dialog.defaultAction;
        }
    }
    // Also reached when a written action was refused, so "accept" and "cancel" tiles still close
    // such a dialog and the user is not locked in it.
    if (expression.isEmpty()) {
        const std::wstring name(key);
        if (name == L"accept" || name == L"cancel")
            api->DoneDialog(packet->dialog, name == L"accept" ? 1 : 0);
        return;
    }
    Engine& engine = lisp->engine();
    // The variables are set right before the evaluation because they are globals of the engine: a
    // callback from another dialog in the same engine sets them anew.
    engine.setGlobal(QStringLiteral("$KEY"), makeString(QString::fromWCharArray(key)));
    engine.setGlobal(QStringLiteral("$VALUE"),
                     makeString(packet->value ? QString::fromWCharArray(packet->value) : QString()));
    engine.setGlobal(QStringLiteral("$REASON"), Value::integer(packet->reason));
    engine.setGlobal(QStringLiteral("$X"), Value::integer(packet->x));
    engine.setGlobal(QStringLiteral("$Y"), Value::integer(packet->y));
    // Comes last, and nothing of the dialog's entry is used afterwards, since the expression may
    // call term_dialog and so remove that entry.
    engine.evaluateText(expression);
}

// (new_dialog name id [action [(x y)]])
Value fNewDialog(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = systemApi(engine, "NEW_DIALOG");
    const std::wstring name = wideArg(a[0]);
    const int file = intArg(a[1]);
    const QString defaultAction = n > 2 && !a[2].isNil() ? stringArg(a[2]) : QString();
    hvt_dialog dialog = nullptr;
    int code;
    // Only a list counts as a position; with nil or another value the dialog is opened without
    // one.
    if (n > 3 && a[3].type() == Type::Cons)
        code = api->NewPositionedDialogW(name.c_str(), file, runTileAction, intArg(car(a[3])), intArg(car(cdr(a[3]))),
                                         &dialog);
    else
        code = api->NewDialogW(name.c_str(), file, runTileAction, &dialog);
    if (code != 5100)
        return Value();
    // The entry is made only once the dialog exists, so a failed call leaves nothing behind.
    DialogActions& actions = openDialogs()[dialog];
    // Clears an entry left under the same handle, otherwise tile actions of an earlier dialog
    // could run in this one.
    actions = DialogActions();
    actions.lisp = static_cast<CKrLISPImpl*>(engine.userData);
    actions.file = file;
    actions.defaultAction = defaultAction;
    return engine.t();
}

// (action_tile key expression)
Value fActionTile(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "ACTION_TILE");
    void* dialog = activeDialog(engine, "ACTION_TILE");
    const std::wstring key = wideArg(a[0]);
    const QString expression = stringArg(a[1]);
    // The tile is connected first and the expression stored only on success, so a failed call
    // leaves an earlier expression for that key in place.
    if (api->ActionTileW(dialog, key.c_str(), runTileAction) != 5100)
        return Value();
    DialogActions& actions = openDialogs()[dialog];
    // Set here as well, because the lookup creates an entry if there is none, and runTileAction
    // uses this pointer without a test.
    actions.lisp = static_cast<CKrLISPImpl*>(engine.userData);
    // A second call for the same key replaces the expression, it does not add one.
    actions.tiles[key] = expression;
    return engine.t();
}

Value fStartDialog(Engine& engine, const Value*, int, void*)
{
    int status = 0;
    void* dialog = activeDialog(engine, "START_DIALOG");
    // User acts during this call come back through runTileAction, which needs the entry, so it may
    // be removed only after the call has returned.
    const int code = systemApi(engine, "START_DIALOG")->StartDialog(dialog, &status);
    // The dialog is gone, and its actions with it.
    openDialogs().erase(dialog);
    return code == 5100 ? Value::integer(status) : Value();
}

Value fDoneDialog(Engine& engine, const Value* a, int n, void*)
{
    int x = 0;
    int y = 0;
    // Without a status, or with nil, the dialog ends with 0, the same number that an unhandled
    // "cancel" tile gives.
    const int status = n > 0 && !a[0].isNil() ? intArg(a[0]) : 0;
    if (systemApi(engine, "DONE_DIALOG")->DonePositionedDialog(activeDialog(engine, "DONE_DIALOG"), status, &x, &y) !=
        5100)
        return Value();
    // The result is the dialog's position as (x y), the form that new_dialog takes as its fourth
    // argument.
    ListBuilder position;
    position.add(Value::integer(x));
    position.add(Value::integer(y));
    return position.take();
}

Value fTermDialog(Engine& engine, const Value*, int, void*)
{
    // The C interface tells the engine, which forgets the tiles' actions.
    systemApi(engine, "TERM_DIALOG")->TermDialog();
    return Value();
}

Value fGetTile(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "GET_TILE");
    void* dialog = activeDialog(engine, "GET_TILE");
    const std::wstring key = wideArg(a[0]);
    return filledText([&](wchar_t* buffer, int size) {
        const int code = api->GetTileW(dialog, key.c_str(), buffer, size);
        // A value that filled the buffer may have been cut: ask again.
        return code == 5100 && std::wstring(buffer).size() + 1 >= std::size_t(size) ? -5001 : code;
    });
}

Value fSetTile(Engine& engine, const Value* a, int, void*)
{
    const std::wstring key = wideArg(a[0]);
    const std::wstring value = wideArg(a[1]);
    const int code = systemApi(engine, "SET_TILE")->SetTileW(activeDialog(engine, "SET_TILE"), key.c_str(), value.c_str());
    // Returns the new value, and nil when the interface refused it.
    return code == 5100 ? a[1] : Value();
}

Value fModeTile(Engine& engine, const Value* a, int, void*)
{
    const std::wstring key = wideArg(a[0]);
    // The result code is not looked at; the call gives nil either way.
    systemApi(engine, "MODE_TILE")->ModeTileW(activeDialog(engine, "MODE_TILE"), key.c_str(), short(intArg(a[1])));
    return Value();
}

Value fGetAttr(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = systemApi(engine, "GET_ATTR");
    void* dialog = activeDialog(engine, "GET_ATTR");
    const std::wstring key = wideArg(a[0]);
    const std::wstring attribute = wideArg(a[1]);
    return filledText([&](wchar_t* buffer, int size) {
        return api->GetAttrW(dialog, key.c_str(), attribute.c_str(), buffer, size);
    });
}

Value fStartList(Engine& engine, const Value* a, int n, void*)
{
    const std::wstring key = wideArg(a[0]);
    // The operation is 3 and the index 0 when they are nil or left out. Both are narrowed to short
    // for the interface.
    const short operation = short(n > 1 && !a[1].isNil() ? intArg(a[1]) : 3);
    const short index = short(n > 2 && !a[2].isNil() ? intArg(a[2]) : 0);
    const int code = systemApi(engine, "START_LIST")
                         ->StartListW(activeDialog(engine, "START_LIST"), key.c_str(), operation, index);
    return code == 5100 ? a[0] : Value();
}

// Names neither dialog nor tile: the item goes to the list that START_LIST opened in the
// interface, so the call belongs between START_LIST and END_LIST.
Value fAddList(Engine& engine, const Value* a, int, void*)
{
    const std::wstring item = wideArg(a[0]);
    return systemApi(engine, "ADD_LIST")->AddListW(item.c_str()) == 5100 ? a[0] : Value();
}

Value fEndList(Engine& engine, const Value*, int, void*)
{
    systemApi(engine, "END_LIST")->EndList();
    return Value();
}

Value fDimTile(Engine& engine, const Value* a, int, void* data)
{
    // Only whether the pointer is null matters: DIMX_TILE is registered with one and DIMY_TILE
    // without.
    const bool width = data != nullptr;
    const std::wstring key = wideArg(a[0]);
    short x = 0;
    short y = 0;
    if (systemApi(engine, "DIMX_TILE")->DimensionsTileW(activeDialog(engine, "DIMX_TILE"), key.c_str(), &x, &y) != 5100)
        return Value();
    return Value::integer(width ? x : y);
}

// Opens the image that the fill, vector and slide calls draw into. Those name no tile themselves,
// so they must follow this call and come before END_IMAGE.
Value fStartImage(Engine& engine, const Value* a, int, void*)
{
    const std::wstring key = wideArg(a[0]);
    const int code = systemApi(engine, "START_IMAGE")->StartImageW(activeDialog(engine, "START_IMAGE"), key.c_str());
    return code == 5100 ? a[0] : Value();
}

// Returns its last argument, the colour, whatever the interface answers; the last two numbers are
// narrowed to short.
Value fFillImage(Engine& engine, const Value* a, int, void*)
{
    systemApi(engine, "FILL_IMAGE")
        ->FillImage(intArg(a[0]), intArg(a[1]), intArg(a[2]), short(intArg(a[3])), short(intArg(a[4])));
    return a[4];
}

Value fVectorImage(Engine& engine, const Value* a, int, void*)
{
    systemApi(engine, "VECTOR_IMAGE")
        ->VectorImage(intArg(a[0]), intArg(a[1]), intArg(a[2]), short(intArg(a[3])), short(intArg(a[4])));
    return a[4];
}

// Here the last argument is the slide's name, so that is what comes back, and all four numbers are
// narrowed to short.
Value fSlideImage(Engine& engine, const Value* a, int, void*)
{
    const std::wstring name = wideArg(a[4]);
    systemApi(engine, "SLIDE_IMAGE")
        ->SlideImageW(short(intArg(a[0])), short(intArg(a[1])), short(intArg(a[2])), short(intArg(a[3])), name.c_str());
    return a[4];
}

Value fEndImage(Engine& engine, const Value*, int, void*)
{
    systemApi(engine, "END_IMAGE")->EndImage();
    return Value();
}

// Only its address is used, as a data pointer that is not null; the number is not read.
int kWidthMarker = 1;

// Named objects are needed because the engine keeps a pointer for each built-in, and an enum value
// by itself has no address.
const PathPart kDirectory = PathPart::Directory;
const PathPart kBase = PathPart::Base;
const PathPart kExtension = PathPart::Extension;

} // namespace krlispsystem_detail

// Removes the entries of this engine and leaves those of others. It may run while a tile's
// expression is being evaluated, which is why runTileAction works on a copy of the text. Later
// callbacks for the removed dialogs find no entry and do nothing.
void KrForgetTileActions(CKrLISPImpl* lisp)
{
    using krlispsystem_detail::OpenDialogs;
    // Exceptions end here, so callers that are closing down an engine can call this without
    // handling any.
    try {
        krlispsystem_detail::forgetDialogs(
            [lisp](const OpenDialogs::value_type& entry) { return entry.second.lisp == lisp; });
    } catch (...) {
    }
}

// The argument limits matter to the functions: they read the required arguments without testing n,
// and test n only for the optional ones.
void KrRegisterSystemBuiltins(krlisp::Engine& engine)
{
    using namespace krlispsystem_detail;
    engine.defineBuiltin(QStringLiteral("GETENV"), fGetenv, 1, 1);
    engine.defineBuiltin(QStringLiteral("SETENV"), fSetenv, 2, 2);
    engine.defineBuiltin(QStringLiteral("GETCFG"), fGetcfg, 1, 1);
    engine.defineBuiltin(QStringLiteral("SETCFG"), fSetcfg, 2, 2);
    engine.defineBuiltin(QStringLiteral("VL-REGISTRY-READ"), fRegistryRead, 1, 2);
    engine.defineBuiltin(QStringLiteral("VL-REGISTRY-WRITE"), fRegistryWrite, 1, 3);
    engine.defineBuiltin(QStringLiteral("VL-REGISTRY-DELETE"), fRegistryDelete, 1, 2);
    engine.defineBuiltin(QStringLiteral("VL-REGISTRY-DESCENDENTS"), fRegistryDescendents, 1, 2);
    engine.defineBuiltin(QStringLiteral("VL-FILE-DELETE"), fFileDelete, 1, 1);
    engine.defineBuiltin(QStringLiteral("VL-FILE-COPY"), fFileCopy, 2, 3);
    engine.defineBuiltin(QStringLiteral("VL-FILE-RENAME"), fFileRename, 2, 2);
    engine.defineBuiltin(QStringLiteral("VL-FILE-SIZE"), fFileSize, 1, 1);
    engine.defineBuiltin(QStringLiteral("VL-FILE-SYSTIME"), fFileSystime, 1, 1);
    engine.defineBuiltin(QStringLiteral("VL-FILE-DIRECTORY-P"), fFileDirectoryP, 1, 1);
    engine.defineBuiltin(QStringLiteral("VL-DIRECTORY-FILES"), fDirectoryFiles, 0, 3);
    // One function serves three names, each with its own data pointer. The cast only fits the
    // parameter type, as fFilenamePart reads the value through a const pointer.
    engine.defineBuiltin(QStringLiteral("VL-FILENAME-DIRECTORY"), fFilenamePart, 1, 1, const_cast<PathPart*>(&kDirectory));
    engine.defineBuiltin(QStringLiteral("VL-FILENAME-BASE"), fFilenamePart, 1, 1, const_cast<PathPart*>(&kBase));
    engine.defineBuiltin(QStringLiteral("VL-FILENAME-EXTENSION"), fFilenamePart, 1, 1, const_cast<PathPart*>(&kExtension));
    engine.defineBuiltin(QStringLiteral("VL-FILENAME-MKTEMP"), fFilenameMktemp, 0, 3);
    engine.defineBuiltin(QStringLiteral("XDSIZE"), fXdsize, 1, 1);
    engine.defineBuiltin(QStringLiteral("ARXLOAD"), fApplication, 1, 2, const_cast<ApplicationRequest*>(&kApplicationLoad));
    engine.defineBuiltin(QStringLiteral("ARXUNLOAD"), fApplication, 1, 2,
                         const_cast<ApplicationRequest*>(&kApplicationUnload));
    engine.defineBuiltin(QStringLiteral("LOAD_DIALOG"), fLoadDialog, 1, 1);
    engine.defineBuiltin(QStringLiteral("UNLOAD_DIALOG"), fUnloadDialog, 1, 1);
    engine.defineBuiltin(QStringLiteral("NEW_DIALOG"), fNewDialog, 2, 4);
    engine.defineBuiltin(QStringLiteral("START_DIALOG"), fStartDialog, 0, 0);
    engine.defineBuiltin(QStringLiteral("DONE_DIALOG"), fDoneDialog, 0, 1);
    engine.defineBuiltin(QStringLiteral("TERM_DIALOG"), fTermDialog, 0, 0);
    engine.defineBuiltin(QStringLiteral("ACTION_TILE"), fActionTile, 2, 2);
    engine.defineBuiltin(QStringLiteral("GET_TILE"), fGetTile, 1, 1);
    engine.defineBuiltin(QStringLiteral("SET_TILE"), fSetTile, 2, 2);
    engine.defineBuiltin(QStringLiteral("MODE_TILE"), fModeTile, 2, 2);
    engine.defineBuiltin(QStringLiteral("GET_ATTR"), fGetAttr, 2, 2);
    engine.defineBuiltin(QStringLiteral("START_LIST"), fStartList, 1, 3);
    engine.defineBuiltin(QStringLiteral("ADD_LIST"), fAddList, 1, 1);
    engine.defineBuiltin(QStringLiteral("END_LIST"), fEndList, 0, 0);
    // The marker makes fDimTile return the width; the line for DIMY_TILE passes no data and so
    // gets the height.
    engine.defineBuiltin(QStringLiteral("DIMX_TILE"), fDimTile, 1, 1, &kWidthMarker);
    engine.defineBuiltin(QStringLiteral("DIMY_TILE"), fDimTile, 1, 1);
    engine.defineBuiltin(QStringLiteral("START_IMAGE"), fStartImage, 1, 1);
    engine.defineBuiltin(QStringLiteral("FILL_IMAGE"), fFillImage, 5, 5);
    engine.defineBuiltin(QStringLiteral("VECTOR_IMAGE"), fVectorImage, 5, 5);
    engine.defineBuiltin(QStringLiteral("SLIDE_IMAGE"), fSlideImage, 5, 5);
    engine.defineBuiltin(QStringLiteral("END_IMAGE"), fEndImage, 0, 0);
}
