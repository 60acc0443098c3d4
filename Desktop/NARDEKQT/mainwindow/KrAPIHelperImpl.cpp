/*
 * Carries out the helper calls that need more than a stored value: saving a group file with an
 * optional backup, asking for a colour, and finding workspaces and ribbon tabs. The workspace and
 * ribbon calls start from the UI object of the system services and give up quietly, with zero,
 * null or no action, when a link in that chain is missing. Ribbon pages and the workspace's tabs
 * are matched by text alone. One helper at a time is registered, from its constructor to its
 * destructor.
 */
#include "KrAPIHelperImpl.h"
#include "KrActiveDocument.h"
#include "KrColorPickerAccess.h"
#include "KrColorText.h"
#include "KrDialog.h"
#include "KrMainFrame.h"
#include "KrMainWindowModule.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUnattended.h"
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcApiHelper, "velmc.mainwindow.apihelper")

CKrUI* apiHelperUI()
{
    // The services can be absent, so each caller tests the result for null.
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}
} // namespace

CKrAPIHelperImpl::CKrAPIHelperImpl()
{
    SetKrAPIHelper(this);
}

CKrAPIHelperImpl::~CKrAPIHelperImpl()
{
    // Only its own registration is cleared; if another helper has registered since, that one stays
    // in place.
    if (GetKrAPIHelper() == this)
        SetKrAPIHelper(nullptr);
}

void CKrAPIHelperImpl::PopInputCall()
{
    // Calling pop_back on an empty vector is undefined, so a pop without a push must stop here.
    if (!m_inputCalls.empty())
        m_inputCalls.pop_back();
}

// Returns true once the new file is written, even if the backup then fails; that case is only
// logged. With keepBackup, failing to make the copy stops the save before the old file is touched.
bool CKrAPIHelperImpl::SaveGroupFile(CKrUIGroup* group, bool keepBackup, const CKrString& pathIn)
{
    if (!group)
        return false;
    // An empty path means the group's own file; if that is empty too, there is nowhere to write.
    const QString path = pathIn.isEmpty() ? QString(group->GetFileName()) : QString(pathIn);
    if (path.isEmpty())
        return false;
    // Each file has names of its own: ui.main.xml keeps ui.main.xml.bak,
    // never a name that ui.extra.xml beside it would share.
    const QString copy = path + QStringLiteral(".$$$");
    const QString backup = path + QStringLiteral(".bak");
    // Read before the save, because afterwards the file exists either way. A first save has
    // nothing to back up.
    const bool hadFile = QFileInfo(path).isFile();
    if (keepBackup && hadFile) {
        // A copy left by an earlier failure is stale.
        if (QFileInfo::exists(copy) && !QFile::remove(copy)) {
            qCWarning(lcApiHelper).noquote() << "Not saved:" << copy << "is in the way";
            return false;
        }
        // A copy, not a rename, so the old file stays at its path while the writer runs.
        // QFile::copy does not overwrite, hence the removal above.
        if (!QFile::copy(path, copy)) {
            qCWarning(lcApiHelper).noquote() << "Not saved: no copy of" << path << "could be made";
            return false;
        }
    }
    // The group's writer replaces the file only with a complete one.
    if (!group->SaveXMLFile(CKrString(path))) {
        // The save failed, so the copy has no use as a backup and the existing .bak is left alone.
        if (keepBackup && hadFile)
            QFile::remove(copy);
        return false;
    }
    if (keepBackup && hadFile) {
        // QFile::rename refuses an existing target, so the previous backup has to go first.
        if ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !QFile::rename(copy, backup)) {
            // The new file stands; only the backup could not be kept.
            qCWarning(lcApiHelper).noquote() << "The backup" << backup << "could not be put in place";
            QFile::remove(copy);
        }
    }
    return true;
}

