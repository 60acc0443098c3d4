#pragma once
// The DCL dialog functions of the C interface (stand-in, see README.md):
// dialog files, dialogs, tiles, lists and images. Each answers 5100 on
// success and -5001 otherwise; texts are wide (the interface's wchar_t).
#include "KrAPIDialogPackets.h"
#include "KrAPITypes.h"
#include <functional>
#include <string>
#include <vector>

// Reads a definition file: a regular file of at most 1 MB, blocks nested
// at most 64 deep, at most 1000 dialogs of at most 2000 tiles each. A file
// beyond these, or one that does not read, is refused (-5001) and
// KrDCLLoadError says why.
int dlg_load_dialog(const wchar_t* file, int* id);
int dlg_unload_dialog(int id);
int dlg_new_dialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog);
int dlg_new_dialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog);
int dlg_new_positioned_dialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, int x, int y,
                               hvt_dialog* dialog);
int dlg_new_positioned_dialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y,
                               hvt_dialog* dialog);
// Runs the dialog through the runner (KrDCLSetRunner) until it is done;
// without a runner, or for a dialog already done, it answers at once. The
// status is the one dlg_done_dialog gave (0 without one, and when
// dlg_term_dialog ended the dialog), and the dialog is gone. -5001 for an
// unknown dialog or one already running.
int dlg_start_dialog(hvt_dialog dialog, int* status);
int dlg_done_dialog(hvt_dialog dialog, int status);
int dlg_done_positioned_dialog(hvt_dialog dialog, int status, int* x, int* y);
// Ends every dialog.
int dlg_term_dialog();
// operation 1 changes the item at index, 2 appends, 3 (and others) starts
// a new list.
int dlg_start_list(hvt_dialog dialog, const wchar_t* key, short operation, short index);
int dlg_add_list(const wchar_t* item);
int dlg_get_list_string(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length, int index);
int dlg_end_list();
int dlg_get_attr(hvt_dialog dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* buffer, int length);
int dlg_get_attr_string(hvt_tile tile, const wchar_t* attribute, wchar_t* buffer, int length);
int dlg_get_tile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length);
int dlg_set_tile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value);
int dlg_action_tileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA callback);
int dlg_action_tileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback);
int dlg_mode_tile(hvt_dialog dialog, const wchar_t* key, short mode);
int dlg_dimensions_tile(hvt_dialog dialog, const wchar_t* key, short* width, short* height);
int dlg_start_image(hvt_dialog dialog, const wchar_t* key);
int dlg_fill_image(int x, int y, int width, short height, short color);
int dlg_slide_image(short x, short y, short width, short height, const wchar_t* name);
int dlg_vector_image(int x1, int y1, int x2, short y2, short color);
int dlg_end_image();
int dlg_client_data_tile(hvt_dialog dialog, const wchar_t* key, void* data);
int dlg_get_tile_key(hvt_tile tile, wchar_t* buffer, int length);
int dlg_client_data_tileS(hvt_dialog dialog, const wchar_t* key, const wchar_t* data);

// Why the last dlg_load_dialog was refused ("unterminated string on line
// 3", …); empty after a load that succeeded.
std::wstring KrDCLLoadError();

// --- running dialogs ---------------------------------------------------------
// Shows a started dialog and hands the user's actions on (KrDCLActivateTile);
// returns once the dialog is done (KrDCLDialogDone) or the user closed it.
using KrDCLRunner = std::function<void(hvt_dialog dialog)>;
// Installs the runner (an empty one: dialogs are not shown); answers the
// previous one.
KrDCLRunner KrDCLSetRunner(KrDCLRunner runner);
// The user acted on a tile of a running dialog: the tile takes the value
// (null: it keeps its own), then its action is called with a packet: the
// tile's callback, else the dialog's default callback. A tile without
// either ends the dialog when it is "accept" (status 1) or "cancel" (0).
// -5001 for a dialog that is not running, an unknown key, or a disabled
// tile (mode 1).
int KrDCLActivateTile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value, int reason, int x = 0,
                      int y = 0);
// Whether the dialog has been given its status (dlg_done_dialog) or is gone
// (dlg_term_dialog).
bool KrDCLDialogDone(hvt_dialog dialog);
// A dialog's label and its tiles in definition order (runners build the
// window from them); a tile's kind as defined ("edit_box", "button", …),
// an attribute by name (any case), its value and list.
std::wstring KrDCLDialogLabel(hvt_dialog dialog);
std::vector<hvt_tile> KrDCLTiles(hvt_dialog dialog);
std::wstring KrDCLTileKind(hvt_tile tile);
std::wstring KrDCLTileAttribute(hvt_tile tile, const wchar_t* name);
std::wstring KrDCLTileValue(hvt_tile tile);
std::vector<std::wstring> KrDCLTileList(hvt_tile tile);

// For tests: the tile of a dialog by key (null when none), the drawing
// operations recorded on a tile's image ("fill x y w h c", "vector …",
// "slide x y w h name"), its mode and client data, and how many dialogs
// are open.
hvt_tile KrDCLFindTile(hvt_dialog dialog, const wchar_t* key);
std::vector<std::string> KrDCLImageOperations(hvt_tile tile);
int KrDCLTileMode(hvt_tile tile);
void* KrDCLTileClientData(hvt_tile tile);
int KrDCLOpenDialogs();
