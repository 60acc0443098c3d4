#include "KrAddinsImpl.h"
#include "KrApplication.h"
#include "KrWinLibrary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void* LoadModuleLibrary(const CKrString& fileName)
{
    QString path = fileName;
    if (QFileInfo(path).isRelative()) {
        const QString local = QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
        if (QFileInfo::exists(local))
            path = QDir::toNativeSeparators(local);
    }
    return KrLoadLibrary(path);
}

CKrLISPModule::~CKrLISPModule()
{
    Unload();
}

bool CKrLISPModule::Load()
{
    if (!m_module)
        m_module = LoadModuleLibrary(CKrString(QStringLiteral("KrLISP.dll")));
    return m_module != nullptr;
}

void CKrLISPModule::Unload()
{
    if (!m_module)
        return;
    if (auto exitFn = reinterpret_cast<void (*)()>(KrWin::GetProcAddress(m_module, "ExitKrLISP")))
        exitFn();
    KrWin::FreeLibrary(m_module);
    m_module = nullptr;
}

void CKrApplicationsImpl::LoadStartupApps() {}

void CKrApplicationsImpl::UnloadAll()
{
    for (void* module : m_loaded)
        KrWin::FreeLibrary(module);
    m_loaded.clear();
}
