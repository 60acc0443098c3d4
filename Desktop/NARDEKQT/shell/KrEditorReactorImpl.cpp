/*
 * Answers drawing, command and LISP notifications by bringing the status bar toggles, the
 * document's input state, the window title and the properties window up to date. Handlers reach
 * documents, host and main window through small virtual accessors and skip what is absent. A
 * command passes from commandWillStart, which records its name and may drop the selection, to
 * commandEnded or commandCancelled, which post events that the application's event filter handles
 * later. Attaches are counted, so that only the outermost one sets and clears the attach target.
 * The free functions at the end load a language's translators and hand them to the application.
 */
#include "KrEditorReactorImpl.h"
#include "OdDbLayerStateManager.h"
#include "KrMainFrame.h"
#include "KrPropertiesWindow.h"
#include "KrInferencePointManager.h"
#include "KrPlotSettings.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "KrApplicationImpl.h"
#include "KrCustomEvent.h"
#include "KrCustomOsnapManager.h"
#include "KrDatabase.h"
#include "KrDatabaseModule.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrAPIRecords.h"
#include "KrHvtWrapper.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdDbUnderlay.h"
#include "OdRxDynamicLinker.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTranslator>

namespace {
constexpr OdInt32 kUsesPickset = 0x2;
// With this flag or the one above, commandWillStart leaves the selection set as it is.
constexpr OdInt32 kNoPicksetRelease = 0x4000000;
// commandWillStart records no command name in the database for a command with this flag.
constexpr OdInt32 kNoUndoMarker = 0x1000000;
// The event filter hands this event and the next to the input point manager of the document they
// carry.
constexpr int kPostCommandEvent = 1292;
constexpr int kCommandCancelledEvent = 1295;
// Object-snap mode 15 switches running snaps off; mode 16 stands for the
// custom snaps.
constexpr int kOsnapOffMode = 15;

// Marks every DGN underlay reference of the drawing modified, so that the
// views draw it (and its frame) anew.
void MarkDgnUnderlaysModified(OdDbDatabase* db)
{
    for (const OdDbObjectId& id : db->objectIds(OdDbDgnReference::desc())) {
        OdDbObjectPtr reference;
        // Opening for write changes nothing by itself; the second argument of assertWriteEnabled
        // records the modification. A reference that does not open is passed over and the others
        // are still marked.
        if (id.openObject(reference, OdDb::kForWrite) == eOk && reference)
            reference->assertWriteEnabled(true, true);
    }
}

// Base names of the translator files. LoadTranslators makes one translator for each name, so the
// order here is the order of its result.
const QStringList& translatorFiles()
{
    static const QStringList names = {"kernel",      "commands",   "gui",     "properties",  "qt",        "extcommands",
                                      "thirdparty", "appUi",      "application", "toolbox", "mechanical"};
    return names;
}
} // namespace

// ---------------------------------------------------------------------------
// Where the reactor finds what it works on

CKrReactorDocuments& CKrEditorReactorImpl::Documents()
{
    return GetKrReactorDocuments();
}

// Null while there are no system services; sysVarChanged tests it before each use.
CKrHostAppServices* CKrEditorReactorImpl::Host()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// Null without an application object. The LANGUAGE branch of sysVarChanged uses that to choose
// between saving the customization and reloading translations at once.
QMainWindow* CKrEditorReactorImpl::MainWindow()
{
    CKrApplication* app = GetKrApplication();
    return app ? app->GetMainWindow() : nullptr;
}

QObject* CKrEditorReactorImpl::EventTarget()
{
    return QCoreApplication::instance();
}

void CKrEditorReactorImpl::PostEvent(QObject* receiver, QEvent* event)
{
    // Qt's queue owns the event and deletes it after delivery, so it must come from new. It is
    // handled only when control is back in the event loop, not inside the notification that posted
    // it.
    QCoreApplication::postEvent(receiver, event);
}

bool CKrEditorReactorImpl::IsScriptRunning()
{
    CKrScriptEngine* engine = GetKrScriptEngine();
    return engine && engine->IsScriptActive();
}

