// The host variables of the host application services as a whole: their
// defaults, their keys in the settings store, loading and saving, undo
// replay, and reading and writing them by name.
#include "KrHostAppServicesImpl.h"
#include "KrResources.h"
#include "KrSettings.h"
#include "KrTypedSettings.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <limits>

namespace {
const CKrString kGroup(QStringLiteral("variables"));
// The key that sends a saver to the plain name.
const QString kNoOp(QStringLiteral("NoOp"));

template <class T>
using ValueOf = std::remove_pointer_t<T>;

// The stored value of the program's block as T: a number by
// GetTypedValue, a text with its path macros expanded, a point from its
// text.
template <class T>
T readStored(CKrSettings& store, const CKrString& key, bool* ok)
{
    *ok = true;
    // GetTypedValue alone can report failure through ok. The text and point branches leave it
    // true, so a bad stored value of those types can be turned away only by the validator in
    // LoadVariableValue.
    if constexpr (std::is_same_v<T, OdString>)
        return store.GetOdStringValue(kGroup, key);
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return store.GetPoint2dValue(kGroup, key);
    else
        return GetTypedValue<T>(store, kGroup, key, ok);
}

// The result-buffer codes of the integral values: a 16-bit, an 8-bit and a
// 32-bit integer, and the kernel's bool.
bool isIntegralResType(int type)
{
    return type == kRtShort || type == 280 || type == kRtLong || type == kDxfBool;
}

// The value from a result buffer given by name: numbers within T's range
// for a number, a text for a text, a point for a point.
template <class T>
std::optional<T> fromResBuf(const OdResBuf& rb)
{
    const OdResBuf::Value& v = rb.value();
    // A bool counts as integral here, so a buffer holding one is accepted for integer and double
    // variables too, while a text or a point is refused for them.
    const bool integral = std::holds_alternative<bool>(v) || std::holds_alternative<OdInt8>(v) ||
                          std::holds_alternative<OdInt16>(v) || std::holds_alternative<OdInt32>(v) ||
                          std::holds_alternative<OdInt64>(v);
    if constexpr (std::is_same_v<T, OdString>) {
        if (const auto* s = std::get_if<OdString>(&v))
            return *s;
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, OdGePoint2d>) {
        if (std::holds_alternative<OdGePoint2d>(v) || std::holds_alternative<OdGePoint3d>(v))
            return rb.getPoint2d();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, double>) {
        if (integral || std::holds_alternative<double>(v))
            return rb.getDouble();
        return std::nullopt;
    } else {
        long long n = 0;
        if (integral) {
            n = rb.getInt64();
        } else if (const auto* d = std::get_if<double>(&v)) {
            // A double is taken for an integral variable when it is a whole number: 3.0 becomes 3,
            // 2.5 is refused. The bound 9.0e18 lies under the largest 64-bit integer, about
            // 9.22e18, so the cast below cannot overflow, which would be undefined behaviour.
            if (!std::isfinite(*d) || *d != std::trunc(*d) || std::fabs(*d) > 9.0e18)
                return std::nullopt;
            n = static_cast<long long>(*d);
        } else {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, bool>) {
            // A bool takes exactly 0 or 1; a 2 is refused and not read as true.
            if (n != 0 && n != 1)
                return std::nullopt;
            return n != 0;
        } else {
            using N = std::conditional_t<std::is_enum_v<T>, OdInt32, T>;
            // The range is compared in 64 bits before narrowing, so 300 for an OdInt8 is refused
            // instead of wrapping to 44. An enumeration is held to the 32-bit range alone; whether
            // the number is one of its enumerators is not tested here.
            if (n < (long long)std::numeric_limits<N>::min() || n > (long long)std::numeric_limits<N>::max())
                return std::nullopt;
            return T(N(n));
        }
    }
}

// Keys of the settings group: the name, unless an earlier variable's name
// equals it ignoring case.
const QHash<QString, QString>& settingsKeys()
{
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> built;
        QSet<QString> folded;
        for (const CKrHostVariableInfo& info : KrHostVariableCatalogue()) {
            const QString name = QString::fromLatin1(info.name);
            const QString fold = name.toLower();
            // Catalogue order decides who keeps the plain name. If Abc with id 5 comes before ABC
            // with id 9, the first keeps the key Abc and the second gets ABC_9, so the two stay
            // apart even in a store that ignores case. Reordering the catalogue or changing an id
            // can therefore change the keys under which values are already stored.
            built.insert(name, folded.contains(fold) ? QStringLiteral("%1_%2").arg(name).arg(info.id) : name);
            folded.insert(fold);
        }
        return built;
    }();
    return keys;
}
} // namespace

