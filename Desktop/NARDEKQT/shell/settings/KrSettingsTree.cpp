/*
 * Keeps the settings as nested maps, walked through a stack of open groups. Methods that take a
 * key normalise it, open the groups before its last "/", act on the group then on top and close
 * what they opened, so the caller's group is the same afterwards. The stack holds raw pointers
 * into the tree that m_root owns, each entry at or below the one before it. Even a lookup adds the
 * groups on its way, so emptiness is judged by values and not by groups.
 */
#include "KrSettingsTree.h"

QString NormalizeKey(const QString& key)
{
    QString k = key.toLower();
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int start = 0;
    while (start < k.size() && k.at(start) == QLatin1Char('/'))
        ++start;
    int end = k.size();
    while (end > start && k.at(end - 1) == QLatin1Char('/'))
        --end;
    return k.mid(start, end - start).toLower();
}

CKrSettingsTree::Group* CKrSettingsTree::Group::child(const QString& name) const
{
    const auto it = children.find(name);
    return it == children.end() ? nullptr : it->second.get();
}

CKrSettingsTree::Group* CKrSettingsTree::Group::ensureChild(const QString& name)
{
    // operator[] adds a null slot for a new name, so it has to be filled at once: holdsValues()
    // and collect() dereference every child without a test.
    std::unique_ptr<Group>& slot = children[name];
    if (!slot)
        slot = std::make_unique<Group>();
    return slot.get();
}

void CKrSettingsTree::Group::clear()
{
    children.clear();
    values.clear();
}

bool CKrSettingsTree::Group::holdsValues() const
{
    if (!values.empty())
        return true;
    for (const auto& c : children)
        if (c.second->holdsValues())
            return true;
    return false;
}

CKrSettingsTree::CKrSettingsTree() = default;
CKrSettingsTree::~CKrSettingsTree() = default;

CKrSettingsTree::Group* CKrSettingsTree::current() const
{
    return m_stack.isEmpty() ? const_cast<Group*>(&m_root) : m_stack.last().group;
}

void CKrSettingsTree::BeginGroup(const QString& path)
{
    Entry entry{current(), QString()};
    // SkipEmptyParts drops the gap in "a//b", so no group gets an empty name: "a" is made, then
    // "b" in it, and the entry's path is "a/b/".
    const QStringList parts = NormalizeKey(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        entry.group = entry.group->ensureChild(part);
        entry.path += part + QLatin1Char('/');
    }
    // Pushed even when the path had no parts, so that the matching EndGroup does not close an
    // outer group.
    m_stack.append(entry);
}

void CKrSettingsTree::EndGroup()
{
    if (!m_stack.isEmpty())
        m_stack.removeLast();
}

QString CKrSettingsTree::CurrentGroupPath() const
{
    QString path;
    for (const Entry& e : m_stack)
        path += e.path;
    return path;
}

// For "a/b/c" the cut is at 3: "a/b" is opened and "c" returned. When opened comes back true, the
// caller owes one EndGroup.
QString CKrSettingsTree::enterKeyGroup(const QString& key, bool& opened)
{
    const int cut = key.lastIndexOf(QLatin1Char('/'));
    opened = cut >= 0;
    if (!opened)
        return key;
    BeginGroup(key.left(cut));
    return key.mid(cut + 1);
}

QVariant CKrSettingsTree::Value(const QString& key, const QVariant& defaultValue)
{
    const QString k = NormalizeKey(key);
    if (k.isEmpty())
        return defaultValue;
    bool opened = false;
    const QString name = enterKeyGroup(k, opened);
    const Group* g = current();
    const auto it = g->values.find(name);
    QVariant result = it == g->values.end() ? defaultValue : it->second;
    if (opened)
        EndGroup();
    return result;
}

void CKrSettingsTree::SetValue(const QString& key, const QVariant& value)
{
    const QString k = NormalizeKey(key);
    if (k.isEmpty())
        return;
    bool opened = false;
    const QString name = enterKeyGroup(k, opened);
    current()->values[name] = value;
    if (opened)
        EndGroup();
}

bool CKrSettingsTree::ContainsKey(const QString& key)
{
    const QString k = NormalizeKey(key);
    if (k.isEmpty())
        return false;
    bool opened = false;
    const QString name = enterKeyGroup(k, opened);
    const bool found = current()->values.count(name) != 0;
    if (opened)
        EndGroup();
    return found;
}

void CKrSettingsTree::Remove(const QString& path)
{
    // Tested before normalising, so only a truly empty path clears the group; "/" normalises to
    // nothing and is ignored below.
    if (path.isEmpty()) {
        current()->clear();
        return;
    }
    const QString k = NormalizeKey(path);
    if (k.isEmpty())
        return;
    bool opened = false;
    const QString name = enterKeyGroup(k, opened);
    current()->values.erase(name);
    if (opened)
        EndGroup();
}

bool CKrSettingsTree::ContainsGroup(const QString& name)
{
    bool opened = false;
    const QString last = enterKeyGroup(name.toLower(), opened);
    const bool found = current()->child(last) != nullptr;
    if (opened)
        EndGroup();
    return found;
}

bool CKrSettingsTree::RemoveGroup(const QString& name)
{
    bool opened = false;
    const QString last = enterKeyGroup(name.toLower(), opened);
    // Erasing frees the whole subtree. The open groups are the one that holds the child and its
    // ancestors, so no stack entry points into what goes.
    const bool found = current()->children.erase(last) != 0;
    if (opened)
        EndGroup();
    return found;
}

QStringList CKrSettingsTree::ChildGroups() const
{
    QStringList names;
    for (const auto& c : current()->children)
        names << c.first;
    return names;
}

QStringList CKrSettingsTree::ChildKeys() const
{
    QStringList keys;
    for (const auto& v : current()->values)
        keys << v.first;
    return keys;
}

namespace {
// The prefix grows by one name and "/" per level: a key "x" beside a group "a" that holds "y"
// gives "x", then "a/y".
void collect(const CKrSettingsTree::Group& g, const QString& prefix, QVector<QPair<QString, QVariant>>& out)
{
    for (const auto& v : g.values)
        out.append(qMakePair(prefix + v.first, v.second));
    for (const auto& c : g.children)
        collect(*c.second, prefix + c.first + QLatin1Char('/'), out);
}
} // namespace

QStringList CKrSettingsTree::AllKeys() const
{
    QVector<QPair<QString, QVariant>> values;
    collect(*current(), QString(), values);
    QStringList keys;
    keys.reserve(values.size());
    for (const auto& v : values)
        keys << v.first;
    return keys;
}

QVector<QPair<QString, QVariant>> CKrSettingsTree::AllValues() const
{
    QVector<QPair<QString, QVariant>> values;
    collect(m_root, QString(), values);
    return values;
}

bool CKrSettingsTree::IsEmpty() const { return !m_root.holdsValues(); }

void CKrSettingsTree::Clear()
{
    // The entries point into the groups freed next, so none may stay on the stack.
    m_stack.clear();
    m_root.clear();
}