// Tells the applications that the active document's LISP engine lists (its
// C-interface libraries) the code with the text, through its C interface.
void CKrEditorReactorImpl::NotifyApplications(int code, const CKrString& text)
{
    // The active document's wrapper is used even when the notification concerns another drawing;
    // without an active document or a wrapper nothing is sent.
    CKrReactorDocumentPtr active = Documents().GetActive();
    CHvtWrapper* api = active ? active->GetHvtWrapper() : nullptr;
    if (!api)
        return;
    // The converted text needs a name of its own: c_str() points into it while the list is built.
    const std::wstring wide = QString(text).toStdWString();
    hvt_resbufW* list = KrAPIBuildList(5005, wide.c_str(), 0);
    api->SendMessageToApplications(code, list);
    // The list is released as soon as the call returns, so a receiver has to copy what it wants to
    // keep.
    KrAPIReleaseW(list);
}

void CKrEditorReactorImpl::ReloadTranslationsFor(int languageId)
{
    ReloadTranslations(languageId);
}

CKrString CKrEditorReactorImpl::TemporaryFileExtension()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    const QVariant value = profile ? profile->GetSettings().GetVariant(CKrString("preferences_opensave"),
                                                                        CKrString("TempFileExtension"))
                                   : QVariant();
    // A missing profile gives an invalid value too and so ends in the same default. A preference
    // stored as an empty string is valid and is returned as it is.
    return CKrString(value.isValid() ? value.toString() : QStringLiteral("wv$"));
}

void CKrEditorReactorImpl::SaveCustomization()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrUI* ui = services ? services->GetUI() : nullptr)
        ui->SaveInterface();
}

void CKrEditorReactorImpl::ClearMenuFileLocation()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
        files->SetMenuFile(CKrString());
}

// ---------------------------------------------------------------------------
// Helpers

void CKrEditorReactorImpl::SetStatusToggle(const char* name, bool checked)
{
    // The button is found by object name anywhere below the status bar, so the names sysVarChanged
    // passes must equal the buttons' object names. A missing window, bar or button ends the call
    // quietly.
    QMainWindow* window = MainWindow();
    QStatusBar* bar = window ? window->findChild<QStatusBar*>() : nullptr;
    QAbstractButton* button = bar ? bar->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    if (!button)
        return;
    // setChecked would otherwise emit toggled, and a slot on the button would take this update for
    // a click by the user.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// The event carries a plain pointer, and the document may close before delivery. The event filter
// therefore looks it up among the open documents before using it.
void CKrEditorReactorImpl::PostDocumentEvent(int type, CKrReactorDocument& document)
{
    if (QObject* target = EventTarget())
        PostEvent(target, new CKrCustomEvent(type, document.GetDocument()));
}

// The shared last step of commandEnded and modelessOperationEnded. A running LISP expression or
// script holds back only the event; the second update runs in either case.
void CKrEditorReactorImpl::PostCommandRefresh(CKrReactorDocument& document)
{
    if (!document.HasDevice())
        return;
    if (!document.IsLISPActive() && !IsScriptRunning())
        PostDocumentEvent(kPostCommandEvent, document);
    document.SecondPostCommandUpdate();
}

// The member is set before the listener is told, so a listener that asks GetAttachTarget sees the
// new value. Null reports that the outermost attach is over.
void CKrEditorReactorImpl::SetAttachTarget(OdDbDatabase* target)
{
    m_attachTarget = target;
    if (m_attachListener)
        m_attachListener(target);
}

// For example "'_OSMODE " with a line feed after the blank loses first the line feed, then the
// blank, then the apostrophe and the underscore, and gives "OSMODE".
OdString CKrEditorReactorImpl::SetVarCommandName(const CKrString& tokenText)
{
    QString name = tokenText;
    while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QLatin1Char('\n')))
        name.chop(1);
    for (const QChar lead : {QLatin1Char('\''), QLatin1Char('_'), QLatin1Char('.')})
        while (name.startsWith(lead))
            name.remove(0, 1);
    return OdString(name);
}

// ---------------------------------------------------------------------------
// Editor face

void CKrEditorReactorImpl::dwgFileOpened(OdDbDatabase* db, const OdString& /*fileName*/)
{
    // The drawing's MEASUREMENT is known only now that it is read.
    if (auto* own = dynamic_cast<CKrDatabase*>(db))
        own->ApplyMeasurementDefaults();
}

