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
// The description is registered; the setting's value is left alone (it is
// read outside this program).
[[maybe_unused]] const bool g_threadsDisableRegistered = [] {
    CKrDebugSettings::SetDescription(CKrString(QLatin1String(kKrThreadsDisableKey)),
                                     CKrString(QLatin1String(kKrThreadsDisableDescription)));
    return true;
}();

std::unique_ptr<CKrResourceBundle> makeProgramBundle()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString folder = QFileInfo(program.canonicalFilePath()).absolutePath();
    auto bundle = std::make_unique<CKrResourceBundle>(folder + QLatin1Char('/') + QLatin1String(kKrResourceBundleName));
    if (!bundle->IsRegistered())
        bundle.reset();
    return bundle;
}

const std::unique_ptr<CKrResourceBundle> g_programBundle = makeProgramBundle();

// The kernel allocates through the program's heap from before main on.
[[maybe_unused]] const bool g_allocRegistered = [] {
    SetKrAlloc(&CKrAllocImpl::Instance());
    return true;
}();
} // namespace

const CKrResourceBundle* KrPreMainResourceBundle()
{
    return g_programBundle.get();
}
