#pragma once
// Library loading in the Linux form of LoadLibraryW / GetProcAddress /
// FreeLibrary: dlopen with extern "C" entry names.
#include <QString>

namespace KrWin {
using HMODULE = void*;

// Loads a shared library. A name ending in ".dll" (any case) that does not
// load as given is tried again with ".so" in place of the suffix. Null on
// failure; LastLoadError() tells why.
HMODULE LoadLibraryW(const QString& path);
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);
QString LastLoadError();
} // namespace KrWin
