/*
 * Checks how the host picks a font for a missing one, finds the file of a font name and caches
 * font checks. FontServices replaces the system services with a search in one temporary folder and
 * records searches, messages and cache entries, while a counting runner replaces the font dialog.
 * The cases therefore check both the answer and what it cost: a remembered answer must cause no
 * further search, message or dialog. The services and the dialog runner are global, so FontFixture
 * installs them on construction and puts the previous ones back at the end.
 */
#include "KrDlgFontStyle.h"
#include "KrEventHelperInfo.h"
#include "KrHostTestSupport.h"
#include "KrThreadUtils.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// System services whose file search looks in one folder, with the font
// families the system offers and the command-window messages.
struct FontServices : KrHostTest::Services
{
    QDir folder;
    QStringList families;
    QStringList messages;
    QStringList cacheEntries;
    // Records every request, found or not, then answers the full path of a file in the folder or
    // an empty string. The flags and the other arguments play no part.
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        searched << name;
        const QString path = folder.filePath(QString(name));
        return QFile::exists(path) ? CKrString(path) : CKrString();
    }
    OdArray<CKrString> CollectShxFonts(unsigned kind) override
    {
        OdArray<CKrString> names;
        // Kind 1 gets an empty list; every other kind gets the families the case has set.
        if (kind != 1)
            for (const QString& family : families)
                names.append(CKrString(family));
        return names;
    }
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << QString(text); }
    // Stores the pair as one text, name first, so that a case can check the name with a prefix.
    bool AddFindFileCacheEntry(const CKrString& name, const CKrString& path) override
    {
        cacheEntries << QString(name) + QLatin1String(" -> ") + QString(path);
        return true;
    }
};

struct FontFixture
{
    KrHostTest::Kit kit;
    QTemporaryDir dir;
    FontServices services;
    // Member initializers run before the constructor body, so this still catches the services that
    // were installed before the fixture's own.
    CKrSystemServices* previous = GetKrSystemServices();
    OdSmartPtr<CKrHostAppServicesImpl> host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    int dialogs = 0;
    CKrDlgFontStyle::Runner previousRunner;

    KrHostTest::FontMapFile mapFile;
    explicit FontFixture(const QByteArray& map = QByteArray()) : mapFile(map)
    {
        services.folder = QDir(dir.path());
        services.host = host.get();
        SetKrSystemServices(&services);
        // Counts the dialog and answers false, as if the user had chosen nothing. A case that
        // needs a choice sets its own runner.
        previousRunner = CKrDlgFontStyle::SetRunner([this](int, const CKrString&, QWidget*, CKrString&) {
            ++dialogs;
            return false;
        });
    }
    // Runs before the members are destroyed, so the global pointer no longer refers to services
    // when that object goes.
    ~FontFixture()
    {
        CKrDlgFontStyle::SetRunner(previousRunner);
        SetKrSystemServices(previous);
    }
    // The default head is enough for the file to count as a usable SHX font; a case passes other
    // bytes to get a file that exists but is refused.
    void shx(const char* name, const QByteArray& head = "shapes 1.0\r\n\x1a")
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(head);
    }
};
} // namespace

