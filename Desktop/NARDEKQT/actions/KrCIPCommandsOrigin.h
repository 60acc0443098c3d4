#pragma once
// The usage data of where commands come from: the command line, context
// menus, toolbars, menus, the ribbon and programs each report the commands
// they start; when the usage-data service collects, the recorder sends one
// event per origin and command with how often it was started.
#include "KrCIP.h"
#include <cstdint>
#include <map>

class CKrCIPCommandsOriginRecorder : public CKrCIPRecorder
{
public:
    enum Origin : int32_t
    {
        kCommandLine = 0,
        kContextMenu = 1,
        kToolBar = 2,
        kMenu = 3,
        kRibbon = 4,
        kAPI = 5,
    };
    // The command as the letters and underscores of the text, every "^C"
    // taken out first; kept also when nothing is left.
    void AddCommand(int32_t origin, const CKrString& command);
    void Start() override {}
    // For each origin (ascending) and command (ascending): the origin's
    // event with ("Execute", command) and ("Count", how often). What was
    // sent is forgotten, so that a second report does not count it again.
    // Nothing (and nothing forgotten) without the service or its sink.
    void Report() override;
    // The event name of an origin; empty for an unknown one.
    static CKrString EventName(int32_t origin);
    // The commands kept under an origin with their counts.
    std::map<CKrString, int> Commands(int32_t origin) const;

private:
    std::multimap<int32_t, CKrString> m_commands;
};

// The process's recorder, made on first use; registered with the
// usage-data service at that first call when the service exists then.
CKrCIPCommandsOriginRecorder* GetCommandsOriginRecorder();
