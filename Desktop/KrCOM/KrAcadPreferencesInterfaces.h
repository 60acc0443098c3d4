/*
 * Describes, for C++ callers, the COM interfaces that read and change the application's
 * preferences. Each interface is written once as a table of rows, a row giving the kind of member,
 * its name, its dispatch id and its parameter types, and the struct is then generated from that
 * table. A caller starts at IAcadPreferences, asks it for a tab's interface pointer and calls the
 * getters, setters and methods there. Row order and types form a binary contract with the server:
 * a moved, dropped or inserted row shifts the rows after it to other vtable slots, and the
 * compiler does not notice.
 */
#pragma once
// The preferences object's interface and the interfaces of its nine tabs,
// in vtable order. Every tab begins with Application (the application's
// IAcadApplication, typed IDispatch here). Booleans are VARIANT_BOOLs,
// numbers and the drawing kit's enumerations 32-bit LONGs, colours
// OLE_COLORs (0x00BBGGRR, carried as ULONG).
#include "KrComTypeInfo.h"
#include "KrComTypes.h"

// clang-format off
#define KR_IACADPREFERENCESFILES_TABLE(X)                                                                              \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, SupportPath, 0x0, KrIn<BSTR>)                                                                             \
    X(Get, SupportPath, 0x0, KrRetVal<BSTR>)                                                                         \
    X(Put, DriversPath, 0x60020003, KrIn<BSTR>)                                                                      \
    X(Get, DriversPath, 0x60020003, KrRetVal<BSTR>)                                                                  \
    X(Put, MenuFile, 0x60020005, KrIn<BSTR>)                                                                         \
    X(Get, MenuFile, 0x60020005, KrRetVal<BSTR>)                                                                     \
    X(Put, HelpFilePath, 0x60020007, KrIn<BSTR>)                                                                     \
    X(Get, HelpFilePath, 0x60020007, KrRetVal<BSTR>)                                                                 \
    X(Put, DefaultInternetURL, 0x60020009, KrIn<BSTR>)                                                               \
    X(Get, DefaultInternetURL, 0x60020009, KrRetVal<BSTR>)                                                           \
    X(Get, ConfigFile, 0x6002000b, KrRetVal<BSTR>)                                                                   \
    X(Put, TextEditor, 0x6002000d, KrIn<BSTR>)                                                                       \
    X(Get, TextEditor, 0x6002000d, KrRetVal<BSTR>)                                                                   \
    X(Put, MainDictionary, 0x6002000f, KrIn<BSTR>)                                                                   \
    X(Get, MainDictionary, 0x6002000f, KrRetVal<BSTR>)                                                               \
    X(Put, CustomDictionary, 0x60020011, KrIn<BSTR>)                                                                 \
    X(Get, CustomDictionary, 0x60020011, KrRetVal<BSTR>)                                                             \
    X(Put, AltFontFile, 0x60020013, KrIn<BSTR>)                                                                      \
    X(Get, AltFontFile, 0x60020013, KrRetVal<BSTR>)                                                                  \
    X(Put, FontFileMap, 0x60020015, KrIn<BSTR>)                                                                      \
    X(Get, FontFileMap, 0x60020015, KrRetVal<BSTR>)                                                                  \
    X(Put, PrintFile, 0x60020017, KrIn<BSTR>)                                                                        \
    X(Get, PrintFile, 0x60020017, KrRetVal<BSTR>)                                                                    \
    X(Put, PrintSpoolExecutable, 0x60020019, KrIn<BSTR>)                                                             \
    X(Get, PrintSpoolExecutable, 0x60020019, KrRetVal<BSTR>)                                                         \
    X(Put, PostScriptPrologFile, 0x6002001b, KrIn<BSTR>)                                                             \
    X(Get, PostScriptPrologFile, 0x6002001b, KrRetVal<BSTR>)                                                         \
    X(Put, PrintSpoolerPath, 0x6002001d, KrIn<BSTR>)                                                                 \
    X(Get, PrintSpoolerPath, 0x6002001d, KrRetVal<BSTR>)                                                             \
    X(Put, AutoSavePath, 0x6002001f, KrIn<BSTR>)                                                                     \
    X(Get, AutoSavePath, 0x6002001f, KrRetVal<BSTR>)                                                                 \
    X(Put, TemplateDwgPath, 0x60020021, KrIn<BSTR>)                                                                  \
    X(Get, TemplateDwgPath, 0x60020021, KrRetVal<BSTR>)                                                              \
    X(Put, LogFilePath, 0x60020023, KrIn<BSTR>)                                                                      \
    X(Get, LogFilePath, 0x60020023, KrRetVal<BSTR>)                                                                  \
    X(Put, TempFilePath, 0x60020025, KrIn<BSTR>)                                                                     \
    X(Get, TempFilePath, 0x60020025, KrRetVal<BSTR>)                                                                 \
    X(Put, TempXrefPath, 0x60020027, KrIn<BSTR>)                                                                     \
    X(Get, TempXrefPath, 0x60020027, KrRetVal<BSTR>)                                                                 \
    X(Put, TextureMapPath, 0x60020029, KrIn<BSTR>)                                                                   \
    X(Get, TextureMapPath, 0x60020029, KrRetVal<BSTR>)                                                               \
    X(Put, AltTabletMenuFile, 0x6002002b, KrIn<BSTR>)                                                                \
    X(Get, AltTabletMenuFile, 0x6002002b, KrRetVal<BSTR>)                                                            \
    X(Method, SetProjectFilePath, 0x6002002d, KrIn<BSTR>, KrIn<BSTR>)                                                \
    X(Method, GetProjectFilePath, 0x6002002e, KrIn<BSTR>, KrRetVal<BSTR>)                                            \
    X(Put, PrinterConfigPath, 0x6002002f, KrIn<BSTR>)                                                                \
    X(Get, PrinterConfigPath, 0x6002002f, KrRetVal<BSTR>)                                                            \
    X(Put, PrinterDescPath, 0x60020031, KrIn<BSTR>)                                                                  \
    X(Get, PrinterDescPath, 0x60020031, KrRetVal<BSTR>)                                                              \
    X(Put, PrinterStyleSheetPath, 0x60020033, KrIn<BSTR>)                                                            \
    X(Get, PrinterStyleSheetPath, 0x60020033, KrRetVal<BSTR>)                                                        \
    X(Put, WorkspacePath, 0x60020035, KrIn<BSTR>)                                                                    \
    X(Get, WorkspacePath, 0x60020035, KrRetVal<BSTR>)                                                                \
    X(Put, ObjectARXPath, 0x60020037, KrIn<BSTR>)                                                                    \
    X(Get, ObjectARXPath, 0x60020037, KrRetVal<BSTR>)                                                                \
    X(Put, ColorBookPath, 0x60020039, KrIn<BSTR>)                                                                    \
    X(Get, ColorBookPath, 0x60020039, KrRetVal<BSTR>)                                                                \
    X(Put, ToolPalettePath, 0x6002003b, KrIn<BSTR>)                                                                  \
    X(Get, ToolPalettePath, 0x6002003b, KrRetVal<BSTR>)                                                              \
    X(Put, CustomIconPath, 0x6002003d, KrIn<BSTR>)                                                                   \
    X(Get, CustomIconPath, 0x6002003d, KrRetVal<BSTR>)                                                               \
    X(Put, QNewTemplateFile, 0x6002003e, KrIn<BSTR>)                                                                 \
    X(Get, QNewTemplateFile, 0x6002003e, KrRetVal<BSTR>)

