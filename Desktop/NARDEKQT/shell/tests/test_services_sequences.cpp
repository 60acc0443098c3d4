/*
 * Starts and stops the program's services inside a test kit and checks what they ask of the module
 * linker, what they log and what they give back. A case creates a ServicesKitRun, declares modules
 * or sets resources before start(), since the start acts on them, and then reads the requests, the
 * message boxes and the services. Loads and unloads end up in the same request list, so the stop
 * is checked the same way. The linker, the command registry and the system log are shared by the
 * process, so cases unregister their factories and read the log from a noted offset.
 */
#include "KrActionMacroManagerImpl.h"
#include "KrDatabaseImpl.h"
#include "KrDatabaseModule.h"
#include "KrEditor.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitExtensions.h"
#include "KrKitHookObjects.h"
#include "KrLogger.h"
#include "KrModuleHandlerImpl.h"
#include "KrProfileImpl.h"
#include "KrUtils.h"
#include "KrRibbonModule.h"
#include "KrDocumentsModule.h"
#include "KrServicesTestKit.h"
#include "KrSystemServicesImpl.h"
#include "KrServicesExtensions.h"
#include "KrWvAPILoader.h"
#include "OdDbEntities.h"
#include "OdRxOverrule.h"
#include "OdRxProtocolExtension.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <cstring>
#include <unistd.h>

namespace {
// Compared as a one-element list with the boxes shown, so both the exact wording and the number of
// reports are fixed.
const QString kFailureText = QStringLiteral("Failed to load modules. The application will close.\n"
                                            "Please reinstall the application.");

// Every request of a start with all modules present, no switch, product 1
// without optional features.
const QStringList kDefaultStart = {
    "app ExtCommands", "app KrGripPoints", "app KRProperties", "app KrStartPage", "app KRWin7Preview",
    "app KrCurves", "app TD_DynBlocks", "app KREvalWatcher", "app KrCIP", "module ModelerGeometry",
    "app KrCustomizableBlocksBase", "app KrCustomizableBlocks", "app KrCustomBlockConverter",
    "app KrCustomizableConstraintBlockBase", "app KrCustomizableConstraintBlock",
    "app KrCustomBlockConstraintConverter", "app KrDrawingCompare", "module DbConstraints", "app KrAssocPattern",
    "app TD_Sm", "app KrSheetGroupManager", "app KrAssocNetwork", "app KrConstraints", "app KrPL",
    "app KRCommands", "app KrSketchupExport", "app TD_3DSolidHistory", "app KRDimCommands", "app Kr3DConnexion",
    "app PDFImport", "app DGNImport", "app ArcText", "app ComUnix", "app XtraTools", "app LispExtension",
    "app KrStandards", "app KrDataExtractor", "app KrTrackers", "app KrDesignResources", "app CADenas",
    "app GestureWidget", "app KrCenterline", "app KrExportSheet", "app AcDbPointCloudObj", "app KrPointCloudHost",
    "app KrVersionManager", "module DbCryptModule", "app KrNotificationsWidget",
    "module ThreadPool", // MtMode's default (3) has multi-threading on
    "app RxRasterServices",
    "app KrCadExchange", "app KrToolPalette", "app KrBlockStructure", "app KrVisualStyleManager",
    "app KrDataLink", "app KrSmartCalculator", "app KrBIMCommands", "app Kr3dFindIt", "app KrBlockLibraryPalette",
    "app KrVelmAssistantPalette", "app KrFlatten", "app KrDGNExport", "app KrNewNoteEditor", "app PDFiumModule",
    "app TD_DgnUnderlay"};

// Requests that a headless start leaves out.
const QStringList kNotHeadless = {
    "app KrGripPoints", "app KrCustomizableBlocksBase", "app KrCustomizableBlocks", "app KrCustomBlockConverter",
    "app KrCustomizableConstraintBlockBase", "app KrCustomizableConstraintBlock",
    "app KrCustomBlockConstraintConverter", "app KrDrawingCompare", "app KrAssocPattern", "app KrAssocNetwork",
    "app KrConstraints", "app KrPL", "app KrDesignResources", "app CADenas", "app KrCenterline",
    "app KrExportSheet", "app KrToolPalette", "app KrBlockStructure", "app KrVisualStyleManager",
    "app KrBlockLibraryPalette"};

// A command that has only a group and a name. execute() does nothing because the cases look at
// what stays registered, not at what runs.
class NamedCommand : public OdEdCommand
{
public:
    NamedCommand(const QString& group, const QString& name) : m_group(group), m_name(name) {}
    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_group, m_name;
};

// The temporary smart pointer gives up its reference at the end of the statement; from then on the
// command lives through the registry.
void addCommand(const QString& group, const QString& name)
{
    odedRegCmds()->addCommand(OdRxObjectImpl<NamedCommand>::createObject(group, name).get());
}

// Loads like an ordinary module, as it inherits its initApp(), and throws only when it is
// unloaded. This makes one chosen step of the shut-down fail.
struct ThrowingModule : OdRxModule
{
    void uninitApp() override { throw OdError(eInvalidContext, OdString("refuses to unload")); }
};

QString systemLogFile()
{
    return GetNewLogger().logFilePath(CKrString("vc_system_logfile.log"));
}

// Taken right before an action, the size serves as the offset for recordsSince(), which leaves out
// what earlier runs wrote. A log that does not exist yet counts as 0.
qint64 systemLogSize()
{
    return QFileInfo(systemLogFile()).size();
}
} // namespace

