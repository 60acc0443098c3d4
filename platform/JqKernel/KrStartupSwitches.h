#pragma once
// The kernel's view of the start-up options parsed from the process command
// line (or from the argument list that a second instance hands over). The
// application's parser implements it.
#include "KrString.h"
#include "KrTestUtils.h"
#include <QStringList>
#include <cstdint>
#include <optional>

class CKrStartupSwitches
{
public:
    virtual ~CKrStartupSwitches() = default;

    // File-valued members, resolved on the first call after the system
    // services exist (search, alert when missing); before that they answer
    // the raw value. The caller may change the returned script text.
    virtual CKrString& GetScriptFile() = 0;
    virtual const CKrString& GetTemplateFile() = 0;
    virtual const CKrString& GetSheetSetFile() = 0;
    virtual const CKrString& GetDrawingFile() = 0; // the last drawing named

    virtual const QStringList& GetDrawingFiles() const = 0;
    virtual const QStringList& GetDrawings() const = 0;
    virtual const CKrString& GetWorkspace() const = 0;
    virtual const CKrString& GetUrl() const = 0;
    virtual const CKrString& GetBimUrl() const = 0;

    virtual const CKrString& GetDefaultFilesPath() const = 0;
    virtual const QStringList& GetSupportFolders() const = 0;
    virtual const CKrString& GetProfileName() const = 0;
    virtual const QStringList& GetLoadModules() const = 0;
    virtual const CKrString& GetGraphicsProfile() const = 0;
    virtual const CKrString& GetAnglePlatform() const = 0;
    virtual const CKrString& GetCValue() const = 0;
    virtual const CKrString& GetVValue() const = 0;
    virtual const CKrString& GetPlValue() const = 0;
    virtual const std::optional<KrDoctest::AssertLevel>& GetAssertLevel() const = 0;
    virtual std::uint32_t GetDebugPort() const = 0;
    // Parse errors in argument order.
    virtual const QStringList& GetErrors() const = 0;

    virtual bool IsEmbedding() const = 0;
    virtual bool IsHeadless() const = 0;
    virtual bool IsNoLogo() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsNoSheetSetManager() const = 0;
    virtual bool IsIgnoreAll() const = 0;
    // The ignore-all switch (/ia) was given, and no /sa after it. The flag
    // itself is on by default; only a program started with the switch hides
    // its message boxes and leaves its drawing frames hidden.
    virtual bool IsIgnoreAllGiven() const = 0;
    virtual bool IsImportPrintConfig() const = 0;
    virtual bool IsPerformanceMonitor() const = 0;
    virtual bool IsPerformanceLog() const = 0;
    virtual bool IsSkipDriverWarnings() const = 0;
    virtual bool IsMigration() const = 0;
    virtual bool IsMigrationRequested() const = 0;
    virtual bool IsResetProfile() const = 0;
    virtual bool IsAtfBomb() const = 0;
    virtual bool IsCrashOnExit() const = 0;
    virtual bool IsUnitTesting() const = 0;
    virtual bool IsResetUi() const = 0;
    virtual bool IsRegenTtfCache() const = 0;
    virtual bool IsMemoryLeakDetection() const = 0;
    virtual bool IsRFlag() const = 0;
    virtual bool IsCrashPad() const = 0;
    virtual bool IsLog() const = 0;
};
