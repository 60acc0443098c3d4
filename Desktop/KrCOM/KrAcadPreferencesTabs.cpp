// The Display, OpenSave, Output, Drafting, Selection, System and User tabs
// of the automation preferences.
#include "KrAcadPreferencesAccess.h"
#include "KrMachineSettings.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QCoreApplication>

// --- Display ------------------------------------------------------------------------
// The category's own setters show or hide the scroll bars and sheet tabs of
// the drawing windows, switch the status bar's model-and-sheet buttons,
// restyle the command window and keep the use-default colour flags.

KR_PREF_APPLICATION(CKrAcadPreferencesDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, LayoutDisplayMargins, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, LayoutDisplayPaper, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, LayoutDisplayPaperShadow, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, LayoutShowPlotSetup, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, LayoutCreateViewport, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, DisplayScrollBars, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, DisplayScreenMenu, GetDisplay)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesDisplay, CursorSize, CURSORSIZE, OdInt16)
KR_PREF_KEY_INT(CKrAcadPreferencesDisplay, DockedVisibleLines, GetDisplay)
KR_PREF_HOST_BOOL(CKrAcadPreferencesDisplay, ShowRasterImage, RTDISPLAY, bool)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, GraphicsWinModelBackgrndColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, ModelCrosshairColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, GraphicsWinLayoutBackgrndColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, TextWinBackgrndColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, TextWinTextColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, LayoutCrosshairColor, GetDisplay)
KR_PREF_KEY_COLOR(CKrAcadPreferencesDisplay, AutoTrackingVecColor, GetDisplay)
KR_PREF_KEY_TEXT(CKrAcadPreferencesDisplay, TextFont, GetDisplay)
KR_PREF_KEY_INT(CKrAcadPreferencesDisplay, TextFontStyle, GetDisplay)
KR_PREF_KEY_INT(CKrAcadPreferencesDisplay, TextFontSize, GetDisplay)
KR_PREF_KEY_INT(CKrAcadPreferencesDisplay, HistoryLines, GetDisplay)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, DisplayLayoutTabs, GetDisplay)
KR_PREF_HOST_BOOL(CKrAcadPreferencesDisplay, ImageFrameHighlight, IMAGEHLT, OdInt16)
KR_PREF_KEY_FLAG(CKrAcadPreferencesDisplay, TrueColorImages, GetDisplay)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesDisplay, XRefFadeIntensity, XFADECTL, OdInt16)

// --- OpenSave -----------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesOpenSave)
KR_PREF_HOST_BOOL(CKrAcadPreferencesOpenSave, SavePreviewThumbnail, RASTERPREVIEW, bool)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOpenSave, IncrementalSavePercent, ISAVEPERCENT, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOpenSave, AutoSaveInterval, SAVETIME, OdInt32)
KR_PREF_HOST_BOOL(CKrAcadPreferencesOpenSave, CreateBackup, ISAVEBAK, bool)
KR_PREF_KEY_FLAG(CKrAcadPreferencesOpenSave, FullCRCValidation, GetOpenSave)
KR_PREF_HOST_BOOL(CKrAcadPreferencesOpenSave, LogFileOn, LOGFILEMODE, OdInt16)
KR_PREF_KEY_TEXT(CKrAcadPreferencesOpenSave, TempFileExtension, GetOpenSave)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOpenSave, XrefDemandLoad, XLOADCTL, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOpenSave, DemandLoadARXApp, DEMANDLOAD, OdInt16)
KR_PREF_KEY_INT(CKrAcadPreferencesOpenSave, ProxyImage, GetOpenSave)
KR_PREF_HOST_BOOL(CKrAcadPreferencesOpenSave, ShowProxyDialogBox, PROXYNOTICE, bool)
KR_PREF_KEY_FLAG(CKrAcadPreferencesOpenSave, AutoAudit, GetOpenSave)
KR_PREF_KEY_INT(CKrAcadPreferencesOpenSave, SaveAsType, GetOpenSave)

// The number of names in the recent-file list now. The list belongs to the
// fixed profile (the current profile hands out none of its own); without
// any list the answer is 0.
KR_PREF_GET(CKrAcadPreferencesOpenSave, MRUNumber, LONG, {
    CKrRecentFiles* recent = KrAcadPrefs::CurrentProfile().GetRecentFiles();
    if (!recent)
        if (CKrProfile* fixed = KrAcadPrefs::Profiles().GetFixedProfile())
            recent = fixed->GetRecentFiles();
    *out = recent ? LONG(recent->GetAllFiles().size()) : 0;
})