CKrString CKrHostAppServicesImpl::GetSettingsKey(const CKrString& name) const
{
    return CKrString(settingsKeys().value(name, name));
}

void CKrHostAppServicesImpl::InitVariableDefaults()
{
    // The defaults go straight through the value pointers and not through the setters, so no
    // setter's check runs, and the kit's copy of a variable is not written here.
    ForEachVariable([](auto ref) { *ref.value = ref.defaultValue(); });
}

namespace {
// The key under which the store holds the variable: the mapped key, else
// the plain name; empty when it holds neither (or there is no store).
CKrString storedKey(CKrSettings* store, const CKrString& key, const CKrString& name)
{
    if (!store)
        return CKrString();
    // The mapped key wins when both are present. For a variable mapped to ABC_9 the store is asked
    // for ABC_9 first and then for ABC, so a value filed under the plain name is still found.
    if (store->ContainsKey(kGroup, key))
        return key;
    if (key != name && store->ContainsKey(kGroup, name))
        return name;
    return CKrString();
}

// The key a saver writes under.
CKrString savedKey(const CKrString& key, const CKrString& name)
{
    return key.compare(kNoOp, Qt::CaseInsensitive) == 0 ? name : key;
}
} // namespace

// A reset variable takes its default whatever the store holds. Otherwise the default stands in for
// three cases: no key, a stored value that cannot be read as T, and one that the validator
// refuses. An empty validator accepts whatever was read.
template <class T>
void CKrHostAppServicesImpl::LoadVariableValue(bool reset, T& value, const CKrString& name, CKrSettings* store,
                                               const T& defaultValue, std::function<bool(const T&)> validator)
{
    if (reset) {
        value = defaultValue;
        return;
    }
    const CKrString from = storedKey(store, GetSettingsKey(name), name);
    if (from.isEmpty()) {
        value = defaultValue;
        return;
    }
    bool ok = false;
    // The stored value is written into the variable before it is checked, and a refused one is
    // then overwritten. So value must not be the same object as defaultValue, which is read
    // afterwards.
    value = readStored<T>(*store, from, &ok);
    if (!ok || (validator && !validator(value)))
        value = defaultValue;
}

// Loads a variable whose setter does the checking. An absent key or a text that gives no
// conversion leads to the default, and a value refused with OdError_InvalidSysvarValue is replaced
// by the default in a second setter call. If the setter refuses the default too, or throws another
// error, the exception leaves this method.
template <class T>
void CKrHostAppServicesImpl::LoadVariableBySetter(const CKrString& name, CKrSettings* store,
                                                  std::optional<T> (*conversion)(const CKrString&),
                                                  void (CKrHostAppServicesImpl::*setter)(OdHostVarParam<T>),
                                                  const T& defaultValue)
{
    const CKrString from = storedKey(store, GetSettingsKey(name), name);
    try {
        std::optional<T> value;
        if (!from.isEmpty())
            value = conversion(CKrString(store->GetStringValue(kGroup, from)));
        (this->*setter)(value ? *value : defaultValue);
    } catch (const OdError_InvalidSysvarValue&) {
        (this->*setter)(defaultValue);
    }
}

template <class T>
void CKrHostAppServicesImpl::SaveVariableValue(const CKrString& name, CKrSettings* store, const T& value)
{
    // The assert holds because SaveVariables drops points with if constexpr, before this template
    // is instantiated for them; an ordinary if there would not compile.
    static_assert(!std::is_same_v<T, OdGePoint2d>, "a point is never saved");
    const CKrString key = savedKey(GetSettingsKey(name), name);
    if constexpr (std::is_same_v<T, OdString>)
        store->SetOdStringValue(kGroup, key, value);
    else if constexpr (std::is_same_v<T, OdInt8>)
        store->SetCharValue(kGroup, key, char(value));
    else if constexpr (std::is_enum_v<T>)
        store->SetLongValue(kGroup, key, OdInt32(value));
    else
        SetTypedValue<T>(*store, kGroup, key, value);
}

