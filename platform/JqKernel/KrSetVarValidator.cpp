/*
 * Keeps the bounds of variables in an integer map and a real map, and checks result-buffer numbers
 * against them. The constructor fills both maps from the host variable table, and the setters add
 * or replace entries later. One global mutex guards the shared instance, while a mutex in the
 * object guards its maps. IsValid looks names up in upper case but the setters store them as
 * given, so a range meant for IsValid has to be set under an upper-case name.
 */
#include "KrSetVarValidator.h"
#include "KrHostVariableTable.h"
#include "OdResBuf.h"
#include <algorithm>
#include <atomic>
#include <climits>
#include <type_traits>

namespace {
std::mutex g_validatorMutex;
std::shared_ptr<CKrSetVarValidator> g_validator;

// Clamps before the cast, because converting a double beyond int's range is undefined: 3e9 becomes
// 2147483647.
int clampToInt(double v)
{
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}
} // namespace

void CKrSetVarValidator::CreateValidator()
{
    std::lock_guard<std::mutex> lock(g_validatorMutex);
    // A repeated call keeps the existing instance and the ranges added to it; after
    // DestroyValidator a new one starts again from the table.
    if (!g_validator)
        g_validator.reset(new CKrSetVarValidator);
}

void CKrSetVarValidator::DestroyValidator()
{
    std::lock_guard<std::mutex> lock(g_validatorMutex);
    g_validator.reset();
}

std::shared_ptr<CKrSetVarValidator> CKrSetVarValidator::GetValidator()
{
    std::lock_guard<std::mutex> lock(g_validatorMutex);
    return g_validator;
}

CKrSetVarValidator::CKrSetVarValidator()
{
    // The bounds of the application-wide variables' RANGE checks: real
    // ranges for real variables, integer ranges for the others.
#define KR_VALIDATOR_BOUNDS(lo, hi) double(lo), double(hi)
// The check word of a table row selects one of these macros by token pasting, and all but RANGE
// expand to nothing. A new kind of check in the table needs a macro here to compile.
#define KR_VALIDATOR_ANY(name, type, args)
#define KR_VALIDATOR_MIN(name, type, args)
#define KR_VALIDATOR_ONEOF(name, type, args)
#define KR_VALIDATOR_FOLDER(name, type, args)
#define KR_VALIDATOR_COLOUR(name, type, args)
// args carries its own parentheses, so it completes the call of KR_VALIDATOR_BOUNDS: (0, 8)
// becomes double(0), double(8).
#define KR_VALIDATOR_RANGE(name, type, args) addRange(QStringLiteral(#name), std::is_floating_point<type>::value, KR_VALIDATOR_BOUNDS args);
#define X(id, name, type, def, check, args, flags, access) KR_VALIDATOR_##check(name, type, args)
    const auto addRange = [this](const QString& name, bool real, double lo, double hi) {
        if (real)
            m_doubleRanges.insert(name, {lo, hi});
        else
            m_intRanges.insert(name, {clampToInt(lo), clampToInt(hi)});
    };
    KR_HOST_VARIABLES(X)
#undef X
#undef KR_VALIDATOR_RANGE
#undef KR_VALIDATOR_COLOUR
#undef KR_VALIDATOR_FOLDER
#undef KR_VALIDATOR_ONEOF
#undef KR_VALIDATOR_MIN
#undef KR_VALIDATOR_ANY
#undef KR_VALIDATOR_BOUNDS
}

std::optional<CKrSetVarRange<int>> CKrSetVarValidator::GetRangeInt(const CKrString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_intRanges.constFind(name);
    return it == m_intRanges.cend() ? std::nullopt : std::optional<CKrSetVarRange<int>>(*it);
}

std::optional<CKrSetVarRange<double>> CKrSetVarValidator::GetRangeDouble(const CKrString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_doubleRanges.constFind(name);
    return it == m_doubleRanges.cend() ? std::nullopt : std::optional<CKrSetVarRange<double>>(*it);
}

void CKrSetVarValidator::SetRangeInt(const CKrString& name, int minimum, int maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_intRanges.insert(name, {minimum, maximum});
}

void CKrSetVarValidator::SetRangeDouble(const CKrString& name, double minimum, double maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_doubleRanges.insert(name, {minimum, maximum});
}

bool CKrSetVarValidator::IsValid(const CKrString& name, const OdResBuf* value, OdDbDatabase*) const
{
    if (!value)
        return false;
    // m_mutex is not held here, since the getters lock it themselves and std::mutex is not
    // recursive.
    const CKrString key = name.toUpper();
    switch (value->restype()) {
    case kRtShort:
    case kRtLong:
    case 280:
    case 290:
    case kRtInt64: {
        const OdInt64 number = value->getInt64();
        // The comparison runs in 64 bits, so 4294967297 is not cut down to 1 and accepted by
        // mistake.
        if (const auto range = GetRangeInt(key))
            return number >= range->minimum && number <= range->maximum;
        if (const auto range = GetRangeDouble(key))
            return double(number) >= range->minimum && double(number) <= range->maximum;
        return true;
    }
    case kRtReal:
    case kRtAngle:
    case kRtOrient: {
        const double number = value->getDouble();
        if (const auto range = GetRangeDouble(key))
            return number >= range->minimum && number <= range->maximum;
        // The real number is compared unrounded: 8.5 fails a range of 0 to 8.
        if (const auto range = GetRangeInt(key))
            return number >= range->minimum && number <= range->maximum;
        return true;
    }
    default:
        return true;
    }
}