// The requests are compared as one ordered list. A module that is added, dropped, moved or sent
// through the other loader ("app" against "module") therefore fails the case, and a change of the
// start's table needs the same change in kDefaultStart.
TEST_CASE("the start requests the module table in order, through the right loader" * kOwnKit)
{
    SUBCASE("every module present")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        run.resources().wvApi = true;
        for (const char* name : {"DbConstraints", "KrAssocPattern", "KrDesignResources"})
            run.declare(name, OdRxModuleAvailability::kPresent);
        run.start();
        CHECK(run.requests() == kDefaultStart);
        CHECK(run.criticalBoxes().isEmpty());
        CHECK_FALSE(run.services().IsQuitting());
        CHECK(CKrWvAPILoader::Get().IsEnabled());
        CHECK_FALSE(CKrWvAPILoader::Get().IsModuleLoaded()); // no such module here
        // Compares addresses through the base class: the global accessor must hand out the very
        // object that the services own, not an equal one.
        CHECK(GetWvAPIHelper() == static_cast<CKrWvAPIHelper*>(&run.services().GetWvAPIHelper()));
    }
    SUBCASE("headless")
    {
        ServicesKitRun run({QStringLiteral("/h")});
        REQUIRE_FALSE(run.skipped());
        run.resources().wvApi = true;
        // Declared missing on purpose. The empty box list below then shows that a module which the
        // headless start leaves out cannot raise the failure report.
        run.declare("KrGripPoints", OdRxModuleAvailability::kMissing);
        run.start();
        // The expected list comes from removing entries, so the modules that remain must keep
        // their relative order: 65 requests less the 20 of kNotHeadless leave 45.
        QStringList expected = kDefaultStart;
        for (const QString& left : kNotHeadless)
            expected.removeAll(left);
        CHECK(run.requests() == expected);
        CHECK(run.criticalBoxes().isEmpty()); // a module not asked for is no failure
        // The loader has run its initialisation and still counts as switched off, although the
        // resource allows the Wv API. The headless switch therefore wins over the resource.
        CHECK(CKrWvAPILoader::Get().IsInitialized());
        CHECK_FALSE(CKrWvAPILoader::Get().IsEnabled());
        CHECK(GetWvAPIHelper() == nullptr); // built with the services, never handed out
        run.stop();
        CHECK(GetWvAPIHelper() == nullptr);
    }
    SUBCASE("with the Wv API switched off")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        run.resources().wvApi = false;
        run.start();
        CHECK(CKrWvAPILoader::Get().IsInitialized());
        CHECK_FALSE(CKrWvAPILoader::Get().IsEnabled());
        CHECK(GetWvAPIHelper() == nullptr);
        // The stop has to cope with a helper that was never registered and must leave the accessor
        // null.
        run.stop();
        CHECK(GetWvAPIHelper() == nullptr);
    }
    SUBCASE("the stop takes the registered helper back")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        run.resources().wvApi = true;
        run.start();
        // A REQUIRE, because the null after the stop proves something only if the helper was
        // registered before it.
        REQUIRE(GetWvAPIHelper() == static_cast<CKrWvAPIHelper*>(&run.services().GetWvAPIHelper()));
        run.stop();
        CHECK(GetWvAPIHelper() == nullptr);
    }
}

