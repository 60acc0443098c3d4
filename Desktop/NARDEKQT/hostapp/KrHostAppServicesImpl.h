#pragma once
// The program's host application services: the drawing kit's questions to
// its host (files, names, progress, undo, warnings, graphics, the modeler,
// the pattern manager, passwords) and every host system variable, one
// member object per row of KrHostVariableTable.h, with its public getter and
// setter, its default, its check, loading, saving and undo replay.
#include "KrHostAppServices.h"
#include "KrVariable.h"
#include "KrVariableBody.h"
#include "KrVariableConverters.h"
#include <QLocale>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class CKrProgressor;
class CKrTTFDatabase;
class CKrHostAppServicesImpl;

// One host variable as the operations over all of them see it.
template <class T>
struct CKrHostVariableRef
{
    OdInt16 id;
    const char* name;
    unsigned flags; // KrHostVariableFlag values
    T* value;       // the variable object's value
    T* sdkCopy;     // the kit's copy, or null
    T (*defaultValue)();
    KrHvCheck<T> check;
    // The public pair; null for a variable without one.
    T (CKrHostAppServicesImpl::*getter)() const;
    void (CKrHostAppServicesImpl::*setter)(OdHostVarParam<T>);
};

class CKrHostAppServicesImpl : public CKrHostAppServices
{
public:
    // Builds every variable with its default, the pattern manager (made
    // from patternManagerClass, the kit's class when not given) and the
    // progress meter. No class: OdError(eNotRegistered); a class that makes
    // something else: OdError_NotThatKindOfClass. Nothing stays built then.
    CKrHostAppServicesImpl();
    explicit CKrHostAppServicesImpl(OdRxClass* patternManagerClass);
    ~CKrHostAppServicesImpl() override;

    // --- the kit's questions ------------------------------------------------
    // Through the system services' file search (reporting a missing file);
    // without system services, or asked again from within that search, the
    // kit's own search.
    OdString findFile(const OdString& fileName, OdDbDatabase* db = nullptr, FindFileHint hint = kDefault) override;
    // The kernel resources' display name and maker.
    OdString product() override;
    OdString program() override;
    OdString companyName() override;
    // DEBUGMODE bit 19 (0x80000): the controller that keeps each undo step
    // in a numbered file ("CXeUndoControllerImpl") with permanent undo on;
    // else the standard one ("CKrUndoControllerImpl") with permanent undo
    // off. Null when the database subsystem has not registered the class.
    OdDbUndoControllerPtr newUndoController() override;
    // The databases that these services make or read are watched: one that
    // outlives the services is told so (its app services become null)
    // instead of keeping a pointer to freed services.
    OdDbDatabasePtr createDatabase(bool createDefault = true,
                                   OdDb::MeasurementValue measurement = OdDb::kEnglish) override;
    using OdDbHostAppServices2::readFile;
    OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                             OdUInt32 shareMode = Oda::kShareDenyNo, const OdString& password = OdString()) override;
    // The same meter every time; releasing stops it.
    OdDbHostAppProgressMeter* newProgressMeter() override;
    void releaseProgressMeter(OdDbHostAppProgressMeter* meter) override;
    using OdDbHostAppServices2::warning;
    void warning(const char* group, const OdError& error) override;
    // An application error (eTxError) whose context names "AecBase" (any
    // case) warns with kEarlierAecObjectsText for objects of an earlier
    // version and says nothing for other kinds; any other error warns with
    // its description.
    void warning(const OdError& error) override;
    static const OdString kEarlierAecObjectsText;
    // Flags bit 1 (2): with bit 2 (4) too null at once, else the OpenGL
    // module's bitmap device first; then the bitmap module's; then the
    // system services' bitmap device; else null.
    OdGsDevicePtr gsBitmapDevice(OdRxObject* view = nullptr, OdDbDatabase* database = nullptr,
                                 OdUInt32 flags = 0) override;
    // Through the "OdModelerGeometryCreator" service; 10 without one.
    OdResult newModeler(OdRxObjectPtr& modeler, OdInt32 kind) override;
    // "CKrDatabaseImpl" once the database subsystem registered it.
    OdRxClass* databaseClass() const override;
    OdHatchPatternManager* patternManager() override;
    // Through the system services; their OdError (no password) passes on.
    bool getPassword(const OdString& drawingName, bool isXref, OdString& password) override;

    // --- the public pairs ---------------------------------------------------
    // A variable whose value body slot (KrVariableBody.h) is filled answers
    // through its body; the others through their member.
