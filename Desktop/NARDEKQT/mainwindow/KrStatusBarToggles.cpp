// The drafting toggles of the status bar: each slot writes its variable
// and a notice on the command line; the setters of the way back put a
// button into its variable's state without running the slot.
#include "KrCustomEvent.h"
#include "KrDimBoundingBoxes.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrGridTracker.h"
#include "KrMainFrame.h"
#include "KrStatusBar.h"
#include "KrStatusBarVariables.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QToolButton>
#include <cstdlib>
#include <exception>

using namespace KrStatusBarVariables;

namespace {
// The sign rule: on makes a negative value positive and 0 the default, off
// negates a positive value; a value in the wanted state stays.
int signRule(int value, bool on, int defaultOn)
{
    // With a default of 3, switching on turns -2 into 2 and 0 into 3 and leaves 1 alone; switching
    // off turns 2 into -2 and leaves 0 and -2. The magnitude thus remembers the user's choice
    // while the feature is off.
    if (on)
        return value < 0 ? -value : value == 0 ? defaultOn : value;
    return value > 0 ? -value : value;
}

// Without the system services the text is dropped, so callers need not check for them.
void statusBarWrite(const QString& text, CKrDocument* document)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(CKrString(text), document);
}

// Event 1257 (object snap or ortho changed) to the main frame's widget.
void postSnapChanged(CKrDocument* document)
{
    // The main frame's widget is preferred; without a frame the services' main widget gets the
    // event, and without either nothing is posted.
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* target = frame ? frame->GetWidget() : services ? services->GetMainWidget() : nullptr;
    // The event must come from new, as the queue takes ownership and deletes it after delivery. It
    // is delivered from the event loop, after the calling slot has returned.
    if (target)
        QCoreApplication::postEvent(target, new CKrCustomEvent(kEvtOrthoChanged, document));
}
} // namespace

