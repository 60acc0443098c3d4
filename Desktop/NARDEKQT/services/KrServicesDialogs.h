#pragma once
// File-name prompts of the commands: result codes and kinds, the file
// dialog that answers them, and what the save dialog asks of the drawing
// being saved.
#include "KrString.h"
#include "KrDialogFolderContext.h"
#include <QStringList>

class QFileDialog;
#include <functional>
#include <memory>
#include <vector>

// Result codes and kinds of the file-name prompts.
namespace KrFileNamePrompt {
enum RetVal { kNormal = 5100, kNone = 5000, kError = -5001, kCancel = -5002 };
enum Type { kOpen = 0, kSave = 1 };
} // namespace KrFileNamePrompt

// A file chosen in a file dialog.
class CKrCommonFileItem
{
public:
    explicit CKrCommonFileItem(const CKrString& path) : m_path(path) {}
    virtual ~CKrCommonFileItem() = default;
    CKrString GetPath() const { return m_path; }

private:
    CKrString m_path;
};
namespace KrCommonFile {
using IItem = ::CKrCommonFileItem;
}
using KrFileItemPtr = std::shared_ptr<CKrCommonFileItem>;

// The file dialog of the prompts.
class CKrFileDialog
{
public:
    struct Request
    {
        int type = KrFileNamePrompt::kOpen;
        CKrString title;
        CKrString defaultName;
        // The file types, ";"-separated: an extension without dot ("dwg",
        // shown as "DWG (*.dwg)"), or a file type with its own text ("DXF
        // 2018 (*.dxf)"); "!" and an extension ("!dwg") names files that a
        // save dialog refuses to close on. "All files (*)" follows unless
        // every type has a text of its own. Empty: any file.
        CKrString extensions;
        CKrString folder;
        int filterIndex = 0;
        bool several = false;
    };
    // Answers in place of the dialog: the result code, the chosen files and
    // the filter index.
    using Hook = std::function<int(const Request& request, QStringList& chosen, int& filterIndex)>;
    static void SetHook(Hook hook);
    static Hook GetHook();
    // The dialog that asks (not shown yet): its file types, start folder,
    // name and type as the request gives them.
    static std::unique_ptr<QFileDialog> CreateDialog(const Request& request);

    // One file: on kNormal the chosen file, its folder (with a trailing
    // separator), the filter index and the item are given back. Without a
    // screen (no hook, "offscreen" or "minimal" platform, automated tests
    // without GUI) nothing is shown and kCancel is answered.
    static int GetFileNameEx(int& result, CKrString* fileName, quint64 owner, int type, const CKrString& title,
                             const CKrString& defaultName, const CKrString& extensions,
                             const CKrString& dialogName, int* filterIndex, CKrString* folder, unsigned flags,
                             int* codePage, KrFileItemPtr* item, bool remember);
    // Several files (the two further texts are not used by this dialog).
    static int GetFileNamesEx(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type,
                              const CKrString& title, const CKrString& defaultName, const CKrString& extensions,
                              const CKrString& dialogName, int* filterIndex, CKrString* folder, unsigned flags,
                              int* codePage, std::vector<KrFileItemPtr>* items, bool remember,
                              const CKrString& extra1, const CKrString& extra2);
};
