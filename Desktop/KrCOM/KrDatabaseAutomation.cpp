/*
 * Works as one chain in which each step needs the result of the step before: class id, library,
 * class object, factory, object, binding, hand-over. A failed step returns at once, and the smart
 * pointers release what was made so far.
 */
#include "KrDatabaseAutomation.h"
#include "KrAcadApplication.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "OdDbDatabase.h"
#include "OdOxAutomation.h"

void KrMakeDatabaseAutomationObject(OdDbDatabase* database)
{
    if (!database)
        return;
    OdOxOleLinkManager* links = OdOxGetOleLinkManager();
    CLSID classId = GUID_NULL;
    if (!links || !KrGuidFromString(database->getClassID(), &classId))
        return;
    KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(QString::fromLatin1(kOdOxLibraryName));
    const auto getClassObject = KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
    if (!getClassObject)
        return;
    CComPtr<IUnknown> classObject;
    if (FAILED(getClassObject(classId, IUnknown::iid(), reinterpret_cast<void**>(&classObject))) || !classObject)
        return;
    // The class object is asked for its factory face, never taken for it.
    CComQIPtr<IClassFactory> factory(classObject);
    CComPtr<IUnknown> object;
    if (!factory || FAILED(factory->CreateInstance(nullptr, IUnknown::iid(), reinterpret_cast<void**>(&object))) ||
        !object)
        return;
    CComQIPtr<IAcadBaseDatabase> binder(object);
    CComQIPtr<IRetrieveApplication> parent(object);
    if (!binder || !parent || FAILED(binder->SetDatabase(&database)))
        return;
    // Stays null when there is no application object or it refuses IDispatch; the parent is then
    // set to null and the object is still handed over.
    CComPtr<IDispatch> application;
    if (CKrAcadApplication* shared = GetAcadApplicationObject())
        shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&application));
    parent->SetApplicationObject(application);
    // Detach gives up the local reference without releasing it, so the object outlives this
    // function.
    links->setIUnknown(database, object.Detach());
}
