/*
 * Turns "RCDATA_" image names into icon paths by looking their base name up in a map read from an
 * XML resource. LoadIconMapping and the one-argument resolver share one lazily filled map and hold
 * its mutex for the whole read, copy or lookup. The two-argument resolver works on the caller's
 * map and takes no lock itself.
 */
#include "KrUIIconMapping.h"
#include "KrXmlTree.h"
#include <mutex>

const char* const kKrIconMappingResource = ":/mapping/iconmapping.xml";

namespace {
struct SharedMapping
{
    std::mutex mutex;
    KrUIIconMap map;
};

SharedMapping& shared()
{
    static SharedMapping mapping;
    return mapping;
}

// The process-wide mapping, read while it is empty; the caller holds the
// lock.
const KrUIIconMap& mapping(SharedMapping& s)
{
    if (s.map.empty())
        s.map = KrUIReadIconMapping(QString::fromLatin1(kKrIconMappingResource));
    return s.map;
}
} // namespace

KrUIIconMap KrUIReadIconMapping(const QString& path)
{
    KrUIIconMap map;
    CKrXmlDocument document;
    if (!KrReadXmlFile(path, document))
        return map;
    for (const CKrXmlElement* entry : document.root->childElements(QStringLiteral("map"))) {
        KrUIIconMappingEntry names;
        names.largeName = entry->attribute(QStringLiteral("mappedName"));
        names.smallName = entry->attribute(QStringLiteral("smallMappingName"), names.largeName);
        // When two entries have the same name, the later one replaces the earlier.
        map[entry->attribute(QStringLiteral("name"))] = names;
    }
    return map;
}

KrUIIconMap LoadIconMapping()
{
    SharedMapping& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return mapping(s);
}

QString ResolveResourceIconName(const QString& name, const KrUIIconMap& map)
{
    static const QLatin1String prefix("RCDATA_");
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return name;
    QString rest = name.mid(prefix.size());
    // The size is tested before it is cut off: "RCDATA_16_LINE" leaves "16_LINE", so small is true
    // and the cut leaves "LINE". "RCDATA_LINE" has no further "_" and keeps "LINE".
    const bool small = rest.startsWith(QLatin1String("16"), Qt::CaseInsensitive);
    const int separator = rest.indexOf(QLatin1Char('_'));
    if (separator >= 0)
        rest = rest.mid(separator + 1);
    if (rest.isEmpty())
        return name;
    const auto found = map.find(rest);
    if (found == map.end())
        return name;
    return small ? QStringLiteral(":/images/small_icons/") + found->second.smallName
                 : QStringLiteral(":/images/icons/") + found->second.largeName;
}

QString ResolveResourceIconName(const QString& name)
{
    // Other names return before the lock is taken and do not cause the resource to be read.
    if (!name.startsWith(QLatin1String("RCDATA_"), Qt::CaseInsensitive))
        return name;
    SharedMapping& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ResolveResourceIconName(name, mapping(s));
}
