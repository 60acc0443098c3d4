/*
 * Carries out automation calls on named layer states by building a short-lived
 * OdDbLayerStateManager over the working database and turning its OdResult into an HRESULT.
 * SetDatabase has to succeed first; the other members then ask database() for the pointer, which
 * also lets go of a drawing that has closed. Calls that address an existing state test
 * hasLayerState before acting, so an unknown name is told apart from a failing store. Import and
 * Export add the file side: state text in a .las file or, for Import only, the states of another
 * drawing.
 */
#include "KrAcadLayerStateManager.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerStateManager.h"
#include "OdError.h"
#include "OdOxInterfaces.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace acad_layer_states {

// Problems with a name are kept apart from failures of the store, so that a client can correct its
// argument. For example, a rename that the store answers with eDuplicateKey reaches the client as
// E_INVALIDARG, while a code not listed here becomes E_FAIL.
HRESULT resultOf(OdResult result)
{
    switch (result) {
    case eOk:
        return S_OK;
    case eInvalidInput:
    case eKeyNotFound:
    case eDuplicateKey:
        return E_INVALIDARG;
    default:
        return E_FAIL;
    }
}

// The first folder of the current profile's drawing paths (with its
// separator); empty without one.
QString firstDrawingsFolder()
{
    // An OdError on the way to the profile is treated like a missing profile: the caller sees an
    // empty folder, which Export answers with E_FAIL.
    try {
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrProfile* profile = services->GetProfileManager().GetCurrentProfile())
                if (CKrSystemFiles* files = profile->GetSystemFiles()) {
                    const KrPathList paths = files->GetDrawingsPaths();
                    // front() must not be called on an empty list, so a profile without drawing
                    // paths falls through to the empty string.
                    if (!paths.empty())
                        return paths.front();
                }
    } catch (const OdError&) {
        // no profiles
    }
    return QString();
}
} // namespace acad_layer_states

using namespace acad_layer_states;

// The close of a drawing is noticed by lookup, not by a notification: each call asks whether a
// document still has this database. Once the lookup fails the pointer stays null until the next
// SetDatabase. A database that had no document when it was set skips the test, because the lookup
// would fail at once and drop a database that is still wanted.
OdDbDatabase* CKrAcadLayerStateManager::database()
{
    if (m_database && m_ofDocument) {
        CKrSystemServices* services = GetKrSystemServices();
        if (!services || !services->GetDocumentManager().FindDocumentByDatabase(m_database.get()))
            m_database = OdDbDatabasePtr(); // its drawing has closed
    }
    return m_database.get();
}

HRESULT CKrAcadLayerStateManager::SetDatabase(IAcadDatabase* object)
{
    return KR_COM_API_CALL("SetDatabase", [&]() -> HRESULT {
        if (!object)
            return E_INVALIDARG;
        CComPtr<IAcadBaseDatabase> base;
        if (FAILED(object->QueryInterface(IAcadBaseDatabase::iid(), reinterpret_cast<void**>(&base))) || !base)
            return E_INVALIDARG;
        OdDbDatabase* found = nullptr;
        const HRESULT hr = base->GetDatabase(&found);
        if (FAILED(hr))
            return hr;
        if (!found)
            return E_INVALIDARG;
        // Nothing is stored before the checks above have passed, so a failed call leaves the
        // earlier database in use.
        m_database = OdDbDatabasePtr(found);
        CKrSystemServices* services = GetKrSystemServices();
        // Records whether a document has the database right now. database() needs this to tell a
        // drawing that has closed from a database that never had a document.
        m_ofDocument = services && services->GetDocumentManager().FindDocumentByDatabase(found);
        return S_OK;
    });
}

HRESULT CKrAcadLayerStateManager::put_Mask(BSTR name, LONG mask)
{
    return KR_COM_API_CALL("put_Mask", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        OdDbLayerStateManager states(db);
        if (!states.hasLayerState(state))
            return E_INVALIDARG;
        // The interface passes a signed LONG but the store takes unsigned bits. The cast keeps the
        // bit pattern: -1 is stored as 0xFFFFFFFF, and get_Mask turns it back into -1.
        return resultOf(states.setLayerStateMask(state, OdUInt32(mask)));
    });
}

HRESULT CKrAcadLayerStateManager::get_Mask(BSTR name, LONG* mask)
{
    return KR_COM_API_CALL("get_Mask", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        OdDbLayerStateManager states(db);
        if (!mask || !states.hasLayerState(state))
            return E_INVALIDARG;
        // The store fills a local first, so the client's variable is written only when the read
        // succeeded.
        OdUInt32 value = 0;
        const HRESULT hr = resultOf(states.getLayerStateMask(state, value));
        if (SUCCEEDED(hr))
            *mask = LONG(value);
        return hr;
    });
}

HRESULT CKrAcadLayerStateManager::Save(BSTR name, LONG mask)
{
    return KR_COM_API_CALL("Save", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        // Unlike the other members, Save does not ask for an existing state, since the name may be
        // new. Only an empty name is refused here; the rest is left to the store.
        if (state.isEmpty())
            return E_INVALIDARG;
        return resultOf(OdDbLayerStateManager(db).saveLayerState(state, OdUInt32(mask)));
    });
}