TEST_CASE("a failing essential module gives one report and a quit, and the start goes on" * kOwnKit)
{
    SUBCASE("a missing essential module")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        // Makes the start ask for the managed modules, KrManagedCommands and TD_Mgd.dll, which are
        // not in kDefaultStart. They mark the place where the requests go on after the report.
        run.installDotNet();
        run.declare("KRCommands", OdRxModuleAvailability::kMissing);
        run.start();
        CHECK(run.criticalBoxes() == QStringList({kFailureText}));
        CHECK(run.services().IsQuitting());
        // The quit that follows a failed load still carries exit code 0.
        CHECK(run.services().GetQuitExitCode() == 0);
        const QStringList requests = run.requests();
        // Everything after the DbCryptModule request. Were that request absent, indexOf() would
        // give -1 and mid(0) the whole list, which begins with ExtCommands, so the startsWith()
        // check below would fail.
        const QStringList afterReport = requests.mid(requests.indexOf("module DbCryptModule") + 1);
        CHECK(afterReport.startsWith("app KrManagedCommands"));
        CHECK(afterReport.contains("module TD_Mgd.dll"));
        CHECK(afterReport.contains("app KrNewNoteEditor"));
        // These rows belong to the ordinary start but are passed over once the services are
        // quitting, while others such as KrNewNoteEditor still load.
        for (const char* skipped : {"app KrToolPalette", "app KrBlockStructure", "app KrVisualStyleManager",
                                    "app KrBIMCommands"})
            CHECK_FALSE(afterReport.contains(QString::fromLatin1(skipped)));
        CHECK(requests.contains("app KrPL")); // guarded rows before the report still load
    }
    SUBCASE("a module file that is not in the program folder")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        // The resource names a file that the program folder does not hold. It is reported like a
        // missing essential module, yet the linker is never asked for it, as the empty filter
        // below shows.
        run.resources().moduleFile = CKrString("KrEdition_24.7_17.tx");
        run.start();
        CHECK(run.criticalBoxes() == QStringList({kFailureText}));
        CHECK(run.requests().filter(QStringLiteral("KrEdition")).isEmpty());
    }
    SUBCASE("a missing modeler")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        // The modeler is requested through the module loader instead of the app loader, and its
        // absence also leads to exactly one report.
        run.declare("ModelerGeometry", OdRxModuleAvailability::kMissing);
        run.start();
        CHECK(run.criticalBoxes().size() == 1);
    }
    SUBCASE("a missing optional module")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        // An optional module that is not found neither reports nor quits. The start only writes a
        // log record for it, which the case on the records checks.
        run.declare("KrStartPage", OdRxModuleAvailability::kMissing);
        run.start();
        CHECK(run.criticalBoxes().isEmpty());
        CHECK_FALSE(run.services().IsQuitting());
    }
}

namespace {
// Loads another module from its own start.
struct NestingModule : OdRxModule
{
    void initApp() override { odrxDynamicLinker()->loadApp(OdString("KrNestedByTest"), true); }
};

// The linker finds this module through its factory, but the start of the module throws. That gives
// the answer "failed", as distinct from "not found".
struct FailingModule : OdRxModule
{
    void initApp() override { throw OdError(eInvalidContext, OdString("refuses to start")); }
};

// The messages of the system-log records of those functions written after
// the offset.
QStringList recordsSince(qint64 offset, const QStringList& functions)
{
    QFile file(systemLogFile());
    // An unreadable log yields no messages. The callers also expect certain records to be there,
    // so they fail then instead of passing on an empty list.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    QStringList messages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Field 4 is the function and the message begins at field 5. The message may contain the
        // separator itself, so the rest is joined again: "a | b | c | d | F | x | y" gives "x | y"
        // for function F. Lines with fewer than six fields, such as the further lines of a longer
        // message, are dropped.
        const QStringList fields = line.split(QStringLiteral(" | "));
        if (fields.size() >= 6 && functions.contains(fields.at(4)))
            messages << fields.mid(5).join(QStringLiteral(" | "));
    }
    return messages;
}
} // namespace

