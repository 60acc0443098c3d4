#pragma once
// Named developer settings, read from "debug_settings.ini" in the user data
// root (group-less "name=value" lines) and settable at run time. Names are
// compared without regard to case; run-time values live in memory only.
// A value is set when it is not empty.
#include "KrString.h"

class CKrDebugSettings
{
public:
    static CKrString Get(const CKrString& name);
    static bool IsValueSet(const CKrString& name);
    static void Set(const CKrString& name, const CKrString& value);
    static void Unset(const CKrString& name);
    static void SetDescription(const CKrString& name, const CKrString& description);
    static CKrString GetDescription(const CKrString& name);
    // Forgets run-time values and reads the file again on next use.
    static void Reload();

    // Told when a setting it watches is set or unset at run time: value is
    // true for "1", "true", "on", "yes" or "enabled" (any case), else false.
    class IReactor
    {
    public:
        virtual ~IReactor() = default;
        virtual void OnDebugSettingChanged(const CKrString& key, bool value) = 0;
    };
    // Watches the setting of that name (once per name and reactor).
    static void AddReactor(const CKrString& name, IReactor* reactor);
    // Stops every watch of the reactor.
    static void RemoveReactor(IReactor* reactor);
};
