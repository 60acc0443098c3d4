/*
 * Turns older text menu files into the contents of a CKrUIGroup: menus, toolbars, mouse and tablet
 * buttons, image menus and palettes. CKrLegacyTextFile decodes a file and splits it into lines
 * within fixed size limits, and three importers, one each for text menus, image menus and
 * palettes, interpret those lines. They create objects through the CKrUI and hand them to the
 * group's collections, which may refuse them. The text menu importer's readers share one read
 * position, one current line and a one-line push-back, so a reader that meets the start of the
 * next section must push it back for its caller.
 */
#include "KrUILegacyMenuImport.h"
#include "KrUIMenuBuilder.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QLocale>
#include <QTextCodec>

namespace {

// The context has to match the one the texts are translated under; Qt returns the source text
// unchanged when it finds no entry.
QString legacyMenuTranslate(const char* text)
{
    return QCoreApplication::translate("CKrUIImpl", text);
}

CKrUI* legacyMenuUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

QString trimmedLeft(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

QString trimmedRight(const QString& text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

// The text between the first "open" and the next "close" (from there to the
// end without one); empty without "open".
QString between(const QString& text, QChar open, QChar close)
{
    const int start = text.indexOf(open);
    if (start < 0)
        return QString();
    // The search starts one past the opening mark, so both marks may be the same character: x
    // "File" y with two quote marks gives File.
    const int end = text.indexOf(close, start + 1);
    return end < 0 ? text.mid(start + 1) : text.mid(start + 1, end - start - 1);
}

// What follows the first "]" of a line that holds a "[" (else nothing).
QString macroAfterBracket(const QString& text)
{
    if (!text.contains(QLatin1Char('[')))
        return QString();
    // For "Open" []^C^C_OPEN the result is ^C^C_OPEN. A "[" that is never closed gives no macro.
    const int close = text.indexOf(QLatin1Char(']'));
    return close < 0 ? QString() : text.mid(close + 1);
}

// Used for building ids; the command itself keeps its cancels. The match is case-sensitive, so ^c
// stays.
QString withoutCancels(QString macro)
{
    return macro.remove(QLatin1String("^P")).remove(QLatin1String("^C"));
}

// The definition id of an image-menu entry: its text and its macro's
// command name.
CKrString imageEntryId(const QString& text, const QString& macro)
{
    // The text Big Box with the macro ^C^CINSERT;box gives ID_IMI_BIG_BOX_INSERT. Only the part
    // before the first ";" counts, so macros that differ after it share an id.
    QString id = QStringLiteral("ID_IMI_") + QString(text).replace(QLatin1Char(' '), QLatin1Char('_')) +
                 QLatin1Char('_') + withoutCancels(macro).section(QLatin1Char(';'), 0, 0);
    return CKrString(id.remove(QLatin1Char('&')).remove(QLatin1Char('.')).toUpper());
}

// The group's definition of the id, made with the command, name and
// description when there is none.
CKrUIItemDefinition* imageEntryDefinition(CKrUI* ui, CKrUIGroup* group, const CKrString& id, const CKrString& command,
                                          const CKrString& text)
{
    // A known definition is returned as it stands; the command and text passed in do not change
    // it.
    if (CKrUIItemDefinition* known = group->GetItemDefinitions()->Find(id))
        return known;
    CKrUIItemDefinition* definition = ui->CreateItemDefinition(id);
    definition->SetCommand(command);
    definition->SetName(text);
    definition->SetDescription(text);
    if (group->GetItemDefinitions()->Add(definition))
        return definition;
    // A refused definition belongs to nobody and is deleted here. The caller gets null, and its
    // entry stays without a definition.
    ui->DeleteItemDefinition(definition);
    return nullptr;
}

// The caller owns the blank entry until a collection has taken it.
CKrUIImageItem* blankImageEntry()
{
    CKrUIImageItem* blank = KrUICreateImageItem(CKrString(), CKrString());
    blank->MakeSeparator();
    return blank;
}

// A definition of the group with the id, or with a new UID when another
// definition holds the id already (different macros may strip to one id).
CKrUIItemDefinition* newGroupDefinition(CKrUI* ui, CKrUIGroup* group, const CKrString& id)
{
    CKrUIItemDefinitionCollection* definitions = group->GetItemDefinitions();
    const CKrString free = id.isEmpty() || definitions->Find(id) ? ui->CreateUID() : id;
    // The definition is not in the group yet: the caller fills it in, then adds it or deletes it.
    CKrUIItemDefinition* definition = ui->CreateItemDefinition(free);
    return definition;
}

void addGroupDefinition(CKrUI* ui, CKrUIGroup* group, CKrUIItemDefinition* definition)
{
    if (!group->GetItemDefinitions()->Add(definition))
        ui->DeleteItemDefinition(definition);
}

// Gives the definition an accelerator under a new UID. Blank key text makes an empty sequence, and
// then nothing is created.
void addShortcut(CKrUI* ui, CKrUIGroup* group, CKrUIItemDefinition* definition, const CKrString& name,
                 const QString& keys)
{
    const QKeySequence key(keys.trimmed(), QKeySequence::NativeText);
    if (key.isEmpty())
        return;
    CKrUIAccelerator* accelerator = ui->CreateAccelerator(definition, ui->CreateUID());
    accelerator->SetKeySequence(key);
    accelerator->SetName(name);
    if (!group->GetAccelerators()->Add(accelerator))
        ui->DeleteItem(accelerator);
}

// Arguments of a toolbar line split at ",", a quoted argument keeping its
// commas.
QStringList splitToolbarArguments(const QString& text)
{
    // A piece with an odd number of quotes opens an argument and the next such piece closes it.
    // "Line, thin", _Right, 0 splits into four pieces, and the first two join again to "Line,
    // thin", leaving three arguments. Blanks around arguments are kept.
    QStringList arguments;
    QString pending;
    bool open = false;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        if (open) {
            pending += QLatin1Char(',') + piece;
            if (piece.count(QLatin1Char('"')) % 2 == 1) {
                arguments << pending;
                open = false;
            }
            continue;
        }
        if (piece.count(QLatin1Char('"')) % 2 == 1) {
            pending = piece;
            open = true;
        } else {
            arguments << piece;
        }
    }
    // A quote that is never closed takes the rest of the text as one argument.
    if (open)
        arguments << pending;
    return arguments;
}

// Removes every quote mark, not just the outer pair.
QString unquoted(QString text)
{
    return text.remove(QLatin1Char('"')).trimmed();
}

void showToolbar(CKrUIToolbarItem* toolbar, bool visible)
{
    if (CKrToolBars* toolBars = krToolBars())
        toolBars->SetToolBarVisible(toolbar, visible);
}
} // namespace

// ---------------------------------------------------------------------------
// The file

bool CKrLegacyTextFile::Read(const QString& path)
{
    // Emptied first, so a failed read leaves no lines of an earlier file behind. Failing to open
    // is silent, while the size limits show a warning.
    m_lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Tested before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kKrLegacyMenuMaxBytes) {
        KrUIShowWarning(legacyMenuTranslate("The menu file %1 is too large to be imported.").arg(path));
        return false;
    }
    const CKrString codecName = CKrUtils::DetermineCharFormat(&file);
    // An undetected format, or a name Qt has no codec for, falls back to the codec of the locale.
    QTextCodec* codec = codecName.isEmpty() ? nullptr : QTextCodec::codecForName(codecName.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForLocale();
    const QString text = codec->toUnicode(file.readAll());
    // Line ends of any system: "\r\n", "\n" or a lone "\r".
    QString normal = text;
    // The pairs have to go first. Replacing "\r" first would turn each "\r\n" into two line ends,
    // and the blank lines so made would end a buttons section early.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A mark left at the start is no white space to trimmedLeft, so it would hide the "***" or the
    // keyword of the first line.
    if (normal.startsWith(QChar(QChar::ByteOrderMark)))
        normal.remove(0, 1);
    m_lines = normal.split(QLatin1Char('\n'));
    // A file that ends in a line end splits into one empty piece too many: "a\n" gives "a" and "".
    // Just that one is dropped; other blank lines stay.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    // One overlong line refuses the whole file. The readers that join lines rely on this limit for
    // each single line.
    for (const QString& line : m_lines)
        if (line.size() > kKrLegacyMenuMaxLineLength) {
            m_lines.clear();
            KrUIShowWarning(
                legacyMenuTranslate("The menu file %1 has a line too long to be imported.").arg(path));
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------
// Text menus

CKrMenuFileImporter::CKrMenuFileImporter(CKrUIGroup* group) : m_group(group) {}

// Puts the next line into m_line, with its continuations joined on, and returns false at the end
// of the file. After PushBack it leaves m_line as it is and reports it once more, so one line at
// most can be pushed back.
bool CKrMenuFileImporter::ReadLogicalLine()
{
    if (m_pushedBack) {
        m_pushedBack = false;
        return true;
    }
    const QStringList& lines = m_file.Lines();
    if (m_next >= lines.size())
        return false;
    QString line = lines.at(m_next++);
    // The "+" is dropped and the next line follows directly: "abc+" and "def" give "abcdef". On
    // the last line of the file the "+" is dropped and the text kept.
    while (line.endsWith(QLatin1Char('+'))) {
        line.chop(1);
        if (m_next >= lines.size())
            break;
        line += lines.at(m_next++);
        // Each line is within the limit and joining stops once the sum passes it, so a joined line
        // is shorter than twice the limit. What follows is read as a line of its own.
        if (line.size() > kKrLegacyMenuMaxLineLength)
            break;
    }
    m_line = CKrString(line);
    return true;
}

// Looks for the group's current name, so SetName has to come before it.
bool CKrMenuFileImporter::NameClashes() const
{
    return m_ui->GetGroup(m_group->GetName()) != nullptr;
}

// Goes through the lines twice: once to find the syntax, then from the top again to import. False
// means that the file could not be used, the name clashes, an image title had no menu, or menus
// were nested too deeply.
bool CKrMenuFileImporter::Import(const CKrString& path)
{
    m_ui = legacyMenuUI();
    if (!m_group || !m_ui || !QFileInfo(path).isFile() || !m_file.Read(path))
        return false;

    // Which syntax: the first line that begins with "***" or whose first
    // word is "MENU" decides.
    enum class Syntax { None, Sections, Resource } syntax = Syntax::None;
    m_next = 0;
    m_pushedBack = false;
    while (syntax == Syntax::None && ReadLogicalLine()) {
        const QString line = trimmedLeft(m_line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        // The comparison is case-sensitive and the word ends at the first space: "***POP1" selects
        // sections, "MENU" alone or followed by a space selects a resource menu.
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        if (word.startsWith(QLatin1String("***")))
            syntax = Syntax::Sections;
        else if (word == QLatin1String("MENU"))
            syntax = Syntax::Resource;
    }
    // The scan above has moved the read position, so it is set back along with the push-back flag.
    m_next = 0;
    m_pushedBack = false;
    m_depth = 0;
    m_refused = false;
    m_baseName = CKrString(QFileInfo(path).completeBaseName());
    switch (syntax) {
    case Syntax::Sections:
        return ImportSections() && !m_refused;
    case Syntax::Resource:
        // Reads the first line for ImportResourceMenu, which expects its first line as an
        // argument.
        if (!ReadLogicalLine())
            return false;
        return ImportResourceMenu(m_group->GetMenus(), m_line, CKrString(), m_baseName) && !m_refused;
    case Syntax::None:
        break;
    }
    return false;
}

// Notes the problem on the group once. The flag stays set, which stops the section loops and lets
// the nested readers give up level by level.
void CKrMenuFileImporter::RefuseTooDeep()
{
    if (!m_refused)
        KrUINoteGroupLoadProblem(m_group, KrUIMenusTooDeepText());
    m_refused = true;
}

// Walks the "***" headers and hands each known section to its reader. Lines that no reader takes,
// such as those below a skipped header, pass through the loop because they do not begin with
// "***".
bool CKrMenuFileImporter::ImportSections()
{
    m_buttonCounter = 1;
    bool result = true;
    bool nameSettled = false;
    while (!m_refused && ReadLogicalLine()) {
        const QString line = trimmedLeft(m_line);
        if (!line.startsWith(QLatin1String("***")))
            continue;
        const QString header = line.mid(3);
        const QStringList parts = header.split(QLatin1Char('='));
        if (parts.size() == 2) {
            if (parts.at(0) != QLatin1String("MENUGROUP"))
                continue;
            // The name is taken before the sections that follow, since the rewriting of image menu
            // macros uses it.
            m_group->SetName(CKrString(parts.at(1).trimmed()));
            if (NameClashes())
                return false;
            nameSettled = true;
            continue;
        }
        if (parts.size() > 2)
            continue;
        // The first header without "=" comes before any MENUGROUP, so the file's base name becomes
        // the group's. The header is pushed back and read again as a section in the next round.
        if (!nameSettled) {
            m_group->SetName(m_baseName);
            if (NameClashes())
                return false;
            nameSettled = true;
            PushBack();
            continue;
        }
        const QString upper = trimmedRight(header).toUpper();
        // Reads the number behind a keyword of the given length: BUTTONS2 with 7 gives 2, POP12
        // with 3 gives 12. Without digits toInt gives 0, which becomes index -1 for buttons and a
        // context section for POP.
        const auto number = [&upper](int skip) { return upper.mid(skip).trimmed().toInt(); };
        // The tests look for the word anywhere in the header and the first match wins, so their
        // order is part of the rule.
        if (upper.contains(QLatin1String("BUTTONS")))
            ImportButtons(true, number(7) - 1);
        else if (upper.contains(QLatin1String("AUX")))
            ImportButtons(false, number(3) - 1);
        else if (upper.contains(QLatin1String("POP")))
            ImportPopSection(number(3));
        else if (upper.contains(QLatin1String("TABLET")) || upper.contains(QLatin1String("HELPSTRINGS")))
            continue;
        else if (upper.contains(QLatin1String("TOOLBARS")))
            ImportToolbars();
        else if (upper.contains(QLatin1String("IMAGE")) || upper.contains(QLatin1String("ICON")))
            result = ImportImageSection() && result;
    }
    // One failed image section makes the result false for good, yet the later sections are still
    // read, because ImportImageSection is called before result is looked at.
    return result;
}

// Reads one button per line until a blank line, a line starting with "*" or the end of the file.
// An index outside 0 to 3 reads nothing, and the caller's loop then passes over the lines.
void CKrMenuFileImporter::ImportButtons(bool tablet, int index)
{
    if (index < 0 || index > 3)
        return;
    // The index is added to the first set of its kind, so the four sets of each kind must have
    // consecutive values: ***AUX2 has index 1 and gives kButtonsMouse + 1.
    const auto set = CKrUIGroup::ButtonSet((tablet ? CKrUIGroup::kButtonsTablet : CKrUIGroup::kButtonsMouse) + index);
    CKrUIButtonsCollection* buttons = m_group->GetButtons(set);
    // Counts the buttons of this section from 1, while m_buttonCounter runs on through all button
    // sections to keep the macro names distinct. Comment lines move neither.
    int number = 1;
    while (ReadLogicalLine()) {
        // A blank line ends the section.
        if (m_line.trimmed().isEmpty())
            return;
        const QString line = trimmedLeft(m_line);
        if (line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1Char('*'))) {
            PushBack();
            return;
        }
        const CKrString name(QStringLiteral("Button Macro %1").arg(m_buttonCounter));
        CKrUIItemDefinition* definition = m_ui->CreateItemDefinition(m_ui->CreateUID());
        definition->SetName(name);
        definition->SetCommand(CKrString(trimmedRight(line)));
        addGroupDefinition(m_ui, m_group, definition);
        CKrUIButton* button = m_ui->CreateButton(definition, number, CKrString());
        button->SetName(name);
        if (!buttons->Add(button))
            m_ui->DeleteItem(button);
        ++m_buttonCounter;
        ++number;
    }
}

// Reads the menus of one POP section. Numbers 1 to 499 go to the group's menus, the rest to its
// context menus: POP3 is a menu, POP0 and POP500 are context menus.
void CKrMenuFileImporter::ImportPopSection(int number)
{
    const bool contextSection = number < 1 || number > 499;
    CKrUIMenuItemCollection* target = contextSection ? m_group->GetContextMenus() : m_group->GetMenus();
    int kind = CKrUIMenuItem::kOrdinary;
    CKrString objectName;
    CKrString alias;
    bool first = true;
    while (!m_refused && ReadLogicalLine()) {
        const QString line = trimmedLeft(m_line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1String("***"))) {
            PushBack();
            return;
        }
        if (line.startsWith(QLatin1String("**"))) {
            // The alias line precedes its menu's title. In a context section it may also set the
            // kind, which lasts until another alias line changes it.
            alias = CKrString(trimmedRight(line.mid(2)));
            if (!contextSection)
                continue;
            if (alias.compare(QLatin1String("CMDEFAULT"), Qt::CaseInsensitive) == 0) {
                kind = CKrUIMenuItem::kContextDefault;
            } else if (alias.compare(QLatin1String("CMEDIT"), Qt::CaseInsensitive) == 0) {
                kind = CKrUIMenuItem::kContextSelection;
            } else if (alias.compare(QLatin1String("CMCOMMAND"), Qt::CaseInsensitive) == 0) {
                kind = CKrUIMenuItem::kContextCommand;
            } else {
                alias = CKrString(alias.toUpper());
                // OBJECT_LINE, for instance, gives the kind kContextObject with the object name
                // LINE. The alias was put in capitals just before, so the prefix matches in any
                // case.
                if (alias.startsWith(QLatin1String("OBJECT_"))) {
                    kind = CKrUIMenuItem::kContextObject;
                    objectName = CKrString(alias.mid(7));
                }
            }
            continue;
        }
        const int bracket = line.indexOf(QLatin1Char('['));
        CKrString id(bracket < 0 ? line.trimmed() : line.left(bracket).trimmed());
        // Ids must be unique within the target, so a missing or repeated one is replaced by a new
        // UID.
        if (id.isEmpty() || FindUIItemById(target, id))
            id = m_ui->CreateUID();
        CKrUIMenuItem* menu = m_ui->CreateMenuItem(kind, objectName, CKrString(), id);
        menu->SetUID(id);
        menu->SetName(CKrString(between(line, QLatin1Char('['), QLatin1Char(']'))));
        // The section's own name, such as POP3, goes to its first menu; later menus of the section
        // are known by their "**" aliases.
        if (first) {
            const CKrString popAlias(QStringLiteral("POP%1").arg(number));
            menu->AddAlias(popAlias);
            m_group->SetMenuAlias(popAlias, menu);
            first = false;
        }
        if (!alias.isEmpty()) {
            menu->AddAlias(alias);
            m_group->SetMenuAlias(alias, menu);
        }
        if (!target->Add(menu)) {
            m_ui->DeleteMenuItem(menu);
            continue;
        }
        // Reads on to the next "**" or "***" line or the end of the file, so a further menu of
        // this section is always introduced by an alias line.
        ImportPopItems(menu->GetItems());
    }
}

// Reads the entries of one menu level and calls itself for each submenu. The return value is the
// number of further levels that the closing entry ends: "<-" returns 0 and "<-<-" returns 1.
int CKrMenuFileImporter::ImportPopItems(CKrUIMenuItemCollection* parent)
{
    int result = 0;
    while (ReadLogicalLine()) {
        const QString line = m_line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        // This also matches "***". Each open submenu level reads the line again and pushes it back
        // in turn, so one such line ends them all.
        if (line.startsWith(QLatin1String("**"))) {
            PushBack();
            return result;
        }
        const int bracket = line.indexOf(QLatin1Char('['));
        // Without a "[" the whole line is the id, and label and macro stay empty.
        CKrString id(bracket < 0 ? line : line.left(bracket).trimmed());
        QString label;
        QString macro;
        if (bracket >= 0) {
            const int close = line.indexOf(QLatin1Char(']'), bracket + 1);
            label = close < 0 ? line.mid(bracket + 1) : line.mid(bracket + 1, close - bracket - 1);
            macro = close < 0 ? QString() : line.mid(close + 1);
        }
        CKrUIMenuItem* item = m_ui->CreateMenuItem(CKrUIMenuItem::kOrdinary, CKrString(), CKrString(), CKrString());
        if (label == QLatin1String("~--") || label == QLatin1String("--")) {
            item->MakeSeparator();
            parent->Add(item);
            continue;
        }
        if (label.startsWith(QLatin1String("->"))) {
            // The submenu's entries lie one level below this entry, which is
            // m_depth + 2 (its menu's entries are level 2).
            if (m_depth + 3 > kKrUIMaxMenuDepth) {
                // The item is in no collection yet, so it is deleted here. Each enclosing level
                // does the same with its own item once it sees m_refused.
                m_ui->DeleteMenuItem(item);
                RefuseTooDeep();
                return 0;
            }
            ++m_depth;
            item->SetName(CKrString(label.mid(2).replace(QLatin1String("\""), QLatin1String("\"\"\""))));
            int closing = ImportPopItems(item->GetItems());
            --m_depth;
            if (m_refused) {
                m_ui->DeleteMenuItem(item);
                return 0;
            }
            parent->Add(item);
            // The submenu's last entry closed more than the submenu itself. With "<-<-" two levels
            // down, closing is 1: it drops to 0 and this level returns as well, so its caller goes
            // on normally. At the top menu there is nothing left to close and reading continues.
            if (closing > 0) {
                --closing;
                if (m_depth > 0)
                    return closing;
                m_depth = 0;
            }
            continue;
        }
        const int closes = label.count(QLatin1String("<-"));
        // The closing entry is an entry in its own right: "<-<-Close" is added as Close, and the
        // return after parent->Add ends the level.
        if (closes > 0) {
            result += closes - 1;
            label = label.mid(label.lastIndexOf(QLatin1String("<-")) + 2);
        }
        if (id.isEmpty())
            id = m_ui->CreateUID();
        QString shortcut;
        // The file holds a backslash and a "t", not a tab character: "&Save\tCtrl+S" written so
        // gives the label &Save and the shortcut Ctrl+S.
        const int tab = label.indexOf(QLatin1String("\\t"));
        if (tab >= 0) {
            shortcut = label.mid(tab + 2);
            label = label.left(tab);
        }
        // Entries may share an id. The first makes the definition, later ones reuse it with its
        // command and differ just in their item name.
        CKrUIItemDefinition* definition = m_group->GetItemDefinitions()->Find(id);
        if (!definition) {
            definition = m_ui->CreateItemDefinition(id);
            const auto rewritten = RewriteImageMenuMacro(CKrString(macro), m_group->GetName());
            definition->SetCommand(rewritten ? *rewritten : CKrString(macro));
            definition->SetName(CKrString(label));
            definition->SetDescription(CKrString(label));
            if (!m_group->GetItemDefinitions()->Add(definition)) {
                m_ui->DeleteItemDefinition(definition);
                definition = nullptr;
            }
        }
        if (definition && tab >= 0)
            addShortcut(m_ui, m_group, definition, KrEvaluateMenuLabel(CKrString(label)).text, shortcut);
        item->SetDefinition(definition);
        // The character after the slash is a mark of its own and is dropped: "/SSave" turns into
        // "&SSave" and then "&Save".
        if (label.startsWith(QLatin1Char('/'))) {
            label.replace(QLatin1Char('/'), QLatin1Char('&'));
            const int amp = label.indexOf(QLatin1Char('&'));
            label.remove(amp + 1, 1);
        }
        label.replace(QLatin1String("\""), QLatin1String("\"\"\""));
        item->SetName(CKrString(label));
        parent->Add(item);
        if (closes > 0)
            return result;
    }
    return result;
}

// Turns the two-step call of an image menu into a single command. In group TOOLS, "$I=IMAGE_POLY
// $I=*" becomes "^C^C_IMAGEMENU;TOOLS;IMAGE_POLY;", and "$I=OTHER.IMAGE_POLY $I=*" names OTHER
// instead. No value means that the macro is to be kept as it is.
std::optional<CKrString> CKrMenuFileImporter::RewriteImageMenuMacro(const CKrString& macroIn,
                                                                    const CKrString& groupName)
{
    QString macro = macroIn.toUpper();
    if (!macro.contains(QLatin1String("$I")))
        return std::nullopt;
    const int close = macro.indexOf(QLatin1Char(']'));
    if (close >= 0)
        macro = macro.mid(close + 1);
    const int select = macro.indexOf(QLatin1String("$I="));
    if (select < 0)
        return std::nullopt;
    const QString prefix = macro.left(select);
    const QString after = macro.mid(select + 3);
    const int dot = after.indexOf(QLatin1Char('.'));
    const QString menuGroup = dot < 0 ? QString(groupName) : after.left(dot);
    const QString rest = dot < 0 ? after : after.mid(dot + 1);
    const int show = rest.indexOf(QLatin1String("$I=*"));
    // An image menu is selected but not shown. The empty string is a real result, unlike nullopt,
    // and callers replace the macro with it.
    if (show < 0)
        return CKrString();
    const QString name = trimmedRight(rest.left(show));
    return CKrString(prefix + QStringLiteral("^C^C_IMAGEMENU;%1;%2;").arg(menuGroup, name));
}

// Builds one toolbar at a time in pending. A "**" line or the end of the section completes it,
// which is when the group gets it; buttons, separators and flyouts go into it before that.
void CKrMenuFileImporter::ImportToolbars()
{
    CKrUIToolbarItemCollection* toolbars = m_group->GetToolbars();
    const CKrString resource = KrUIGroupResourceLibrary(m_group);
    CKrString alias;
    CKrString pendingAlias;
    CKrUIToolbarItem* pending = nullptr;
    bool hidden = false;
    QStringList flyoutTargets;

    // Does nothing without a pending toolbar, so it can be called at every "**" line and again at
    // the end.
    const auto complete = [&]() {
        if (!pending)
            return;
        if (!pendingAlias.isEmpty())
            pending->AddAlias(pendingAlias);
        if (hidden)
            pending->SetOnByDefault(false);
        CKrUIToolbarItem* toolbar = pending;
        // Cleared before the toolbar is added, so pending never points to one that was refused and
        // deleted.
        pending = nullptr;
        if (!toolbars->Add(toolbar)) {
            m_ui->DeleteToolbarItem(toolbar);
            return;
        }
        showToolbar(toolbar, !hidden);
    };
    // Takes over the item: it ends up in the pending toolbar or is deleted, also when no toolbar
    // has begun yet.
    const auto place = [&](CKrUIToolbarItem* item) {
        if (!pending || !pending->GetItems()->Add(item))
            m_ui->DeleteToolbarItem(item);
    };

    while (ReadLogicalLine()) {
        const QString line = m_line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1String("***"))) {
            PushBack();
            break;
        }
        if (line.startsWith(QLatin1String("**"))) {
            complete();
            alias = CKrString(trimmedRight(line.mid(2)));
            continue;
        }
        if (line == QLatin1String("[--]")) {
            if (pending) {
                CKrUIToolbarItem* separator = m_ui->CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString());
                separator->MakeSeparator();
                place(separator);
            }
            continue;
        }
        const int bracket = line.indexOf(QLatin1Char('['));
        if (bracket < 0)
            continue;
        CKrString id(line.left(bracket).trimmed());
        if (id.isEmpty())
            id = m_ui->CreateUID();
        const int close = line.indexOf(QLatin1Char(']'), bracket + 1);
        const QString inside = close < 0 ? line.mid(bracket + 1) : line.mid(bracket + 1, close - bracket - 1);
        QString macro = close < 0 ? QString() : line.mid(close + 1);
        if (const auto rewritten = RewriteImageMenuMacro(CKrString(macro), m_group->GetName()))
            macro = *rewritten;
        // The first "(" and the last ")" bound the arguments, so parentheses inside a name
        // survive. A line without such a pair is passed over.
        const int open = inside.indexOf(QLatin1Char('('));
        const int end = inside.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || end < open)
            continue;
        const QString keyword = inside.left(open).trimmed();
        QStringList arguments = splitToolbarArguments(inside.mid(open + 1, end - open - 1));
        if (arguments.isEmpty())
            continue;
        arguments[0].remove(QLatin1Char('"'));
        const CKrString name(arguments.at(0));

        if (keyword.compare(QLatin1String("_Toolbar"), Qt::CaseInsensitive) == 0) {
            // No "**" line came in between, so this toolbar was never added to the group and has
            // no other owner.
            if (pending)
                m_ui->DeleteToolbarItem(pending);
            // A flyout read earlier may name this alias as its target. The toolbar then takes the
            // alias as its UID, so that the flyout's target and the UID are the same text.
            const CKrString uid = flyoutTargets.contains(alias) ? alias : id;
            pending = m_ui->CreateToolbarItem(CKrUIToolbarItem::kButton, uid);
            pending->SetUID(uid);
            pending->SetName(name);
            pendingAlias = alias;
            // The third argument decides: _Toolbar("Draw", _Left, _Hide, 0, 0, 1) is hidden.
            // Blanks are removed first because splitting keeps the one after the comma.
            hidden = arguments.size() >= 3 &&
                     QString(arguments.at(2)).remove(QLatin1Char(' ')) == QLatin1String("_Hide");
        } else if (keyword.compare(QLatin1String("_Button"), Qt::CaseInsensitive) == 0) {
            CKrUIToolbarItem* button = m_ui->CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString());
            CKrUIItemDefinition* definition = m_group->GetItemDefinitions()->Find(id);
            if (!definition) {
                definition = m_ui->CreateItemDefinition(id);
                if (!m_group->GetItemDefinitions()->Add(definition)) {
                    m_ui->DeleteItemDefinition(definition);
                    definition = nullptr;
                }
            }
            // A definition that an earlier line made keeps its command and name; just the empty
            // ones are filled in. Icons are set again whenever the line names them.
            if (definition) {
                if (definition->GetCommand().isEmpty())
                    definition->SetCommand(CKrString(macro));
                if (definition->GetName().isEmpty())
                    definition->SetName(name);
                const QString small = arguments.size() >= 2 ? unquoted(arguments.at(1)) : QString();
                // With exactly three arguments the third is the large icon; otherwise the small
                // one serves for both.
                const QString large = arguments.size() == 3 ? unquoted(arguments.at(2)) : small;
                if (!small.isEmpty() && small.compare(QLatin1String("ICON_16_BLANK"), Qt::CaseInsensitive) != 0)
                    definition->SetLightIcon(CKrString(small), resource);
                if (!large.isEmpty() && large.compare(QLatin1String("ICON_32_BLANK"), Qt::CaseInsensitive) != 0)
                    definition->SetDarkIcon(CKrString(large), resource);
            }
            button->SetName(name);
            button->SetDefinition(definition);
            place(button);
        } else if (keyword.compare(QLatin1String("_Flyout"), Qt::CaseInsensitive) == 0) {
            CKrUIToolbarItem* flyout = m_ui->CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString());
            flyout->SetName(name);
            // The target is the fifth argument. It is remembered so that a toolbar further down
            // can take it as its UID.
            if (arguments.size() >= 5) {
                const QString target = unquoted(arguments.at(4));
                flyout->SetFlyoutTarget(CKrString(target));
                flyoutTargets << target;
            }
            place(flyout);
        }
    }
    // The last toolbar has no "**" line after it.
    complete();
}

