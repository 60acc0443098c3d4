// The icon handler: file variants by size, the icon folders in order, the
// caches and the resource-library fallback.
#include "KrIconHandlerImpl.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include "KrUtils.h"
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
class IconHandlerFiles : public CKrSystemFilesStub
{
public:
    KrPathList GetSupportPaths() const override { return support; }
    CKrString GetCustomIconPath() const override { return custom; }
    KrPathList support;
    CKrString custom;
};

class IconHandlerProfile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    IconHandlerFiles files;
};

// The profile pointer is borrowed and starts null, which stands for having no current profile. A
// case can clear it halfway to test that state.
class IconHandlerProfiles : public CKrProfileManagerStub
{
public:
    CKrProfile* GetActiveProfile() const override { return profile; }
    CKrProfile* profile = nullptr;
};

// A UI manager that records the resource files it is asked to register.
class IconHandlerUI : public CKrUIStub
{
public:
    bool RegisterResourceFile(const CKrString& name) override
    {
        // Reports success without loading anything. Names are appended with repeats kept, so
        // comparing with a one-element list also proves a single call.
        registered << name;
        return true;
    }
    QStringList registered;
};

// The UI pointer stays null unless a case sets it, so most cases run the handler with no UI
// manager at all.
class IconHandlerServices : public CKrSystemServicesStub
{
public:
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrUI* GetUI() override { return ui; }
    IconHandlerProfiles profiles;
    CKrUI* ui = nullptr;
};

// Folders custom/, support1/, support2/ and program/ (holding the program
// file) with a current profile that names them; the handler under test is
// registered for the case's life.
struct IconHandlerWorld
{
    // Declared first and so destroyed last: the folders outlive the other members and are deleted
    // with this object.
    QTemporaryDir root;
    IconHandlerServices services;
    IconHandlerProfile profile;
    // These three initializers run before the constructor body, so they capture the global state
    // before it is replaced. The world must also be declared ahead of the handler, because
    // constructing a handler registers it and would otherwise be what gets saved here.
    CKrSystemServices* previousServices = GetKrSystemServices();
    CKrIconHandler* previousHandler = GetKrIconHandler();
    CKrString previousProgram = CKrUtils::applicationFilePath();

    IconHandlerWorld()
    {
        // The loop variable hides the folder() method only inside this loop; the calls below reach
        // the method again.
        for (const char* folder : {"custom", "support1", "support2", "program"})
            REQUIRE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        profile.files.custom = CKrString(folder("custom"));
        // One path ends in a slash and the other does not, so lookups have to cope with both
        // forms.
        profile.files.support = {CKrString(folder("support1") + QLatin1Char('/')), CKrString(folder("support2"))};
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        // No file is created under this name; only its folder matters, as the place where star.png
        // is found.
        CKrUtils::SetApplicationFilePath(CKrString(folder("program") + QStringLiteral("/velmc")));
    }
    // Runs after the handler a case declared later is gone, and before the members die, so the
    // globals never point at a destroyed stub.
    ~IconHandlerWorld()
    {
        CKrUtils::SetApplicationFilePath(previousProgram);
        SetKrSystemServices(previousServices);
        SetKrIconHandler(previousHandler);
    }
    QString folder(const char* name) const { return root.filePath(QString::fromLatin1(name)); }
    // An image of the side length in the folder; the side tells the files apart.
    QString image(const char* folderName, const char* file, int side = 8) const
    {
        QImage picture(side, side, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it is filled before saving.
        picture.fill(Qt::blue);
        const QString path = QDir(folder(folderName)).filePath(QString::fromLatin1(file));
        REQUIRE(picture.save(path, "PNG"));
        return path;
    }
};
} // namespace

TEST_CASE("an icon name resolves to the variant drawn for the size, searched folder by folder")
{
    IconHandlerWorld world;
    const QString line = world.image("custom", "line.png");
    const QString line32 = world.image("custom", "line-32.png");
    const QString line48 = world.image("custom", "line-48.png");
    // The variant name keeps only what precedes the first dot, so a.b.png leads to a-20.png. It is
    // expected at size 40 as well as 20, ahead of the plain a.b.png that also exists.
    const QString dotted20 = world.image("custom", "a-20.png");
    world.image("custom", "a.b.png");
    world.image("custom", "only.png");
    world.image("custom", "only-48.png");
    world.image("support1", "circle.png");
    // Names placed in two folders fix the search order: arc.png must come from support1 rather
    // than support2, box.png from support2 rather than program, and circle.png from support1
    // rather than program.
    const QString arc1 = world.image("support1", "arc.png");
    world.image("support2", "arc.png");
    const QString box = world.image("support2", "box.png");
    world.image("program", "box.png");
    const QString star = world.image("program", "star.png");
    world.image("program", "circle.png");
    const QString circle = QDir::cleanPath(world.folder("support1") + QStringLiteral("/circle.png"));

    struct Case
    {
        const char* name;
        int size;
        QString file;
    };
    // For line.png, size 32 takes the -32 file, 24 takes the -48 file, and both 16 and 48 take the
    // plain one. With no -32 file, only.png at 32 moves on to -48. Quotes around a name are
    // ignored, and an empty path means nothing was found.
    const Case cases[] = {
        {"line.png", 32, line32},        {"line.png", 24, line48},   {"line.png", 16, line},
        {"\"line.png\"", 32, line32},    {"line.png", 48, line},     {"a.b.png", 20, dotted20},
        {"a.b.png", 40, dotted20},       {"only.png", 32, world.folder("custom") + QStringLiteral("/only-48.png")},
        {"circle.png", 16, circle},      {"arc.png", 16, arc1},      {"box.png", 16, box},
        {"star.png", 16, star},          {"none.png", 16, QString()}, {"", 16, QString()},
        {"\"\"", 16, QString()},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CAPTURE(c.size);
        // Only the expected side is cleaned, so the handler itself must return a path without
        // doubled slashes, even for the folder given with a trailing one.
        CHECK(CKrIconHandlerImpl::SizedIconFile(QString::fromLatin1(c.name), c.size) == QDir::cleanPath(c.file));
    }
    // A name that is a file already is taken as it is.
    CHECK(CKrIconHandlerImpl::ResolveIconFile(line) == line);
    // Works on the text alone, as no such file exists here. The suffix brings its own dot:
    // icons/line + -20. + png.
    CHECK(CKrIconHandlerImpl::MakeVariantName(QStringLiteral("icons/line.png"), QStringLiteral("-20."))
          == QStringLiteral("icons/line-20.png"));

    // Without a current profile only the name itself is found.
    world.services.profiles.profile = nullptr;
    CHECK(CKrIconHandlerImpl::ResolveIconFile(QStringLiteral("line.png")).isEmpty());
    CHECK(CKrIconHandlerImpl::ResolveIconFile(line) == line);
}

