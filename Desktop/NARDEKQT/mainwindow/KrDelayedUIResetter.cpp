/*
 * Runs the reset in stages driven by a zero timer and by editor notifications. RequestReset stores
 * the window in m_target and calls Attempt, which queues OnResetTimer; that slot goes back to
 * Attempt until nothing is in the way, then starts the watcher and posts the new-drawing command.
 * CommandWillStart changes EXPERT and FILEDIA for that command, and CommandFinished restores them,
 * tidies the drawings and calls ResetToDefaultWorkspace. When the command does not start in time,
 * OnGiveUp ends the watch. m_target holds the window during the first stage and m_window during
 * the second.
 */
#include "KrDelayedUIResetter.h"
#include "KrCommandList.h"
#include "KrDocumentManagerLookup.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrCommandExpression.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrMainWindowLayout.h"
#include "KrUI.h"
#include "KrHostAppServices.h"
#include "KrMainWindowImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "OdSmartPtr.h"
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {
// The watcher gives up when the new-drawing command has not started by then.
constexpr int kResetGiveUpMs = 30000;

// Null while there are no system services; the callers then leave the system variables alone.
CKrHostAppServices* resetHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrDocumentManager* resetDocuments()
{
    return KrFindDocumentManager();
}

// Posts two cancels and the command (none: the cancels alone) for the
// active document.
void resetPost(const char* command)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const OdResBufPtr head = KrCommandList(2, command ? QStringList{QString::fromUtf8(command)} : QStringList());
    // Posted with the parser record's two leading flags set.
    CKrExpressionParserData data;
    data.setFlag(0, 1);
    data.setFlag(1, 1);
    services->PostCommand(&data, head);
}

// The command's name without the prefixes that typed names carry.
bool resetIsNewDrawingCommand(const QString& globalName)
{
    // Strips any mix of the two prefixes: "_.smartnew" loses "_", then ".", and the rest matches
    // SMARTNEW whatever its case.
    QString name = globalName;
    while (name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.compare(QLatin1String("REPLACENEW"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("SMARTNEW"), Qt::CaseInsensitive) == 0;
}

// A missing document, or one without a drawing database, counts as unchanged and is therefore
// closed without a question. Otherwise a DBMOD other than 0 means unsaved changes.
bool resetIsChanged(CKrDocument* document)
{
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    CKrDatabase* drawing = database ? CKrDatabase::cast(database.get()) : nullptr;
    return drawing && drawing->getDBMOD() != 0;
}
} // namespace

// The editor reactor that tells the resetter about commands.
class CKrDelayedUIResetter::Watcher : public OdEditorReactor
{
public:
    explicit Watcher(CKrDelayedUIResetter* owner) : m_owner(owner) {}
    void commandWillStart(const OdString& name) override { m_owner->CommandWillStart(QString(name)); }
    // Ended, cancelled and failed all lead to CommandFinished, so EXPERT and FILEDIA are restored
    // however the command ends.
    void commandEnded(const OdString& name) override { m_owner->CommandFinished(QString(name)); }
    void commandCancelled(const OdString& name) override { m_owner->CommandFinished(QString(name)); }
    void commandFailed(const OdString& name) override { m_owner->CommandFinished(QString(name)); }
    // Static: the editor's references do not own it.
    void addRef() override {}
    void release() override {}

private:
    // Not owned: the resetter holds this watcher through m_watcher and so outlives it.
    CKrDelayedUIResetter* m_owner;
};

CKrDelayedUIResetter::CKrDelayedUIResetter() : m_watcher(std::make_unique<Watcher>(this))
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(kResetGiveUpMs);
    connect(&m_giveUp, &QTimer::timeout, this, &CKrDelayedUIResetter::OnGiveUp);
}

CKrDelayedUIResetter::~CKrDelayedUIResetter()
{
    // Runs before the members are destroyed, so the editor lets go of the reactor while m_watcher
    // still exists.
    StopWatching();
}

void CKrDelayedUIResetter::RequestReset(CKrMainWindowImpl* window)
{
    if (CKrHostAppServices* host = resetHost()) {
        // Only the first request records FILEDIA. If it was 0, that request stores 0 and sets 1; a
        // second one would read the 1 and lose the user's value.
        if (!m_fileDiaBeforeKnown && !m_watching) {
            m_fileDiaBeforeRequest = host->getFILEDIA();
            m_fileDiaBeforeKnown = true;
        }
        host->setFILEDIA(true);
    }
    // One reset at a time. m_target is a QPointer, so it turns null when the window is destroyed
    // and a later request can start afresh.
    if (m_target || !window)
        return;
    m_target = window;
    Attempt();
}