// Holds two sources against each other: the linker's journal with the answer to each request, and
// the records that the start wrote about them. The named modules come first, then every request of
// the journal, then the total.
TEST_CASE("the start records each module that the linker answers with a stand-in, not at all or a failure" *
          kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    run.declare("KrStandards", OdRxModuleAvailability::kPresent);
    run.declare("KrStartPage", OdRxModuleAvailability::kMissing);
    run.declare("KrNestedByTest", OdRxModuleAvailability::kMissing);
    // A factory makes the linker create a real module object. This one loads KrNestedByTest from
    // its own initApp(), the other one below throws.
    odrxRegisterModuleFactory(OdString("KrSketchupExport"),
                              [] { return OdRxModulePtr(OdRxObjectImpl<NestingModule>::createObject()); });
    odrxRegisterModuleFactory(OdString("KrDataLink"),
                              [] { return OdRxModulePtr(OdRxObjectImpl<FailingModule>::createObject()); });
    const qint64 before = systemLogSize();
    run.start();
    // Copied before the stop, so that the list holds what was asked during the start and no
    // unloads.
    const std::vector<OdRxModuleRequest> requests = odrxDynamicLinker()->requestJournal();
    run.stop();
    // The factories are registered for the whole process. If they stayed, later cases would get
    // these test modules under the same names.
    odrxUnregisterModuleFactory(OdString("KrSketchupExport"));
    odrxUnregisterModuleFactory(OdString("KrDataLink"));

    // Both functions write records about modules, so the records of the two are needed to match
    // the journal.
    const QStringList records = recordsSince(before, {"StartDrawingSdk", "OnDWGDirectInitialized"});
    const QStringList modules = records.filter(QRegularExpression(QStringLiteral("^Module ")));
    CHECK(modules.count(QStringLiteral("Module KrGripPoints: stand-in")) == 1); // of the kit's table
    CHECK(modules.count(QStringLiteral("Module KrStandards: stand-in")) == 1);  // declared present
    CHECK(modules.count(QStringLiteral("Module KrStartPage: not found")) == 1);
    // The modeler loads for real (its library's factory): no record.
    CHECK(modules.filter(QStringLiteral("ModelerGeometry")).isEmpty());
    CHECK(modules.count(QStringLiteral("Module KrDataLink: failed")) == 1);
    // A real load leaves no record, also when the module loads another one
    // that is not found; the start did not ask for that one.
    CHECK(modules.filter(QStringLiteral("KrSketchupExport")).isEmpty());
    CHECK(modules.filter(QStringLiteral("KrNestedByTest")).isEmpty());

    // Every other request of the start has one record with the linker's
    // answer, unless the module loaded for real.
    int recorded = 0;
    for (const OdRxModuleRequest& request : requests) {
        // The journal also lists what a module asked for from its own start. The services did not
        // make that request, so it must not be counted among the recorded ones.
        if (request.name == QLatin1String("KrNestedByTest"))
            continue;
        // The name is escaped because it may contain characters with a meaning in a pattern, such
        // as the dot of "TD_Mgd.dll". The colon after it keeps KrCustomizableBlocks from also
        // matching the record of KrCustomizableBlocksBase.
        const QStringList found = modules.filter(
            QRegularExpression(QStringLiteral("^Module %1: ").arg(QRegularExpression::escape(request.name))));
        if (request.result == OdRxModuleRequest::kLoaded) {
            CHECK_MESSAGE(found.isEmpty(), request.name.toStdString());
            continue;
        }
        ++recorded;
        // Comparing whole lists demands exactly one record with the exact text: for KrStartPage
        // that is "Module KrStartPage: not found".
        CHECK_MESSAGE(found == QStringList({QStringLiteral("Module %1: %2").arg(request.name, request.resultText())}),
                      request.name.toStdString());
    }
    // The opposite direction: the log may not hold a module record that belongs to none of the
    // requests counted above.
    CHECK(modules.size() == recorded);
}

