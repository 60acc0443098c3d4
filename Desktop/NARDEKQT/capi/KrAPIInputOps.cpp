// The C interface's operations on prompts and user input: the keyword set-up
// of the next request, the typed requests (through a quiescent request
// object made per call on the attached document), the last keyword answer
// and the user break. Points cross in user coordinates.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrHvtWrapper.h"
#include "KrMainFrame.h"
#include "KrQuiescentUserIO.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTypedUserIO.h"
#include "KrUnitsFormatter.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include <QStringList>
#include <cmath>

namespace krApiInputOps {
// GetValueRequest adds this to a negative angle, so that -1.5708 is reported as 4.7124.
constexpr double kTwoPi = 6.283185307179586;

// Runs of spaces and spaces at the ends give no empty words, so an empty text gives an empty list.
// InitGetW relies on this when its cut leaves a space at the front.
std::vector<CKrString> words(const QString& text)
{
    std::vector<CKrString> list;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.emplace_back(word);
    return list;
}

// Head and last line of the prompt (line feeds at both ends trimmed).
void splitLastLine(const QString& prompt, QString& head, QString& last)
{
    // Works on a copy with the outer line feeds gone, so a line feed that is still found has text
    // on both sides. A prompt of line feeds alone leaves both parts empty.
    QString text = prompt;
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // The line feed at the cut goes to neither part: "A\nB\nC" is cut at 3 into "A\nB" and "C".
    // The callers join the parts again without adding one, so a break before the last line has to
    // come from the formatted text.
    const int cut = text.lastIndexOf(QLatin1Char('\n'));
    head = cut < 0 ? QString() : text.left(cut);
    last = cut < 0 ? text : text.mid(cut + 1);
}

struct Units
{
    // The cast gives null when the database is not a CKrDatabase, and the formatter is then handed
    // that null.
    explicit Units(OdDbDatabase* database) { formatter.SetKrDatabase(dynamic_cast<CKrDatabase*>(database)); }
    OdStaticRxObject<CKrUnitsFormatter> formatter;
};

// The caller's base point in world coordinates: 5100, or -5001 when it
// does not read.
int basePoint(OdDbDatabase* database, const double* point, OdGePoint3d& world)
{
    // All three coordinates are checked before the conversion, so a NaN or an infinity leaves the
    // output point untouched. The array is read without a null check; callers test the pointer
    // first.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(point[i]))
            return -5001;
    const Units units(database);
    world = units.formatter.PointFromUCS(CKrAPI::GetPoint3D(point));
    return 5100;
}
} // namespace krApiInputOps

using namespace krApiInputOps;

// Makes the prompt text for the value, point and string requests. It also acts on the session: it
// clears the keyword list note and may write a line feed to the command window. Call it once per
// request, just before the request itself.
CKrString CKrAPIImpl::PreparePrompt(const wchar_t* prompt)
{
    QString text = KrAPIText(prompt);
    // An empty prompt is treated as a single line feed, which also makes it count as one with a
    // leading line feed below.
    if (text.isEmpty())
        text = QStringLiteral("\n");
    CKrUserIO* io = GetUserIO();
    if (!io)
        return CKrString(text);
    io->SetKeywordListNote(CKrString());
    const QString encoded = CKrString::EncodeHTML(text);
    // Must be read from the untrimmed text, because splitLastLine drops the leading line feeds.
    const bool leadingLineFeed = encoded.indexOf(QLatin1Char('\n')) == 0;
    QString head, last;
    splitLastLine(encoded, head, last);
    // A line of the command window that does not end in a space (text a
    // program printed) goes on: a prompt that begins with a line feed ends
    // that line first, any other prompt continues it.
    bool join = false;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    const QString line = frame ? QString(frame->GetCommandWindowLineText()) : QString();
    // With "Done" standing in the window, the prompt "\nPick" first gets a line feed written,
    // while "Pick" sets join. An empty line or one ending in a space needs neither. The services
    // pointer cannot be null here, since a line that is not empty was read through its frame.
    if (!line.isEmpty() && !line.endsWith(QLatin1Char(' '))) {
        if (leadingLineFeed)
            services->WriteToCommandLine(CKrString(QStringLiteral("\n")), nullptr);
        else
            join = true;
    }
    // An empty last line is not sent to the formatter, so that a prompt of line feeds alone is
    // still empty at the end and falls to the single line feed there.
    QString formatted = last.isEmpty() ? QString() : QString(io->FormatPrompt(CKrString(last)));
    // A prompt of several lines continues the line with its first one; its
    // last line keeps a line of its own.
    if (join && head.isEmpty()) {
        // The first line feed of the formatted text would break the line that is to be continued,
        // so that one is taken out; later ones stay.
        const int lineFeed = formatted.indexOf(QLatin1Char('\n'));
        if (lineFeed >= 0)
            formatted.remove(lineFeed, 1);
    }
    // A prompt of line feeds only stays one line feed.
    const QString prepared = head + formatted;
    return CKrString(prepared.isEmpty() ? QStringLiteral("\n") : prepared);
}

