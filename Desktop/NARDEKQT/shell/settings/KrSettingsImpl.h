#pragma once
// The settings store: a CKrSettingsTree mirrored to one XML file through a
// QSettings object of the "xml" format. Setters change memory only; Load
// and Save move the whole tree from and to the file.
#include "KrSettings.h"
#include "KrSettingsStore.h"
#include "KrSettingsTree.h"
#include "OdGe.h"
#include "OdString.h"
#include <QSettings>
#include <memory>

class QIODevice;


class CKrSettingsImpl : public CKrSettings
{
public:
    // `path` names the file; when no file exists there it is taken as a
    // profile name and the profile's settings file (GetProfileSettingsPath)
    // is used instead, if there is one.
    CKrSettingsImpl(int scope, const CKrString& path, int kind);
    ~CKrSettingsImpl() override;
    CKrSettingsImpl(const CKrSettingsImpl&) = delete;
    CKrSettingsImpl& operator=(const CKrSettingsImpl&) = delete;

    // CKrSettings
    bool ContainsGroup(const CKrString& path) override;
    bool ContainsKey(const CKrString& group, const CKrString& key) override;
    std::vector<CKrString> GetChildGroups(const CKrString& group) override;
    std::vector<CKrString> GetChildKeys(const CKrString& group) override;
    int GetValueType(const CKrString& group, const CKrString& key) override;
    OdResBufPtr GetValueAsResBuf(const CKrString& group, const CKrString& key, int kind) override;
    void SetValueFromResBuf(const CKrString& group, const CKrString& key, OdResBufPtr buffer) override;
    void Remove(const CKrString& group, const CKrString& key) override;
    bool RemoveGroup(const CKrString& path) override;
    bool IsEmpty() override;
    bool ContainsGroupIn(const CKrString& group, const CKrString& name) override;

    bool Load() override;
    bool Save() override;
    int GetKind() const override { return m_kind; }
    int GetScope() const override { return m_scope; }
    CKrString GetPath() const override { return m_path; }
    QString GetFileName() const override;
    // Direct access for callers that handle several keys of one group.
    CKrSettingsTree& GetTree() { return *m_tree; }

    QVariant GetVariant(const CKrString& group, const CKrString& key) override;
    void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value) override;
    void SetIntValue(const CKrString& group, const CKrString& key, int value) override;
    void SetBoolValue(const CKrString& group, const CKrString& key, bool value) override;
    void SetCharValue(const CKrString& group, const CKrString& key, char value) override;
    void SetLongValue(const CKrString& group, const CKrString& key, OdInt32 value) override;
    QString GetStringValue(const CKrString& group, const CKrString& key) override;
    OdString GetOdStringValue(const CKrString& group, const CKrString& key) override;
    void SetStringValue(const CKrString& group, const CKrString& key, const QString& value) override;
    void SetOdStringValue(const CKrString& group, const CKrString& key, const OdString& value) override;
    OdGePoint2d GetPoint2dValue(const CKrString& group, const CKrString& key) override;

    // Reader and writer of the "xml" settings format; usable on any file of
    // that layout.
    static bool ReadXmlFile(QIODevice& device, QSettings::SettingsMap& map);
    static bool WriteXmlFile(QIODevice& device, const QSettings::SettingsMap& map);

private:
    void openBackingStore();
    void keepDamagedFile(const QString& reason, bool partial);

    std::unique_ptr<QSettings> m_settings;
    int m_scope;
    CKrString m_path;
    int m_kind;
    std::unique_ptr<CKrSettingsTree> m_tree;
};