// --- Output -------------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesOutput)
KR_PREF_KEY_TEXT(CKrAcadPreferencesOutput, DefaultOutputDevice, GetOutput)
KR_PREF_KEY_INT(CKrAcadPreferencesOutput, PrinterSpoolAlert, GetOutput)
KR_PREF_KEY_FLAG(CKrAcadPreferencesOutput, PrinterPaperSizeAlert, GetOutput)
KR_PREF_KEY_FLAG(CKrAcadPreferencesOutput, PlotLegacy, GetOutput)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOutput, OLEQuality, OLEQUALITY, OdInt8)
KR_PREF_KEY_FLAG(CKrAcadPreferencesOutput, UseLastPlotSettings, GetOutput)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesOutput, PlotPolicy, PSTYLEPOLICY, OdInt32)
KR_PREF_KEY_TEXT(CKrAcadPreferencesOutput, DefaultPlotStyleTable, GetOutput)
KR_PREF_HOST_TEXT(CKrAcadPreferencesOutput, DefaultPlotStyleForObjects, DEFPLSTYLE)
KR_PREF_HOST_TEXT(CKrAcadPreferencesOutput, DefaultPlotStyleForLayer, DEFLPLSTYLE)

// --- Drafting -----------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesDrafting)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, DynaSnapMarker, DYNASNAP, 0x01)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, DynaSnapMagnet, DYNASNAP, 0x04)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, DynaSnapTooltip, DYNASNAP, 0x02)
KR_PREF_HOST_BOOL(CKrAcadPreferencesDrafting, DynaSnapAperture, APBOX, bool)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesDrafting, DynaSnapApertureSize, APERTURE, OdInt16)
KR_PREF_KEY_INT(CKrAcadPreferencesDrafting, DynaSnapMarkerColor, GetDrafting)
KR_PREF_KEY_INT(CKrAcadPreferencesDrafting, DynaSnapMarkerSize, GetDrafting)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, PolarTrackingVector, TRACKPATH, 0x02)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, FullScreenTrackingVector, TRACKPATH, 0x01)
KR_PREF_HOST_BIT(CKrAcadPreferencesDrafting, AutoTrackTooltip, DYNASNAP, 0x20)
KR_PREF_KEY_INT(CKrAcadPreferencesDrafting, AlignmentPointAcquisition, GetDrafting)

// --- Selection ----------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesSelection)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, PickFirst, PICKFIRST, bool)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, PickAdd, PICKADD, OdInt16)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, PickDrag, PICKDRAG, OdInt32)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, PickAuto, PICKAUTO, OdInt32)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesSelection, PickBoxSize, PICKBOX, OdInt16)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, DisplayGrips, GRIPS, OdInt16)
KR_PREF_HOST_BOOL(CKrAcadPreferencesSelection, DisplayGripsWithinBlocks, GRIPBLOCK, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesSelection, GripColorSelected, GRIPHOT, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesSelection, GripColorUnselected, GRIPCOLOR, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesSelection, GripSize, GRIPSIZE, OdInt16)
KR_PREF_KEY_FLAG(CKrAcadPreferencesSelection, PickGroup, GetSelection)

