#pragma once
// Every text the user sees in the password, proxy information, new
// workspace and print preview dialogs, with the translation context each
// is looked up in. Where an earlier wording had a slip, the slip is noted
// beside the corrected text (translations made for the old wording do not
// match the new one and fall back to it).
#include <QCoreApplication>
#include <QString>

struct KrDialogText
{
    const char* context;
    const char* source;
    QString text() const { return QCoreApplication::translate(context, source); }
};

namespace KrDialogTexts {
// --- the drawing password dialog -----------------------------------------------
constexpr KrDialogText kPasswordTitle{"CKrDlgPasswordClass", "Password"};
constexpr KrDialogText kPasswordLabel{"CKrDlgPasswordClass", "Enter password to open drawing:"};

// --- the proxy information dialog ----------------------------------------------
constexpr KrDialogText kProxyTitle{"CKrDlgProxyInfo", "Proxy Information"};
// Formerly "...you have openned or referenced...".
constexpr KrDialogText kProxyMessage{"CKrDlgProxyInfo",
                                     "The drawing you have opened or referenced contains custom entities "
                                     "created by an unavailable application."};
constexpr KrDialogText kProxyGroup{"CKrDlgProxyInfo", "Proxy Graphics"};
constexpr KrDialogText kProxyNotShow{"CKrDlgProxyInfo", "Do not show proxy graphics"};
constexpr KrDialogText kProxyShow{"CKrDlgProxyInfo", "Show proxy graphics"};
// Formerly "Show proxy bouding box".
constexpr KrDialogText kProxyShowBounding{"CKrDlgProxyInfo", "Show proxy bounding box"};

// --- the new workspace dialog ---------------------------------------------------
constexpr KrDialogText kWorkspaceTitle{"CKrDlgNewWorkspace", "Save workspace"};
constexpr KrDialogText kWorkspaceName{"CKrDlgNewWorkspace", "Name:"};
// Formerly with the HTML entities "&lt;&gt;/\&quot;", which a plain-text
// message box shows as they are written.
constexpr KrDialogText kWorkspaceInvalid{"CKrDlgNewWorkspace",
                                         "The following characters are not valid in workspace names: "
                                         "<>/\\\":;?*|,=`"};
// Formerly "The workspace name \"%1\" is already exists.".
constexpr KrDialogText kWorkspaceReplace{"CKrDlgNewWorkspace",
                                         "The workspace name \"%1\" already exists.\nDo you want to replace it?"};
constexpr KrDialogText kWorkspaceReserved{"CKrDlgNewWorkspace",
                                          "The workspace name \"%1\" is reserved. Please use another name."};
constexpr KrDialogText kWorkspaceClassicDefault{"CKrDlgNewWorkspace", "Classic Default"};
constexpr KrDialogText kWorkspaceClassic{"CKrDlgNewWorkspace", "Classic"};

// --- the print preview -----------------------------------------------------------
constexpr KrDialogText kPreviewTitle{"CKrDlgPlotPreview", "Print Preview"};
constexpr KrDialogText kPreviewPrint{"CKrDlgPlotPreview", "&Print"};
constexpr KrDialogText kPreviewPan{"CKrDlgPlotPreview", "&Pan"};
constexpr KrDialogText kPreviewZoom{"CKrDlgPlotPreview", "&Zoom"};
constexpr KrDialogText kPreviewZoomWindow{"CKrDlgPlotPreview", "Zoom &Window"};
constexpr KrDialogText kPreviewFit{"CKrDlgPlotPreview", "Zoom &Original"};
constexpr KrDialogText kPreviewClose{"CKrDlgPlotPreview", "&Close"};
constexpr KrDialogText kPreviewGenerating{"CKrPlotPreviewScrollArea", "Generating preview..."};
constexpr KrDialogText kPreviewQuality{"CKrPlotPreviewScrollArea", "Print quality: %1dpi"};
constexpr KrDialogText kPreviewQualityXY{"CKrPlotPreviewScrollArea", "Print quality: %1x%2dpi"};
constexpr KrDialogText kPreviewPaperInches{"CKrPlotPreviewScrollArea", "Paper size: %1 x %2 Inches"};
constexpr KrDialogText kPreviewPaperMm{"CKrPlotPreviewScrollArea", "Paper size: %1 x %2 mm"};
constexpr KrDialogText kPreviewPaperPixels{"CKrPlotPreviewScrollArea", "Paper size: %1 x %2 Pixels"};
constexpr KrDialogText kPreviewZoomMax{"CKrPlotPreviewScrollArea", "Zoom: %1% (maximum)"};
constexpr KrDialogText kPreviewZoomText{"CKrPlotPreviewScrollArea", "Zoom: %1%"};
} // namespace KrDialogTexts
