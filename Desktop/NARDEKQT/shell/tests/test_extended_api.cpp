#include "KrExtendedApiModule.h"
#include "KrUtils.h"
#include "KrWinLibrary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <cxxabi.h>
#include <doctest/doctest.h>
#include <dlfcn.h>
#include <typeinfo>

namespace {
// Source of an extension library: its API object, a CKrARX, counts starts and stops.
const char* const kLibrarySource = R"(
#include "KrARX.h"
struct Api : CKrARX { void Start() override { ++starts; } void Stop() override { ++stops; } int starts = 0, stops = 0; };
static Api api;
extern "C" CKrARX* GetKrARX() { return &api; }
extern "C" int KrTestStarts() { return api.starts; }
extern "C" int KrTestStops() { return api.stops; }
)";

// Files placed in the program folder, where the module loader looks first:
// a private folder stands in for it while the object lives, as the real one
// may not be the user's to write.
struct ProgramFolderFiles
{
    QTemporaryDir folder;
    const CKrString previous = CKrUtils::applicationDirPath();
    QStringList paths;
    ProgramFolderFiles() { CKrUtils::SetApplicationDirPath(CKrString(folder.path())); }
    ~ProgramFolderFiles() { CKrUtils::SetApplicationDirPath(previous); }
    ProgramFolderFiles(const ProgramFolderFiles&) = delete;
    ProgramFolderFiles& operator=(const ProgramFolderFiles&) = delete;
    bool place(const QString& source, const QString& name)
    {
        const QString target = folder.filePath(name);
        if (!folder.isValid() || !QFile::copy(source, target))
            return false;
        paths << target;
        return true;
    }
};

// A shared library without the factory: the C math library.
QString libraryWithoutFactory()
{
    void* m = KrWin::LoadLibraryW(QStringLiteral("libm.so.6"));
    QString path;
    if (KrWin::GetProcAddress(m, "cos")) {
        for (const char* dir : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib"})
            if (QFile::exists(QLatin1String(dir) + QStringLiteral("/libm.so.6")))
                path = QLatin1String(dir) + QStringLiteral("/libm.so.6");
    }
    KrWin::FreeLibrary(m);
    return path;
}

// Builds the extension library with the system's C++ compiler; empty when
// there is none.
QString buildExtensionLibrary(const QTemporaryDir& dir)
{
    QString compiler;
    for (const char* name : {"c++", "g++", "clang++"})
        if (compiler.isEmpty())
            compiler = QStandardPaths::findExecutable(QLatin1String(name));
    if (compiler.isEmpty())
        return QString();
    QFile source(dir.filePath(QStringLiteral("arx.cpp")));
    if (!source.open(QIODevice::WriteOnly) || source.write(kLibrarySource) < 0)
        return QString();
    source.close();
    const QString output = dir.filePath(QStringLiteral("arx.so"));
    QProcess cc;
    // The API's header is the kernel's (platform/JqKernel).
    const QString headers = QFileInfo(QStringLiteral(__FILE__))
                                .absoluteDir()
                                .absoluteFilePath(QStringLiteral("../../../../platform/JqKernel"));
    cc.start(compiler, {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-I") + headers,
                        QStringLiteral("-o"), output, source.fileName()});
    if (!cc.waitForFinished(120000) || cc.exitCode() != 0)
        return QString();
    return output;
}
} // namespace

TEST_CASE("candidate names: the name part, 2025_20 and none, each also in Linux naming")
{
    CHECK(CKrExtendedApiModule::CandidateFileNames(CKrString()) ==
          QStringList{"KrARX.dll", "libKrARX.so", "KrARX2025_20.dll", "libKrARX2025_20.so", "KrARX.dll", "libKrARX.so"});
    CHECK(CKrExtendedApiModule::CandidateFileNames(CKrString("X")) ==
          QStringList{"KrARXX.dll", "libKrARXX.so", "KrARX2025_20.dll", "libKrARX2025_20.so", "KrARX.dll", "libKrARX.so"});
}

