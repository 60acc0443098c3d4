/*
 * Reads and writes the variables behind the status bar's buttons. Some are reached through the
 * host application services, others through the system variable dictionary for the active drawing;
 * services, document and database are looked up afresh on each call and may be missing.
 * ToggleState brings both kinds together and turns a variable into the checked state of its
 * button. It swallows an OdError, while the writing functions let exceptions through, so their
 * callers must be ready to catch them. The layout tabs setting comes from the active profile's
 * display preferences instead.
 */
#include "KrStatusBarVariables.h"
#include "KrDimBoundingBoxes.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdSysVarDict.h"
#include <cstring>
#include <variant>

namespace KrStatusBarVariables {

// Null without services or without an active document. GetDocumentManager returns a reference and
// so cannot report a missing manager by null, which is why the exception is turned into null here.
CKrDocument* ActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (const OdError&) {
        return nullptr; // services without documents
    }
}

// Hands out the bare pointer from the document's smart pointer. The caller gets no share in the
// ownership and should use it at once, not store it.
OdDbDatabase* ActiveDatabase()
{
    CKrDocument* document = ActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

CKrHostAppServices* Host()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

namespace {
// Compares the text, as == on two char pointers would only compare addresses.
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
} // namespace

// Each KR_SB_GET line compares the name and calls the getter of the same name. A name missing from
// the list gives the fallback without any sign, just as a missing host does, so a new variable
// needs its line here.
int HostInt(const char* name, int fallback)
{
    CKrHostAppServices* host = Host();
    if (!host)
        return fallback;
#define KR_SB_GET(NAME)          \
    if (is(name, #NAME))         \
        return int(host->get##NAME());
    KR_SB_GET(DEBUGMODE2)
    KR_SB_GET(COORDS)
    KR_SB_GET(SNAPTYPE)
    KR_SB_GET(OSMODE)
    KR_SB_GET(DYNASNAP)
    KR_SB_GET(DYNMODE)
    KR_SB_GET(SELECTIONCYCLING)
    KR_SB_GET(UCSDETECT)
#undef KR_SB_GET
    if (is(name, "3DOSMODE"))
        return int(host->get3DOSMODE());
    return fallback;
}

// Returns false without a host or for a name not listed; DEBUGMODE2, for one, can be read but not
// set. Values are narrowed to 16 bits, so callers must stay in that range.
bool SetHostInt(const char* name, int value)
{
    CKrHostAppServices* host = Host();
    if (!host)
        return false;
#define KR_SB_SET(NAME, T)         \
    if (is(name, #NAME)) {         \
        host->set##NAME(T(value)); \
        return true;               \
    }
    KR_SB_SET(COORDS, OdInt16)
    KR_SB_SET(SNAPTYPE, OdInt16)
    KR_SB_SET(OSMODE, OdInt16)
    KR_SB_SET(DYNASNAP, OdInt16)
    KR_SB_SET(DYNMODE, OdInt16)
    KR_SB_SET(SELECTIONCYCLING, OdInt16)
    KR_SB_SET(UCSDETECT, OdInt16)
#undef KR_SB_SET
    if (is(name, "3DOSMODE")) {
        host->set3DOSMODE(OdInt16(value));
        return true;
    }
    return false;
}

// An unknown variable counts as 0. A bool becomes 1 or 0, so that the tests for == 1 in
// ToggleState work for either way of storing a switch.
int DbInt(OdDbDatabase* database, const char* name)
{
    const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString(name));
    if (!value)
        return 0;
    if (const bool* flag = std::get_if<bool>(&value->value()))
        return *flag ? 1 : 0;
    return int(value->getInt32());
}

// Reads the present value first to learn its type, then writes a buffer of the same type code and
// kind. A bool variable thus gets true for 1 or 2, and a 32-bit one keeps its full range; anything
// else, or a variable without a value, is written as 16 bits.
void SetDbInt(OdDbDatabase* database, const char* name, int value)
{
    const OdResBufPtr current = odSysVarDictionary()->getValue(database, OdString(name));
    OdResBufPtr written = OdResBuf::newRb(current ? current->restype() : kRtShort);
    if (current && std::holds_alternative<bool>(current->value()))
        written->setBool(value != 0);
    else if (current && std::holds_alternative<OdInt32>(current->value()))
        written->setInt32(value);
    else
        written->setInt16(OdInt16(value));
    odSysVarDictionary()->setValue(database, OdString(name), written.get());
}

// The return value tells whether the state could be found out; on false, state must not be used.
// In the returns below the assignment comes first and the comma then yields true: with ORTHOMODE
// 0, state becomes false and the function still returns true.
bool ToggleState(const char* buttonName, bool& state)
{
    try {
        // Without a database these names are skipped, match nothing further down and end in false,
        // so the button keeps its state.
        if (OdDbDatabase* database = ActiveDatabase()) {
            if (is(buttonName, "SNAP"))
                return state = DbInt(database, "SNAPMODE") == 1, true;
            if (is(buttonName, "GRID"))
                return state = DbInt(database, "GRIDMODE") == 1, true;
            if (is(buttonName, "ORTHO"))
                return state = DbInt(database, "ORTHOMODE") == 1, true;
            if (is(buttonName, "LWT"))
                return state = DbInt(database, "LWDISPLAY") == 1, true;
            if (is(buttonName, "ANNOMONITOR"))
                return state = DbInt(database, "ANNOMONITOR") > 0, true;
            if (is(buttonName, "DBBSHOW")) {
                CKrDimBoundingBoxes* boxes = GetKrDimBoundingBoxes();
                return state = boxes && boxes->IsAvailable(database) && boxes->IsShown(database), true;
            }
        }
        // Needed because HostInt would fall back to 0 without a host, and 0 would show the 3D
        // object snaps as on.
        if (!Host())
            return false;
        if (is(buttonName, "POLAR"))
            return state = (HostInt("DYNASNAP", 0) & 8) != 0, true;
        if (is(buttonName, "ETRACK"))
            return state = (HostInt("DYNASNAP", 0) & 16) != 0, true;
        if (is(buttonName, "ESNAP")) {
            // On needs at least one chosen mode and a clear off bit: 0 is off, 5 is on, and 5 with
            // the off bit set is off.
            const int osmode = HostInt("OSMODE", 0);
            return state = osmode != 0 && !(osmode & SnapsOffBit()), true;
        }
        if (is(buttonName, "3DESNAP"))
            return state = !(HostInt("3DOSMODE", 0) & 1), true;
        if (is(buttonName, "QINPUT"))
            return state = HostInt("DYNMODE", 0) > 0, true;
        if (is(buttonName, "CYCLINGSELECTION"))
            return state = HostInt("SELECTIONCYCLING", 0) > 0, true;
        if (is(buttonName, "Dynamic CCS"))
            return state = HostInt("UCSDETECT", 0) > 0, true;
    } catch (const OdError&) {
    }
    // Reached for an unknown name, for a drawing variable without a drawing and after an OdError.
    return false;
}

namespace {
// Null when services, profile manager or active profile are missing; the two functions below each
// settle what that means.
CKrPreferencesDisplay* display()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr; // services without profiles
    }
}
} // namespace

// The tabs count as displayed when there are no preferences to ask.
bool DisplayLayoutTabs()
{
    CKrPreferencesDisplay* preferences = display();
    return !preferences || preferences->GetDisplayLayoutTabs();
}

// Without preferences the wish is dropped silently.
void SetDisplayLayoutTabs(bool on)
{
    if (CKrPreferencesDisplay* preferences = display())
        preferences->SetDisplayLayoutTabs(on);
}

// OnENTSNAPButton writes with this mask and ToggleState reads with it, so both must take it from
// here to agree.
int SnapsOffBit() { return CKrUtils::ConvertToOSMODE(15); }

} // namespace KrStatusBarVariables