// Reads the image menus of a section: a "**" line begins a menu, a bracketed text without a macro
// is its title or a blank entry, and a line with a macro is an entry. A title before any menu
// fails the section.
bool CKrMenuFileImporter::ImportImageSection()
{
    CKrUIImageItem* current = nullptr;
    // Takes over the entry, so the caller must not use it afterwards.
    const auto append = [&current](CKrUIImageItem* entry) {
        // Entries before the first image menu have none to go into.
        if (!current || !current->GetItems()->Add(entry))
            delete entry;
    };
    while (ReadLogicalLine()) {
        const QString line = trimmedLeft(m_line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1String("***"))) {
            PushBack();
            return true;
        }
        if (line.startsWith(QLatin1String("**"))) {
            CKrUIImageItem* menu = KrUICreateImageItem(CKrString(trimmedRight(line.mid(2))), CKrString());
            if (!m_group->GetImageMenus()->Add(menu)) {
                delete menu;
                continue;
            }
            current = menu;
            continue;
        }
        // The last "]" separates label and macro, so a label may itself contain brackets.
        const int lastClose = line.lastIndexOf(QLatin1Char(']'));
        const QString after = lastClose < 0 ? QString() : line.mid(lastClose + 1).trimmed();
        if (after.isEmpty()) {
            const QString title = between(line, QLatin1Char('['), QLatin1Char(']')).trimmed();
            // Lines such as [], [--] and [blank] are blank entries rather than titles.
            if (!title.isEmpty() && !title.contains(QLatin1String("--")) &&
                title.compare(QLatin1String("blank"), Qt::CaseInsensitive) != 0) {
                if (!current)
                    return false;
                current->SetDialogTitleName(CKrString(title));
            } else {
                append(blankImageEntry());
            }
            continue;
        }
        const int open = line.indexOf(QLatin1Char('['));
        const QString label = open < 0 || open > lastClose ? QString() : line.mid(open + 1, lastClose - open - 1);
        const QString macro = QString(after).replace(QLatin1String("^^"), QLatin1String("^C^C"));
        if (label.contains(QLatin1String("--"))) {
            append(blankImageEntry());
            continue;
        }
        QString library;
        QString slide;
        QString text;
        // The label has four forms. "furn(chair,Arm chair)" gives library furn, slide chair and
        // text Arm chair, and without the comma chair is also the text. "chair,Arm chair" has no
        // library, a leading blank means text without a slide, and a plain word is both slide and
        // text.
        if (label.contains(QLatin1Char('(')) || label.contains(QLatin1Char(')'))) {
            const int paren = label.indexOf(QLatin1Char('('));
            library = paren < 0 ? QString() : label.left(paren);
            const QString inside = between(label, QLatin1Char('('), QLatin1Char(')'));
            const int comma = inside.indexOf(QLatin1Char(','));
            slide = comma < 0 ? inside : inside.left(comma);
            text = comma < 0 ? inside : inside.mid(comma + 1);
        } else if (label.contains(QLatin1Char(','))) {
            slide = label.section(QLatin1Char(','), 0, 0);
            text = label.section(QLatin1Char(','), 1);
        } else if (label.startsWith(QLatin1Char(' '))) {
            text = label;
        } else {
            slide = text = label;
        }
        library = library.trimmed();
        slide = slide.trimmed();
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        CKrUIImageItem* entry = KrUICreateImageItem(CKrString(text), CKrString());
        // A library named without the extension gets it: furn becomes furn.slb.
        if (!library.isEmpty()) {
            if (!library.endsWith(QLatin1String(".slb"), Qt::CaseInsensitive))
                library += QLatin1String(".slb");
            entry->SetImageLibrary(CKrString(library));
        }
        entry->SetImage(CKrString(slide));
        // The id is made from the macro as read, the command from the rewritten one, so rewriting
        // does not alter the ids.
        const auto rewritten = RewriteImageMenuMacro(CKrString(macro), m_group->GetName());
        entry->SetDefinition(imageEntryDefinition(m_ui, m_group, imageEntryId(text, macro),
                                                  rewritten ? *rewritten : CKrString(macro), CKrString(text)));
        append(entry);
    }
    return true;
}

