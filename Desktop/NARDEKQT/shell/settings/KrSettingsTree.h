#pragma once
// In-memory tree of a settings store: groups holding child groups and keyed
// values, both ordered by name, with a stack of open groups. Names are kept
// in lower case; a child group and a key of the same name may coexist.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <map>
#include <memory>

// Lower case, "\" turned into "/", leading and trailing "/" removed. Empty
// inner parts ("a//b") stay.
QString NormalizeKey(const QString& key);

class CKrSettingsTree
{
public:
    struct Group
    {
        std::map<QString, std::unique_ptr<Group>> children;
        std::map<QString, QVariant> values;

        Group* child(const QString& name) const;
        Group* ensureChild(const QString& name);
        void clear();
        bool holdsValues() const; // here or in any sub-group
    };

    CKrSettingsTree();
    ~CKrSettingsTree();
    CKrSettingsTree(const CKrSettingsTree&) = delete;
    CKrSettingsTree& operator=(const CKrSettingsTree&) = delete;

    // Opens the group at the normalised path below the current group,
    // creating what is missing. Every call pushes one entry, to be closed by
    // one EndGroup; a path without a name keeps the current group.
    void BeginGroup(const QString& path);
    // Closes the last opened group; nothing to close does nothing.
    void EndGroup();
    // Normalised "a/b/" text of the open groups.
    QString CurrentGroupPath() const;

    // Keys are normalised; a "/" in a key reaches into (and creates) the
    // groups before its last part.
    QVariant Value(const QString& key, const QVariant& defaultValue = QVariant());
    void SetValue(const QString& key, const QVariant& value); // an empty key stores nothing
    bool ContainsKey(const QString& key);
    // Removes the value of the last part of the path (child groups of that
    // name stay); an empty path clears the current group.
    void Remove(const QString& path);

    // Child group of the current group; the name is only lower-cased.
    bool ContainsGroup(const QString& name);
    bool RemoveGroup(const QString& name);

    // Direct child groups and own keys of the current group, in name order.
    QStringList ChildGroups() const;
    QStringList ChildKeys() const;
    // Every key below the current group: its own keys first, then each child
    // group's keys prefixed with the child's name and "/".
    QStringList AllKeys() const;
    // Keys and values of the whole tree, from the root, in AllKeys order.
    QVector<QPair<QString, QVariant>> AllValues() const;
    // True when the whole tree, from the root, holds no value.
    bool IsEmpty() const;
    // Empties the root and closes every open group.
    void Clear();

private:
    struct Entry
    {
        Group* group;
        QString path;
    };

    Group* current() const;
    // Opens the groups of a key before its last "/" and answers the last part.
    QString enterKeyGroup(const QString& key, bool& opened);

    Group m_root;
    QVector<Entry> m_stack;
};