// IDispatch fills vtable slots 0 to 6, so the row at position n, counted from 0, lands in slot 7 +
// n. Application is slot 7, and the CursorSize setter, at position 15, is slot 22. Up to
// HistoryLines a setter's id offset equals its position, but the DisplayLayoutTabs setter is at
// position 43 with offset 0x2d, which is 45. Keep ids as written and do not work them out from a
// row's place. In the ULONG colour rows the low byte is red: pure red is 0x000000FF and pure blue
// 0x00FF0000, the reverse of the common RRGGBB notation.
#define KR_IACADPREFERENCESDISPLAY_TABLE(X)                                                                            \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, LayoutDisplayMargins, 0x60020001, KrIn<KrBool>)                                                           \
    X(Get, LayoutDisplayMargins, 0x60020001, KrRetVal<KrBool>)                                                       \
    X(Put, LayoutDisplayPaper, 0x60020003, KrIn<KrBool>)                                                             \
    X(Get, LayoutDisplayPaper, 0x60020003, KrRetVal<KrBool>)                                                         \
    X(Put, LayoutDisplayPaperShadow, 0x60020005, KrIn<KrBool>)                                                       \
    X(Get, LayoutDisplayPaperShadow, 0x60020005, KrRetVal<KrBool>)                                                   \
    X(Put, LayoutShowPlotSetup, 0x60020007, KrIn<KrBool>)                                                            \
    X(Get, LayoutShowPlotSetup, 0x60020007, KrRetVal<KrBool>)                                                        \
    X(Put, LayoutCreateViewport, 0x60020009, KrIn<KrBool>)                                                           \
    X(Get, LayoutCreateViewport, 0x60020009, KrRetVal<KrBool>)                                                       \
    X(Put, DisplayScrollBars, 0x6002000b, KrIn<KrBool>)                                                              \
    X(Get, DisplayScrollBars, 0x6002000b, KrRetVal<KrBool>)                                                          \
    X(Put, DisplayScreenMenu, 0x6002000d, KrIn<KrBool>)                                                              \
    X(Get, DisplayScreenMenu, 0x6002000d, KrRetVal<KrBool>)                                                          \
    X(Put, CursorSize, 0x6002000f, KrIn<LONG>)                                                                       \
    X(Get, CursorSize, 0x6002000f, KrRetVal<LONG>)                                                                   \
    X(Put, DockedVisibleLines, 0x60020011, KrIn<LONG>)                                                               \
    X(Get, DockedVisibleLines, 0x60020011, KrRetVal<LONG>)                                                           \
    X(Put, ShowRasterImage, 0x60020013, KrIn<KrBool>)                                                                \
    X(Get, ShowRasterImage, 0x60020013, KrRetVal<KrBool>)                                                            \
    X(Put, GraphicsWinModelBackgrndColor, 0x60020015, KrIn<ULONG>)                                                   \
    X(Get, GraphicsWinModelBackgrndColor, 0x60020015, KrRetVal<ULONG>)                                               \
    X(Put, ModelCrosshairColor, 0x60020017, KrIn<ULONG>)                                                             \
    X(Get, ModelCrosshairColor, 0x60020017, KrRetVal<ULONG>)                                                         \
    X(Put, GraphicsWinLayoutBackgrndColor, 0x60020019, KrIn<ULONG>)                                                  \
    X(Get, GraphicsWinLayoutBackgrndColor, 0x60020019, KrRetVal<ULONG>)                                              \
    X(Put, TextWinBackgrndColor, 0x6002001b, KrIn<ULONG>)                                                            \
    X(Get, TextWinBackgrndColor, 0x6002001b, KrRetVal<ULONG>)                                                        \
    X(Put, TextWinTextColor, 0x6002001d, KrIn<ULONG>)                                                                \
    X(Get, TextWinTextColor, 0x6002001d, KrRetVal<ULONG>)                                                            \
    X(Put, LayoutCrosshairColor, 0x6002001f, KrIn<ULONG>)                                                            \
    X(Get, LayoutCrosshairColor, 0x6002001f, KrRetVal<ULONG>)                                                        \
    X(Put, AutoTrackingVecColor, 0x60020021, KrIn<ULONG>)                                                            \
    X(Get, AutoTrackingVecColor, 0x60020021, KrRetVal<ULONG>)                                                        \
    X(Put, TextFont, 0x60020023, KrIn<BSTR>)                                                                         \
    X(Get, TextFont, 0x60020023, KrRetVal<BSTR>)                                                                     \
    X(Put, TextFontStyle, 0x60020025, KrIn<LONG>)                                                                    \
    X(Get, TextFontStyle, 0x60020025, KrRetVal<LONG>)                                                                \
    X(Put, TextFontSize, 0x60020027, KrIn<LONG>)                                                                     \
    X(Get, TextFontSize, 0x60020027, KrRetVal<LONG>)                                                                 \
    X(Put, HistoryLines, 0x60020029, KrIn<LONG>)                                                                     \
    X(Get, HistoryLines, 0x60020029, KrRetVal<LONG>)                                                                 \
    X(Put, DisplayLayoutTabs, 0x6002002d, KrIn<KrBool>)                                                              \
    X(Get, DisplayLayoutTabs, 0x6002002d, KrRetVal<KrBool>)                                                          \
    X(Put, ImageFrameHighlight, 0x6002002f, KrIn<KrBool>)                                                            \
    X(Get, ImageFrameHighlight, 0x6002002f, KrRetVal<KrBool>)                                                        \
    X(Put, TrueColorImages, 0x60020031, KrIn<KrBool>)                                                                \
    X(Get, TrueColorImages, 0x60020031, KrRetVal<KrBool>)                                                            \
    X(Put, XRefFadeIntensity, 0x60020033, KrIn<LONG>)                                                                \
    X(Get, XRefFadeIntensity, 0x60020033, KrRetVal<LONG>)

