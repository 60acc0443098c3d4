/*
 * Turns the command line into stored start-up options. The constructor runs Parse, which picks the
 * text of each argument, lets Recognize match it to a switch and hands the switch, with its
 * argument if it takes one, to Apply, which fills the members; text that is no switch counts as a
 * drawing. Script, template, last drawing and sheet set stay unresolved until a getter asks for
 * them while the system services exist, because finding a file or reporting a missing one needs
 * those services.
 */
#include "KrStartupSwitchesImpl.h"
#include "KrSwitchesParser.h"

#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrWinProcess.h"
#include "OdFileKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

struct SwitchName
{
    const char* name;
    CKrStartupSwitchesImpl::Switch id;
};

using S = CKrStartupSwitchesImpl::Switch;

// Names stand without their "/" or "-", and two may share an id, as "b" and "m" do. A new switch
// needs a line here and a case in Apply, plus one in TakesArgument if a value follows it.
const SwitchName kSwitches[] = {
    {"b", S::Script},
    {"m", S::Script},
    {"t", S::Template},
    {"c", S::C},
    {"v", S::V},
    {"s", S::Support},
    {"r", S::R},
    {"nologo", S::NoLogo},
    {"p", S::Profile},
    {"nossm", S::NoSsm},
    {"set", S::SheetSet},
    {"w", S::Workspace},
    {"pl", S::Pl},
    {"ia", S::IgnoreAll},
    {"sa", S::SetAll},
    {"d", S::Drawing},
    {"i", S::Minimized},
    {"embedding", S::Embedding},
    {"perfmon", S::PerfMon},
    {"activex", S::ActiveX},
    {"h", S::Headless},
    {"migration", S::Migration},
    {"resetprofile", S::ResetProfile},
    {"skipdriverwarnings", S::SkipDriverWarnings},
    {"atfbomb", S::AtfBomb},
    {"crashpad", S::CrashPad},
    {"glprofile", S::GlProfile},
    {"angleplatform", S::AnglePlatform},
    {"crashonexit", S::CrashOnExit},
    {"ld", S::LoadModule},
    {"url", S::Url},
    {"log", S::Log},
    {"perflog", S::PerfLog},
    {"unittesting", S::UnitTesting},
    {"ut", S::UnitTesting},
    {"resetui", S::ResetUi},
    {"debugport", S::DebugPort},
    {"assertlevel", S::AssertLevel},
    {"regenttfcache", S::RegenTtfCache},
    {"dpiunaware", S::DpiUnaware},
    {"defaultfiles", S::DefaultFiles},
    {"memleaks", S::MemLeaks},
    {"bimurl", S::BimUrl},
};

// Leading space stays; text of space alone becomes empty, which Apply takes as no drawing.
QString WithoutTrailingSpace(QString text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
    return text;
}

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds
// nothing and returns the source text.
QString Translated(const char* text)
{
    return QCoreApplication::translate("CKrStartupSwitches", text);
}

constexpr unsigned kAlertStopOk = 0x10 | 0x0;

void Alert(CKrSystemServices* services, const QString& text)
{
    services->ShowAlert(text, Translated("Error"), kAlertStopOk);
}

} // namespace

CKrStartupSwitchesImpl::CKrStartupSwitchesImpl(int argc, const char* const* argv, const QStringList& args)
{
    Parse(argc, argv, args);
}

CKrStartupSwitchesImpl::~CKrStartupSwitchesImpl() = default;

CKrStartupSwitchesImpl::Switch CKrStartupSwitchesImpl::Recognize(const QString& text)
{
    // Accepted with "-" only: "/importprintconfig" matches nothing in the table and is handled
    // like a drawing name.
    if (text.compare(QLatin1String("-importprintconfig"), Qt::CaseInsensitive) == 0)
        return Switch::ImportPrintConfig;
    if (text.size() < 2 || (text.at(0) != QLatin1Char('/') && text.at(0) != QLatin1Char('-')))
        return Switch::Unknown;
    const QStringRef name = text.midRef(1);
    for (const SwitchName& entry : kSwitches) {
        // The whole name has to match, which keeps absolute paths apart from switches: "/d" is a
        // switch, "/data/plan.dwg" is not.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
            continue;
        // Without the resources or their API the switch is unknown, and Parse then handles the
        // text like a drawing name.
        if (entry.id == Switch::ActiveX) {
            const CKrResources* resources = GetKrResources();
            if (!resources || !resources->apiWvAPI())
                return Switch::Unknown;
        }
        return entry.id;
    }
    return Switch::Unknown;
}

