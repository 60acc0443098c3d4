#pragma once
// Process-wide data made first in main: the debug setting that switches off
// the threaded for-each, and the Qt resource bundle beside the program.
#include "KrLogger.h"
#include "KrString.h"

// Debug setting read by the multi-threaded for-each template; its
// description is registered by KrInitPreMainData.
extern const char* const kKrThreadsDisableKey;         // "KrThreadsDisable"
extern const char* const kKrThreadsDisableDescription; // "Disable multi threading for the Foreach template"

// A Qt resource bundle file, registered while the object lives.
class CKrResourceBundle
{
public:
    // Registers the file under the map root (empty: the resource root).
    explicit CKrResourceBundle(const QString& rccFile, const QString& mapRoot = QString());
    ~CKrResourceBundle();
    CKrResourceBundle(const CKrResourceBundle&) = delete;
    CKrResourceBundle& operator=(const CKrResourceBundle&) = delete;
    bool IsRegistered() const { return m_registered; }
    const QString& GetFile() const { return m_file; }

private:
    QString m_file;
    QString m_mapRoot;
    bool m_registered = false;
};

// File name of the program's resource bundle, beside the program.
extern const char* const kKrResourceBundleName; // "resource.rcc"
// The bundle registered by KrInitPreMainData from the program's own folder
// (the folder of /proc/self/exe); unregistered when the process exits
// through the run time (an early return of main). Null when none was found
// or before KrInitPreMainData.
const CKrResourceBundle* KrPreMainResourceBundle();

// The first step of main (once per process): the kernel's allocator, the
// debug-setting descriptions and the program's resource bundle.
void KrInitPreMainData();
