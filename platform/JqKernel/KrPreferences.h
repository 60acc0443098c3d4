#pragma once
// The kernel's view of a profile's preferences: the container and one
// interface per category. Each category keeps its settings in one group of
// the profile's settings store; the application implements them.
//
// The keys of a category are listed once, below, as
//   X(kind, name, default, access)
// in the order of the category's interface. The interfaces are declared
// from these lists, and the application makes its members, accessors, load,
// save and key table from the same lists.
//
// Kinds (how a key is kept in the store / offered at the interface):
//   Int     an int            / OdInt32 (colours are 0x00BBGGRR)
//   Flag    an int            / bool (getter: not 0; setter: 1 or 0)
//   Bool    a bool            / bool
//   Real    a double          / double
//   Text    a string          / CKrString (folders as path macros in the store)
//   Word    an int            / OdUInt16; a stored value outside 0..65535 is
//                               offered as the key's default and written
//                               back unchanged until a setter runs
//   Handle  a 64-bit integer  / OdUInt64 (written unsigned)
//   Wide    an int            / OdInt64 sign-extended, set as OdInt32
// Access:
//   Plain     getter and setter that only read and store
//   Custom    getter and setter with more to do (the category's own code)
//   Computed  plain accessors; the default is computed when loading
//   LoadOnly  plain accessors; read from the store, never written
//   Hidden    loaded and saved, no accessors
#include "KrString.h"
#include "OdGe.h"
#include "OdaCommon.h"

namespace KrPref {
struct Int;
struct Flag;
struct Bool;
struct Real;
struct Text;
struct Word;
struct Handle;
struct Wide;
} // namespace KrPref

// The interface types of a kind: what a getter answers and a setter takes.
template <class Kind>
struct KrPrefType;
template <> struct KrPrefType<KrPref::Int> { using Get = OdInt32; using Set = OdInt32; };
template <> struct KrPrefType<KrPref::Flag> { using Get = bool; using Set = bool; };
template <> struct KrPrefType<KrPref::Bool> { using Get = bool; using Set = bool; };
template <> struct KrPrefType<KrPref::Real> { using Get = double; using Set = double; };
template <> struct KrPrefType<KrPref::Text> { using Get = CKrString; using Set = CKrString; };
template <> struct KrPrefType<KrPref::Word> { using Get = OdUInt16; using Set = OdUInt16; };
template <> struct KrPrefType<KrPref::Handle> { using Get = OdUInt64; using Set = OdUInt64; };
template <> struct KrPrefType<KrPref::Wide> { using Get = OdInt64; using Set = OdInt32; };

// Declares the pure accessors of one key of a list.
#define KR_PREF_DECLARE(KIND, NAME, DEFAULT, ACCESS) KR_PREF_DECLARE_##ACCESS(KIND, NAME)
#define KR_PREF_DECLARE_Plain(KIND, NAME)                                  \
    virtual KrPrefType<KrPref::KIND>::Get Get##NAME() const = 0;           \
    virtual void Set##NAME(const KrPrefType<KrPref::KIND>::Set& value) = 0;
#define KR_PREF_DECLARE_Custom KR_PREF_DECLARE_Plain
#define KR_PREF_DECLARE_Computed KR_PREF_DECLARE_Plain
#define KR_PREF_DECLARE_LoadOnly KR_PREF_DECLARE_Plain
#define KR_PREF_DECLARE_Hidden(KIND, NAME)

// --- the keys ----------------------------------------------------------------