// Decides whether Parse holds the switch back until the next argument. UnitTesting belongs here
// too: it uses up the next argument, though Apply does not read that text.
bool CKrStartupSwitchesImpl::TakesArgument(Switch s)
{
    switch (s) {
    case Switch::Script:
    case Switch::Template:
    case Switch::C:
    case Switch::V:
    case Switch::Support:
    case Switch::Profile:
    case Switch::SheetSet:
    case Switch::Workspace:
    case Switch::Pl:
    case Switch::Drawing:
    case Switch::GlProfile:
    case Switch::AnglePlatform:
    case Switch::LoadModule:
    case Switch::Url:
    case Switch::UnitTesting:
    case Switch::DebugPort:
    case Switch::AssertLevel:
    case Switch::DefaultFiles:
    case Switch::BimUrl:
        return true;
    default:
        return false;
    }
}

void CKrStartupSwitchesImpl::Parse(int argc, const char* const* argv, const QStringList& args)
{
    // Has to come before the loop: Apply sets the working directory from a drawing that exists,
    // and a call after that would undo it.
    CKrUtils::SetWorkingDirPath(CKrString());

    // Without a list the process's own wide arguments keep non-ANSI names intact.
    QStringList wide;
    if (args.isEmpty())
        wide = KrWin::CommandLineToArgvW();

    QStringList qtArgs;
    if (argv && QCoreApplication::instance())
        qtArgs = QCoreApplication::arguments();

    // Later sources override earlier ones. With argv, the local 8-bit text comes first, then Qt's
    // list, then the process's wide arguments, these only if their UTF-8 form equals argv[i].
    // Without argv the text comes from args.
    const auto argumentAt = [&](int i) {
        QString text;
        if (argv) {
            if (argv[i])
                text = QString::fromLocal8Bit(argv[i]);
            // A shorter list has lost entries, so its positions would no longer match those of
            // argv.
            if (qtArgs.size() >= argc)
                text = qtArgs.at(i);
        } else if (i < args.size()) {
            text = args.at(i);
        }
        // Only an argument of the process's own command line: the arguments
        // rebuilt from NardekArgs are never traded for the process's ones,
        // not even when there are as many of both.
        if (args.isEmpty() && argc == wide.size() && (!argv || (argv[i] && wide.at(i).toUtf8() == argv[i])))
            text = wide.at(i);
        return text;
    };
    // A test run hands its own options ("-tc=<name>", "--success") to the
    // test framework: they name no drawing.
    bool testRun = false;
    // The whole line is scanned ahead, because test options may stand before the switch. Index 0,
    // the place of the program name, is passed over here and in the main loop.
    for (int i = 1; i < argc && !testRun; ++i)
        testRun = Recognize(argumentAt(i)) == Switch::UnitTesting;

    Switch pending = Switch::Unknown;
    for (int i = 1; i < argc; ++i) {
        const QString text = argumentAt(i);

        if (pending != Switch::Unknown) {
            // Apply refuses a text that is itself a switch. The pending switch then goes on
            // waiting and the refused text is used up: "/p /nologo office" records an error for
            // "/nologo", sets the profile to "office" and leaves m_noLogo alone.
            if (Apply(pending, text))
                pending = Switch::Unknown;
            else
                m_errors << QStringLiteral("Invalid arguments for parameter %1").arg(text);
            continue;
        }

        const Switch s = Recognize(text);
        if (s == Switch::Unknown) {
            // A blank argument (as a quoted NardekArgs value leaves at its
            // end) names no drawing and keeps the last one.
            if (testRun && text.startsWith(QLatin1Char('-')))
                continue;
            if (!text.trimmed().isEmpty())
                Apply(Switch::Drawing, text);
        }
        else if (TakesArgument(s))
            pending = s;
        else
            Apply(s, QString());
    }
    // A switch still waiting for its argument is dropped.
}