// The value is wrapped in a result buffer so that its type code picks the stored form: the
// integral codes go on to the typed calls, and everything else is stored as the text of
// ConvertToString. LoadVariableBySetter reads the value back as text, so ConvertToString and
// ConvertStringTo have to agree.
template <class T>
void CKrHostAppServicesImpl::SaveVariableByGetter(const CKrString& name, CKrSettings* store,
                                                  T (CKrHostAppServicesImpl::*getter)() const)
{
    const CKrString key = savedKey(GetSettingsKey(name), name);
    const T value = (this->*getter)();
    const OdResBufPtr rb = CKrResBufVariant(value).GetResBuf();
    if (!isIntegralResType(rb->restype())) {
        store->SetStringValue(kGroup, key, ConvertToString(rb.get()));
        return;
    }
    if constexpr (std::is_same_v<T, OdDb::LineWeight> || std::is_same_v<T, OdDb::ProxyImage>)
        store->SetLongValue(kGroup, key, OdInt32(value));
    else if constexpr (std::is_same_v<T, OdString>)
        store->SetOdStringValue(kGroup, key, value);
    else if constexpr (std::is_same_v<T, OdInt8>)
        store->SetCharValue(kGroup, key, char(value));
    else
        SetTypedValue<T>(*store, kGroup, key, value);
}

// A null store is allowed: storedKey then yields an empty key for each variable, and the values
// fall back to their defaults. SaveVariables, by contrast, throws on null.
void CKrHostAppServicesImpl::LoadVariables(CKrSettings* store)
{
    ForEachVariable([this, store](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        const CKrString name(QString::fromLatin1(ref.name));
        if (!(ref.flags & kHvSdk)) {
            // The program's own variables go straight into their objects;
            // the always-default ones take their default without a check.
            const bool reset = (ref.flags & kHvReset) != 0;
            std::function<bool(const T&)> validator;
            if (!reset)
                validator = [check = ref.check](const T& v) { return KrHvValid(check, v); };
            LoadVariableValue<T>(reset, *ref.value, name, store, ref.defaultValue(), std::move(validator));
            return;
        }
        // The kit's variables go through their public setters.
        if constexpr (!std::is_same_v<T, OdGePoint2d>)
            LoadVariableBySetter<T>(name, store, &ConvertStringTo<T>, ref.setter, ref.defaultValue());
    });
    // This comes after the loop so that the template chosen for a first run holds over what the
    // loop has just loaded.
    if (store && ConsumeFirstRunFlag(store))
        ChooseDefaultTemplate(store);
}

void CKrHostAppServicesImpl::SaveVariables(CKrSettings* store)
{
    if (!store)
        throw OdError(eNullPtr, OdString("No settings store to save the variables into"));
    ForEachVariable([this, store](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        // An always-default variable of the program's own is loaded as its default whatever the
        // store holds, so saving it would serve nothing.
        if (ref.flags & kHvReset)
            return;
        const CKrString name(QString::fromLatin1(ref.name));
        if constexpr (!std::is_same_v<T, OdGePoint2d>) {
            if (!(ref.flags & kHvSdk))
                SaveVariableValue<T>(name, store, *ref.value);
            else
                SaveVariableByGetter<T>(name, store, ref.getter);
        }
    });
}

// The presence of the key is the flag; its value is not read. The key is removed as the answer is
// given, so a second call returns false and the caller has to act on the first.
bool CKrHostAppServicesImpl::ConsumeFirstRunFlag(CKrSettings* store)
{
    const CKrString key(QStringLiteral("firstrun"));
    if (!store || !store->ContainsKey(kGroup, key))
        return false;
    store->Remove(kGroup, key);
    return true;
}

// ImperialUSSystem gets the imperial template, and every other system, ImperialUKSystem included,
// gets the metric one. The built-in names stand when the store is null or the preferences name no
// template.
void CKrHostAppServicesImpl::ChooseDefaultTemplate(CKrSettings* store, QLocale::MeasurementSystem system)
{
    const bool alternative = KrResourcesOrDefault().alternativeTemplates();
    QString metric = alternative ? QStringLiteral("amstandardiso.dwt") : QStringLiteral("standardiso.dwt");
    QString imperial = alternative ? QStringLiteral("amstandard.dwt") : QStringLiteral("standard.dwt");
    // A key of the open-and-save preferences names the template; the empty
    // text that those preferences keep while none is chosen names none.
    const CKrString group(QStringLiteral("preferences_opensave"));
    const auto chosen = [store, &group](const char* key, QString& name) {
        const CKrString k(QString::fromLatin1(key));
        if (store && store->ContainsKey(group, k)) {
            const QString text = store->GetStringValue(group, k);
            if (!text.isEmpty())
                name = text;
        }
    };
    chosen("metrictemplate", metric);
    chosen("imperialtemplate", imperial);
    setFCTEMPLATE(OdString(system == QLocale::ImperialUSSystem ? imperial : metric));
}

