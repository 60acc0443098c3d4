/*
 * Runs the application's steps around the main window and the start-up files, each taking the
 * application as an argument and keeping no state of its own. The event processor, the window's
 * peers and the word lists come in start and stop pairs, and the conditions of the run (embedding,
 * headless, automated test, quitting) decide which steps happen. The start-up step goes through
 * the named files, makes a new drawing if none came up, opens the command channel and only then
 * deals with the ribbon and the sheet sets, which rely on the earlier steps.
 */
#include "KrApplicationPeerSteps.h"
#include "KrApplicationPeers.h"
#include "KrApplication.h"
#include "KrApplicationImpl.h"
#include "KrDebugSettings.h"
#include "KrDocumentManager.h"
#include "KrLogger.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrResBufList.h"
#include "KrSettings.h"
#include "KrStartupSwitches.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "OdFileKind.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#define KR_PEER_RECORD(message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "MainWindowCreated", 0x21, 1, message)

namespace {
// May be null, so callers test the result before they ask for preferences or system files.
CKrProfile* currentProfile(CKrApplication& app)
{
    return app.GetSystemServices().GetProfileManager().GetCurrentProfile();
}

// A missing profile or a missing tablet preference counts as "off".
bool tabletEnabled(CKrApplication& app)
{
    CKrProfile* profile = currentProfile(app);
    CKrPreferencesTablet* tablet = profile ? profile->GetPreferences().GetTablet() : nullptr;
    return tablet && tablet->GetTabletEnabled();
}

bool ribbonAskedFor(CKrApplication& app)
{
    CKrProfile* profile = currentProfile(app);
    CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
    return display && display->GetRibbonDisplayMode();
}
} // namespace

void KrStartEventProcessor(CKrApplication& app)
{
    if (!app.IsEmbedding())
        CKrEventProcessor::Init();
}

// Uses the same test as KrStartEventProcessor, so a run that skipped Init also skips Uninit.
void KrStopEventProcessor(CKrApplication& app)
{
    if (!app.IsEmbedding())
        CKrEventProcessor::Uninit();
}

void KrStartMainWindowPeers(CKrApplication& app, QWidget* window)
{
    if (tabletEnabled(app))
        CKrTabletUtils::Create()->InitializeTablet(window);
    KR_PEER_RECORD(QStringLiteral("Initialize DimPalette Manager"));
    CKrDimPaleteManager::getInstance().Initialize();
    // The word thread is signalled only when all four conditions hold; the steps after it run in
    // every case.
    if (!CKrTestUtils::IsATFMode() && !app.GetStartupSwitches().IsHeadless() && !app.IsEmbedding() &&
        !app.GetSystemServices().IsQuitting())
        CKrWordThreadConnector::GetInstance().signal_Initialize();
    KR_PEER_RECORD(QStringLiteral("Initialize QInput Reactor"));
    CKrDynamicInputDocumentManagerReactor::Create();
    KR_PEER_RECORD(QStringLiteral("Initialize Object Document Manager Reactor"));
    CKrObjectDocumentManagerReactor::Create();
    CKrDigitalSignatureReactor::getInstance().Initialize();
}

void KrStopMainWindowWordLists(CKrApplication& app)
{
    // Narrower than the test at start: embedding and quitting are not looked at here.
    if (CKrTestUtils::IsATFMode() || app.GetStartupSwitches().IsHeadless())
        return;
    CKrWordThreadConnector::signal_unloadWordFromMemory();
    CKrNoteSpell::UnInitialize();
}

void KrStopMainWindowPeers()
{
    // The tablet helper is created only when the profile enables it, so its absence is normal
    // here. The peers stop in the order in which they started, not in reverse.
    if (CKrTabletUtils* tablet = CKrTabletUtils::Get())
        tablet->UnInitializeTablet();
    CKrDimPaleteManager::UnInitialize();
    CKrDynamicInputDocumentManagerReactor::Destroy();
    CKrObjectDocumentManagerReactor::Destroy();
    CKrDigitalSignatureReactor::UnInitialize();
}