void CKrDelayedUIResetter::Attempt()
{
    if (!m_target)
        return;
    CKrDocumentManager* documents = resetDocuments();
    // The cancels are addressed to the active document, so they are posted only when a document is
    // open.
    if (documents && documents->GetDocumentCount() > 0)
        resetPost(nullptr);
    // The check runs from the event loop after this call has returned. That gives posted cancels
    // and closing dialogs a chance to take effect, and repeated attempts do not nest.
    QTimer::singleShot(0, this, &CKrDelayedUIResetter::OnResetTimer);
}

bool CKrDelayedUIResetter::CloseOpenDialogs(QWidget* widget)
{
    if (!widget)
        return false;
    // QPointers, because rejecting one dialog may delete another one in the list.
    std::vector<QPointer<QDialog>> innermost;
    for (QDialog* dialog : widget->findChildren<QDialog*>()) {
        if (!dialog->isVisible())
            continue;
        const QList<QDialog*> inner = dialog->findChildren<QDialog*>();
        // A dialog that still shows a dialog of its own waits for a later pass. With B open inside
        // A, this pass rejects B and the next one rejects A.
        if (std::none_of(inner.begin(), inner.end(), [](QDialog* d) { return d->isVisible(); }))
            innermost.emplace_back(dialog);
    }
    for (const QPointer<QDialog>& dialog : innermost)
        if (dialog)
            dialog->reject();
    // Tells whether a visible dialog was found, not whether it closed, so the caller looks again
    // in either case.
    return !innermost.empty();
}

bool CKrDelayedUIResetter::CloseOpenMenus(QWidget* widget)
{
    if (!widget)
        return false;
    // Works like CloseOpenDialogs: the deepest visible menus go first, and QPointers cover a menu
    // that is deleted when another one closes.
    std::vector<QPointer<QMenu>> innermost;
    for (QMenu* menu : widget->findChildren<QMenu*>()) {
        if (!menu->isVisible())
            continue;
        const QList<QMenu*> inner = menu->findChildren<QMenu*>();
        if (std::none_of(inner.begin(), inner.end(), [](QMenu* m) { return m->isVisible(); }))
            innermost.emplace_back(menu);
    }
    for (const QPointer<QMenu>& menu : innermost)
        if (menu)
            menu->close();
    return !innermost.empty();
}

void CKrDelayedUIResetter::OnResetTimer()
{
    if (!m_target)
        return;
    // Menus are tried only on a pass that found no dialog. Each pass removes one layer and then
    // schedules the next check.
    if (CloseOpenDialogs(m_target) || CloseOpenMenus(m_target)) {
        Attempt();
        return;
    }
    CKrDocumentManager* documents = resetDocuments();
    CKrDocument* active = documents ? documents->GetActiveDocument() : nullptr;
    // A command that is still running gets another round of cancels from Attempt.
    if (active && active->IsCommandActive()) {
        Attempt();
        return;
    }
    if (!documents)
        return;
    // The reactor has to be in place before the command is posted, or its start could be missed.
    // m_target is cleared last because StartWatching still takes the window from it.
    StartWatching(m_target);
    resetPost(documents->GetDocumentCount() == 0 ? "_SMARTNEW" : "_RNEW");
    m_target = nullptr;
}

void CKrDelayedUIResetter::StartWatching(CKrMainWindowImpl* window)
{
    // A further reset during a watch replaces the window and restarts the time limit, but the
    // reactor is added to the editor only once.
    m_window = window;
    m_giveUp.start();
    if (m_watching)
        return;
    m_watching = true;
    m_commandStarted = false;
    if (OdEditorPtr editor = odedEditor())
        editor->addReactor(m_watcher.get());
}

void CKrDelayedUIResetter::StopWatching()
{
    m_giveUp.stop();
    // The flag makes repeated calls harmless: the destructor, CommandFinished and OnGiveUp may
    // each call this whether or not a watch is running.
    if (!m_watching)
        return;
    m_watching = false;
    if (OdEditorPtr editor = odedEditor())
        editor->removeReactor(m_watcher.get());
}

void CKrDelayedUIResetter::CommandWillStart(const QString& globalName)
{
    if (!m_watching || !resetIsNewDrawingCommand(globalName))
        return;
    m_giveUp.stop();
    CKrHostAppServices* host = resetHost();
    if (!host)
        return;
    // Tells CommandFinished that the saved values below were really read; without this flag it
    // would write back mere defaults.
    m_commandStarted = true;
    m_savedExpert = host->getEXPERT();
    m_savedFileDia = host->getFILEDIA();
    host->setEXPERT(2);
    host->setFILEDIA(false);
}