// "preferences_display".
#define KR_PREFERENCES_DISPLAY_KEYS(X)                                 \
    X(Flag, LayoutDisplayMargins, 1, Plain)                            \
    X(Flag, LayoutDisplayPaper, 1, Plain)                              \
    X(Flag, LayoutDisplayPaperShadow, 1, Plain)                        \
    X(Flag, LayoutShowPlotSetup, 1, Plain)                             \
    X(Flag, LayoutCreateViewport, 1, Plain)                            \
    X(Flag, DisplayScrollBars, 0, Custom)                              \
    X(Flag, DisplayScreenMenu, 0, Plain)                               \
    X(Flag, DisplayLayoutTabs, 1, Custom)                              \
    X(Int, DisplayPaletteHideDelay, 800, Plain)                        \
    X(Int, DisplayPaletteShowDelay, 300, Plain)                        \
    X(Flag, TrueColorImages, 0, Plain)                                 \
    X(Int, DockedVisibleLines, 0, Plain)                               \
    X(Int, GraphicsWinModelBackgrndColor, 0, Plain)                    \
    X(Int, ModelCrosshairColor, 16777215, Plain)                       \
    X(Int, GraphicsWinLayoutBackgrndColor, 16777215, Plain)            \
    X(Int, TextWinBackgrndColor, 0, Custom)                            \
    X(Int, TextWinTextColor, 0, Custom)                                \
    X(Bool, TextWinUseDefaultBackgrndColor, true, Hidden)              \
    X(Bool, TextWinUseDefaultTextColor, true, Hidden)                  \
    X(Int, LayoutCrosshairColor, 0, Plain)                             \
    X(Int, ViewportControlColor, 16777215, Plain)                      \
    X(Int, AutoTrackingVecColor, 16777215, Plain)                      \
    X(Int, LayoutAutoTrackingVecColor, 0, Plain)                       \
    X(Text, TextFont, "Courier", Custom)                               \
    X(Int, TextFontStyle, 0, Plain)                                    \
    X(Int, TextFontSize, 10, Custom)                                   \
    X(Int, HistoryLines, 400, Plain)                                   \
    X(Flag, CrosshairTintMode, 1, Plain)                               \
    X(Int, CrosshairXAxisColor, 255, Plain)                            \
    X(Int, CrosshairYAxisColor, 65280, Plain)                          \
    X(Int, CrosshairZAxisColor, 16711680, Plain)                       \
    X(Int, DynamicHighlightColor, 33023, Plain)                        \
    X(Int, SelectedEntityColor, 16755026, Plain)                       \
    X(Flag, UseLargeToolbarsButtons, 0, Custom)                        \
    X(Flag, DisplayOptionToolbar, 0, Plain)                            \
    X(Flag, LineTypeShowDetails, 0, Plain)                             \
    X(Int, PropertiesWindowDisplayMode, 1, Plain)                      \
    X(Int, LargeToolbarsIconSize, 24, Plain)                           \
    X(Int, SmallToolbarsIconSize, 20, Plain)                           \
    X(Int, LargeRibbonBigButtonIconSize, 32, Plain)                    \
    X(Int, SmallRibbonBigButtonIconSize, 32, Plain)                    \
    X(Int, LargeRibbonSmallButtonIconSize, 24, Plain)                  \
    X(Int, SmallRibbonSmallButtonIconSize, 20, Plain)                  \
    X(Flag, ColorComboBoxSortMode, 0, Plain)                           \
    X(Int, RefeditBackgrndColor, 5987163, Plain)                       \
    X(Int, OptionsToolbarMode, 0, Plain)                               \
    X(Flag, RibbonCustomizeButtonVisible, 1, LoadOnly)                 \
    X(Flag, RibbonDisplayMode, 0, Plain)                               \
    X(Flag, RibbonMinimizedMode, 0, Plain)                             \
    X(Flag, RibbonWorkspaceVisible, 1, Plain)                          \
    X(Int, StyleMode, 0, Plain)                                        \
    X(Int, QuickInputBkgColor, 10066329, Plain)                        \
    X(Int, QuickInputBorderColor, 0, Plain)                            \
    X(Int, QuickInputTextColor, 0, Plain)                              \
    X(Int, QuickInputDimLinesColor, 10066329, Plain)                   \
    X(Flag, CLExtensionConstantWithViewport, 1, Plain)                 \
    X(Real, EntitySelectionHighlightOpacity, 0.8, Plain)               \
    X(Real, EntitySelectionHighlightThickness, 4.0, Plain)             \
    X(Int, 3DSnapMarkerColor, 16776960, Plain)                         \
    X(Flag, UseDashedEntitySelection, 0, Plain)                        \
    X(Int, GripAlpha, 255, Plain)                                      \
    X(Bool, AngBaseTrackerActivationValue, true, Plain)                \
    X(Bool, PaletteIcons, true, Plain)

// "preferences_drafting".
#define KR_PREFERENCES_DRAFTING_KEYS(X)            \
    X(Int, DynaSnapMarkerColor, 65535, Plain)      \
    X(Int, SheetDynaSnapMarkerColor, 32767, Plain) \
    X(Int, DynaSnapMarkerSize, 10, Plain)          \
    X(Int, AlignmentPointAcquisition, 0, Plain)    \
    X(Int, ModelAnnoautoscaleValue, -4, Plain)     \
    X(Int, SheetAnnoautoscaleValue, -4, Plain)

