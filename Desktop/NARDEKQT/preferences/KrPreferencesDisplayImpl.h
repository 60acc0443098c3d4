#pragma once
// The display preferences (group "preferences_display"). A few setters apply
// the new value to the open windows at once; the others only store it.
#include "KrPreferencesIO.h"

class CKrPreferencesDisplayImpl : public CKrPreferencesDisplay
{
public:
    KR_PREF_ACCESSORS(KR_PREFERENCES_DISPLAY_KEYS)

    // Every key except "RibbonCustomizeButtonVisible", which is only read.
    // The text window colours are saved as stored, with their use-default
    // flags, not as the theme colours the getters may answer.
    void LoadDisplay(CKrSettings& store);
    void SaveDisplay(CKrSettings& store) const;

    // Shows or hides the scroll bars of every drawing window.
    bool GetDisplayScrollBars() const override { return m_DisplayScrollBars != 0; }
    void SetDisplayScrollBars(const bool& on) override;
    // The layout tabs of the drawing windows show while this is on and no
    // block is being edited (BEDITNAME empty); the status bar's own layout
    // tabs while it is off and no block is being edited.
    bool GetDisplayLayoutTabs() const override { return m_DisplayLayoutTabs != 0; }
    void SetDisplayLayoutTabs(const bool& on) override;

    // The text window colours: while a colour's use-default flag is set the
    // getter answers the colour theme's default (background: white in the
    // light themes, palette role 0 in the dark ones; text: role 0 in the
    // light themes, role 7 in the dark ones). Setting the colour the getter
    // answers changes nothing; any other colour is stored, the flag set
    // exactly when it equals the current default, and the command window
    // takes it.
    OdInt32 GetTextWinBackgrndColor() const override;
    void SetTextWinBackgrndColor(const OdInt32& color) override;
    OdInt32 GetTextWinTextColor() const override;
    void SetTextWinTextColor(const OdInt32& color) override;

    // A changed font or size reaches the command window.
    CKrString GetTextFont() const override { return m_TextFont; }
    void SetTextFont(const CKrString& font) override;
    OdInt32 GetTextFontSize() const override { return m_TextFontSize; }
    void SetTextFontSize(const OdInt32& size) override;
    // A change refreshes the toolbar and ribbon icons (RefreshToolbarIcons).
    bool GetUseLargeToolbarsButtons() const override { return m_UseLargeToolbarsButtons != 0; }
    void SetUseLargeToolbarsButtons(const bool& on) override;

private:
    KR_PREF_MEMBERS(KR_PREFERENCES_DISPLAY_KEYS)
};

// Repaints the ribbon, rebuilds it when the program shows a ribbon (keeping
// the selected page while RIBBONSTATE is on) and lets the UI manager rebuild
// the toolbars. Nothing without a main window.
void RefreshToolbarIcons();