void CKrEditorReactorImpl::initialDwgFileOpenComplete(OdDbDatabase* db)
{
    // The layer states the program left in a drawing for itself go (the
    // name must begin with the prefix, letter case counting).
    if (db) {
        OdDbLayerStateManager states(db);
        for (const OdString& name : states.getLayerStateNames())
            if (name.startsWith(QLatin1String("NARDEK_LAYERP_"), Qt::CaseSensitive))
                states.deleteLayerState(name);
    }
    // TODO(oda): then fix the drawing's default visual styles; the kit's
    // databases keep no visual styles yet.
}

// Paired with databaseToBeDestroyed, which takes the registration back.
void CKrEditorReactorImpl::databaseConstructed(OdDbDatabase* db)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrInferencePointManager* points = services->GetInferencePointManager())
            points->RegisterDatabase(db);
}

void CKrEditorReactorImpl::databaseToBeDestroyed(OdDbDatabase* db)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrInferencePointManager* points = services->GetInferencePointManager())
            points->UnregisterDatabase(db);
    // Stands outside the services check, so the plot settings let go of the drawing even when the
    // system services are gone.
    CKrPlotSettingsManager::GetManager()->ReleaseDatabase(db);
}

void CKrEditorReactorImpl::beginSave(OdDbDatabase* /*db*/, const OdString& intendedName)
{
    // Code 4 announces the save with the intended name; saveComplete follows with code 5 and the
    // actual name.
    NotifyApplications(4, CKrString(intendedName));
}

void CKrEditorReactorImpl::saveComplete(OdDbDatabase* db, const OdString& actualName)
{
    CKrReactorDocumentPtr active = Documents().GetActive();
    // Only a save of the active document's own drawing touches the title; saving another drawing
    // leaves it alone.
    if (active && db && active->GetDatabase().get() == db) {
        // A temporary automatic save leaves the window's title alone. The
        // title shows the drawing's own display name when it has one, and
        // whether it is read-only.
        if (QFileInfo(actualName).suffix() != TemporaryFileExtension()) {
            const CKrDatabase* krDatabase = CKrDatabase::cast(db);
            const CKrFileData* data = krDatabase ? krDatabase->GetFileData() : nullptr;
            // Without file data the title falls back to the saved file's name and the drawing
            // counts as writable.
            const CKrString source = data && data->HasDisplayName() ? data->GetDisplayName() : CKrString(actualName);
            active->SetDocumentTitle(source, data && data->IsReadOnly());
        }
    }
    // Sent for temporary saves and for drawings other than the active one as well.
    NotifyApplications(5, CKrString(actualName));
}

// Attaches can nest. If attaching A brings in B, the depth goes 0, 1, 2 and back to 0: the target
// is set at the first step, stays through the second and is cleared by the last end.
void CKrEditorReactorImpl::beginAttach(OdDbDatabase* toDb, const OdString& fileName, OdDbDatabase* /*fromDb*/)
{
    if (m_attachDepth == 0)
        SetAttachTarget(toDb);
    ++m_attachDepth;
    NotifyApplications(15, CKrString(fileName));
}

void CKrEditorReactorImpl::abortAttach(OdDbDatabase* /*fromDb*/)
{
    // An unmatched end leaves the depth at 0.
    if (m_attachDepth > 0 && --m_attachDepth == 0)
        SetAttachTarget(nullptr);
}

void CKrEditorReactorImpl::endAttach(OdDbDatabase* toDb)
{
    // abortAttach ignores its argument and only does the counting, so both ways of ending share
    // it. Code 16 is sent from here alone: an aborted attach sends none.
    abortAttach(toDb);
    NotifyApplications(16, CKrString());
}

void CKrEditorReactorImpl::modelessOperationWillStart(const OdString& /*contextText*/)
{
    if (CKrReactorDocumentPtr active = Documents().GetActive())
        active->SetModelessOperation(true);
}

// Treats the end of a modeless operation like the end of a command: with a device, the first
// update, then the event and the second update. The flag is cleared even without a device.
void CKrEditorReactorImpl::modelessOperationEnded(const OdString& /*contextText*/)
{
    CKrReactorDocumentPtr active = Documents().GetActive();
    if (!active)
        return;
    active->SetModelessOperation(false);
    if (active->HasDevice()) {
        active->FirstPostCommandUpdate();
        PostCommandRefresh(*active);
    }
}

