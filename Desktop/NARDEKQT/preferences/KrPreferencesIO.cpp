/*
 * Moves single preference values between the settings store and typed variables. Reads first test
 * that group and key exist, then take or convert the stored variant. Integers take a longer path
 * of their own with a range check, and text goes through the store's own string call. Writes fix
 * the variant's type, so that a later read finds it unconverted where the types agree.
 */
#include "KrPreferencesIO.h"

namespace {
// The stored value of the key, or nothing when the group or key is missing.
bool storedValue(CKrSettings& store, const CKrString& group, const CKrString& key, QVariant& value)
{
    // On false the caller's value stays untouched.
    if (!store.ContainsGroup(group) || !store.ContainsKey(group, key))
        return false;
    value = store.GetVariant(group, key);
    return true;
}

// The value as T: as it is when it has T's type, else converted by QVariant,
// else T's zero.
template <class T>
T converted(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    // QVariant::convert changes the object in place, hence the copy of the const argument.
    QVariant copy = value;
    if (copy.convert(qMetaTypeId<T>()))
        return copy.value<T>();
    return T();
}

// T is the type asked of QVariant, Out the caller's; they are separate because OdInt64 need not be
// the same built-in type as qlonglong.
template <class T, class Out>
void readSetting(const CKrString& key, const Out& defaultValue, Out& out, const CKrString& group, CKrSettings& store)
{
    QVariant value;
    out = storedValue(store, group, key, value) ? Out(converted<T>(value)) : defaultValue;
}
} // namespace

void ReadIntSetting(const CKrString& key, const OdInt32& defaultValue, OdInt32& out, const CKrString& group,
                    CKrSettings& store)
{
    QVariant value;
    if (!storedValue(store, group, key, value)) {
        out = defaultValue;
        return;
    }
    // The type WriteIntSetting stores, which needs no range check.
    if (value.userType() == QMetaType::Int) {
        out = value.toInt();
        return;
    }
    // Through a 64-bit number, so that one outside 32 bits is seen (QVariant
    // would cut it to its low bits) and reads as the default.
    qint64 number = 0;
    if (value.userType() == QMetaType::Double) {
        const double d = value.toDouble();
        // Tested before rounding, since qRound64 is only meaningful for a number that fits. The
        // negated form also sends NaN to the default, as every comparison with NaN is false.
        if (!(d >= double(INT32_MIN) && d <= double(INT32_MAX))) {
            out = defaultValue;
            return;
        }
        number = qRound64(d);
    } else {
        // Text "3000000000" becomes 3000000000 here and fails the range check below, giving the
        // default; text "abc" becomes 0, which passes and is kept as 0.
        number = converted<qlonglong>(value);
    }
    out = number >= INT32_MIN && number <= INT32_MAX ? OdInt32(number) : defaultValue;
}

void ReadDoubleSetting(const CKrString& key, const double& defaultValue, double& out, const CKrString& group,
                       CKrSettings& store)
{
    readSetting<double>(key, defaultValue, out, group, store);
}

void ReadInt64Setting(const CKrString& key, const OdInt64& defaultValue, OdInt64& out, const CKrString& group,
                      CKrSettings& store)
{
    readSetting<qlonglong>(key, defaultValue, out, group, store);
}

void ReadBoolSetting(const CKrString& key, const bool& defaultValue, bool& out, const CKrString& group,
                     CKrSettings& store)
{
    readSetting<bool>(key, defaultValue, out, group, store);
}

void ReadStringSetting(const CKrString& key, const CKrString& defaultValue, CKrString& out, const CKrString& group,
                       CKrSettings& store)
{
    // Does not use storedValue, because GetStringValue rather than the raw variant gives the text
    // with its path macros expanded.
    if (store.ContainsGroup(group) && store.ContainsKey(group, key))
        out = store.GetStringValue(group, key);
    else
        out = defaultValue;
}

void WriteIntSetting(const CKrString& key, const OdInt32& value, const CKrString& group, CKrSettings& store)
{
    store.SetVariant(group, key, QVariant(int(value)));
}

void WriteDoubleSetting(const CKrString& key, const double& value, const CKrString& group, CKrSettings& store)
{
    store.SetVariant(group, key, QVariant(value));
}

void WriteBoolSetting(const CKrString& key, const bool& value, const CKrString& group, CKrSettings& store)
{
    store.SetVariant(group, key, QVariant(value));
}

void WriteUInt64Setting(const CKrString& key, const OdUInt64& value, const CKrString& group, CKrSettings& store)
{
    // Naming quint64 fixes the stored type, whichever built-in type OdUInt64 is.
    store.SetVariant(group, key, QVariant::fromValue<quint64>(value));
}