// "preferences_opensave". The two templates have no accessors.
#define KR_PREFERENCES_OPENSAVE_KEYS(X)                  \
    X(Flag, FullCRCValidation, 0, Plain)                 \
    X(Text, TempFileExtension, "wv$", Plain)             \
    X(Int, ProxyImage, 1, Plain)                         \
    X(Flag, AutoAudit, 0, Plain)                         \
    X(Int, SaveAsType, 0, Computed)                      \
    X(Int, SaveAsFileType, 0, Computed)                  \
    X(Flag, TryRecovery, 1, Plain)                       \
    X(Flag, UseOriginalFormat, 0, Plain)                 \
    X(Flag, PreserveOriginalFormat, 0, Plain)            \
    X(Int, ForceOpenWithCodepage, 1, Plain)              \
    X(Flag, ForceOpenWithCtbPrintMode, 0, Plain)         \
    X(Flag, AutomaticPurgeUnspecifiedData, 1, Plain)     \
    X(Flag, FullFilePathInTitleBar, 1, Plain)            \
    X(Text, MetricTemplate, "", Hidden)                  \
    X(Text, ImperialTemplate, "", Hidden)

// "preferences_output".
#define KR_PREFERENCES_OUTPUT_KEYS(X)                     \
    X(Text, DefaultOutputDevice, "", Plain)               \
    X(Int, PrinterSpoolAlert, 0, Plain)                   \
    X(Flag, PrinterPaperSizeAlert, 1, Plain)              \
    X(Flag, PlotLegacy, 0, Plain)                         \
    X(Flag, UseLastPlotSettings, 0, Plain)                \
    X(Text, DefaultPlotStyleTable, "", Plain)             \
    X(Flag, AutoSavePlotLog, 1, Plain)                    \
    X(Flag, SaveContinuousPlotLog, 1, Plain)              \
    X(Text, RecentPrinterName, "", Plain)                 \
    X(Flag, SaveChangesToLayout, 0, Plain)                \
    X(Text, BatchPrintOutputPath, "", Plain)              \
    X(Flag, PlotStampDisplayPlotStamp, 0, Plain)          \
    X(Flag, PlotStampDisplayDrawingName, 0, Plain)        \
    X(Flag, PlotStampDisplayLayoutName, 0, Plain)         \
    X(Flag, PlotStampDisplayDate, 0, Plain)               \
    X(Flag, PlotStampDisplayLoginName, 0, Plain)          \
    X(Flag, PlotStampDisplayPlotDeviceName, 0, Plain)     \
    X(Flag, PlotStampDisplayPaperSize, 0, Plain)          \
    X(Flag, PlotStampDisplayPlotScale, 0, Plain)          \
    X(Text, PlotStampUserFields, "", Plain)               \
    X(Flag, PlotStampWriteToLogFile, 0, Plain)            \
    X(Text, PlotStampLogFilePath, "plot.log", Plain)      \
    X(Int, PlotStampLocation, 2, Plain)                   \
    X(Int, PlotStampOrientation, 0, Plain)                \
    X(Flag, PlotStampUpsideDown, 0, Plain)                \
    X(Int, PlotStampRelativity, 1, Plain)                 \
    X(Real, PlotStampOffsetX, 2.54, Plain)                \
    X(Real, PlotStampOffsetY, 2.54, Plain)                \
    X(Real, PlotStampPixelOffsetX, 10.0, Plain)           \
    X(Real, PlotStampPixelOffsetY, 10.0, Plain)           \
    X(Text, PlotStampFontName, "Tahoma", Plain)           \
    X(Real, PlotStampFontSize, 5.08, Plain)               \
    X(Real, PlotStampPixelFontSize, 10.0, Plain)          \
    X(Flag, PlotStampOnSingleLine, 0, Plain)              \
    X(Int, PlotStampUnits, 0, Plain)                      \
    X(Text, PlotStampFile, "", Plain)

// "preferences_plotsettings_model" and "preferences_plotsettings_paper": the
// keys of both plot settings objects. The paper image origin is offered as
// one point.
#define KR_PREFERENCES_PLOT_KEYS(X)                           \
    X(Text, PlotCfgName, "", Plain)                           \
    X(Text, CanonicalMediaName, "", Plain)                    \
    X(Flag, UseStandardScale, 1, Plain)                       \
    X(Int, StdScaleType, 0, Plain)                            \
    X(Real, CustomPrintScaleNumerator, 1.0, Plain)            \
    X(Real, CustomPrintScaleDenominator, 1.0, Plain)          \
    X(Int, PlotType, 0, Plain)                                \
    X(Handle, PlotViewHandle, 0, Plain)                       \
    X(Real, PlotWindowAreaXMin, 0.0, Plain)                   \
    X(Real, PlotWindowAreaXMax, 0.0, Plain)                   \
    X(Real, PlotWindowAreaYMin, 0.0, Plain)                   \
    X(Real, PlotWindowAreaYMax, 0.0, Plain)                   \
    X(Real, PlotWindowAreaZMin, 0.0, Plain)                   \
    X(Real, PlotWindowAreaZMax, 0.0, Plain)                   \
    X(Flag, PlotCentered, 1, Plain)                           \
    X(Int, PlotRotation, 0, Plain)                            \
    X(Flag, PrintLineweights, 1, Plain)                       \
    X(Int, ShadePlotResLevel, 0, Plain)                       \
    X(Int, ShadePlotCustomDPI, 0, Plain)                      \
    X(Flag, PrintToFile, 1, Plain)                            \
    X(Flag, PrintStamp, 0, Plain)                             \
    X(Int, PlotPaperUnits, 0, Plain)                          \
    X(Real, PrintOffsetX, 0.0, Plain)                         \
    X(Real, PrintOffsetY, 0.0, Plain)                         \
    X(Text, CurrentStyleSheet, "", Plain)                     \
    X(Flag, PlotPlotStyles, 1, Plain)                         \
    X(Flag, UsePlotTransparency, 0, Plain)                    \
    X(Flag, ReplacePDFwithPC3, 0, Plain)                      \
    X(Real, PaperImageOriginX, 0.0, Hidden)                   \
    X(Real, PaperImageOriginY, 0.0, Hidden)
