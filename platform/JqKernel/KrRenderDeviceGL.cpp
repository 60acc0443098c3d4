/*
 * Joins the entries of a JSON driver list that match the probed OpenGL profiles and GPU devices
 * into one Blacklist, and writes a text report of the same data. The process shares a single
 * Blacklist, which the overload with a folder reloads in place, so references taken earlier see
 * the new verdict. The report shows that shared list as it stands and does not load it, so a load
 * has to come first for its verdict to appear.
 */
#include "KrRenderDeviceGL.h"
#include "KrGLDriverInfo.h"
#include "KrUtils.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace GLDriver {
namespace {
// The expression is searched for anywhere in the text, so "intel" matches "Intel(R) UHD"; an entry
// that needs the whole text must anchor its expression. An invalid expression matches nothing.
bool matches(const QJsonObject& entry, const char* key, const QString& text)
{
    const QRegularExpression re(entry.value(QLatin1String(key)).toString(), QRegularExpression::CaseInsensitiveOption);
    return re.isValid() && re.match(text).hasMatch();
}
} // namespace

void Blacklist::Clear()
{
    Set(0, false, 0, CKrString());
}

void Blacklist::Set(int features, bool directxDisabled, int displayOptions, const CKrString& driver)
{
    m_features = features;
    m_directxDisabled = directxDisabled;
    m_displayOptions = displayOptions;
    m_driver = driver;
}

bool Blacklist::Load(const CKrString& folder)
{
    // Cleared before anything can fail, so that no early return leaves the verdict of a previously
    // loaded folder in force.
    Clear();
    QFile file(QDir(folder).filePath(QStringLiteral("gl_blacklist.json")));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;

    QList<CKrGLProfileInfo> profiles;
    for (int p : {OPENGL_PROFILE_COMPATIBILITY, OPENGL_PROFILE_CORE, OPENGL_PROFILE_ANGLE}) {
        const CKrGLProfileInfo info = CKrGLDriverInfo::GetProfileInfo(p);
        // A profile that was not probed has no texts to compare, so it cannot satisfy an entry
        // with OpenGL conditions.
        if (info.initialized && !info.renderer.isEmpty())
            profiles << info;
    }
    const QList<GPUDeviceInfo::Device> devices = GPUDeviceInfo::devices();

    for (const QJsonValue& value : doc.object().value(QLatin1String("entries")).toArray()) {
        const QJsonObject entry = value.toObject();
        const bool glConditions = entry.contains(QLatin1String("vendor")) || entry.contains(QLatin1String("renderer")) ||
                                  entry.contains(QLatin1String("version"));
        const bool pciCondition = entry.contains(QLatin1String("pciVendor"));
        // Without this test both glOk and pciOk would start out true and the entry would apply to
        // every machine.
        if (!glConditions && !pciCondition)
            continue;
        CKrString matchedRenderer;
        bool glOk = !glConditions;
        // The OpenGL conditions must hold together in one profile: a vendor from one and a version
        // from another do not add up. The first match, in the order of the list above, supplies
        // the renderer text.
        for (const CKrGLProfileInfo& info : profiles) {
            if ((!entry.contains(QLatin1String("vendor")) || matches(entry, "vendor", info.vendor)) &&
                (!entry.contains(QLatin1String("renderer")) || matches(entry, "renderer", info.renderer)) &&
                (!entry.contains(QLatin1String("version")) || matches(entry, "version", info.version))) {
                glOk = true;
                matchedRenderer = info.renderer;
                break;
            }
        }
        bool pciOk = !pciCondition;
        // Read as hexadecimal, with or without "0x": "0x10de" gives 4318. Text that is no number
        // gives 0, which the test below lets match no device.
        const unsigned pci = entry.value(QLatin1String("pciVendor")).toString().toUInt(nullptr, 16);
        for (const GPUDeviceInfo::Device& d : devices)
            pciOk = pciOk || (pci && d.vendorId == pci);
        if (!glOk || !pciOk)
            continue;
        // Bits add up over the entries: features 1 from one and 12 from another give 13.
        m_features |= entry.value(QLatin1String("features")).toInt();
        m_directxDisabled = m_directxDisabled || entry.value(QLatin1String("directxDisabled")).toBool();
        m_displayOptions |= entry.value(QLatin1String("displayOptions")).toInt();
        // An entry that matched by PCI vendor alone and names no driver leaves this empty, so a
        // later entry can still fill it.
        if (m_driver.isEmpty())
            m_driver = entry.contains(QLatin1String("driver")) ? entry.value(QLatin1String("driver")).toString()
                                                                : QString(matchedRenderer);
    }
    return true;
}

Blacklist& GetGlobalBlacklist()
{
    // Never deleted, so that code running during static destruction can still use it.
    static auto* const blacklist = new Blacklist;
    return *blacklist;
}

Blacklist& GetGlobalBlacklist(const CKrString& folder)
{
    Blacklist& blacklist = GetGlobalBlacklist();
    blacklist.Load(folder);
    return blacklist;
}

bool WriteGLInfoFile(const CKrString& fileName, const std::optional<CKrString>& folder)
{
    const QString name = fileName.isEmpty() ? QStringLiteral("gl_info.txt") : QString(fileName);
    const QString dir = folder ? QString(*folder) : QString(CKrUtils::userDataRoot());
    QDir().mkpath(dir);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier report intact.
    QSaveFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    text += QStringLiteral("written: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    text += QStringLiteral("graphics mode: %1\n").arg(CKrGLDriverInfo::getGraphicsMode());
    static const char* const kProfiles[] = {"compatibility", "core", "es"};
    // The index is both the profile number and the position in kProfiles, so the two orders must
    // agree.
    for (int p = 0; p < 3; ++p) {
        const CKrGLProfileInfo info = CKrGLDriverInfo::GetProfileInfo(p);
        text += QStringLiteral("profile %1: %2").arg(QLatin1String(kProfiles[p]),
                                                     info.initialized ? QStringLiteral("probed") : QStringLiteral("not probed"));
        if (info.initialized)
            text += QStringLiteral(", usable %1, version %2.%3, vendor \"%4\", renderer \"%5\", version text \"%6\"")
                        .arg(info.usable ? 1 : 0)
                        .arg(info.major)
                        .arg(info.minor)
                        .arg(info.vendor, info.renderer, info.version);
        text += QLatin1Char('\n');
    }
    for (const GPUDeviceInfo::Device& d : GPUDeviceInfo::devices())
        text += QStringLiteral("gpu: vendor 0x%1 device 0x%2 driver %3\n")
                    .arg(d.vendorId, 4, 16, QLatin1Char('0'))
                    .arg(d.deviceId, 4, 16, QLatin1Char('0'))
                    .arg(d.driver);
    const Blacklist& b = GetGlobalBlacklist();
    text += QStringLiteral("blacklist: features %1, directx disabled %2, display options %3, driver \"%4\"\n")
                .arg(b.Features())
                .arg(b.IsDirectxDisabled() ? 1 : 0)
                .arg(b.DisplayOptions())
                .arg(b.GetBlackListedDriverInfo());
    file.write(text.toUtf8());
    return file.commit();
}

bool ViewsRenderThroughGL()
{
    return false;
}

} // namespace GLDriver

QMutex CKrGLPrintContext::m_angleMutex;
