#pragma once
// Error objects and the two exceptions that automation code meets.
//
// Each thread has its own error object: SetErrorInfo replaces it (a
// reference is held), GetErrorInfo hands it over and clears it (S_FALSE and
// null when there is none).
//
// KrComError plays the part of the COM support library's _com_error: an
// HRESULT with an optional error object. CAtlException is the class
// library's exception: the HRESULT of a failed allocation or copy. Both
// derive from std::exception. No stand-in function of this library lets an
// exception out of a COM call (dispatch, class factories, connection-point
// firing, enumerators): KrComCatch turns them into HRESULTs.
#include "KrComTypes.h"
#include <QString>
#include <exception>

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// Makes an error object with the description, source and interface and
// sets it for this thread; answers hr (as the class library's Error()).
HRESULT KrComReportError(HRESULT hr, const QString& description, REFIID iid = IID_NULL,
                         const QString& source = QString());
// The description of the thread's error object without taking it; empty
// when there is none.
QString KrComPeekErrorDescription();

class KrComError : public std::exception
{
public:
    // Takes a reference on the error object (null: none).
    explicit KrComError(HRESULT hr, IErrorInfo* errorInfo = nullptr);
    KrComError(const KrComError& other);
    KrComError& operator=(const KrComError& other);
    ~KrComError() override;

    HRESULT Error() const { return m_hr; }
    // The error object with a reference added, or null.
    IErrorInfo* ErrorInfo() const;
    QString Description() const;
    const char* what() const noexcept override { return "COM error"; }

private:
    HRESULT m_hr;
    IErrorInfo* m_errorInfo;
};

// Throws KrComError(hr) (the support library's _com_issue_error).
[[noreturn]] void KrComIssueError(HRESULT hr);

class CAtlException : public std::exception
{
public:
    explicit CAtlException(HRESULT hr = E_FAIL) : m_hr(hr) {}
    operator HRESULT() const { return m_hr; }
    HRESULT hr() const { return m_hr; }
    const char* what() const noexcept override { return "class library error"; }

private:
    HRESULT m_hr;
};

[[noreturn]] void AtlThrow(HRESULT hr);

// The HRESULT of the exception being handled: a CAtlException's or a
// KrComError's own (the latter's error object becomes the thread's),
// E_OUTOFMEMORY for std::bad_alloc, E_UNEXPECTED for anything else. Call
// it only inside a catch block.
HRESULT KrComCurrentExceptionResult();

// Runs body and answers its HRESULT; an exception becomes its HRESULT as
// KrComCurrentExceptionResult gives it.
template <class Body>
HRESULT KrComCatch(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return KrComCurrentExceptionResult();
    }
}
