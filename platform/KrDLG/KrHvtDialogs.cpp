/*
 * Forwards dialog operations to the dlg_ functions while keeping each host to its own files and
 * dialogs. LoadDialog records file ids, the NewDialog group accepts only those ids and records the
 * handles it gets, and the operations that forward a dialog handle first check it with owns.
 * Refusals give -5001, and 5100 is the result treated as success. List and image calls without a
 * handle go straight through, so their check lies in StartList and StartImage, which are called
 * first. Null text is replaced by empty text on the way.
 */
#include "KrHvtDialogs.h"
#include "KrDCL.h"
#include <atomic>
#include <string>

namespace {
// The first host gets 1. The counter is atomic, so hosts made on different threads still get
// different numbers.
int krNextDialogsSerial()
{
    static std::atomic<int> serial{0};
    return ++serial;
}

// The DCL library takes no null text: a null one is the empty text.
const wchar_t* krText(const wchar_t* text)
{
    return text ? text : L"";
}
} // namespace

CHvtDialogs* CreateHvtDialogs()
{
    return new CHvtDialogsHost;
}

void DeleteHvtDialogs(CHvtDialogs* dialogs)
{
    // The destructor is virtual, so deleting through the base also unloads the files of a
    // CHvtDialogsHost.
    delete dialogs;
}

CHvtDialogsHost::CHvtDialogsHost() : serial(krNextDialogsSerial()) {}

CHvtDialogsHost::~CHvtDialogsHost()
{
    // Calls the library directly, because UnloadDialog erases from m_files and would upset this
    // loop.
    for (const int file : m_files)
        dlg_unload_dialog(file);
}

// The pointer is stored but not owned: the destructor does not delete it. The same holds for the
// API and image library pointers.
void CHvtDialogsHost::SetDocument(CKrDocument* value)
{
    document = value;
    calls.push_back(value ? "document" : "document null");
}

void CHvtDialogsHost::SetEngineValue(std::intptr_t value)
{
    engineValue = value;
    // The value is logged even when it is 0, as "engine 0"; there is no separate null entry as for
    // the pointers.
    calls.push_back("engine " + std::to_string(value));
}

void CHvtDialogsHost::SetAPI(CKrAPI2* value)
{
    api = value;
    calls.push_back(value ? "api" : "api null");
}

void CHvtDialogsHost::SetImageLibraries(CKrImages* value)
{
    images = value;
    calls.push_back(value ? "images" : "images null");
}

bool CHvtDialogsHost::owns(hvt_dialog dialog) const
{
    return dialog && m_dialogs.count(dialog) != 0;
}

// Records a new handle and passes the result on unchanged, so the callers can return it directly.
// A failed call or a null handle leaves m_dialogs as it was.
int CHvtDialogsHost::made(int result, hvt_dialog* dialog)
{
    if (result == 5100 && dialog && *dialog)
        m_dialogs.insert(*dialog);
    return result;
}

int CHvtDialogsHost::LoadDialog(const wchar_t* file, int* id)
{
    // The id goes into a local first, so the file is recorded, and later unloaded, even when the
    // caller passes no place for the id.
    int loaded = 0;
    const int result = dlg_load_dialog(krText(file), &loaded);
    if (result == 5100) {
        m_files.insert(loaded);
        if (id)
            *id = loaded;
    }
    return result;
}

int CHvtDialogsHost::UnloadDialog(int id)
{
    if (!m_files.count(id))
        return -5001;
    const int result = dlg_unload_dialog(id);
    // A file that could not be unloaded stays recorded, and the destructor tries it again.
    if (result == 5100)
        m_files.erase(id);
    return result;
}

int CHvtDialogsHost::NewDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog)
{
    // Without a place for the handle the new dialog could not be recorded, and later operations
    // would refuse it, so none is made.
    if (!m_files.count(file) || !dialog)
        return -5001;
    return made(dlg_new_dialogA(krText(name), file, callback, dialog), dialog);
}

int CHvtDialogsHost::NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog)
{
    if (!m_files.count(file) || !dialog)
        return -5001;
    return made(dlg_new_dialogW(krText(name), file, callback, dialog), dialog);
}

int CHvtDialogsHost::NewPositionedDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, int x, int y,
                                          hvt_dialog* dialog)
{
    if (!m_files.count(file) || !dialog)
        return -5001;
    return made(dlg_new_positioned_dialogA(krText(name), file, callback, x, y, dialog), dialog);
}

int CHvtDialogsHost::NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y,
                                          hvt_dialog* dialog)
{
    if (!m_files.count(file) || !dialog)
        return -5001;
    return made(dlg_new_positioned_dialogW(krText(name), file, callback, x, y, dialog), dialog);
}

// The handle stays recorded while the dialog runs, because its callbacks reach SetTile, DoneDialog
// and the others through this host. It is forgotten only after a successful run; a dialog that
// failed to start can still be used.
int CHvtDialogsHost::StartDialog(hvt_dialog dialog, int* status)
{
    if (!owns(dialog))
        return -5001;
    const int result = dlg_start_dialog(dialog, status);
    // A started dialog is closed when it returns.
    if (result == 5100)
        m_dialogs.erase(dialog);
    return result;
}

