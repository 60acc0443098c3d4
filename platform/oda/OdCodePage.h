#pragma once
// Code pages of drawings (DWGCODEPAGE, SYSCODEPAGE) by the kit's numbers,
// their names as drawing headers write them, and text conversion through
// the code page where the build's text codecs know it.
#include "OdaCommon.h"
#include "OdString.h"
#include <QByteArray>

class QTextCodec;

enum OdCodePageId : OdInt32
{
    CP_UNDEFINED = 0,
    CP_ASCII = 1,
    CP_8859_1 = 2,
    CP_8859_2 = 3,
    CP_8859_3 = 4,
    CP_8859_4 = 5,
    CP_8859_5 = 6,
    CP_8859_6 = 7,
    CP_8859_7 = 8,
    CP_8859_8 = 9,
    CP_8859_9 = 10,
    CP_DOS437 = 11,
    CP_DOS850 = 12,
    CP_DOS852 = 13,
    CP_DOS855 = 14,
    CP_DOS857 = 15,
    CP_DOS860 = 16,
    CP_DOS861 = 17,
    CP_DOS863 = 18,
    CP_DOS864 = 19,
    CP_DOS865 = 20,
    CP_DOS869 = 21,
    CP_DOS932 = 22,
    CP_MACINTOSH = 23,
    CP_BIG5 = 24,
    CP_KSC5601 = 25,
    CP_JOHAB = 26,
    CP_DOS866 = 27,
    CP_ANSI_1250 = 28,
    CP_ANSI_1251 = 29,
    CP_ANSI_1252 = 30,
    CP_GB2312 = 31,
    CP_ANSI_1253 = 32,
    CP_ANSI_1254 = 33,
    CP_ANSI_1255 = 34,
    CP_ANSI_1256 = 35,
    CP_ANSI_1257 = 36,
    CP_ANSI_874 = 37,
    CP_ANSI_932 = 38,
    CP_ANSI_936 = 39,
    CP_ANSI_949 = 40,
    CP_ANSI_950 = 41,
    CP_ANSI_1361 = 42,
    CP_ANSI_1200 = 43,
    CP_ANSI_1258 = 44,
    // The program's narrow texts (the system code page on this platform).
    CP_UTF_8 = 46,
};

// The header name of a code page ("ANSI_1252", "DOS437", "ISO8859-1"); null
// for a number that names none (CP_UNDEFINED included).
const char* odCodePageName(OdCodePageId id);
// The code page of a header name, letter case and surrounding blanks
// ignored; CP_UNDEFINED for a name that is none.
OdCodePageId odCodePageByName(const OdString& name);
// The text codec of the code page; null when the code page is undefined or
// this build's codecs do not know it.
QTextCodec* odCodePageCodec(OdCodePageId id);
// Text to and from the code page's bytes. ok (when given) is false, and the
// result empty, when the code page has no codec, or when a character has
// no byte form in it (to bytes) or bytes are not valid in it (to text).
OdString odCodePageToUnicode(const QByteArray& bytes, OdCodePageId id, bool* ok = nullptr);
QByteArray odCodePageFromUnicode(const OdString& text, OdCodePageId id, bool* ok = nullptr);