// --- resource scripts ---------------------------------------------------------

bool CKrMenuFileImporter::ImportResourceMenu(CKrUIMenuItemCollection* collection, const QString& firstLine,
                                             const CKrString& topLabel, const CKrString& baseName, int level)
{
    // Copied because callers pass m_line, which the next ReadLogicalLine overwrites.
    QString current = firstLine;
    for (;;) {
        const QString line = current.trimmed();
        if (!line.isEmpty()) {
            const QString upper = line.toUpper();
            // Ends this level; the enclosing call reads on after it. Lines that match no keyword,
            // such as MENU or BEGIN, are passed over.
            if (upper.startsWith(QLatin1String("END")))
                return true;
            const bool popup = upper.startsWith(QLatin1String("POPUP"));
            if (popup || upper.startsWith(QLatin1String("MENUITEM"))) {
                CKrUIMenuItem* item =
                    m_ui->CreateMenuItem(CKrUIMenuItem::kOrdinary, CKrString(), CKrString(), CKrString());
                const QString rest = line.mid(popup ? 5 : 8).trimmed();
                ImportResourceMenuItem(item, rest, popup ? CKrString() : topLabel, baseName);
                if (!collection->Add(item)) {
                    m_ui->DeleteMenuItem(item);
                    item = nullptr;
                }
                if (popup) {
                    // Tested before the submenu is read, so the recursion cannot go deeper than
                    // the limit. The item already belongs to the collection and is not deleted
                    // here.
                    if (level + 1 > kKrUIMaxMenuDepth) {
                        RefuseTooDeep();
                        return false;
                    }
                    if (!ReadLogicalLine())
                        return true;
                    CKrUIMenuItemCollection* children = item ? item->GetItems() : nullptr;
                    CKrUIMenuItem* sink = nullptr;
                    // The popup was refused, but its lines must still be read up to its END, or
                    // they would land in the enclosing menu. They go into a throwaway menu that is
                    // deleted afterwards.
                    if (!children) {
                        sink = m_ui->CreateMenuItem(CKrUIMenuItem::kOrdinary, CKrString(), CKrString(), CKrString());
                        children = sink->GetItems();
                    }
                    // The name of the outermost popup is handed down unchanged, so entries at any
                    // depth below &File build their ids with &File.
                    const bool read = ImportResourceMenu(
                        children, m_line, topLabel.isEmpty() && item ? item->GetName() : topLabel, baseName, level + 1);
                    if (sink)
                        m_ui->DeleteMenuItem(sink);
                    if (!read && m_refused)
                        return false;
                }
            }
        }
        if (!ReadLogicalLine())
            return true;
        current = m_line;
    }
}

