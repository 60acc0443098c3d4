#pragma once
// The frame that every automation method of the server runs in:
//
//   HRESULT CKrAcadThing::get_Name(BSTR* name)
//   {
//       return KR_COM_API_CALL("get_Name", [&]() -> HRESULT {
//           if (!name)
//               return E_INVALIDARG;
//           …
//       });
//   }
//
// The frame holds the kernel's per-call scope (CKrCOMAPIEventHelper) while
// the work runs and writes the call record "API Name: <method>" with the
// source file of the method's class to "VELM_COM_API.log" (through the
// root extension's WriteAPILog, which writes only while DEBUGMODE has bit
// 0x40). A refusal says why: a failed call that set no error object of its
// own gets one with the alerts the call met (which went to the command line
// instead of asking anybody). No exception leaves it: the scope ends first,
// then
//  - a drawing-kit error (OdError) gives E_FAIL, an error object with its
//    description and the exception record "Error Desc: <description>" in
//    "VELM_COM_API_EXCEPTION.log";
//  - a COM error (KrComError) gives its HRESULT and makes its error object,
//    when it has one, the thread's; no exception record;
//  - the class library's exception (CAtlException) gives its HRESULT, and
//    anything else E_UNEXPECTED, each with the exception record
//    "Error Desc: Unknown Exception".
#include "KrCOMAPIEventHelper.h"
#include "KrComTypes.h"

namespace KrComApiFrame {
extern const char* const kCallLog;      // "VELM_COM_API.log"
extern const char* const kExceptionLog; // "VELM_COM_API_EXCEPTION.log"

// The call record of the method, with the source path as its information.
void WriteCallRecord(const char* method, const char* sourcePath);
// The HRESULT of the exception being handled, after its record; call it
// only inside a catch block.
HRESULT HandleException(const char* method) noexcept;
// The count of the alerts that automation calls met so far.
int AlertCount() noexcept;
// A failed result without an error object gets one that tells the alerts
// met after the first alertsBefore ones; answers hr.
HRESULT Finish(HRESULT hr, int alertsBefore) noexcept;
} // namespace KrComApiFrame

// Runs body (answering an HRESULT) in the frame of the named method.
template <class Body>
HRESULT KrComApiCall(const char* method, const char* sourcePath, Body&& body) noexcept
{
    int alerts = 0;
    try {
        HRESULT hr = S_OK;
        {
            const CKrCOMAPIEventHelper scope;
            alerts = KrComApiFrame::AlertCount();
            KrComApiFrame::WriteCallRecord(method, sourcePath);
            hr = body();
        }
        return KrComApiFrame::Finish(hr, alerts);
    } catch (...) {
        return KrComApiFrame::Finish(KrComApiFrame::HandleException(method), alerts);
    }
}

// The frame with the calling source file as the class's source path.
#define KR_COM_API_CALL(method, ...) KrComApiCall(method, __FILE__, __VA_ARGS__)
