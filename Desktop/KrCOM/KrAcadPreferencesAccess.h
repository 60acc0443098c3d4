#pragma once
// What the preference tabs share: the live targets of their properties,
// resolved anew on every call, the conversions at the automation boundary,
// and the macros that write the common shapes of a tab member. Each member
// runs in the method frame (KrComApiFrame.h) under its slot name.
#include "KrAcadApplication.h"
#include "KrAcadPreferences.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrHostAppServices.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include <QString>
#include <limits>

namespace KrAcadPrefs {
// The host services, the profile manager, the current profile and its
// parts; each throws OdError (E_FAIL through the frame) when it is missing.
CKrHostAppServices& Host();
CKrProfileManager& Profiles();
CKrProfile& CurrentProfile();
CKrPreferences& Preferences();
CKrSystemFiles& Files();

inline bool IsTrue(VARIANT_BOOL value) { return value == VARIANT_TRUE; }
inline VARIANT_BOOL Bool(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// Whether the client's 32-bit value fits a variable of type T whole.
template <class T>
bool Fits(LONG value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value == 0 || value == 1;
    else
        return OdInt64(value) >= OdInt64(std::numeric_limits<T>::min()) &&
               OdInt64(value) <= OdInt64(std::numeric_limits<T>::max());
}

// A new BSTR for the client.
inline void Out(const QString& text, BSTR* out) { *out = KrBstrFromQString(text); }

// The process-wide application's IAcadApplication (E_FAIL without one).
HRESULT ApplicationOf(IDispatch** application);
} // namespace KrAcadPrefs

// --- the shapes of a member -------------------------------------------------------------

#define KR_PREF_GET(CLASS, NAME, TYPE, ...)                                                                            \
    HRESULT CLASS::get_##NAME(TYPE* out)                                                                               \
    {                                                                                                                  \
        return KR_COM_API_CALL("get_" #NAME, [&]() -> HRESULT {                                                        \
            if (!out)                                                                                                  \
                return E_INVALIDARG;                                                                                   \
            __VA_ARGS__                                                                                                \
            return S_OK;                                                                                               \
        });                                                                                                            \
    }
#define KR_PREF_PUT(CLASS, NAME, TYPE, ...)                                                                            \
    HRESULT CLASS::put_##NAME(TYPE value)                                                                              \
    {                                                                                                                  \
        return KR_COM_API_CALL("put_" #NAME, [&]() -> HRESULT {                                                        \
            __VA_ARGS__                                                                                                \
            return S_OK;                                                                                               \
        });                                                                                                            \
    }

#define KR_PREF_APPLICATION(CLASS)                                                                                     \
    HRESULT CLASS::get_Application(IDispatch** out)                                                                    \
    {                                                                                                                  \
        return KR_COM_API_CALL("get_Application", [&]() -> HRESULT { return KrAcadPrefs::ApplicationOf(out); });       \
    }