// Works in two parts: a chain in which one variable at most matches, then separate checks, and
// last the status bar refresh, which runs for each change whatever the name. Letter case counts in
// the comparisons, so a name must arrive spelled exactly as here.
void CKrEditorReactorImpl::sysVarChanged(OdDbDatabase* db, const OdString& name)
{
    CKrHostAppServices* host = Host();
    CKrReactorDocumentPtr active = Documents().GetActive();
    const QString var = name;

    if (var == QLatin1String("OSMODE")) {
        if (host) {
            // Taken as an unsigned 16-bit value, so that a negative one does not spread its sign
            // into the higher bits of the mask.
            unsigned osmode = quint16(host->getOSMODE());
            // The toggle is lit when at least one mode is set and the off bit is not. It is
            // settled before the custom bit is added below, so it shows the host's value alone.
            SetStatusToggle("ESNAP", osmode != 0 && !(osmode & OsnapModeBit(kOsnapOffMode)));
            // While a custom object snap is active its bit (mode 16) goes
            // along.
            if (CKrCustomOsnapManager* custom = GetKrCustomOsnapManager())
                for (const QString& mode : custom->getAllModes())
                    if (custom->isActive(mode)) {
                        // All custom snaps share this one bit, so the first active one settles it.
                        osmode |= unsigned(CKrUtils::ConvertToOSMODE(16));
                        break;
                    }
            // The document gets the extended mask; the host's OSMODE is not written.
            if (active)
                active->SetCurrentOSMODE(osmode);
        }
    } else if (var == QLatin1String("ORTHOMODE")) {
        if (db) {
            const bool ortho = getORTHOMODE(db);
            SetStatusToggle("ORTHO", ortho);
            // Ortho and polar tracking exclude each other, so switching ortho on clears bit 0x8:
            // 0x18 becomes 0x10. Should this raise a DYNASNAP change in turn, that branch finds
            // polar off and leaves ORTHOMODE alone, so the two do not chase each other.
            if (ortho && host)
                host->setDYNASNAP(OdInt16(host->getDYNASNAP() & ~0x8));
            if (active)
                active->EnableOrthoCalculation(ortho);
            if (QMainWindow* frame = MainWindow()) {
                // The event names the document that owns the changed drawing, which need not be
                // the active one; it carries null when no document is found.
                CKrReactorDocumentPtr owner = Documents().FromDatabase(db);
                PostEvent(frame, new CKrCustomEvent(kEvtOrthoChanged, owner ? owner->GetDocument() : nullptr));
            }
        }
    } else if (var == QLatin1String("DYNASNAP")) {
        if (host) {
            // Bit 0x8 is polar and bit 0x10 is object snap tracking: 0x18 lights both toggles,
            // 0x10 only ETRACK.
            const unsigned dynasnap = quint16(host->getDYNASNAP());
            const bool polar = dynasnap & 0x8;
            SetStatusToggle("POLAR", polar);
            // DYNASNAP is held by the host but ORTHOMODE by each drawing, so ortho has to be
            // switched off in all open documents and not just the active one. Documents whose
            // database is not a CKrDatabase are passed over.
            if (polar)
                for (const CKrReactorDocumentPtr& document : Documents().GetAll())
                    if (dynamic_cast<CKrDatabase*>(document->GetDatabase().get()))
                        setORTHOMODE(document->GetDatabase().get(), false);
            SetStatusToggle("ETRACK", dynasnap & 0x10);
            if (active) {
                active->EnableOtrackCalculation(dynasnap & 0x10);
                // Polar on forces the ortho calculation off; polar off does not bring it back.
                if (polar)
                    active->EnableOrthoCalculation(false);
            }
        }
    } else if (var == QLatin1String("DYNMODE")) {
        // Zero and negative values both show as off.
        if (host)
            SetStatusToggle("QINPUT", host->getDYNMODE() > 0);
    } else if (var == QLatin1String("FIELDDISPLAY")) {
        // The changed field display is applied to the document first, so that the redraw shows it.
        if (active && active->HasDevice() && active->HasGraphicsModel()) {
            active->ApplyFieldDisplayChanges();
            active->RedrawDevice();
        }
    } else if (var == QLatin1String("TRANSPARENCYDISPLAY") || var == QLatin1String("LAYLOCKFADECTL") ||
               var == QLatin1String("OLEHIDE") || var == QLatin1String("XFADECTL") ||
               var == QLatin1String("XDWGFADECTL")) {
        if (active && active->HasDevice() && active->HasGraphicsModel())
            active->RedrawDevice();
    } else if (var == QLatin1String("TEMPOVERRIDES")) {
        // The main group's temporary override keys act window-wide only
        // while the variable is set.
        CKrSystemServices* services = GetKrSystemServices();
        CKrUI* ui = services ? services->GetUI() : nullptr;
        CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
        if (main && host) {
            // With the value 0 a key acts only while the widget it belongs to has the focus.
            const int context = host->getTEMPOVERRIDES() != 0 ? Qt::WindowShortcut : Qt::WidgetShortcut;
            CKrUITempOverrideKeysCollection* keys = main->GetTempOverrideKeys();
            for (unsigned i = 0; i < keys->GetCount(); ++i)
                keys->GetAt(i)->SetShortcutContext(context);
        }
    } else if (var == QLatin1String("LANGUAGE")) {
        // With a main window, no translators are reloaded here; without one there is no
        // customization to save and the reload happens at once.
        if (MainWindow()) {
            // The customization is saved as it stands, then the menu file
            // follows the new language.
            SaveCustomization();
            ClearMenuFileLocation();
        } else if (host) {
            ReloadTranslationsFor(host->getLANGUAGE());
        }
    }
    if (var == QLatin1String("LOCKUI")) {
        CKrSystemServices* services = GetKrSystemServices();
        if (CKrUI* ui = services ? services->GetUI() : nullptr)
            ui->OnLockUIChanged();
    }
    if (var == QLatin1String("PICKADD"))
        RefreshPropertiesWindow();
    // The frames of the drawing's DGN underlays are drawn anew.
    if (var == QLatin1String("DGNFRAME") && db)
        MarkDgnUnderlaysModified(db);

    // Bit 0 asks for multithreading and brings in the module; clearing the bit later does not
    // unload it.
    if (var == QLatin1String("MtMode") && host && (host->getMtMode() & 1))
        odrxDynamicLinker()->loadModule(OdString("ThreadPool"), true);
    // The status bar's text follows MODEMACRO after every change.
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrMainFrame* frame = services->GetMainFrame())
            if (CKrStatusBar* bar = frame->GetStatusBar())
                bar->RefreshAfterSysVarChange(db);
}