// The old value goes back through the setter, unlike in SetVariableQuietly. The conditions run in
// order, so without a setter the filer is not read at all. The result is what VisitVariable
// returns for the id; a record that was left alone is not reported.
bool CKrHostAppServicesImpl::ReplayVariableUndo(OdInt16 id, OdDbDwgFiler* filer)
{
    return VisitVariable(id, [this, filer](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        CKrResBufVariant old;
        // A record that does not read back as a value of the variable's own
        // type is left alone: it would restore a wrong value.
        if (!ref.setter || !old.Read(filer) || !old.holds<T>())
            return;
        (this->*ref.setter)(old.value<T>());
    });
}

// --- by name -------------------------------------------------------------------

namespace {
// A variable flagged kHvNoAccessor looks the same from outside as an unknown one. GetVariable and
// SetVariable call the getter and setter without a null test, so a variable that lacks either must
// carry this flag.
const CKrHostVariableInfo* publicVariable(const OdString& name)
{
    const CKrHostVariableInfo* info = KrFindHostVariable(name);
    return info && !(info->flags & kHvNoAccessor) ? info : nullptr;
}

const CKrHostVariableInfo& knownVariable(const OdString& name)
{
    const CKrHostVariableInfo* info = publicVariable(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return *info;
}
} // namespace

bool CKrHostAppServicesImpl::HasVariable(const OdString& name) const
{
    return publicVariable(name) != nullptr;
}

OdResBufPtr CKrHostAppServicesImpl::GetVariable(const OdString& name) const
{
    OdResBufPtr result;
    // VisitVariable is called on a non-const object, hence the cast; the lambda itself just calls
    // the getter.
    auto* self = const_cast<CKrHostAppServicesImpl*>(this);
    self->VisitVariable(knownVariable(name).id,
                        [self, &result](auto ref) { result = CKrResBufVariant((self->*ref.getter)()).GetResBuf(); });
    return result;
}

// A null buffer and a value that fromResBuf cannot take as the variable's type end in the same
// OdError_InvalidSysvarValue, which names the variable in the catalogue's spelling, not the
// caller's. The variable's own limits are left to the setter.
void CKrHostAppServicesImpl::SetVariable(const OdString& nameIn, const OdResBufPtr& value)
{
    const CKrHostVariableInfo& info = knownVariable(nameIn);
    const OdString name(QString::fromLatin1(info.name));
    VisitVariable(info.id, [this, &name, &value](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        const std::optional<T> v = value ? fromResBuf<T>(*value) : std::nullopt;
        if (!v)
            throw OdError_InvalidSysvarValue(name);
        (this->*ref.setter)(*v);
    });
}

void CKrHostAppServicesImpl::SetVariableQuietly(const OdString& nameIn, const OdResBufPtr& value)
{
    const CKrHostVariableInfo& info = knownVariable(nameIn);
    const OdString name(QString::fromLatin1(info.name));
    VisitVariable(info.id, [&name, &value](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        const std::optional<T> v = value ? fromResBuf<T>(*value) : std::nullopt;
        // The setter is bypassed, so the check has to be made here, and before the first
        // assignment: a refused value then leaves both the variable and the kit's copy untouched.
        if (!v || !KrHvValid(ref.check, *v))
            throw OdError_InvalidSysvarValue(name);
        // Straight into the variable and the kit's copy: no events, no undo.
        *ref.value = *v;
        if (ref.sdkCopy)
            *ref.sdkCopy = *v;
    });
}

QStringList CKrHostAppServicesImpl::VariableNames() const
{
    QStringList names;
    for (const CKrHostVariableInfo& info : KrHostVariableCatalogue())
        if (!(info.flags & kHvNoAccessor))
            names << QString::fromLatin1(info.name);
    return names;
}

// The type code comes from wrapping the variable's current value, read directly and not by its
// getter. Where GetVariable would throw for an unknown or accessor-less name, this answers
// kRtNone.
int CKrHostAppServicesImpl::VariableKind(const char* name) const
{
    const CKrHostVariableInfo* info = publicVariable(OdString(QString::fromLatin1(name)));
    if (!info)
        return kRtNone;
    OdResBufPtr rb;
    auto* self = const_cast<CKrHostAppServicesImpl*>(this);
    self->VisitVariable(info->id, [&rb](auto ref) { rb = CKrResBufVariant(*ref.value).GetResBuf(); });
    return rb->restype();
}
