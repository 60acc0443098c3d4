#pragma once
// The stand-in of the command module "ExtCommands": the document, view,
// undo, variable, help and layout commands that the program's menus, tabs,
// windows and command line post, the drawing commands LINE and CIRCLE, the
// editing commands ERASE, MOVE and COPY, the block commands with INSERT and
// ATTSYNC, IMAGEMENU, the action recorder's commands, the add-in commands
// APPLOAD and -APPLOAD, the in-place editing of blocks (REFEDIT, REFSET,
// REFCLOSE, BEDIT, BCLOSE, with the kernel's custom-block utilities that
// keep each drawing's block editor), and the autosave of changed drawings.
// The module reaches the program only through the kernel's interfaces
// (system services, document manager, user input, host services) and the
// kit's command stack, like any command module.
//
// Every prompt goes through the user-input service of the document the
// command runs in, so that a script, a macro and the command line answer
// it alike.
// File names come from the user-input service's file-name request: with
// FILEDIA 1 its file dialog (a script's answer stands in for it), with
// FILEDIA 0 typed on the command line.
#include "KrString.h"
#include "OdaCommon.h"
#include "OdRxDynamicLinker.h"
#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <vector>

class CKrDocument;
class OdDbDatabase;

// The module's name in the start-up module table.
extern const char* const kKrExtCommandsModule; // "ExtCommands"
// The commands' group in the kit's command stack.
extern const char* const kKrExtCommandsGroup; // "EXTCOMMANDS"

// Registers the module's factory with the dynamic linker (once); loading
// "ExtCommands" then registers the commands and starts the autosave, and
// unloading it takes them away again.
void KrRegisterExtCommandsModule();
void KrUnregisterExtCommandsModule();

// The global names of the module's commands, in the order registered.
QStringList KrExtCommandNames();

// --- file names ----------------------------------------------------------------

// A file name typed or posted, as a path the commands may use: blanks and
// surrounding double quotes go; control characters are refused; a relative
// name is taken in the current folder; a name whose file exists becomes its
// canonical path (a symbolic link its target's), another one the canonical
// path of its folder (which must exist) with the name. Empty, with the
// reason in `error`, when the name cannot be used.
QString KrExtCheckedPath(const QString& typed, QString* error);

// --- image menus ----------------------------------------------------------------

// The picture of an image menu's entry: the image of that name in the C
// interface's image library of that name, else the image named by its own
// file (a path or a resource). Null when neither can be drawn: the entry
// then shows its label alone.
QImage KrExtImageMenuPicture(const QString& library, const QString& image);

// --- saving ----------------------------------------------------------------------

// A save format: the kit's file type and version.
struct KrExtSaveFormat
{
    OdInt32 fileType = 1; // CKrFileData::kDxf
    OdInt32 version = 33; // OdDb::kDHL_1032
};

// The format of a format answer ("2018", "2000", "R12", "DWG", any letter
// case); false for none.
bool KrExtFormatFromName(const QString& name, KrExtSaveFormat& format);
// The file types SAVEAS offers in its dialog (as the file dialog takes
// them): each DXF version the drawing kit writes, newest first, as "DXF
// 2018 (*.dxf)" ... "DXF R12 (*.dxf)", and DWG names refused there.
QString KrExtSaveAsFileTypes();
// The format of the dialog's file type at that index; false for none.
bool KrExtFormatOfFileType(int index, KrExtSaveFormat& format);
// The index of the file type of a DXF version; 0 (the newest) for others.
int KrExtFileTypeOfVersion(OdInt32 version);
// The format a target name asks for: a ".dwg" name DWG (which the kit
// refuses), any other name the default format.
KrExtSaveFormat KrExtFormatForTarget(const QString& path, const KrExtSaveFormat& defaultFormat);

// Saves the document's drawing to the path (the document then has that
// file) through the program's database save: a temporary file renamed over
// the target, the previous one kept as the backup. On success the drawing
// counts as unchanged and its autosave file goes. False, with the saver's
// reason in `error`, when the drawing was not saved; the document stays as
// it was, changed or not.
bool KrExtSaveDocument(CKrDocument* document, const QString& path, const KrExtSaveFormat& format, QString* error);

// --- autosave ----------------------------------------------------------------------

// The autosave file of the document: in the folder, the drawing's base name,
// a tag of its full path (drawings of one name in different folders keep
// files of their own) and the suffix ".sv$". Empty without a folder.
QString KrExtAutoSavePath(CKrDocument* document, const QString& folder);

// The autosave files in the folder, oldest first (full paths).
QStringList KrExtAutoSaveFilesIn(const QString& folder);

// Keeps the autosave of the open documents: a drawing that has stayed
// changed (DBMOD) for SAVETIME minutes is written to its autosave file in
// the folder SAVEFILEPATH names, through the kit's temporary-file-and-rename
// writer, and again every SAVETIME minutes while it stays changed. The file
// goes when the drawing is saved or closed normally; after a crash it stays
// for the recovery of the next start. SAVETIME 0 saves nothing.
class CKrExtAutoSave
{
public:
    // One look at the documents at the time `now`; answers how many files
    // it wrote.
    int Tick(const QDateTime& now);
    // The document is saved or closed: its file goes and its clock stops.
    void Forget(CKrDocument* document);
    // The document closed with changes (as at a shut-down that asks
    // nothing): its file stays for the recovery; its clock stops. While the
    // program quits the drawing is written to its file first (unless
    // SAVETIME is 0).
    void Release(CKrDocument* document);
    // The autosave file written last for the document (empty for none).
    QString FileOf(CKrDocument* document) const;

private:
    // Writes the document's drawing to its autosave file in the folder;
    // the file's path in `file` when it was written.
    bool Write(CKrDocument* document, const QString& folder, QString& file);
    struct Entry
    {
        CKrDocument* document = nullptr;
        QDateTime changedSince; // when the drawing was first seen changed
        QString file;           // the file written for it
    };
    std::vector<Entry> m_entries;
};

// The module's autosave (null while the module is not loaded).
CKrExtAutoSave* KrExtAutoSaveInstance();
