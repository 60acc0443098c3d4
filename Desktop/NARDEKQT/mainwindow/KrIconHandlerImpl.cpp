/*
 * Turns icon names into QIcon and QPixmap objects and caches them. GetIcon resolves a name to the
 * file for the wanted size, loads it, and falls back to a resource library; GetPixmap renders from
 * GetIcon and caches the result in a second map. The results are references into these maps or to
 * shared empty objects, so callers must not keep one past SetCachingDisabled(true), which clears
 * both.
 */
#include "KrIconHandlerImpl.h"
#include "KrKernelFeatures.h"
#include "KrMainWindowModule.h"
#include "KrLoadIconsFromDll.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>

namespace {
const QIcon& iconHandlerEmptyIcon()
{
    static const QIcon empty;
    return empty;
}

const QPixmap& iconHandlerEmptyPixmap()
{
    static const QPixmap empty;
    return empty;
}

// Null when there are no services yet or no current profile; ResolveIconFile then gives up on the
// folder search.
CKrSystemFiles* iconHandlerFileLocations()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
    return profile ? profile->GetSystemFiles() : nullptr;
}

bool iconHandlerIsFile(const QString& path)
{
    return QFileInfo(path).isFile();
}
} // namespace

std::unique_ptr<CKrIconHandler> CreateKrIconHandler()
{
    return std::make_unique<CKrIconHandlerImpl>();
}

CKrIconHandlerImpl::CKrIconHandlerImpl()
{
    SetKrIconHandler(this);
}

CKrIconHandlerImpl::~CKrIconHandlerImpl()
{
    SetCachingDisabled(true);
    // Another handler may have registered since, and its registration must stay.
    if (GetKrIconHandler() == this)
        SetKrIconHandler(nullptr);
}

void CKrIconHandlerImpl::SetCachingDisabled(bool disabled)
{
    if (disabled) {
        m_iconCache.clear();
        m_pixmapCache.clear();
    }
    m_cachingDisabled = disabled;
}

QString CKrIconHandlerImpl::ResolveIconFile(const QString& name)
{
    if (name.isEmpty())
        return {};
    QString bare = name;
    bare.remove(QLatin1Char('"'));
    if (bare.isEmpty())
        return {};
    // A relative name is tested against the process's current directory first, ahead of the icon
    // folders.
    if (iconHandlerIsFile(bare))
        return bare;
    CKrSystemFiles* files = iconHandlerFileLocations();
    if (!files)
        return {};
    QStringList folders;
    folders << QString(files->GetCustomIconPath());
    for (const CKrString& support : files->GetSupportPaths())
        folders << QString(support);
    folders << QFileInfo(QString(CKrUtils::applicationFilePath())).path();
    for (const QString& folder : folders) {
        // An empty folder would turn "line.png" into "/line.png" and search the root.
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + bare);
        if (iconHandlerIsFile(candidate))
            return candidate;
    }
    return {};
}

QString CKrIconHandlerImpl::MakeVariantName(const QString& path, const QString& variant)
{
    const QFileInfo info(path);
    // The variant brings its own dot. The base ends at the first dot and the suffix starts after
    // the last, so "a.b.png" with "-20." gives "a-20.png".
    return QDir::cleanPath(info.path()) + QLatin1Char('/') + info.baseName() + variant + info.suffix();
}

QString CKrIconHandlerImpl::SizedIconFile(const QString& name, int size)
{
    const QString path = ResolveIconFile(name);
    if (path.isEmpty())
        return {};
    QStringList variants;
    if (size == 20 || size == 40)
        variants << QStringLiteral("-20.");
    else if (size == 24)
        variants << QStringLiteral("-48.");
    else if (size == 32)
        variants << QStringLiteral("-32.") << QStringLiteral("-48.");
    // For size 32, "line-32.png" is tried before "line-48.png". A size without variants, such as
    // 16, goes straight to the resolved file.
    for (const QString& variant : variants) {
        const QString candidate = MakeVariantName(path, variant);
        if (iconHandlerIsFile(candidate))
            return candidate;
    }
    return path;
}