// A setter and its getter share one dispatch id but take two vtable slots. For AutoSaveInterval
// both rows carry 0x60020005, while the setter at position 5 is slot 12 and the getter is slot 13.
// A late-bound call tells them apart by the property-get or property-put flag passed to
// IDispatch::Invoke, so the equal ids are not duplicates to be cleared up. MRUNumber has a getter
// row alone, at position 27 and so slot 34, which means that this interface offers no way to set
// it. Adding a setter above it for symmetry would push the getter to slot 35 and break the call.
#define KR_IACADPREFERENCESOPENSAVE_TABLE(X)                                                                           \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, SavePreviewThumbnail, 0x60020001, KrIn<KrBool>)                                                           \
    X(Get, SavePreviewThumbnail, 0x60020001, KrRetVal<KrBool>)                                                       \
    X(Put, IncrementalSavePercent, 0x60020003, KrIn<LONG>)                                                           \
    X(Get, IncrementalSavePercent, 0x60020003, KrRetVal<LONG>)                                                       \
    X(Put, AutoSaveInterval, 0x60020005, KrIn<LONG>)                                                                 \
    X(Get, AutoSaveInterval, 0x60020005, KrRetVal<LONG>)                                                             \
    X(Put, CreateBackup, 0x60020007, KrIn<KrBool>)                                                                   \
    X(Get, CreateBackup, 0x60020007, KrRetVal<KrBool>)                                                               \
    X(Put, FullCRCValidation, 0x60020009, KrIn<KrBool>)                                                              \
    X(Get, FullCRCValidation, 0x60020009, KrRetVal<KrBool>)                                                          \
    X(Put, LogFileOn, 0x6002000b, KrIn<KrBool>)                                                                      \
    X(Get, LogFileOn, 0x6002000b, KrRetVal<KrBool>)                                                                  \
    X(Put, TempFileExtension, 0x6002000d, KrIn<BSTR>)                                                                \
    X(Get, TempFileExtension, 0x6002000d, KrRetVal<BSTR>)                                                            \
    X(Put, XrefDemandLoad, 0x6002000f, KrIn<LONG>)                                                                   \
    X(Get, XrefDemandLoad, 0x6002000f, KrRetVal<LONG>)                                                               \
    X(Put, DemandLoadARXApp, 0x60020011, KrIn<LONG>)                                                                 \
    X(Get, DemandLoadARXApp, 0x60020011, KrRetVal<LONG>)                                                             \
    X(Put, ProxyImage, 0x60020013, KrIn<LONG>)                                                                       \
    X(Get, ProxyImage, 0x60020013, KrRetVal<LONG>)                                                                   \
    X(Put, ShowProxyDialogBox, 0x60020015, KrIn<KrBool>)                                                             \
    X(Get, ShowProxyDialogBox, 0x60020015, KrRetVal<KrBool>)                                                         \
    X(Put, AutoAudit, 0x60020017, KrIn<KrBool>)                                                                      \
    X(Get, AutoAudit, 0x60020017, KrRetVal<KrBool>)                                                                  \
    X(Put, SaveAsType, 0x60020019, KrIn<LONG>)                                                                       \
    X(Get, SaveAsType, 0x60020019, KrRetVal<LONG>)                                                                   \
    X(Get, MRUNumber, 0x6002001b, KrRetVal<LONG>)