// A flag of a preference category (GetNAME / SetNAME of the category).
#define KR_PREF_KEY_FLAG(CLASS, NAME, CATEGORY)                                                                        \
    KR_PREF_GET(CLASS, NAME, VARIANT_BOOL, *out = KrAcadPrefs::Bool(KrAcadPrefs::Preferences().CATEGORY()->Get##NAME());) \
    KR_PREF_PUT(CLASS, NAME, VARIANT_BOOL, KrAcadPrefs::Preferences().CATEGORY()->Set##NAME(KrAcadPrefs::IsTrue(value));)
// A number or enumeration of a preference category.
#define KR_PREF_KEY_INT(CLASS, NAME, CATEGORY)                                                                         \
    KR_PREF_GET(CLASS, NAME, LONG, *out = LONG(KrAcadPrefs::Preferences().CATEGORY()->Get##NAME());)                   \
    KR_PREF_PUT(CLASS, NAME, LONG, KrAcadPrefs::Preferences().CATEGORY()->Set##NAME(OdInt32(value));)
// A colour (0x00BBGGRR both ways) of a preference category.
#define KR_PREF_KEY_COLOR(CLASS, NAME, CATEGORY)                                                                       \
    KR_PREF_GET(CLASS, NAME, ULONG, *out = ULONG(OdUInt32(KrAcadPrefs::Preferences().CATEGORY()->Get##NAME()));)       \
    KR_PREF_PUT(CLASS, NAME, ULONG, KrAcadPrefs::Preferences().CATEGORY()->Set##NAME(OdInt32(OdUInt32(value)));)
// A text of a preference category, stored and answered unchanged.
#define KR_PREF_KEY_TEXT(CLASS, NAME, CATEGORY)                                                                        \
    KR_PREF_GET(CLASS, NAME, BSTR, KrAcadPrefs::Out(KrAcadPrefs::Preferences().CATEGORY()->Get##NAME(), out);)         \
    KR_PREF_PUT(CLASS, NAME, BSTR,                                                                                     \
                KrAcadPrefs::Preferences().CATEGORY()->Set##NAME(CKrString(KrQStringFromBstr(value)));)

// A host variable of type T read as a boolean (not zero) and set to 1 or 0.
#define KR_PREF_HOST_BOOL(CLASS, NAME, VAR, T)                                                                         \
    KR_PREF_GET(CLASS, NAME, VARIANT_BOOL, *out = KrAcadPrefs::Bool(KrAcadPrefs::Host().get##VAR() != 0);)             \
    KR_PREF_PUT(CLASS, NAME, VARIANT_BOOL, KrAcadPrefs::Host().set##VAR(T(KrAcadPrefs::IsTrue(value) ? 1 : 0));)
// A numeric host variable of type T: the get widens with sign; a put that
// does not fit T is refused before the variable's own check.
#define KR_PREF_HOST_NUMBER(CLASS, NAME, VAR, T)                                                                       \
    KR_PREF_GET(CLASS, NAME, LONG, *out = LONG(KrAcadPrefs::Host().get##VAR());)                                       \
    KR_PREF_PUT(CLASS, NAME, LONG, if (!KrAcadPrefs::Fits<T>(value)) return E_INVALIDARG;                              \
                KrAcadPrefs::Host().set##VAR(T(value));)
// A text host variable.
#define KR_PREF_HOST_TEXT(CLASS, NAME, VAR)                                                                            \
    KR_PREF_GET(CLASS, NAME, BSTR, KrAcadPrefs::Out(QString(KrAcadPrefs::Host().get##VAR()), out);)                    \
    KR_PREF_PUT(CLASS, NAME, BSTR, KrAcadPrefs::Host().set##VAR(OdString(KrQStringFromBstr(value)));)
// One bit of a 16-bit host variable as a boolean: the put reads the
// variable and writes it back with one setter call.
#define KR_PREF_HOST_BIT(CLASS, NAME, VAR, BIT)                                                                        \
    KR_PREF_GET(CLASS, NAME, VARIANT_BOOL, *out = KrAcadPrefs::Bool((KrAcadPrefs::Host().get##VAR() & (BIT)) != 0);)   \
    KR_PREF_PUT(CLASS, NAME, VARIANT_BOOL, CKrHostAppServices& host = KrAcadPrefs::Host();                             \
                const OdInt16 bits = host.get##VAR();                                                                  \
                host.set##VAR(OdInt16(KrAcadPrefs::IsTrue(value) ? (bits | (BIT)) : (bits & ~(BIT))));)
// One bit of a 16-bit host variable as an enumeration: get 0 or 1, put
// takes bit 0 of the value.
#define KR_PREF_HOST_BIT_ENUM(CLASS, NAME, VAR, BIT)                                                                   \
    KR_PREF_GET(CLASS, NAME, LONG, *out = (KrAcadPrefs::Host().get##VAR() & (BIT)) != 0 ? 1 : 0;)                      \
    KR_PREF_PUT(CLASS, NAME, LONG, CKrHostAppServices& host = KrAcadPrefs::Host();                                     \
                const OdInt16 bits = host.get##VAR();                                                                  \
                host.set##VAR(OdInt16((value & 1) != 0 ? (bits | (BIT)) : (bits & ~(BIT))));)
