/*
 * Reads a customization group from native XML, CUI, packed CUIX or legacy menu files, and writes
 * it back as XML. LoadFile chooses the path by suffix; XML goes through LoadXMLFile, ReadXML and
 * ReadSection, CUI content through ImportCUIElement, and an imported group is then saved as XML
 * beside its source. In both of those paths the definitions are read before the items that refer
 * to them. Reading code leaves a reason in m_loadProblem, which LoadFile shows once at the end.
 * m_unsavedPath ties loading to saving, as it bars a save over a broken file. SaveOverrides and
 * LoadOverrides carry only the differences from a base group.
 */
#include "KrUIGroupImpl.h"
#include "KrFileSystem.h"
#include "KrPathMacros.h"
#include "KrProductData.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include "KrUIOverrides.h"
#include "KrToolBars.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include "KrXmlWarning.h"
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcGroup, "velmc.uimodel.group")

// The suffix of a resource library with the icons of a customization file
// (a Qt binary resource here).
const QLatin1String kResourceLibrarySuffix(".rcc");

QString samePath(const QString& path)
{
    // Absolute and cleaned, so "ui/../a.xml" and "a.xml" compare equal when both mean the same
    // place. Symbolic links are not followed and case is kept.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether the folder lies in the per-user data folder (made when missing).
bool inUserDataFolder(const QString& folder)
{
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(GetKrUserDataPath(0, false, true)));
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // The "/" added to the root keeps out neighbours that merely begin alike: with root "/u/data",
    // "/u/data/ui" is inside and "/u/data2" is not. An empty root has to be ruled out first, since
    // otherwise any path starting with "/" would count as inside.
    return !root.isEmpty() && (clean == root || clean.startsWith(root + QLatin1Char('/')));
}

// The file beside `path` with its complete base name and the suffix.
QString companion(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    // Only the last suffix is replaced: "acad.v2.xml" with ".bak" gives "acad.v2.bak" in the same
    // folder.
    return QDir(info.path()).filePath(info.completeBaseName() + suffix);
}

// How many levels the "menu" elements below a menus section nest (its own
// "menu" children are level 1); no deeper than the reader let the file be.
int menuElementDepth(const CKrXmlElement& section)
{
    int deepest = 0;
    // An explicit stack instead of recursion, so that a deeply nested file costs heap and not call
    // stack. The section itself is level 0, so a "menu" inside a "menu" of the section gives 2.
    std::vector<std::pair<const CKrXmlElement*, int>> pending{{&section, 0}};
    while (!pending.empty()) {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        for (const CKrXmlElement* child : element->childElements(QStringLiteral("menu")))
            pending.emplace_back(child, level + 1);
    }
    return deepest;
}

// The most elements of the name on one path below `from` (anywhere, one
// inside the other).
int nestingOf(const CKrXmlElement& from, const QString& name, Qt::CaseSensitivity sensitivity)
{
    int deepest = 0;
    std::vector<std::pair<const CKrXmlElement*, int>> pending{{&from, 0}};
    while (!pending.empty()) {
        const auto [element, count] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, count);
        // All children are followed, but the count grows only at those with the name, so panel >
        // other > panel yields 2. The starting element itself is not counted.
        for (const CKrXmlElement* child : element->childElements())
            pending.emplace_back(child, count + (child->tagName().compare(name, sensitivity) == 0 ? 1 : 0));
    }
    return deepest;
}
} // namespace

QString KrUIMenusTooDeepText()
{
    // Worded as the end of a sentence, without capital or full stop, because LoadFile puts it
    // after "was not loaded:" and adds the stop itself.
    return QCoreApplication::translate("CKrUIGroupImpl", "its menus are nested deeper than %1 levels")
        .arg(kKrUIMaxMenuDepth);
}

QString KrUIRibbonTooDeepText()
{
    return QCoreApplication::translate("CKrUIGroupImpl", "its ribbon panels are nested deeper than %1 levels")
        .arg(kKrUIMaxRibbonNesting);
}

// ---------------------------------------------------------------------------
// Group

QString CKrUIGroupImpl::SectionName(Section section)
{
    // Indexed by the Section value, so the order here must be that of the enumeration. ReadXML and
    // WriteXML both take the element names from this table; a changed name would leave that
    // section of existing files unread.
    static const char* const names[kSectionCount] = {
        "menus",          "toolbars",          "ribbon_tab_selectors", "ribbon",
        "context_menus",  "double_click_actions", "shortcut_keys",     "mouse_clicks",
        "mouse_shift_clicks", "mouse_ctrl_clicks", "mouse_ctrl_shift_clicks", "tablet_menus",
        "tablet_clicks",  "tablet_shift_clicks", "tablet_ctrl_clicks", "tablet_ctrl_shift_clicks",
        "temp_override_keys", "imagemenus",    "middle_button_double_click_action", "definitions"};
    return section >= 0 && section < kSectionCount ? QString::fromLatin1(names[section]) : QString();
}

CKrUIGroupImpl::CKrUIGroupImpl(const CKrString& name, const CKrString& fileName)
    : m_name(name), m_fileName(fileName), m_sourcePath(fileName)
{
    // A fresh id, good until a file is read: ReadXML without merge replaces it with the id stored
    // in the file.
    m_id = KrUICreateUID();
    m_definitions.SetGroup(this);
    m_menus.SetGroup(this);
    m_menus.SetGroupOwned(true);
    m_toolbars.SetGroup(this);
    m_toolbars.SetGroupOwned(true);
    // The lists get this group as their argument, so they are made in the constructor body, once
    // the other members exist.
    MakeRibbonLists();
    m_ribbonHelpMenuItems.SetGroup(this);
    m_contextMenus.SetGroup(this);
    m_accelerators.SetGroup(this);
    m_doubleClickActions.SetGroup(this);
    m_tabletMenus.SetGroup(this);
    m_imageMenus.SetGroup(this);
    for (CKrUIButtonsCollectionImpl& buttons : m_buttons)
        buttons.SetGroup(this);
    m_tempOverrideKeys.SetGroup(this);
}

// Starts with neither name nor file; LoadFile sets the source path, and the name comes from what
// is read or imported.
CKrUIGroupImpl::CKrUIGroupImpl()
{
    m_id = KrUICreateUID();
    m_definitions.SetGroup(this);
    m_menus.SetGroup(this);
    m_menus.SetGroupOwned(true);
    m_toolbars.SetGroup(this);
    m_toolbars.SetGroupOwned(true);
    m_contextMenus.SetGroup(this);
    m_contextMenus.SetGroupOwned(true);
    m_accelerators.SetGroup(this);
    m_doubleClickActions.SetGroup(this);
    m_tabletMenus.SetGroup(this);
    m_imageMenus.SetGroup(this);
    for (CKrUIButtonsCollectionImpl& buttons : m_buttons)
        buttons.SetGroup(this);
    m_tempOverrideKeys.SetGroup(this);
    // A tab finds its panels in its group.
    MakeRibbonLists();
}