TEST_CASE("the mechanical modules load only after the constraint modules, else they are blocked" * kOwnKit)
{
    // In load order, 20 of the 25 mechanical modules. AmgCaSym, G3vCom, G3vDb, G3vPPCustObj and
    // G3vAmSrv are not loaded either when the constraints fail, but they do not become blocked.
    const QStringList blocked = {"AcmSymBB", "Amdt_StdImp", "AmgDim", "AmgLay", "AmgTitle", "AcadM", "AcMeOE",
                                 "Dm", "Assembly", "Amdt_Attributes", "Grefacad", "McadApi", "MApiAm", "G3vAce",
                                 "GenBh15", "Ge", "AcMe", "Ge_Acad", "Ge_Math", "Ge_Com"};
    SUBCASE("the pattern module fails")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        run.resources().mechanical = true;
        // One failing constraint module is enough to hold the whole group back, although
        // DbConstraints is still requested.
        run.declare("KrAssocPattern", OdRxModuleAvailability::kMissing);
        run.start();
        const QStringList requests = run.requests();
        CHECK(requests.contains("module DbConstraints"));
        for (const char* name : {"AcmSymBB", "AmgCaSym", "G3vCom", "Ge_Com"})
            CHECK_FALSE(requests.contains(QStringLiteral("module ") + QLatin1String(name)));
        CHECK(run.services().GetModuleHandler()->GetBlockedModules() == blocked);
        CHECK_FALSE(run.services().GetModuleHandler()->IsModuleBlocked("AmgCaSym"));
        CHECK_FALSE(run.services().AreToolboxModulesLoaded());
        CHECK(requests.contains("app Toolbox")); // the toolbox follows the feature alone
    }
    SUBCASE("both constraint modules load")
    {
        ServicesKitRun run;
        REQUIRE_FALSE(run.skipped());
        run.resources().mechanical = true;
        for (const char* name : {"DbConstraints", "KrAssocPattern"})
            run.declare(name, OdRxModuleAvailability::kPresent);
        run.start();
        const QStringList requests = run.requests();
        const int first = requests.indexOf("module AcmSymBB");
        // Proves the order and guards the next step: if AcmSymBB was never requested, first is -1,
        // which cannot be greater than another index, and the case ends here.
        REQUIRE(first > requests.indexOf("app KrAssocPattern"));
        // The 25 requests must follow each other directly. Another module in between would shift
        // the slice and break the comparison.
        CHECK(requests.mid(first, 25).join(',') ==
              "module AcmSymBB,module Amdt_StdImp,module AmgCaSym,module AmgDim,module AmgLay,module AmgTitle,"
              "module AcadM,module AcMeOE,module Dm,module Assembly,module Amdt_Attributes,module Grefacad,"
              "module McadApi,module MApiAm,module G3vAce,module G3vCom,module G3vDb,module G3vPPCustObj,"
              "module G3vAmSrv,module GenBh15,module Ge,module AcMe,module Ge_Acad,module Ge_Math,module Ge_Com");
        CHECK(run.services().GetModuleHandler()->GetBlockedModules().isEmpty());
        CHECK(run.services().AreToolboxModulesLoaded());
        run.stop();
        // The toolbox unloads are requested by the stop, so they can be checked only after it.
        CHECK(run.requests().contains("unload TB_Properties"));
    }
}

TEST_CASE("the shut-down unloads by its own names and lists the commands left behind" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    const QString listFile = run.folder() + QStringLiteral("/UnloadedCommands.txt");
    run.start();
    // Added in no particular order and with groups that differ only in case, so that the expected
    // file shows the sorting, the spelling and the omission of LISP_G.
    addCommand(QStringLiteral("ZED"), QStringLiteral("B"));
    addCommand(QStringLiteral("Gruppe"), QStringLiteral("Größe"));
    addCommand(QStringLiteral("LISP_G"), QStringLiteral("X"));
    addCommand(QStringLiteral("ACAD"), QStringLiteral("alpha"));
    addCommand(QStringLiteral("acad"), QStringLiteral("Alpha"));
    run.stop();

    const QStringList requests = run.requests();
    // Some modules are unloaded under a name that differs from the one they were loaded by, in
    // case or by a suffix: loaded as KrCIP, unloaded as KRCIP. The exact strings matter, so the
    // two tables must not be brought into line with each other.
    for (const char* name : {"unload KRCIP", "unload KrEvalWatcher", "unload DbConstraints.dll"})
        CHECK(requests.contains(QString::fromLatin1(name)));
    for (const char* name : {"unload KrCIP", "unload KREvalWatcher", "unload DbConstraints"})
        CHECK_FALSE(requests.contains(QString::fromLatin1(name)));
    // The optional digits let a base name and its numbered variants count alike. The end anchor is
    // needed because some names begin with others, as AecScheduleData does with AecSchedule.
    const QRegularExpression aec(QStringLiteral(
        "^unload (AecAreaCalculationBase|AecArchDACHBase|AecStructureBase|AecArchBase|AecSchedule|AecScheduleData|AecBase)(\\d+)?$"));
    // Seven base names with 112 unloads each make 784 requests.
    CHECK(requests.filter(aec).size() == 7 * 112);

    QFile file(listFile);
    REQUIRE(file.open(QIODevice::ReadOnly));
    // The lines are sorted with capitals before small letters, so "ACAD" comes first and "acad"
    // last, and the two stay separate groups. Commands that the start itself registered must be
    // gone by the time the list is written, or they would appear here.
    CHECK(QString::fromUtf8(file.readAll()) == QStringLiteral("ACAD,alpha\nGruppe,Größe\nZED,B\nacad,Alpha\n"));
}