// The string rows follow the COM rule for BSTR ownership. A string passed to a setter still
// belongs to the caller, who frees it after the call, while a string returned by a getter belongs
// to the caller from then on and is released with SysFreeString. A BSTR carries its length in
// front of the characters, so a plain wide literal must not be passed in its place. A null BSTR
// means the same as an empty string, so test the length before reading characters. Note that
// PrinterSpoolAlert is a LONG while PrinterPaperSizeAlert, the next property, is a KrBool.
#define KR_IACADPREFERENCESOUTPUT_TABLE(X)                                                                             \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, DefaultOutputDevice, 0x60020001, KrIn<BSTR>)                                                              \
    X(Get, DefaultOutputDevice, 0x60020001, KrRetVal<BSTR>)                                                          \
    X(Put, PrinterSpoolAlert, 0x60020003, KrIn<LONG>)                                                                \
    X(Get, PrinterSpoolAlert, 0x60020003, KrRetVal<LONG>)                                                            \
    X(Put, PrinterPaperSizeAlert, 0x60020005, KrIn<KrBool>)                                                          \
    X(Get, PrinterPaperSizeAlert, 0x60020005, KrRetVal<KrBool>)                                                      \
    X(Put, PlotLegacy, 0x60020007, KrIn<KrBool>)                                                                     \
    X(Get, PlotLegacy, 0x60020007, KrRetVal<KrBool>)                                                                 \
    X(Put, OLEQuality, 0x60020009, KrIn<LONG>)                                                                       \
    X(Get, OLEQuality, 0x60020009, KrRetVal<LONG>)                                                                   \
    X(Put, UseLastPlotSettings, 0x6002000b, KrIn<KrBool>)                                                            \
    X(Get, UseLastPlotSettings, 0x6002000b, KrRetVal<KrBool>)                                                        \
    X(Put, PlotPolicy, 0x6002000d, KrIn<LONG>)                                                                       \
    X(Get, PlotPolicy, 0x6002000d, KrRetVal<LONG>)                                                                   \
    X(Put, DefaultPlotStyleTable, 0x6002000f, KrIn<BSTR>)                                                            \
    X(Get, DefaultPlotStyleTable, 0x6002000f, KrRetVal<BSTR>)                                                        \
    X(Put, DefaultPlotStyleForObjects, 0x60020011, KrIn<BSTR>)                                                       \
    X(Get, DefaultPlotStyleForObjects, 0x60020011, KrRetVal<BSTR>)                                                   \
    X(Put, DefaultPlotStyleForLayer, 0x60020013, KrIn<BSTR>)                                                         \
    X(Get, DefaultPlotStyleForLayer, 0x60020013, KrRetVal<BSTR>)

