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
// 0x40). No exception leaves it: the scope ends first, then
//  - a drawing-kit error (OdError) gives E_FAIL and the exception record
//    "Error Desc: <description>" in "VELM_COM_API_EXCEPTION.log";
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
} // namespace KrComApiFrame

// Runs body (answering an HRESULT) in the frame of the named method.
template <class Body>
HRESULT KrComApiCall(const char* method, const char* sourcePath, Body&& body) noexcept
{
    try {
        const CKrCOMAPIEventHelper scope;
        KrComApiFrame::WriteCallRecord(method, sourcePath);
        return body();
    } catch (...) {
        return KrComApiFrame::HandleException(method);
    }
}

// The frame with the calling source file as the class's source path.
#define KR_COM_API_CALL(method, ...) KrComApiCall(method, __FILE__, __VA_ARGS__)