// --- System -------------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesSystem)
// The variable's own setter refuses to switch on while more than one
// drawing is open (its message goes to the command line); the refusal
// reaches the client as E_FAIL with that message as its reason.
KR_PREF_GET(CKrAcadPreferencesSystem, SingleDocumentMode, VARIANT_BOOL, *out = KrAcadPrefs::Bool(KrAcadPrefs::Host().getSDI());)
KR_PREF_PUT(CKrAcadPreferencesSystem, SingleDocumentMode, VARIANT_BOOL, {
    CKrHostAppServices& host = KrAcadPrefs::Host();
    const bool on = KrAcadPrefs::IsTrue(value);
    try {
        // The setter is simply tried, and the cause of a failure is worked out only afterwards, so
        // the rule about open drawings stays with the variable and is not tested here in advance.
        // The host and the wanted state are fetched before the try block because the handler needs
        // both of them again; it also means that an error thrown while fetching the host goes out
        // unchanged, without passing through the handler below. Only an OdError is handled here,
        // and any other exception type leaves the put as it is.
        host.setSDI(on);
    } catch (const OdError& error) {
        // The caught error is not examined for its cause. The handler looks at the state the
        // failed call left behind instead: the wanted value, the variable as it reads now and the
        // number of open drawings. The services object can be null, so the pointer is fetched into
        // a local first and tested in the condition below before its document manager is used.
        CKrSystemServices* services = GetKrSystemServices();
        // The error is reworded only when four things hold together: the client asked to switch
        // on, the variable still reads off, the services exist, and at least two drawings are
        // open. With three drawings and a refused switch-on, each test is false and the new
        // message is thrown. With one drawing, 1 < 2 is true and the original error goes on, since
        // the number of drawings cannot be its cause. A failed switch-off is passed on too. The
        // null test must stay ahead of the document count, which dereferences the pointer, and the
        // bare throw keeps the original exception object with its own type and text.
        if (!on || host.getSDI() || !services || services->GetDocumentManager().GetDocumentCount() < 2)
            throw;
        // The new error keeps the code of the caught one and replaces just the text. The context
        // name and the English sentence together form the key of the translation lookup: the
        // adjacent literals are joined into one string, and if either the context or a character
        // of the sentence differs from the entry in the translation file, Qt returns the English
        // source text. Change the wording here only together with that entry. A throw inside a
        // handler is not caught by the same try block, so the new error leaves the put directly.
        throw OdError(error.code(), OdString(QCoreApplication::translate(
                                        "CKrVariableImpl", "The SDI variable cannot be reset unless there is only one "
                                                           "drawing open.")));
    }
})
KR_PREF_KEY_FLAG(CKrAcadPreferencesSystem, DisplayOLEScale, GetSystem)
KR_PREF_KEY_FLAG(CKrAcadPreferencesSystem, StoreSQLIndex, GetSystem)
KR_PREF_KEY_FLAG(CKrAcadPreferencesSystem, TablesReadOnly, GetSystem)
KR_PREF_KEY_FLAG(CKrAcadPreferencesSystem, BeepOnError, GetSystem)
KR_PREF_KEY_FLAG(CKrAcadPreferencesSystem, ShowWarningMessages, GetSystem)
KR_PREF_GET(CKrAcadPreferencesSystem, LoadAcadLspInAllDocuments, VARIANT_BOOL,
            *out = KrAcadPrefs::Bool(KrAcadPrefs::Host().getACADLSPASDOC());)
// A machine-wide security setting: only the user changes it, at the command
// line or in the options dialog after confirming. An automation client's
// put is refused and logged like every refused change.
KR_PREF_PUT(CKrAcadPreferencesSystem, LoadAcadLspInAllDocuments, VARIANT_BOOL, {
    CKrSecuritySettingsChange::Log(CKrString("ACADLSPASDOC"), CKrString(KrAcadPrefs::IsTrue(value) ? "1" : "0"),
                                   CKrString("refused: automation client"));
    return E_ACCESSDENIED;
})

// --- User ---------------------------------------------------------------------------

KR_PREF_APPLICATION(CKrAcadPreferencesUser)
KR_PREF_KEY_INT(CKrAcadPreferencesUser, KeyboardAccelerator, GetUser)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesUser, KeyboardPriority, OSNAPCOORD, OdInt32)
KR_PREF_KEY_FLAG(CKrAcadPreferencesUser, HyperlinkDisplayCursor, GetUser)
KR_PREF_KEY_FLAG(CKrAcadPreferencesUser, HyperlinkDisplayTooltip, GetUser)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesUser, ADCInsertUnitsDefaultSource, INSUNITSDEFSOURCE, OdInt16)
KR_PREF_HOST_NUMBER(CKrAcadPreferencesUser, ADCInsertUnitsDefaultTarget, INSUNITSDEFTARGET, OdInt16)
// The whole variable: 11 (default, edit and command menus) or 0; the
// time-sensitive bit goes either way.
KR_PREF_GET(CKrAcadPreferencesUser, ShortCutMenuDisplay, VARIANT_BOOL, *out = KrAcadPrefs::Bool(KrAcadPrefs::Host().getSHORTCUTMENU() != 0);)
KR_PREF_PUT(CKrAcadPreferencesUser, ShortCutMenuDisplay, VARIANT_BOOL,
            KrAcadPrefs::Host().setSHORTCUTMENU(OdInt16(KrAcadPrefs::IsTrue(value) ? 11 : 0));)
KR_PREF_HOST_BIT_ENUM(CKrAcadPreferencesUser, SCMDefaultMode, SHORTCUTMENU, 0x01)
KR_PREF_HOST_BIT_ENUM(CKrAcadPreferencesUser, SCMEditMode, SHORTCUTMENU, 0x02)
KR_PREF_HOST_BIT_ENUM(CKrAcadPreferencesUser, SCMCommandMode, SHORTCUTMENU, 0x04)
KR_PREF_HOST_BIT(CKrAcadPreferencesUser, SCMTimeMode, SHORTCUTMENU, 0x10)
KR_PREF_KEY_INT(CKrAcadPreferencesUser, SCMTimeValue, GetUser)
