/*
 * Carries out menu entries by turning each trigger into command input, a change of visibility or a
 * request to open a file. Each action stores what it needs when it is made, and its OnTriggered
 * slot passes that to the services, which are looked up again at every use, so a missing service
 * makes the entry do nothing. Keywords and recent values share sendInput. The recent-file context
 * menu sends its open request through a queued relay object, while its two removals act directly
 * on the list.
 */
#include "KrUIMenuActions.h"
#include "KrActiveDocument.h"
#include "KrApplicationPeers.h"
#include "KrCloudBrowser.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrOpenFilesEvent.h"
#include "KrProfileManager.h"
#include "KrResBufList.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIMenuServices.h"
#include "KrUIModelServices.h"
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>

namespace {
// The value travels as a string between the codes 5005 and 5000, the form in which the document
// switch further down sends its strings too. Without system services the input is dropped
// silently.
void sendInput(const CKrString& value)
{
    if (CKrSystemServices* services = GetKrSystemServices()) {
        const CKrExpressionParserData data;
        services->SendCommandArgs(&data, BuildResBufList(5005, value, 5000));
    }
}

// The path as the recent-file list has it: a sheet set opens through the
// sheet-set interface, anything else through OpenRecentFilePath.
void openRecentEntry(const CKrString& path)
{
    // The suffix is what follows the last dot, so "Plans.v2.DST" counts as a sheet set. Such a
    // path never falls through to OpenRecentFilePath, even when there is no sheet-set interface;
    // then nothing opens.
    if (QFileInfo(path).suffix().compare(QLatin1String("dst"), Qt::CaseInsensitive) == 0) {
        if (CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface())
            sheetSets->Open(path, true);
        return;
    }
    OpenRecentFilePath(path);
}

CKrRecentFileContextMenuDummy* g_relay = nullptr;
} // namespace

// ---------------------------------------------------------------------------
// Keywords, palettes, toolbars, documents, recent files and input

CKrKeywordAction::CKrKeywordAction(const CKrString& text, const CKrString& keyword)
    : QAction(text, nullptr), m_text(text), m_keyword(keyword)
{
    // A text of "eXit" with the keyword "X" becomes "e&Xit". The search is case-sensitive, and a
    // keyword that is empty or not found leaves the text without a mnemonic. m_text keeps the text
    // as it was before the insertion.
    QString shown = this->text();
    if (!shown.contains(QLatin1Char('&'))) {
        const int at = keyword.isEmpty() ? -1 : shown.indexOf(keyword);
        if (at >= 0) {
            shown.insert(at, QLatin1Char('&'));
            setText(shown);
        }
    }
    connect(this, &QAction::triggered, this, &CKrKeywordAction::OnTriggered);
}

void CKrKeywordAction::OnTriggered(bool /*checked*/)
{
    sendInput(m_keyword);
}

CKrPaletteAction::CKrPaletteAction(const CKrString& paletteName, const QString& text, const QString& tip)
    : QAction(text, nullptr), m_paletteName(paletteName)
{
    setToolTip(tip);
    setStatusTip(tip);
    setCheckable(true);
    QDockWidget* dock = KrUIFindPalette(paletteName);
    if (!dock)
        return;
    // The check mark is set before the signal is connected and reflects the dock at this moment
    // only; it does not follow the dock afterwards.
    setChecked(dock->isVisible());
    connect(this, &QAction::triggered, this, &CKrPaletteAction::OnTriggered);
}

void CKrPaletteAction::OnTriggered(bool /*checked*/)
{
    // The dock is looked up by name again instead of being kept from the constructor, so a dock
    // that has gone since then is not touched through a stale pointer.
    QDockWidget* dock = KrUIFindPalette(m_paletteName);
    if (!dock)
        return;
    // Qt has already flipped the check state when triggered arrives, so isChecked() is the wanted
    // visibility. Raising matters for a dock that shares its place with others in tabs: being
    // shown alone does not bring its tab to the front.
    dock->setVisible(isChecked());
    if (isChecked()) {
        dock->show();
        dock->raise();
    }
}

