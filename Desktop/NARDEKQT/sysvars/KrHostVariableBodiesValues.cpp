// The bodies of the variables whose value lives elsewhere: aliases of other
// host variables, values held by the current profile, the machine-wide
// security settings and the information about the program and the system.
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHostVariableBodies.h"
#include "KrMachineSettings.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include "OdDbDatabase.h"
#include "OdResBuf.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <limits>

// --- aliases of other host variables ------------------------------------------
// Without host services (nothing to forward to) a getter answers the stored
// value and a setter refuses.

KR_HVB_GET(TEXTED)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    return host ? host->getDTEXTED() : variable.m_value;
}

KR_HVB_SET(TEXTED)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!valid || !host || !KrHostBodies::Store(variable, value, name, valid))
        return false;
    host->setDTEXTED(value);
    return true;
}

KR_HVB_GET(AUTOSNAP)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    return host ? host->getDYNASNAP() : variable.m_value;
}

KR_HVB_SET(AUTOSNAP)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!valid || !host)
        return false;
    host->setDYNASNAP(value);
    return true;
}

// OSNAPHATCH 1 is bit 0 of OSOPTIONS clear.
KR_HVB_GET(OSNAPHATCH)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!host)
        return variable.m_value;
    return (host->getOSOPTIONS() & 1) ? 0 : 1;
}

KR_HVB_SET(OSNAPHATCH)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!valid || !host)
        return false;
    const OdInt32 options = host->getOSOPTIONS();
    host->setOSOPTIONS(value == 0 ? (options | 1) : (options & ~1));
    return true;
}

KR_HVB_GET(SELECTBOX)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    return host ? OdInt32(host->getPICKBOX()) : variable.m_value;
}

// PICKBOX checks the value (and names itself when it refuses). A value that
// does not fit its 16 bits is refused here rather than cut.
KR_HVB_SET(SELECTBOX)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!host || value < std::numeric_limits<OdInt16>::min() || value > std::numeric_limits<OdInt16>::max())
        return false;
    host->setPICKBOX(OdInt16(value));
    return true;
}

// The common value of the three switches, 2 while they differ.
KR_HVB_GET(UOSNAP)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!host)
        return variable.m_value;
    const bool p = host->getPDFOSNAP(), w = host->getDWFOSNAP(), g = host->getDGNOSNAP();
    if (p == w && w == g)
        return p ? 1 : 0;
    return 2;
}

KR_HVB_SET(UOSNAP)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (!valid || !host || !KrHostBodies::Store(variable, value, name, valid))
        return false;
    const bool on = value != 0;
    host->setPDFOSNAP(on);
    host->setDWFOSNAP(on);
    host->setDGNOSNAP(on);
    return true;
}

// The active drawing's own value; without a drawing the stored value is
// read and a write is refused.
namespace {
const OdString kHvbDimFit("DIMFIT");
} // namespace

KR_HVB_GET(DIMFIT)
{
    OdDbDatabase* db = KrHostBodies::ActiveDatabase();
    return db && db->hasHeaderVar(kHvbDimFit) ? db->headerVar(kHvbDimFit)->getInt16() : variable.m_value;
}

KR_HVB_SET(DIMFIT)
{
    OdDbDatabase* db = KrHostBodies::ActiveDatabase();
    if (!valid || !db)
        return false;
    db->setHeaderVar(kHvbDimFit, OdResBuf::newRb(70, value).get());
    return true;
}

// --- values held by the current profile -------------------------------------------
// Without a current profile a getter answers the stored value and a setter
// refuses.

namespace {
bool hvbModelSpaceActive(const OdDbDatabase* db)
{
    const OdString key("TILEMODE");
    return !db->hasHeaderVar(key) || db->headerVar(key)->getInt16() != 0;
}

CKrPreferencesDrafting* hvbDrafting()
{
    return KrHostBodies::CurrentProfile().drafting;
}
} // namespace

KR_HVB_GET(ANNOAUTOSCALE)
{
    CKrPreferencesDrafting* prefs = hvbDrafting();
    if (!prefs)
        return variable.m_value;
    OdDbDatabase* db = KrHostBodies::ActiveDatabase();
    const bool sheet = db && !hvbModelSpaceActive(db);
    return OdInt16(sheet ? prefs->GetSheetAnnoautoscaleValue() : prefs->GetModelAnnoautoscaleValue());
}

KR_HVB_SET(ANNOAUTOSCALE)
{
    CKrPreferencesDrafting* prefs = hvbDrafting();
    OdDbDatabase* db = KrHostBodies::ActiveDatabase();
    if (!valid || !db || !prefs)
        return false;
    const OdInt32 wide = value;
    if (hvbModelSpaceActive(db))
        prefs->SetModelAnnoautoscaleValue(wide);
    else
        prefs->SetSheetAnnoautoscaleValue(wide);
    return true;
}

#define KR_HVB_FILE_LOCATION(NAME, GETTER, SETTER)          \
    KR_HVB_GET(NAME)                                        \
    {                                                       \
        CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();       \
        return files ? OdString(files->GETTER()) : variable.m_value; \
    }                                                       \
    KR_HVB_SET(NAME)                                        \
    {                                                       \
        CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();       \
        if (!files)                                         \
            return false;                                   \
        files->SETTER(CKrString(value));                    \
        return true;                                        \
    }
