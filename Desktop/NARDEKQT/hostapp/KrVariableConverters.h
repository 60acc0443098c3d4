#pragma once
// The text of a stored system variable turned into its value, the checks
// of the host variables and the folder check. A converter answers nothing
// (std::nullopt) for text that does not read as a value of its type, a
// number beyond the type's range included: such text is never cut into a
// valid-looking value.
#include "KrString.h"
#include "OdDbProxyImage.h"
#include "OdGi.h"
#include "OdResBuf.h"
#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>

// "ON", "1" and "TRUE" (any case, nothing around them) give true; every
// other text false.
bool ConvertStringToBool(const CKrString& text);
// Decimal integers within the type's range (surrounding blanks allowed).
std::optional<OdInt8> ConvertStringToChar(const CKrString& text);
std::optional<OdInt16> ConvertStringToShort(const CKrString& text);
std::optional<OdUInt16> ConvertStringToUShort(const CKrString& text);
std::optional<OdInt32> ConvertStringToLong(const CKrString& text);
// 0 to 4294967295; a negative 32-bit decimal gives the same bits (the text
// that a signed writer made of the value).
std::optional<OdUInt32> ConvertStringToULong(const CKrString& text);
// A decimal number in the C locale; "nan" and "inf" are no values.
std::optional<double> ConvertStringToDouble(const CKrString& text);
// The text itself (no 8-bit code page on the way).
OdString ConvertStringToOdString(const CKrString& text);

// The text of a result buffer's value, which the converter of its type
// reads back to the same value: a bool as "1" or "0", integers in decimal,
// a double in 17 significant digits, a point as its coordinates separated
// by ",", a text as it is; empty for anything else.
CKrString ConvertToString(const OdResBuf* value);

// The converter of the type T.
template <class T>
std::optional<T> ConvertStringTo(const CKrString& text);

// True when a folder of that name exists; an empty name is the working
// folder, which exists; a file is no folder.
bool FolderExists(const CKrString& path);
// True when the text names a colour: an index 1-255, "BYLAYER",
// "BYBLOCK", or red, green and blue ("RGB:r,g,b" or "r,g,b").
bool IsColourText(const CKrString& text);

// --- the checks of the rows of KrHostVariableTable.h ------------------------

template <class T>
inline long double KrHvNumber(const T& value)
{
    return static_cast<long double>(value);
}

template <class T, class L, class H>
inline bool KrHvInRange(const T& value, L low, H high)
{
    const long double v = KrHvNumber(value);
    return v >= static_cast<long double>(low) && v <= static_cast<long double>(high);
}

template <class T, class L>
inline bool KrHvAtLeast(const T& value, L low)
{
    return KrHvNumber(value) >= static_cast<long double>(low);
}

template <class T>
inline bool KrHvOneOf(const T& value, std::initializer_list<long long> allowed)
{
    for (long long a : allowed)
        if (KrHvNumber(value) == static_cast<long double>(a))
            return true;
    return false;
}

#define KR_HV_CHECK_ANY() [](const auto&) { return true; }
#define KR_HV_CHECK_RANGE(low, high) [](const auto& v) { return KrHvInRange(v, low, high); }
#define KR_HV_CHECK_MIN(low) [](const auto& v) { return KrHvAtLeast(v, low); }
#define KR_HV_CHECK_ONEOF(...) [](const auto& v) { return KrHvOneOf(v, {__VA_ARGS__}); }
#define KR_HV_CHECK_FOLDER() [](const auto& v) { return FolderExists(v); }
#define KR_HV_CHECK_COLOUR() [](const auto& v) { return IsColourText(v); }

// A row's check as a function of the value; a double that is not finite
// (NaN or an infinity) never passes, whatever the row says, as a drawing
// variable refuses it: such a value could not be saved and read back.
template <class T>
using KrHvCheck = bool (*)(const T&);

template <class T>
inline bool KrHvValid(KrHvCheck<T> check, const T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return false;
    }
    return check(value);
}