void CKrToolbarAction::OnTriggered(bool /*checked*/)
{
    // The toolbars are fetched only when there is a main frame. Every toolbar of the runtime group
    // then gets the entry's new state, whatever its own visibility was before.
    CKrToolBars* toolBars = KrUIMainFrame() ? krToolBars() : nullptr;
    CKrUI* ui = KrUIManager();
    CKrUIGroup* runtime = ui ? ui->GetRuntimeGroup() : nullptr;
    if (!toolBars || !runtime)
        return;
    CKrUIToolbarItemCollection* toolbars = runtime->GetToolbars();
    for (unsigned i = 0; i < toolbars->GetCount(); ++i)
        toolBars->SetToolBarVisible(toolbars->GetAt(i), isChecked());
}

CKrOpenedDocumentAction::CKrOpenedDocumentAction(const QString& text, QObject* parent, CKrDocument* document)
    : QAction(text, parent), m_document(document)
{
    connect(this, &QAction::triggered, this, &CKrOpenedDocumentAction::OnTriggered);
}

void CKrOpenedDocumentAction::OnTriggered(bool /*checked*/)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !m_document || m_document == ACTIVE_DOCUMENT())
        return;
    // The id passes through 16 unsigned bits, so the number sent lies between 0 and 65535.
    const QString id = QString::asprintf("%i", int(quint16(m_document->GetDocumentId())));
    CKrExpressionParserData data;
    data.SetDocumentSwitch(true);
    services->SendCommandArgs(&data, BuildResBufList(-5002, -5002, 5005, CKrString("_SETACTIVEDOCUMENT"), 5005,
                                                     CKrString("_NU"), 5005, CKrString(id), 5000));
    // Delivers the events already posted before the slot returns, so that what the request has
    // queued need not wait for the next turn of the event loop.
    QCoreApplication::sendPostedEvents();
}

CKrRecentFileOpenAction::CKrRecentFileOpenAction(const QString& text, QObject* parent, const CKrString& path)
    : QAction(text, parent), m_path(path)
{
    connect(this, &QAction::triggered, this, &CKrRecentFileOpenAction::OnTriggered);
}

void CKrRecentFileOpenAction::OnTriggered(bool /*checked*/)
{
    OpenRecentFilePath(m_path);
}

CKrRecentInputAction::CKrRecentInputAction(const QString& text, QObject* parent, const CKrString& value)
    : QAction(text, parent), m_value(value)
{
    connect(this, &QAction::triggered, this, &CKrRecentInputAction::OnTriggered);
}

void CKrRecentInputAction::OnTriggered(bool /*checked*/)
{
    sendInput(m_value);
}

// ---------------------------------------------------------------------------
// The recent-file context menu and its relay

CKrRecentFileContextMenuDummy::CKrRecentFileContextMenuDummy()
{
    // The signals lead back to slots of the same object, but queued: Qt copies the arguments into
    // an event, so a request outlives the menu that sent it.
    connect(this, &CKrRecentFileContextMenuDummy::g_OpenRecentFileSignal, this,
            &CKrRecentFileContextMenuDummy::g_OpenRecentFile, Qt::QueuedConnection);
    connect(this, &CKrRecentFileContextMenuDummy::g_RemoveRecentFileSignal, this,
            &CKrRecentFileContextMenuDummy::g_RemoveRecentFile, Qt::QueuedConnection);
    connect(this, &CKrRecentFileContextMenuDummy::g_RemoveAllRecentSignal, this,
            &CKrRecentFileContextMenuDummy::g_RemoveAllRecent, Qt::QueuedConnection);
    connect(this, &CKrRecentFileContextMenuDummy::g_OpenRecentFilePathSignal, this,
            &CKrRecentFileContextMenuDummy::g_OpenRecentFilePath, Qt::QueuedConnection);
}

CKrRecentFileContextMenuDummy* CKrRecentFileContextMenuDummy::Instance()
{
    if (!g_relay)
        g_relay = new CKrRecentFileContextMenuDummy;
    return g_relay;
}

void CKrRecentFileContextMenuDummy::g_OpenRecentFile(int iRecentFile)
{
    OpenRecentFileByIndex(iRecentFile);
}

void CKrRecentFileContextMenuDummy::g_RemoveRecentFile(QString recentFile)
{
    if (CKrRecentFiles* files = KrUIRecentFiles())
        files->RemoveFile(CKrString(recentFile));
}

void CKrRecentFileContextMenuDummy::g_RemoveAllRecent()
{
    RemoveAllRecentFiles();
}

void CKrRecentFileContextMenuDummy::g_OpenRecentFilePath(QString recentFile)
{
    openRecentEntry(CKrString(recentFile));
}

