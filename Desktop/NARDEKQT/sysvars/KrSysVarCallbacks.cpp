#include "KrSysVarCallbacks.h"
#include "KrDatabase.h"
#include "KrHostAppServices.h"
#include "KrResBufVariant.h"
#include "KrSysVarInstall.h"
#include "KrSysVarRows.h"
#include "KrSystemServices.h"
#include <optional>
#include <type_traits>

namespace {
using KrSvHolderHost = CKrHostAppServices;
using KrSvHolderDb = CKrDatabase;
using KrSvHolderDbKit = CKrDatabase;

[[noreturn]] void unbound(const char* name)
{
    throw OdError(eNotApplicable, OdString("System variable %1 is not bound yet").arg(QLatin1String(name)));
}

template <class Holder>
Holder& target(OdDbDatabase* database, const char* name)
{
    if constexpr (std::is_same_v<Holder, CKrHostAppServices>) {
        (void)database;
        CKrSystemServices* services = GetKrSystemServices();
        CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        if (!host)
            throw OdError(eNotApplicable,
                          OdString("System variable %1 needs the host application services").arg(QLatin1String(name)));
        return *host;
    } else {
        if (!database)
            throw OdError(eNotApplicable, OdString("System variable %1 needs a drawing").arg(QLatin1String(name)));
        // The kit's class tree answers at once once the class is registered
        // (before that its descriptor is the kit's database's, which every
        // drawing is); the language's cast otherwise.
        OdRxClass* const own = CKrDatabase::desc();
        if (own != OdDbDatabase::desc() && database->isKindOf(own))
            return *static_cast<CKrDatabase*>(database);
        auto* db = dynamic_cast<CKrDatabase*>(database);
        if (!db)
            throw OdError_NotThatKindOfClass(database->isA(), CKrDatabase::desc());
        return *db;
    }
}

template <class Row>
OdResBufPtr getByRow(OdDbDatabase* database)
{
    const auto binding = Row::getBinding;
    if (!binding)
        unbound(Row::name);
    return CKrResBufVariant(binding(target<typename Row::Holder>(database, Row::name))).GetResBuf();
}

template <class Row>
void setByRow(OdDbDatabase* database, const OdResBuf* value)
{
    using T = typename Row::Type;
    const OdString name(QLatin1String(Row::name));
    // The writer's buffer is held for the call and given back on every way out.
    const OdResBufPtr held(const_cast<OdResBuf*>(value));
    std::optional<T> converted;
    {
        const CKrResBufVariant variant(held.get(), database);
        converted = variant.template tryValue<T>();
        // An on/off setting takes 0 or 1: any other number is refused, not
        // taken for "on".
        if constexpr (std::is_same_v<T, bool>) {
            const std::optional<OdInt32> number = variant.template tryValue<OdInt32>();
            if (number && *number != 0 && *number != 1)
                converted.reset();
        }
        // An unsigned 32-bit variable reads by name as the signed number of
        // its bits (0xFFFFFFFB reads -5): a negative number of any width
        // that a 32-bit integer holds is taken back as those bits.
        if constexpr (std::is_same_v<T, OdUInt32>) {
            if (!converted) {
                const std::optional<OdInt32> bits = variant.template tryValue<OdInt32>();
                if (bits && *bits < 0)
                    converted = OdUInt32(*bits);
            }
        }
    }
    if (!converted)
        throw OdError_InvalidSysvarValue(name);
    const auto binding = Row::setBinding;
    if (!binding)
        unbound(Row::name);
    auto& holder = target<typename Row::Holder>(database, Row::name);
    if constexpr (std::is_same_v<decltype(binding(holder, *converted)), bool>) {
        if (!binding(holder, *converted))
            throw OdError_InvalidSysvarValue(name);
    } else {
        binding(holder, *converted);
    }
}
} // namespace