// Stored by the paper-space object only.
#define KR_PREFERENCES_PLOT_PAPER_KEYS(X) X(Flag, ScaleLineWeight, 0, Plain)
// "preferences_plotsettings": shared by both objects.
#define KR_PREFERENCES_PLOT_SHARED_KEYS(X) \
    X(Flag, UseLayersPDF, 1, Plain)        \
    X(Flag, UseLayersPDFExport, 1, Plain)  \
    X(Flag, OpenPDF, 1, Plain)

// "preferences_selection", "preferences_enterpoint",
// "preferences_matrixtoolbar", "preferences_hatch".
#define KR_PREFERENCES_SELECTION_KEYS(X) X(Flag, PickGroup, 0, Plain)
#define KR_PREFERENCES_ENTERPOINT_KEYS(X)   \
    X(Flag, RemainOnScreen, 0, Plain)       \
    X(Flag, AngDistTogether, 0, Plain)      \
    X(Flag, PresetRelativePoint, 0, Plain)
#define KR_PREFERENCES_MATRIXTOOLBAR_KEYS(X) \
    X(Flag, ExtendedView, 1, Plain)          \
    X(Int, PreferredColumnCount, 1, Plain)
#define KR_PREFERENCES_HATCH_KEYS(X) X(Word, DefaultGradientColor, 1, Plain)

// "preferences_packandgo".
#define KR_PREFERENCES_PACKANDGO_KEYS(X)             \
    X(Word, PackageType, 0, Plain)                   \
    X(Word, SaveFormat, 0, Plain)                    \
    X(Text, DestFolder, "", Plain)                   \
    X(Text, DestFile, "", Plain)                     \
    X(Word, DestAction, 0, Plain)                    \
    X(Word, FilePathOption, 0, Plain)                \
    X(Text, RootFolder, "", Plain)                   \
    X(Flag, BindXRef, 0, Plain)                      \
    X(Word, BindType, 0, Plain)                      \
    X(Flag, PurgeDatabase, 0, Plain)                 \
    X(Flag, IncludeFont, 0, Plain)                   \
    X(Flag, IncludeUnloadedReferences, 0, Plain)     \
    X(Flag, IncludePrintConfigs, 1, Plain)           \
    X(Text, SearchPath, "", Plain)

// "preferences_tablet": points as "x,y" text.
#define KR_PREFERENCES_TABLET_KEYS(X)          \
    X(Text, WindowLeft, "0,0", Plain)          \
    X(Text, WindowRight, "0,0", Plain)         \
    X(Text, SectOneLeft, "0,0", Plain)         \
    X(Text, SectOneRight, "0,0", Plain)        \
    X(Text, SectTwoLeft, "0,0", Plain)         \
    X(Text, SectTwoRight, "0,0", Plain)        \
    X(Text, SectThreeLeft, "0,0", Plain)       \
    X(Text, SectThreeRight, "0,0", Plain)      \
    X(Text, SectFourLeft, "0,0", Plain)        \
    X(Text, SectFourRight, "0,0", Plain)       \
    X(Text, SectFifthLeft, "0,0", Plain)       \
    X(Text, SectFifthRight, "0,0", Plain)      \
    X(Text, SectSixthLeft, "0,0", Plain)       \
    X(Text, SectSixthRight, "0,0", Plain)      \
    X(Text, SectSeventhLeft, "0,0", Plain)     \
    X(Text, SectSeventhRight, "0,0", Plain)    \
    X(Text, SectEighthLeft, "0,0", Plain)      \
    X(Text, SectEighthRight, "0,0", Plain)     \
    X(Bool, TabletEnabled, false, Plain)