TEST_CASE("icons and pixmaps come from the files, stay cached, and are empty once caching is disabled")
{
    IconHandlerWorld world;
    world.image("custom", "line.png", 8);
    world.image("custom", "line-32.png", 32);

    CKrIconHandlerImpl handler;
    CHECK(GetKrIconHandler() == &handler);

    // Held by reference because the checks below compare addresses: a cache hit must return the
    // same object, not an equal copy.
    const QIcon& icon = handler.GetIcon(CKrString("line.png"), 32, CKrString());
    REQUIRE_FALSE(icon.isNull());
    // value(0) gives an invalid size for an empty list instead of reading out of range. A side of
    // 32 proves that line-32.png was loaded, since line.png is 8 wide.
    CHECK(icon.availableSizes().value(0) == QSize(32, 32));
    CHECK(&handler.GetIcon(CKrString("\"line.png\""), 32, CKrString()) == &icon);
    // The cache key is the path of the file found, not the name asked for, which is why the quoted
    // and unquoted names share one entry.
    const QString key = world.folder("custom") + QStringLiteral("/line-32.png");
    CHECK(&handler.GetCachedIcon(CKrString(key)) == &icon);

    const QPixmap& pixmap = handler.GetPixmap(CKrString("line.png"), 16, CKrString());
    CHECK(pixmap.size() == QSize(8, 8)); // never scaled up beyond the file's own size
    CHECK(&handler.GetCachedPixmap(CKrString(world.folder("custom") + QStringLiteral("/line.png"))) == &pixmap);

    // A file added after the first lookup is not seen; a missing icon is cached empty.
    CHECK(handler.GetIcon(CKrString("late.png"), 16, CKrString()).isNull());
    world.image("custom", "late.png");
    CHECK(handler.GetCachedIcon(CKrString("late.png")).isNull());
    CHECK(handler.GetCachedIcon(CKrString()).isNull());
    CHECK(handler.GetCachedPixmap(CKrString()).isNull());
    CHECK(handler.GetIcon(CKrString(), 16, CKrString()).isNull());

    // Even the icon cached above comes back null while this is set, and the same request works
    // again once it is cleared. The references taken earlier are not read past this point.
    handler.SetCachingDisabled(true);
    CHECK(handler.GetIcon(CKrString("line.png"), 32, CKrString()).isNull());
    CHECK(handler.GetPixmap(CKrString("line.png"), 32, CKrString()).isNull());
    handler.SetCachingDisabled(false);
    CHECK_FALSE(handler.GetIcon(CKrString("line.png"), 32, CKrString()).isNull());
}

TEST_CASE("an icon known only to a resource library is cached under its bare name")
{
    IconHandlerWorld world;
    // The macro must expand to a string literal, because QStringLiteral accepts nothing else.
    const QString rcc = QStringLiteral(KR_TEST_ICON_LIBRARY);
    CKrIconHandlerImpl handler;
    // No folder of this world holds the file, so a non-null icon can only come from the library.
    const QIcon& square = handler.GetIcon(CKrString("icons/square.png"), 16, CKrString(rcc));
    CHECK_FALSE(square.isNull());
    CHECK_FALSE(handler.GetCachedIcon(CKrString("icons/square.png")).isNull());
    // Asked again without the library, the cached entry answers.
    CHECK_FALSE(handler.GetIcon(CKrString("icons/square.png"), 16, CKrString()).isNull());
    CHECK(handler.GetIcon(CKrString("icons/none.png"), 16, CKrString(rcc)).isNull());
}

TEST_CASE("a named resource library is registered with the UI manager before the file is read")
{
    IconHandlerWorld world;
    IconHandlerUI ui;
    // The UI stub is declared before the handler, so it is still alive when the handler is
    // destroyed.
    world.services.ui = &ui;
    world.image("custom", "plain.png");
    CKrIconHandlerImpl handler;
    // An empty library name must not reach the UI manager, so the list stays empty after this
    // call.
    handler.GetIcon(CKrString("plain.png"), 16, CKrString());
    CHECK(ui.registered.isEmpty());
    const QString rcc = QStringLiteral(KR_TEST_ICON_LIBRARY);
    CHECK_FALSE(handler.GetIcon(CKrString("icons/square.png"), 16, CKrString(rcc)).isNull());
    CHECK(ui.registered == QStringList{rcc});
}
