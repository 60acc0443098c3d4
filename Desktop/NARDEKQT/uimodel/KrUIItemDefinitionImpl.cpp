/*
 * Holds the command definitions that user interface items refer to, and the per-group collections
 * that own them. A definition is filled from XML, a CUI menu macro or another definition, then
 * added to its group's collection, which maps ids to definitions. Items hold counted references,
 * so a definition still in use is detached or marked obsolete instead of deleted. User
 * customizations are stored as differences from a base collection: WriteOverrides records them,
 * ApplyOverrides reads them back and parks removals and replacements in a map, and
 * ApplyReplacements then carries these out or DeleteReplacements drops them.
 */
#include "KrUIItemDefinitionImpl.h"
#include "KrUIItemBases.h"
#include "KrUILiveSide.h"
#include "KrIconHandler.h"
#include "KrServices.h"
#include "KrUI.h"
#include "KrUIIconMapping.h"
#include "KrUIModel.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include "OdRxDynamicLinker.h"
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcDefinitions, "velmc.uimodel.definitions")

const QString kDefinitionId = QStringLiteral("id");
const QString kDefinitionName = QStringLiteral("name");
const QString kDefinitionCommand = QStringLiteral("command");
const QString kDefinitionIconResource = QStringLiteral("iconRecource"); // so spelled in the files
const QString kDefinitionIconName = QStringLiteral("iconName");
const QString kDefinitionSmallIconName = QStringLiteral("smallIconName");
const QString kDefinitionDarkIconName = QStringLiteral("darkIconName");
const QString kDefinitionLightIconName = QStringLiteral("lightIconName");
const QString kDefinitionDescription = QStringLiteral("description");
const QString kDefinitionObsolete = QStringLiteral("obsolete");
const QString kDefinitionTrue = QStringLiteral("true");

// The icon getters return references, so the answer without an icon handler has to be an object
// that outlives the call.
const QIcon& emptyIcon()
{
    static const QIcon empty;
    return empty;
}

// The text of the first element of the name below `from`; empty without one.
QString descendantText(const CKrXmlElement* from, const QString& name)
{
    // A null `from` is accepted so that ImportCUI can pass on a missing Macro element without a
    // check of its own.
    const CKrXmlElement* element = from ? from->firstDescendant(name) : nullptr;
    return element ? element->text() : QString();
}

// An image path of a CUI file: "\" separators become "/", and a base
// folder, when given, goes in front.
QString cuiImagePath(const CKrXmlElement* macro, const QString& element, const QString& baseFolder)
{
    // With the base folder "C:/menu", the name "img\a.bmp" gives "C:/menu/img/a.bmp". A missing
    // element or an empty name stays empty and does not turn into the bare folder, because callers
    // test for empty to see whether there is an image.
    const CKrXmlElement* image = macro ? macro->firstDescendant(element) : nullptr;
    QString path = image ? image->attribute(QStringLiteral("Name")) : QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!baseFolder.isEmpty() && !path.isEmpty())
        path = baseFolder + QLatin1Char('/') + path;
    return path;
}
} // namespace

// ---------------------------------------------------------------------------
// Definition

CKrUIItemDefinitionImpl::CKrUIItemDefinitionImpl(const CKrString& id, CKrUIContext* context)
    : m_id(id), m_context(context)
{
}

CKrUIItemDefinitionImpl::~CKrUIItemDefinitionImpl() = default;

// Listeners attached through KrUIConnectDefinitionName are told from here; the new name is stored
// first, so a listener that asks the definition already sees it.
void CKrUIItemDefinitionImpl::SetName(const CKrString& name)
{
    m_name = name;
    emit NameChanged(name);
}

// Puts a temporary command in place of the permanent one. The permanent command is saved on the
// first call only: with "A" set, live "B" and then live "C" leave "C" as the command and "A" as
// the saved one. Saving on the second call too would lose "A".
void CKrUIItemDefinitionImpl::SetLiveCommand(const CKrString& command)
{
    if (!m_live)
        m_savedCommand = m_command;
    m_live = true;
    m_command = command;
}

