/*
 * Applies display preferences to the running program as well as keeping them. Setters write the
 * member first and then push the change outward: to the document windows, to the command window
 * through the main frame, or to the ribbon and toolbars. The services, the frame and the windows
 * are looked up at each call and may be absent, in which case the value is still stored. The text
 * window colours add one layer: a use-default flag decides whether the getter answers the stored
 * colour or one computed from the current theme.
 */
#include "KrPreferencesDisplayImpl.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrPreferencesHost.h"
#include "KrPreferencesTables.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include <algorithm>

namespace {
// Also serves as the mask for the low 24 bits in sameColor.
constexpr OdInt32 kWhite = 0xFFFFFF;

CKrMainFrame* mainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

// Does nothing without a main frame, so the setters can run before one exists.
void applyToCommandWindow()
{
    if (CKrMainFrame* frame = mainFrame())
        frame->ApplyCommandWindowDisplaySettings();
}

// Calls the function with the window of every open document that has one.
template <class Function>
void forEachDocumentWindow(Function function)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrDocumentManager& documents = services->GetDocumentManager();
    for (int i = 0; i < documents.GetDocumentCount(); ++i) {
        const CKrDocument* document = documents.GetDocument(i);
        if (CKrDocumentWindow* window = document ? document->GetDocumentWindow() : nullptr)
            function(*window);
    }
}

bool darkTheme() { return KrPreferencesHost::ColorTheme() >= 2; }

// Computed at each call, so a colour whose use-default flag is set follows a theme change without
// being stored again.
OdInt32 defaultBackground() { return darkTheme() ? OdInt32(KrPreferencesHost::ThemeColor(0)) : kWhite; }
OdInt32 defaultText() { return OdInt32(KrPreferencesHost::ThemeColor(darkTheme() ? 7 : 0)); }

// Colours compare by red, green and blue.
bool sameColor(OdInt32 a, OdInt32 b) { return (a & kWhite) == (b & kWhite); }

// The colour setters' rule for one colour and its use-default flag.
void setThemedColor(OdInt32& stored, bool& useDefault, OdInt32 answered, OdInt32 color, OdInt32 themeDefault)
{
    // This compares all 32 bits, while the flag below ignores the top byte. With white as default
    // and answer, 0xFFFFFF returns here, but 0xFFFFFFFF passes, is stored and sets the flag, since
    // its low 24 bits match.
    if (color == answered)
        return;
    // Colour and flag are both written before the command window is told, so a getter called
    // during the update answers the new colour.
    stored = color;
    useDefault = sameColor(color, themeDefault);
    applyToCommandWindow();
}
} // namespace

void CKrPreferencesDisplayImpl::LoadDisplay(CKrSettings& store)
{
    KR_PREF_LOAD_KEYS(KR_PREFERENCES_DISPLAY_KEYS, store, KrPreferencesTables::kDisplayGroup);
}

void CKrPreferencesDisplayImpl::SaveDisplay(CKrSettings& store) const
{
    KR_PREF_SAVE_KEYS(KR_PREFERENCES_DISPLAY_KEYS, store, KrPreferencesTables::kDisplayGroup);
}

void CKrPreferencesDisplayImpl::SetDisplayScrollBars(const bool& on)
{
    // Stored as 0 or 1; there is no test for an unchanged value, so setting the same value again
    // reapplies it to the windows.
    m_DisplayScrollBars = on ? 1 : 0;
    forEachDocumentWindow([on](CKrDocumentWindow& window) { window.ShowScrollBars(on); });
}

void CKrPreferencesDisplayImpl::SetDisplayLayoutTabs(const bool& on)
{
    m_DisplayLayoutTabs = on ? 1 : 0;
    const bool editingBlock = !KrPreferencesHost::HostVariables().BlockEditName().isEmpty();
    // The preference keeps its value during block editing; only what is shown is suppressed. With
    // on true and a block open, both the sheet tabs and the status bar buttons get false.
    forEachDocumentWindow([&](CKrDocumentWindow& window) { window.ShowSheetTabs(on && !editingBlock); });
    if (CKrMainFrame* frame = mainFrame())
        if (CKrStatusBar* statusBar = frame->GetStatusBar())
            statusBar->ShowModelSheetButtons(!on && !editingBlock);
}

OdInt32 CKrPreferencesDisplayImpl::GetTextWinBackgrndColor() const
{
    return m_TextWinUseDefaultBackgrndColor ? defaultBackground() : m_TextWinBackgrndColor;
}

void CKrPreferencesDisplayImpl::SetTextWinBackgrndColor(const OdInt32& color)
{
    // Passes the getter's answer, not the member: while the flag is set, the member may hold an
    // older colour that nobody sees.
    setThemedColor(m_TextWinBackgrndColor, m_TextWinUseDefaultBackgrndColor, GetTextWinBackgrndColor(), color,
                   defaultBackground());
}

OdInt32 CKrPreferencesDisplayImpl::GetTextWinTextColor() const
{
    return m_TextWinUseDefaultTextColor ? defaultText() : m_TextWinTextColor;
}

void CKrPreferencesDisplayImpl::SetTextWinTextColor(const OdInt32& color)
{
    setThemedColor(m_TextWinTextColor, m_TextWinUseDefaultTextColor, GetTextWinTextColor(), color, defaultText());
}

void CKrPreferencesDisplayImpl::SetTextFont(const CKrString& font)
{
    if (font == m_TextFont)
        return;
    m_TextFont = font;
    applyToCommandWindow();
}

void CKrPreferencesDisplayImpl::SetTextFontSize(const OdInt32& size)
{
    if (size == m_TextFontSize)
        return;
    m_TextFontSize = size;
    applyToCommandWindow();
}

void CKrPreferencesDisplayImpl::SetUseLargeToolbarsButtons(const bool& on)
{
    if (on == (m_UseLargeToolbarsButtons != 0))
        return;
    // Stored before the refresh, so icons rebuilt during that call can already read the new size.
    m_UseLargeToolbarsButtons = on ? 1 : 0;
    RefreshToolbarIcons();
}

void RefreshToolbarIcons()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !services->GetMainFrame())
        return;
    CKrUI* ui = services->GetUI();
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    // Null when the UI or the ribbon interface is missing; the toolbars are still refreshed at the
    // end if there is a UI.
    CKrRibbonBar* ribbon = ui && ribbonUI ? ribbonUI->AsRibbonBar(ui->GetRibbonBar()) : nullptr;
    if (ribbon)
        ribbon->Repaint();
    // The ribbon shows in place of the menus unless DEBUGMODE bit 30 asks
    // for the menus.
    if (ui && ribbon && ribbon->IsRibbonEnabled() && !(KrPreferencesHost::HostVariables().DebugMode() & 0x40000000)) {
        const bool keepPage = KrPreferencesHost::HostVariables().RibbonState() != 0;
        // Read before UpdateRibbon, because afterwards this pointer may no longer be the ribbon in
        // use.
        const int page = keepPage ? ribbon->GetCurrentTabIndex() : 0;
        ui->UpdateRibbon();
        // The rebuilt ribbon may be another object.
        ribbon = ribbonUI->AsRibbonBar(ui->GetRibbonBar());
        // The rebuilt ribbon may have fewer tabs: page 5 with 4 tabs left selects index 3. The
        // count test keeps an empty ribbon from being given index -1.
        if (keepPage && ribbon && ribbon->GetTabCount() > 0)
            ribbon->SetCurrentTabIndex(std::min(page, ribbon->GetTabCount() - 1));
    }
    if (ui)
        ui->RefreshToolBars();
}