// Property names that look alike differ in type here: DynaSnapAperture is a KrBool switch,
// DynaSnapApertureSize a LONG. The difference matters most for getters, because the server writes
// through the pointer it is given. A VARIANT_BOOL is 16 bits wide, so if a switch were declared
// LONG, only the low half of the variable would be written. With 0xCCCCCCCC in it beforehand, a
// returned false would read as 0xCCCC0000, which tests as true. In the other direction, a LONG
// result written into a KrBool would overrun it by two bytes.
#define KR_IACADPREFERENCESDRAFTING_TABLE(X)                                                                           \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, DynaSnapMarker, 0x60020001, KrIn<KrBool>)                                                                 \
    X(Get, DynaSnapMarker, 0x60020001, KrRetVal<KrBool>)                                                             \
    X(Put, DynaSnapMagnet, 0x60020003, KrIn<KrBool>)                                                                 \
    X(Get, DynaSnapMagnet, 0x60020003, KrRetVal<KrBool>)                                                             \
    X(Put, DynaSnapTooltip, 0x60020005, KrIn<KrBool>)                                                                \
    X(Get, DynaSnapTooltip, 0x60020005, KrRetVal<KrBool>)                                                            \
    X(Put, DynaSnapAperture, 0x60020007, KrIn<KrBool>)                                                               \
    X(Get, DynaSnapAperture, 0x60020007, KrRetVal<KrBool>)                                                           \
    X(Put, DynaSnapApertureSize, 0x60020009, KrIn<LONG>)                                                             \
    X(Get, DynaSnapApertureSize, 0x60020009, KrRetVal<LONG>)                                                         \
    X(Put, DynaSnapMarkerColor, 0x6002000b, KrIn<LONG>)                                                              \
    X(Get, DynaSnapMarkerColor, 0x6002000b, KrRetVal<LONG>)                                                          \
    X(Put, DynaSnapMarkerSize, 0x6002000d, KrIn<LONG>)                                                               \
    X(Get, DynaSnapMarkerSize, 0x6002000d, KrRetVal<LONG>)                                                           \
    X(Put, PolarTrackingVector, 0x6002000f, KrIn<KrBool>)                                                            \
    X(Get, PolarTrackingVector, 0x6002000f, KrRetVal<KrBool>)                                                        \
    X(Put, FullScreenTrackingVector, 0x60020011, KrIn<KrBool>)                                                       \
    X(Get, FullScreenTrackingVector, 0x60020011, KrRetVal<KrBool>)                                                   \
    X(Put, AutoTrackTooltip, 0x60020013, KrIn<KrBool>)                                                               \
    X(Get, AutoTrackTooltip, 0x60020013, KrRetVal<KrBool>)                                                           \
    X(Put, AlignmentPointAcquisition, 0x60020015, KrIn<LONG>)                                                        \
    X(Get, AlignmentPointAcquisition, 0x60020015, KrRetVal<LONG>)

