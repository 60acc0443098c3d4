// The application's face towards the program's notifications and the
// events it raises to its sinks.
#include "KrAcadApplication.h"
#include "KrApplication.h"
#include "KrAcadDocument.h"
#include "KrComVariant.h"
#include "KrSystemServices.h"
#include "OdEdUserIO.h"
#include "OdEditor.h"
#include <QMainWindow>


namespace acad_application_events {

// Commands with this flag raise no command events.
constexpr OdInt32 kCommandWithoutEvents = 0x10000000;

// The main window's state as the type library gives it: 2 minimised (or
// hidden), 3 maximised, 1 normal.
LONG mainWindowStateValue(int qtStates)
{
    // The bits can be set together, and the order of the tests decides: a maximised window that
    // was then minimised carries both and gives 2. A state with neither bit, such as full screen,
    // falls through to 1.
    if (qtStates & Qt::WindowMinimized)
        return 2;
    if (qtStates & Qt::WindowMaximized)
        return 3;
    return 1;
}

// The VARIANT owns no memory, so a caller may drop it without VariantClear. True has to be
// VARIANT_TRUE, which is -1 and not 1.
VARIANT boolArgument(bool on)
{
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL;
    argument.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return argument;
}
} // namespace acad_application_events

HRESULT CKrAcadApplicationEvents::fire(DISPID dispid, VARIANT* args, UINT count)
{
    // The sinks may let the application go while they run.
    CComPtr<IUnknown> alive(m_owner->GetUnknown());
    // This face is a member of the application object, so the reference held above keeps the face
    // itself in being as well until the sinks have returned.
    return m_owner->GetEventsConnectionPoint().FireDispatch(dispid, args, count);
}

HRESULT CKrAcadApplicationEvents::fireText(DISPID dispid, const OdString& text)
{
    // The variant owns its copy of the text and frees it on return, after the sinks have run. If
    // it does not hold a string, the copy failed and no event is raised.
    CComVariant argument{QString(text)};
    if (argument.vt != VT_BSTR)
        return E_OUTOFMEMORY;
    return fire(dispid, &argument, 1);
}

bool CKrAcadApplicationEvents::HasSinks() const
{
    return m_owner->GetEventsConnectionPoint().slotCount() > 0;
}

void CKrAcadApplicationEvents::beginSave(OdDbDatabase*, const OdString& intendedName)
{
    fireText(KrAcadApplicationEvent::kBeginSave, intendedName);
}

void CKrAcadApplicationEvents::saveComplete(OdDbDatabase*, const OdString& actualName)
{
    fireText(KrAcadApplicationEvent::kEndSave, actualName);
}

void CKrAcadApplicationEvents::beginDwgOpen(const OdString& fileName)
{
    // The name goes by reference; what a sink writes back is not used.
    BSTR name = KrBstrFromQString(QString(fileName));
    // Without a string there is nothing for the reference to point at, so the event is left out.
    if (!name)
        return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR | VT_BYREF;
    argument.pbstrVal = &name;
    fire(KrAcadApplicationEvent::kBeginOpen, &argument, 1);
    // The argument holds only the address of name, so the string is freed here, once the sinks are
    // done. If a sink put another string in its place, it is that one which is freed.
    SysFreeString(name);
}

void CKrAcadApplicationEvents::endDwgOpen(const OdString& fileName)
{
    fireText(KrAcadApplicationEvent::kEndOpen, fileName);
}

void CKrAcadApplicationEvents::mainFrameMovedOrResized(QWidget* window, bool moved)
{
    const CKrApplication* application = GetKrApplication();
    QMainWindow* main = application ? application->GetMainWindow() : nullptr;
    // The null test on window comes first because a null window would otherwise equal a missing
    // main window.
    if (!window || window != main || !GetKrSystemServices() || !GetKrSystemServices()->GetMainFrame())
        return;
    VARIANT args[2];
    VariantInit(&args[0]);
    args[0].vt = VT_I4;
    // The event carries the handle as a 32-bit VT_I4, so only the low half of a 64-bit value
    // passes. Windows window handles have no more than 32 significant bits.
    args[0].lVal = LONG(quint32(main->winId()));
    args[1] = acad_application_events::boolArgument(moved);
    fire(KrAcadApplicationEvent::kWindowMovedOrResized, args, 2);
}

void CKrAcadApplicationEvents::beginQuit()
{
    // The flag lives on this stack frame and the sinks write to it through the pointer. It is read
    // once, after the sinks have run, and anything but VARIANT_FALSE cancels, so a client's 1
    // counts like -1.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL | VT_BYREF;
    argument.pboolVal = &cancel;
    fire(KrAcadApplicationEvent::kBeginQuit, &argument, 1);
    if (cancel != VARIANT_FALSE) {
        // The veto has to come before the throw, because the throw leaves the function.
        veto();
        throw OdEdCancel();
    }
}

void CKrAcadApplicationEvents::sysVarChanged(OdDbDatabase* db, const OdString& name)
{
    // The value is read only for a listener.
    if (!HasSinks() || !db)
        return;
    CComVariant args[2];
    args[0] = CComVariant(QString(name));
    // If the value cannot be read, the event is dropped instead of being sent with an empty value.
    // Both variants clear themselves on whichever way out is taken.
    if (args[0].vt != VT_BSTR || FAILED(KrVariableToVariant(db, name, &args[1])))
        return;
    fire(KrAcadApplicationEvent::kSysVarChanged, args, 2);
}

void CKrAcadApplicationEvents::appActivated()
{
    fire(KrAcadApplicationEvent::kAppActivate);
}

void CKrAcadApplicationEvents::appDeactivated()
{
    fire(KrAcadApplicationEvent::kAppDeactivate);
}

void CKrAcadApplicationEvents::windowStateChanged(int kind, int state)
{
    // Only the main window's (kind 1); drawing windows are the documents'.
    if (kind != 1)
        return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = acad_application_events::mainWindowStateValue(state);
    fire(KrAcadApplicationEvent::kWindowChanged, &argument, 1);
}

void CKrAcadApplicationEvents::commandWillStart(OdEdCommand* command, OdEdCommandContext*)
{
    // commandEnded makes the same test, so a command that is silent at its start is silent at its
    // end too. Flags of 0x10000001, for example, share a bit with the constant and raise nothing.
    if (command && !(command->flags() & acad_application_events::kCommandWithoutEvents))
        fireText(KrAcadApplicationEvent::kBeginCommand, command->localName());
}

void CKrAcadApplicationEvents::commandEnded(OdEdCommand* command, OdEdCommandContext*)
{
    if (command && !(command->flags() & acad_application_events::kCommandWithoutEvents))
        fireText(KrAcadApplicationEvent::kEndCommand, command->localName());
}

void CKrAcadApplicationEvents::lispWillStart(OdEdCommandContext*, const OdString& firstLine)
{
    fireText(KrAcadApplicationEvent::kBeginLisp, firstLine);
}

void CKrAcadApplicationEvents::lispEnded(OdEdCommandContext*)
{
    fire(KrAcadApplicationEvent::kEndLisp);
}

void CKrAcadApplicationEvents::lispCancelled(OdEdCommandContext*)
{
    fire(KrAcadApplicationEvent::kLispCancelled);
}