// "preferences_dimensionpalette", "preferences_dimensionmove",
// "preferences_entmove", "preferences_dwgstandards".
#define KR_PREFERENCES_DIMENSIONPALETTE_KEYS(X) \
    X(Text, LibraryPath, "", Plain)             \
    X(Bool, DimensionPaletteEnabled, true, Plain)
#define KR_PREFERENCES_DIMENSIONMOVE_KEYS(X) X(Bool, DimensionMoveEnabled, true, Plain)
#define KR_PREFERENCES_ENTITYMOVE_KEYS(X) X(Bool, EntityMoveEnabled, false, Plain)
#define KR_PREFERENCES_DWGSTANDARDS_KEYS(X)      \
    X(Bool, IsAutomaticallyFixedOn, false, Plain) \
    X(Bool, IsShowIgnoredIssuesOn, true, Plain)   \
    X(Text, PreferredDwsFile, "", Plain)

// "preferences_designresources" (the key names "TreeVisibilty" and
// "PreviewVisibilty" are spelled so in the store).
#define KR_PREFERENCES_DESIGNRESOURCES_KEYS(X)      \
    X(Int, ContentViewType, 0, Plain)               \
    X(Text, LastAccessedLocation, "", Plain)        \
    X(Text, HomeLocation, "", Plain)                \
    X(Text, Favorites, "", Plain)                   \
    X(Bool, TreeVisibilty, true, Plain)             \
    X(Bool, PreviewVisibilty, true, Plain)          \
    X(Bool, PortDesignLibraryFolders, false, Plain) \
    X(Text, Properties, "", Plain)                  \
    X(Text, LastBrowsePath, "", Plain)

// "preferences_DiscardDuplicates_settings".
#define KR_PREFERENCES_DISCARDDUPLICATES_KEYS(X)   \
    X(Real, Tolerance, 0.000001, Plain)            \
    X(Wide, IgnoreObjectProperties, 0, Plain)      \
    X(Bool, OptimizePolyline, true, Plain)         \
    X(Bool, IgnorePolylineWidth, false, Plain)     \
    X(Bool, DonotBreakPolyline, false, Plain)      \
    X(Bool, CombinePartialOverlap, true, Plain)    \
    X(Bool, CombineEndtoEndAligned, true, Plain)   \
    X(Bool, MaintainAssociativity, true, Plain)

// "preferences_Dynamic_Inputs", "preferences_headsupdisplay",
// "preferences_autosplitdimensions", "preferences_layerstate".
#define KR_PREFERENCES_DYNAMICINPUTS_KEYS(X)  \
    X(Int, TooltipsTransparency, 30, Plain)   \
    X(Int, TooltipsSize, 0, Plain)
#define KR_PREFERENCES_HEADSUPDISPLAY_KEYS(X) X(Bool, HeadsUpDisplayEnabled, false, Plain)
#define KR_PREFERENCES_AUTOSPLITDIMENSIONS_KEYS(X) X(Bool, AutoSplitDimensionsEnabled, true, Plain)
#define KR_PREFERENCES_LAYERSTATE_KEYS(X)         \
    X(Bool, HideUnusedLayers, true, Plain)        \
    X(Bool, ViewPortOverrides, true, Plain)       \
    X(Bool, HideDeletedLayersArea, false, Plain)

// "preferences_autocomplete".
#define KR_PREFERENCES_AUTOCOMPLETE_KEYS(X)   \
    X(Bool, Alias, true, Plain)               \
    X(Bool, ListDisplay, true, Plain)         \
    X(Bool, Midstring, true, Plain)           \
    X(Bool, SystemVariable, true, Plain)      \
    X(Bool, CommandWithAlias, true, Plain)    \
    X(Bool, AutoCorrect, true, Plain)         \
    X(Int, MidStringCharCount, 3, Plain)

// "preferences_oleeditor", "preferences_advancedattedit",
// "preferences_InputHistory", "preferences_layer_pallete",
// "preferences_CloudCommenting", "preferences_CloudStorage".
#define KR_PREFERENCES_OLEEDITOR_KEYS(X) X(Bool, InPlaceEditorEnabled, true, Plain)
#define KR_PREFERENCES_ADVANCEDATTEDIT_KEYS(X) X(Bool, HideProperties, true, Plain)
#define KR_PREFERENCES_INPUTHISTORY_KEYS(X) X(Bool, Enabled, true, Plain)
#define KR_PREFERENCES_LAYERPALLETE_KEYS(X)     \
    X(Bool, IsolateLayerBehavior, true, Plain)  \
    X(Bool, IsoLayerBehaviorViewPort, true, Plain)
#define KR_PREFERENCES_CLOUDCOMMENTING_KEYS(X) X(Int, Filter, 6059, Plain)
#define KR_PREFERENCES_CLOUDSTORAGE_KEYS(X) X(Int, XrefUploadPopup, 1, Plain)