// Returns 1 only when a colour was accepted and read into color; a missing picker, a cancel or an
// unreadable answer gives 0.
int CKrAPIHelperImpl::PickColor(OdCmEntityColor& color, bool flag)
{
    CKrColorPickerAccess* access = CKrColorPickerAccess::Get();
    if (!access)
        return 0;
    // A call that nobody answers opens no dialog: as a cancelled one.
    if (KrRefuseUnattendedDialog(QCoreApplication::translate("CKrQtColorPicker", "Select Color"),
                                 QCoreApplication::translate("CKrQtColorPicker", "A colour")))
        return QDialog::Rejected;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    // Owned here, so the dialog is destroyed on every return, yet still exists when its text is
    // read after exec.
    std::unique_ptr<CKrDialog> picker(access->CreatePicker(frame ? frame->GetWidget() : nullptr, !flag, false));
    if (!picker)
        return 0;
    access->SetColor(picker.get(), color);
    const int result = picker->exec();
    if (result != QDialog::Accepted)
        return result;
    QString text;
    if (!access->GetColorText(picker.get(), text))
        return 0;
    // An answer that names no colour changes nothing and is no success.
    return KrReadColorText(text, color) ? 1 : 0;
}

// Counts by walking the same iterator as GetWorkspaceAt, so valid indexes run from 0 to this count
// minus 1.
int CKrAPIHelperImpl::GetWorkspaceCount() const
{
    CKrUI* ui = apiHelperUI();
    if (!ui)
        return 0;
    int count = 0;
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> all(ui->GetAllWorkspaces(false));
    for (; all && !all->IsDone(); all->Next())
        ++count;
    return count;
}

CKrUIWorkspace* CKrAPIHelperImpl::GetWorkspaceAt(int index) const
{
    CKrUI* ui = apiHelperUI();
    if (!ui || index < 0)
        return nullptr;
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> all(ui->GetAllWorkspaces(false));
    // An index past the end runs the loop out and gives null: with 3 workspaces, index 3 finds
    // nothing.
    for (int i = 0; all && !all->IsDone(); all->Next(), ++i)
        if (i == index)
            return all->Current();
    return nullptr;
}

CKrUIRibbonTab* CKrAPIHelperImpl::GetCurrentRibbonTab() const
{
    // A RIBBONSTATE of 0 is taken as no ribbon, so no tab is current.
    if (KrReadVariableNumber("RIBBONSTATE") == 0)
        return nullptr;
    CKrUI* ui = apiHelperUI();
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    QWidget* widget = ui ? ui->GetRibbonBar() : nullptr;
    CKrRibbonBar* ribbon = widget && ribbonUI ? ribbonUI->AsRibbonBar(widget) : nullptr;
    CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
    CKrUIRibbonTabCollection* tabs = workspace ? workspace->GetRibbonTabs() : nullptr;
    if (!ribbon || !tabs || ribbon->GetTabCount() == 0)
        return nullptr;
    // The current page's title names the tab (exactly, case and all).
    const QString title = ribbon->GetCurrentPageTitle();
    if (title.isEmpty())
        return nullptr;
    for (unsigned i = 0; i < tabs->GetCount(); ++i)
        if (CKrUIRibbonTab* tab = tabs->GetAt(i); tab && QString(tab->GetName()) == title)
            return tab;
    return nullptr;
}

void CKrAPIHelperImpl::ActivateRibbonTab(CKrUIRibbonTab* tab)
{
    if (!tab || KrReadVariableNumber("RIBBONSTATE") == 0)
        return;
    CKrUI* ui = apiHelperUI();
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    QWidget* widget = ui ? ui->GetRibbonBar() : nullptr;
    CKrRibbonBar* ribbon = widget && ribbonUI ? ribbonUI->AsRibbonBar(widget) : nullptr;
    if (!ribbon)
        return;
    // The first page titled exactly (case and all) as the tab's name.
    const QString name(tab->GetName());
    for (int i = 0; i < ribbon->GetTabCount(); ++i)
        if (ribbon->GetPageTitle(i) == name) {
            // Only the first match is activated; if no page has the name, the current page stays.
            ribbon->SetCurrentTabIndex(i);
            return;
        }
}

// The caller owns the helper and must keep it for as long as it should stay registered, since
// destroying it ends the registration.
std::unique_ptr<CKrAPIHelper> CreateKrAPIHelper()
{
    return std::make_unique<CKrAPIHelperImpl>();
}