// One struct per row: the holder, the value type, the two bindings and the
// forwarding functions that the build stores in them.
#define KR_SV_ROW(NAME, HOLDER, ACCESS)                                                                 \
    struct KrSvRow_##NAME                                                                               \
    {                                                                                                   \
        using Holder = KrSvHolder##HOLDER;                                                              \
        using Type = std::decay_t<decltype(std::declval<const Holder&>().get##NAME())>;                 \
        using SetResult = decltype(std::declval<Holder&>().set##NAME(std::declval<Type>()));           \
        static constexpr const char* name = #NAME;                                                      \
        static inline Type (*getBinding)(Holder&) = nullptr;                                            \
        static inline SetResult (*setBinding)(Holder&, Type) = nullptr;                                 \
        static Type get(Holder& holder) { return holder.get##NAME(); }                                  \
        static SetResult set(Holder& holder, Type value) { return holder.set##NAME(value); }             \
    };                                                                                                  \
    OdResBufPtr SysVarGet_##NAME(OdDbDatabase* database) { return getByRow<KrSvRow_##NAME>(database); } \
    void SysVarSet_##NAME(OdDbDatabase* database, const OdResBuf* value)                                \
    {                                                                                                   \
        setByRow<KrSvRow_##NAME>(database, value);                                                      \
    }
KR_SYSTEM_VARIABLES(KR_SV_ROW)
#undef KR_SV_ROW

OdResBufPtr SysVarGet_MENUNAME(OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNotApplicable, OdString("System variable MENUNAME needs a drawing"));
    return CKrResBufVariant(database->getMENUNAME()).GetResBuf();
}

namespace {
constexpr bool kReadOnlyRW = false;
constexpr bool kReadOnlyRO = true;
constexpr bool kReadOnlyGUARDED = true;
constexpr bool kGuardedRW = false;
constexpr bool kGuardedRO = false;
constexpr bool kGuardedGUARDED = true;

template <class Row>
void bind()
{
    Row::getBinding = &Row::get;
    Row::setBinding = &Row::set;
}

void installRow(bool readOnly, bool guarded, const OdRxDictionaryPtr& dictionary, OdSysVarInfoPtr& entry,
                const char* name, bool kit, KrSysVarGetter getter, KrSysVarSetter setter)
{
    const CKrString key(QString::fromLatin1(name));
    if (kit)
        ReplaceSdkSysVar(readOnly, dictionary, entry, key, KrSavedSdkSysVar(key.toOdString()), getter, setter);
    else
        InstallSysVar(readOnly, dictionary, entry, key, getter, setter);
    // A guarded setting stays read-only by name; its setter is kept for the
    // variable command, which changes it only after the user confirmed the
    // change, inside the logged change scope (KrMachineSettings.h).
    if (guarded && entry) {
        entry->m_setter = setter;
        entry->m_guarded = true;
    }
}

constexpr bool kKitHost = false;
constexpr bool kKitDb = false;
constexpr bool kKitDbKit = true;
} // namespace

void KrInstallSystemVariableRows(const OdRxDictionaryPtr& dictionary, OdSysVarInfoPtr& entry)
{
#define KR_SV_INSTALL(NAME, HOLDER, ACCESS)                                                                   \
    installRow(kReadOnly##ACCESS, kGuarded##ACCESS, dictionary, entry, #NAME, kKit##HOLDER, &SysVarGet_##NAME, \
               &SysVarSet_##NAME);                                                                               \
    bind<KrSvRow_##NAME>();
    KR_SYSTEM_VARIABLES(KR_SV_INSTALL)
#undef KR_SV_INSTALL
}

bool KrSystemVariableRowReadOnly(const OdString& name)
{
#define KR_SV_READONLY(NAME, HOLDER, ACCESS) \
    if (name == QLatin1String(#NAME))        \
        return kReadOnly##ACCESS;
    KR_SYSTEM_VARIABLES(KR_SV_READONLY)
#undef KR_SV_READONLY
    return name == QLatin1String("MENUNAME");
}