bool CKrStartupSwitchesImpl::Apply(Switch s, const QString& text)
{
    // Refuses a recognised switch before any member changes; this is the only way to get false. An
    // empty text passes, as switches without an argument are applied with one.
    if (!text.isEmpty() && Recognize(text) != Switch::Unknown)
        return false;

    switch (s) {
    case Switch::Unknown:
        break;
    case Switch::Script:
        m_scriptFile = text;
        // "start" becomes "start.scr", while "start.txt" stays as it is.
        if (!text.isEmpty() && QFileInfo(text).suffix().isEmpty())
            m_scriptFile += QLatin1String(".scr");
        break;
    case Switch::Template:
        m_templateFile = text;
        break;
    case Switch::C:
        m_cValue = text;
        break;
    case Switch::V:
        m_vValue = text;
        break;
    case Switch::Support:
        // A repeated switch replaces the earlier folders. Parts that are empty or no existing
        // folder are dropped without an error; the rest become absolute native paths that end in a
        // separator.
        m_supportFolders.clear();
        for (const QString& part : text.split(QLatin1Char(';'))) {
            const QFileInfo info(part);
            if (part.isEmpty() || !info.isDir())
                continue;
            QString folder = info.absoluteFilePath();
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            m_supportFolders << QDir::toNativeSeparators(folder);
        }
        break;
    case Switch::R:
        m_rFlag = true;
        break;
    case Switch::NoLogo:
        m_noLogo = true;
        break;
    case Switch::Profile:
        m_profileName = text;
        break;
    case Switch::NoSsm:
        m_noSheetSetManager = true;
        break;
    case Switch::SheetSet:
        m_sheetSetFile = text;
        break;
    case Switch::Workspace:
        m_workspace = text;
        break;
    case Switch::Pl:
        m_plValue = text;
        break;
    case Switch::IgnoreAll:
        m_ignoreAll = true;
        m_ignoreAllGiven = true;
        break;
    // Takes back an earlier IgnoreAll, so the later of the two on the command line wins.
    case Switch::SetAll:
        m_ignoreAll = false;
        m_ignoreAllGiven = false;
        break;
    case Switch::Drawing: {
        // A blank text still empties the last drawing but adds nothing to the list. The working
        // directory follows the last drawing that exists: after an existing "a.dwg" and a missing
        // "b.dwg", the last drawing is "b.dwg" and the directory is that of "a.dwg".
        m_lastDrawing = WithoutTrailingSpace(text);
        if (m_lastDrawing.isEmpty())
            break;
        m_drawings << m_lastDrawing;
        const QFileInfo info(m_lastDrawing);
        if (info.exists())
            CKrUtils::SetWorkingDirPath(QDir::toNativeSeparators(info.absolutePath()));
        break;
    }
    case Switch::Minimized:
        m_minimized = true;
        break;
    case Switch::Embedding:
        m_embedding = true;
        break;
    case Switch::PerfMon:
        m_performanceMonitor = true;
        break;
    case Switch::ActiveX:
        // Recognised only so that it is not taken for a drawing; main acts on it.
        break;
    case Switch::Headless:
        m_headless = true;
        break;
    case Switch::Migration:
        m_migration = true;
        break;
    case Switch::ResetProfile:
        m_resetProfile = true;
        break;
    case Switch::SkipDriverWarnings:
        m_skipDriverWarnings = true;
        break;
    case Switch::AtfBomb:
        m_atfBomb = true;
        break;
    case Switch::CrashPad:
        m_crashPad = true;
        break;
    case Switch::GlProfile:
        m_graphicsProfile = text;
        break;
    case Switch::AnglePlatform:
        m_anglePlatform = text;
        break;
    case Switch::CrashOnExit:
        m_crashOnExit = true;
        break;
    case Switch::LoadModule:
        // Repeated switches add up here, whereas a repeated profile or template replaces the
        // earlier one.
        m_loadModules << text;
        break;
    case Switch::ImportPrintConfig:
        m_headless = true;
        m_importPrintConfig = true;
        break;
    case Switch::Url:
        m_url = WithoutTrailingSpace(text);
        break;
    case Switch::Log:
        m_log = true;
        break;
    case Switch::PerfLog:
        m_performanceLog = true;
        break;
    case Switch::UnitTesting:
        m_unitTesting = true;
        break;
    case Switch::ResetUi:
        m_resetUi = true;
        break;
    case Switch::DebugPort: {
        bool ok = false;
        const uint port = text.toUInt(&ok, 10);
        // Text that is no unsigned decimal number gives 0 and no error, unlike the assert level
        // below.
        m_debugPort = ok ? std::uint32_t(port) : 0u;
        break;
    }
    case Switch::AssertLevel: {
        bool ok = false;
        const int level = text.toInt(&ok, 10);
        // The command line counts from 1 and the enum value is one less: "2" gives AssertLevel(1).
        // Other text, such as "0" or "4", adds an error and keeps the level as it was.
        if (ok && level >= 1 && level <= 3)
            m_assertLevel = KrDoctest::AssertLevel(level - 1);
        else
            m_errors << QStringLiteral("Invalid argument for AssertLevel parameter: %1").arg(text);
        break;
    }
    case Switch::RegenTtfCache:
        m_regenTtfCache = true;
        break;
    case Switch::DpiUnaware:
        // The original fixes the process DPI awareness through a throw-away
        // application on the "windows" platform plug-in; that plug-in does not
        // exist here (Qt would abort), and X11/Wayland have no such setting.
        break;
    case Switch::DefaultFiles:
        m_defaultFilesPath = text;
        break;
    case Switch::MemLeaks:
        m_memoryLeakDetection = true;
        break;
    case Switch::BimUrl:
        m_bimUrl = WithoutTrailingSpace(text);
        break;
    }
    return true;
}

