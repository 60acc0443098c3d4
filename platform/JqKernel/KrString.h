#pragma once
// The kernel's wide string: UTF-16, a QString, convertible to OdString.
#include "OdString.h"
#include <QString>
#include <cstdarg>

class CKrString : public QString
{
public:
    using QString::QString;
    CKrString() = default;
    CKrString(const QString& s) : QString(s) {}
    CKrString(QString&& s) noexcept : QString(std::move(s)) {}
    CKrString(const char16_t* s) : QString(QString::fromUtf16(s)) {}
    OdString toOdString() const { return OdString(*this); }
    // The format applied to the arguments (conversions: KrStringFormat.h).
    static CKrString vformat(const QString& format, va_list args);
};