void CKrUIGroupImpl::MakeRibbonLists()
{
    CKrUI* ui = KrUIManager();
    // The UI manager supplies the ribbon lists when there is one. Without a manager, or when it
    // returns null, the interim lists step in, so m_ribbon is set after either constructor and the
    // rest of the class uses it without a null test.
    m_ribbon.reset(ui ? ui->CreateRibbonLists(this) : nullptr);
    if (!m_ribbon)
        m_ribbon = std::make_unique<CKrUIInterimRibbonLists>(this);
}

CKrUIGroupImpl::~CKrUIGroupImpl()
{
    // The items go before the definitions they refer to (the members are
    // destroyed in reverse order, the definitions last); the middle-button
    // action lets go of its definition first, so that the definition is no
    // longer in use when its collection deletes it.
    KrUISetDefinitionReference(m_middleButtonAction, nullptr);
}

void CKrUIGroupImpl::SetMiddleButtonDoubleClickAction(CKrUIItemDefinition* definition)
{
    // The reference goes through the helper instead of a plain assignment so that the old
    // definition is let go and the new one counted as used. Null just lets go, which is what the
    // destructor relies on.
    KrUISetDefinitionReference(m_middleButtonAction, definition);
}

bool CKrUIGroupImpl::Rename(const CKrString& name)
{
    if (CKrUI* ui = KrUIManager()) {
        CKrUIGroup* other = ui->GetGroup(name);
        // Renaming a group to the name it already has is allowed; only a different group under
        // that name blocks it. Without a UI manager there is nothing to clash with and the name is
        // simply taken.
        if (other && other != this)
            return false;
        // The manager's key changes while m_name still holds the old name, and both change only
        // after the clash test, so a refused rename leaves everything as it was.
        ui->RenameGroupKey(this, name);
    }
    m_name = name;
    return true;
}

void CKrUIGroupImpl::AddPartialFile(const CKrString& fileName)
{
    if (!m_partialFiles.contains(fileName))
        m_partialFiles.append(fileName);
}

void CKrUIGroupImpl::RemovePartialFile(const CKrString& fileName)
{
    m_partialFiles.remove(fileName);
}

void CKrUIGroupImpl::SetMenuAlias(const CKrString& alias, CKrUIMenuItem* menu)
{
    // The group does not own the menu, so the pointer is stored with a weak life token that tells
    // whether it may still be used. A null menu gets an empty token, which counts as expired, so
    // setting null has the effect of taking the alias away. Setting an alias again replaces its
    // entry.
    m_aliases[alias] = AliasEntry{menu, menu ? KrUIMenuItemImpl(menu)->GetLifeToken() : std::weak_ptr<void>()};
}

CKrUIMenuItem* CKrUIGroupImpl::FindMenuByAlias(const CKrString& alias) const
{
    // A qualified alias is cut after its last dot: "MAIN.POP3" is looked up as "POP3". The part
    // before the dot is dropped without being compared with this group's name.
    const int dot = alias.lastIndexOf(QLatin1Char('.'));
    const auto found = m_aliases.find(dot >= 0 ? CKrString(alias.mid(dot + 1)) : alias);
    // The token is tested before the stored pointer is handed out; without this, an alias could
    // yield a menu that no longer exists.
    if (found == m_aliases.end() || found->second.life.expired())
        return nullptr;
    return found->second.item;
}

CKrUIRibbonHelpMenuItem* CKrUIGroupImpl::CreateHelpMenuItem(const CKrString& commandId)
{
    CKrUI* ui = KrUIManager();
    CKrUIItemDefinition* definition = nullptr;
    // An empty command id leaves the definition null, which FillDefaultHelpMenu uses for some of
    // its entries. Without a UI manager only this group's own definitions are searched.
    if (!commandId.isEmpty())
        definition = ui ? ui->GetItemDefinition(CKrString(), commandId) : m_definitions.Find(commandId);
    CKrUIRibbonHelpMenuItem* item =
        ui ? ui->CreateRibbonHelpMenuItem(ui->CreateUID()) : NewKrUIRibbonHelpMenuItem(KrUICreateUID());
    item->SetDefinition(definition);
    return item;
}

CKrUIButtonsCollection* CKrUIGroupImpl::GetButtons(ButtonSet set)
{
    // Null for a value outside the button sets, so callers passing a computed set have to test the
    // result.
    return set >= 0 && set < kButtonSetCount ? &m_buttons[set] : nullptr;
}

void CKrUIGroupImpl::FillDefaultHelpMenu()
{
    // With this debug flag set the help menu stays as it is, so no default entries appear in plain
    // mode.
    if (KrUIDebugMode() & kKrDebugModePlainUI)
        return;
    // The order is the order in the menu. The empty ids, fifth and eighth of the nine, give items
    // without a definition.
    static const char* const ids[] = {"ID_HELP", "ID_ONLINEHELP", "ID_LISP_REFERENCE", "ID_REPORTBUG", "",
                                      "ID_HOLVANESTORE", "ID_RIBANTO_ONLINE_STORE", "", "ID_ABOUT"};
    for (const char* id : ids)
        m_ribbonHelpMenuItems.Add(CreateHelpMenuItem(CKrString(QString::fromLatin1(id))));
}

// ---------------------------------------------------------------------------
// Loading

