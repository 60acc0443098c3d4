#pragma once
// Importers of the legacy menu files into a customization group: text menus
// ("mnu", "mns": sections opened by "***" lines, or a resource script of
// "POPUP" and "MENUITEM" lines) and palettes ("mnp"). The UI manager's
// ImportLegacyMenuFile chooses one by the file's suffix; the group is then
// saved as the ".xml" file beside its source by the group's LoadFile.
//
// Files come from other people: one beyond kKrLegacyMenuMaxBytes or with a
// line beyond kKrLegacyMenuMaxLineLength is refused, with a warning that
// names it, and so is one whose submenus nest deeper than menus may
// (kKrUIMaxMenuDepth). The text is decoded by what its bytes say (a byte order mark,
// else UTF-8, else the legacy code page).
#include "KrString.h"
#include <QStringList>
#include <optional>

class CKrUI;
class CKrUIGroup;
class CKrUIMenuItem;
class CKrUIMenuItemCollection;

constexpr qint64 kKrLegacyMenuMaxBytes = qint64(16) << 20;

// Legacy files without a byte-order mark that are not UTF-8 are read in the
// code page of the user's locale (LANG, LC_CTYPE, LC_ALL) when that is an
// 8-bit one; under a UTF-8 locale the legacy code page stays as set
// (windows-1252 unless set otherwise).
void KrUIApplyUserLegacyCodePage();
constexpr int kKrLegacyMenuMaxLineLength = 65536;

// The physical lines of a legacy text file, decoded, without line ends.
class CKrLegacyTextFile
{
public:
    // False (with the warning for a refused file) when the file is missing,
    // unreadable, too large or has too long a line.
    bool Read(const QString& path);
    const QStringList& Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// A text menu ("mnu", "mns").
class CKrMenuFileImporter
{
public:
    explicit CKrMenuFileImporter(CKrUIGroup* group);
    // True when the file was read to its end without a refusal: false for a
    // file in neither syntax and when the group name the file declares (or
    // its base name) is a loaded group's.
    bool Import(const CKrString& path);

    // "$I=group.menu $I=*" in a macro runs the image menu through the
    // IMAGEMENU command; nothing when the macro names no image menu.
    static std::optional<CKrString> RewriteImageMenuMacro(const CKrString& macro, const CKrString& groupName);
    // The DIESEL prefix a resource script's item flag gives its label
    // ("#|TILEMODE|=1": disabled while TILEMODE is 1).
    static CKrString MakeDieselLabelPrefix(const CKrString& flag);

private:
    bool ReadLogicalLine();
    void PushBack() { m_pushedBack = true; }
    bool ImportSections();
    void ImportButtons(bool tablet, int index);
    void ImportPopSection(int number);
    int ImportPopItems(CKrUIMenuItemCollection* parent);
    void ImportToolbars();
    bool ImportImageSection();
    // `level`: the level of the collection's items (1 for the group's menus).
    bool ImportResourceMenu(CKrUIMenuItemCollection* collection, const QString& firstLine, const CKrString& topLabel,
                            const CKrString& baseName, int level = 1);
    // Refuses the file: its menus nest deeper than the model takes.
    void RefuseTooDeep();
    void ImportResourceMenuItem(CKrUIMenuItem* item, const QString& rest, const CKrString& topLabel,
                                const CKrString& baseName);
    bool NameClashes() const;

    CKrUIGroup* m_group;
    CKrUI* m_ui = nullptr;
    CKrLegacyTextFile m_file;
    int m_next = 0;
    unsigned m_buttonCounter = 1;
    CKrString m_line;
    CKrString m_baseName;
    bool m_pushedBack = false;
    int m_depth = 0;
    // The file was refused; the import stops.
    bool m_refused = false;
};

// An image menu file ("mni"): dialogs of slide images, each entry bound to
// a command definition. The group takes the file's base name.
class CKrImageMenuFileImporter
{
public:
    // False for a missing or refused file, a file without "ICONMENU" line
    // and when a loaded group has the file's base name.
    bool Import(const CKrString& path, CKrUIGroup* group);
    // "ICONMENU;library;slide" runs the image menu through the IMAGEMENU
    // command; nothing for another macro.
    static std::optional<CKrString> RewriteIconMenuMacro(const CKrString& macro);
};

// A palette menu ("mnp"): each palette a toolbar, each button a toolbar
// button bound to a command definition.
class CKrPaletteFileImporter
{
public:
    bool Import(const CKrString& path, CKrUIGroup* group);
};
