// The interface's printing on the command line, wildcard match and
// character classes. None of them needs a drawing.
#include "KrAPIImpl.h"
#include "KrAPIRecords.h"
#include "KrServices.h"
#include "KrString.h"
#include "KrSystemServices.h"
#include "OdWildcard.h"
#include <cctype>
#include <cstdint>
#include <cwctype>

namespace {
// The wide tests look at the code's low 16 bits as one character.
wint_t krWide(int character)
{
    return wint_t(character & 0xFFFF);
}

// The narrow case change is defined for 0 to 255 only: any other code
// stays as it is. The result is a 16-bit value, sign-extended.
int krNarrowCase(int character, int (*change)(int))
{
    const int changed = character >= 0 && character <= 255 ? change(character) : character;
    return int(std::int16_t(changed));
}

void krWrite(const CKrString& text)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandLine(text, nullptr);
}
} // namespace

int CKrAPIImpl::IsAlpha(int c)
{
    ResetErrno();
    return iswalpha(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsUpper(int c)
{
    ResetErrno();
    return iswupper(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsLower(int c)
{
    ResetErrno();
    return iswlower(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsHexDigit(int c)
{
    ResetErrno();
    return iswxdigit(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsSpace(int c)
{
    ResetErrno();
    return iswspace(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsPunct(int c)
{
    ResetErrno();
    return iswpunct(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsAlnum(int c)
{
    ResetErrno();
    return iswalnum(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsPrint(int c)
{
    ResetErrno();
    return iswprint(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsGraph(int c)
{
    ResetErrno();
    return iswgraph(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsCntrl(int c)
{
    ResetErrno();
    return iswcntrl(krWide(c)) ? 1 : 0;
}

int CKrAPIImpl::IsDigit(int c)
{
    ResetErrno();
    // The narrow test is defined for 0 to 255 only.
    return c >= 0 && c <= 255 && std::isdigit(c) ? 1 : 0;
}

int CKrAPIImpl::ToUpper(int c)
{
    ResetErrno();
    return krNarrowCase(c, &::toupper);
}

int CKrAPIImpl::ToLower(int c)
{
    ResetErrno();
    return krNarrowCase(c, &::tolower);
}

int CKrAPIImpl::WcMatchA(const char* text, const char* pattern)
{
    ResetErrno();
    return WcMatchW(KrAPIText(text).toStdWString().c_str(), KrAPIText(pattern).toStdWString().c_str());
}

int CKrAPIImpl::WcMatchW(const wchar_t* text, const wchar_t* pattern)
{
    ResetErrno();
    // A mismatch is an answer, not an error: ERRNO stays 0.
    return odutWcMatch(OdString(KrAPIText(text)), OdString(KrAPIText(pattern))) ? 5100 : -5001;
}

int CKrAPIImpl::PrintA(const char* text)
{
    ResetErrno();
    return PrintW(KrAPIText(text).toStdWString().c_str());
}

int CKrAPIImpl::PrintW(const wchar_t* text)
{
    ResetErrno();
    // Plain text goes as it stands (the command window takes it as markup).
    krWrite(CKrString(KrAPIText(text)));
    return 5100;
}

int CKrAPIImpl::PrintFormattedListA(const char* format, va_list args)
{
    ResetErrno();
    // What the arguments hold is shown as written, never as markup.
    krWrite(CKrString::EncodeHTML(CKrString::vformatA(format, args)));
    return 5100;
}

int CKrAPIImpl::PrintFormattedA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = PrintFormattedListA(format, args);
    va_end(args);
    return result;
}

int CKrAPIImpl::PrintFormattedListW(const wchar_t* format, va_list args)
{
    ResetErrno();
    krWrite(CKrString::EncodeHTML(CKrString::vformat(format, args)));
    return 5100;
}

int CKrAPIImpl::PrintFormattedW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = PrintFormattedListW(format, args);
    va_end(args);
    return result;
}