// The variant for GetKeywordA and GetKeywordW. It formats with FormatApiPrompt and, unlike
// PreparePrompt, neither looks at the command window nor clears the keyword list note. Without a
// user I/O object the last line goes in encoded but unformatted.
CKrString CKrAPIImpl::PrepareKeywordPrompt(const wchar_t* prompt)
{
    QString text = KrAPIText(prompt);
    if (text.isEmpty())
        text = QStringLiteral("\n");
    CKrUserIO* io = GetUserIO();
    const QString encoded = CKrString::EncodeHTML(text);
    QString head, last;
    splitLastLine(encoded, head, last);
    QString formatted;
    if (!last.isEmpty())
        formatted = io ? QString(io->FormatApiPrompt(CKrString(last))) : last;
    const QString prepared = head + formatted;
    return CKrString(prepared.isEmpty() ? QStringLiteral("\n") : prepared);
}

// The temporary wide string lives until the end of the full expression, so its pointer holds for
// the whole call. The other narrow forms that convert inside the call rely on the same rule.
int CKrAPIImpl::InitGetA(int flags, const char* keywords)
{
    return InitGetW(flags, KrAPIText(keywords).toStdWString().c_str());
}

// Splits one keyword text into local and global words and hands both to the document's user I/O
// object. It needs an attached database; without one, or without that object, nothing is set and
// -5001 is returned.
int CKrAPIImpl::InitGetW(int flags, const wchar_t* keywords)
{
    ResetErrno();
    CKrUserIO* io = GetDatabase() ? GetUserIO() : nullptr;
    if (!io)
        return -5001;
    QString text = KrAPIText(keywords);
    // Commas count as separators, so "Yes,No" and "Yes No" set up the same two words.
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    QString locals = text, globals = text;
    // The first word that starts with an underscore after a space opens the global part: "Ja Nein
    // _Yes No" gives the locals "Ja Nein" and the globals "_Yes No". A lone underscore is dropped,
    // so "J N _ Y N" gives the globals "Y" and "N". Without such a word both lists are the same.
    const int at = text.indexOf(QLatin1String(" _"));
    if (at >= 0) {
        locals = text.left(at);
        globals = text.mid(at + 1);
        if (globals.indexOf(QLatin1Char(' ')) == 1)
            globals = text.mid(at + 2);
    }
    // The 0x4000 bit is added to whatever flags the caller passes. The globals go in ahead of the
    // locals, the reverse of their order in the text.
    io->InitGet(std::uint32_t(flags) | 0x4000u, words(globals), words(locals));
    // A new set-up forgets the keyword that answered the last prompt.
    io->SetLastKeyword(CKrString());
    return 5100;
}

int CKrAPIImpl::GetAngleA(const double base[3], const char* prompt, double* angle)
{
    return GetAngleW(base, KrAPIText(prompt).toStdWString().c_str(), angle);
}

