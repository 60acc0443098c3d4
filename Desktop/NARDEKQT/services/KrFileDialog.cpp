/*
 * Asks for one or several file names and hands them back with native separators. GetFileNameEx and
 * GetFileNamesEx pack their arguments into a Request, run() gets the answer from the hook or from
 * a dialog built by CreateDialog, and the callers copy it to those outputs that are not null. The
 * extension string is parsed into the filters shown and the suffixes a save refuses. Filter
 * indices, in and out, count in that parsed filter list.
 */
#include "KrServicesDialogs.h"
#include "KrMessageBox.h"
#include "KrTestUtils.h"
#include "KrUnattended.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
// One hook for the process, empty until SetHook; built on first use.
CKrFileDialog::Hook& hook()
{
    static CKrFileDialog::Hook h;
    return h;
}

// The outcome of parsing one extension string.
struct FileTypes
{
    QStringList filters;
    QStringList refused; // extensions a save dialog refuses
};

// Splits at ";" into three kinds of entry: "!x" is refused on saving, text with "(" is a finished
// filter, anything else is a bare extension. For example "dwg;!dxf" gives the filters "DWG
// (*.dwg)" and "All files (*)" and the refused suffix "dxf".
FileTypes fileTypes(const QString& extensions)
{
    FileTypes types;
    bool plain = false;
    for (const QString& entry : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        if (text.startsWith(QLatin1Char('!'))) {
            const QString e = text.mid(1).remove(QLatin1Char('.')).remove(QLatin1Char('*'));
            if (!e.isEmpty())
                types.refused << e;
        } else if (text.contains(QLatin1Char('('))) {
            types.filters << text;
        } else {
            // "dwg", ".dwg" and "*.dwg" all come out as "dwg". "*.*" comes out empty and adds no
            // filter of its own.
            const QString e = QString(text).remove(QLatin1Char('.')).remove(QLatin1Char('*'));
            if (!e.isEmpty()) {
                types.filters << QStringLiteral("%1 (*.%2)").arg(e.toUpper(), e);
                plain = true;
            }
        }
    }
    // Added last, so the indices of the caller's own entries do not shift. A list made up only of
    // finished filters goes without it; an empty list gets it, so the dialog has at least one
    // filter.
    if (plain || types.filters.isEmpty())
        types.filters << QCoreApplication::translate("CKrFileDialog", "All files (*)");
    return types;
}

// The file dialog: a save dialog does not close on a name it refuses, and
// says why.
class KrFileDialogWidget : public QFileDialog
{
public:
    KrFileDialogWidget(QWidget* parent, const QString& title, QStringList refused)
        : QFileDialog(parent, title), m_refused(std::move(refused))
    {
        // The check runs in accept(), which only Qt's own dialog calls.
        if (!m_refused.isEmpty())
            setOption(QFileDialog::DontUseNativeDialog);
    }

    void accept() override
    {
        // Suffixes are compared without regard to case, so "A.DXF" is refused when "dxf" is
        // listed. A name without a suffix passes.
        if (acceptMode() == QFileDialog::AcceptSave)
            for (const QString& file : selectedFiles()) {
                const QString suffix = QFileInfo(file).suffix();
                if (!suffix.isEmpty() && m_refused.contains(suffix, Qt::CaseInsensitive)) {
                    CKrMessageBox::warning(this, windowTitle(),
                                           QCoreApplication::translate("CKrFileDialog",
                                                                       "%1 cannot be saved: this program does not "
                                                                       "write .%2 files. Choose another name or "
                                                                       "file type.")
                                               .arg(QDir::toNativeSeparators(file), suffix));
                    // Returning before QFileDialog::accept keeps the dialog open with its folder
                    // and name, and spares the user the overwrite question for a file that cannot
                    // be written.
                    return;
                }
            }
        // The base class still does its own checks here, such as whether a file to be opened
        // exists.
        QFileDialog::accept();
    }

private:
    QStringList m_refused;
};

// Runs the hook or the dialog; fills chosen and filterIndex.
int run(const CKrFileDialog::Request& request, QStringList& chosen, int& filterIndex)
{
    // Preset, so a hook that does not touch the index leaves the requested one in place.
    filterIndex = request.filterIndex;
    // The hook goes first: with one set, neither the display check nor the unattended check is
    // made.
    if (hook())
        return hook()(request, chosen, filterIndex);
    if (!CKrTestUtils::CanShowDialogs())
        return KrFileNamePrompt::kCancel;
    // A call that nobody answers (an automation client's, a script's) gets
    // no dialog: nothing is chosen, and the caller hears why.
    if (KrRefuseUnattendedDialog(request.title, QCoreApplication::translate("CKrFileDialog", "A file")))
        return KrFileNamePrompt::kCancel;

    const std::unique_ptr<QFileDialog> dialog = CKrFileDialog::CreateDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return KrFileNamePrompt::kCancel;
    chosen = dialog->selectedFiles();
    // indexOf gives -1 when the selected filter is not in the list; the caller then gets 0, the
    // first filter.
    filterIndex = qMax(0, dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
    return chosen.isEmpty() ? KrFileNamePrompt::kCancel : KrFileNamePrompt::kNormal;
}

// The folder goes back with a closing separator: "/work/a.dwg" gives "/work/".
CKrString folderOf(const QString& file)
{
    return CKrString(QDir::toNativeSeparators(QFileInfo(file).absolutePath() + QLatin1Char('/')));
}
} // namespace