// Sets the permanent command, which also ends a live one and forgets the text saved for it.
// Trailing white space is cut and leading white space stays: "^C^CLINE  " becomes "^C^CLINE", and
// a command of blanks alone becomes empty.
void CKrUIItemDefinitionImpl::SetCommand(const CKrString& command)
{
    m_live = false;
    m_savedCommand.clear();
    m_command = command;
    int end = m_command.size();
    while (end > 0 && m_command.at(end - 1).isSpace())
        --end;
    m_command.truncate(end);
}

// Theme values from 2 upwards take the dark icon, lower ones the light icon.
const QIcon& CKrUIItemDefinitionImpl::GetIcon(int size) const
{
    return KrUIColorTheme() >= 2 ? GetDarkIcon(size) : GetLightIcon(size);
}

// Passes the resource from GetIconResource, not the bare field, so that a definition without a
// resource of its own is looked up in its group's library.
const QIcon& CKrUIItemDefinitionImpl::GetDarkIcon(int size) const
{
    CKrIconHandler* handler = GetKrIconHandler();
    return handler ? handler->GetIcon(m_darkIconName, size, GetIconResource()) : emptyIcon();
}

const QIcon& CKrUIItemDefinitionImpl::GetLightIcon(int size) const
{
    CKrIconHandler* handler = GetKrIconHandler();
    return handler ? handler->GetIcon(m_lightIconName, size, GetIconResource()) : emptyIcon();
}

CKrString CKrUIItemDefinitionImpl::GetDarkIconName(CKrString& resource) const
{
    resource = m_iconResource;
    return m_darkIconName;
}

// The dark and the light icon share one resource field, so this call also changes where the light
// icon is looked up. Callers that set both icons pass the same resource twice.
void CKrUIItemDefinitionImpl::SetDarkIcon(const CKrString& name, const CKrString& resource)
{
    m_iconResource = resource;
    m_darkIconName = name;
}

CKrString CKrUIItemDefinitionImpl::GetLightIconName(CKrString& resource) const
{
    resource = m_iconResource;
    return m_lightIconName;
}

void CKrUIItemDefinitionImpl::SetLightIcon(const CKrString& name, const CKrString& resource)
{
    m_iconResource = resource;
    m_lightIconName = name;
}

// Live objects come from the live side; where none is installed the result is null, and callers
// must expect that. CreateControl follows the same rule.
QObject* CKrUIItemDefinitionImpl::CreateAction()
{
    CKrUILiveSide* side = KrUILiveSide();
    return side ? side->CreateAction(*this) : nullptr;
}

QObject* CKrUIItemDefinitionImpl::CreateControl(QObject* parent)
{
    CKrUILiveSide* side = KrUILiveSide();
    return side ? side->CreateControl(*this, parent) : nullptr;
}

// Tells whether the command needs an open drawing. The listed ids do not, and neither do
// definitions of the runtime group; everything else does, also when there is no UI manager to ask.
bool CKrUIItemDefinitionImpl::RequiresDocument() const
{
    static const char* const withoutDocument[] = {
        "ID_OPEN",  "ID_NEW",       "ID_RNEW", "ID_RECOVER",      "ID_HELP",          "ID_ONLINEHELP",       "ID_TOOLBAR",
        "ID_CLOUDSTORAGE", "ID_ABOUT", "ID_QUIT", "ID_REPORTBUG", "ID_RECENT_FILES", "ID_RECOVERY_MANAGER", "ID_WEBHELP"};
    for (const char* id : withoutDocument)
        if (m_id == QLatin1String(id))
            return false;
    // Programs add their definitions to the runtime group; those may run
    // without a drawing.
    CKrUI* ui = KrUIManager();
    CKrUIGroup* runtime = ui ? ui->GetRuntimeGroup() : nullptr;
    // Both tests are needed: Add keeps a group that a definition already has, so the runtime
    // collection can contain a definition whose group is another one.
    return !(runtime && (GetGroup() == runtime || runtime->GetItemDefinitions()->Contains(this)));
}

// The definition's own resource wins; an empty one falls back to the resource library of the
// group's collection. Without a group the empty string is returned. The cast relies on the group's
// collection being of this implementation.
CKrString CKrUIItemDefinitionImpl::GetIconResource() const
{
    if (!m_iconResource.isEmpty() || !GetGroup())
        return m_iconResource;
    const auto* definitions = static_cast<const CKrUIItemDefinitionCollectionImpl*>(GetGroup()->GetItemDefinitions());
    return definitions ? definitions->GetResourceLibrary() : CKrString();
}

