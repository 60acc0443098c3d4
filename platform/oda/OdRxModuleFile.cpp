#include "OdRxModuleFile.h"
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

namespace {
// The module of a module file: its initApp and uninitApp are the file's.
class OdRxFileModule : public OdRxModule
{
public:
    explicit OdRxFileModule(const OdRxModuleFileEntry* entry) : m_entry(entry) {}
    void initApp() override
    {
        if (m_entry->initApp)
            m_entry->initApp();
    }
    void uninitApp() override
    {
        if (m_entry->uninitApp)
            m_entry->uninitApp();
    }

private:
    const OdRxModuleFileEntry* m_entry;
};

OdRxModulePtr refuse(bool silent, const OdString& reason)
{
    if (!silent)
        throw OdError(eInvalidInput, reason);
    return OdRxModulePtr();
}
} // namespace

OdRxModulePtr odrxLoadModuleFile(const OdString& path, bool silent)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile())
        return OdRxModulePtr();
    // Qt 5's QLibrary counts a load of one file on two threads at once
    // twice, and then never frees its record of that file: one load at a
    // time.
    static QMutex loading;
    const QMutexLocker lock(&loading);
    // A module file stays loaded: QLibrary keeps it when the object goes.
    QLibrary library(path);
    if (!library.load())
        return refuse(silent, OdString("%1 is no module file: %2").arg(path, library.errorString()));
    const auto entryFunc = reinterpret_cast<OdRxModuleEntryFunc>(library.resolve(ODRX_MODULE_ENTRY_NAME));
    const OdRxModuleFileEntry* entry = entryFunc ? entryFunc() : nullptr;
    if (!entry || entry->version != ODRX_MODULE_ENTRY_VERSION) {
        const OdString reason = entry
                                    ? OdString("%1 is a module file of version %2").arg(path).arg(entry->version)
                                    : OdString("%1 has no module entry").arg(path);
        // Nothing of it is in use yet.
        library.unload();
        return refuse(silent, reason);
    }
    return OdRxModulePtr(OdRxObjectImpl<OdRxFileModule>::createObject(entry));
}