TEST_CASE("with only LISP commands left no command list is written" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    QFile older(run.folder() + QStringLiteral("/UnloadedCommands.txt"));
    // The older file has known contents, so the check at the end shows that the stop neither
    // rewrites nor deletes it.
    REQUIRE(older.open(QIODevice::WriteOnly));
    older.write("older\n");
    older.close();
    run.start();
    addCommand(QStringLiteral("LISP_G"), QStringLiteral("X"));
    run.stop();
    REQUIRE(older.open(QIODevice::ReadOnly));
    CHECK(older.readAll() == "older\n");
}

TEST_CASE("a failing shut-down step does not stop the later ones" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    // The start loads this module without trouble; its uninitApp() throws when the stop reaches
    // the KrCurves step.
    odrxRegisterModuleFactory(OdString("KrCurves"),
                              [] { return OdRxModulePtr(OdRxObjectImpl<ThrowingModule>::createObject()); });
    run.start();
    KrUnregisterDocumentClass(); // the shut-down's own removal now fails
    // Taken after the start, so that only the records of the stop are examined.
    const qint64 before = systemLogSize();
    run.stop();
    odrxUnregisterModuleFactory(OdString("KrCurves"));

    // Each failure is logged once with its step's name.
    const QStringList failures = recordsSince(before, {"OnDWGDirectUninitialized"}).filter(QStringLiteral("failed"));
    CHECK(failures.size() == 2);
    CHECK(failures.contains(QStringLiteral("Shut-down step KrCurves failed: refuses to unload")));
    // The text of this error comes from the class removal and not from this test, so the pattern
    // asks only that there is one.
    CHECK(failures.filter(QRegularExpression(QStringLiteral("^Shut-down step CKrDocumentImpl failed: .+"))).size() == 1);

    // The remaining checks show that the stop went on to its end: other modules were unloaded, the
    // classes removed, the host services and the global accessor cleared and the library
    // uninitialised.
    const QStringList requests = run.requests();
    CHECK(requests.contains("unload TD_DynBlocks"));
    CHECK(requests.contains("unload KrEvalWatcher"));
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr);
    CHECK(odrxFindClass(OdString("CKrEditor")) == nullptr);
    CHECK(run.services().GetHostAppServices() == nullptr);
    CHECK(GetKrSystemServices() == nullptr);
    CHECK_FALSE(odIsInitialized());
}