// Searches value once the system services exist; false while they don't.
bool CKrStartupSwitchesImpl::ResolveFound(Member member, CKrString& value, const char* message)
{
    // A member already in m_queried is not searched for again. Otherwise the search starts from
    // the typed name and overwrites it with the result, which is empty, after an alert, when
    // nothing was found. While the services are missing the typed name stays, so a later call can
    // still resolve it.
    if (m_queried.count(member))
        return true;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    Mark(member);
    if (value.isEmpty())
        return true;
    const CKrString found = services->FindFile(value);
    if (found.isEmpty()) {
        // A named pipe, a device or a socket is found as no file: it is
        // named as what it is, and never read.
        const QString special = odNotRegularFileText(value);
        Alert(services, special.isEmpty() ? Translated(message).arg(value) : special);
    }
    value = found;
    return true;
}

CKrString& CKrStartupSwitchesImpl::GetScriptFile()
{
    ResolveFound(Member::ScriptFile, m_scriptFile, QT_TRANSLATE_NOOP("CKrStartupSwitches", "Cannot find script %1"));
    return m_scriptFile;
}

const CKrString& CKrStartupSwitchesImpl::GetTemplateFile()
{
    ResolveFound(Member::TemplateFile, m_templateFile,
                 QT_TRANSLATE_NOOP("CKrStartupSwitches", "Cannot find drawing %1."));
    return m_templateFile;
}

// Only m_lastDrawing is replaced by the found path; GetDrawingFiles still returns the names as
// Parse stored them.
const CKrString& CKrStartupSwitchesImpl::GetDrawingFile()
{
    ResolveFound(Member::LastDrawing, m_lastDrawing,
                 QT_TRANSLATE_NOOP("CKrStartupSwitches", "Cannot find drawing %1."));
    return m_lastDrawing;
}

// A sheet set is not looked up with FindFile. A relative name is made absolute against the
// process's current directory, and a missing file is reported but keeps its path, where the files
// handled by ResolveFound become empty.
const CKrString& CKrStartupSwitchesImpl::GetSheetSetFile()
{
    if (m_queried.count(Member::SheetSetFile))
        return m_sheetSetFile;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return m_sheetSetFile;
    Mark(Member::SheetSetFile);
    // No switch, no file to report.
    if (m_sheetSetFile.isEmpty())
        return m_sheetSetFile;
    const QFileInfo info(m_sheetSetFile);
    if (!info.exists())
        Alert(services, Translated(QT_TRANSLATE_NOOP("CKrStartupSwitches", "Cannot find paper set %1")).arg(m_sheetSetFile));
    m_sheetSetFile = QDir::toNativeSeparators(info.absoluteFilePath());
    return m_sheetSetFile;
}

// Like the three getters below, it needs no system services: it calls Mark for the member and
// returns what Parse stored.
const QStringList& CKrStartupSwitchesImpl::GetDrawingFiles() const
{
    Mark(Member::Drawings);
    return m_drawings;
}

const CKrString& CKrStartupSwitchesImpl::GetWorkspace() const
{
    Mark(Member::Workspace);
    return m_workspace;
}

const CKrString& CKrStartupSwitchesImpl::GetUrl() const
{
    Mark(Member::Url);
    return m_url;
}

const CKrString& CKrStartupSwitchesImpl::GetBimUrl() const
{
    Mark(Member::BimUrl);
    return m_bimUrl;
}

std::unique_ptr<CKrStartupSwitches> KrParseStartupSwitches(const QStringList& args)
{
    // With a null argv Parse reads args alone. It passes over args[0] as it would a program name,
    // so the first switch belongs at index 1.
    return std::make_unique<CKrStartupSwitchesImpl>(args.size(), nullptr, args);
}

std::unique_ptr<CKrStartupSwitches> KrParseStartupSwitches(int argc, const char* const* argv)
{
    return std::make_unique<CKrStartupSwitchesImpl>(argc, argv);
}
