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
    // The format applied to the arguments (conversions: KrStringFormat.h):
    // the program's own, the C interface's wide (wchar_t) and its narrow
    // (8-bit, the locale's encoding) formats.
    static CKrString vformat(const QString& format, va_list args);
    static CKrString vformat(const wchar_t* format, va_list args);
    static CKrString vformatA(const char* format, va_list args);
    // Plain text as the command window's rich text shows it: "<", ">", "&"
    // and quotes are encoded, except an "&" that already starts a character
    // reference ("&lt;", "&raquo;", "&#171;"), which stays one.
    static CKrString EncodeHTML(const QString& text);
};