// Shared body of the angle (0), distance (1) and orientation (any other kind) requests. A base
// point that does not read ends the call with -5001 before a request is made, and the caller's
// value is left as it was.
int CKrAPIImpl::GetValueRequest(int kind, const double base[3], const wchar_t* prompt, double* value)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PreparePrompt(prompt);
    OdGePoint3d world;
    if (base) {
        const int read = basePoint(database, base, world);
        if (read != 5100)
            return read;
    }
    double holder = 0.0;
    int result = -5001;
    const OdGePoint3d* from = base ? &world : nullptr;
    switch (kind) {
    case 0:
        result = request.GetAngle(prepared, nullptr, from, &holder);
        break;
    case 1:
        result = request.GetDist(prepared, nullptr, from, &holder);
        break;
    default:
        result = request.GetOrient(prepared, nullptr, from, &holder);
        break;
    }
    // A -5005 with no stored keyword is reported as 5000, so a caller can tell an empty answer
    // from a keyword it should fetch.
    if (result == -5005 && request.GetUserIO() && request.GetUserIO()->GetLastKeyword().isEmpty())
        result = 5000;
    // Angles and orientations are shifted up by one turn when negative; a distance keeps its sign.
    if (kind != 1 && holder < 0.0)
        holder += kTwoPi;
    // Written whatever the result code is. A request that left the holder alone gives 0.0, so
    // callers must read the code before the value.
    if (value)
        *value = holder;
    return result;
}

int CKrAPIImpl::GetAngleW(const double base[3], const wchar_t* prompt, double* angle)
{
    return GetValueRequest(0, base, prompt, angle);
}

int CKrAPIImpl::GetCornerA(const double base[3], const char* prompt, double corner[3])
{
    return GetCornerW(base, KrAPIText(prompt).toStdWString().c_str(), corner);
}

// A corner is measured from an opposite point, so the base is required here and null gives -5001.
// The request's code is returned unchanged, a -5005 included.
int CKrAPIImpl::GetCornerW(const double base[3], const wchar_t* prompt, double corner[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !base)
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PreparePrompt(prompt);
    OdGePoint3d world;
    const int read = basePoint(database, base, world);
    if (read != 5100)
        return read;
    OdGePoint3d holder(0, 0, 0);
    const int result = request.GetCorner(prepared, nullptr, &world, &holder);
    const Units units(database);
    // Written for every result code. The holder starts at the world origin, which in user
    // coordinates need not be 0,0,0.
    if (corner)
        CKrAPI::GetPointHvt(corner, units.formatter.PointToUCS(holder));
    return result;
}

int CKrAPIImpl::GetDistanceA(const double base[3], const char* prompt, double* distance)
{
    return GetDistanceW(base, KrAPIText(prompt).toStdWString().c_str(), distance);
}

int CKrAPIImpl::GetDistanceW(const double base[3], const wchar_t* prompt, double* distance)
{
    return GetValueRequest(1, base, prompt, distance);
}

int CKrAPIImpl::GetOrientationA(const double base[3], const char* prompt, double* angle)
{
    return GetOrientationW(base, KrAPIText(prompt).toStdWString().c_str(), angle);
}

int CKrAPIImpl::GetOrientationW(const double base[3], const wchar_t* prompt, double* angle)
{
    return GetValueRequest(2, base, prompt, angle);
}

int CKrAPIImpl::GetPointA(const double base[3], const char* prompt, double point[3])
{
    return GetPointW(base, KrAPIText(prompt).toStdWString().c_str(), point);
}

int CKrAPIImpl::GetPointW(const double base[3], const wchar_t* prompt, double point[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PreparePrompt(prompt);
    // A base point that does not read is left out; the request is made.
    OdGePoint3d world;
    const bool hasBase = base && basePoint(database, base, world) == 5100;
    OdGePoint3d holder(0, 0, 0);
    const int result = request.GetPoint(prepared, nullptr, hasBase ? &world : nullptr, &holder);
    // Returns before the output is written, so an empty answer keeps the caller's point.
    if (result == -5005 && request.GetUserIO() && request.GetUserIO()->GetLastKeyword().isEmpty())
        return 5000;
    const Units units(database);
    if (point)
        CKrAPI::GetPointHvt(point, units.formatter.PointToUCS(holder));
    return result;
}

int CKrAPIImpl::GetIntegerA(const char* prompt, int* value)
{
    return GetIntegerW(KrAPIText(prompt).toStdWString().c_str(), value);
}

int CKrAPIImpl::GetIntegerW(const wchar_t* prompt, int* value)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PreparePrompt(prompt);
    // The caller's number is the starting value, so a request that does not set the holder gives
    // the same number back.
    int holder = value ? *value : 0;
    int result = request.GetInt(prepared, nullptr, &holder);
    if (value)
        *value = holder;
    if (result == -5005 && request.GetUserIO() && request.GetUserIO()->GetLastKeyword().isEmpty())
        result = 5000;
    return result;
}

