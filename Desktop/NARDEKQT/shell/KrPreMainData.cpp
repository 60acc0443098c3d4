#include "KrPreMainData.h"
#include "KrAllocImpl.h"
#include "KrServices.h"
#include "KrDebugSettings.h"
#include <QFileInfo>
#include <QResource>
#include <memory>

const char* const kKrThreadsDisableKey = "KrThreadsDisable";
const char* const kKrThreadsDisableDescription = "Disable multi threading for the Foreach template";
const char* const kKrResourceBundleName = "resource.rcc";

CKrResourceBundle::CKrResourceBundle(const QString& rccFile, const QString& mapRoot)
    : m_file(rccFile), m_mapRoot(mapRoot)
{
    m_registered = QFileInfo(rccFile).isFile() && QResource::registerResource(rccFile, mapRoot);
}

CKrResourceBundle::~CKrResourceBundle()
{
    if (m_registered)
        QResource::unregisterResource(m_file, m_mapRoot);
}

namespace {
std::unique_ptr<CKrResourceBundle> makeProgramBundle()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString folder = QFileInfo(program.canonicalFilePath()).absolutePath();
    auto bundle = std::make_unique<CKrResourceBundle>(folder + QLatin1Char('/') + QLatin1String(kKrResourceBundleName));
    if (!bundle->IsRegistered())
        bundle.reset();
    return bundle;
}

// Unregistered when the process exits through the run time (an early
// return of main).
std::unique_ptr<CKrResourceBundle>& programBundle()
{
    static std::unique_ptr<CKrResourceBundle> bundle;
    return bundle;
}
} // namespace

void KrInitPreMainData()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The kernel allocates through the program's heap from the start on.
    SetKrAlloc(&CKrAllocImpl::Instance());
    // The description is registered; the setting's value is left alone (it is
    // read outside this program).
    CKrDebugSettings::SetDescription(CKrString(QLatin1String(kKrThreadsDisableKey)),
                                     CKrString(QLatin1String(kKrThreadsDisableDescription)));
    programBundle() = makeProgramBundle();
}

const CKrResourceBundle* KrPreMainResourceBundle()
{
    return programBundle().get();
}