#define KR_HV_IMPL_PAIR_PUBLIC(ID, NAME, T, CHECK, ARGS, MIRROR)                                      \
    T get##NAME() const override { return GetHostVariable(m_##NAME); }                               \
    void set##NAME(OdHostVarParam<T> value) override                                                 \
    {                                                                                                \
        SetHostVariable(m_##NAME, T(value), #NAME, static_cast<KrHvCheck<T>>(KR_HV_CHECK_##CHECK ARGS), \
                        MIRROR);                                                                     \
    }
#define KR_HV_IMPL_PAIR_HIDDEN(ID, NAME, T, CHECK, ARGS, MIRROR)
#define KR_HV_IMPL_PROGRAM_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    KR_HV_IMPL_PAIR_##ACCESS(ID, NAME, T, CHECK, ARGS, nullptr)
#define KR_HV_IMPL_SDK_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    KR_HV_IMPL_PAIR_##ACCESS(ID, NAME, T, CHECK, ARGS, &m_sdk##NAME)
    KR_HOST_VARIABLES_PROGRAM(KR_HV_IMPL_PROGRAM_PAIR)
    KR_HOST_VARIABLES_SDK(KR_HV_IMPL_SDK_PAIR)
#undef KR_HV_IMPL_SDK_PAIR
#undef KR_HV_IMPL_PROGRAM_PAIR
#undef KR_HV_IMPL_PAIR_HIDDEN
#undef KR_HV_IMPL_PAIR_PUBLIC

    // --- the kernel's operations ------------------------------------------------
    bool GetMappedFontName(const CKrString& font, CKrString& result, bool askSdk) override;
    CKrString GetSettingsKey(const CKrString& name) const override;
    void LoadVariables(CKrSettings* store) override;
    void SaveVariables(CKrSettings* store) override;
    void InitVariableDefaults() override;
    void PrintMessage(const OdString& text) override;
    bool ReplayVariableUndo(OdInt16 id, OdDbDwgFiler* filer) override;
    bool HasVariable(const OdString& name) const override;
    OdResBufPtr GetVariable(const OdString& name) const override;
    void SetVariable(const OdString& name, const OdResBufPtr& value) override;
    void SetVariableQuietly(const OdString& name, const OdResBufPtr& value) override;
    QStringList VariableNames() const override;
    int VariableKind(const char* name) const override;

    // --- one variable between its object and the group "variables" -----------
    // The drivers above call one of these per variable (the program's block
    // by value, the kit's block through its public pair); they are defined
    // in KrHostVariables.cpp for the variables' value types. A null store
    // holds nothing. The key of a name is GetSettingsKey's answer; a loader
    // looks that key up first and the plain name second, a saver writes
    // under the plain name when the key is "NoOp" (any letter case).

    // Into the value: the default when reset is set (the store is not
    // asked and the validator not called), when the store holds neither
    // key, when the stored value is no value of T, or when the validator
    // (empty: every value passes) refuses it. No setter, event or undo.
    template <class T>
    void LoadVariableValue(bool reset, T& value, const CKrString& name, CKrSettings* store, const T& defaultValue,
                           std::function<bool(const T&)> validator);
    // Through the public setter: the stored text, converted (text that is
    // no value of T gives the default), else the default; a value that the
    // setter refuses (OdError_InvalidSysvarValue) is followed by the
    // default. Other errors pass on.
    template <class T>
    void LoadVariableBySetter(const CKrString& name, CKrSettings* store,
                              std::optional<T> (*conversion)(const CKrString&),
                              void (CKrHostAppServicesImpl::*setter)(OdHostVarParam<T>), const T& defaultValue);
    // The value in its own type: a bool as a bool, a signed char as the
    // int it extends to, a short as a short, a 32-bit long as a 32-bit int,
    // a double as a double, a text with its folders as path macros.
    template <class T>
    void SaveVariableValue(const CKrString& name, CKrSettings* store, const T& value);
    // The getter's answer: as a number of its own type (SaveVariableValue's
    // forms; unsigned 16 and 32 bits stay unsigned, the two enumerations go
    // as 32-bit ints) when the kernel gives the value an integral result
    // buffer (16-, 8- or 32-bit integer, or bool), else as its text.
    template <class T>
    void SaveVariableByGetter(const CKrString& name, CKrSettings* store, T (CKrHostAppServicesImpl::*getter)() const);

    // When the store's group "variables" holds "firstrun": removes it and
    // answers true (once); otherwise false and nothing changes.
    bool ConsumeFirstRunFlag(CKrSettings* store);
    // Sets FCTEMPLATE to the template of new drawings for the measurement
    // system: "standard.dwt" for the US system, "standardiso.dwt" for the
    // others ("amstandard.dwt" and "amstandardiso.dwt" for the kernel
    // resources' alternative set), or the store's "imperialtemplate" and
    // "metrictemplate" of "preferences_opensave" when it holds them with a
    // name (an empty one names no template).
    void ChooseDefaultTemplate(CKrSettings* store,
                               QLocale::MeasurementSystem system = QLocale::system().measurementSystem());

    // The TrueType database that the lookup by descriptor asks (the
    // kernel's by default; null: none).
    void SetFontDatabase(const CKrTTFDatabase* database)
    {
        m_fonts = database;
        m_fontsSet = true;
    }

    // Calls f with a CKrHostVariableRef of every host variable, in id order.
    template <class F>
    void ForEachVariable(F&& f);
    // The same for the variable of that id; false when there is none.
    template <class F>
    bool VisitVariable(int id, F&& f);