// Fills an item from what follows the keyword: an optional flag in parentheses, the label in
// quotes, help in braces and the macro after the brackets. Without a macro, as with a popup, the
// item just gets a name.
void CKrMenuFileImporter::ImportResourceMenuItem(CKrUIMenuItem* item, const QString& restIn,
                                                 const CKrString& topLabel, const CKrString& baseName)
{
    QString rest = restIn;
    QString flag;
    if (rest.startsWith(QLatin1Char('('))) {
        const int close = rest.indexOf(QLatin1Char(')'));
        flag = (close < 0 ? rest.mid(1) : rest.mid(1, close - 1)).remove(QLatin1Char(' '));
        rest = close < 0 ? QString() : rest.mid(close + 1);
    }
    if (flag.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        item->MakeSeparator();
        return;
    }
    static const char* const plainFlags[] = {"F", "E", "V", "T", "W"};
    // An absent flag or one of these letters leaves the label without a prefix.
    bool plain = flag.isEmpty();
    for (const char* plainFlag : plainFlags)
        plain = plain || flag.compare(QLatin1String(plainFlag), Qt::CaseInsensitive) == 0;
    const QString prefix = plain ? QString() : QString(MakeDieselLabelPrefix(CKrString(flag)));

    QString label = between(rest, QLatin1Char('"'), QLatin1Char('"'));
    // The help is split at "|" and its first part becomes the description. split returns at least
    // one piece, even for empty text, so first() is valid.
    const QStringList help = between(rest, QLatin1Char('{'), QLatin1Char('}')).split(QLatin1Char('|'));
    QString macro = macroAfterBracket(rest).trimmed();
    if (!macro.isEmpty()) {
        macro.replace(QLatin1String("^^"), QLatin1String("^C^C"));
        // Entries with the same macro share one definition. The macro is brought to its ^C^C form
        // before the search because it is stored in that form.
        CKrUIItemDefinition* definition = m_group->GetItemDefinitions()->FindByCommand(CKrString(macro));
        if (!definition) {
            // Base name site, top label &File and macro ^C^C_OPEN give ID_MNU_site_File__OPEN.
            // newGroupDefinition takes a new UID if that id is in use.
            QString id = QStringLiteral("ID_MNU_") + baseName + QLatin1Char('_') + topLabel;
            id = id.remove(QLatin1Char('&')) + QLatin1Char('_') + withoutCancels(macro);
            definition = newGroupDefinition(m_ui, m_group, CKrString(id));
            definition->SetName(CKrString(label));
            definition->SetCommand(CKrString(macro));
            if (!help.first().isEmpty())
                definition->SetDescription(CKrString(help.first()));
            if (!m_group->GetItemDefinitions()->Add(definition)) {
                m_ui->DeleteItemDefinition(definition);
                definition = nullptr;
            }
        }
        const int tab = label.indexOf(QLatin1String("\\t"));
        // The name set above may still carry the shortcut text, so the definition is named again
        // with the shortened label. A definition found by its command is renamed as well.
        if (definition && tab >= 0) {
            const QString keys = label.mid(tab + 2);
            label = label.left(tab);
            definition->SetName(CKrString(label));
            addShortcut(m_ui, m_group, definition, CKrString(label), keys);
        }
        item->SetDefinition(definition);
    }
    item->SetName(CKrString(prefix + label));
}

