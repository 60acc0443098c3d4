#pragma once
// Command definitions and the definition collection of a group: the
// definition object, its "definition" element, its override records, its
// import from a CUI "MenuMacro", and its icons.
#include "KrComparator.h"
#include "KrUIItemImpl.h"
#include <QObject>
#include <QPointer>
#include <map>

class CKrXmlElement;

class CKrUIItemDefinitionImpl : public QObject, public CKrUIItemImpl<CKrUIItemDefinition>
{
    Q_OBJECT
public:
    CKrUIItemDefinitionImpl(const CKrString& id, CKrUIContext* context);
    ~CKrUIItemDefinitionImpl() override;

    void SetId(const CKrString& id) override { m_id = id; }
    const CKrString& GetId() const override { return m_id; }
    CKrUIContext* GetContext() const override { return m_context; }
    const CKrString& GetName() const override { return m_name; }
    // Emits NameChanged at every call, also when the name stays.
    void SetName(const CKrString& name) override;
    const CKrString& GetCommand() const override { return m_command; }
    void SetCommand(const CKrString& command) override;
    // The command that running the definition posts until the next
    // SetCommand, as given (trailing blanks kept); the definition's element
    // and records keep the command it had before.
    void SetLiveCommand(const CKrString& command) override;
    // The command the definition's element and records hold.
    const CKrString& GetSavedCommand() const { return m_live ? m_savedCommand : m_command; }
    const QIcon& GetIcon(int size) const override;
    const QIcon& GetDarkIcon(int size) const override;
    const QIcon& GetLightIcon(int size) const override;
    CKrString GetDarkIconName(CKrString& resource) const override;
    void SetDarkIcon(const CKrString& name, const CKrString& resource) override;
    CKrString GetLightIconName(CKrString& resource) const override;
    void SetLightIcon(const CKrString& name, const CKrString& resource) override;
    const CKrString& GetDescription() const override { return m_description; }
    void SetDescription(const CKrString& description) override { m_description = description; }
    int GetUseCount() const override { return m_useCount; }
    bool RequiresDocument() const override;
    // Made by the live side; null without one.
    QObject* CreateAction() override;
    // The control through the live side; null without one.
    QObject* CreateControl(QObject* parent) override;

    // One more / one fewer item refers to the definition. Nothing deletes a
    // definition when the count reaches 0.
    void AddReference() { ++m_useCount; }
    void ReleaseReference() { --m_useCount; }

    // The one action the definition lends to menus, not owned (the menus
    // make it); null when there is none or it was destroyed.
    QObject* GetMenuAction() const override { return m_menuAction; }
    void SetMenuAction(QObject* action) override { m_menuAction = action; }

    // Takes the other's name, command, description and icon names with
    // their resource (a copy for another group).
    void CopyFrom(const CKrUIItemDefinitionImpl& other);

    // The resource the icon handler looks the icon names up in: the
    // definition's own, else the resource library of its group's file.
    CKrString GetIconResource() const;

    // --- the "definition" element ------------------------------------------------
    // Fills the definition from the element (a missing attribute reads as
    // empty); true.
    bool ReadXML(const CKrXmlElement& element);
    // Appends the definition's element: false, writing nothing, for a
    // runtime definition. "action_Repeat" is written (and left) with an empty
    // command, and a missing theme icon name is completed from the other one
    // in the model too.
    bool WriteXML(CKrXmlElement& parent);
    // Applies a "changed" record: the attributes it holds.
    void ApplyChanges(const CKrXmlElement& changed);
    // Appends to a "changed" record the attributes that differ from the
    // base; an icon name only when the new one names an existing file or
    // the base's does not. True when any was written.
    bool WriteChanges(CKrXmlElement& changed, const CKrUIItemDefinitionImpl& base);

    // --- CUI import ----------------------------------------------------------
    // Fills the definition from a "MenuMacro" element; image paths are taken
    // relative to `baseFolder` when it is given. True.
    bool ImportCUI(const CKrXmlElement& menuMacro, const QString& baseFolder);
    // For an imported definition whose light icon does not load: a relative
    // image path is looked for beside the group's file, then the icons of
    // the definition (of any loaded group) that runs the same
    // alias-expanded command are borrowed.
    void FindFallbackIcon();

signals:
    void NameChanged(const QString& name);

private:
    CKrString m_id;
    CKrString m_name;
    CKrUIContext* m_context;
    CKrString m_command;
    CKrString m_savedCommand;
    bool m_live = false;
    CKrString m_iconResource;
    CKrString m_iconName;
    CKrString m_smallIconName;
    CKrString m_darkIconName;
    CKrString m_lightIconName;
    CKrString m_description;
    QPointer<QObject> m_menuAction;
    int m_useCount = 0;
};