TEST_CASE("an empty holder does nothing and answers null")
{
    CKrExtendedApiModule holder;
    holder.Initialize();
    holder.Uninitialize();
    holder.Unload();
    CHECK_FALSE(holder.IsLoaded());
    CHECK(holder.GetARX() == nullptr);
    CHECK(CKrExtendedApiModule::LoadOnDemand(nullptr, CKrString()) == nullptr);

    const CKrString absent(QStringLiteral("NoSuch%1").arg(QCoreApplication::applicationPid()));
    if (QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libKrARX.so"))) {
        // Beside velmc the plug-in host is the last candidate, and it loads.
        CHECK(CKrExtendedApiModule::LoadOnDemand(&holder, absent) != nullptr);
        CHECK(holder.IsLoaded());
        holder.Unload();
        return;
    }
    // No candidate loads: the holder stays empty and is tried again later.
    CHECK(CKrExtendedApiModule::LoadOnDemand(&holder, absent) == nullptr);
    CHECK_FALSE(holder.IsLoaded());
    CHECK(holder.GetStateFlags() == 0);
}

TEST_CASE("a library without the factory counts as loaded and is not tried again")
{
    const QString libm = libraryWithoutFactory();
    REQUIRE_FALSE(libm.isEmpty());
    const QString part = QStringLiteral("N%1").arg(QCoreApplication::applicationPid());
    ProgramFolderFiles files;
    REQUIRE_MESSAGE(files.place(libm, QStringLiteral("libKrARX%1.so").arg(part)), "the private program folder cannot be written");

    CKrExtendedApiModule holder;
    CHECK(CKrExtendedApiModule::LoadOnDemand(&holder, CKrString(part)) == nullptr);
    CHECK(holder.IsLoaded());
    CHECK(holder.GetStateFlags() == 0);
    void* module = holder.GetModuleHandle();

    QFile::remove(files.paths.first()); // a retry would now fail
    CHECK(CKrExtendedApiModule::LoadOnDemand(&holder, CKrString(part)) == nullptr);
    CHECK(holder.IsLoaded());
    CHECK(holder.GetModuleHandle() == module);
    holder.Unload();
    CHECK_FALSE(holder.IsLoaded());
}

TEST_CASE("the factory's object is started once loaded, stopped and freed in two steps")
{
    QTemporaryDir dir;
    const QString built = buildExtensionLibrary(dir);
    REQUIRE_MESSAGE(!built.isEmpty(), "no C++ compiler to build an extension library");
    const QString part = QStringLiteral("F%1").arg(QCoreApplication::applicationPid());
    ProgramFolderFiles files;
    REQUIRE_MESSAGE(files.place(built, QStringLiteral("KrARX%1.dll").arg(part)), "the private program folder cannot be written");

    auto* holder = new CKrExtendedApiModule;
    CKrARX* arx = CKrExtendedApiModule::LoadOnDemand(holder, CKrString(part));
    REQUIRE(arx != nullptr);
    // Calls go through the API's own type: the library's object derives from it.
    const auto* dynamicType = dynamic_cast<const abi::__si_class_type_info*>(&typeid(*arx));
    REQUIRE(dynamicType != nullptr);
    CHECK(std::strcmp(dynamicType->__base_type->name(), typeid(CKrARX).name()) == 0);
    void* module = holder->GetModuleHandle();
    auto starts = reinterpret_cast<int (*)()>(KrWin::GetProcAddress(module, "KrTestStarts"));
    auto stops = reinterpret_cast<int (*)()>(KrWin::GetProcAddress(module, "KrTestStops"));
    REQUIRE(bool(starts));
    REQUIRE(bool(stops));
    CHECK(starts() == 1);
    CHECK(holder->GetStateFlags() == CKrExtendedApiModule::kStarted);
    CHECK(CKrExtendedApiModule::LoadOnDemand(holder, CKrString(part)) == arx); // no second start
    CHECK(starts() == 1);

    holder->Uninitialize();
    CHECK(stops() == 1);
    CHECK(holder->GetStateFlags() == 0);

    // Destroying the holder leaves the library loaded; only a free unloads it.
    const QByteArray path = QFile::encodeName(files.paths.first());
    auto stillLoaded = [&] {
        void* h = ::dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            ::dlclose(h);
        return h != nullptr;
    };
    delete holder;
    CHECK(stillLoaded());
    KrWin::FreeLibrary(module); // the reference the holder kept
    CHECK_FALSE(stillLoaded());
}
