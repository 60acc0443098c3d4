/*
 * Gives the interface a host that can be built without a settings store. The variable list is
 * expanded into a getter and a setter for each public pair, and these pass the variable's name and
 * type to held and hold, which share the three fields a case may also set directly. Access by name
 * through GetVariable and SetVariable is separate and refuses every name, even those three.
 */
#pragma once
// Host services for the interface's cases: every host variable answers its
// type's empty value, except the few that the cases set (DEVOPTIONS,
// ISAVEBAK, FCTEMPLATE), which are kept.
#include "KrHostAppServices.h"
#include "OdError.h"
#include <type_traits>

namespace KrCApiTest {

struct ApiHost : CKrHostAppServices
{
    OdInt32 devOptions = 0;
    bool saveBackup = false;
    OdString templatePath;

#define KR_CAPI_PAIR_PUBLIC(NAME, T)                           \
    T get##NAME() const override { return held<T>(#NAME); } \
    void set##NAME(OdHostVarParam<T> value) override { hold<T>(#NAME, value); }
#define KR_CAPI_PAIR_HIDDEN(NAME, T)
// ACCESS is pasted onto the macro's name, so a PUBLIC row of the list becomes two overrides and a
// HIDDEN row becomes nothing.
#define KR_CAPI_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) KR_CAPI_PAIR_##ACCESS(NAME, T)
    KR_HOST_VARIABLES_PROGRAM(KR_CAPI_PAIR)
#undef KR_CAPI_PAIR
#undef KR_CAPI_PAIR_HIDDEN
#undef KR_CAPI_PAIR_PUBLIC

    template <class T>
    T held(const char* name) const
    {
        const QLatin1String n(name);
        // The type is tested at compile time because each return must convert to T; with plain ifs
        // the OdString version would also have to compile the return of a bool.
        if constexpr (std::is_same_v<T, OdInt32>) {
            if (n == QLatin1String("DEVOPTIONS"))
                return devOptions;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (n == QLatin1String("ISAVEBAK"))
                return saveBackup;
        } else if constexpr (std::is_same_v<T, OdString>) {
            if (n == QLatin1String("FCTEMPLATE"))
                return templatePath;
        }
        return T();
    }
    template <class T, class V>
    void hold(const char* name, const V& value)
    {
        // A name that matches none of the three is dropped without an error, so its getter goes on
        // answering T().
        const QLatin1String n(name);
        if constexpr (std::is_same_v<T, OdInt32>) {
            if (n == QLatin1String("DEVOPTIONS"))
                devOptions = value;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (n == QLatin1String("ISAVEBAK"))
                saveBackup = value;
        } else if constexpr (std::is_same_v<T, OdString>) {
            if (n == QLatin1String("FCTEMPLATE"))
                templatePath = value;
        }
    }

    bool GetMappedFontName(const CKrString&, CKrString&, bool) override { return false; }
    CKrString GetSettingsKey(const CKrString& name) const override { return name; }
    void LoadVariables(CKrSettings*) override {}
    void SaveVariables(CKrSettings*) override {}
    void InitVariableDefaults() override {}
    void PrintMessage(const OdString&) override {}
    bool ReplayVariableUndo(OdInt16, OdDbDwgFiler*) override { return false; }
    bool HasVariable(const OdString&) const override { return false; }
    OdResBufPtr GetVariable(const OdString&) const override { throw OdError(eKeyNotFound); }
    void SetVariable(const OdString&, const OdResBufPtr&) override { throw OdError(eKeyNotFound); }
    QStringList VariableNames() const override { return {}; }
    int VariableKind(const char*) const override { return 0; }
};

} // namespace KrCApiTest