private:
    // T is taken from the variable alone.
    template <class T>
    using Same = typename std::common_type<T>::type;
    template <int N, class T>
    T GetHostVariable(const CKrSysVariable<N, T>& variable) const
    {
        if (const auto body = CKrVariableBody<N, T>::get)
            return body(const_cast<CKrSysVariable<N, T>&>(variable), nullptr);
        return variable.m_value;
    }
    // The value body, when the variable has one, decides in place of the
    // plain set step; the kit's copy then follows the variable object.
    template <int N, class T>
    void SetHostVariable(CKrSysVariable<N, T>& variable, Same<T> value, const char* name, KrHvCheck<Same<T>> check,
                         Same<T>* mirror)
    {
        const bool valid = KrHvValid(check, value);
        const CKrString text(QString::fromLatin1(name));
        bool accepted = false;
        if (const auto body = CKrVariableBody<N, T>::set) {
            accepted = body(variable, value, nullptr, text, valid);
            if (accepted && mirror)
                *mirror = variable.m_value;
        } else {
            accepted = variable.Set(std::move(value), text, valid, mirror);
        }
        if (!accepted)
            throw OdError_InvalidSysvarValue(text.toOdString());
    }
    void loadFontMap();
    OdDbDatabasePtr watch(OdDbDatabasePtr database);

    // The databases made or read here that still live.
    struct DatabaseWatch : OdDbDatabaseReactor
    {
        std::mutex mutex;
        std::set<const OdDbDatabase*> databases;
        void goodbye(const OdDbDatabase* db) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            databases.erase(db);
        }
    };

    // The variable objects: the kit's block first, then the program's.
#define KR_HV_MEMBER(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) OdStaticRxObject<CKrSysVariable<ID, T>> m_##NAME;
    KR_HOST_VARIABLES_SDK(KR_HV_MEMBER)
    KR_HOST_VARIABLES_PROGRAM(KR_HV_MEMBER)
#undef KR_HV_MEMBER

    // Answers of the font-type check by (font type, path); used by the font
    // lookups.
    std::map<std::pair<int, CKrString>, int> m_fontTypeChecks;
    OdHatchPatternManagerPtr m_patternManager;
    std::unique_ptr<CKrProgressor> m_progressor;
    // Upper-cased SHX font name to its substitute, filled once.
    std::map<CKrString, CKrString> m_fontSubstitutions;
    std::once_flag m_fontMapLoaded;
    const CKrTTFDatabase* m_fonts = nullptr;
    bool m_fontsSet = false;
    OdStaticRxObject<DatabaseWatch> m_databases;

    // --- reading drawings, repairs, fonts and the header key ------------------
    // (KrHostReadFile.cpp, KrHostRepairs.cpp, KrHostFonts.cpp, KrDbKey.cpp)
