#pragma once
// What the preferences subsystem offers the rest of the program besides the
// kernel's profile interfaces: the profile manager, and the rules for
// profile names and data versions.
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include <functional>
#include <memory>

class CKrStartupSwitches;

// What the profile manager takes from the layers above it: the maker of a
// new profile's file locations, and the start-up switches in effect (the
// application's when none is given).
struct KrProfileManagerContext
{
    std::function<std::unique_ptr<CKrSystemFiles>()> makeFiles;
    std::function<const CKrStartupSwitches*()> switches;
};

// The program's profile manager (held by the system services).
std::unique_ptr<CKrProfileManager> CreateKrProfileManager(KrProfileManagerContext context);

// The profile used without "/p".
CKrString KrDefaultProfileName();
// Splits "a.b.c" or "a.b.c.d": a (less 2000 when above 2000), b and the last
// part; true when all three are integers.
bool KrParseDataVersion(const CKrString& text, int& major, int& minor, int& build);
