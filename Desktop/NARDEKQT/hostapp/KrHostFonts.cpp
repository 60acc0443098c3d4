// Fonts: the font file of a font name, substitutes for missing fonts (the
// substitution map, seeded from "Mtextmap.ini"), and the font checks.
#include "KrApplication.h"
#include "KrDlgFontStyle.h"
#include "KrEventHelperInfo.h"
#include "KrUnattended.h"
#include "KrHostAppServicesImpl.h"
#include "KrIniFile.h"
#include "KrMainFrame.h"
#include "KrPathMacros.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrTTFDatabase.h"
#include "KrThreadUtils.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// Keys of m_fontSubstitutions are upper case, so a lookup ignores the letter case of the requested
// name; a key stored with lower-case letters would not be found.
CKrString upper(const OdString& text)
{
    return CKrString(QString(text).toUpper());
}

// The check of a font file for its type: 0 usable, 1 missing or
// unreadable, 2 not a font of that type.
int validateFontType(int fontType, const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 1;
    // Every signature tested below lies within these first 64 bytes; a shorter file just yields
    // fewer bytes and fails the tests.
    const QByteArray head = file.read(64);
    const QString suffix = QFileInfo(path).suffix().toLower();
    switch (fontType) {
    // The three types share one test: the suffix shx and one of the three words near the start. A
    // 0 therefore tells a compiled shape file, not which kind it is.
    case 1:
    case 3:
    case 4:
        // Compiled shape files begin with a text signature naming their kind.
        return suffix == QLatin1String("shx") &&
                       (head.contains("shapes") || head.contains("unifont") || head.contains("bigfont"))
                   ? 0
                   : 2;
    case 2: {
        // The length 4 is given because this signature begins with a zero byte; without it the
        // literal would end there, and an empty prefix matches any file.
        const bool font = head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || head.startsWith("true") ||
                          head.startsWith("OTTO") || head.startsWith("ttcf");
        return font ? 0 : 2;
    }
    default:
        return 2;
    }
}

