#pragma once
// Constant names and process-wide caches of the command line.
#include <QString>
#include <QStringList>

// Settings group and key of the separate second command window's geometry
// in the current profile.
extern const QString kKrCommandWindowGroup;       // "window"
extern const QString kKrSecondCommandWindowKey;   // "second_cmdwnd_geometry"

// Command names for completion, filled at the first completion request and
// kept for the run.
struct KrCompletionCache
{
    QStringList names;
    bool filled = false;
};
KrCompletionCache& KrCommandCompletionCache();
