#pragma once
// The system-variable validator of the command library: the bounds of the
// variables whose values must lie in a range. It knows the ranges of the
// application-wide variables' table (checks RANGE) and the ones added to
// it. It exists between CreateValidator and DestroyValidator; a caller
// that holds it keeps it alive.
#include "KrString.h"
#include <QHash>
#include <memory>
#include <mutex>
#include <optional>

class OdDbDatabase;
class OdResBuf;

template <class T>
struct CKrSetVarRange
{
    T minimum;
    T maximum;
};

class CKrSetVarValidator
{
public:
    static void CreateValidator();
    static void DestroyValidator();
    // Null before CreateValidator and after DestroyValidator.
    static std::shared_ptr<CKrSetVarValidator> GetValidator();

    // The range of the variable of exactly that name, if it has one.
    std::optional<CKrSetVarRange<int>> GetRangeInt(const CKrString& name) const;
    std::optional<CKrSetVarRange<double>> GetRangeDouble(const CKrString& name) const;

    // Whether the value may go to the variable: a number inside the
    // variable's range (the name upper-cased), or any value of a variable
    // without one. The drawing is not consulted.
    bool IsValid(const CKrString& name, const OdResBuf* value, OdDbDatabase* database) const;

    // Adds or replaces a range.
    void SetRangeInt(const CKrString& name, int minimum, int maximum);
    void SetRangeDouble(const CKrString& name, double minimum, double maximum);

private:
    CKrSetVarValidator();
    mutable std::mutex m_mutex;
    QHash<QString, CKrSetVarRange<int>> m_intRanges;
    QHash<QString, CKrSetVarRange<double>> m_doubleRanges;
};
