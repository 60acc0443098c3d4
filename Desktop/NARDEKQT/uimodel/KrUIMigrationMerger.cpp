/*
 * Lets the profile migration handle UI groups and workspaces through one document interface, each
 * document wrapping a model object of its own. A loaded document can write its difference against
 * a base document to an override file, and another document can load that file and then be saved.
 * The override file is the only thing passed between the two steps, so it must be written before
 * it is applied.
 */
#include "KrUIMigrationMerger.h"
#include "KrMigration.h"
#include "KrUIGroupImpl.h"
#include "KrUIWorkspaceImpl.h"
#include "KrXmlTree.h"

namespace {
// A group read as it stands: no companion copies, nothing moved aside (the
// migration reads copies and the new version's file).
class CKrUIMigrationGroup : public CKrMigrationDocument
{
public:
    bool Load(const QString& path)
    {
        CKrXmlDocument document;
        // The comma drops the result of ReadXML, so the load fails only when KrReadXmlFile does.
        return KrReadXmlFile(path, document) && (m_group.ReadXML(*document.root, false), true);
    }
    bool WriteOverrides(const CKrMigrationDocument& base, const QString& overridesFile) override
    {
        // The cast gives null for a workspace document, so a base of the other kind returns false
        // before SaveOverrides is called.
        const auto* other = dynamic_cast<const CKrUIMigrationGroup*>(&base);
        return other && m_group.SaveOverrides(other->m_group, CKrString(overridesFile));
    }
    bool ApplyOverrides(const QString& overridesFile) override
    {
        return m_group.LoadOverrides(CKrString(overridesFile));
    }
    bool Save(const QString& path) override { return m_group.SaveXMLFile(CKrString(path)); }

private:
    CKrUIGroupImpl m_group;
};

class CKrUIMigrationWorkspace : public CKrMigrationDocument
{
public:
    bool Load(const QString& path) { return m_workspace.LoadXMLFile(CKrString(path), false); }
    bool WriteOverrides(const CKrMigrationDocument& base, const QString& overridesFile) override
    {
        const auto* other = dynamic_cast<const CKrUIMigrationWorkspace*>(&base);
        return other && m_workspace.SaveOverrides(other->m_workspace, CKrString(overridesFile));
    }
    bool ApplyOverrides(const QString& overridesFile) override
    {
        return m_workspace.LoadOverrides(CKrString(overridesFile));
    }
    bool Save(const QString& path) override { return m_workspace.SaveXMLFile(CKrString(path)); }

private:
    CKrUIWorkspaceImpl m_workspace;
};

class CKrUIMigrationMergerImpl : public CKrMigrationMerger
{
public:
    std::unique_ptr<CKrMigrationDocument> Load(Kind kind, const QString& path) override
    {
        if (kind == Kind::UiGroup) {
            auto group = std::make_unique<CKrUIMigrationGroup>();
            if (group->Load(path))
                return group;
            return nullptr;
        }
        // Every kind other than UiGroup is loaded as a workspace, so a new kind needs its own
        // branch above.
        auto workspace = std::make_unique<CKrUIMigrationWorkspace>();
        if (workspace->Load(path))
            return workspace;
        return nullptr;
    }
};
} // namespace

std::shared_ptr<CKrMigrationMerger> KrUIMakeMigrationMerger()
{
    return std::make_shared<CKrUIMigrationMergerImpl>();
}
