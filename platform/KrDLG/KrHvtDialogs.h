#pragma once
// Stand-in for the dialog library of the C interface: the dialog host that
// a C interface object makes when it is attached to a document and
// destroys when it is detached. Its first operations receive what the
// host works with, in this order of the table: the document, the value
// that the document's LISP engine offers for dialogs (0 without an
// engine), the interface object and its image libraries.
#include "KrAPITypes.h"
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CKrAPI2;
class CKrDocument;
class CKrImages;

class CHvtDialogs
{
public:
    virtual ~CHvtDialogs() = default;
    virtual void SetDocument(CKrDocument* document) = 0;
    virtual void SetEngineValue(std::intptr_t value) = 0;
    virtual void SetAPI(CKrAPI2* api) = 0;
    virtual void SetImageLibraries(CKrImages* images) = 0;
    // The host's operations 5 to 39, in the table's order: dialog files,
    // dialogs, tiles, lists and images, each answering a result code.
    virtual int LoadDialog(const wchar_t* file, int* id) = 0;
    virtual int UnloadDialog(int id) = 0;
    virtual int NewDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) = 0;
    virtual int NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) = 0;
    virtual int NewPositionedDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, int x, int y,
                                     hvt_dialog* dialog) = 0;
    virtual int NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y,
                                     hvt_dialog* dialog) = 0;
    virtual int StartDialog(hvt_dialog dialog, int* status) = 0;
    virtual int DoneDialog(hvt_dialog dialog, int status) = 0;
    virtual int DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) = 0;
    virtual int TermDialog() = 0;
    virtual int ActionTileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA callback) = 0;
    virtual int ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) = 0;
    virtual int SetTile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) = 0;
    virtual int GetTile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length) = 0;
    virtual int ClientDataTile(hvt_dialog dialog, const wchar_t* key, void* data) = 0;
    virtual int ModeTile(hvt_dialog dialog, const wchar_t* key, short mode) = 0;
    virtual int DimensionsTile(hvt_dialog dialog, const wchar_t* key, short* width, short* height) = 0;
    virtual int Operation22(hvt_dialog dialog, const wchar_t* key, short value) = 0;
    virtual int StartList(hvt_dialog dialog, const wchar_t* key, short operation, short index) = 0;
    virtual int AddList(const wchar_t* item) = 0;
    virtual int Operation25(hvt_dialog dialog, wchar_t* buffer, int length) = 0;
    virtual int EndList() = 0;
    virtual int Operation27(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) = 0;
    virtual int Operation28(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) = 0;
    virtual int Operation29(hvt_dialog dialog, const wchar_t* key, void* value, void* first, void* second,
                            void* third, void* fourth) = 0;
    virtual int Operation30(hvt_dialog dialog, const wchar_t* key, short value, int first, int second, int third,
                            int fourth) = 0;
    virtual int StartImage(hvt_dialog dialog, const wchar_t* key) = 0;
    virtual int Operation32(hvt_dialog dialog) = 0;
    virtual int FillImage(int x, int y, int width, short height, short color) = 0;
    virtual int VectorImage(int x1, int y1, int x2, short y2, short color) = 0;
    virtual int SlideImage(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int Operation36(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int Operation37(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int Operation38(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int Operation39(short x, short y, short width, short height, const wchar_t* first,
                            const wchar_t* second) = 0;
};

// A new host, or null when none can be made; DeleteHvtDialogs destroys it
// (null is nothing).
CHvtDialogs* CreateHvtDialogs();
void DeleteHvtDialogs(CHvtDialogs* dialogs);

// The stand-in's host: it serves its dialogs with the DCL dialog library
// of the C interface (dialog files, dialogs, tiles, lists and images, as
// the DCL operations do), and keeps what it was handed with a log of the
// hand-overs ("document", "engine <value>", "api", "images"; each handing
// over null is logged with " null") and a serial number per host made in
// the run. Its dialog files and dialogs are its own: a file id or a dialog
// handle that another host (or LISP) made is refused with -5001, and the
// files it loaded are unloaded when it goes. The operations without a DCL
// counterpart (22, 25, 27 to 30, 32, 36 to 39) are not offered: -5001 (25
// leaves an empty text in its buffer).
class CHvtDialogsHost : public CHvtDialogs
{
public:
    CHvtDialogsHost();
    ~CHvtDialogsHost() override;
    void SetDocument(CKrDocument* document) override;
    void SetEngineValue(std::intptr_t value) override;
    void SetAPI(CKrAPI2* api) override;
    void SetImageLibraries(CKrImages* images) override;
    int LoadDialog(const wchar_t* file, int* id) override;
    int UnloadDialog(int id) override;
    int NewDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) override;
    int NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) override;
    int NewPositionedDialogA(const wchar_t* name, int file, hvt_dialog_callbackA callback, int x, int y,
                             hvt_dialog* dialog) override;
    int NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y,
                             hvt_dialog* dialog) override;
    int StartDialog(hvt_dialog dialog, int* status) override;
    int DoneDialog(hvt_dialog dialog, int status) override;
    int DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) override;
    int TermDialog() override;
    int ActionTileA(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackA callback) override;
    int ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) override;
    int SetTile(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) override;
    int GetTile(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int length) override;
    int ClientDataTile(hvt_dialog dialog, const wchar_t* key, void* data) override;
    int ModeTile(hvt_dialog dialog, const wchar_t* key, short mode) override;
    int DimensionsTile(hvt_dialog dialog, const wchar_t* key, short* width, short* height) override;
    int Operation22(hvt_dialog dialog, const wchar_t* key, short value) override;
    int StartList(hvt_dialog dialog, const wchar_t* key, short operation, short index) override;
    int AddList(const wchar_t* item) override;
    int Operation25(hvt_dialog dialog, wchar_t* buffer, int length) override;
    int EndList() override;
    int Operation27(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) override;
    int Operation28(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) override;
    int Operation29(hvt_dialog dialog, const wchar_t* key, void* value, void* first, void* second, void* third,
                    void* fourth) override;
    int Operation30(hvt_dialog dialog, const wchar_t* key, short value, int first, int second, int third,
                    int fourth) override;
    int StartImage(hvt_dialog dialog, const wchar_t* key) override;
    int Operation32(hvt_dialog dialog) override;
    int FillImage(int x, int y, int width, short height, short color) override;
    int VectorImage(int x1, int y1, int x2, short y2, short color) override;
    int SlideImage(short x, short y, short width, short height, const wchar_t* name) override;
    int Operation36(short x, short y, short width, short height, const wchar_t* name) override;
    int Operation37(short x, short y, short width, short height, const wchar_t* name) override;
    int Operation38(short x, short y, short width, short height, const wchar_t* name) override;
    int Operation39(short x, short y, short width, short height, const wchar_t* first, const wchar_t* second) override;

    CKrDocument* document = nullptr;
    std::intptr_t engineValue = 0;
    CKrAPI2* api = nullptr;
    CKrImages* images = nullptr;
    std::vector<std::string> calls;
    const int serial;

private:
    bool owns(hvt_dialog dialog) const;
    int made(int result, hvt_dialog* dialog);
    std::set<int> m_files;
    std::set<hvt_dialog> m_dialogs;
};