const QIcon& CKrIconHandlerImpl::GetIcon(const CKrString& name, int size, const CKrString& resource)
{
    if (m_cachingDisabled || !IsGuiApplication())
        return iconHandlerEmptyIcon();
    const QString bareName = name;
    QString key = SizedIconFile(bareName, size);
    // An unresolved name serves as its own key, which also lets a path inside a resource file that
    // is not yet registered be loaded below.
    if (key.isEmpty())
        key = bareName;

    const auto cached = m_iconCache.constFind(key);
    // A null icon under a non-empty key is not settled: the load is tried again on each call,
    // since the file or resource may have become available.
    const bool settled = cached != m_iconCache.constEnd() && (!cached->isNull() || key.isEmpty());
    if (!settled) {
        if (key.isEmpty()) {
            m_iconCache.insert(key, QIcon());
        } else {
            // A named resource is a compiled Qt resource file that the UI
            // manager registers (once) before the file is read.
            if (!QString(resource).isEmpty())
                if (CKrSystemServices* services = GetKrSystemServices())
                    if (CKrUI* ui = services->GetUI())
                        ui->RegisterResourceFile(resource);
            // QIcon reads a file lazily, so the image is loaded here to prove that it is readable
            // before the icon is cached.
            const QPixmap image(key);
            if (!image.isNull())
                return *m_iconCache.insert(key, QIcon(key));
        }
    }
    if (!bareName.isEmpty() && !QString(resource).isEmpty()) {
        QIcon fromLibrary;
        // Zero means the library had the icon. It is stored under the bare name, not under the
        // sized file.
        if (CKrLoadIconsFromDll::loadQIcon(resource, name, fromLibrary) == 0)
            return *m_iconCache.insert(bareName, fromLibrary);
    }
    // The last resort returns what the cache holds, or adds a null icon so that there is an entry
    // to refer to.
    auto entry = m_iconCache.find(key);
    if (entry == m_iconCache.end())
        entry = m_iconCache.insert(key, QIcon());
    return *entry;
}

const QPixmap& CKrIconHandlerImpl::GetPixmap(const CKrString& name, int size, const CKrString& resource)
{
    if (m_cachingDisabled)
        return iconHandlerEmptyPixmap();
    QString key = SizedIconFile(name, size);
    if (key.isEmpty())
        key = name;
    if (!m_pixmapCache.contains(key)) {
        if (key.isEmpty()) {
            m_pixmapCache.insert(key, QPixmap());
        } else {
            // The resolved key is passed as the name and resolved again. For "line-20.png" at size
            // 20, GetIcon looks for "line-20-20.png", finds none and keeps the file itself.
            const QIcon icon = GetIcon(CKrString(key), size, resource);
            m_pixmapCache.insert(key, icon.pixmap(size, size, QIcon::Normal, QIcon::Off));
        }
    }
    return *m_pixmapCache.find(key);
}

// Looks in the cache alone, without searching for files, so the key must be one GetIcon stored
// under. An unknown key gets a null icon, which GetIcon still treats as unsettled and tries to
// load.
const QIcon& CKrIconHandlerImpl::GetCachedIcon(const CKrString& key)
{
    if (QString(key).isEmpty())
        return iconHandlerEmptyIcon();
    auto entry = m_iconCache.find(key);
    if (entry == m_iconCache.end())
        entry = m_iconCache.insert(key, QIcon());
    return *entry;
}

// The same lookup for pixmaps: an unknown key gets a null pixmap as its entry, and an empty key
// adds nothing.
const QPixmap& CKrIconHandlerImpl::GetCachedPixmap(const CKrString& key)
{
    if (QString(key).isEmpty())
        return iconHandlerEmptyPixmap();
    auto entry = m_pixmapCache.find(key);
    if (entry == m_pixmapCache.end())
        entry = m_pixmapCache.insert(key, QPixmap());
    return *entry;
}
