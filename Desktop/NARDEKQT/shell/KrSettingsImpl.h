#pragma once
// The settings store: a CKrSettingsTree mirrored to one XML file through a
// QSettings object of the "xml" format. Setters change memory only; Load
// and Save move the whole tree from and to the file.
#include "KrSettings.h"
#include "KrSettingsTree.h"
#include "OdGe.h"
#include "OdString.h"
#include <QSettings>
#include <memory>

class QIODevice;

// Registers the "xml" settings format (once per process) and answers its id.
QSettings::Format RegisterXmlSettingsFormat();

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

    // Replaces the tree with the file's content. A file that is not readable
    // XML is renamed to "<file>.damaged" (what was read before the damage is
    // kept), logged to the system log, and false is answered.
    bool Load();
    // Replaces the file's content with the tree, atomically: on failure
    // (logged, false answered) the previous file stays as it was.
    bool Save();

    int GetKind() const { return m_kind; }
    int GetScope() const { return m_scope; }
    // The text given at construction.
    CKrString GetPath() const { return m_path; }
    // The file the store is bound to.
    QString GetFileName() const;
    // Direct access for callers that handle several keys of one group.
    CKrSettingsTree& GetTree() { return *m_tree; }

    // The stored value, unchanged; invalid when missing.
    QVariant GetVariant(const CKrString& group, const CKrString& key);
    void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value);

    // The value as T: as stored when it has T's type, else converted, else
    // T's zero. Used with int, bool, signed char, short, long and double.
    template <class T>
    T GetValue(const CKrString& group, const CKrString& key)
    {
        const QVariant v = GetVariant(group, key);
        if (v.userType() == qMetaTypeId<T>())
            return v.value<T>();
        QVariant converted = v;
        if (v.isValid() && converted.convert(qMetaTypeId<T>()))
            return converted.value<T>();
        return T();
    }
    // Stores a value of T's own type (bool, int, short, long, ushort, ulong,
    // double, ...).
    template <class T>
    void SetValue(const CKrString& group, const CKrString& key, const T& value)
    {
        SetVariant(group, key, QVariant::fromValue<T>(value));
    }
    void SetIntValue(const CKrString& group, const CKrString& key, int value);
    void SetBoolValue(const CKrString& group, const CKrString& key, bool value);
    // Stored as int, sign-extended.
    void SetCharValue(const CKrString& group, const CKrString& key, char value);
    // A 32-bit long, stored as int.
    void SetLongValue(const CKrString& group, const CKrString& key, OdInt32 value);

    // The value as text with path macros expanded; empty when it does not
    // convert.
    QString GetStringValue(const CKrString& group, const CKrString& key);
    OdString GetOdStringValue(const CKrString& group, const CKrString& key);
    // Stores the text as a string, folders replaced by path macros.
    void SetStringValue(const CKrString& group, const CKrString& key, const QString& value);
    void SetOdStringValue(const CKrString& group, const CKrString& key, const OdString& value);
    // "x,y[,z]" text; parts that do not parse stay 0.
    OdGePoint2d GetPoint2dValue(const CKrString& group, const CKrString& key);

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
