#pragma once
// The typed accessors of a settings store that the host variables use:
// a number read as a value of its variable's type, and a number stored in
// that type. They work on any store through the kernel's interface.
#include "KrSettings.h"
#include "KrVariableConverters.h"
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace KrTypedSettings {
// The integer that the variant holds, when it holds one exactly (a bool is
// 0 or 1, a double counts when it is whole).
inline std::optional<long long> IntegerOf(const QVariant& v)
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

// The stored value as T (bool, the integers, the two enumerations,
// double): numbers, and texts that read as a value of T by the text
// converters; a number that T cannot hold, a double that is not finite, or
// a text that is no value gives nothing. Nothing is ever cut to fit.
template <class T>
std::optional<T> ValueOf(const QVariant& v)
{
    const bool text = v.userType() == QMetaType::QString;
    if constexpr (std::is_same_v<T, bool>) {
        if (text)
            return ConvertStringToBool(CKrString(v.toString()));
        if (auto n = IntegerOf(v))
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
        const std::optional<long long> n = IntegerOf(v);
        if (!n || *n < (long long)std::numeric_limits<N>::min() || *n > (long long)std::numeric_limits<N>::max())
            return std::nullopt;
        return T(N(*n));
    }
}
} // namespace KrTypedSettings

// The value under the key of the group as T (see ValueOf above); T's zero,
// and *ok false, when the store holds no value of T there.
template <class T>
T GetTypedValue(CKrSettings& store, const CKrString& group, const CKrString& key, bool* ok = nullptr)
{
    const std::optional<T> value = KrTypedSettings::ValueOf<T>(store.GetVariant(group, key));
    if (ok)
        *ok = value.has_value();
    return value.value_or(T());
}

// Stores the value under the key of the group in T's own type: bool, short,
// unsigned short and double as themselves; a 32-bit long as a 32-bit int
// and a 32-bit unsigned long as a 32-bit unsigned int (Qt's Long and ULong
// are 64 bits here, and the value keeps its width in the file).
template <class T>
void SetTypedValue(CKrSettings& store, const CKrString& group, const CKrString& key, const T& value)
{
    static_assert(std::is_arithmetic_v<T>, "a number or a bool");
    if constexpr (std::is_same_v<T, OdInt32>)
        store.SetValue<qint32>(group, key, value);
    else if constexpr (std::is_same_v<T, OdUInt32>)
        store.SetValue<quint32>(group, key, value);
    else
        store.SetValue<T>(group, key, value);
}