// Copies the content but neither the id nor the group, which belong to the receiver. The saved
// command is taken so that a live command of the source does not become permanent in the copy.
void CKrUIItemDefinitionImpl::CopyFrom(const CKrUIItemDefinitionImpl& other)
{
    m_name = other.m_name;
    m_command = other.GetSavedCommand();
    m_description = other.m_description;
    m_iconResource = other.m_iconResource;
    m_darkIconName = other.m_darkIconName;
    m_lightIconName = other.m_lightIconName;
}

// Overwrites the fields it reads even where the element lacks the attribute, unlike ApplyChanges.
// The command goes through SetCommand, which trims it and ends a live command.
bool CKrUIItemDefinitionImpl::ReadXML(const CKrXmlElement& element)
{
    m_id = element.attribute(kDefinitionId);
    m_name = element.attribute(kDefinitionName);
    SetCommand(element.attribute(kDefinitionCommand));
    const CKrString resource(element.attribute(kDefinitionIconResource));
    SetDarkIcon(CKrString(element.attribute(kDefinitionDarkIconName)), resource);
    SetLightIcon(CKrString(element.attribute(kDefinitionLightIconName)), resource);
    m_description = element.attribute(kDefinitionDescription);
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

// Appends a "definition" element to the parent. Runtime definitions append nothing and return
// false, which ApplyReplacements checks before it looks for the element. Writing may alter the
// object itself: see the repeat command and the icon names below.
bool CKrUIItemDefinitionImpl::WriteXML(CKrXmlElement& parent)
{
    if (IsRuntime())
        return false;
    CKrXmlElement& element = parent.appendElement(QStringLiteral("definition"));
    // The command of the repeat action is cleared before it is written, so that it does not reach
    // the file. WriteChanges does the same before it compares.
    if (m_id == QLatin1String("action_Repeat"))
        SetCommand(CKrString());
    element.setAttribute(kDefinitionId, m_id);
    element.setAttribute(kDefinitionName, m_name);
    // The saved command is written because a live one is temporary and must not end up in the
    // file.
    element.setAttribute(kDefinitionCommand, GetSavedCommand());
    element.setAttribute(kDefinitionIconResource, m_iconResource);
    element.setAttribute(kDefinitionIconName, m_iconName);
    element.setAttribute(kDefinitionSmallIconName, m_smallIconName);
    // If just one of the two theme icons is set, it serves for both: light "a.png" with an empty
    // dark name writes "a.png" twice, and the object keeps the filled-in name.
    if (m_lightIconName.isEmpty() && !m_darkIconName.isEmpty())
        m_lightIconName = m_darkIconName;
    else if (m_darkIconName.isEmpty() && !m_lightIconName.isEmpty())
        m_darkIconName = m_lightIconName;
    element.setAttribute(kDefinitionDarkIconName, m_darkIconName);
    element.setAttribute(kDefinitionLightIconName, m_lightIconName);
    element.setAttribute(kDefinitionDescription, m_description);
    // The attribute is written only when set; KrUIReadsObsolete takes its absence as not obsolete.
    if (IsObsolete())
        element.setAttribute(kDefinitionObsolete, kDefinitionTrue);
    return true;
}

// Takes over only the attributes that the record carries, the counterpart of WriteChanges. The
// resource is handled before the icons because the icon setters rewrite the shared resource field
// and are given the value that is current by then.
void CKrUIItemDefinitionImpl::ApplyChanges(const CKrXmlElement& changed)
{
    if (changed.hasAttribute(kDefinitionName))
        m_name = changed.attribute(kDefinitionName);
    if (changed.hasAttribute(kDefinitionCommand))
        SetCommand(changed.attribute(kDefinitionCommand));
    if (changed.hasAttribute(kDefinitionIconResource))
        m_iconResource = changed.attribute(kDefinitionIconResource);
    // A changed icon is taken whether or not the definition had one: a
    // user's new icon must survive the migration.
    if (changed.hasAttribute(kDefinitionDarkIconName))
        SetDarkIcon(CKrString(changed.attribute(kDefinitionDarkIconName)), m_iconResource);
    if (changed.hasAttribute(kDefinitionLightIconName))
        SetLightIcon(CKrString(changed.attribute(kDefinitionLightIconName)), m_iconResource);
    if (changed.hasAttribute(kDefinitionDescription))
        m_description = changed.attribute(kDefinitionDescription);
}

// Writes the attributes that differ from the base definition into `changed` and returns whether
// there were any. On false the caller removes the record again, so the return value must cover
// every attribute written.
bool CKrUIItemDefinitionImpl::WriteChanges(CKrXmlElement& changed, const CKrUIItemDefinitionImpl& base)
{
    if (m_id == QLatin1String("action_Repeat"))
        SetCommand(CKrString());
    bool any = false;
    const auto text = [&](const QString& name, const CKrString& mine, const CKrString& theirs) {
        if (mine != theirs) {
            changed.setAttribute(name, mine);
            any = true;
        }
    };
    // An icon change is recorded unless it trades an existing file for a
    // missing one.
    const auto icon = [&](const QString& name, const CKrString& mine, const CKrString& theirs) {
        // If the base names an existing file and this definition a missing one, the difference is
        // dropped. If neither name is an existing file, as with names of resources, the change is
        // recorded.
        if (mine != theirs && (QFileInfo::exists(mine) || !QFileInfo::exists(theirs))) {
            changed.setAttribute(name, mine);
            any = true;
        }
    };
    text(kDefinitionName, m_name, base.m_name);
    text(kDefinitionCommand, GetSavedCommand(), base.GetSavedCommand());
    text(kDefinitionIconResource, m_iconResource, base.m_iconResource);
    icon(kDefinitionIconName, m_iconName, base.m_iconName);
    icon(kDefinitionSmallIconName, m_smallIconName, base.m_smallIconName);
    icon(kDefinitionDarkIconName, m_darkIconName, base.m_darkIconName);
    icon(kDefinitionLightIconName, m_lightIconName, base.m_lightIconName);
    text(kDefinitionDescription, m_description, base.m_description);
    return any;
}

// Fills the definition from a MenuMacro element. The group must be set beforehand, as
// MakeDefinition does, because FindFallbackIcon takes relative image paths from the folder of the
// group's file. The command must also be read before the icons, since the fallback searches by it.
bool CKrUIItemDefinitionImpl::ImportCUI(const CKrXmlElement& menuMacro, const QString& baseFolder)
{
    m_id = menuMacro.attribute(QStringLiteral("UID"));
    const CKrXmlElement* macro = menuMacro.firstDescendant(QStringLiteral("Macro"));
    m_name = descendantText(macro, QStringLiteral("Name"));
    m_description = descendantText(macro, QStringLiteral("HelpString"));
    m_command = descendantText(macro, QStringLiteral("Command")); // as written, blanks and all

    const CKrString small(cuiImagePath(macro, QStringLiteral("SmallImage"), baseFolder));
    if (!small.isEmpty() && small.compare(QLatin1String("ICON_16_BLANK"), Qt::CaseInsensitive) != 0)
        SetLightIcon(small, CKrString());
    bool fallback = false;
    // The small image is tried by really loading it at size 20. If that gives no icon, or the name
    // is an RCDATA_ resource, the name is translated to a resource icon name and the fallback
    // search below is switched on.
    if (!small.isEmpty() &&
        (GetLightIcon(20).isNull() || small.startsWith(QLatin1String("RCDATA_"), Qt::CaseInsensitive))) {
        SetLightIcon(CKrString(ResolveResourceIconName(small)), CKrString());
        fallback = true;
    }
    // The large image is set after the small one and so replaces it as the light icon; the small
    // one remains if there is no large image or only the blank placeholder.
    const CKrString large(cuiImagePath(macro, QStringLiteral("LargeImage"), baseFolder));
    if (!large.isEmpty() && large.compare(QLatin1String("ICON_32_BLANK"), Qt::CaseInsensitive) != 0)
        SetLightIcon(large, CKrString());
    if (fallback) {
        // The large name was just set untranslated, so it is translated here too before the
        // fallback search tests whether it loads.
        if (!large.isEmpty())
            SetLightIcon(CKrString(ResolveResourceIconName(large)), CKrString());
        FindFallbackIcon();
    }
    return true;
}

// Looks for a usable light icon in three steps: the present name, the same name relative to the
// folder of the group's file, and last the icons of a definition with the same command. If all
// fail, the definition is left without a loadable icon.
void CKrUIItemDefinitionImpl::FindFallbackIcon()
{
    if (!CKrUtils::LoadIconFromResource(m_lightIconName, 16, false).isNull())
        return;
    // A relative image path of a CUI file is taken from the folder of the
    // group's file; only a leading current-folder mark is dropped.
    const QString name = QString(m_lightIconName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString groupFile = GetGroup() ? QString(GetGroup()->GetFileName()) : QString();
    bool loaded = false;
    // Only a relative name that does not exist as given is resolved. For a group file
    // "C:/menu/a.cui" and the name "./img/b.bmp", the folder is "C:/menu" and the result
    // "C:/menu/img/b.bmp", written with native separators.
    if (!name.isEmpty() && !QFileInfo::exists(name) && QDir::isRelativePath(name) && !groupFile.isEmpty()) {
        const QString rest = name.startsWith(QLatin1String("./")) ? name.mid(2) : name;
        const QString folder = QFileInfo(QString(groupFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
        m_lightIconName = QDir::toNativeSeparators(QDir(folder).filePath(rest));
        loaded = !CKrUtils::LoadIconFromResource(m_lightIconName, 16, false).isNull();
    }
    if (loaded)
        return;
    // Borrow the icons of the definition that runs the same command.
    const CKrString command = KrUIExpandAlias(CKrString(QString(m_command).remove(QLatin1String("^C^C"))));
    CKrUI* ui = KrUIManager();
    if (command.isEmpty() || !ui)
        return;
    const CKrString macro(QStringLiteral("^C^C%1").arg(command));
    // The caller owns the iterator, hence the smart pointer, which also frees it on the early
    // return.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIItemDefinitionCollection* definitions = groups->Current()->GetItemDefinitions();
        // The first group with a match lends its icons; later groups are not asked.
        if (CKrUIItemDefinition* lender = definitions ? definitions->FindByCommand(macro) : nullptr) {
            CKrString resource;
            const CKrString light = lender->GetLightIconName(resource);
            // The lender's resource comes along with each name, because a name alone would be
            // looked up in the wrong library.
            SetLightIcon(light, resource);
            const CKrString dark = lender->GetDarkIconName(resource);
            SetDarkIcon(dark, resource);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Definition references

CKrUIItemDefinition* KrUIResolveDefinitionRef(CKrUIGroup* group, const CKrString& id)
{
    // Looks up an id as items refer to it: first in the item's own group, then in the main group.
    // A definition of the own group therefore hides one of the same id in the main group. If the
    // group is itself the main one, the second search is skipped.
    if (!group || id.isEmpty())
        return nullptr;
    if (CKrUIItemDefinition* own = group->GetItemDefinitions()->Find(id))
        return own;
    CKrUI* ui = KrUIManager();
    CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
    return main && main != group && !group->IsMainGroup() ? main->GetItemDefinitions()->Find(id) : nullptr;
}

bool KrUIReadsObsolete(const CKrXmlElement& element)
{
    // Case does not matter, so "TRUE" counts as well; any other text, such as "1", means not
    // obsolete.
    return element.attribute(kDefinitionObsolete).compare(kDefinitionTrue, Qt::CaseInsensitive) == 0;
}

int KrUIDecimal(const QString& text)
{
    // Text that is not a whole decimal number in the range of int gives 0: "12" gives 12, while
    // "", "12px" and "99999999999" give 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// Keeps the use counts in step with the slots that items hold. The collection decides by these
// counts whether it may delete a definition, so a slot assigned directly could be left pointing to
// a deleted one. Null on either side is allowed and clears or fills the slot.
void KrUISetDefinitionReference(CKrUIItemDefinition*& slot, CKrUIItemDefinition* next)
{
    if (slot)
        KrUIDefinitionImpl(slot)->ReleaseReference();
    if (next)
        KrUIDefinitionImpl(next)->AddReference();
    slot = next;
}

// Gives the definition that an item in `group` should refer to. A definition without a group is
// assigned this one, and one already in the group is returned as it is. For one of another group,
// the definition of the same id in `group` is used, or else a copy is added there.
CKrUIItemDefinition* KrUIDefinitionForGroup(CKrUIItemDefinition* definition, CKrUIGroup* group)
{
    if (!definition || !group)
        return definition;
    if (!definition->GetGroup()) {
        definition->SetGroup(group);
        return definition;
    }
    if (definition->GetGroup() == group)
        return definition;
    CKrUIItemDefinitionCollection* definitions = group->GetItemDefinitions();
    if (CKrUIItemDefinition* own = definitions->Find(definition->GetId()))
        return own;
    CKrUIItemDefinition* copy = KrUICreateItemDefinition(definition->GetId(), definition->GetContext());
    KrUIDefinitionImpl(copy)->CopyFrom(*KrUIDefinitionImpl(definition));
    // On success the collection owns the copy. If it is refused, the copy is still owned here and
    // must be deleted, and the original is returned so that the item keeps a definition.
    if (!definitions->Add(copy)) {
        qCWarning(lcDefinitions).noquote() << "The group" << group->GetName() << "refuses a copy of the definition"
                                           << definition->GetId() << "; its item keeps the other group's";
        KrUIDeleteItemDefinition(copy);
        return definition;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIItemDefinitionCollectionImpl::~CKrUIItemDefinitionCollectionImpl()
{
    // Deletes the definitions the collection owns, except runtime ones and those that items still
    // refer to. These live on with their group cleared, as the pointer would otherwise outlast the
    // group.
    for (const auto& entry : m_map) {
        CKrUIItemDefinitionImpl* definition = entry.second;
        if (definition->IsRuntime() || definition->GetUseCount() > 0) {
            if (!definition->IsRuntime())
                qCWarning(lcDefinitions).noquote() << "The definition" << definition->GetId() << "outlives its group:"
                                                   << definition->GetUseCount() << "items still refer to it";
            definition->SetGroup(nullptr);
            continue;
        }
        KrUIDeleteItemDefinition(definition);
    }
}

// On true the collection owns the definition; on false it remains the caller's, who has to discard
// it. Refused are null, an empty id, an id already present, and the pattern editing command while
// its module is not loaded.
bool CKrUIItemDefinitionCollectionImpl::Add(CKrUIItemDefinition* face)
{
    if (!face)
        return false;
    CKrUIItemDefinitionImpl* definition = KrUIDefinitionImpl(face);
    const CKrString& id = definition->GetId();
    if (id.compare(QLatin1String("ID_EDITPATTERN"), Qt::CaseInsensitive) == 0 &&
        !odrxDynamicLinker()->isModuleLoaded(OdString("KrAssocPattern")))
        return false;
    if (id.isEmpty() || m_map.count(id))
        return false;
    // A group that is already set is kept, so being in a collection does not prove that GetGroup
    // returns this collection's group.
    if (!definition->GetGroup() && m_group)
        definition->SetGroup(m_group);
    m_map.emplace(id, definition);
    return true;
}

CKrUIIterator<CKrUIItemDefinition>* CKrUIItemDefinitionCollectionImpl::NewIterator()
{
    // The caller owns the iterator. It walks the live map, so the collection has to outlive it.
    return new CKrUIIteratorImpl<CKrUIItemDefinition, Map>(&m_map);
}

CKrUIItemDefinitionImpl* CKrUIItemDefinitionCollectionImpl::FindImpl(const CKrString& id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

CKrUIItemDefinition* CKrUIItemDefinitionCollectionImpl::Find(const CKrString& id) const
{
    return FindImpl(id);
}

// Compares pointers across the whole map instead of looking up the id, as the id may have changed
// since the definition was added.
bool CKrUIItemDefinitionCollectionImpl::Contains(const CKrUIItemDefinition* definition) const
{
    for (const auto& entry : m_map)
        if (entry.second == definition)
            return true;
    return false;
}

// Only takes the entry out of the map; the definition is not deleted, and ownership passes to the
// caller, which follows up with Discard where the definition is to go.
bool CKrUIItemDefinitionCollectionImpl::Remove(CKrUIItemDefinition* face)
{
    if (!face)
        return false;
    // The entry of the definition's id is erased only when it is this very
    // definition (its id may have changed since it was added).
    const auto byId = m_map.find(face->GetId());
    if (byId != m_map.end() && byId->second == face) {
        m_map.erase(byId);
        return true;
    }
    for (auto it = m_map.begin(); it != m_map.end(); ++it)
        if (it->second == face) {
            m_map.erase(it);
            return true;
        }
    return false;
}

// Needs an exact match of the whole command, prefix included; with several matches the first in
// map order is returned.
CKrUIItemDefinition* CKrUIItemDefinitionCollectionImpl::FindByCommand(const CKrString& command) const
{
    for (const auto& entry : m_map)
        if (entry.second->GetCommand() == command)
            return entry.second;
    return nullptr;
}

// The new definition has the group but is not in the map yet, so each caller must end with Add,
// Discard or an entry in the replacement map, or it leaks.
CKrUIItemDefinitionImpl* CKrUIItemDefinitionCollectionImpl::MakeDefinition()
{
    CKrUIItemDefinitionImpl* definition = KrUIDefinitionImpl(KrUICreateItemDefinition(CKrString()));
    definition->SetGroup(m_group);
    return definition;
}

void CKrUIItemDefinitionCollectionImpl::Discard(CKrUIItemDefinitionImpl* definition)
{
    KrUIDeleteItemDefinition(definition);
}

// Reads the "definition" elements at any depth. Each is first read into a new object to learn its
// id. With `replaceExisting`, a definition of that id is then read again in place; without it, the
// existing one stays and the new object is discarded.
bool CKrUIItemDefinitionCollectionImpl::ReadXML(const CKrXmlElement& element, bool replaceExisting)
{
    for (const CKrXmlElement* entry : element.descendants(QStringLiteral("definition"))) {
        CKrUIItemDefinitionImpl* definition = MakeDefinition();
        definition->ReadXML(*entry);
        CKrUIItemDefinitionImpl* existing = replaceExisting ? FindImpl(definition->GetId()) : nullptr;
        if (existing) {
            Discard(definition);
            // Updating in place keeps the address, so items that point to the definition see the
            // new content and their use count stays valid.
            existing->ReadXML(*entry);
            if (!existing->IsObsolete())
                continue;
            // An obsolete definition that items still use stays with them.
            if (existing->GetUseCount() > 0) {
                qCInfo(lcDefinitions).noquote() << "The obsolete definition" << existing->GetId() << "is kept:"
                                                << existing->GetUseCount() << "items refer to it";
                continue;
            }
            // Remove must come first, because it reads the id of the definition that Discard
            // deletes.
            Remove(existing);
            Discard(existing);
            continue;
        }
        if (definition->IsObsolete() || !Add(definition))
            Discard(definition);
    }
    return true;
}

bool CKrUIItemDefinitionCollectionImpl::WriteXML(CKrXmlElement& parent)
{
    CKrXmlElement& section = parent.appendElement(QStringLiteral("definitions"));
    for (const auto& entry : m_map)
        entry.second->WriteXML(section);
    return true;
}

// Applies user records in the order removed, changed, added. Changes act at once; removals and
// replacements of existing definitions are only noted in `replacements`, with null meaning
// removal. Because additions come last, an id both removed and added ends as a replacement.
void CKrUIItemDefinitionCollectionImpl::ApplyOverrides(const CKrXmlElement& node, ReplacementMap& replacements)
{
    for (const CKrXmlElement* record : node.childElements(QStringLiteral("removed")))
        if (CKrUIItemDefinitionImpl* definition = FindImpl(CKrString(record->attribute(kDefinitionId)))) {
            // The map owns its pending replacements, so one left by an earlier set of records is
            // discarded before its entry is overwritten.
            auto it = replacements.find(definition);
            if (it != replacements.end() && it->second)
                Discard(it->second);
            replacements[definition] = nullptr;
        }
    for (const CKrXmlElement* record : node.childElements(QStringLiteral("changed")))
        if (CKrUIItemDefinitionImpl* definition = FindImpl(CKrString(record->attribute(kDefinitionId))))
            definition->ApplyChanges(*record);
    for (const CKrXmlElement* record : node.childElements(QStringLiteral("added"))) {
        const CKrXmlElement* element = record->firstChildElement(QStringLiteral("definition"));
        if (!element)
            continue;
        CKrUIItemDefinitionImpl* definition = MakeDefinition();
        definition->ReadXML(*element);
        if (CKrUIItemDefinitionImpl* existing = FindImpl(definition->GetId())) {
            auto it = replacements.find(existing);
            if (it != replacements.end() && it->second)
                Discard(it->second);
            replacements[existing] = definition;
        } else if (!Add(definition)) {
            Discard(definition);
        }
    }
}

// Frees the replacement objects that the map owns. It does not touch the keys, which after
// ApplyReplacements may point to definitions already deleted.
void CKrUIItemDefinitionCollectionImpl::DeleteReplacements(ReplacementMap& replacements)
{
    for (const auto& entry : replacements)
        if (entry.second)
            Discard(entry.second);
    replacements.clear();
}

void CKrUIItemDefinitionCollectionImpl::ApplyReplacements(ReplacementMap& replacements)
{
    for (auto& entry : replacements) {
        CKrUIItemDefinitionImpl* definition = entry.first;
        if (CKrUIItemDefinitionImpl* replacement = entry.second) {
            // The content is carried over by writing the replacement into a temporary element and
            // reading it back into the old definition. That keeps the old object, its group and
            // its references, where swapping the pointers would leave items with the old one.
            CKrXmlElement holder(QStringLiteral("holder"));
            if (replacement->WriteXML(holder))
                if (const CKrXmlElement* element = holder.firstChildElement(QStringLiteral("definition")))
                    definition->ReadXML(*element);
            continue;
        }
        // A removed definition that items still use stays in the map, marked obsolete, because
        // deleting it would leave their references dangling.
        if (definition->GetUseCount() > 0) {
            definition->SetObsolete(true);
            qCInfo(lcDefinitions).noquote() << "The removed definition" << definition->GetId() << "is kept:"
                                            << definition->GetUseCount() << "items refer to it";
            continue;
        }
        Remove(definition);
        Discard(definition);
    }
    DeleteReplacements(replacements);
}

// Records how this collection differs from `base`. With A and B in the base, and a modified B and
// a new C here, it writes B as changed, C as added and A as removed. ApplyOverrides reads these
// records.
bool CKrUIItemDefinitionCollectionImpl::WriteOverrides(CKrXmlElement& node, const CKrUIItemDefinitionCollectionImpl& base)
{
    // A working copy of the base map: matched ids are struck off in the loop, and what is left at
    // the end has been removed.
    Map left = base.m_map;
    for (const auto& entry : m_map) {
        CKrUIItemDefinitionImpl* definition = entry.second;
        const auto match = left.find(definition->GetId());
        if (match == left.end()) {
            if (!definition->IsRuntime())
                definition->WriteXML(node.appendElement(QStringLiteral("added")));
            continue;
        }
        // The record is attached before the comparison so that WriteChanges can fill it, and is
        // taken out again if nothing differs.
        CKrXmlElement& changed = node.appendElement(QStringLiteral("changed"));
        changed.setAttribute(kDefinitionId, definition->GetId());
        if (!definition->WriteChanges(changed, *match->second))
            node.takeChild(&changed);
        left.erase(match);
    }
    for (const auto& entry : left)
        node.appendElement(QStringLiteral("removed")).setAttribute(kDefinitionId, entry.second->GetId());
    return true;
}

bool CKrUIItemDefinitionCollectionImpl::ImportCUI(const CKrXmlElement& root, const QString& baseFolder)
{
    // If two macros carry the same id the first wins: Add refuses the second, which is then
    // discarded. The same happens to a macro without an id.
    for (const CKrXmlElement* macro : root.descendants(QStringLiteral("MenuMacro"))) {
        CKrUIItemDefinitionImpl* definition = MakeDefinition();
        definition->ImportCUI(*macro, baseFolder);
        if (!Add(definition))
            Discard(definition);
    }
    return true;
}

QMetaObject::Connection KrUIConnectDefinitionName(CKrUIItemDefinition* definition, QObject* context,
                                                  std::function<void(const QString&)> onName)
{
    // The cast gives null both for a null definition and for one of another class, so one test
    // covers the two cases. Qt also ends the connection when the definition itself is destroyed.
    auto* bound = dynamic_cast<CKrUIItemDefinitionImpl*>(definition);
    if (!bound || !context)
        return QMetaObject::Connection();
    return QObject::connect(bound, &CKrUIItemDefinitionImpl::NameChanged, context, std::move(onName));
}