bool CKrUIGroupImpl::LoadFile(const CKrString& pathIn, const CKrString& overrideListPath)
{
    // The notes of an earlier load are dropped first; NoteLoadProblem keeps the first reason it
    // gets, so an old one would otherwise hide the new.
    m_loadProblem.clear();
    m_fileRead = false;
    // The name is matched without regard to case, so a path written with other capitals still
    // finds its file on a case-sensitive file system. From here on the found spelling is used.
    const QString path = KrFindPathIgnoringCase(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    m_sourcePath = path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const bool xml = suffix == QLatin1String("xml");
    // An import takes on the name of the XML file it will be saved to before anything is read:
    // "ui/acad.cui" becomes "ui/acad.xml". baseName() stops at the first dot, so "acad.v2.cui"
    // also maps to "acad.xml". For an XML file only m_sourcePath follows the path; m_fileName
    // stays.
    if (!xml)
        m_fileName = m_sourcePath =
            QDir::toNativeSeparators(QDir(info.path()).filePath(info.baseName() + QLatin1String(".xml")));

    bool result = false;
    if (suffix == QLatin1String("cui")) {
        m_definitions.SetResourceLibrary(FindResourceLibrary(path));
        result = ImportCUIFile(path, QString());
    } else if (xml) {
        m_definitions.SetResourceLibrary(FindResourceLibrary(path));
        // m_fileRead is set by the base file alone. If an overlay then fails, LoadFile returns
        // false although m_fileRead stays true. Overlays are tried only when the base file was
        // read and an index path was given.
        result = m_fileRead = LoadXMLFile(path, false);
        if (result && !overrideListPath.isEmpty())
            result = LoadOverlayFiles(overrideListPath);
    } else if (suffix == QLatin1String("mnu") || suffix == QLatin1String("mns") ||
               suffix == QLatin1String("mnp") || suffix == QLatin1String("mni")) {
        if (suffix != QLatin1String("mnp") && suffix != QLatin1String("mni"))
            m_definitions.SetResourceLibrary(FindResourceLibrary(path));
        // The group converted before is the one in use (with the edits saved
        // to it) until the legacy file is newer; the former conversion then
        // stays as a backup.
        const QFileInfo converted(m_sourcePath);
        // Equal times count as up to date, so a conversion stamped with the same time as its
        // source is used and not made again.
        if (converted.isFile() && converted.lastModified() >= info.lastModified()) {
            const bool read = LoadXMLFile(m_sourcePath, false);
            // A conversion written without a group name (as palettes once
            // were) is known by the file's name, as a new import is.
            if (read && m_name.isEmpty() && suffix == QLatin1String("mnp"))
                m_name = CKrString(info.completeBaseName());
            return read;
        }
        CKrUI* ui = KrUIManager();
        // The UI manager does the conversion of legacy menus, so without one this branch fails.
        result = ui && ui->ImportLegacyMenuFile(this, CKrString(path));
        // The import has so far filled only this group; the former XML file is replaced by
        // SaveXMLFile below. The backup must therefore be taken here, between the two: "acad.xml"
        // is copied to "acad.bak". The old backup is removed first because QFile::copy does not
        // overwrite.
        if (result && converted.isFile()) {
            const QString backup = companion(m_sourcePath, QStringLiteral(".bak"));
            QFile::remove(backup);
            if (!QFile::copy(m_sourcePath, backup))
                qCWarning(lcGroup).noquote() << "No backup of" << m_sourcePath << "could be kept";
        }
    } else if (suffix == QLatin1String("cuix")) {
        // In plain mode the archive is not opened at all and the load ends as false, just as for a
        // suffix that no branch knows.
        if (!(KrUIDebugMode() & kKrDebugModePlainUI)) {
            m_definitions.SetResourceLibrary(FindResourceLibrary(path));
            result = ImportCUIX(path);
        }
    }

    // An imported group is kept as XML beside its source; nothing is written
    // when the import failed, so that an existing file of that name stays.
    if (!xml && result && !SaveXMLFile(m_sourcePath))
        qCWarning(lcGroup).noquote() << "The group imported from" << path << "could not be saved to" << m_sourcePath;
    // For an imported file this follows the import and not the save: a group that could not be
    // written beside its source is still in use, and only the log tells of it.
    if (!xml)
        m_fileRead = result;
    // Only noted reasons are shown here. An XML parse error or a refused archive has already given
    // its own warning and notes nothing, so the user is not told the same thing twice.
    if (!result && !m_loadProblem.isEmpty()) {
        qCWarning(lcGroup).noquote() << "The customization file" << path << "was refused:" << m_loadProblem;
        KrUIShowWarning(QCoreApplication::translate("CKrUIGroupImpl", "The customization file %1 was not loaded: %2.")
                            .arg(QDir::toNativeSeparators(path), QString(m_loadProblem)));
    }
    return result;
}

void CKrUIGroupImpl::NoteLoadProblem(const QString& reason)
{
    // The first reason is kept because later ones may only follow from it.
    if (m_loadProblem.isEmpty())
        m_loadProblem = CKrString(reason);
}

// ---------------------------------------------------------------------------
// Overlay files

OdArray<CKrString> FindApplicationOverrideFiles(const CKrString& indexPath, const CKrString& productVersion,
                                                const CKrString& languageFolder)
{
    OdArray<CKrString> files;
    // A missing or unreadable index is no error: the result is an empty list, and LoadOverlayFiles
    // then leaves the group as it was read.
    if (indexPath.isEmpty() || !QFileInfo::exists(indexPath))
        return files;
    CKrXmlDocument document;
    bool untrusted = false;
    if (!KrUIReadMachineXml(indexPath, document, nullptr, &untrusted))
        return files;
    const QString index = QStringLiteral("applicationoverrides");
    // The index element may be the root itself or lie anywhere below it.
    const CKrXmlElement* root =
        document.root->tagName() == index ? document.root.get() : document.root->firstDescendant(index);
    if (!root)
        return files;
    // The language is the translator folder's own name: "de" is not every
    // folder whose path happens to hold those letters.
    const QString language = QFileInfo(QDir::cleanPath(languageFolder)).fileName();
    const auto matches = [](const QString& value, const QString& wanted) {
        // "*" fits everything, anything else must be equal apart from case: name="DE" fits the
        // folder ".../de", while name="d" does not.
        return value == QLatin1String("*") || value.compare(wanted, Qt::CaseInsensitive) == 0;
    };
    // Each fitting version adds its files, in document order, so a build="*" entry and one for the
    // exact version both take effect. The order matters, because LoadOverlayFiles lays the later
    // files over the earlier ones.
    for (const CKrXmlElement* version : root->descendants(QStringLiteral("version"))) {
        if (!matches(version->attribute(QStringLiteral("build")), productVersion))
            continue;
        for (const CKrXmlElement* entry : version->childElements()) {
            const QString name = entry->attribute(QStringLiteral("name"));
            // The empty name has to be refused on its own: with an empty language folder the
            // comparison would otherwise accept it as equal.
            if (entry->tagName().compare(QLatin1String("language"), Qt::CaseInsensitive) != 0 || name.isEmpty() ||
                !matches(name, language))
                continue;
            for (const CKrXmlElement* setting : entry->childElements()) {
                if (setting->tagName().compare(QLatin1String("setting"), Qt::CaseInsensitive) != 0 ||
                    setting->attribute(QStringLiteral("type")).compare(QLatin1String("QString"),
                                                                       Qt::CaseInsensitive) != 0)
                    continue;
                const QString value = QDir::toNativeSeparators(setting->attribute(QStringLiteral("value")));
                // A setting that names no existing file is dropped here, so one stale entry does
                // not make the whole load fail. A relative value is looked up from the current
                // directory.
                if (!value.isEmpty() && QFileInfo(value).isFile())
                    files.append(CKrString(value));
            }
        }
    }
    return files;
}

bool CKrUIGroupImpl::LoadOverlayFiles(const CKrString& indexPath)
{
    // The overlays go on one after the other, each merged into the result of those before it.
    for (const CKrString& overlay :
         FindApplicationOverrideFiles(indexPath, KrUIProductVersion(), GetTranslatorFolder())) {
        CKrXmlDocument document;
        CKrXmlError error;
        bool untrusted = false;
        if (!KrUIReadMachineXml(overlay, document, &error, &untrusted)) {
            // A file flagged this way is passed over and the loading goes on, whereas one that
            // cannot be parsed brings a warning and ends the load.
            if (untrusted)
                continue;
            KrUIShowWarning(KrUIXmlErrorText(error, overlay));
            return false;
        }
        // Merging keeps the group's id and the items it has. What an overlay changed before it
        // failed is not taken back; the false result tells the caller that the group is
        // incomplete.
        const bool read = ReadXML(*document.root, true);
        qCInfo(lcGroup).noquote() << "Overlay file" << overlay << (read ? "applied to" : "partly applied to")
                                  << m_sourcePath;
        if (!read)
            return false;
    }
    return true;
}

bool CKrUIGroupImpl::ImportCUIFile(const CKrString& path, const QString& resourceText)
{
    CKrXmlDocument document;
    if (!KrReadXmlFile(path, document))
        return false;
    return ImportCUIElement(*document.root, resourceText);
}

namespace {

// Stands in for an element that was not found. It is handed out by reference, so it must outlive
// the calls, and it spares ImportMenuRoot a null test for each root it looks up.
const CKrXmlElement kNoCuiElement;

// The element itself when it has that name, else its first descendant of
// that name; an empty element when there is none, which imports nothing.
const CKrXmlElement& cuiSelfOrDescendant(const CKrXmlElement& element, const QString& name)
{
    if (element.tagName() == name)
        return element;
    const CKrXmlElement* found = element.firstDescendant(name);
    return found ? *found : kNoCuiElement;
}

const CKrXmlElement& cuiDescendant(const CKrXmlElement& element, const QString& name)
{
    // Looks strictly below the element, unlike cuiSelfOrDescendant, so an element that itself has
    // the name is not returned.
    const CKrXmlElement* found = element.firstDescendant(name);
    return found ? *found : kNoCuiElement;
}

} // namespace

// resourceText goes through to the definitions: empty for a single CUI file, "./acad_Resources"
// for the package "acad.cuix". ImportCUIX calls this once for each CUI file of a package, so of
// several named menu groups the last one gives the name; without a named one the group keeps its
// name.
bool CKrUIGroupImpl::ImportCUIElement(const CKrXmlElement& element, const QString& resourceText)
{
    const QString menuGroup = QStringLiteral("MenuGroup");
    const QString nameAttribute = QStringLiteral("Name");
    if (element.tagName() == menuGroup && element.hasAttribute(nameAttribute)) {
        m_name = CKrString(element.attribute(nameAttribute));
    } else if (const CKrXmlElement* group = element.firstDescendant(menuGroup);
               group && group->hasAttribute(nameAttribute)) {
        m_name = CKrString(group->attribute(nameAttribute));
    }

    // The macros come first because the items imported below look up their definitions by macro id
    // in this group.
    for (const CKrXmlElement* macros : element.descendants(QStringLiteral("MacroGroup")))
        m_definitions.ImportCUI(*macros, resourceText);

    bool result = true;
    const std::vector<CKrXmlElement*> menuRoots = element.descendants(QStringLiteral("MenuRoot"));
    // Without any "MenuRoot" the element itself is tried. That is why ImportMenuRoot looks for the
    // pop-up menus and toolbars on the element as well as below it: the root of such a file may be
    // the "PopMenuRoot" itself.
    if (menuRoots.empty())
        result = ImportMenuRoot(element);
    // The call stands left of "&&" so that each menu root is imported even after an earlier one
    // failed.
    for (const CKrXmlElement* menuRoot : menuRoots)
        result = ImportMenuRoot(*menuRoot) && result;

    // Tested before the ribbon is read, so a ribbon nested too deep adds nothing. The menus and
    // toolbars are already in the group by then; the false result keeps LoadFile from saving that
    // half.
    if (nestingOf(element, QStringLiteral("RibbonRowPanel"), Qt::CaseInsensitive) > kKrUIMaxRibbonNesting) {
        NoteLoadProblem(KrUIRibbonTooDeepText());
        return false;
    }
    m_ribbon->ImportCUI(element);
    return result;
}

bool CKrUIGroupImpl::ImportMenuRoot(const CKrXmlElement& menuRoot)
{
    // Only the pop-up menus decide the result. The other parts take what they find, and a missing
    // root gives them the empty element.
    m_accelerators.ImportCUI(cuiDescendant(menuRoot, QStringLiteral("AcceleratorRoot")), this);
    m_tempOverrideKeys.ImportCUI(cuiDescendant(menuRoot, QStringLiteral("OverrideRoot")), this);
    // The first four button groups are the plain, Shift, Ctrl and Ctrl+Shift
    // clicks, of the mouse and then of the tablet.
    const std::pair<const char*, ButtonSet> buttonRoots[] = {{"MouseButtonRoot", kButtonsMouse},
                                                             {"DigitizerButtonRoot", kButtonsTablet}};
    for (const auto& [rootName, first] : buttonRoots) {
        // The place of a "ButtonGroup" decides its set: the third one under "MouseButtonRoot" goes
        // to kButtonsMouse + 2, the Ctrl clicks. The four sets must therefore lie side by side in
        // the enumeration. Groups after the fourth are ignored, and sets without a group stay as
        // they are.
        const std::vector<CKrXmlElement*> groups =
            cuiDescendant(menuRoot, QString::fromLatin1(rootName)).descendants(QStringLiteral("ButtonGroup"));
        for (int i = 0; i < 4 && i < int(groups.size()); ++i)
            m_buttons[first + i].ImportCUI(*groups[size_t(i)], this);
    }
    // The result is kept until the end, so toolbars, tablet menus and double-click actions are
    // imported even when the menus were refused.
    const bool menus = ImportPopMenus(cuiSelfOrDescendant(menuRoot, QStringLiteral("PopMenuRoot")));
    ImportToolbars(cuiSelfOrDescendant(menuRoot, QStringLiteral("ToolbarRoot")));
    m_tabletMenus.ImportCUI(cuiDescendant(menuRoot, QStringLiteral("TabletMenuRoot")), this);
    m_doubleClickActions.ImportCUI(cuiDescendant(menuRoot, QStringLiteral("DoubleClickRoot")), this);
    return menus;
}

namespace {
// Whether the alias names a context menu: "POP" and a number from 501 to 511.
bool cuiIsContextMenuAlias(const QString& alias)
{
    // A bare "POP" is turned away here, as the digit test below would find nothing to object to.
    // The comparison minds case, so "pop501" is no context menu.
    if (!alias.startsWith(QLatin1String("POP")) || alias.size() == 3)
        return false;
    // Each character is tested because toInt() alone would also accept a sign, as in "POP+501".
    for (int i = 3; i < alias.size(); ++i)
        if (alias[i] < QLatin1Char('0') || alias[i] > QLatin1Char('9'))
            return false;
    // Leading zeros do no harm: "POP0505" gives 505 and is accepted. A number too large for int
    // converts to 0 and so falls outside the range.
    const int number = alias.midRef(3).toInt();
    return number >= 501 && number <= 511;
}
} // namespace

bool CKrUIGroupImpl::ImportPopMenus(const CKrXmlElement& popMenuRoot)
{
    // Pop-up menus without alias are reached only through the references
    // of the others.
    CKrUIMenuItemCollectionImpl unaliased;
    for (const CKrXmlElement* element : popMenuRoot.childElements(QStringLiteral("PopMenu"))) {
        CKrUIMenuItemImpl* popup = KrUIMenuItemImpl(KrUICreateMenuItem(0, CKrString(), CKrString(), CKrString()));
        popup->ImportCUI(*element, this);
        // The aliases are known only once the element is imported, so the target list is chosen
        // afterwards. One context menu alias is enough: a menu with "POP3" and "POP505" goes to
        // the context menus.
        const OdArray<CKrString>& aliases = popup->GetAliases();
        CKrUIMenuItemCollectionImpl* target = &m_menus;
        if (aliases.isEmpty())
            target = &unaliased;
        else if (std::any_of(aliases.begin(), aliases.end(), [](const CKrString& a) { return cuiIsContextMenuAlias(a); }))
            target = &m_contextMenus;
        // A list that does not take the popup leaves it with this method, which has to delete it.
        if (!target->Add(popup))
            KrUIDeleteMenuItem(popup);
    }
    // Menus that refer to one another deeper than menus nest are refused.
    for (CKrUIMenuItemCollectionImpl* list : {&m_contextMenus, &m_menus}) {
        // References are resolved only after all popups are in their lists, so a menu may refer to
        // one that comes later in the file. The loop runs over its own copy of the list.
        const OdArray<CKrUIMenuItemImpl*> popups = list->Items();
        for (CKrUIMenuItemImpl* popup : popups)
            if (!popup->ResolveMenuRefs(unaliased, 1)) {
                // Ends at the first menu that nests too deep. The menus already added stay in the
                // group, and the import as a whole fails.
                NoteLoadProblem(KrUIMenusTooDeepText());
                return false;
            }
    }
    return true;
}

void CKrUIGroupImpl::ImportToolbars(const CKrXmlElement& toolbarRoot)
{
    for (const CKrXmlElement* element : toolbarRoot.childElements(QStringLiteral("Toolbar"))) {
        CKrUIToolbarItemImpl* toolbar =
            KrUIToolbarItemImpl(KrUICreateToolbarItem(CKrUIToolbarItem::kButton, CKrString()));
        toolbar->ImportCUI(*element, this);
        // Only the value "hide", in any case, turns the default off; without the attribute the
        // toolbar keeps what ImportCUI gave it.
        if (element->attribute(QStringLiteral("ToolbarVisible")).compare(QLatin1String("hide"), Qt::CaseInsensitive) == 0)
            toolbar->SetOnByDefault(false);
        // As with the pop-up menus, a toolbar the list refuses still belongs to this method and is
        // deleted.
        if (!m_toolbars.Add(toolbar))
            KrUIDeleteToolbarItem(toolbar);
    }
    // Flyouts name their toolbar by alias; of two toolbars with one alias the
    // later one wins.
    std::map<CKrString, CKrString> byAlias;
    // The map is filled from all toolbars before any flyout is looked at, so a flyout may name a
    // toolbar that follows its own in the file.
    for (CKrUIToolbarItem* toolbar : m_toolbars.Items())
        for (const CKrString& alias : toolbar->GetAliases())
            byAlias[alias] = toolbar->GetUID();
    CKrToolBars* toolBars = krToolBars();
    for (CKrUIToolbarItem* toolbar : m_toolbars.Items()) {
        CKrUIToolbarItemCollection* items = toolbar->GetItems();
        for (unsigned i = 0; i < items->GetCount(); ++i) {
            CKrUIToolbarItem* item = items->GetAt(i);
            if (item->GetType() == CKrUIToolbarItem::kFlyout) {
                // The flyout target holds an alias until here and is replaced by the UID of the
                // toolbar with that alias. An alias that no toolbar has is left standing.
                const auto found = byAlias.find(item->GetFlyoutTarget());
                if (found != byAlias.end())
                    item->SetFlyoutTarget(found->second);
            }
            if (!toolbar->IsOnByDefault() && toolBars)
                toolBars->SetToolBarVisible(toolbar, false);
        }
    }
}

bool CKrUIGroupImpl::LoadXMLFile(const CKrString& path, bool merge)
{
    QString current = path;
    // Two rounds at most: first the file asked for, then its ".original" companion. Only a file
    // that cannot be parsed leads to the second round; one that parses but is refused by ReadXML
    // ends the method with false.
    for (bool second = false;; second = true) {
        CKrXmlDocument document;
        CKrXmlError error;
        if (KrReadXmlFile(current, document, &error)) {
            // The file asked for is restored from its fallback copy (the
            // broken one was moved aside).
            if (second && !QFile::copy(current, path))
                qCWarning(lcGroup).noquote() << "The broken file" << path << "could not be restored from" << current;
            const bool result = ReadXML(*document.root, merge);
            const QFileInfo info(path);
            // Only the main file in the user's data folder gets these companions. They are made
            // from the installed default file and not from the one just read, and the ".original"
            // is what a later load falls back on.
            if (result && info.fileName() == KrMainUiFileName() && inUserDataFolder(info.absolutePath()))
                for (const char* suffix : {".bak", ".original"}) {
                    const QString copy = companion(path, QString::fromLatin1(suffix));
                    if (!QFileInfo::exists(copy))
                        CopyDefaultFile(CKrString(copy));
                }
            return result;
        }
        const QString text = KrUIXmlErrorText(error, current);
        // Asked before the file is moved aside, since afterwards it would look missing. It
        // separates a broken file, which must be protected, from one that was not there.
        const bool present = QFileInfo::exists(current);
        const QString aside = KrUIKeepFileAside(current);
        if (!second && present) {
            // An empty answer means the broken file still stands in its place. Its path is then
            // remembered, and SaveXMLFile refuses to write there.
            if (aside.isEmpty()) {
                // Its bytes are nowhere else: no save may go over them.
                m_unsavedPath = samePath(current);
                qCWarning(lcGroup).noquote() << "The broken file" << current << "could not be kept aside";
            } else {
                qCInfo(lcGroup).noquote() << "The broken file" << current << "is kept as" << aside;
            }
        }
        KrUIShowWarning(text);
        const QString fallback = companion(path, QStringLiteral(".original"));
        // Gives up after the second round, or when there is no fallback copy. The warning for the
        // file that failed has been shown by then.
        if (second || !QFileInfo::exists(fallback))
            return false;
        current = fallback;
    }
}

bool CKrUIGroupImpl::ReadSection(Section section, const CKrXmlElement* element, bool merge)
{
    // A null element means the file has no such section. Definitions, menus, tab selectors and
    // image menus treat this as success here; the remaining lists are handed the null and deal
    // with it themselves.
    switch (section) {
    case kDefinitions: return !element || m_definitions.ReadXML(*element, merge);
    case kMenus:
    case kContextMenus:
        if (!element)
            return true;
        // Checked before reading, so that a section nested too deep adds none of its menus.
        if (menuElementDepth(*element) > kKrUIMaxMenuDepth) {
            NoteLoadProblem(KrUIMenusTooDeepText());
            return false;
        }
        return (section == kMenus ? m_menus : m_contextMenus).ReadXML(*element, this, merge);
    case kToolbars: return m_toolbars.ReadXML(element, this, true, merge);
    case kRibbonTabSelectors: return !element || m_ribbon->ReadTabSelectors(*element, merge);
    case kRibbon:
        // The name is matched with case here, while the CUI import matches "RibbonRowPanel"
        // without.
        if (element && nestingOf(*element, QStringLiteral("ribbonrowpanel"), Qt::CaseSensitive) > kKrUIMaxRibbonNesting) {
            NoteLoadProblem(KrUIRibbonTooDeepText());
            return false;
        }
        return m_ribbon->ReadRibbon(element, merge);
    case kDoubleClickActions: return m_doubleClickActions.ReadXML(element, this, merge);
    case kShortcutKeys: return m_accelerators.ReadXML(element, this, merge);
    case kMouseClicks:
    case kMouseShiftClicks:
    case kMouseCtrlClicks:
    // The distance from the first click section is the distance within the button sets:
    // kMouseCtrlClicks is two after kMouseClicks and so reads into kButtonsMouse + 2. Both
    // enumerations must keep the same order of modifiers; the tablet sections below work alike.
    case kMouseCtrlShiftClicks: return m_buttons[kButtonsMouse + (section - kMouseClicks)].ReadXML(element, this, merge);
    case kTabletMenus: return m_tabletMenus.ReadXML(element, this, merge);
    case kTabletClicks:
    case kTabletShiftClicks:
    case kTabletCtrlClicks:
    case kTabletCtrlShiftClicks:
        return m_buttons[kButtonsTablet + (section - kTabletClicks)].ReadXML(element, this, merge);
    case kTempOverrideKeys: return m_tempOverrideKeys.ReadXML(element, this, merge);
    case kImageMenus:
        if (!merge)
            m_imageMenus.Clear(true);
        return !element || m_imageMenus.ReadXML(element, this, merge);
    // The middle-button action is a single reference and not a list; ReadXML sets it itself.
    case kMiddleButtonDoubleClickAction:
    case kSectionCount: break;
    }
    return true;
}

bool CKrUIGroupImpl::ReadXML(const CKrXmlElement& root, bool merge)
{
    // The partial files stand beside the group and not in it. They are appended on a merge too, so
    // an overlay can add to the list, and they are taken before the test for a group.
    if (const CKrXmlElement* list = root.firstDescendant(QStringLiteral("partial_file_list")))
        for (const CKrXmlElement* file : list->childElements(QStringLiteral("partial_file")))
            m_partialFiles.append(CKrString(file->attribute(QStringLiteral("file_name"))));

    const CKrXmlElement* group = root.firstDescendant(QStringLiteral("group"));
    // A first file without a group below its root holds nothing the group
    // takes: taken as an empty group, the next save would write that over
    // whatever the file holds.
    if (!group && !merge) {
        NoteLoadProblem(QCoreApplication::translate("CKrUIGroupImpl", "it holds no customization group"));
        return false;
    }
    if (!merge) {
        m_name = group ? group->attribute(QStringLiteral("name")) : QString();
        m_id = group ? group->attribute(QStringLiteral("id")) : QString();
    } else if (group && !group->attribute(QStringLiteral("name")).isEmpty()) {
        // A file read on top (an overlay) names the group only when it says
        // so, and never gives it another id: the workspaces find the group's
        // menus, toolbars and tabs by that id.
        m_name = group->attribute(QStringLiteral("name"));
    }
    // Finds a section at any depth below the group, whatever the order in the file, and gives null
    // when the group or the section is missing.
    const auto find = [group](Section section) {
        return group ? group->firstDescendant(SectionName(section)) : nullptr;
    };
    const auto read = [&](Section section) { return ReadSection(section, find(section), merge); };

    // Definitions lead because menus and toolbars refer to them. The "&&" chain stops at the first
    // section that fails, and the sections after it are not read.
    bool result = read(kDefinitions) && read(kMenus) && read(kToolbars);
    // The tab selectors are read only when the group holds exactly one such element; with none or
    // several they are left out and the result is not affected.
    if (result && group && group->descendants(SectionName(kRibbonTabSelectors)).size() == 1)
        result = read(kRibbonTabSelectors);
    if (result && find(kRibbon))
        result = read(kRibbon);
    for (Section section : {kContextMenus, kDoubleClickActions, kShortcutKeys, kMouseClicks, kMouseShiftClicks,
                            kMouseCtrlClicks, kMouseCtrlShiftClicks, kTabletMenus, kTabletClicks, kTabletShiftClicks,
                            kTabletCtrlClicks, kTabletCtrlShiftClicks, kTempOverrideKeys})
        result = result && read(section);

    const CKrXmlElement* middle = find(kMiddleButtonDoubleClickAction);
    // This comes after the definitions, since the id is looked up among them, and it runs even
    // when a section failed.
    SetMiddleButtonDoubleClickAction(
        m_definitions.Find(CKrString(middle ? middle->attribute(QStringLiteral("id")) : QString())));

    if (find(kImageMenus) && result)
        result = read(kImageMenus);
    return result;
}

// ---------------------------------------------------------------------------
// Writing

bool CKrUIGroupImpl::WriteXML(CKrXmlElement& root)
{
    CKrXmlElement& list = root.appendElement(QStringLiteral("partial_file_list"));
    for (const CKrString& file : m_partialFiles)
        list.appendElement(QStringLiteral("partial_file")).setAttribute(QStringLiteral("file_name"), file);

    CKrXmlElement& group = root.appendElement(QStringLiteral("group"));
    group.setAttribute(QStringLiteral("name"), m_name);
    group.setAttribute(QStringLiteral("id"), m_id);
    // Each section element is created before its list writes into it, so a list with nothing to
    // write still leaves its empty element in the file.
    const auto section = [&group](Section s) -> CKrXmlElement& { return group.appendElement(SectionName(s)); };
    m_menus.WriteXML(section(kMenus));
    m_toolbars.WriteXML(section(kToolbars), true);
    m_ribbon->WriteTabSelectors(section(kRibbonTabSelectors));
    m_ribbon->WriteRibbon(section(kRibbon));
    m_contextMenus.WriteXML(section(kContextMenus));
    m_doubleClickActions.WriteXML(section(kDoubleClickActions));
    m_accelerators.WriteXML(section(kShortcutKeys));
    // Counts through the sections and the button sets together: i = 3 writes the Ctrl+Shift
    // clicks. ReadSection uses the same offsets the other way round.
    for (int i = 0; i < 4; ++i)
        m_buttons[kButtonsMouse + i].WriteXML(section(Section(kMouseClicks + i)));
    m_tabletMenus.WriteXML(section(kTabletMenus));
    for (int i = 0; i < 4; ++i)
        m_buttons[kButtonsTablet + i].WriteXML(section(Section(kTabletClicks + i)));
    m_tempOverrideKeys.WriteXML(section(kTempOverrideKeys));
    m_imageMenus.WriteXML(section(kImageMenus));
    // The element is written without an action too, then with an empty id.
    section(kMiddleButtonDoubleClickAction)
        .setAttribute(QStringLiteral("id"), m_middleButtonAction ? m_middleButtonAction->GetId() : CKrString());
    // Written last although ReadXML needs them first; this works because the reader finds sections
    // by name and not by position. The definitions get the group element itself, not a section
    // made here.
    m_definitions.WriteXML(group);
    return true;
}

bool CKrUIGroupImpl::SaveXMLFile(const CKrString& path)
{
    // Both paths are normalized the same way, so another spelling of the path does not get round
    // the bar. Saving under a different path is still allowed.
    if (!m_unsavedPath.isEmpty() && samePath(path) == m_unsavedPath) {
        qCWarning(lcGroup).noquote() << "Not saved over" << path << ": the file did not load and is kept nowhere else";
        return false;
    }
    QString temporary = companion(path, QStringLiteral(".bak2"));
    // The temporary file must not be the target: "acad.xml" uses "acad.bak2", but a group saved to
    // "acad.bak2" itself would collide and uses "acad.bak2.bak2".
    if (samePath(temporary) == samePath(path))
        temporary = path + QLatin1String(".bak2");
    CKrXmlDocument document;
    document.leadingComments = GetXMLWarningComment().toVector();
    WriteXML(document.setRoot(QStringLiteral("ui")));
    QString error;
    // The whole document is built in memory before the disk is touched. A failed write is only
    // logged here, so the caller has to look at the result.
    if (!KrWriteFileReplacing(KrWriteXml(document, 4), path, temporary, &error)) {
        qCWarning(lcGroup).noquote() << "The group" << m_name << "was not saved:" << error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Difference files

namespace {
// LoadOverrides looks the list up under this name; SaveOverrides spells the same text out, so the
// two must be changed together.
const QString kPartialFileList = QStringLiteral("partial_file_list");

// The mouse sections of the difference file, in file order.
const char* const kOverrideButtonSections[] = {"mouse_clicks", "mouse_shift_clicks", "mouse_ctrl_clicks",
                                               "mouse_ctrl_shift_clicks"};
} // namespace

// Each list is compared with the same list of `base`, which has to be the group as it stands
// without the user's changes. Neither group is altered by this.
bool CKrUIGroupImpl::SaveOverrides(const CKrUIGroupImpl& base, const CKrString& path)
{
    CKrXmlDocument document;
    // LoadOverrides does not itself test the name of this root; it finds the sections below it by
    // their own names.
    CKrXmlElement& root = document.setRoot(QStringLiteral("ovverides"));
    const auto section = [&root](const char* name) -> CKrXmlElement& {
        return root.appendElement(QString::fromLatin1(name));
    };
    KrUIWriteStringListOverrides(section("partial_file_list"), m_partialFiles, base.m_partialFiles);
    m_definitions.WriteOverrides(section("definitions"), base.m_definitions);
    m_menus.WriteOverrides(section("menus"), base.m_menus);
    m_toolbars.WriteOverrides(section("toolbars"), base.m_toolbars, true);
    for (int i = 0; i < CKrUIRibbonLists::kOverlaySectionCount; ++i)
        m_ribbon->WriteOverrides(i, section(CKrUIRibbonLists::OverlaySectionName(i)), *base.m_ribbon);
    // The shortcut keys are called "accelerators" here but "shortcut_keys" in a group file, so
    // SectionName cannot be used for difference files.
    m_accelerators.WriteOverrides(section("accelerators"), base.m_accelerators);
    m_doubleClickActions.WriteOverrides(section("double_click_actions"), base.m_doubleClickActions);
    m_contextMenus.WriteOverrides(section("context_menus"), base.m_contextMenus);
    for (int i = 0; i < 4; ++i)
        m_buttons[kButtonsMouse + i].WriteOverrides(section(kOverrideButtonSections[i]),
                                                    base.m_buttons[kButtonsMouse + i]);
    m_tempOverrideKeys.WriteOverrides(section("temp_override_keys"), base.m_tempOverrideKeys);
    m_imageMenus.WriteOverrides(section("imagemenus"), base.m_imageMenus);

    return KrUIWriteDifferenceFile(document, path, lcGroup());
}

// Expects the base group to be loaded already, since the records only state what differs from it.
// False means the difference file could not be read, and the group is then unchanged. A section
// the file lacks leaves its list alone.
bool CKrUIGroupImpl::LoadOverrides(const CKrString& path)
{
    CKrXmlDocument document;
    if (!KrUIReadDifferenceFile(path, document))
        return false;
    const CKrXmlElement& root = *document.root;
    const auto section = [&root](const char* name) { return root.firstDescendant(QString::fromLatin1(name)); };

    if (CKrXmlElement* list = document.root->firstDescendant(kPartialFileList)) {
        // A bare file name that names no file here is one beside the
        // difference file.
        const QString folder = QFileInfo(path).absolutePath();
        for (CKrXmlElement* added : list->childElements(QStringLiteral("added"))) {
            QString value = QDir::toNativeSeparators(added->attribute(QStringLiteral("value")));
            // For a difference file in "/u/ui", the value "extra.xml" becomes "/u/ui/extra.xml",
            // unless a file of that name is found from the current directory. A value with a
            // separator in it stays as written. The record is changed in the document in memory,
            // before the list is applied.
            if (!QFileInfo::exists(value) && !value.contains(QDir::separator()))
                value = QDir::toNativeSeparators(folder + QLatin1Char('/') + value);
            added->setAttribute(QStringLiteral("value"), value);
        }
        KrUIApplyStringListOverrides(*list, m_partialFiles);
    }
    // Filled by the definitions' records and used only in the last step, so it has to live through
    // all the sections between.
    CKrUIItemDefinitionCollectionImpl::ReplacementMap replacements;
    if (const CKrXmlElement* records = section("definitions"))
        m_definitions.ApplyOverrides(*records, replacements);
    if (const CKrXmlElement* records = section("menus"))
        m_menus.ApplyOverrides(*records);
    if (const CKrXmlElement* records = section("toolbars"))
        m_toolbars.ApplyOverrides(*records, true);
    // The ribbon lists name their own overlay sections; the same index picks name and list in
    // SaveOverrides, so the two loops must match.
    for (int i = 0; i < CKrUIRibbonLists::kOverlaySectionCount; ++i)
        if (const CKrXmlElement* records = section(CKrUIRibbonLists::OverlaySectionName(i)))
            m_ribbon->ApplyOverrides(i, *records);
    if (const CKrXmlElement* records = section("accelerators"))
        m_accelerators.ApplyOverrides(*records);
    if (const CKrXmlElement* records = section("double_click_actions"))
        m_doubleClickActions.ApplyOverrides(*records);
    if (const CKrXmlElement* records = section("context_menus"))
        m_contextMenus.ApplyOverrides(*records);
    for (int i = 0; i < 4; ++i)
        if (const CKrXmlElement* records = section(kOverrideButtonSections[i]))
            m_buttons[kButtonsMouse + i].ApplyOverrides(*records);
    if (const CKrXmlElement* records = section("temp_override_keys"))
        m_tempOverrideKeys.ApplyOverrides(*records);
    if (const CKrXmlElement* records = section("imagemenus"))
        m_imageMenus.ApplyOverrides(*records);
    // The definitions change last, once the items the records took away have
    // let go of theirs.
    m_definitions.ApplyReplacements(replacements);
    return true;
}

void CKrUIGroupImpl::CopyDefaultFile(const CKrString& target)
{
    // The default lies next to the program folder, under "Default Files/UI" and the language. The
    // language folder name is joined to the file name without a separator being added here.
    const QString source = KrFindPathIgnoringCase(
        QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1String("/../Default Files/UI/") +
                        GetLanguageFolderName() + KrMainUiFileName()));
    // An existing target is left untouched, so a user's file is not replaced by the default.
    if (source.isEmpty() || QFileInfo::exists(target))
        return;
    // QFile::copy takes the permissions along, so a read-only installed file would give a
    // read-only copy. The owner's write permission is added to let the copy be changed later.
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    else
        qCWarning(lcGroup).noquote() << "The default file" << source << "could not be copied to" << target;
}

CKrString CKrUIGroupImpl::FindResourceLibrary(const CKrString& file) const
{
    const QFileInfo info(file);
    // Cut at the first dot, as for the XML name in LoadFile: "acad.v2.cui" looks for "acad.rcc".
    const QString base = info.baseName();
    KrPathList folders = KrUISupportPaths();
    // The file's own folder is searched last, so a library in a support folder wins over one
    // beside the file.
    folders.push_back(CKrString(info.absolutePath()));
    for (const CKrString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(QDir::fromNativeSeparators(folder));
        const QFileInfo plain(dir.filePath(base + kResourceLibrarySuffix));
        // The plain library decides whether a folder counts: one that holds only "acad_Light.rcc"
        // is passed over. The light one is then preferred when the colour theme variable is 0 and
        // it lies in the same folder.
        if (!plain.isFile())
            continue;
        const QFileInfo light(dir.filePath(base + QLatin1String("_Light") + kResourceLibrarySuffix));
        if (KrUIColorThemeVariable() == 0 && light.isFile())
            return CKrString(light.absoluteFilePath());
        return CKrString(plain.absoluteFilePath());
    }
    // An empty path means that no folder had a library; LoadFile passes it on to the definitions
    // as it is.
    return CKrString();
}

// ---------------------------------------------------------------------------
// Constructors offered to the UI manager

CKrUIGroup* NewKrUIGroup(const CKrString& name, const CKrString& fileName)
{
    // The new group is kept nowhere here, so it belongs to the caller.
    return new CKrUIGroupImpl(name, fileName);
}

CKrUIGroup* NewKrUIGroup()
{
    return new CKrUIGroupImpl();
}

CKrUIItemDefinition* NewKrUIItemDefinition(const CKrString& id, CKrUIContext* context, bool runtime)
{
    auto* definition = new CKrUIItemDefinitionImpl(id, context);
    // Marked before the definition is handed out, so the caller does not see a runtime definition
    // without its mark.
    if (runtime)
        definition->MarkRuntime();
    return definition;
}