// Turns a flag of the form mark|variable|condition into a DIESEL expression put before the label.
// The flag #|ORTHOMODE|=1 gives $(if, $(eq,$(getvar,ORTHOMODE),1),~,), which yields the mark while
// the condition holds and nothing otherwise.
CKrString CKrMenuFileImporter::MakeDieselLabelPrefix(const CKrString& flag)
{
    const QStringList parts = flag.split(QLatin1Char('|'));
    QString mark = parts.first();
    if (mark.startsWith(QLatin1Char('#')))
        mark = QStringLiteral("~");
    else if (mark.startsWith(QLatin1Char('?')))
        mark = QStringLiteral("!.");
    // Without exactly three parts there is no condition, and the mark stands alone: # gives ~.
    if (parts.size() != 3)
        return CKrString(mark);
    QString op;
    QString value;
    // Sorts the characters of the condition into operator and value: ">=5" gives ">=" and "5". A
    // lone "!" becomes "!=", and no operator or "=" becomes "eq".
    for (const QChar c : parts.at(2))
        (QStringLiteral("!<=>").contains(c) ? op : value) += c;
    if (op == QLatin1String("!"))
        op = QStringLiteral("!=");
    else if (op.isEmpty() || op == QLatin1String("="))
        op = QStringLiteral("eq");
    // All four texts go in through one arg() call, so a "%1" inside a value is not taken for a
    // placeholder.
    return CKrString(QStringLiteral("$(if, $(%1,$(getvar,%2),%3),%4,)").arg(op, parts.at(1), value, mark));
}