HRESULT CKrAcadLayerStateManager::Restore(BSTR name)
{
    return KR_COM_API_CALL("Restore", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        OdDbLayerStateManager states(db);
        if (!states.hasLayerState(state))
            return E_INVALIDARG;
        // The state is restored with the mask stored for it, so a change made through put_Mask
        // takes effect at the next Restore. If the mask cannot be read, nothing is restored.
        OdUInt32 mask = 0;
        HRESULT hr = resultOf(states.getLayerStateMask(state, mask));
        if (SUCCEEDED(hr))
            hr = resultOf(states.restoreLayerState(state, mask));
        return hr;
    });
}

HRESULT CKrAcadLayerStateManager::Delete(BSTR name)
{
    return KR_COM_API_CALL("Delete", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        OdDbLayerStateManager states(db);
        if (!states.hasLayerState(state))
            return E_INVALIDARG;
        return resultOf(states.deleteLayerState(state));
    });
}

HRESULT CKrAcadLayerStateManager::Rename(BSTR name, BSTR newName)
{
    return KR_COM_API_CALL("Rename", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        const OdString renamed(KrQStringFromBstr(newName));
        OdDbLayerStateManager states(db);
        // Only the old name is looked up. Whether the new one is already taken is left to
        // renameLayerState, whose eDuplicateKey comes back as E_INVALIDARG.
        if (renamed.isEmpty() || !states.hasLayerState(state))
            return E_INVALIDARG;
        return resultOf(states.renameLayerState(state, renamed));
    });
}

HRESULT CKrAcadLayerStateManager::Import(BSTR fileName)
{
    return KR_COM_API_CALL("Import", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        QString path = KrQStringFromBstr(fileName);
        if (path.isEmpty())
            return E_INVALIDARG;
        // Only a name without a suffix is completed: "walls" becomes "walls.las", while
        // "walls.dwg" stays and is read as a drawing further down.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".las");
        if (!QFileInfo(path).isFile())
            return E_INVALIDARG;
        OdDbLayerStateManager states(db);
        if (QFileInfo(path).suffix() == QLatin1String("las")) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return E_FAIL;
            OdString name;
            return resultOf(states.importData(file.readAll(), name));
        }
        // Any other file is read as a drawing, whose states are copied in.
        OdDbHostAppServices* host = db->appServices();
        if (!host)
            return E_FAIL;
        OdDbDatabasePtr source;
        // A reader that throws and one that returns null end in the same test below.
        try {
            source = host->readFile(OdString(path));
        } catch (const OdError&) {
            source = OdDbDatabasePtr();
        }
        if (!source)
            return E_FAIL;
        const OdArray<OdString> names = OdDbLayerStateManager(source.get()).getLayerStateNames();
        // A drawing without layer states counts as a wrong argument, so S_OK means that at least
        // one state was imported.
        if (names.isEmpty())
            return E_INVALIDARG;
        // The first failure ends the loop, and the states imported before it stay in the database.
        // `source` has to live until the loop is done, because each import reads from it.
        for (const OdString& name : names) {
            const HRESULT hr = resultOf(states.importLayerStateFromDb(name, source.get()));
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    });
}

HRESULT CKrAcadLayerStateManager::Export(BSTR name, BSTR fileName)
{
    return KR_COM_API_CALL("Export", [&]() -> HRESULT {
        OdDbDatabase* db = database();
        if (!db)
            return E_FAIL;
        const OdString state(KrQStringFromBstr(name));
        OdDbLayerStateManager states(db);
        if (!states.hasLayerState(state))
            return E_INVALIDARG;
        const QString given = KrQStringFromBstr(fileName);
        QString target = given;
        // QFileInfo gives "." as the path of a name without a folder: "walls" gives ".",
        // "C:/out/walls.las" gives "C:/out".
        if (given.isEmpty() || QFileInfo(given).path() == QLatin1String(".")) {
            // A bare name goes to the first drawings folder.
            const QString folder = firstDrawingsFolder();
            if (folder.isEmpty())
                return E_FAIL;
            // The folder already ends with its separator. With "C:/Dwg/", an empty file name and
            // the state "Walls", the target becomes "C:/Dwg/Walls.las". A name given with another
            // folder skips this branch and is used unchanged.
            target = folder + (given.isEmpty() ? QString(state) : given);
            if (!target.endsWith(QLatin1String(".las")))
                target += QStringLiteral(".las");
        } else if (!QFileInfo(QFileInfo(given).path()).isDir()) {
            return E_INVALIDARG;
        }
        QByteArray text;
        // The text is produced before the file is opened, so a state that cannot be exported
        // touches no file.
        const HRESULT hr = resultOf(states.exportData(state, text));
        if (FAILED(hr))
            return hr;
        QSaveFile file(target);
        // The order of the tests matters: commit() runs only after the whole text was taken.
        // Without it, QSaveFile discards its temporary file when it is destroyed.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return E_FAIL;
        return S_OK;
    });
}