void CKrDelayedUIResetter::CommandFinished(const QString& globalName)
{
    if (!m_watching || !resetIsNewDrawingCommand(globalName))
        return;
    // The watch ends before any drawing is closed, so a further notification that arrives
    // meanwhile returns at the check above.
    StopWatching();
    if (CKrHostAppServices* host = resetHost(); host && m_commandStarted) {
        host->setEXPERT(m_savedExpert);
        host->setFILEDIA(m_savedFileDia);
    }
    m_commandStarted = false;
    m_fileDiaBeforeKnown = false;
    CKrDocumentManager* documents = resetDocuments();
    if (documents && documents->GetDocumentCount() > 1) {
        CKrDocument* active = documents->GetActiveDocument();
        // Collected before anything closes, because closing a document while counting through the
        // manager would shift the indexes.
        std::vector<CKrDocument*> others;
        for (int i = 0; i < documents->GetDocumentCount(); ++i)
            if (CKrDocument* document = documents->GetDocument(i); document && document != active)
                others.push_back(document);
        CKrSystemServices* services = GetKrSystemServices();
        for (CKrDocument* document : others) {
            // An earlier close or an alert may have removed this document since it was collected,
            // so the pointer is checked before it is used.
            if (!documents->IsOpenDocument(document))
                continue;
            // A drawing with changes not saved closes only when the user
            // gives them up; otherwise it stays open.
            if (resetIsChanged(document)) {
                const QString text = QCoreApplication::translate("CKrDelayedUIResetter",
                                                                 "%1 has changes that are not saved. Close it "
                                                                 "anyway and lose them?")
                                         .arg(QFileInfo(QString(document->GetFileName())).fileName());
                // Without services the answer is 0, which is not Yes, so a changed drawing stays
                // open.
                const int answer = services ? services->ShowAlert(CKrString(text), CKrString(), 0x24 | 0x100) : 0;
                if (answer != 6) // Yes
                    continue;
            }
            documents->CloseDocument(document);
        }
    }
    // The active document is asked for again, since the closes above may have changed it.
    if (CKrDocument* active = documents ? documents->GetActiveDocument() : nullptr)
        if (QWidget* window = active->GetDocumentWidget()) {
            // The document widget usually sits in a frame, and then it is the frame that must be
            // maximized; without a parent the widget itself is.
            QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
            frame->showMaximized();
        }
    // Null when the main window was destroyed while the command ran.
    if (m_window)
        m_window->ResetToDefaultWorkspace();
    m_window = nullptr;
}

void CKrDelayedUIResetter::OnGiveUp()
{
    // The new-drawing command never started: nothing waits for it any
    // more, and FILEDIA gets back what it had before the request.
    if (m_commandStarted)
        return;
    StopWatching();
    // The value is known only if RequestReset found the host services.
    if (CKrHostAppServices* host = resetHost(); host && m_fileDiaBeforeKnown)
        host->setFILEDIA(m_fileDiaBeforeRequest);
    // Lets the next request record FILEDIA anew.
    m_fileDiaBeforeKnown = false;
    m_window = nullptr;
}

// ---------------------------------------------------------------------------
// The last step, on the main window

void CKrMainWindowImpl::ResetToDefaultWorkspace()
{
    static const QString kDefaultWorkspace = QStringLiteral("Drafting and Annotation");
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrUIWorkspace* workspace = ui ? ui->GetWorkspace(CKrString(kDefaultWorkspace)) : nullptr;
    if (workspace) {
        CKrHostAppServices* host = services->GetHostAppServices();
        // When another workspace is current, the variable is switched and the dock widgets and
        // toolbars are loaded from the new one. When the default is current already, it is set
        // again, which brings it back without a change of WSCURRENT.
        if (host && QString(host->getWSCURRENT()) != kDefaultWorkspace) {
            host->setWSCURRENT(OdString(kDefaultWorkspace));
            CKrMainWindowLayout& layout = ui->GetMainWindowLayout(1);
            layout.LoadFromWorkspace(CKrMainWindowLayout::kDockWidgets, false);
            layout.LoadFromWorkspace(CKrMainWindowLayout::kToolBars, false);
        } else {
            ui->SetCurrentWorkspace(workspace);
        }
        ui->PostUpdate(1);
    }
    // Done even when the default workspace was not found: the input line and the output are
    // emptied in both cases.
    if (m_commandWindow) {
        if (CKrCommandLine* line = m_commandWindow->GetCommandLine())
            line->SetInputText(CKrString(), true);
        m_commandWindow->ClearOutput();
    }
}