// Looks through all levels below the bar by object name; null when there is no such button.
QToolButton* CKrStatusBarImpl::button(const char* name) const
{
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

// Signals are blocked while the state changes, because toggled would otherwise run the slot and
// write the variable again. The blocker lifts the block when it goes out of scope. A missing
// button is passed over.
void CKrStatusBarImpl::setChecked(const char* name, bool checked)
{
    if (QToolButton* b = button(name)) {
        const QSignalBlocker blocker(b);
        b->setChecked(checked);
    }
}

// Sets the button from its variable. When ToggleState cannot tell the state, the button stays as
// it is.
void CKrStatusBarImpl::resyncButton(const char* name)
{
    bool state = false;
    if (ToggleState(name, state))
        setChecked(name, state);
}

// The translation happens here, so callers pass the source text in QT_TR_NOOP, which keeps it
// visible to the translation tool.
void CKrStatusBarImpl::writeNotice(const char* notice, bool on)
{
    Q_UNUSED(on);
    statusBarWrite(QStringLiteral("&lt;") + tr(notice) + QStringLiteral("&gt;"), ActiveDocument());
}

// Runs the body of a slot. The name must be the button's object name in the spelling ToggleState
// knows, as both are needed to set the button back after a refusal. A return inside the body
// leaves only the body and counts as success.
template <class Body>
void CKrStatusBarImpl::guarded(const char* name, Body body)
{
    // An exception must not leave a slot that the event loop called: the
    // refusal is told and the button shows its variable again.
    QString failure;
    try {
        body();
        return;
    } catch (const OdError& error) {
        failure = QString(error.description());
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    // An exception may carry an empty description; the user still gets a line that says why the
    // button sprang back.
    if (failure.isEmpty())
        failure = tr("The value was refused.");
    statusBarWrite(failure, ActiveDocument());
    // A click flips the button before its slot runs, so after a refused write it shows a state the
    // variable does not have.
    resyncButton(name);
}

// --- the slots ---------------------------------------------------------------

void CKrStatusBarImpl::OnSNAPButton(bool on)
{
    guarded("SNAP", [&] {
        // The write comes before the notice, so a value refused with an exception is not announced
        // as set.
        if (OdDbDatabase* database = ActiveDatabase())
            SetDbInt(database, "SNAPMODE", on ? 1 : 0);
        writeNotice(on ? QT_TR_NOOP("Snap On") : QT_TR_NOOP("Snap Off"), on);
    });
}

void CKrStatusBarImpl::OnGRIDButton(bool on)
{
    guarded("GRID", [&] {
        writeNotice(on ? QT_TR_NOOP("Grid On") : QT_TR_NOOP("Grid Off"), on);
        CKrDocument* document = ActiveDocument();
        OdDbDatabase* database = ActiveDatabase();
        // GRIDMODE belongs to the drawing and the density test needs a view, so without either
        // document or database only the notice is written.
        if (!document || !database)
            return;
        if (on && CKrGridTracker::IsGridTooDense(document->GetActiveView(), database))
            // The grid is on, only not drawn at this zoom: the button says
            // on, as GRIDMODE does, so that the next click turns it off.
            statusBarWrite(tr("Grid too dense to display "), nullptr);
        SetDbInt(database, "GRIDMODE", on ? 1 : 0);
        // RunToggle calls this slot without a click, so the button may not have moved yet. For a
        // click this changes nothing.
        setChecked("GRID", on);
    });
}

void CKrStatusBarImpl::OnORTHOButton(bool on)
{
    guarded("ORTHO", [&] {
        if (OdDbDatabase* database = ActiveDatabase())
            SetDbInt(database, "ORTHOMODE", on ? 1 : 0);
        writeNotice(on ? QT_TR_NOOP("Ortho On") : QT_TR_NOOP("Ortho Off"), on);
    });
}

void CKrStatusBarImpl::OnPOLARButton(bool on)
{
    guarded("POLAR", [&] {
        // DYNASNAP holds several settings as bits, and bit 8 is polar tracking. The value is read
        // first and only that bit changed: 17 becomes 25 when switched on and 17 again when
        // switched off.
        const int value = HostInt("DYNASNAP", 0);
        SetHostInt("DYNASNAP", on ? value | 8 : value & ~8);
        writeNotice(on ? QT_TR_NOOP("Polar On") : QT_TR_NOOP("Polar Off"), on);
    });
}

void CKrStatusBarImpl::OnENTTRACKButton(bool on)
{
    guarded("ETRACK", [&] {
        // Bit 16 of the same DYNASNAP that OnPOLARButton changes, so its bit 8 must survive: 9
        // becomes 25 when switched on and 9 again when switched off.
        const int value = HostInt("DYNASNAP", 0);
        SetHostInt("DYNASNAP", on ? value | 16 : value & ~16);
        writeNotice(on ? QT_TR_NOOP("ETrack On") : QT_TR_NOOP("ETrack Off"), on);
    });
}

// OSMODE holds the chosen snap modes together with one bit that suspends them. Switching off sets
// that bit and switching on clears it, so the chosen modes come back as they were. With no mode
// chosen there is nothing to switch on, and the settings are opened instead.
void CKrStatusBarImpl::OnENTSNAPButton(bool on)
{
    guarded("ESNAP", [&] {
        // Without a host HostInt would return its fallback 0, which reads as no mode chosen and
        // would open the settings.
        if (!Host())
            return;
        int osmode = HostInt("OSMODE", 0);
        const int off = SnapsOffBit();
        if (osmode == 0 || (osmode == off && on)) {
            // No snap mode chosen: the drafting settings open on their
            // object-snap page, and the button shows OSMODE again (for a
            // click, its state before it).
            PostSettingsCommand(QStringLiteral("^P'_+DRAFTINGOPTIONS 3"));
            resyncButton("ESNAP");
            return;
        }
        // When OSMODE is just the off bit, only switching off gets this far, and the value is
        // already right.
        if (osmode != off)
            osmode = on ? osmode & ~off : osmode | off;
        SetHostInt("OSMODE", osmode);
        writeNotice(on ? QT_TR_NOOP("ESnaps On") : QT_TR_NOOP("ESnaps Off"), on);
        // Comes after the write, so a refused OSMODE posts no event.
        postSnapChanged(ActiveDocument());
    });
}

void CKrStatusBarImpl::On3DENTSNAPButton(bool on)
{
    guarded("3DESNAP", [&] {
        // The bit works the other way round from those in DYNASNAP: 6 becomes 7 when switched off
        // and 6 again when switched on, with the other bits kept.
        const int value = HostInt("3DOSMODE", 0);
        // Bit 1 set means the 3D object snaps are off.
        SetHostInt("3DOSMODE", on ? value & ~1 : value | 1);
        writeNotice(on ? QT_TR_NOOP("3DESnaps On") : QT_TR_NOOP("3DESnaps Off"), on);
    });
}

void CKrStatusBarImpl::OnDYNButton(bool on)
{
    guarded("QINPUT", [&] {
        // DYNMODE keeps its choice in the magnitude: 2 is stored as -2 while off and returns as 2.
        // From 0, switching on gives 3.
        SetHostInt("DYNMODE", signRule(HostInt("DYNMODE", 0), on, 3));
        writeNotice(on ? QT_TR_NOOP("QInput On") : QT_TR_NOOP("QInput Off"), on);
    });
}

void CKrStatusBarImpl::OnCYCSELButton(bool on)
{
    guarded("CYCLINGSELECTION", [&] {
        // The same sign rule with 2 as the default: -1 comes back as 1, while 0 becomes 2.
        SetHostInt("SELECTIONCYCLING", signRule(HostInt("SELECTIONCYCLING", 0), on, 2));
        writeNotice(on ? QT_TR_NOOP("Cycling Selection On") : QT_TR_NOOP("Cycling Selection Off"), on);
    });
}

void CKrStatusBarImpl::OnDYNCCSButton(bool on)
{
    guarded("Dynamic CCS", [&] {
        SetHostInt("UCSDETECT", on ? 1 : 0);
        writeNotice(on ? QT_TR_NOOP("Dynamic CCS On") : QT_TR_NOOP("Dynamic CCS Off"), on);
        // Goes through the setter, not straight to setChecked, so the button stays untouched while
        // the bar is suspended.
        SetDynamicCCSChecked(on);
    });
}

// The one slot here that writes no notice on success; a refusal is still told by guarded.
void CKrStatusBarImpl::OnLWTButton(bool on)
{
    guarded("LWT", [&] {
        if (OdDbDatabase* database = ActiveDatabase())
            SetDbInt(database, "LWDISPLAY", on ? 1 : 0);
    });
}

void CKrStatusBarImpl::OnDBBButton(bool on)
{
    guarded("DBBSHOW", [&] {
        CKrDimBoundingBoxes* boxes = GetKrDimBoundingBoxes();
        CKrDocument* document = ActiveDocument();
        OdDbDatabase* database = ActiveDatabase();
        // All three are needed: the boxes are kept per database, and the document redraws them.
        if (!boxes || !document || !database)
            return;
        // Where the boxes are not available for this drawing, the drawing settings open and
        // nothing is shown or hidden.
        if (!boxes->IsAvailable(database)) {
            PostSettingsCommand(QStringLiteral("^P'_+DRAWINGSETTINGS 7 "));
            return;
        }
        // Read once before the change, because the button is set to its opposite after Hide or
        // Show.
        const bool shown = boxes->IsShown(database);
        if (shown)
            boxes->Hide(database);
        else
            boxes->Show(database);
        setChecked("DBBSHOW", !shown);
        // The change is made visible by a redraw, which needs a device.
        if (document->GetDevice())
            document->RefreshDevice();
        writeNotice(on ? QT_TR_NOOP("Dimension Bounding Boxes On") : QT_TR_NOOP("Dimension Bounding Boxes Off"), on);
    });
}

void CKrStatusBarImpl::OnANNOMONITORButton(bool on)
{
    guarded("ANNOMONITOR", [&] {
        OdDbDatabase* database = ActiveDatabase();
        if (!database)
            return;
        // Gives the same result as signRule with a default of 2, but on a variable of the drawing:
        // 2 becomes -2 when switched off and 2 again when switched on; 0 becomes 2 or stays 0.
        // ToggleState reads a positive value as on.
        const int magnitude = std::abs(DbInt(database, "ANNOMONITOR"));
        SetDbInt(database, "ANNOMONITOR", magnitude != 0 ? (on ? magnitude : -magnitude) : (on ? 2 : 0));
        writeNotice(on ? QT_TR_NOOP("Annotation Monitor On") : QT_TR_NOOP("Annotation Monitor Off"), on);
    });
}

// --- the way back ----------------------------------------------------------------

#define KR_SB_SETTER(FUNCTION, NAME)             \
    void CKrStatusBarImpl::FUNCTION(bool checked) \
    {                                             \
        if (!m_suspended)                         \
            setChecked(NAME, checked);            \
    }
// These setters carry a variable's state to its button. They go through setChecked, so no slot
// runs and nothing is written back, and they leave the button alone while m_suspended is set. The
// second argument is the button's object name.
KR_SB_SETTER(SetSNAPChecked, "SNAP")
KR_SB_SETTER(SetGRIDChecked, "GRID")
KR_SB_SETTER(SetORTHOChecked, "ORTHO")
KR_SB_SETTER(SetPOLARChecked, "POLAR")
KR_SB_SETTER(SetESNAPChecked, "ESNAP")
KR_SB_SETTER(SetETRACKChecked, "ETRACK")
KR_SB_SETTER(SetQINPUTChecked, "QINPUT")
KR_SB_SETTER(SetLWTChecked, "LWT")
KR_SB_SETTER(SetDynamicCCSChecked, "Dynamic CCS")
#undef KR_SB_SETTER

bool CKrStatusBarImpl::SetToggleChecked(const QString& name, bool checked)
{
    // Ties object names to the setters above, so callers can work with a name alone. A new setter
    // must be entered here to be reached this way.
    const struct
    {
        const char* name;
        void (CKrStatusBarImpl::*setter)(bool);
    } setters[] = {{"SNAP", &CKrStatusBarImpl::SetSNAPChecked},        {"GRID", &CKrStatusBarImpl::SetGRIDChecked},
                   {"ORTHO", &CKrStatusBarImpl::SetORTHOChecked},      {"POLAR", &CKrStatusBarImpl::SetPOLARChecked},
                   {"ESNAP", &CKrStatusBarImpl::SetESNAPChecked},      {"ETRACK", &CKrStatusBarImpl::SetETRACKChecked},
                   {"QINPUT", &CKrStatusBarImpl::SetQINPUTChecked},    {"LWT", &CKrStatusBarImpl::SetLWTChecked},
                   {"Dynamic CCS", &CKrStatusBarImpl::SetDynamicCCSChecked}};
    for (const auto& s : setters)
        if (name == QLatin1String(s.name)) {
            (this->*s.setter)(checked);
            // True means that the name has a setter, even if that setter left the button alone
            // because the bar is suspended.
            return true;
        }
    // Names without a setter end here, for example "3DESNAP" or "DBBSHOW", although RunToggle
    // knows them.
    return false;
}

// Runs a button's slot by name with the wanted state, as a click would, but without flipping the
// button first. The names are the ones the slots hand to guarded.
bool CKrStatusBarImpl::RunToggle(const QString& name, bool on)
{
    const struct
    {
        const char* name;
        void (CKrStatusBarImpl::*slot)(bool);
    } toggles[] = {{"SNAP", &CKrStatusBarImpl::OnSNAPButton},
                 {"GRID", &CKrStatusBarImpl::OnGRIDButton},
                 {"ORTHO", &CKrStatusBarImpl::OnORTHOButton},
                 {"POLAR", &CKrStatusBarImpl::OnPOLARButton},
                 {"ESNAP", &CKrStatusBarImpl::OnENTSNAPButton},
                 {"3DESNAP", &CKrStatusBarImpl::On3DENTSNAPButton},
                 {"ETRACK", &CKrStatusBarImpl::OnENTTRACKButton},
                 {"QINPUT", &CKrStatusBarImpl::OnDYNButton},
                 {"CYCLINGSELECTION", &CKrStatusBarImpl::OnCYCSELButton},
                 {"Dynamic CCS", &CKrStatusBarImpl::OnDYNCCSButton},
                 {"LWT", &CKrStatusBarImpl::OnLWTButton},
                 {"DBBSHOW", &CKrStatusBarImpl::OnDBBButton},
                 {"ANNOMONITOR", &CKrStatusBarImpl::OnANNOMONITORButton}};
    for (const auto& s : toggles)
        if (name == QLatin1String(s.name)) {
            (this->*s.slot)(on);
            // True means that the slot was found and run, not that the value was accepted: guarded
            // has already dealt with a refusal.
            return true;
        }
    return false;
}

bool CKrStatusBarImpl::IsToggleChecked(const QString& name) const
{
    // False stands for an unchecked button as well as for a name the bar has no button for.
    const QToolButton* b = findChild<QToolButton*>(name);
    return b && b->isChecked();
}