KR_HVB_FILE_LOCATION(DCTMAIN, GetMainDictionary, SetMainDictionary)
KR_HVB_FILE_LOCATION(DCTCUST, GetCustomDictionary, SetCustomDictionary)
KR_HVB_FILE_LOCATION(FONTMAP, GetFontFileMap, SetFontFileMap)
#undef KR_HVB_FILE_LOCATION

// The stored entry with its trailing separators replaced by one native
// separator (empty stays empty).
KR_HVB_GET(DGNMAPPINGPATH)
{
    CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();
    if (!files)
        return variable.m_value;
    QString path = files->GetDgnMapFilePath();
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path.isEmpty() ? OdString() : OdString(path + QDir::separator());
}

KR_HVB_SET(DGNMAPPINGPATH)
{
    CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();
    if (!files)
        return false;
    files->SetDgnMapFilePath(CKrString(value));
    return true;
}

// The text editor is a file location of the profile like the others: any
// name is kept as written. Nothing here starts it; whoever would run an
// external editor checks the named program where it starts it.
KR_HVB_GET(MTEXTED)
{
    CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();
    return files ? OdString(files->GetTextEditor()) : variable.m_value;
}

KR_HVB_SET(MTEXTED)
{
    CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();
    if (!files)
        return false;
    files->SetTextEditor(CKrString(value));
    return true;
}

// --- machine-wide security settings ---------------------------------------------
// The machine's settings store holds them; the variable objects play no
// part. They change only inside an explicit change scope (the options dialog
// or a user command that asked for confirmation), never from LISP, scripts,
// add-ins or automation; each change and each refused change is logged, and
// a write that the store refuses is a refused value.

namespace {
const QString kHvbSecureLoad = QStringLiteral("security/secureload");
const QString kHvbTrustedPaths = QStringLiteral("security/trustedpaths");
const QString kHvbLegacyCodeSearch = QStringLiteral("security/legacycodesearch");
const QString kHvbLspAsDoc = QStringLiteral("security/lspasdoc");
const QString kHvbRemoteAccess = QStringLiteral("security/remoteaccess");

bool hvbReadBool(const QString& key, bool absent)
{
    const std::optional<QVariant> stored = KrMachineSettings::Read(key);
    return stored ? stored->toBool() : absent;
}

bool hvbWriteSecurity(const CKrString& name, const QString& key, const QVariant& value, bool valid)
{
    const CKrString text = value.toString();
    if (!CKrSecuritySettingsChange::IsOpen()) {
        CKrSecuritySettingsChange::Log(name, text, CKrString(QStringLiteral("refused: no explicit change")));
        return false;
    }
    if (!valid) {
        CKrSecuritySettingsChange::Log(name, text, CKrString(QStringLiteral("refused: invalid value")));
        return false;
    }
    if (!KrMachineSettings::Write(key, value)) {
        CKrSecuritySettingsChange::Log(name, text, CKrString(QStringLiteral("failed: the store cannot be written")));
        return false;
    }
    CKrSecuritySettingsChange::Log(name, text, CKrString(QStringLiteral("changed")));
    return true;
}

bool hvbIsRecursiveEntry(const QString& entry)
{
    return entry.endsWith(QLatin1String("\\...")) || entry.endsWith(QLatin1String("/..."));
}

// Every entry an absolute, existing folder ("\..." or "/..." at its end:
// with its sub-folders); empty entries are skipped, an empty list is valid.
bool hvbTrustedPathsValid(const QString& paths)
{
    for (QString entry : paths.split(QLatin1Char(';'))) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        if (hvbIsRecursiveEntry(entry))
            entry.chop(4);
        if (entry.isEmpty() || !QDir::isAbsolutePath(entry) || !QFileInfo(entry).isDir())
            return false;
    }
    return true;
}
} // namespace

// A stored value that is no number, or lies outside 0..2, reads as the
// secure default 1.
KR_HVB_GET(SECURELOAD)
{
    const std::optional<QVariant> stored = KrMachineSettings::Read(kHvbSecureLoad);
    if (!stored)
        return 1;
    bool ok = false;
    const qlonglong n = stored->toLongLong(&ok);
    return ok && n >= 0 && n <= 2 ? OdInt16(n) : OdInt16(1);
}

KR_HVB_SET(SECURELOAD)
{
    return hvbWriteSecurity(name, kHvbSecureLoad, int(value), valid);
}

KR_HVB_GET(TRUSTEDPATHS)
{
    const std::optional<QVariant> stored = KrMachineSettings::Read(kHvbTrustedPaths);
    return stored ? OdString(stored->toString()) : OdString();
}

KR_HVB_SET(TRUSTEDPATHS)
{
    return hvbWriteSecurity(name, kHvbTrustedPaths, QString(value), valid && hvbTrustedPathsValid(value));
}

