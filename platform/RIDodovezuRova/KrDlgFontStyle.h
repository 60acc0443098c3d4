#pragma once
// The font selection dialog of a missing font: the user picks a font file
// to use in its place. The dialog itself belongs to the user interface,
// which registers how it is shown (SetRunner); without one, nothing is
// shown and the dialog ends as cancelled.
#include "KrString.h"
#include <functional>

class QWidget;

class CKrDlgFontStyle
{
public:
    // Shows the dialog for the font of that type (1 SHX, 2 TrueType, 3
    // shape file, 4 big font) and name; answers whether the user accepted,
    // with the chosen file in selectedFile.
    using Runner = std::function<bool(int fontType, const CKrString& fontName, QWidget* parent,
                                      CKrString& selectedFile)>;
    // Registers the runner (an empty one: none); answers the one it replaces.
    // A run with a window registers its font file dialog at start-up.
    static Runner SetRunner(Runner runner);

    CKrDlgFontStyle(int fontType, const CKrString& fontName, QWidget* parent);
    // 1 when accepted, 0 otherwise. Runs on the main thread.
    int exec();
    // The file chosen; empty unless accepted.
    CKrString getSelectedFile() const { return m_selected; }

private:
    int m_fontType;
    CKrString m_fontName;
    QWidget* m_parent;
    CKrString m_selected;
};