// ---------------------------------------------------------------------------
// Image menu files

std::optional<CKrString> CKrImageMenuFileImporter::RewriteIconMenuMacro(const CKrString& macro)
{
    // The macro ^C^CICONMENU;furn;chairs becomes ^C^CIMAGEMENU;furn;chairs;. Without the ICONMENU
    // command, both semicolons or a slide name there is no value, and the caller keeps its macro.
    const QString copy = QString(macro).remove(QLatin1String("^C"));
    if (!copy.startsWith(QLatin1String("ICONMENU"), Qt::CaseInsensitive))
        return std::nullopt;
    const int first = copy.indexOf(QLatin1Char(';'));
    const int second = first < 0 ? -1 : copy.indexOf(QLatin1Char(';'), first + 1);
    if (second < 0)
        return std::nullopt;
    const QString library = copy.mid(first + 1, second - first - 1);
    const QString slide = copy.mid(second + 1).trimmed();
    if (slide.isEmpty())
        return std::nullopt;
    return CKrString(QStringLiteral("^C^CIMAGEMENU;%1;%2;").arg(library, slide));
}

// Imports the image menus of one file into the group, which is named after the file. A name
// already in use refuses the import, and nothing in the group changes before the file has proved
// to be an image menu.
bool CKrImageMenuFileImporter::Import(const CKrString& path, CKrUIGroup* group)
{
    CKrUI* ui = legacyMenuUI();
    const CKrString baseName(QFileInfo(path).completeBaseName());
    if (!group || !ui || !QFileInfo(path).isFile() || ui->GetGroup(baseName))
        return false;
    CKrLegacyTextFile file;
    if (!file.Read(path))
        return false;
    // Logical lines: a line ending in "+" goes on in the next one.
    QStringList lines;
    // Unlike ReadLogicalLine, this keeps a "+" on the last line of the file, as there is no line
    // to join.
    for (int i = 0; i < file.Lines().size(); ++i) {
        QString line = file.Lines().at(i);
        while (line.endsWith(QLatin1Char('+')) && i + 1 < file.Lines().size() &&
               line.size() <= kKrLegacyMenuMaxLineLength)
            line = line.left(line.size() - 1) + file.Lines().at(++i);
        lines << line;
    }
    const auto keyword = [](const QString& line, const char* word) {
        return line.startsWith(QLatin1String(word), Qt::CaseInsensitive);
    };
    // The keyword may stand on any line that is not a comment, so all of them are searched before
    // the group is touched.
    bool iconMenu = false;
    for (const QString& line : lines) {
        const QString text = trimmedLeft(line);
        if (!text.startsWith(QLatin1Char('/')) &&
            text.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("ICONMENU"), Qt::CaseInsensitive) == 0)
            iconMenu = true;
    }
    if (!iconMenu)
        return false;

    group->SetName(baseName);
    bool inBlock = false;
    CKrUIImageItem* current = nullptr;
    // Reads the number after a keyword of the given length: "COLUMNS 4" with 7 gives 4. If it is
    // no number, value stays unchanged and the menu keeps its setting.
    const auto number = [](const QString& text, int skip, int& value) {
        bool ok = false;
        const int read = text.mid(skip).trimmed().toInt(&ok);
        if (ok)
            value = read;
        return ok;
    };
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (keyword(line, "BEGIN")) {
            inBlock = true;
        } else if (keyword(line, "END")) {
            inBlock = false;
        } else if (keyword(line, "CAPTION")) {
            // A caption belongs to the menu begun by the last MENUNAME line; before the first one
            // it has no effect.
            if (current)
                current->SetDialogTitleName(CKrString(between(line, QLatin1Char('"'), QLatin1Char('"'))));
        } else if (keyword(line, "COLUMNS") || keyword(line, "LINES")) {
            const bool columns = keyword(line, "COLUMNS");
            int value = 0;
            if (current && number(line, columns ? 7 : 5, value)) {
                if (columns)
                    current->SetColumns(value);
                else
                    current->SetRows(value);
            }
        } else if (keyword(line, "MENUNAME")) {
            CKrUIImageItem* menu = KrUICreateImageItem(CKrString(between(line, QLatin1Char('"'), QLatin1Char('"'))),
                                                    CKrString());
            if (group->GetImageMenus()->Add(menu))
                current = menu;
            else
                delete menu;
        } else if (keyword(line, "MENUITEM") && inBlock) {
            const QString label = between(line, QLatin1Char('"'), QLatin1Char('"'));
            CKrUIImageItem* entry = KrUICreateImageItem(CKrString(label), CKrString());
            // The first two commas divide the line into label, image and macro. The macro takes
            // all that follows the second one, further commas included.
            const int firstComma = line.indexOf(QLatin1Char(','));
            const int secondComma = firstComma < 0 ? -1 : line.indexOf(QLatin1Char(','), firstComma + 1);
            QString image = firstComma < 0 ? QString()
                                           : (secondComma < 0 ? line.mid(firstComma + 1)
                                                              : line.mid(firstComma + 1, secondComma - firstComma - 1))
                                                 .trimmed();
            // The image FURN(CHAIR) gives the library FURN.ilb and the image CHAIR. A library that
            // already ends in .ilb or .slb keeps its name.
            if (image.contains(QLatin1Char('('))) {
                QString library = image.left(image.indexOf(QLatin1Char('('))).trimmed();
                if (!library.endsWith(QLatin1String(".ilb"), Qt::CaseInsensitive) &&
                    !library.endsWith(QLatin1String(".slb"), Qt::CaseInsensitive))
                    library += QLatin1String(".ilb");
                entry->SetImageLibrary(CKrString(library));
                image = between(image, QLatin1Char('('), QLatin1Char(')')).trimmed();
            }
            entry->SetImage(CKrString(image));
            QString macro = secondComma < 0 ? QString() : line.mid(secondComma + 1).trimmed();
            macro.remove(QLatin1String("[FCMD]")).replace(QLatin1String("^^"), QLatin1String("^C^C"));
            const auto rewritten = RewriteIconMenuMacro(CKrString(macro));
            entry->SetDefinition(imageEntryDefinition(ui, group, imageEntryId(label, macro),
                                                      rewritten ? *rewritten : CKrString(macro), CKrString(label)));
            // Entries before the first MENUNAME go directly among the group's image menus.
            CKrUIImageItemCollection* target = current ? current->GetItems() : group->GetImageMenus();
            if (!target->Add(entry))
                delete entry;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Palettes

bool CKrPaletteFileImporter::Import(const CKrString& path, CKrUIGroup* group)
{
    CKrUI* ui = legacyMenuUI();
    // The group is known by the file's name, as an image menu's is: a
    // group without a name could be neither unloaded nor told apart.
    const CKrString baseName(QFileInfo(path).completeBaseName());
    CKrLegacyTextFile file;
    if (!group || !ui || !QFileInfo(path).isFile() || ui->GetGroup(baseName) || !file.Read(path))
        return false;
    // A group that already has a name keeps it.
    if (QString(group->GetName()).isEmpty())
        group->SetName(baseName);
    const QStringList& lines = file.Lines();
    // The main loop and readBlock move this same position, so the loop goes on after the block
    // that was just read.
    int next = 0;
    CKrUIToolbarItem* toolbar = nullptr;
    const auto startsWith = [](const QString& line, const char* word) {
        return line.startsWith(QLatin1String(word), Qt::CaseInsensitive);
    };
    // The lines of a block up to its "END" (any line beginning with "E").
    const auto readBlock = [&](const auto& handle) {
        // The end of the file ends a block too.
        while (next < lines.size()) {
            const QString line = lines.at(next++).trimmed();
            if (line.isEmpty())
                continue;
            if (line.at(0) == QLatin1Char('E') || line.at(0) == QLatin1Char('e'))
                return;
            handle(line);
        }
    };
    // Fills a button from the text after its keyword. ="Line", {Draws a line} []^C^C_LINE gives
    // the field Line, the help Draws a line and the macro ^C^C_LINE. For a text button the field
    // is the name; for a bitmap button it is the icon, and the help supplies the name. Without a
    // "=" the item stays as created.
    const auto readButton = [&](CKrUIToolbarItem* item, QString rest, bool text, const CKrString& palette) {
        if (!rest.contains(QLatin1Char('=')))
            return;
        rest = rest.remove(QLatin1Char('=')).trimmed();
        QString field = rest.section(QLatin1Char(','), 0, 0);
        if (text)
            field.remove(QLatin1Char('"'));
        field = field.trimmed();
        const QStringList help =
            rest.contains(QLatin1Char('{')) ? between(rest, QLatin1Char('{'), QLatin1Char('}')).split(QLatin1Char('|'))
                                             : QStringList();
        const QString firstHelp = help.isEmpty() ? QString() : help.first();
        QString macro = macroAfterBracket(rest).trimmed();
        if (!macro.isEmpty()) {
            macro.replace(QLatin1String("^^"), QLatin1String("^C^C"));
            // Buttons with the same macro share a definition, which keeps the name, description
            // and icon that the first of them gave it.
            CKrUIItemDefinition* definition = group->GetItemDefinitions()->FindByCommand(CKrString(macro));
            if (!definition) {
                definition = newGroupDefinition(
                    ui, group, CKrString(QStringLiteral("ID_MNP_") + palette + QLatin1Char('_') + withoutCancels(macro)));
                definition->SetName(CKrString(text ? field : firstHelp));
                definition->SetCommand(CKrString(macro));
                if (!firstHelp.isEmpty())
                    definition->SetDescription(CKrString(firstHelp));
                if (!text)
                    definition->SetLightIcon(CKrString(field), CKrString());
                if (!group->GetItemDefinitions()->Add(definition)) {
                    ui->DeleteItemDefinition(definition);
                    definition = nullptr;
                }
            }
            item->SetDefinition(definition);
        }
        if (text || !firstHelp.isEmpty())
            item->SetName(CKrString(text ? field : firstHelp));
    };

    while (next < lines.size()) {
        const QString line = lines.at(next++).trimmed();
        if (startsWith(line, "SETTINGS")) {
            // A UID of its own from the start: the workspace and the main
            // window know the palette's toolbar by it (an item without name
            // or command would pass for a separator and get none).
            toolbar = ui->CreateToolbarItem(CKrUIToolbarItem::kButton, ui->CreateUID());
            // After a refusal there is no toolbar, but the following blocks are still read so that
            // their lines are not taken for keywords of the main loop.
            if (!group->GetToolbars()->Add(toolbar)) {
                ui->DeleteToolbarItem(toolbar);
                toolbar = nullptr;
            }
            CKrUIToolbarItem* current = toolbar;
            readBlock([&](const QString& setting) {
                if (current && startsWith(setting, "CAPTION")) {
                    // Named before it is shown. A palette without a CAPTION line is not shown from
                    // here.
                    current->SetName(CKrString(between(setting, QLatin1Char('"'), QLatin1Char('"'))));
                    showToolbar(current, true);
                }
            });
        } else if (startsWith(line, "BUTTONS")) {
            // Buttons before any palette have no toolbar to go to.
            CKrUIToolbarItem* current = toolbar;
            // Read after the SETTINGS block has set the caption, because the name becomes part of
            // the ids of the button definitions.
            const CKrString palette = current ? current->GetName() : CKrString();
            readBlock([&](const QString& entry) {
                const bool bitmap = startsWith(entry, "BITMAPBUTTON");
                if (!current || (!bitmap && !startsWith(entry, "TEXTBUTTON")))
                    return;
                CKrUIToolbarItem* item = ui->CreateToolbarItem(CKrUIToolbarItem::kButton, CKrString());
                // 12 and 10 are the lengths of BITMAPBUTTON and TEXTBUTTON.
                readButton(item, entry.mid(bitmap ? 12 : 10).trimmed(), !bitmap, palette);
                if (!current->GetItems()->Add(item))
                    ui->DeleteToolbarItem(item);
            });
        }
    }
    return true;
}

// Passes the name of the locale's codec to CKrUtils as the legacy code page. The page set before
// stays when the locale is C or its codec is Unicode or merely called System, a name that
// identifies no code page.
void KrUIApplyUserLegacyCodePage()
{
    const QTextCodec* locale = QTextCodec::codecForLocale();
    if (!locale)
        return;
    const QByteArray name = locale->name();
    // The C locale names no code page of the user's.
    if (QLocale().language() == QLocale::C)
        return;
    if (locale->mibEnum() == 106 || name.compare("System", Qt::CaseInsensitive) == 0 ||
        locale->mibEnum() == 1014 || locale->mibEnum() == 1013 || locale->mibEnum() == 1015)
        return; // UTF-8 and the UTF-16 forms are no legacy code pages
    CKrUtils::SetLegacyCodePage(CKrString(QString::fromLatin1(name)));
}