// qobject_cast passes null through, so a missing frame, a missing window and a window of another
// class all end here without effect.
void CKrEditorReactorImpl::RefreshPropertiesWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (auto* properties = qobject_cast<CKrPropertiesWindow*>(frame ? frame->GetPropertiesWindow() : nullptr))
        properties->UpdateProperties();
}

// ---------------------------------------------------------------------------
// Command-stack face

void CKrEditorReactorImpl::commandWillStart(OdEdCommand* cmd, OdEdCommandContext* ctx)
{
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (!document || !cmd)
        return;
    const OdInt32 flags = cmd->flags();
    const CKrReactorDocument::TopToken top = document->GetTopToken();

    // No compatibility-API manager claims commands here.
    if (!(flags & kNoUndoMarker) && document->GetDatabase() && !document->IsTransparentCommandActive()) {
        // When the top token sets a system variable, the variable's name is recorded in place of
        // the command's own local name.
        const OdString name = top.present && top.isSetVarCommand ? SetVarCommandName(top.text) : cmd->localName();
        KrSetDatabaseCommandName(document->GetDatabase().get(), name);
    }

    const int tokens = document->GetTokenCount();
    // A lone token is a command of its own. With two or more, the command counts as top level only
    // when LISP is active; otherwise it runs inside another command, whose selection must survive.
    const bool topLevel = tokens == 1 || (tokens >= 2 && document->IsLISPActive());
    // The selection set is dropped only when all of this holds: the top token names a command, it
    // is top level, neither flag protects the set, and there is a set to drop.
    if (top.present && top.refersToCommand && topLevel && !(flags & kUsesPickset) && !(flags & kNoPicksetRelease) &&
        document->HasSelectionSet()) {
        // Has to be read before the clearing, after which the answer is lost.
        const bool wasEmpty = document->IsSelectionSetEmpty();
        document->ClearSelectionSet();
        // The properties window showed the set that is gone now.
        if (!wasEmpty)
            RefreshPropertiesWindow();
    }
}

void CKrEditorReactorImpl::commandEnded(OdEdCommand* cmd, OdEdCommandContext* ctx)
{
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (!document || !document->HasDevice())
        return;
    // A command whose global name contains _MAINSELECT skips the first update but still gets the
    // refresh below. A null command gets both.
    if (!cmd || !QString(cmd->globalName()).contains(QLatin1String("_MAINSELECT")))
        document->FirstPostCommandUpdate();
    PostCommandRefresh(*document);
}