class CKrUIItemDefinitionCollectionImpl : public CKrUIItemDefinitionCollection
{
public:
    using Map = std::map<CKrString, CKrUIItemDefinitionImpl*, KrComparator::nocase_compare>;
    // Definition -> its replacement (null: removed), as an overlay asks.
    using ReplacementMap = std::map<CKrUIItemDefinitionImpl*, CKrUIItemDefinitionImpl*>;

    CKrUIItemDefinitionCollectionImpl() = default;
    // Deletes every definition that is neither runtime nor still referred
    // to, in id order; one still in use is left to its users (logged).
    ~CKrUIItemDefinitionCollectionImpl() override;
    CKrUIItemDefinitionCollectionImpl(const CKrUIItemDefinitionCollectionImpl&) = delete;
    CKrUIItemDefinitionCollectionImpl& operator=(const CKrUIItemDefinitionCollectionImpl&) = delete;

    bool Add(CKrUIItemDefinition* definition) override;
    CKrUIIterator<CKrUIItemDefinition>* NewIterator() override;
    CKrUIItemDefinition* Find(const CKrString& id) const override;
    bool Contains(const CKrUIItemDefinition* definition) const override;
    void SetGroup(CKrUIGroup* group) override { m_group = group; }
    CKrString GetUidPrefix() const override { return CKrString(); }
    bool Remove(CKrUIItemDefinition* definition) override;
    unsigned GetCount() const override { return unsigned(m_map.size()); }
    CKrUIItemDefinition* FindByCommand(const CKrString& command) const override;

    CKrUIGroup* GetGroup() const { return m_group; }
    const Map& GetMap() const { return m_map; }
    CKrUIItemDefinitionImpl* FindImpl(const CKrString& id) const;

    // The resource library of the group's file (empty: none), where
    // definitions without a resource of their own find their icons.
    void SetResourceLibrary(const CKrString& path) { m_resourceLibrary = path; }
    const CKrString& GetResourceLibrary() const { return m_resourceLibrary; }

    // --- the "definitions" section --------------------------------------------
    // Reads every "definition" below the element in document order. With
    // `replaceExisting` a definition of an id already present is read into
    // the present one instead. Obsolete definitions are not kept: a new one
    // is deleted, a present one taken out and deleted unless items still
    // refer to it (it then stays, marked obsolete). True.
    bool ReadXML(const CKrXmlElement& element, bool replaceExisting);
    // Appends "definitions" with every non-runtime definition in id order.
    bool WriteXML(CKrXmlElement& parent);

    // --- override records (keyed by "id") --------------------------------------
    // Applies the records below the node: every "removed" enters (definition
    // -> null) in the replacement map, every "changed" is applied, every
    // "added" is made; one whose id is present enters (present -> new) and is
    // not added. The caller owns the new definitions of the map
    // (DeleteReplacements).
    void ApplyOverrides(const CKrXmlElement& node, ReplacementMap& replacements);
    static void DeleteReplacements(ReplacementMap& replacements);
    // Carries the map out and empties it: a definition to be removed leaves
    // the collection and is deleted unless items still use it (it then
    // stays, marked obsolete, and the log says so); one to be replaced
    // takes the replacement's content (its users keep it), and the
    // replacement is deleted.
    void ApplyReplacements(ReplacementMap& replacements);
    // Appends the records that turn `base` into this collection. True.
    bool WriteOverrides(CKrXmlElement& node, const CKrUIItemDefinitionCollectionImpl& base);

    // --- CUI import -------------------------------------------------------------
    // Imports every "MenuMacro" below the root as a definition; those the
    // collection refuses are deleted. True.
    bool ImportCUI(const CKrXmlElement& root, const QString& baseFolder);

private:
    // Deletes a definition of this collection's making that it does not keep.
    static void Discard(CKrUIItemDefinitionImpl* definition);
    CKrUIItemDefinitionImpl* MakeDefinition();

    CKrUIGroup* m_group = nullptr;
    Map m_map;
    CKrString m_resourceLibrary;
};

// The definition object behind a face (the model makes every definition).
inline CKrUIItemDefinitionImpl* KrUIDefinitionImpl(CKrUIItemDefinition* definition)
{
    return static_cast<CKrUIItemDefinitionImpl*>(definition);
}
inline const CKrUIItemDefinitionImpl* KrUIDefinitionImpl(const CKrUIItemDefinition* definition)
{
    return static_cast<const CKrUIItemDefinitionImpl*>(definition);
}
