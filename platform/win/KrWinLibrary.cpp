/*
 * Opens shared libraries with dlopen and looks up names in them, with a failure text kept per
 * thread for LastLoadError. A successful load does not clear that text, so it means something only
 * right after a null result.
 */
#include "KrWinLibrary.h"
#include <QFile>
#include <dlfcn.h>

namespace KrWin {
namespace {
thread_local QString t_lastError;

HMODULE tryOpen(const QString& path)
{
    void* h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* err = ::dlerror();
        t_lastError = err ? QString::fromLocal8Bit(err) : QStringLiteral("cannot load %1").arg(path);
    }
    return h;
}
} // namespace

HMODULE LoadLibraryW(const QString& path)
{
    if (path.isEmpty()) {
        t_lastError = QStringLiteral("empty library name");
        return nullptr;
    }
    if (HMODULE h = tryOpen(path))
        return h;
    if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
        // The error for the name as given outlives a failed second try: for "a.dll" the caller
        // reads why a.dll failed, not a.so.
        const QString firstError = t_lastError;
        if (HMODULE h = tryOpen(path.left(path.size() - 4) + QStringLiteral(".so")))
            return h;
        t_lastError = firstError;
    }
    return nullptr;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    ::dlerror();
    return ::dlsym(module, name);
}

bool FreeLibrary(HMODULE module)
{
    return module && ::dlclose(module) == 0;
}

QString LastLoadError()
{
    return t_lastError;
}

} // namespace KrWin