int CKrAPIImpl::GetKeywordA(const char* prompt, char* answer, int capacity)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const std::wstring wide = KrAPIText(prompt).toStdWString();
    const CKrString prepared = PrepareKeywordPrompt(wide.c_str());
    CKrString text;
    int result = request.GetKeyword(prepared, CKrString(), &text);
    // Here only -5005 is decided by the text; a 5100 passes through even when the text is empty.
    if (result == -5005)
        result = text.isEmpty() ? 5000 : 5100;
    KrAPICopyToBuffer(text, answer, capacity);
    return result;
}

int CKrAPIImpl::GetKeywordW(const wchar_t* prompt, wchar_t* answer, int capacity)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PrepareKeywordPrompt(prompt);
    CKrString text;
    int result = request.GetKeyword(prepared, CKrString(), &text);
    // Unlike the narrow form, 5100 is decided by the text as well, so an empty answer gives 5000
    // in both cases.
    if (result == -5005 || result == 5100)
        result = text.isEmpty() ? 5000 : 5100;
    KrAPICopyToBuffer(text, answer, capacity);
    return result;
}

int CKrAPIImpl::GetRealA(const char* prompt, double* value)
{
    return GetRealW(KrAPIText(prompt).toStdWString().c_str(), value);
}

int CKrAPIImpl::GetRealW(const wchar_t* prompt, double* value)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    const CKrString prepared = PreparePrompt(prompt);
    double holder = 0.0;
    int result = request.GetDouble(prepared, nullptr, &holder);
    if (result == -5005 && request.GetUserIO() && request.GetUserIO()->GetLastKeyword().isEmpty())
        result = 5000;
    // An empty answer (5000) keeps the caller's number, which lets it serve as a default. Other
    // codes overwrite it, with 0.0 if the request set nothing.
    if (value && result != 5000)
        *value = holder;
    return result;
}

// Reports 5100 in every case; a missing user I/O object or a missing keyword shows only as an
// empty answer. GetInputW returns -5001 for both and leaves the buffer alone.
int CKrAPIImpl::GetInputA(char* answer, int capacity)
{
    ResetErrno();
    CKrUserIO* io = GetUserIO();
    const CKrString text = io ? io->GetLastKeyword() : CKrString();
    KrAPICopyToBuffer(text, answer, capacity);
    return 5100;
}

int CKrAPIImpl::GetInputW(wchar_t* answer, int capacity)
{
    CKrUserIO* io = GetDatabase() ? GetUserIO() : nullptr;
    if (!io)
        return -5001;
    const CKrString text = io->GetLastKeyword();
    if (text.isEmpty())
        return -5001;
    KrAPICopyToBuffer(text, answer, capacity);
    return 5100;
}

// Asks through the document's own user I/O object rather than a request object made for the call,
// which is why that object is checked.
int CKrAPIImpl::GetStringA(int spaces, const char* prompt, char* answer, int capacity)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrUserIO* io = GetUserIO();
    if (!io)
        return -5001;
    // The keyword set-up made before stays in force here.
    const std::wstring wide = KrAPIText(prompt).toStdWString();
    const CKrString prepared = PreparePrompt(wide.c_str());
    CKrString text;
    int result = io->GetString(spaces != 0, prepared, CKrString(), &text);
    // An empty text is a valid answer to a string request. A -5005 that comes with text is kept,
    // so that the caller sees a keyword was given.
    if (result == -5005 && text.isEmpty())
        result = 5100;
    KrAPICopyToBuffer(text, answer, capacity);
    return result;
}

// The empty set-up made through InitGetW also clears the stored keyword, so a keyword from an
// earlier prompt is gone after this call.
int CKrAPIImpl::GetStringW(int spaces, const wchar_t* prompt, wchar_t* answer, int capacity)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrQuiescentUserIO request(GetDocument());
    // A keyword set-up made before does not apply to a text answer.
    InitGetW(0, L"");
    const CKrString prepared = PreparePrompt(prompt);
    CKrString text;
    int result = request.GetString(spaces != 0, prepared, CKrString(), &text);
    if (result == -5005 && text.isEmpty())
        result = 5100;
    KrAPICopyToBuffer(text, answer, capacity);
    return result;
}

// Gives 1 when the services report a break, and 0 otherwise, also when there are no services.
int CKrAPIImpl::UserBreak()
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->UserBreak() ? 1 : 0;
}
