#pragma once
// The value bodies of the application-wide variables whose value is more
// than their stored member: CKrVariableImpl::get<N,T> and ::set<N,T>
// (KrDrawingVariableBodies.h), N the
// variable's id and T its value type, in the body slots of KrVariableBody.h
// (filled by KrRegisterHostVariableBodies). The host services' public
// getter and setter of such a variable hand it to its body; a setter body
// answers false for a refused value, upon which the public setter raises
// OdError_InvalidSysvarValue naming the variable.
//
// A body that reads or writes another variable goes through that variable's
// public getter or setter, so that its check, events and undo apply.
#include "KrHostVariableTable.h"
#include "KrPreferences.h"
#include "KrVariable.h"
#include "KrVariableBody.h"
#include <QCoreApplication>
#include <functional>

// CKrVariableImpl is declared once, with the drawing variables' helpers.
#if __has_include("KrDrawingVariableBodies.h")
#include "KrDrawingVariableBodies.h"
#else
class CKrVariableImpl
{
public:
    template <int N, class T>
    static T get(CKrVariable<N, T>& variable, OdDbDatabase* database);
    template <int N, class T>
    static bool set(CKrVariable<N, T>& variable, const T& value, OdDbDatabase* database, const CKrString& name,
                    bool valid);
};
#endif

class CKrDocument;
class CKrHostAppServices;
class CKrSystemFiles;

// Id and value type of each host variable, by name: KrHostRow_<NAME>.
#define KR_HVB_ROW(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    struct KrHostRow_##NAME                                         \
    {                                                               \
        static constexpr int id = ID;                               \
        using type = T;                                             \
    };
KR_HOST_VARIABLES(KR_HVB_ROW)
#undef KR_HVB_ROW

#define KR_HVB_VARIABLE(NAME) CKrVariable<KrHostRow_##NAME::id, KrHostRow_##NAME::type>
// The head of a body's definition (its parameters: variable, database;
// and value, name, valid).
#define KR_HVB_GET(NAME)                                                                      \
    template <>                                                                               \
    KrHostRow_##NAME::type CKrVariableImpl::get<KrHostRow_##NAME::id, KrHostRow_##NAME::type>( \
        [[maybe_unused]] KR_HVB_VARIABLE(NAME) & variable, [[maybe_unused]] OdDbDatabase * database)
#define KR_HVB_SET(NAME)                                                                                  \
    template <>                                                                                           \
    bool CKrVariableImpl::set<KrHostRow_##NAME::id, KrHostRow_##NAME::type>(                             \
        [[maybe_unused]] KR_HVB_VARIABLE(NAME) & variable, [[maybe_unused]] const KrHostRow_##NAME::type& value, \
        [[maybe_unused]] OdDbDatabase* database, [[maybe_unused]] const CKrString& name,                \
        [[maybe_unused]] bool valid)

// The bodies: G(NAME) for a getter body, S(NAME) for a setter body.
#define KR_HOST_VARIABLE_BODIES(G, S)                                                                   \
    /* language, menu bar, single document, file tabs */                                                \
    G(FILETABSTATE) S(FILETABSTATE) S(LANGUAGE) S(MENUBAR) S(SDI)                                       \
    /* workspace */                                                                                     \
    G(WSCURRENT) S(WSCURRENT)                                                                           \
    /* highlighting */                                                                                  \
    S(PRESELECTIONEFFECT) S(SELECTIONEFFECT)                                                            \
    /* aliases of other variables */                                                                    \
    G(TEXTED) S(TEXTED) G(AUTOSNAP) S(AUTOSNAP) G(OSNAPHATCH) S(OSNAPHATCH) G(SELECTBOX) S(SELECTBOX)   \
    G(UOSNAP) S(UOSNAP) G(DIMFIT) S(DIMFIT)                                                             \
    /* profile-held values */                                                                           \
    G(ANNOAUTOSCALE) S(ANNOAUTOSCALE) G(DCTMAIN) S(DCTMAIN) G(DCTCUST) S(DCTCUST) G(MTEXTED) S(MTEXTED) \
    G(FONTMAP) S(FONTMAP) G(DGNMAPPINGPATH) S(DGNMAPPINGPATH)                                           \
    /* machine-wide security settings */                                                                \
    G(SECURELOAD) S(SECURELOAD) G(TRUSTEDPATHS) S(TRUSTEDPATHS) G(LEGACYCODESEARCH) S(LEGACYCODESEARCH) \
    G(ACADLSPASDOC) S(ACADLSPASDOC) G(SECUREREMOTEACCESS) S(SECUREREMOTEACCESS)                         \
    /* information */                                                                                   \
    G(ACADPREFIX) G(CPROFILE) G(LOCALE) G(MEMORYSIZE) G(MILLISECS) G(MYDOCUMENTSPREFIX) G(PLATFORM)     \
    G(ROAMABLEROOTPREFIX) G(SCREENSIZE) G(SSFOUND) G(TEMPPREFIX) G(PRODUCT) G(PROGRAM) G(BUILDVERSION)  \
    /* palettes and windows */                                                                          \
    G(CLOUDSTORAGESTATE) G(COMMENTSPALETTESTATE) G(DRAWINGCOMPARESTATE) G(VELMASSISTANTSTATE)           \
    G(ADCSTATE) G(DRSTATE) G(SSMSTATE) G(TPSTATE) G(BSSTATE) G(VSSTATE) G(LAYERMANAGERSTATE)            \
    G(OPMSTATE) G(CLISTATE) G(CLEANSCREENSTATE) G(VPMAXIMIZEDSTATE) G(ACTRECORDERSTATE)

#define KR_HVB_DECLARE_GET(NAME) KR_HVB_GET(NAME);
#define KR_HVB_DECLARE_SET(NAME) KR_HVB_SET(NAME);
KR_HOST_VARIABLE_BODIES(KR_HVB_DECLARE_GET, KR_HVB_DECLARE_SET)
#undef KR_HVB_DECLARE_SET
#undef KR_HVB_DECLARE_GET

// Empties the slots that KrRegisterHostVariableBodies filled (tests).
void KrClearHostVariableBodies();

// What the bodies share.
namespace KrHostBodies {
// A text of the bodies, translated in the context "CKrVariableImpl".
inline QString Tr(const char* text)
{
    return QCoreApplication::translate("CKrVariableImpl", text);
}
// The registered host services, or null.
CKrHostAppServices* Host();
// The active document, or null (also without system services).
CKrDocument* ActiveDocument();
// The active document's database, or null.
OdDbDatabase* ActiveDatabase();
// What the bodies use of the current profile; all null / empty while no
// profile is current.
struct ProfileView
{
    bool exists = false;
    CKrString name;
    CKrSystemFiles* files = nullptr;
    CKrPreferencesDrafting* drafting = nullptr;
    CKrPreferencesUser* user = nullptr;
};
ProfileView CurrentProfile();
CKrSystemFiles* CurrentSystemFiles();
// Writes the text to the active document's command line; nothing without
// an active document.
void Message(const QString& text);

// The plain store path of the variable (events, undo record, store).
template <int N, class T>
inline bool Store(CKrVariable<N, T>& variable, const T& value, const CKrString& name, bool valid)
{
    return static_cast<CKrSysVariable<N, T>&>(variable).Set(value, name, valid);
}
} // namespace KrHostBodies