// Needs no device and runs no update; the event is all a cancelled command produces, and LISP or a
// script holds it back.
void CKrEditorReactorImpl::commandCancelled(OdEdCommand* /*cmd*/, OdEdCommandContext* ctx)
{
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (document && !document->IsLISPActive() && !IsScriptRunning())
        PostDocumentEvent(kCommandCancelledEvent, *document);
}

void CKrEditorReactorImpl::commandFailed(OdEdCommand* /*cmd*/, OdEdCommandContext* /*ctx*/)
{
    // The command stack tells the failure; the user reads it on the command
    // line, for no document in particular.
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrUtils::getBaseString(3), nullptr);
}

OdEdCommandPtr CKrEditorReactorImpl::unknownCommand(const OdString& /*name*/, OdEdCommandContext* /*ctx*/)
{
    // A null pointer offers no command to run in place of the unknown one.
    return OdEdCommandPtr();
}

// ---------------------------------------------------------------------------
// LISP face

void CKrEditorReactorImpl::lispWillStart(OdEdCommandContext* ctx, const OdString& /*firstLine*/)
{
    // The flag is reset at the start and again at the end, so nothing carries over from one
    // evaluation to the next.
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (CHvtWrapper* wrapper = document ? document->GetHvtWrapper() : nullptr)
        wrapper->ResetUndoRecordFlag();
}

void CKrEditorReactorImpl::lispEnded(OdEdCommandContext* ctx)
{
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (CHvtWrapper* wrapper = document ? document->GetHvtWrapper() : nullptr)
        wrapper->ResetUndoRecordFlag();
}

void CKrEditorReactorImpl::lispCancelled(OdEdCommandContext* ctx)
{
    // A cancelled evaluation must leave the flag reset just as a finished one does.
    lispEnded(ctx);
}

// ---------------------------------------------------------------------------
// Translations

OdArray<QTranslator*> LoadTranslators(int languageId, const QString& programFolder, QString* folderOut)
{
    // Cleared first, so that the early return below leaves it empty.
    if (folderOut)
        folderOut->clear();
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    const CKrLanguageInfo* info = languages.GetInfoByLangId(languageId != 0 ? languageId : languages.GetSystemLangId());
    // Only the language is taken from the code: "de_AT" gives German with its default country.
    // This happens before the folder is looked for, so the locale changes even when no translators
    // are found.
    if (info && !info->GetCode().isEmpty())
        QLocale::setDefault(QLocale(QLocale(info->GetCode()).language(), QLocale::AnyCountry));

    // The kernel names a language's translator folder by its full path; its
    // last component is the language's folder below "messages".
    const QString messages = programFolder + QLatin1Char('/') + QStringLiteral("messages");
    // A translator directory ending in "/de_DE" gives "messages/de_DE" below the program folder.
    // An unknown language, or one whose folder does not exist, falls back to "messages" itself.
    QString folder = info ? messages + QLatin1Char('/') + QFileInfo(info->GetTranslatorDir()).fileName() : messages;
    if (!QFileInfo(folder).isDir())
        folder = messages;
    if (!QFileInfo(folder).isDir())
        return OdArray<QTranslator*>();
    folder = QDir::toNativeSeparators(folder);
    if (folderOut)
        *folderOut = folder;

    // The translators have no parent, so the caller owns them and must pass them on or delete
    // them.
    OdArray<QTranslator*> translators;
    for (const QString& name : translatorFiles()) {
        auto* translator = new QTranslator;
        // Qt also tries the name with ".qm" added. The empty translator is kept, so each name
        // keeps its place in the array.
        translator->load(name, folder); // a missing file leaves it empty
        translators.push_back(translator);
    }
    return translators;
}

void ReloadTranslations(int languageId)
{
    CKrApplication* app = GetKrApplication();
    OdArray<QTranslator*> translators = LoadTranslators(languageId, CKrUtils::applicationDirPath());
    // With no folder found the application keeps the translators it has.
    if (translators.isEmpty())
        return;
    if (app) {
        app->SetTranslators(translators);
    } else {
        // Nobody else takes the translators when there is no application object, so they are
        // deleted here.
        for (QTranslator* translator : translators)
            delete translator;
    }
    // The kernel's language manager keeps no per-language state to reload.
}