// "preferences_MLeaderSettings".
#define KR_PREFERENCES_MLEADERSETTINGS_KEYS(X)       \
    X(Int, LeaderOptions, 0, Plain)                  \
    X(Int, LeaderType, 0, Plain)                     \
    X(Int, LeaderContentType, 0, Plain)              \
    X(Int, LeaderVertex, 2, Plain)                   \
    X(Real, LeaderStartAngle, 0.0, Plain)            \
    X(Real, LeaderEndAngle, 0.0, Plain)              \
    X(Text, LeaderBlockName, "", Plain)              \
    X(Bool, LeaderLandingLine, true, Plain)          \
    X(Real, LeaderLandingLineLength, 8.0, Plain)

// "preferences_user" ("AutoSaveOnSwitchingWorksapces" is spelled so in the
// store).
#define KR_PREFERENCES_USER_KEYS(X)                                                                       \
    X(Int, KeyboardAccelerator, 0, Plain)                                                                 \
    X(Flag, HyperlinkDisplayCursor, 1, Plain)                                                             \
    X(Flag, HyperlinkDisplayTooltip, 1, Plain)                                                            \
    X(Int, SCMTimeValue, 250, Plain)                                                                      \
    X(Text, ToggleLanguages, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", Plain)         \
    X(Int, UseFullPath, 0, Plain)                                                                         \
    X(Int, KeepPaperUnits, -1, Plain)                                                                     \
    X(Flag, ApplyFilterToLayersToolbar, 0, Plain)                                                         \
    X(Text, DrawingProperties,                                                                            \
      "Description;PartNo;Number;Revision;Material;Weight;Finish;StockSize;UnitOfMeasure;Cost;MakeOrBuy;" \
      "LeadTime;CheckedBy;CheckedDate;DrawnBy;DrawnDate;EngineeringApproval;EngAppDate;"                  \
      "ManufacturingApproval;MfgAppDate;QAApproval;QAAppDate;Vendor;VendorNo;Client;Project;Status;"      \
      "DateCompleted;CompanyName;Department;Division;Group;Author;Owner;Source",                          \
      Plain)                                                                                              \
    X(Flag, AutoSaveOnSwitchingWorksapces, 0, Plain)

// --- the categories ------------------------------------------------------------

#define KR_PREFERENCE_CATEGORY(CLASS, KEYS)   \
    class CLASS                               \
    {                                         \
    public:                                   \
        virtual ~CLASS() = default;           \
        KEYS(KR_PREF_DECLARE)                 \
    };

KR_PREFERENCE_CATEGORY(CKrPreferencesDisplay, KR_PREFERENCES_DISPLAY_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDrafting, KR_PREFERENCES_DRAFTING_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesOutput, KR_PREFERENCES_OUTPUT_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesSelection, KR_PREFERENCES_SELECTION_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesEnterpoint, KR_PREFERENCES_ENTERPOINT_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesMatrixToolbar, KR_PREFERENCES_MATRIXTOOLBAR_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesHatch, KR_PREFERENCES_HATCH_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesPackAndGo, KR_PREFERENCES_PACKANDGO_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesTablet, KR_PREFERENCES_TABLET_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDimensionPalette, KR_PREFERENCES_DIMENSIONPALETTE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDimensionMove, KR_PREFERENCES_DIMENSIONMOVE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesEntityMove, KR_PREFERENCES_ENTITYMOVE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDwgStandards, KR_PREFERENCES_DWGSTANDARDS_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDesignResources, KR_PREFERENCES_DESIGNRESOURCES_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDiscardDuplicatesSettings, KR_PREFERENCES_DISCARDDUPLICATES_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesDynamicInputs, KR_PREFERENCES_DYNAMICINPUTS_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesHeadsUpDisplay, KR_PREFERENCES_HEADSUPDISPLAY_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesAutoSplitDimensions, KR_PREFERENCES_AUTOSPLITDIMENSIONS_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesLayerStateManager, KR_PREFERENCES_LAYERSTATE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesAutocomplete, KR_PREFERENCES_AUTOCOMPLETE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesOLEEditor, KR_PREFERENCES_OLEEDITOR_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesMLeaderSettings, KR_PREFERENCES_MLEADERSETTINGS_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesAdvancedAttEdit, KR_PREFERENCES_ADVANCEDATTEDIT_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesInputHistory, KR_PREFERENCES_INPUTHISTORY_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesLayerPallete, KR_PREFERENCES_LAYERPALLETE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesCloudCommenting, KR_PREFERENCES_CLOUDCOMMENTING_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesCloudStorage, KR_PREFERENCES_CLOUDSTORAGE_KEYS)
KR_PREFERENCE_CATEGORY(CKrPreferencesUser, KR_PREFERENCES_USER_KEYS)

// Open and save: the keys, then the default save-as format and making the
// stored one current.
class CKrPreferencesOpenSave
{
public:
    virtual ~CKrPreferencesOpenSave() = default;
    KR_PREFERENCES_OPENSAVE_KEYS(KR_PREF_DECLARE)
    // The code and the file type of the first save format of the program.
    virtual OdInt32 GetDefaultSaveAsType() = 0;
    virtual OdInt32 GetDefaultSaveAsFileType() = 0;
    // Makes "SaveAsType" / "SaveAsFileType" the current save format and
    // SAVEFILTERINDEX its place in the list of save formats.
    virtual void ApplySaveAsFormat() = 0;
};

// One set of plot settings (model space or paper space).
class CKrPreferencesPlotSettings
{
public:
    virtual ~CKrPreferencesPlotSettings() = default;
    KR_PREFERENCES_PLOT_KEYS(KR_PREF_DECLARE)
    // An integer kept for the session, never stored; 0 at first.
    virtual OdInt32 GetSessionValue() const = 0;
    virtual void SetSessionValue(const OdInt32& value) = 0;
    // "PaperImageOriginX" and "PaperImageOriginY".
    virtual OdGePoint2d GetPaperImageOrigin() const = 0;
    virtual void SetPaperImageOrigin(const OdGePoint2d& origin) = 0;
    // Paper space only: the model-space object answers false and ignores a set.
    KR_PREFERENCES_PLOT_PAPER_KEYS(KR_PREF_DECLARE)
    KR_PREFERENCES_PLOT_SHARED_KEYS(KR_PREF_DECLARE)
};

// Contextual help: one flag held in memory only, false after every load.
class CKrPreferencesContextualHelp
{
public:
    virtual ~CKrPreferencesContextualHelp() = default;
    virtual bool GetContextualHelp() const = 0;
    virtual void SetContextualHelp(const bool& on) = 0;
};

// The System preference category: group "preferences_system" of a
// profile's store.
class CKrPreferencesSystem
{
public:
    virtual ~CKrPreferencesSystem() = default;
    // Whether the MFC-compatibility UI module is loaded (stored as an int).
    virtual bool GetLoadMFCUI() const = 0;
    virtual void SetLoadMFCUI(bool load) = 0;
    // Turns incremental timing on; read, never written.
    virtual bool GetUsePerformanceMonitor() const = 0;
    virtual void SetUsePerformanceMonitor(bool use) = 0;
    // A help file name in the installation's help folder; empty by default.
    virtual CKrString GetHelpFileName() const = 0;
    virtual void SetHelpFileName(const CKrString& name) = 0;
    // Further support folders, ";"-separated; empty by default.
    virtual CKrString GetAdditionalSupportPaths() const = 0;
    virtual void SetAdditionalSupportPaths(const CKrString& paths) = 0;
    // The system locale's Qt language number at the last shut-down.
    virtual int GetSavedSystemLanguage() const = 0;
    virtual void SetSavedSystemLanguage(int language) = 0;
    // Non-zero: the save dialog ignores the remembered save folder. Read only.
    virtual int GetUseDefaultFileLocationSetting() const = 0;

    // Plain flags and values of the category (stored as ints).
    virtual bool GetDisplayOLEScale() const = 0;
    virtual void SetDisplayOLEScale(bool on) = 0;
    virtual bool GetStoreSQLIndex() const = 0;
    virtual void SetStoreSQLIndex(bool on) = 0;
    virtual bool GetTablesReadOnly() const = 0;
    virtual void SetTablesReadOnly(bool on) = 0;
    virtual bool GetBeepOnError() const = 0;
    virtual void SetBeepOnError(bool on) = 0;
    virtual bool GetShowWarningMessages() const = 0;
    virtual void SetShowWarningMessages(bool on) = 0;
    virtual bool GetWebHelpEnable() const = 0;
    virtual void SetWebHelpEnable(bool on) = 0;
    virtual bool GetCheckForVantraUpdates() const = 0;
    virtual void SetCheckForVantraUpdates(bool on) = 0;
    // Read, never written.
    virtual bool Get3DMousePlugged() const = 0;
    virtual void Set3DMousePlugged(bool on) = 0;
    virtual CKrString GetScaleListFileName() const = 0;
    virtual void SetScaleListFileName(const CKrString& name) = 0;
    virtual OdInt32 GetLispDebugPort() const = 0;
    virtual void SetLispDebugPort(OdInt32 port) = 0;
    virtual bool GetLispDebuggerEnabled() const = 0;
    virtual void SetLispDebuggerEnabled(bool on) = 0;
    virtual bool GetScaleListIsMetric() const = 0;
    virtual void SetScaleListIsMetric(bool on) = 0;
    virtual bool GetScaleListRstDlgUseSystem() const = 0;
    virtual void SetScaleListRstDlgUseSystem(bool on) = 0;
    // The setter also limits the command history of every open drawing.
    virtual OdInt32 GetOutputMaxLineCount() const = 0;
    virtual void SetOutputMaxLineCount(OdInt32 count) = 0;
    virtual OdInt32 GetMaxArray() const = 0;
    virtual void SetMaxArray(OdInt32 count) = 0;
    virtual OdInt32 GetXNotifyTime() const = 0;
    virtual void SetXNotifyTime(OdInt32 minutes) = 0;
    virtual bool GetAppCastEnabled() const = 0;
    virtual void SetAppCastEnabled(bool on) = 0;
    virtual bool GetReportMissingXRefsEnabled() const = 0;
    virtual void SetReportMissingXRefsEnabled(bool on) = 0;
    // The top-level window mode, kept application-wide in the fixed
    // profile: the getter answers the mode in force, the setter asks for a
    // mode that takes effect once the fixed profile has been saved.
    virtual bool GetTopLevelMode() const = 0;
    virtual void SetTopLevelMode(bool on) = 0;
    // Show-again flags of dialogs; an unknown name answers true.
    virtual bool GetDialogFlag(const CKrString& dialog) const = 0;
    virtual void SetDialogFlag(const CKrString& dialog, const bool& on) = 0;
};

// A profile's preferences: one object per category, owned by the container,
// never null.
class CKrPreferences
{
public:
    virtual ~CKrPreferences() = default;
    virtual CKrPreferencesDisplay* GetDisplay() = 0;
    virtual CKrPreferencesDrafting* GetDrafting() = 0;
    virtual CKrPreferencesDimensionPalette* GetDimensionPalette() = 0;
    virtual CKrPreferencesDimensionMove* GetDimensionMove() = 0;
    virtual CKrPreferencesEntityMove* GetEntityMove() = 0;
    virtual CKrPreferencesHeadsUpDisplay* GetHeadsUpDisplay() = 0;
    virtual CKrPreferencesOLEEditor* GetOLEEditor() = 0;
    virtual CKrPreferencesOpenSave* GetOpenSave() = 0;
    virtual CKrPreferencesOutput* GetOutput() = 0;
    // The plot settings of the active drawing's current layout: model space
    // for the model layout, else (also without a drawing) paper space.
    virtual CKrPreferencesPlotSettings* GetPlotSettings() = 0;
    virtual CKrPreferencesSelection* GetSelection() = 0;
    virtual CKrPreferencesSystem* GetSystem() = 0;
    virtual CKrPreferencesUser* GetUser() = 0;
    virtual CKrPreferencesEnterpoint* GetEnterpoint() = 0;
    virtual CKrPreferencesMatrixToolbar* GetMatrixToolbar() = 0;
    virtual CKrPreferencesHatch* GetHatch() = 0;
    virtual CKrPreferencesPackAndGo* GetPackAndGo() = 0;
    virtual CKrPreferencesDwgStandards* GetDwgStandards() = 0;
    virtual CKrPreferencesDesignResources* GetDesignResources() = 0;
    virtual CKrPreferencesTablet* GetTablet() = 0;
    virtual CKrPreferencesDiscardDuplicatesSettings* GetDiscardDuplicatesSettings() = 0;
    virtual CKrPreferencesLayerStateManager* GetLayerState() = 0;
    virtual CKrPreferencesDynamicInputs* GetDynamicInputs() = 0;
    virtual CKrPreferencesAutocomplete* GetAutocomplete() = 0;
    virtual CKrPreferencesAdvancedAttEdit* GetAdvancedAttEdit() = 0;
    virtual CKrPreferencesMLeaderSettings* GetMLeaderSettings() = 0;
    virtual CKrPreferencesAutoSplitDimensions* GetAutoSplitDimensions() = 0;
    virtual CKrPreferencesInputHistory* GetInputHistory() = 0;
    virtual CKrPreferencesLayerPallete* GetLayerPallete() = 0;
    virtual CKrPreferencesCloudCommenting* GetCloudCommenting() = 0;
    virtual CKrPreferencesCloudStorage* GetCloudStorage() = 0;
    virtual CKrPreferencesContextualHelp* GetContextualHelp() = 0;
    virtual CKrPreferencesPlotSettings* GetModelSpacePlotSettings() = 0;
    virtual CKrPreferencesPlotSettings* GetPaperSpacePlotSettings() = 0;
};
