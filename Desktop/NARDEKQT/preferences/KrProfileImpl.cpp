#include "KrProfileImpl.h"
#include "KrLogger.h"
#include "KrProfilePaths.h"
#include "KrSettingsStore.h"
#include <QDir>
#include <QFileInfo>

namespace {
std::unique_ptr<CKrSettings> makeStore(const CKrString& name, int kind)
{
    // Always a full path: a name is never handed to the store as a file.
    return CreateKrSettingsStore(0, CKrString(GetProfileSettingsPath(0, name, kind)), kind);
}

bool hasFile(const CKrSettings& store) { return !store.GetFileName().isEmpty(); }
} // namespace

CKrProfileImpl::CKrProfileImpl(const CKrString& name, std::unique_ptr<CKrSystemFiles> files)
    : m_name(name), m_settings(makeStore(name, 0)), m_copy(makeStore(name, 1)), m_files(std::move(files))
{
}

CKrProfileImpl::~CKrProfileImpl() = default;

bool CKrProfileImpl::Load()
{
    bool ok = hasFile(*m_settings);
    if (ok) {
        ok = m_settings->Load();
        if (!m_copy->Load())
            ok = false;
    } else {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrProfileImpl::Load", 0, 0,
                      CKrString(QStringLiteral("Profile \"%1\" has no settings file; defaults are used").arg(m_name)));
    }
    // The fixed profile keeps no preferences of its own.
    if (!IsFixed())
        LoadPreferences(m_preferences, *m_settings);
    if (m_files) {
        m_files->LoadFromSettings(*m_settings);
        m_files->SetAdditionalSupportPaths(m_preferences.GetSystem()->GetAdditionalSupportPaths());
    }
    return ok;
}

bool CKrProfileImpl::Save()
{
    if (m_files)
        m_files->SaveToSettings(*m_settings);
    if (!IsFixed())
        SavePreferences(m_preferences, *m_settings);
    if (!hasFile(*m_settings))
        return false;
    bool ok = m_settings->Save();
    if (!m_copy->IsEmpty() || QFileInfo::exists(m_copy->GetFileName()))
        ok = m_copy->Save() && ok;
    return ok;
}