CKrRecentFileContextMenu::CKrRecentFileContextMenu(QWidget* parent, int index, const CKrString& path)
    : QMenu(parent), m_path(path), m_index(index)
{
    // Makes the relay in advance, so that it exists before any entry is clicked.
    CKrRecentFileContextMenuDummy::Instance();
    QAction* open = addAction(tr("&Open"));
    open->setData(index);
    // Clicks take two steps: the action's triggered signal is forwarded to a signal of the menu,
    // which is connected further down to the slot doing the work. Other code can listen to the
    // menu's signals without knowing its actions.
    connect(open, &QAction::triggered, this, &CKrRecentFileContextMenu::OpenRecentFileClicked);
    QAction* remove = addAction(tr("&Remove from list"));
    remove->setData(index);
    connect(remove, &QAction::triggered, this, &CKrRecentFileContextMenu::RemoveRecentFileClicked);
    addSeparator();
    QAction* removeAll = addAction(tr("&Remove all"));
    connect(removeAll, &QAction::triggered, this, &CKrRecentFileContextMenu::RemoveAllRecentClicked);
    connect(this, &CKrRecentFileContextMenu::OpenRecentFileClicked, this, &CKrRecentFileContextMenu::OpenRecentFile);
    connect(this, &CKrRecentFileContextMenu::RemoveRecentFileClicked, this,
            &CKrRecentFileContextMenu::RemoveRecentFile);
    connect(this, &CKrRecentFileContextMenu::RemoveAllRecentClicked, this, &CKrRecentFileContextMenu::RemoveAllRecent);
}

void CKrRecentFileContextMenu::OpenRecentFile(bool /*checked*/)
{
    // The path, not the position: the list may change before the event
    // loop gets to the request.
    emit CKrRecentFileContextMenuDummy::Instance()->g_OpenRecentFilePathSignal(m_path);
}

void CKrRecentFileContextMenu::RemoveRecentFile(bool /*checked*/)
{
    if (CKrRecentFiles* files = KrUIRecentFiles())
        files->RemoveFile(m_path);
}

void CKrRecentFileContextMenu::RemoveAllRecent(bool /*checked*/)
{
    RemoveAllRecentFiles();
}

// ---------------------------------------------------------------------------
// Opening recent files

void OpenRecentFileByIndex(int index)
{
    CKrRecentFiles* files = KrUIRecentFiles();
    // Works on its own copy of the list, so a change made while the file opens cannot invalidate
    // the path. A missing list counts as empty, which puts every index out of range.
    const std::vector<CKrString> list = files ? files->GetFiles() : std::vector<CKrString>();
    if (index < 0 || size_t(index) >= list.size())
        return;
    openRecentEntry(list[size_t(index)]);
}

void OpenRecentFilePath(const CKrString& path)
{
    // No object of another program is ever active in place in a drawing
    // here: no in-place editing has to end first.
    const CKrString prefix = KrCommonFile::IItem::GetCloudIdPrefix();
    // The test for an empty prefix is needed because every string starts with the empty string;
    // without it all local paths would go to the cloud browser.
    if (!prefix.isEmpty() && path.startsWith(prefix)) {
        cloud::storage::IBrowser* browser = GetPelvorBrowser();
        if (!browser)
            return;
        // With "/" as separator, "store/A/B/plan.dwg" after the prefix gives "store" as the first
        // argument, "plan.dwg" as the name and "A/B/" as the folder, closing separator included. A
        // path of one segment gives an empty name and folder.
        const QStringList segments = path.mid(prefix.size()).split(QDir::separator());
        QString folder;
        for (int i = 1; i + 1 < segments.size(); ++i)
            folder += segments.at(i) + QDir::separator();
        browser->OpenFile(segments.first().toUtf8(), CKrString(segments.size() > 1 ? segments.last() : QString()),
                          CKrString(folder), false);
        return;
    }
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    // The event is posted, not sent, so opening starts only after the triggering menu code has
    // returned. postEvent takes ownership of the event, which is why it is created only when there
    // is a window to receive it.
    if (QWidget* window = frame ? frame->GetWidget() : nullptr)
        QCoreApplication::postEvent(window, new CKrOpenFilesEvent(ACTIVE_DOCUMENT(), QStringList(path)));
}

void RemoveAllRecentFiles()
{
    if (CKrRecentFiles* files = KrUIRecentFiles())
        files->Clear();
}