public:
    // Reads a drawing by its extension (DWG road, templates, standards
    // files, DXF, the format modules, sheet sets), repairs it, turns read
    // errors into messages and offers recovery; every message, question
    // and notification runs on the main thread.
    OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                             const OdString& password = OdString()) override;
    // The explicit recovery of a drawing by its suffix; null on failure.
    OdDbDatabasePtr recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit = nullptr,
                                const OdString& password = OdString()) override;
    OdDbKey* getDbKey() override;

    OdString getPreferableFont(const OdString& fontName, int fontType) override;
    OdString getSubstituteFont(const OdString& fontName, int fontType) override;
    // The full path of the style that the TrueType database finds for the
    // descriptor (the closest bold and italic will do); false without one.
    bool ttfFileNameByDescriptor(const OdTtfDescriptor& descriptor, OdString& fileName) override;
    // FONTMAP as the file search finds it (hint 8); empty when unset or not found.
    OdString getFontMapFileName() override;
    // Fills the substitution map from the "SHX Map" section of the font
    // map file (key: the substitute, value: the font it replaces); false
    // when the file is missing.
    bool LoadShxMap();
    // Remembers the substitute (empty: none found) for the requested font
    // and, on the main thread, says so in the command window.
    OdString RecordFontSubstitution(const OdString& requested, const OdString& substitute);
    // The font check of the file for the font type (0: usable), once per pair.
    int ValidateFontTypeCached(int fontType, const CKrString& path);

    // Repairs after reading: false when two layouts share a name (exactly).
    bool CheckLayoutNames(OdDbDatabase* db);
    // A current table style ("Standard", made when missing), not undone.
    void EnsureCurrentTableStyle(OdDbDatabase* db);
    // Alignment points of texts and attributes outside anonymous blocks.
    void AdjustDxfTextAlignment(OdDbDatabase* db);
    // The single "*ACTIVE" viewport spans the window again, or an empty
    // paper-space layout gets its viewport.
    void FixActiveViewport(OdDbDatabase* db);

private:
    // Guards the substitution map and the font check cache.
    mutable std::mutex m_fontMutex;
    // Taken while the header key object is handed out.
    std::mutex m_keyMutex;
};

#define KR_HV_ACCESS_FLAG_PUBLIC 0u
#define KR_HV_ACCESS_FLAG_HIDDEN unsigned(kHvNoAccessor)
#define KR_HV_GETTER_PUBLIC(NAME) &CKrHostAppServicesImpl::get##NAME
#define KR_HV_GETTER_HIDDEN(NAME) nullptr
#define KR_HV_SETTER_PUBLIC(NAME) &CKrHostAppServicesImpl::set##NAME
#define KR_HV_SETTER_HIDDEN(NAME) nullptr
#define KR_HV_REF(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS, SDKCOPY)                                  \
    CKrHostVariableRef<T>                                                                                     \
    {                                                                                                         \
        OdInt16(ID), #NAME, unsigned(FLAGS) | KR_HV_ACCESS_FLAG_##ACCESS, &m_##NAME.m_value, SDKCOPY,          \
            []() -> T { return T(DEFAULT); }, static_cast<KrHvCheck<T>>(KR_HV_CHECK_##CHECK ARGS),             \
            KR_HV_GETTER_##ACCESS(NAME), KR_HV_SETTER_##ACCESS(NAME)                                           \
    }

template <class F>
void CKrHostAppServicesImpl::ForEachVariable(F&& f)
{
#define KR_HV_VISIT_PROGRAM(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    f(KR_HV_REF(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS, nullptr));
#define KR_HV_VISIT_SDK(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    f(KR_HV_REF(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS, &m_sdk##NAME));
    KR_HOST_VARIABLES_PROGRAM(KR_HV_VISIT_PROGRAM)
    KR_HOST_VARIABLES_SDK(KR_HV_VISIT_SDK)
#undef KR_HV_VISIT_SDK
#undef KR_HV_VISIT_PROGRAM
}

template <class F>
bool CKrHostAppServicesImpl::VisitVariable(int id, F&& f)
{
#define KR_HV_CASE_PROGRAM(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS)   \
    case ID:                                                                   \
        f(KR_HV_REF(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS, nullptr)); \
        return true;
#define KR_HV_CASE_SDK(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS)             \
    case ID:                                                                         \
        f(KR_HV_REF(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS, &m_sdk##NAME)); \
        return true;
    switch (id) {
        KR_HOST_VARIABLES_PROGRAM(KR_HV_CASE_PROGRAM)
        KR_HOST_VARIABLES_SDK(KR_HV_CASE_SDK)
    default:
        return false;
    }
#undef KR_HV_CASE_SDK
#undef KR_HV_CASE_PROGRAM
}