// Whether the system offers a font family of the name (the system
// services' TrueType families).
bool isInstalledFamily(const OdString& name)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || name.isEmpty())
        return false;
    // The whole family name must match, in any letter case; part of a name is not enough.
    for (const CKrString& family : services->CollectShxFonts(2))
        if (QString(family).compare(QString(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the user may be asked: not for an automation server or call, not
// without a user (headless).
bool mayAsk()
{
    if (CKrEventHelperInfo::Get().IsInsideCOM())
        return false;
    CKrApplication* application = GetKrApplication();
    if (!application)
        return true;
    return !application->IsEmbedding() && !application->GetStartupSwitches().IsHeadless();
}
} // namespace

void CKrHostAppServicesImpl::loadFontMap()
{
    // The result is dropped: this runs inside call_once, so a missing map file counts as an empty
    // map and is not looked for again by lookups.
    LoadShxMap();
}

bool CKrHostAppServicesImpl::LoadShxMap()
{
    const QString folder = GetKrUserDataPath(0, true);
    if (folder.isEmpty())
        return false;
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Support/Mtextmap.ini")));
    if (!QFileInfo::exists(path))
        return false;
    // A damaged map is kept aside by the guarded reader and maps no font.
    const std::unique_ptr<QSettings> ini = KrWin::OpenIniFile(path, "CKrHostAppServicesImpl::LoadShxMap");
    if (!ini)
        return false;
    ini->beginGroup(QStringLiteral("SHX Map"));
    // Taken here and not by the caller: the mutex is not recursive, and GetMappedFontName runs
    // this load before it locks the same mutex.
    std::lock_guard<std::mutex> lock(m_fontMutex);
    for (const QString& key : ini->childKeys()) {
        // Key: the substitute; value: the font it stands in for.
        const QStringList replaced = ini->value(key).toStringList();
        // QSettings splits a value at commas, and only the first entry counts. A line "romans=txt"
        // stores "TXT" -> "romans". Blank values are skipped, and of two keys that replace the
        // same font the later one wins.
        if (!replaced.isEmpty() && !replaced.first().trimmed().isEmpty())
            m_fontSubstitutions[CKrString(replaced.first().trimmed().toUpper())] = CKrString(key.trimmed());
    }
    ini->endGroup();
    return true;
}

bool CKrHostAppServicesImpl::GetMappedFontName(const CKrString& font, CKrString& result, bool /*askSdk*/)
{
    if (font.isEmpty())
        return false;
    // The load must come before the lock below, since LoadShxMap takes m_fontMutex itself.
    std::call_once(m_fontMapLoaded, [this] { loadFontMap(); });
    std::lock_guard<std::mutex> lock(m_fontMutex);
    const auto it = m_fontSubstitutions.find(CKrString(QString(font).toUpper()));
    if (it == m_fontSubstitutions.end())
        return false;
    // The result can be empty although the answer is true: an earlier search ended without a
    // substitute. On false the result is left as it was.
    result = it->second;
    return true;
}

OdString CKrHostAppServicesImpl::RecordFontSubstitution(const OdString& requested, const OdString& substitute)
{
    {
        std::lock_guard<std::mutex> lock(m_fontMutex);
        // An empty substitute is stored too, which keeps getSubstituteFont from searching and
        // asking again for this name. The lock ends with this block, so the message below is
        // written without holding it.
        m_fontSubstitutions[upper(requested)] = CKrString(substitute);
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (services && KrThreadUtils::IsMainThread() && !substitute.isEmpty())
        services->WriteMessage(CKrString(QCoreApplication::translate("CKrHostAppServices", "Substituting [%1] for [%2]")
                                             .arg(QString(substitute), QString(requested))),
                               nullptr);
    return substitute;
}

int CKrHostAppServicesImpl::ValidateFontTypeCached(int fontType, const CKrString& path)
{
    const auto key = std::make_pair(fontType, path);
    {
        std::lock_guard<std::mutex> lock(m_fontMutex);
        const auto it = m_fontTypeChecks.find(key);
        if (it != m_fontTypeChecks.end())
            return it->second;
    }
    // The file is read outside the lock so that other lookups need not wait for the disk. Two
    // threads may check the same file at once; emplace then keeps the first result, and both
    // return it. A stored result stays even if the file changes later.
    const int result = validateFontType(fontType, QString(path));
    std::lock_guard<std::mutex> lock(m_fontMutex);
    return m_fontTypeChecks.emplace(key, result).first->second;
}

OdString CKrHostAppServicesImpl::getFontMapFileName()
{
    const OdString map = getFONTMAP();
    return map.isEmpty() ? OdString() : findFile(map, nullptr, kFontMapFile);
}

bool CKrHostAppServicesImpl::ttfFileNameByDescriptor(const OdTtfDescriptor& descriptor, OdString& fileName)
{
    // m_fontsSet tells a database set to null, which means none, from one that was not set at all,
    // where the kernel's own is asked.
    const CKrTTFDatabase* fonts = m_fontsSet ? m_fonts : CKrTTFDatabase::instance();
    const CKrTTFStylePtr style = fonts ? fonts->findByDescriptor(descriptor, false) : CKrTTFStylePtr();
    if (!style)
        return false;
    fileName = OdString(style->fullPath());
    return true;
}

// Tries the substitution map, then the file search, then the kit's own choice, and answers a file
// name without its folder. An empty answer means that no font was found.
OdString CKrHostAppServicesImpl::getPreferableFont(const OdString& fontName, int fontType)
{
    if (fontName.isEmpty())
        return getSubstituteFont(fontName, fontType);
    CKrString mapped;
    if (GetMappedFontName(CKrString(fontName), mapped, false))
        return mapped.toOdString();
    // Type 2 gets no file search here: without a map entry the answer is empty.
    if (fontType == 2)
        return OdString();
    // The folder is dropped and a missing suffix added for shape fonts: for type 1, "fonts/txt"
    // becomes "txt.shx", while "a.b.shx" stays as it is.
    const QFileInfo info{QString(fontName)};
    QString file = info.completeBaseName();
    const QString suffix = info.suffix();
    if (!suffix.isEmpty())
        file += QLatin1Char('.') + suffix;
    else if (fontType == 1 || fontType == 3 || fontType == 4)
        file += QStringLiteral(".shx");
    CKrSystemServices* services = GetKrSystemServices();
    const auto find = [services](const QString& name) {
        return services ? QString(services->FindFile(CKrString(name), false, nullptr, kFontFile)) : QString();
    };
    QString found = find(file);
    if (found.isEmpty()) {
        found = OdDbHostAppServices2::getPreferableFont(OdString(file), fontType);
        // For types 1 and 4 the kit's answer is only a candidate: it must be found as a file and
        // pass the font check. It is then cached under the requested name, so the next file search
        // can find it directly. Other types take the kit's answer unchanged.
        if (fontType == 1 || fontType == 4) {
            const QString kitFont = found;
            found = kitFont.isEmpty() ? QString() : find(kitFont);
            if (found.isEmpty() || ValidateFontTypeCached(fontType, CKrString(found)) != 0)
                found.clear();
            else if (services)
                services->AddFindFileCacheEntry(CKrString(file), CKrString(found));
        }
    } else if (fontType == 1 && (suffix.compare(QLatin1String("ttf"), Qt::CaseInsensitive) == 0 ||
                                 suffix.compare(QLatin1String("ttc"), Qt::CaseInsensitive) == 0)) {
        // An SHX request is never answered with a TrueType file.
        found.clear();
    }
    return found.isEmpty() ? OdString() : OdString(QFileInfo(found).fileName());
}

// Goes from the cheapest answer to the dearest: an earlier decision, an installed family, the
// alternate font variable of the type, then a question to the user. Only the outcomes that pass
// through RecordFontSubstitution are remembered; the plain empty returns are worked out again at
// the next call.
OdString CKrHostAppServicesImpl::getSubstituteFont(const OdString& fontName, int fontType)
{
    CKrString mapped;
    if (GetMappedFontName(CKrString(fontName), mapped, true))
        return mapped.toOdString(); // decided before, a failed decision too
    if (isInstalledFamily(fontName))
        return OdString(); // the system has it: nothing to substitute
    if (fontType == 1 && (QString(fontName).compare(QLatin1String("gdt"), Qt::CaseInsensitive) == 0 ||
                          QString(fontName).compare(QLatin1String("gdt.shx"), Qt::CaseInsensitive) == 0))
        return OdString();
    OdString alternate;
    switch (fontType) {
    case 1:
    case 2: alternate = getFONTALT(); break;
    case 3: alternate = getSHAPEALT(); break;
    case 4: alternate = getBIGFONTALT(); break;
    default: break;
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (!alternate.isEmpty()) {
        QString path = services ? QString(services->FindFile(CKrString(alternate), false, nullptr, kFontFile)) : QString();
        if (path.isEmpty() && (fontType == 1 || fontType == 2) && isInstalledFamily(alternate))
            path = alternate; // an installed family: the system resolves it
        // When the path is just the name of an installed family, there is no file to open and the
        // font check would answer 1, so it is skipped. Any other path must pass the check for the
        // requested type.
        const bool usable = !path.isEmpty() && (path == QString(alternate) && isInstalledFamily(alternate)
                                                    ? true
                                                    : ValidateFontTypeCached(fontType, CKrString(path)) == 0);
        if (usable)
            return RecordFontSubstitution(fontName, alternate);
    }
    if (fontType == 0)
        return OdString();
    if (mayAsk()) {
        // Returns without recording, so that the question is still open for the next call; a
        // dialog must not start its own event loop in the middle of painting.
        if (KrThreadUtils::IsMainThread() && CKrEventHelperInfo::Get().IsPaintEvent())
            return OdString(); // asked again outside painting
        CKrString selection;
        // The task captures local variables by reference and selection is read right after it, so
        // this call has to finish the task before it returns.
        KrThreadUtils::Task::StaticExecuteInMainThread([&] {
            // Nobody to choose (a script, a call that came in meanwhile):
            // the font stays unsubstituted.
            if (KrNobodyAnswers(true))
                return;
            CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
            CKrDlgFontStyle dialog(fontType, CKrString(fontName), frame ? frame->GetWidget() : nullptr);
            if (dialog.exec() == 1)
                selection = dialog.getSelectedFile();
        });
        if (!selection.isEmpty())
            return RecordFontSubstitution(fontName, selection.toOdString());
    }
    // Reached when nobody may be asked, nobody answers or the dialog is cancelled. The empty
    // decision is recorded, and later calls end at the map lookup above.
    return RecordFontSubstitution(fontName, OdString());
}
