#pragma once
// Point modifiers: small dialogues typed at a point prompt ("ENDpoint",
// ".X", "FROm", "M2P", ...) whose one point answers the interrupted prompt,
// and the process-wide stack of the modifiers running.
#include "KrString.h"
#include "KrUserIO.h"
#include "OdGe.h"
#include <QStringList>
#include <optional>

class CKrUserIOImpl;

// A running modifier: kind 1 coordinate filter (mask bits 0x100 X, 0x200 Y,
// 0x400 Z), 2 from-point, 3 mid between two points, 4 tracking, 5
// temporary tracking point, 6 object-snap override (with its snap mode).
struct KrPointModifierRecord
{
    int kind = 0;
    int mask = 0;
    int mode = -1;
    // Set when a filter typed at this filter's prompt asked for the pass to
    // be repeated (also with the same mask).
    bool retarget = false;
};

void KrPushPointModifier(int kind, int mask, int mode);
// Takes the top record off and hands the input point manager's current
// snap point back to it (a snapped answer turns the selection's result
// printing off).
void KrPopPointModifier(CKrUserIOImpl* io);
std::optional<KrPointModifierRecord> KrTopPointModifier();
// The top record itself, or null (the filters retarget through it).
KrPointModifierRecord* KrTopPointModifierRecord();
int KrPointModifierCount();

class CKrGetPointModifier
{
public:
    CKrGetPointModifier(CKrUserIOImpl& io, CKrTracker* tracker, const CKrTrackerList* trackers);

    // The snap mode of an override keyword (a global keyword such as
    // "_ENDpoint", or a leading part of one): 5100 and the mode when
    // exactly one fits, else -5001.
    static int OverrideMode(const CKrString& keyword, int& mode);
    static bool IsOsnapOverride(const CKrString& keyword);
    // The name messages give a snap mode ("End point", ...), translated.
    static CKrString OsnapDisplayName(int mode);

    int RunOsnapOverride(const CKrString& keyword, OdGePoint3d& point);
    int RunCoordinateFilter(int mask, OdGePoint3d& point);
    int RunFromPoint(OdGePoint3d& point);
    int RunMidPoint(OdGePoint3d& point);
    int RunTemporaryTrackingPoint(OdGePoint3d& point);
    // Tracking: a first point, then points along the working plane's axes
    // from the last one (a typed distance goes that far along the current
    // direction) until Enter answers the last tracking point.
    int RunTracking(OdGePoint3d& point);

private:
    int ReadPoint(const CKrString& prompt, OdGePoint3d& point, CKrTracker* tracker);
    int GeneralPick(int mode, OdGePoint3d& point);
    int IntersectionPick(int mode, OdGePoint3d& point);
    void ReportNotFound(int mode);

    CKrUserIOImpl& m_io;
    CKrTracker* m_tracker;
    CKrTrackerList m_trackers;
};

// Sets the input point manager's snap modes to one mode while it lives and
// puts the earlier ones back (also on every early way out).
class CKrOsnapModeScope
{
public:
    CKrOsnapModeScope(CKrUserIOImpl& io, int mode);
    ~CKrOsnapModeScope();
    CKrOsnapModeScope(const CKrOsnapModeScope&) = delete;
    CKrOsnapModeScope& operator=(const CKrOsnapModeScope&) = delete;

private:
    CKrUserIOImpl& m_io;
    int m_saved = 0;
    // The custom snaps active before, switched off for a built-in mode.
    QStringList m_savedCustom;
    bool m_customOff = false;
};

// The names of the active custom snaps, in the order they were added.
QStringList KrActiveCustomOsnaps();

// The OSMODE bit of a snap mode (0 for None and for custom snaps).
int KrOsnapModeBits(int mode);