// GripColorSelected and GripColorUnselected are LONGs, as is DynaSnapMarkerColor in the drafting
// table, whereas the colours of the display table are ULONGs. Do not change them to ULONG for
// uniformity or hand a display colour to them on the strength of the name. For the switches, COM
// defines true as VARIANT_TRUE, which is -1 with all 16 bits set, and false as 0. Code that
// compares a result with 1 therefore misses a true value: compare with VARIANT_FALSE instead, and
// pass VARIANT_TRUE when setting.
#define KR_IACADPREFERENCESSELECTION_TABLE(X)                                                                          \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, PickFirst, 0x60020001, KrIn<KrBool>)                                                                      \
    X(Get, PickFirst, 0x60020001, KrRetVal<KrBool>)                                                                  \
    X(Put, PickAdd, 0x60020003, KrIn<KrBool>)                                                                        \
    X(Get, PickAdd, 0x60020003, KrRetVal<KrBool>)                                                                    \
    X(Put, PickDrag, 0x60020005, KrIn<KrBool>)                                                                       \
    X(Get, PickDrag, 0x60020005, KrRetVal<KrBool>)                                                                   \
    X(Put, PickAuto, 0x60020007, KrIn<KrBool>)                                                                       \
    X(Get, PickAuto, 0x60020007, KrRetVal<KrBool>)                                                                   \
    X(Put, PickBoxSize, 0x60020009, KrIn<LONG>)                                                                      \
    X(Get, PickBoxSize, 0x60020009, KrRetVal<LONG>)                                                                  \
    X(Put, DisplayGrips, 0x6002000b, KrIn<KrBool>)                                                                   \
    X(Get, DisplayGrips, 0x6002000b, KrRetVal<KrBool>)                                                               \
    X(Put, DisplayGripsWithinBlocks, 0x6002000d, KrIn<KrBool>)                                                       \
    X(Get, DisplayGripsWithinBlocks, 0x6002000d, KrRetVal<KrBool>)                                                   \
    X(Put, GripColorSelected, 0x6002000f, KrIn<LONG>)                                                                \
    X(Get, GripColorSelected, 0x6002000f, KrRetVal<LONG>)                                                            \
    X(Put, GripColorUnselected, 0x60020011, KrIn<LONG>)                                                              \
    X(Get, GripColorUnselected, 0x60020011, KrRetVal<LONG>)                                                          \
    X(Put, GripSize, 0x60020013, KrIn<LONG>)                                                                         \
    X(Get, GripSize, 0x60020013, KrRetVal<LONG>)                                                                     \
    X(Put, PickGroup, 0x60020015, KrIn<KrBool>)                                                                      \
    X(Get, PickGroup, 0x60020015, KrRetVal<KrBool>)

// Apart from Application, every row here is a KrBool, so the compiler cannot help if two
// properties are swapped: the signatures match, and the call would quietly read or change another
// setting. The ids jump from 0x60020007 for TablesReadOnly to 0x6002000b for BeepOnError, yet no
// vtable slot is skipped. The BeepOnError setter is at position 9, hence slot 16, though its id
// offset is 11. Do not add a filler row for the gap, as it would move BeepOnError and the two
// properties after it by a slot each.
#define KR_IACADPREFERENCESSYSTEM_TABLE(X)                                                                             \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, SingleDocumentMode, 0x60020001, KrIn<KrBool>)                                                             \
    X(Get, SingleDocumentMode, 0x60020001, KrRetVal<KrBool>)                                                         \
    X(Put, DisplayOLEScale, 0x60020003, KrIn<KrBool>)                                                                \
    X(Get, DisplayOLEScale, 0x60020003, KrRetVal<KrBool>)                                                            \
    X(Put, StoreSQLIndex, 0x60020005, KrIn<KrBool>)                                                                  \
    X(Get, StoreSQLIndex, 0x60020005, KrRetVal<KrBool>)                                                              \
    X(Put, TablesReadOnly, 0x60020007, KrIn<KrBool>)                                                                 \
    X(Get, TablesReadOnly, 0x60020007, KrRetVal<KrBool>)                                                             \
    X(Put, BeepOnError, 0x6002000b, KrIn<KrBool>)                                                                    \
    X(Get, BeepOnError, 0x6002000b, KrRetVal<KrBool>)                                                                \
    X(Put, ShowWarningMessages, 0x6002000d, KrIn<KrBool>)                                                            \
    X(Get, ShowWarningMessages, 0x6002000d, KrRetVal<KrBool>)                                                        \
    X(Put, LoadAcadLspInAllDocuments, 0x6002000f, KrIn<KrBool>)                                                      \
    X(Get, LoadAcadLspInAllDocuments, 0x6002000f, KrRetVal<KrBool>)

