// The host variables of the host application services as a whole: their
// defaults, their keys in the settings store, loading and saving, undo
// replay, and reading and writing them by name.
#include "KrHostAppServicesImpl.h"
#include "KrResources.h"
#include "KrSettings.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <limits>

namespace {
const CKrString kGroup(QStringLiteral("variables"));

template <class T>
using ValueOf = std::remove_pointer_t<T>;

// The integer that the variant holds, when it holds one exactly.
std::optional<long long> integerOf(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<long long>(d);
    }
    default:
        return std::nullopt;
    }
}

// The stored value as T: numbers and texts that read as a value of T; a
// number that T cannot hold, or text that is no value, gives nothing.
template <class T>
std::optional<T> valueOf(const QVariant& v)
{
    const bool text = v.userType() == QMetaType::QString;
    if constexpr (std::is_same_v<T, bool>) {
        if (text)
            return ConvertStringToBool(CKrString(v.toString()));
        if (auto n = integerOf(v))
            return *n != 0;
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, double>) {
        if (text)
            return ConvertStringToDouble(CKrString(v.toString()));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!v.isValid() || !ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    } else {
        using N = std::conditional_t<std::is_enum_v<T>, OdInt32, T>;
        if (text)
            return ConvertStringTo<T>(CKrString(v.toString()));
        const std::optional<long long> n = integerOf(v);
        if (!n || *n < (long long)std::numeric_limits<N>::min() || *n > (long long)std::numeric_limits<N>::max())
            return std::nullopt;
        return T(N(*n));
    }
}

template <class T>
std::optional<T> readStored(CKrSettings& store, const CKrString& key)
{
    if constexpr (std::is_same_v<T, OdString>)
        return store.GetOdStringValue(kGroup, key);
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return store.GetPoint2dValue(kGroup, key);
    else
        return valueOf<T>(store.GetVariant(kGroup, key));
}

// Stores a value of the program's block in its type.
template <class T>
void writeStored(CKrSettings& store, const CKrString& key, const T& value)
{
    if constexpr (std::is_same_v<T, OdString>)
        store.SetOdStringValue(kGroup, key, value);
    else if constexpr (std::is_same_v<T, OdInt8>)
        store.SetCharValue(kGroup, key, char(value));
    else if constexpr (std::is_same_v<T, OdInt32>)
        store.SetValue<qint32>(kGroup, key, value); // 32 bits on every platform
    else if constexpr (std::is_same_v<T, OdUInt32>)
        store.SetValue<quint32>(kGroup, key, value);
    else if constexpr (std::is_same_v<T, OdDb::LineWeight> || std::is_same_v<T, OdDb::ProxyImage>)
        store.SetLongValue(kGroup, key, OdInt32(value));
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        static_assert(sizeof(T) == 0, "a point is never saved");
    else
        store.SetValue<T>(kGroup, key, value);
}

// The value from a result buffer given by name: numbers within T's range
// for a number, a text for a text, a point for a point.
template <class T>
std::optional<T> fromResBuf(const OdResBuf& rb)
{
    const OdResBuf::Value& v = rb.value();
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
            if (!std::isfinite(*d) || *d != std::trunc(*d) || std::fabs(*d) > 9.0e18)
                return std::nullopt;
            n = static_cast<long long>(*d);
        } else {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, bool>) {
            if (n != 0 && n != 1)
                return std::nullopt;
            return n != 0;
        } else {
            using N = std::conditional_t<std::is_enum_v<T>, OdInt32, T>;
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
            built.insert(name, folded.contains(fold) ? QStringLiteral("%1_%2").arg(name).arg(info.id) : name);
            folded.insert(fold);
        }
        return built;
    }();
    return keys;
}

bool isNumericResType(int type)
{
    return type == kRtShort || type == 280 || type == kRtLong;
}
} // namespace

CKrString CKrHostAppServicesImpl::GetSettingsKey(const CKrString& name) const
{
    return CKrString(settingsKeys().value(name, name));
}

void CKrHostAppServicesImpl::InitVariableDefaults()
{
    ForEachVariable([](auto ref) { *ref.value = ref.defaultValue(); });
}

