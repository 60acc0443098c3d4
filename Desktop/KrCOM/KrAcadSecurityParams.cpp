/*
 * Gives COM clients property access to the security parameters of the active drawing. Macros
 * generate the put and get members, and each of these passes a small function to changeParams or
 * readParams, which look up the active database, load its parameter set and apply the function to
 * it. Nothing is cached between calls, so two calls in a row reach different drawings if the user
 * activates another one in between. The password's read is written by hand, because it must not
 * take the value out of the set.
 */
#include "KrAcadSecurityParams.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdSecurityParams.h"

namespace acad_security_params {

// The active drawing's database; null without one.
OdDbDatabasePtr activeDatabase()
{
    // Missing services and a missing active document lead to the same null result, so the callers
    // need a single test.
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    return document ? document->GetDatabase() : OdDbDatabasePtr();
}

// Loads the set into a local copy and lets the given function look at it. The function runs only
// after a successful load, so on E_FAIL the caller's output stays as it was. The copy ends with
// this call: the function must take out values, not references.
template <class Read>
HRESULT readParams(Read read)
{
    const OdDbDatabasePtr database = activeDatabase();
    OdSecurityParams params;
    if (!database || !database->securityParams(params))
        return E_FAIL;
    read(params);
    return S_OK;
}

// A read-modify-write over the whole set: the stored values are loaded first, so that the fields
// the given function does not touch are written back as they were. Starting from a fresh
// OdSecurityParams would reset them.
template <class Change>
HRESULT changeParams(Change change)
{
    const OdDbDatabasePtr database = activeDatabase();
    OdSecurityParams params;
    if (!database || !database->securityParams(params))
        return E_FAIL;
    change(params);
    database->setSecurityParams(params, true);
    return S_OK;
}
} // namespace acad_security_params

using namespace acad_security_params;

// Defines the put and get of one numeric property. COM has a signed LONG here and the put converts
// it to unsigned: -1 is handed over as 4294967295, and the get casts the field back to LONG.
#define KR_SECURITY_NUMBER(NAME, FIELD)                                                                                \
    HRESULT CKrAcadSecurityParams::put_##NAME(LONG value)                                                              \
    {                                                                                                                  \
        return KR_COM_API_CALL("put_" #NAME, [&]() -> HRESULT {                                                        \
            return changeParams([&](OdSecurityParams& p) { p.FIELD = OdUInt32(value); });                              \
        });                                                                                                            \
    }                                                                                                                  \
    HRESULT CKrAcadSecurityParams::get_##NAME(LONG* value)                                                             \
    {                                                                                                                  \
        return KR_COM_API_CALL("get_" #NAME, [&]() -> HRESULT {                                                        \
            if (!value)                                                                                                \
                return E_INVALIDARG;                                                                                   \
            return readParams([&](const OdSecurityParams& p) { *value = LONG(p.FIELD); });                             \
        });                                                                                                            \
    }

// Setter alone, kept apart from the getter so that a property can be given a put without a
// generated read.
#define KR_SECURITY_PUT_TEXT(NAME, FIELD)                                                                              \
    HRESULT CKrAcadSecurityParams::put_##NAME(BSTR value)                                                              \
    {                                                                                                                  \
        return KR_COM_API_CALL("put_" #NAME, [&]() -> HRESULT {                                                        \
            return changeParams([&](OdSecurityParams& p) { p.FIELD = KrQStringFromBstr(value); });                     \
        });                                                                                                            \
    }

// Adds the getter to the setter above. The text is first copied into a local string, and the BSTR
// is allocated only once the read has succeeded; the client then owns it and frees it.
#define KR_SECURITY_TEXT(NAME, FIELD)                                                                                  \
    KR_SECURITY_PUT_TEXT(NAME, FIELD)                                                                                  \
    HRESULT CKrAcadSecurityParams::get_##NAME(BSTR* value)                                                             \
    {                                                                                                                  \
        return KR_COM_API_CALL("get_" #NAME, [&]() -> HRESULT {                                                        \
            if (!value)                                                                                                \
                return E_INVALIDARG;                                                                                   \
            QString text;                                                                                              \
            const HRESULT hr = readParams([&](const OdSecurityParams& p) { text = p.FIELD; });                         \
            if (SUCCEEDED(hr))                                                                                         \
                *value = KrBstrFromQString(text);                                                                      \
            return hr;                                                                                                 \
        });                                                                                                            \
    }

// The first argument is the COM property's name, the second the field that holds it. Password uses
// the setter-only macro; with the full text macro, get_Password would be defined twice, as it is
// written out below.
KR_SECURITY_NUMBER(Action, nFlags)
KR_SECURITY_NUMBER(ProviderType, nProvType)
KR_SECURITY_NUMBER(Algorithm, nAlgId)
KR_SECURITY_NUMBER(KeyLength, nKeyLength)
KR_SECURITY_PUT_TEXT(Password, password)
KR_SECURITY_TEXT(ProviderName, provName)
KR_SECURITY_TEXT(Subject, sCertSubject)
KR_SECURITY_TEXT(Issuer, sCertIssuer)
KR_SECURITY_TEXT(SerialNumber, sCertSerialNum)
KR_SECURITY_TEXT(Comment, sComment)
KR_SECURITY_TEXT(TimeServer, sTimeServer)

// The stored password is never handed back: the read answers an empty text
// when the drawing has a set, E_FAIL as every member when it has none.
HRESULT CKrAcadSecurityParams::get_Password(BSTR* value)
{
    return KR_COM_API_CALL("get_Password", [&]() -> HRESULT {
        if (!value)
            return E_INVALIDARG;
        // The empty function makes this a pure test for a stored set, going the same way as the
        // other reads so that the failure result is the same.
        const HRESULT hr = readParams([](const OdSecurityParams&) {});
        if (SUCCEEDED(hr))
            *value = KrBstrFromQString(QString());
        return hr;
    });
}

#undef KR_SECURITY_TEXT
#undef KR_SECURITY_PUT_TEXT
#undef KR_SECURITY_NUMBER