void CKrFileDialog::SetHook(Hook h) { hook() = std::move(h); }

// Builds the dialog without showing it, so its settings can be looked at apart from run().
std::unique_ptr<QFileDialog> CKrFileDialog::CreateDialog(const Request& request)
{
    const FileTypes types = fileTypes(request.extensions);
    auto dialog = std::make_unique<KrFileDialogWidget>(QApplication::activeWindow(), request.title, types.refused);
    dialog->setAcceptMode(request.type == KrFileNamePrompt::kSave ? QFileDialog::AcceptSave
                                                                    : QFileDialog::AcceptOpen);
    // A save may name a file that does not exist yet; both open modes insist on existing files.
    dialog->setFileMode(request.type == KrFileNamePrompt::kSave
                            ? QFileDialog::AnyFile
                            : (request.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    dialog->setNameFilters(types.filters);
    // An index outside the list is ignored and the dialog keeps its own first choice.
    if (request.filterIndex >= 0 && request.filterIndex < types.filters.size())
        dialog->selectNameFilter(types.filters.at(request.filterIndex));
    if (!request.folder.isEmpty())
        dialog->setDirectory(request.folder);
    // Comes after setDirectory because a default name with an absolute path moves the dialog to
    // that path's folder, which then wins over request.folder.
    if (!request.defaultName.isEmpty())
        dialog->selectFile(request.defaultName);
    return dialog;
}

CKrFileDialog::Hook CKrFileDialog::GetHook() { return hook(); }

namespace {
// folder and filterIndex serve as input here and as output later; null means an empty folder and
// index 0.
CKrFileDialog::Request makeRequest(int type, const CKrString& title, const CKrString& defaultName,
                                   const CKrString& extensions, const CKrString* folder, const int* filterIndex)
{
    CKrFileDialog::Request request;
    request.type = type;
    request.title = title;
    request.defaultName = defaultName;
    request.extensions = extensions;
    request.folder = folder ? *folder : CKrString();
    request.filterIndex = filterIndex ? *filterIndex : 0;
    return request;
}
} // namespace

int CKrFileDialog::GetFileNameEx(int& result, CKrString* fileName, quint64, int type, const CKrString& title,
                                 const CKrString& defaultName, const CKrString& extensions, const CKrString&,
                                 int* filterIndex, CKrString* folder, unsigned, int* codePage, KrFileItemPtr* item,
                                 bool)
{
    // Without a place for the name there is nothing to ask for, so no dialog opens. Like every way
    // out of this method, it sets result and returns the same value.
    if (!fileName)
        return result = KrFileNamePrompt::kError;
    Request request = makeRequest(type, title, defaultName, extensions, folder, filterIndex);
    QStringList chosen;
    int index = request.filterIndex;
    result = run(request, chosen, index);
    // The outputs are written only below this point; after a cancel the caller's name, folder and
    // index are unchanged.
    if (result != KrFileNamePrompt::kNormal || chosen.isEmpty())
        return result;
    *fileName = CKrString(QDir::toNativeSeparators(chosen.first()));
    if (filterIndex)
        *filterIndex = index;
    if (folder)
        *folder = folderOf(chosen.first());
    // The dialog offers no choice of code page, so 0 is reported.
    if (codePage)
        *codePage = 0;
    // Built from *fileName, which therefore has to be assigned first.
    if (item)
        *item = std::make_shared<CKrCommonFileItem>(*fileName);
    return result;
}

int CKrFileDialog::GetFileNamesEx(int& result, std::vector<CKrString>* fileNames, quint64, int type,
                                  const CKrString& title, const CKrString& defaultName, const CKrString& extensions,
                                  const CKrString&, int* filterIndex, CKrString* folder, unsigned, int* codePage,
                                  std::vector<KrFileItemPtr>* items, bool, const CKrString&, const CKrString&)
{
    if (!fileNames)
        return result = KrFileNamePrompt::kError;
    Request request = makeRequest(type, title, defaultName, extensions, folder, filterIndex);
    // Set before run(), as CreateDialog chooses between one and several existing files by it. For
    // a save it has no effect.
    request.several = true;
    QStringList chosen;
    int index = request.filterIndex;
    result = run(request, chosen, index);
    if (result != KrFileNamePrompt::kNormal || chosen.isEmpty())
        return result;
    // Cleared only after a successful choice, so a cancel keeps the caller's old lists. Names and
    // items are then filled in step: items[i] belongs to fileNames[i].
    fileNames->clear();
    if (items)
        items->clear();
    for (const QString& file : chosen) {
        fileNames->push_back(CKrString(QDir::toNativeSeparators(file)));
        if (items)
            items->push_back(std::make_shared<CKrCommonFileItem>(fileNames->back()));
    }
    if (filterIndex)
        *filterIndex = index;
    // The folder is taken from the first file chosen.
    if (folder)
        *folder = folderOf(chosen.first());
    if (codePage)
        *codePage = 0;
    return result;
}