void CKrHostAppServicesImpl::LoadVariables(CKrSettings* store)
{
    ForEachVariable([this, store](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        const CKrString name(QString::fromLatin1(ref.name));
        const CKrString key = GetSettingsKey(name);
        // The key under which the store holds the value, or empty.
        auto storedKey = [&]() -> CKrString {
            if (!store)
                return CKrString();
            if (store->ContainsKey(kGroup, key))
                return key;
            if (key != name && store->ContainsKey(kGroup, name))
                return name;
            return CKrString();
        };
        if (!(ref.flags & kHvSdk)) {
            // The program's own variables go straight into their objects.
            const CKrString from = (ref.flags & kHvReset) ? CKrString() : storedKey();
            std::optional<T> value;
            if (!from.isEmpty())
                value = readStored<T>(*store, from);
            *ref.value = value && KrHvValid(ref.check, *value) ? *value : ref.defaultValue();
            return;
        }
        // The kit's variables go through their public setters.
        if constexpr (!std::is_same_v<T, OdGePoint2d>) {
            std::optional<T> value;
            const CKrString from = storedKey();
            if (!from.isEmpty())
                value = ConvertStringTo<T>(CKrString(store->GetStringValue(kGroup, from)));
            try {
                (this->*ref.setter)(value ? *value : ref.defaultValue());
            } catch (const OdError_InvalidSysvarValue&) {
                (this->*ref.setter)(ref.defaultValue());
            }
        }
    });
    if (store && ConsumeFirstRunFlag(store))
        ChooseDefaultTemplate(store);
}

void CKrHostAppServicesImpl::SaveVariables(CKrSettings* store)
{
    if (!store)
        throw OdError(eNullPtr, OdString("No settings store to save the variables into"));
    ForEachVariable([this, store](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        if (ref.flags & kHvReset)
            return;
        const CKrString key = GetSettingsKey(CKrString(QString::fromLatin1(ref.name)));
        if constexpr (!std::is_same_v<T, OdGePoint2d>) {
            if (!(ref.flags & kHvSdk)) {
                writeStored(*store, key, *ref.value);
                return;
            }
            // The kit's variables as their getters answer them: integers as
            // numbers, the rest as text.
            const T value = (this->*ref.getter)();
            const OdResBufPtr rb = CKrResBufVariant(value).GetResBuf();
            if (isNumericResType(rb->restype()))
                writeStored(*store, key, value);
            else
                store->SetStringValue(kGroup, key, ConvertToString(rb.get()));
        }
    });
}

bool CKrHostAppServicesImpl::ConsumeFirstRunFlag(CKrSettings* store)
{
    const CKrString key(QStringLiteral("firstrun"));
    if (!store || !store->ContainsKey(kGroup, key))
        return false;
    store->Remove(kGroup, key);
    return true;
}

void CKrHostAppServicesImpl::ChooseDefaultTemplate(CKrSettings* store, QLocale::MeasurementSystem system)
{
    const bool alternative = KrResourcesOrDefault().alternativeTemplates();
    QString metric = alternative ? QStringLiteral("amstandardiso.dwt") : QStringLiteral("standardiso.dwt");
    QString imperial = alternative ? QStringLiteral("amstandard.dwt") : QStringLiteral("standard.dwt");
    const CKrString group(QStringLiteral("preferences_opensave"));
    if (store && store->ContainsKey(group, CKrString(QStringLiteral("metrictemplate"))))
        metric = store->GetStringValue(group, CKrString(QStringLiteral("metrictemplate")));
    if (store && store->ContainsKey(group, CKrString(QStringLiteral("imperialtemplate"))))
        imperial = store->GetStringValue(group, CKrString(QStringLiteral("imperialtemplate")));
    setFCTEMPLATE(OdString(system == QLocale::ImperialUSSystem ? imperial : metric));
}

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
    auto* self = const_cast<CKrHostAppServicesImpl*>(this);
    self->VisitVariable(knownVariable(name).id,
                        [self, &result](auto ref) { result = CKrResBufVariant((self->*ref.getter)()).GetResBuf(); });
    return result;
}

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

QStringList CKrHostAppServicesImpl::VariableNames() const
{
    QStringList names;
    for (const CKrHostVariableInfo& info : KrHostVariableCatalogue())
        if (!(info.flags & kHvNoAccessor))
            names << QString::fromLatin1(info.name);
    return names;
}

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