TEST_CASE("substitutes: the map first, installed families need none, the alternate is said once" * kKrRunnerOnly)
{
    SUBCASE("a mapped font answers its map entry with no search and no dialog")
    {
        // The entry is looked up by its right side: a request for romans.shx answers Arial, the
        // name on the left.
        FontFixture f("[SHX Map]\nArial=romans.shx\n");
        CHECK(f.host->getSubstituteFont(OdString("romans.shx"), 1) == OdString("Arial"));
        CHECK(f.services.searched.isEmpty());
        CHECK(f.dialogs == 0);
    }
    SUBCASE("FONTALT stands in for a missing SHX font; the second request comes from the map silently")
    {
        FontFixture f;
        // No FONTALT is set here, so the host's own initial value must name simplex.shx; the file
        // only has to exist.
        f.shx("simplex.shx");
        CHECK(f.host->getSubstituteFont(OdString("missing.shx"), 1) == OdString("simplex.shx"));
        CHECK(f.services.messages == QStringList{"Substituting [simplex.shx] for [missing.shx]"});
        // Cleared so that an empty list afterwards proves the second answer came without a search.
        // The name in capitals shows that the map ignores letter case.
        f.services.searched.clear();
        CHECK(f.host->getSubstituteFont(OdString("MISSING.SHX"), 1) == OdString("simplex.shx"));
        CHECK(f.services.messages.size() == 1);
        CHECK(f.services.searched.isEmpty());
    }
    SUBCASE("no substitute: an installed family, gdt, or type 0")
    {
        FontFixture f;
        f.services.families = QStringList{QStringLiteral("DejaVu Sans")};
        CHECK(f.host->getSubstituteFont(OdString("dejavu sans"), 2).isEmpty());
        CHECK(f.host->getSubstituteFont(OdString("gdt"), 1).isEmpty());
        CHECK(f.host->getSubstituteFont(OdString("GDT.SHX"), 1).isEmpty());
        CHECK(f.dialogs == 0);
    }
    SUBCASE("an alternate that is no usable font is dropped; the user is asked, once for the run")
    {
        FontFixture f;
        f.shx("simplex.shx", "not a font at all");
        CHECK(f.host->getSubstituteFont(OdString("lost.shx"), 1).isEmpty());
        CHECK(f.dialogs == 1);
        // The refusal is remembered: the same request again stays empty and opens no second
        // dialog.
        CHECK(f.host->getSubstituteFont(OdString("lost.shx"), 1).isEmpty());
        CHECK(f.dialogs == 1);
        CHECK(f.services.messages.isEmpty());
    }
    SUBCASE("without interaction (an automation call) nobody is asked, and the font is not asked for again")
    {
        FontFixture f;
        // With an empty alternate the request gets as far as the question to the user, which is
        // the step under test.
        f.host->setFONTALT(OdString());
        {
            CKrEventHelperInfo::Scope com;
            CHECK(f.host->getSubstituteFont(OdString("quiet.shx"), 1).isEmpty());
        }
        // Now outside the scope, where a dialog would be allowed. None comes, so the unanswered
        // request was remembered.
        CHECK(f.host->getSubstituteFont(OdString("quiet.shx"), 1).isEmpty());
        CHECK(f.dialogs == 0);
    }
    SUBCASE("during painting nobody is asked and nothing is remembered")
    {
        FontFixture f;
        f.host->setFONTALT(OdString());
        {
            CKrEventHelperInfo::PaintScope paint;
            CHECK(f.host->getSubstituteFont(OdString("later.shx"), 1).isEmpty());
        }
        CHECK(f.dialogs == 0);
        // In contrast to the automation case, the painting request left no trace, so the first
        // request after it does open the dialog.
        CHECK(f.host->getSubstituteFont(OdString("later.shx"), 1).isEmpty());
        CHECK(f.dialogs == 1);
    }
    SUBCASE("the font chosen in the dialog is remembered")
    {
        FontFixture f;
        f.host->setFONTALT(OdString());
        // Replaces the fixture's counting runner. The fixture's destructor still restores the one
        // from before the fixture, so nothing has to be undone here.
        CKrDlgFontStyle::SetRunner([](int type, const CKrString& name, QWidget*, CKrString& chosen) {
            CHECK(type == 4);
            CHECK(name == "big.shx");
            CHECK(KrThreadUtils::IsMainThread());
            chosen = CKrString("chosen.shx");
            return true;
        });
        CHECK(f.host->getSubstituteFont(OdString("big.shx"), 4) == OdString("chosen.shx"));
        CKrString mapped;
        // Asked in capitals, although the font was requested in lower case: the remembered choice
        // is found regardless of case.
        CHECK(f.host->GetMappedFontName(CKrString("BIG.SHX"), mapped, false));
        CHECK(mapped == "chosen.shx");
    }
}

TEST_CASE("the preferable font file of a font name" * kKrRunnerOnly)
{
    FontFixture f;
    f.shx("txt.shx");
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one and the file would be empty.
    f.shx("arial.ttf", QByteArray("\x00\x01\x00\x00", 4));
    CHECK(f.host->getPreferableFont(OdString("txt"), 1) == OdString("txt.shx"));
    CHECK(f.services.searched.contains("txt.shx"));
    // An SHX request is never answered with a TrueType file, even one that exists.
    CHECK(f.host->getPreferableFont(OdString("arial.ttf"), 1).isEmpty());
    CHECK(f.host->getPreferableFont(OdString("arial"), 2).isEmpty());
    // A missing SHX font: the kit's choice (the alternate), when it is a usable font.
    f.shx("simplex.shx");
    CHECK(f.host->getPreferableFont(OdString("gone"), 1) == OdString("simplex.shx"));
    // Only the missing font made an entry; txt.shx, found directly, made none. The entry carries
    // the name with its extension, although the request was for plain gone.
    CHECK(f.services.cacheEntries.size() == 1);
    CHECK(f.services.cacheEntries[0].startsWith(QLatin1String("gone.shx -> ")));
}

TEST_CASE("font checks are made once per font type and file" * kKrRunnerOnly)
{
    FontFixture f;
    f.shx("a.shx");
    const CKrString path(QDir(f.dir.path()).filePath(QStringLiteral("a.shx")));
    // Zero means the file is usable for the type. The same file gives another result for type 2,
    // so the type must be part of the cache key.
    CHECK(f.host->ValidateFontTypeCached(1, path) == 0);
    CHECK(f.host->ValidateFontTypeCached(2, path) != 0);
    QFile::remove(QString(path));
    CHECK(f.host->ValidateFontTypeCached(1, path) == 0); // the first answer stays
}