void KrOpenStartupFiles(CKrApplication& app, CKrApplicationImpl* channel)
{
    CKrSystemServices& services = app.GetSystemServices();
    CKrDocumentManager& documents = services.GetDocumentManager();
    // Asked once before the loop. Without this module a "dst" file is treated like a drawing and
    // goes to OpenDocument.
    const bool sheetGroupLoaded = services.IsModuleLoaded(CKrString(QStringLiteral("KrSheetGroupManager")));
    CKrStartupSwitches& switches = app.GetStartupSwitches();
    const QStringList drawings = switches.GetDrawingFiles();

    bool opened = false;
    // Sheet sets wait until the loop, the new drawing and the command channel are done, because
    // attaching one sends a command to the active document.
    QStringList sheetSets;
    for (const QString& name : drawings) {
        if (name.isEmpty())
            continue;
        const CKrString found = services.FindFile(CKrString(name));
        if (found.isEmpty()) {
            // A named pipe, a device or a socket is found as no drawing: it
            // is refused as what it is, and never read.
            const QString special = odNotRegularFileText(name);
            const QString text =
                special.isEmpty()
                    ? QCoreApplication::translate("CKrStartupSwitches", "Cannot find drawing %1.").arg(name)
                    : QCoreApplication::translate("CKrStartupSwitches", "Cannot open drawing %1.").arg(name) +
                          QLatin1Char('\n') + special;
            if (!special.isEmpty())
                KR_LOG("vc-system-logfile", "vc_system_logfile.log", "KrOpenStartupFiles", 0x21, 1,
                       QStringLiteral("Start argument refused: %1").arg(special));
            services.ShowAlert(CKrString(text), CKrString(QCoreApplication::translate("CKrStartupSwitches", "Error")),
                               0x10);
            // One bad name does not end the start: the user closes the alert and the next name is
            // tried.
            continue;
        }
        // Lower case makes the test ignore case: "Plan.DST" gives "dst" and is set aside as a
        // sheet set.
        const QString suffix = QFileInfo(found).suffix().toLower();
        if (suffix == QLatin1String("dst") && sheetGroupLoaded) {
            sheetSets << name;
            continue;
        }
        // A drawing that is open already is shown, not read a second time.
        if (CKrDocument* open = documents.FindDocumentByPath(found))
            documents.ActivateDocument(open);
        else if (documents.OpenDocument(found)) // the file found, by its full name
            opened = true;
        // An active document is enough, so activating a drawing that was already open also
        // prevents the extra new drawing below.
        if (documents.GetActiveDocument())
            opened = true;
    }

    // Reached with no names, with names that all failed, or with sheet sets alone when no document
    // is active.
    if (!opened && !CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("startpage")))) {
        // The template is chosen in this order: the start switch, the profile's smart-new file if
        // it exists as a file, then the template used last.
        CKrString templateFile = switches.GetTemplateFile();
        if (templateFile.isEmpty()) {
            CKrProfile* profile = currentProfile(app);
            if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr) {
                const CKrString smartNew = files->GetSmartNewTemplateFile();
                if (QFileInfo(smartNew).isFile())
                    templateFile = smartNew;
            }
            CKrString folder, name;
            // With folder "/t" and name "a.dwt" the result is "/t/a.dwt"; an empty folder leaves
            // the name as it is.
            if (templateFile.isEmpty() && GetLastNewFileTemplatePath(profile, folder, name))
                templateFile = CKrString(folder.isEmpty() ? QString(name) : QFileInfo(QDir(folder), name).filePath());
        }
        if (services.IsAutoNew() && !templateFile.isEmpty()) {
            const QFileInfo info(templateFile);
            // Makes a relative template absolute: "a.dwt" in the working folder "/work" becomes
            // "/work/a.dwt".
            documents.NewDocument(CKrString(info.absolutePath() + QLatin1Char('/') + info.fileName()));
        } else {
            documents.NewDocument(CKrString());
        }
    }

    // The texts the channel held run now, after the drawings were opened or created.
    if (channel)
        channel->OpenCommandChannel();

    if (ribbonAskedFor(app)) {
        CKrExpressionParserData none;
        // Two cancel entries come before the command name, and kRtNone closes the argument list.
        services.SendCommandArgs(&none, BuildResBufList(kRtCancel, kRtCancel, kRtString,
                                                        CKrString(QStringLiteral("_RIBBON")), kRtNone));
    }

    for (const QString& name : sheetSets) {
        if (CKrDocument* active = documents.GetActiveDocument()) {
            CKrExpressionParserData data;
            data.setOption(3, 1);
            // The sheet-set file name answers as typed, whatever it holds.
            data.SetLiteral(true);
            // Two linked strings: the command name first, then the file name that answers its
            // prompt.
            OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString("._SSMATTACHDST"));
            chain->setNext(OdResBuf::newRb(kRtString, OdString(name)));
            // With an active document the set is attached by command; without one it is opened
            // through the sheet-set interface, and skipped if that is null too.
            services.SendStringToExecute(active, &data, chain);
        } else if (CKrSheetSetInterface* sheetSetInterface = GetKrSheetSetInterface()) {
            sheetSetInterface->Open(CKrString(name), true);
        }
    }
}
