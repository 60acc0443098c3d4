#include "KrServicesDialogs.h"
#include "KrTestUtils.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
CKrFileDialog::Hook& hook()
{
    static CKrFileDialog::Hook h;
    return h;
}

QStringList nameFilters(const QString& extensions)
{
    QStringList filters;
    for (const QString& ext : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString e = ext.trimmed().remove(QLatin1Char('.')).remove(QLatin1Char('*'));
        if (!e.isEmpty())
            filters << QStringLiteral("%1 (*.%2)").arg(e.toUpper(), e);
    }
    filters << QCoreApplication::translate("CKrFileDialog", "All files (*)");
    return filters;
}

// Runs the hook or the dialog; fills chosen and filterIndex.
int run(const CKrFileDialog::Request& request, QStringList& chosen, int& filterIndex)
{
    filterIndex = request.filterIndex;
    if (hook())
        return hook()(request, chosen, filterIndex);
    if (!CKrTestUtils::CanShowDialogs())
        return KrFileNamePrompt::kCancel;

    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(request.type == KrFileNamePrompt::kSave ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.type == KrFileNamePrompt::kSave
                           ? QFileDialog::AnyFile
                           : (request.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    const QStringList filters = nameFilters(request.extensions);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted)
        return KrFileNamePrompt::kCancel;
    chosen = dialog.selectedFiles();
    filterIndex = qMax(0, filters.indexOf(dialog.selectedNameFilter()));
    return chosen.isEmpty() ? KrFileNamePrompt::kCancel : KrFileNamePrompt::kNormal;
}

CKrString folderOf(const QString& file)
{
    return CKrString(QDir::toNativeSeparators(QFileInfo(file).absolutePath() + QLatin1Char('/')));
}
} // namespace

void CKrFileDialog::SetHook(Hook h) { hook() = std::move(h); }

CKrFileDialog::Hook CKrFileDialog::GetHook() { return hook(); }

namespace {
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
    if (!fileName)
        return result = KrFileNamePrompt::kError;
    Request request = makeRequest(type, title, defaultName, extensions, folder, filterIndex);
    QStringList chosen;
    int index = request.filterIndex;
    result = run(request, chosen, index);
    if (result != KrFileNamePrompt::kNormal || chosen.isEmpty())
        return result;
    *fileName = CKrString(QDir::toNativeSeparators(chosen.first()));
    if (filterIndex)
        *filterIndex = index;
    if (folder)
        *folder = folderOf(chosen.first());
    if (codePage)
        *codePage = 0;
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
    request.several = true;
    QStringList chosen;
    int index = request.filterIndex;
    result = run(request, chosen, index);
    if (result != KrFileNamePrompt::kNormal || chosen.isEmpty())
        return result;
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
    if (folder)
        *folder = folderOf(chosen.first());
    if (codePage)
        *codePage = 0;
    return result;
}
