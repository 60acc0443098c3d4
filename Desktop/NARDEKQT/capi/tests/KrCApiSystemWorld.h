#pragma once
// A world for the C interface's environment, file and configuration cases:
// a current profile with file locations and System preferences, a fixed
// profile with a settings store in a file, and the system services that
// hand them out (with host application services when a case gives them).
#include "KrCApiTestSupport.h"
#include "KrPreferencesSystemImpl.h"
#include "KrProfileStubs.h"
#include "KrSettingsImpl.h"
#include <QTemporaryDir>

namespace KrCApiSystemTest {

struct Locations : CKrSystemFilesStub
{
    KrPathList support, drawings, drivers, fonts;
    CKrString temp, help, menu, alias, smartNew;
    KrPathList GetSupportPaths() const override { return support; }
    void SetSupportPaths(const KrPathList& paths) override { support = paths; }
    KrPathList GetDrawingsPaths() const override { return drawings; }
    void SetDrawingsPaths(const KrPathList& paths) override { drawings = paths; }
    KrPathList GetDriversPaths() const override { return drivers; }
    void SetDriversPaths(const KrPathList& paths) override { drivers = paths; }
    KrPathList GetFontsPaths() const override { return fonts; }
    void SetFontsPaths(const KrPathList& paths) override { fonts = paths; }
    CKrString GetTempPath() const override { return temp; }
    void SetTempPath(const CKrString& path) override { temp = path; }
    CKrString GetHelpFile() const override { return help; }
    void SetHelpFile(const CKrString& path) override { help = path; }
    CKrString GetMenuFile() const override { return menu; }
    CKrString GetAliasPath() const override { return alias; }
    CKrString GetSmartNewTemplateFile() const override { return smartNew; }
    void SetSmartNewTemplateFile(const CKrString& path) override { smartNew = path; }
};

struct Profile : CKrProfileStub
{
    Locations files;
    CKrPreferencesSystemImpl system;
    std::unique_ptr<CKrSettingsImpl> settings;
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    CKrPreferencesSystem& GetSystemPreferences() override { return system; }
    CKrSettings& GetSettings() override { return *settings; }
};

struct Profiles : CKrProfileManagerStub
{
    Profile* current = nullptr;
    Profile* fixed = nullptr;
    CKrProfile* GetActiveProfile() const override { return current; }
    CKrProfile* GetFixedProfile() const override { return fixed; }
};

// The fixed profile's store lies in "fixed.xml" of the world's folder;
// Reload reads it again into a new store, as the next run would.
struct World : CKrSystemServicesStub
{
    World()
    {
        fixedProfile.settings = std::make_unique<CKrSettingsImpl>(0, CKrString(dir.filePath("fixed.xml")), 0);
        profiles.current = &profile;
        profiles.fixed = &fixedProfile;
        SetKrSystemServices(this);
    }
    ~World() override { SetKrSystemServices(previous); }
    void Reload()
    {
        fixedProfile.settings->Save();
        fixedProfile.settings = std::make_unique<CKrSettingsImpl>(0, CKrString(dir.filePath("fixed.xml")), 0);
        fixedProfile.settings->Load();
    }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }

    QTemporaryDir dir;
    Profile profile;
    Profile fixedProfile;
    Profiles profiles;
    CKrHostAppServices* host = nullptr;
    CKrSystemServices* previous = GetKrSystemServices();
};

inline QString Text(const wchar_t* buffer) { return QString::fromWCharArray(buffer); }

} // namespace KrCApiSystemTest
