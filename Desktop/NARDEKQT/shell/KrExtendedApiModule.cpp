/*
 * Finds, loads and drives an optional library through one factory export. Load keeps the handle in
 * m_module and GetARX asks the factory anew on each call, so Start and Stop are reached only while
 * that handle is held.
 */
#include "KrExtendedApiModule.h"
#include "KrAddinsModule.h"
#include "KrWinLibrary.h"

namespace {
using FactoryFn = CKrARX* (*)();
} // namespace

CKrExtendedApiModule::~CKrExtendedApiModule() = default;

QStringList CKrExtendedApiModule::CandidateFileNames(const CKrString& namePart)
{
    QStringList names;
    // With the part "X" the list begins KrARXX.dll, libKrARXX.so, KrARX2025_20.dll; an empty part
    // puts the unsuffixed pair both first and last.
    for (const QString& suffix : {QString(namePart), QStringLiteral("2025_20"), QString()}) {
        names << QStringLiteral("KrARX%1.dll").arg(suffix, 0);
        names << QStringLiteral("libKrARX%1.so").arg(suffix, 0);
    }
    return names;
}

bool CKrExtendedApiModule::Load(const CKrString& namePart)
{
    for (const QString& name : CandidateFileNames(namePart)) {
        m_module = LoadModuleLibrary(CKrString(name));
        m_loaded = m_module != nullptr;
        if (m_loaded)
            break;
    }
    return m_module != nullptr;
}

CKrARX* CKrExtendedApiModule::GetARX() const
{
    if (!m_module)
        return nullptr;
    auto factory = reinterpret_cast<FactoryFn>(KrWin::GetProcAddress(m_module, kFactoryName));
    return factory ? factory() : nullptr;
}

void CKrExtendedApiModule::Initialize()
{
    if (CKrARX* arx = GetARX()) {
        arx->Start();
        m_flags |= kStarted;
    }
}

void CKrExtendedApiModule::Uninitialize()
{
    if (CKrARX* arx = GetARX()) {
        arx->Stop();
        m_flags &= ~kStarted;
    }
}

// Uninitialize has to come first: once m_module is null GetARX answers null, so Stop is out of
// reach and kStarted stays set.
void CKrExtendedApiModule::Unload()
{
    if (!m_module)
        return;
    KrWin::FreeLibrary(m_module);
    m_module = nullptr;
    m_loaded = false;
}

CKrARX* CKrExtendedApiModule::LoadOnDemand(CKrExtendedApiModule* holder, const CKrString& namePart)
{
    if (!holder)
        return nullptr;
    if (!holder->IsLoaded()) {
        holder->Load(namePart);
        holder->Initialize();
    }
    return holder->GetARX();
}