// Looks at the process-wide state twice, after the start and again after the stop. Whatever the
// start registers globally has to be gone afterwards, or the next start in this process would meet
// leftovers.
TEST_CASE("the started kit has the program's editor, classes, extensions and variables, and gives them back" *
          kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    run.start();
    CKrSystemServicesImpl& services = run.services();
    CHECK(GetKrSystemServices() == &services);
    CHECK(odedEditor().get() == services.GetEditor().get());
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl")));
    CHECK(odrxFindClass(OdString("CXeUndoControllerImpl")));
    CHECK(odrxFindClass(OdString("CKrBagFilerImpl")));
    CHECK(OdRxOverrule::isOverruling());
    // The lookup goes by class and protocol, and isA() then tells which implementation answers, so
    // a different extension on the same class would be noticed.
    CHECK(odrxGetX(OdDbViewport::desc(), OdAbstractViewPE::desc())->isA() == CKrAbstractViewportPE::desc());
    CHECK(odrxGetX(OdDbLayout::desc(), OdDbLayoutPaperPE::desc())->isA() == CKrLayoutPaper::desc());
    CHECK(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    REQUIRE(GetBEditUIReactor());
    CHECK(services.GetDocumentManager().HasReactor(GetBEditUIReactor()));

    // Variables by name reach the host services and the drawing.
    CKrHostAppServices* host = services.GetHostAppServices();
    REQUIRE(host);
    OdSysVarDictionaryPtr variables = odSysVarDictionary();
    // Without a database the value goes to the host services, so the 7 comes back from
    // getOSMODE(). With a database, as for ORTHOMODE below, it goes to that drawing. Both values
    // are passed as 16-bit integers.
    variables->setValue(nullptr, OdString("OSMODE"), OdResBuf::newRb(kRtShort, OdInt16(7)).get());
    CHECK(host->getOSMODE() == 7);
    CHECK(variables->getValue(nullptr, OdString("SECURELOAD"))->getInt16() == host->getSECURELOAD());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    variables->setValue(db.get(), OdString("ORTHOMODE"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    CHECK(getORTHOMODE(db.get()));

    // A nested start only counts.
    services.StartDrawingSdk();
    // The start made by the run is still open, so this takes the count from two back to one and
    // the library stays initialised. Only run.stop() brings it to zero.
    services.StopDrawingSdk();
    CHECK(odIsInitialized());

    OdEditorPtr programEditor = odedEditor();
    run.stop();
    // From here on the checks mirror those made after the start: what was found then must now be
    // null, absent or empty.
    CHECK_FALSE(odIsInitialized());
    CHECK(services.GetEditor().isNull());
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr);
    CHECK(odrxGetX(OdDbViewport::desc(), OdAbstractViewPE::desc()).isNull());
    CHECK(odrxGetX(OdDbLayout::desc(), OdDbLayoutPaperPE::desc()).isNull());
    CHECK(OdRxOverrule::overrules(OdDbRasterImage::desc()).isEmpty());
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    CHECK(GetBEditUIReactor() == nullptr);
    CHECK(GetKrDbCoreExtension() == nullptr);
}

namespace {
// Notes the notifications in the order they arrive, so one list comparison covers the names, the
// kind and the sequence.
struct VariableEvents : OdEditorReactor
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};
} // namespace

TEST_CASE("the main window's arrival loads the interface and announces the variables; its departure closes" *
          kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    run.start();
    CKrSystemServicesImpl& services = run.services();
    VariableEvents events;
    odedEditor()->addReactor(&events);
    services.OnMainWindowReady(); // no main window: the window steps are left out
    // Three variables are announced with a pair of calls each and LOCKUI only as changed, which
    // makes seven entries.
    CHECK(events.events == QStringList({"will DYNASNAP", "changed DYNASNAP", "will OSMODE", "changed OSMODE",
                                        "will DYNMODE", "changed DYNMODE", "changed LOCKUI"}));
    CHECK(services.GetUI()->IsInterfaceLoaded());
    CHECK(services.GetUI()->GetNoDocumentState() == -1); // no main window: the state stays unset
    CHECK(QFile::exists(run.folder() + QStringLiteral("/additional_data.xml")));

    // Opens a document so that the closing of the main window has one to remove; the count must
    // then be 0.
    services.GetDocumentManager().NewDocument(CKrString());
    services.OnMainWindowClosing();
    CHECK(services.GetDocumentManager().GetDocumentCount() == 0);
    CHECK_FALSE(services.GetUI()->IsInterfaceLoaded());
    // The reactor is a local object that is destroyed before the run, so it has to leave the
    // editor first.
    odedEditor()->removeReactor(&events);
}

TEST_CASE("the start leaves the language's folder in the session; the stop keeps the system language" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    run.start();
    CKrProfile* profile = run.services().GetProfileManager().GetCurrentProfile();
    REQUIRE(profile);
    // Kept by value because the name is needed after the stop, to load the same profile again.
    const CKrString profileName = profile->GetName();
    QFile langInfo(run.folder() + QStringLiteral("/lang_info.txt"));
    REQUIRE(langInfo.open(QIODevice::ReadOnly));
    // The file holds the bare folder path with native separators. No line end may follow, since it
    // would become part of the path for whoever takes the contents whole.
    const QString text = QString::fromUtf8(langInfo.readAll());
    CHECK(text.startsWith(QDir::toNativeSeparators(CKrUtils::applicationDirPath() + QStringLiteral("/messages/"))));
    CHECK_FALSE(text.endsWith(QLatin1Char('\n')));

    // A value that no QLocale language has. If the stop did not store the system language, -7
    // would come back below.
    profile->GetSystemPreferences().SetSavedSystemLanguage(-7);
    run.stop();
    // A second profile object reads the stored settings anew, so the check sees what was saved and
    // not a value still held in memory.
    CKrProfileImpl reloaded(profileName, nullptr);
    reloaded.Load();
    CHECK(reloaded.GetSystemPreferences().GetSavedSystemLanguage() == int(QLocale::system().language()));
}
