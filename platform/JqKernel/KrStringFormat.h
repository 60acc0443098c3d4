#pragma once
// printf-style formatting of wide texts with the argument types fixed for
// this program, whatever the platform's wchar_t:
//   %d %i          int (32 bits); "ll" or "I64" before it: 64-bit integer
//   %u %x %X %o    unsigned int (32 bits); "ll" or "I64": 64-bit unsigned
//   %c %lc         one UTF-16 unit, passed as int
//   %s %ls %S      const char16_t*, UTF-16 and 0-terminated (null: "(null)")
//   %hs            const char*, UTF-8 and 0-terminated
//   %f %e %E %g %G double
// with the flags "-+ #0", a width and a precision (digits, at most 512).
// "%%" is one percent sign. Any other sequence after a percent sign, such
// as "%1", "%n", "%p" or "%*d", is no conversion: it is copied as it stands
// and takes no argument.
#include <QString>
#include <QStringList>
#include <cstdarg>

// The texts of the C interface's formats (KrFormatTexts) differ:
//   Wide    (wchar_t formats): %s %ls %S const wchar_t*; %hs const char*;
//           %c %lc one character as its code point (an int)
//   Narrow  (8-bit formats): %s %hs const char*; %ls %S const wchar_t*;
//           %c one byte; %lc one code point
// (char texts in the locale's encoding, wchar_t texts UTF-32).
enum class KrFormatTexts
{
    Utf16,
    Wide,
    Narrow,
};
QString KrVFormat(const QString& format, va_list args, KrFormatTexts texts = KrFormatTexts::Utf16);
QString KrFormat(const char16_t* format, ...);

// The conversions of a format in order, each as written ("%ls", "%08X");
// two formats that answer the same list read the same arguments.
QStringList KrFormatConversions(const QString& format);