int CHvtDialogsHost::DoneDialog(hvt_dialog dialog, int status)
{
    // The handle is not erased here: StartDialog does that when the run returns.
    return owns(dialog) ? dlg_done_dialog(dialog, status) : -5001;
}

int CHvtDialogsHost::DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y)
{
    return owns(dialog) ? dlg_done_positioned_dialog(dialog, status, x, y) : -5001;
}

// Forgets this host's dialogs whatever the library answers, so their handles are refused from here
// on. m_files is kept, and the destructor still unloads those files.
int CHvtDialogsHost::TermDialog()
{
    m_dialogs.clear();
    return dlg_term_dialog();
}

int CHvtDialogsHost::ActionTileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA callback)
{
    return owns(dialog) ? dlg_action_tileA(dialog, krText(key), callback) : -5001;
}

int CHvtDialogsHost::ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback)
{
    return owns(dialog) ? dlg_action_tileW(dialog, krText(key), callback) : -5001;
}

int CHvtDialogsHost::SetTile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value)
{
    return owns(dialog) ? dlg_set_tile(dialog, krText(key), krText(value)) : -5001;
}

int CHvtDialogsHost::GetTile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length)
{
    // Emptied before the ownership check, so that a refused call also leaves a terminated text. A
    // length of 0 writes nothing.
    if (buffer && length > 0)
        buffer[0] = L'\0';
    return owns(dialog) ? dlg_get_tile(dialog, krText(key), buffer, length) : -5001;
}

int CHvtDialogsHost::ClientDataTile(hvt_dialog dialog, const wchar_t* key, void* data)
{
    return owns(dialog) ? dlg_client_data_tile(dialog, krText(key), data) : -5001;
}

int CHvtDialogsHost::ModeTile(hvt_dialog dialog, const wchar_t* key, short mode)
{
    return owns(dialog) ? dlg_mode_tile(dialog, krText(key), mode) : -5001;
}

int CHvtDialogsHost::DimensionsTile(hvt_dialog dialog, const wchar_t* key, short* width, short* height)
{
    return owns(dialog) ? dlg_dimensions_tile(dialog, krText(key), width, height) : -5001;
}

int CHvtDialogsHost::Operation22(hvt_dialog, const wchar_t*, short)
{
    return -5001;
}

int CHvtDialogsHost::StartList(hvt_dialog dialog, const wchar_t* key, short operation, short index)
{
    return owns(dialog) ? dlg_start_list(dialog, krText(key), operation, index) : -5001;
}

// Takes no dialog, so the item goes to the list opened by StartList. The order is StartList,
// AddList for each item, then EndList.
int CHvtDialogsHost::AddList(const wchar_t* item)
{
    return dlg_add_list(krText(item));
}

int CHvtDialogsHost::Operation25(hvt_dialog, wchar_t* buffer, int length)
{
    if (buffer && length > 0)
        buffer[0] = L'\0';
    return -5001;
}

int CHvtDialogsHost::EndList()
{
    return dlg_end_list();
}

int CHvtDialogsHost::Operation27(hvt_dialog, const wchar_t*, const wchar_t*)
{
    return -5001;
}

int CHvtDialogsHost::Operation28(hvt_dialog, const wchar_t*, const wchar_t*)
{
    return -5001;
}

int CHvtDialogsHost::Operation29(hvt_dialog, const wchar_t*, void*, void*, void*, void*, void*)
{
    return -5001;
}

int CHvtDialogsHost::Operation30(hvt_dialog, const wchar_t*, short, int, int, int, int)
{
    return -5001;
}

int CHvtDialogsHost::StartImage(hvt_dialog dialog, const wchar_t* key)
{
    return owns(dialog) ? dlg_start_image(dialog, krText(key)) : -5001;
}

int CHvtDialogsHost::Operation32(hvt_dialog)
{
    return -5001;
}

// Draws into the image opened by StartImage; like the other drawing calls it has no handle to
// check.
int CHvtDialogsHost::FillImage(int x, int y, int width, short height, short color)
{
    return dlg_fill_image(x, y, width, height, color);
}

int CHvtDialogsHost::VectorImage(int x1, int y1, int x2, short y2, short color)
{
    return dlg_vector_image(x1, y1, x2, y2, color);
}

int CHvtDialogsHost::SlideImage(short x, short y, short width, short height, const wchar_t* name)
{
    return dlg_slide_image(x, y, width, height, krText(name));
}

int CHvtDialogsHost::Operation36(short, short, short, short, const wchar_t*)
{
    return -5001;
}

int CHvtDialogsHost::Operation37(short, short, short, short, const wchar_t*)
{
    return -5001;
}

int CHvtDialogsHost::Operation38(short, short, short, short, const wchar_t*)
{
    return -5001;
}

int CHvtDialogsHost::Operation39(short, short, short, short, const wchar_t*, const wchar_t*)
{
    return -5001;
}