// Switches and numbers alternate in this table, so check the type of each row before using it.
// ShortCutMenuDisplay and SCMTimeMode are KrBool, while SCMDefaultMode, SCMEditMode,
// SCMCommandMode and SCMTimeValue are LONG. A number forced into a 16-bit VARIANT_BOOL loses its
// upper half: 0x00010000 would arrive as 0, which is false. The ids run without a gap here, so a
// setter's id offset equals its position, as with SCMTimeValue at 0x17, position 23 and slot 30,
// with its getter in slot 31.
#define KR_IACADPREFERENCESUSER_TABLE(X)                                                                               \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, KeyboardAccelerator, 0x60020001, KrIn<LONG>)                                                              \
    X(Get, KeyboardAccelerator, 0x60020001, KrRetVal<LONG>)                                                          \
    X(Put, KeyboardPriority, 0x60020003, KrIn<LONG>)                                                                 \
    X(Get, KeyboardPriority, 0x60020003, KrRetVal<LONG>)                                                             \
    X(Put, HyperlinkDisplayCursor, 0x60020005, KrIn<KrBool>)                                                         \
    X(Get, HyperlinkDisplayCursor, 0x60020005, KrRetVal<KrBool>)                                                     \
    X(Put, HyperlinkDisplayTooltip, 0x60020007, KrIn<KrBool>)                                                        \
    X(Get, HyperlinkDisplayTooltip, 0x60020007, KrRetVal<KrBool>)                                                    \
    X(Put, ADCInsertUnitsDefaultSource, 0x60020009, KrIn<LONG>)                                                      \
    X(Get, ADCInsertUnitsDefaultSource, 0x60020009, KrRetVal<LONG>)                                                  \
    X(Put, ADCInsertUnitsDefaultTarget, 0x6002000b, KrIn<LONG>)                                                      \
    X(Get, ADCInsertUnitsDefaultTarget, 0x6002000b, KrRetVal<LONG>)                                                  \
    X(Put, ShortCutMenuDisplay, 0x6002000d, KrIn<KrBool>)                                                            \
    X(Get, ShortCutMenuDisplay, 0x6002000d, KrRetVal<KrBool>)                                                        \
    X(Put, SCMDefaultMode, 0x6002000f, KrIn<LONG>)                                                                   \
    X(Get, SCMDefaultMode, 0x6002000f, KrRetVal<LONG>)                                                               \
    X(Put, SCMEditMode, 0x60020011, KrIn<LONG>)                                                                      \
    X(Get, SCMEditMode, 0x60020011, KrRetVal<LONG>)                                                                  \
    X(Put, SCMCommandMode, 0x60020013, KrIn<LONG>)                                                                   \
    X(Get, SCMCommandMode, 0x60020013, KrRetVal<LONG>)                                                               \
    X(Put, SCMTimeMode, 0x60020015, KrIn<KrBool>)                                                                    \
    X(Get, SCMTimeMode, 0x60020015, KrRetVal<KrBool>)                                                                \
    X(Put, SCMTimeValue, 0x60020017, KrIn<LONG>)                                                                     \
    X(Get, SCMTimeValue, 0x60020017, KrRetVal<LONG>)

// After the ActiveProfile pair come methods, which take one id and one slot each, so the ids rise
// by one from ImportProfile at offset 3 to GetAllProfileNames at offset 9, slot 16. Several
// methods take two BSTRs in a row, and swapping them still compiles. In a late-bound call the
// arguments go into the array last to first, so the KrBool of ImportProfile is element 0.
// GetAllProfileNames takes an in-out VARIANT: the caller must initialise it with VariantInit
// before the call, since the server may read it, and release the contents with VariantClear
// afterwards.
#define KR_IACADPREFERENCESPROFILES_TABLE(X)                                                                           \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Put, ActiveProfile, 0x60020001, KrIn<BSTR>)                                                                    \
    X(Get, ActiveProfile, 0x60020001, KrRetVal<BSTR>)                                                                \
    X(Method, ImportProfile, 0x60020003, KrIn<BSTR>, KrIn<BSTR>, KrIn<KrBool>)                                       \
    X(Method, ExportProfile, 0x60020004, KrIn<BSTR>, KrIn<BSTR>)                                                     \
    X(Method, DeleteProfile, 0x60020005, KrIn<BSTR>)                                                                 \
    X(Method, ResetProfile, 0x60020006, KrIn<BSTR>)                                                                  \
    X(Method, RenameProfile, 0x60020007, KrIn<BSTR>, KrIn<BSTR>)                                                     \
    X(Method, CopyProfile, 0x60020008, KrIn<BSTR>, KrIn<BSTR>)                                                       \
    X(Method, GetAllProfileNames, 0x60020009, KrInOut<VARIANT>)
// clang-format on

