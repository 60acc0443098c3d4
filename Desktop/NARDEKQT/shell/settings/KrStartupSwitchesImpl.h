#pragma once
// Typed start-up options parsed from a process command line or from the
// argument list that a second instance hands over.
#include "KrStartupSwitches.h"
#include <set>

class CKrStartupSwitchesImpl : public CKrStartupSwitches
{
public:
    // Parses at once. Arguments 1..argc-1 are read from argv (decoded from
    // the locale) or, when argv is null, from args (missing entries read as
    // empty); element 0, the program path, is skipped in both cases.
    CKrStartupSwitchesImpl(int argc, const char* const* argv, const QStringList& args = QStringList());
    ~CKrStartupSwitchesImpl() override;

    CKrStartupSwitchesImpl(const CKrStartupSwitchesImpl&) = delete;
    CKrStartupSwitchesImpl& operator=(const CKrStartupSwitchesImpl&) = delete;

    // File-valued members, resolved on the first call after the system
    // services exist (search, alert when missing); before that they answer
    // the raw value. The caller may change the returned script text.
    CKrString& GetScriptFile() override;
    const CKrString& GetTemplateFile() override;
    const CKrString& GetSheetSetFile() override;
    const CKrString& GetDrawingFile() override; // the last drawing named

    const QStringList& GetDrawingFiles() const override;
    const QStringList& GetDrawings() const override { return GetDrawingFiles(); }
    const CKrString& GetWorkspace() const override;
    const CKrString& GetUrl() const override;
    const CKrString& GetBimUrl() const override;

    const CKrString& GetDefaultFilesPath() const override { return m_defaultFilesPath; }
    const QStringList& GetSupportFolders() const override { return m_supportFolders; }
    const CKrString& GetProfileName() const override { return m_profileName; }
    const QStringList& GetLoadModules() const override { return m_loadModules; }
    const CKrString& GetGraphicsProfile() const override { return m_graphicsProfile; }
    const CKrString& GetAnglePlatform() const override { return m_anglePlatform; }
    const CKrString& GetCValue() const override { return m_cValue; }
    const CKrString& GetVValue() const override { return m_vValue; }
    const CKrString& GetPlValue() const override { return m_plValue; }
    const std::optional<KrDoctest::AssertLevel>& GetAssertLevel() const override { return m_assertLevel; }
    std::uint32_t GetDebugPort() const override { return m_debugPort; }
    // Parse errors in argument order.
    const QStringList& GetErrors() const override { return m_errors; }

    bool IsEmbedding() const override { return m_embedding; }
    bool IsHeadless() const override { return m_headless; }
    bool IsNoLogo() const override { return m_noLogo; }
    bool IsMinimized() const override { return m_minimized; }
    bool IsNoSheetSetManager() const override { return m_noSheetSetManager; }
    bool IsIgnoreAll() const override { return m_ignoreAll; }
    bool IsIgnoreAllGiven() const override { return m_ignoreAllGiven; }
    bool IsImportPrintConfig() const override { return m_importPrintConfig; }
    bool IsPerformanceMonitor() const override { return m_performanceMonitor; }
    bool IsPerformanceLog() const override { return m_performanceLog; }
    bool IsSkipDriverWarnings() const override { return m_skipDriverWarnings; }
    bool IsMigration() const override { return m_migration; }
    bool IsMigrationRequested() const override { return m_migration; }
    bool IsResetProfile() const override { return m_resetProfile; }
    bool IsAtfBomb() const override { return m_atfBomb; }
    bool IsCrashOnExit() const override { return m_crashOnExit; }
    bool IsUnitTesting() const override { return m_unitTesting; }
    bool IsResetUi() const override { return m_resetUi; }
    bool IsRegenTtfCache() const override { return m_regenTtfCache; }
    bool IsMemoryLeakDetection() const override { return m_memoryLeakDetection; }
    bool IsRFlag() const override { return m_rFlag; }
    bool IsCrashPad() const override { return m_crashPad; }
    bool IsLog() const override { return m_log; }

    // Identity of a switch of the table; Unknown for a text that is none.
    enum class Switch {
        Unknown, Script, Template, C, V, Support, R, NoLogo, Profile, NoSsm, SheetSet, Workspace, Pl,
        IgnoreAll, SetAll, Drawing, Minimized, Embedding, PerfMon, ActiveX, Headless, Migration,
        ResetProfile, SkipDriverWarnings, AtfBomb, CrashPad, GlProfile, AnglePlatform, CrashOnExit,
        LoadModule, ImportPrintConfig, Url, Log, PerfLog, UnitTesting, ResetUi, DebugPort, AssertLevel,
        RegenTtfCache, DpiUnaware, DefaultFiles, MemLeaks, BimUrl
    };
    static Switch Recognize(const QString& text);
    static bool TakesArgument(Switch s);

private:
    enum class Member { ScriptFile, TemplateFile, SheetSetFile, LastDrawing, Drawings, Workspace, Url, BimUrl };

    void Parse(int argc, const char* const* argv, const QStringList& args);
    // False when value is itself a switch (the value is then not applied).
    bool Apply(Switch s, const QString& text);
    bool ResolveFound(Member member, CKrString& value, const char* message);
    void Mark(Member member) const { m_queried.insert(member); }

    CKrString m_scriptFile;
    CKrString m_templateFile;
    CKrString m_cValue;
    CKrString m_vValue;
    QStringList m_supportFolders;
    bool m_rFlag = false;
    bool m_noLogo = false;
    bool m_minimized = false;
    bool m_headless = false;
    CKrString m_profileName;
    bool m_noSheetSetManager = false;
    CKrString m_sheetSetFile;
    CKrString m_workspace;
    CKrString m_lastDrawing;
    CKrString m_plValue;
    CKrString m_graphicsProfile;
    CKrString m_anglePlatform;
    QStringList m_errors;
    QStringList m_drawings;
    QStringList m_loadModules;
    mutable std::set<Member> m_queried;
    bool m_ignoreAll = true;
    bool m_ignoreAllGiven = false;
    bool m_importPrintConfig = false;
    bool m_embedding = false;
    bool m_performanceMonitor = false;
    bool m_skipDriverWarnings = false;
    bool m_migration = false;
    bool m_resetProfile = false;
    bool m_atfBomb = false;
    bool m_crashPad = false;
    bool m_crashOnExit = false;
    CKrString m_url;
    bool m_log = false;
    bool m_performanceLog = false;
    bool m_unitTesting = false;
    std::uint32_t m_debugPort = 0;
    bool m_resetUi = false;
    std::optional<KrDoctest::AssertLevel> m_assertLevel;
    bool m_regenTtfCache = false;
    CKrString m_defaultFilesPath;
    bool m_memoryLeakDetection = false;
    CKrString m_bimUrl;
};