KR_HVB_GET(LEGACYCODESEARCH) { return hvbReadBool(kHvbLegacyCodeSearch, false); }
KR_HVB_SET(LEGACYCODESEARCH) { return hvbWriteSecurity(name, kHvbLegacyCodeSearch, value, valid); }
KR_HVB_GET(ACADLSPASDOC) { return hvbReadBool(kHvbLspAsDoc, true); }
KR_HVB_SET(ACADLSPASDOC) { return hvbWriteSecurity(name, kHvbLspAsDoc, value, valid); }
KR_HVB_GET(SECUREREMOTEACCESS) { return hvbReadBool(kHvbRemoteAccess, true); }
KR_HVB_SET(SECUREREMOTEACCESS) { return hvbWriteSecurity(name, kHvbRemoteAccess, value, valid); }

// --- information ------------------------------------------------------------------

// The existing support folders, then the existing driver folders, each with
// its trailing separator, joined by ";".
KR_HVB_GET(ACADPREFIX)
{
    CKrSystemFiles* files = KrHostBodies::CurrentSystemFiles();
    if (!files)
        return OdString();
    QString result;
    for (const KrPathList& list : {files->GetSupportPaths(), files->GetDriversPaths()})
        for (const CKrString& entry : list)
            if (!entry.isEmpty() && QDir(entry).exists())
                result += entry + QLatin1Char(';');
    while (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return OdString(result);
}

KR_HVB_GET(CPROFILE)
{
    return OdString(KrHostBodies::CurrentProfile().name);
}

KR_HVB_GET(LOCALE) { return OdString(QLocale::system().name()); }

// Bytes in use; a process above 2 GiB reads as the largest 32-bit value
// instead of a wrapped one.
KR_HVB_GET(MEMORYSIZE)
{
    const std::uint64_t bytes = GetAllocatedMemory(KrCurrentProcessId());
    return bytes > std::uint64_t(std::numeric_limits<OdInt32>::max()) ? std::numeric_limits<OdInt32>::max()
                                                                        : OdInt32(bytes);
}

// The monotonic clock's milliseconds, cut to 32 bits.
KR_HVB_GET(MILLISECS)
{
    QElapsedTimer timer;
    timer.start();
    return OdInt32(OdUInt32(quint64(timer.msecsSinceReference())));
}

KR_HVB_GET(MYDOCUMENTSPREFIX)
{
    return OdString(QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
}

// "<system> Version <major>.<minor>" and the processor: " (x64)", " (x86)"
// or " (ARM)" (nothing for another one).
KR_HVB_GET(PLATFORM)
{
    QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    const QStringList version = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    QString text;
    if (!kernel.isEmpty() && version.size() >= 2)
        text = QStringLiteral("%1 Version %2.%3").arg(kernel, version.at(0), version.at(1).section(QLatin1Char('-'), 0, 0));
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        text += QStringLiteral(" (x64)");
    else if (cpu == QLatin1String("i386"))
        text += QStringLiteral(" (x86)");
    else if (cpu == QLatin1String("arm"))
        text += QStringLiteral(" (ARM)");
    return OdString(text);
}

// The current profile's folder in the user data folder, with one native
// separator; the separator alone when there is no such folder.
KR_HVB_GET(ROAMABLEROOTPREFIX)
{
    QString folder;
    const QString profileName = KrHostBodies::CurrentProfile().name;
    if (!profileName.isEmpty()) {
        const QString candidate = QString(CKrUtils::userDataRoot()) + QLatin1Char('/') + profileName;
        if (QFileInfo(candidate).isDir())
            folder = candidate;
    }
    return OdString(QDir::toNativeSeparators(folder + QLatin1Char('/')));
}

KR_HVB_GET(SCREENSIZE)
{
    OdGePoint2d size;
    CKrDocument* document = KrHostBodies::ActiveDocument();
    CKrDocumentStates* states = GetKrDocumentStates();
    if (document && states && document->GetDatabase() && states->GetActiveViewSize(document, size))
        return size;
    return OdGePoint2d();
}

KR_HVB_GET(SSFOUND)
{
    CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface();
    CKrDocument* document = KrHostBodies::ActiveDocument();
    OdDbDatabase* db = document ? document->GetDatabase().get() : nullptr;
    if (!sheetSets || !db)
        return OdString();
    const auto* krDb = dynamic_cast<const CKrDatabase*>(db);
    QString path = krDb ? QString(krDb->GetFileDataName()) : QString();
    if (path.isEmpty())
        path = document->GetFileName();
    return OdString(sheetSets->FindSheetSet(CKrString(QDir::toNativeSeparators(path))));
}

KR_HVB_GET(TEMPPREFIX)
{
    CKrSystemFiles* files = GetKrSystemServices() ? KrHostBodies::CurrentSystemFiles() : nullptr;
    return files ? OdString(files->GetTempPath()) : OdString();
}

KR_HVB_GET(PRODUCT) { return OdString(KrResourcesOrDefault().appProgramNamePretty()); }
KR_HVB_GET(PROGRAM) { return OdString(KrResourcesOrDefault().appProgramNamePretty()); }

KR_HVB_GET(BUILDVERSION)
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? OdString(services->GetProductVersionString()) : OdString();
}