#define KR_ACAD_PREFERENCES_TAB(NAME, TABLE, IID_TEXT)                                                                 \
    struct IAcadPreferences##NAME : public IDispatch                                                                   \
    {                                                                                                                  \
        KR_COM_IID(IID_TEXT)                                                                                           \
        KR_COM_INTERFACE_MEMBERS(TABLE)                                                                                \
    };

// The macro joins the first argument to IAcadPreferences to form the struct name, here
// IAcadPreferencesFiles, and supplies the closing semicolon itself. The table goes in by bare
// name: a function-like macro without parentheses is not expanded, so it reaches
// KR_COM_INTERFACE_MEMBERS intact. Each IID must stay with its own table, because QueryInterface
// chooses the vtable by IID and a mismatch would call through the wrong layout. In the files table
// SupportPath has id 0, which is DISPID_VALUE, making it the default member for late-bound
// callers. ConfigFile is read-only, and the project path is reached through two methods taking an
// extra BSTR.
KR_ACAD_PREFERENCES_TAB(Files, KR_IACADPREFERENCESFILES_TABLE, "{46C8D990-3EEE-4932-8F40-9C2C0EAB614A}")
KR_ACAD_PREFERENCES_TAB(Display, KR_IACADPREFERENCESDISPLAY_TABLE, "{DBDF51A4-24E2-42AA-92CF-B50BCBB0B6AA}")
KR_ACAD_PREFERENCES_TAB(OpenSave, KR_IACADPREFERENCESOPENSAVE_TABLE, "{70388268-2AFC-459A-A0F1-BAAE72D16AA9}")
KR_ACAD_PREFERENCES_TAB(Output, KR_IACADPREFERENCESOUTPUT_TABLE, "{B903A5DE-6DC3-46EC-A1CC-44C2028CE41C}")
KR_ACAD_PREFERENCES_TAB(Drafting, KR_IACADPREFERENCESDRAFTING_TABLE, "{E3D0C56E-DDB9-40FF-A36E-B60D4FEBC8F4}")
KR_ACAD_PREFERENCES_TAB(Selection, KR_IACADPREFERENCESSELECTION_TABLE, "{B64879D7-6864-4FDC-927B-A88631D9E543}")
KR_ACAD_PREFERENCES_TAB(System, KR_IACADPREFERENCESSYSTEM_TABLE, "{E17560EF-0CBC-46F7-8AB6-9D0AC8E35E83}")
KR_ACAD_PREFERENCES_TAB(User, KR_IACADPREFERENCESUSER_TABLE, "{211287DD-8091-45AA-8BDA-815E3D5C8230}")
KR_ACAD_PREFERENCES_TAB(Profiles, KR_IACADPREFERENCESPROFILES_TABLE, "{0CF4F585-1B83-4CD8-8D01-1EBB5B8CC60F}")

// The preferences: Application, then one read-only property per tab.
// clang-format off
#define KR_IACADPREFERENCES_TABLE(X)                                                                                   \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Get, Files, 0x60020001, KrRetVal<IAcadPreferencesFiles*>)                                                      \
    X(Get, Display, 0x60020002, KrRetVal<IAcadPreferencesDisplay*>)                                                  \
    X(Get, OpenSave, 0x60020003, KrRetVal<IAcadPreferencesOpenSave*>)                                                \
    X(Get, Output, 0x60020004, KrRetVal<IAcadPreferencesOutput*>)                                                    \
    X(Get, System, 0x60020005, KrRetVal<IAcadPreferencesSystem*>)                                                    \
    X(Get, User, 0x60020006, KrRetVal<IAcadPreferencesUser*>)                                                        \
    X(Get, Drafting, 0x60020007, KrRetVal<IAcadPreferencesDrafting*>)                                                \
    X(Get, Selection, 0x60020008, KrRetVal<IAcadPreferencesSelection*>)                                              \
    X(Get, Profiles, 0x60020009, KrRetVal<IAcadPreferencesProfiles*>)
// clang-format on

struct IAcadPreferences : public IDispatch
{
    // This IID names the root object and differs from those of the tabs, so a tab pointer is
    // obtained through the properties below and not by casting this interface. The table names the
    // tab structs, which must be declared before this point, where it is expanded, although its
    // own definition could stand earlier. System and User come before Drafting and Selection,
    // unlike in the list of tab structs above: System is slot 12, Drafting slot 14 and Profiles
    // slot 16. Keep that order. By COM rules a returned tab pointer carries a reference that the
    // caller must Release.
    KR_COM_IID("{D5C66C35-0565-464C-84FE-927EC8CE3DF9}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPREFERENCES_TABLE)
};
