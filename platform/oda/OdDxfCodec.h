#pragma once
// The group level of ASCII drawing files: a streaming reader that checks
// every value against its group code's type, a buffered writer, and the
// text encodings (UTF-8 from 2007 on, the drawing's code page before).
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include "OdString.h"
#include "OdaCommon.h"
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QTextCodec;

// The kinds of values that group codes carry in a file.
namespace OdDxfKind {
enum : OdUInt8
{
    kText = 0,
    kReal,
    kInt16,
    kInt32,
    kInt64,
    kBool,
    kHandle,
    kBinary,
};
} // namespace OdDxfKind

// The kind of value of a group code from 0 to 1071; codes without a type
// of their own carry text.
OdUInt8 odDxfValueKind(int code);

// Whether R12 files have groups of that code: 0 to 79, 140 to 147, 170 to
// 175, 210 to 239, 999 and extended data; the codes from 90 on that later
// versions brought (subclass markers, owners, 32-bit numbers, lineweights,
// plot styles, ...) they have not.
bool odDxfR12HasCode(int code);

// The version of a $ACADVER text ("AC1009" … "AC1032"); kDHL_Unknown for
// any other text.
OdDb::DwgVersion odDxfVersionOf(std::string_view acadver);
// The $ACADVER text of a version this kit reads; empty for others.
const char* odDxfVersionName(OdDb::DwgVersion version);
// The versions this kit writes, oldest first: R12, 2000, 2004, 2007,
// 2010, 2013 and 2018.
const std::vector<OdDb::DwgVersion>& odDxfWrittenVersions();
// The version that a drawing read as `version` is written as: that one
// when the kit writes it, else the oldest newer one it writes (the newest
// for versions above all it writes).
OdDb::DwgVersion odDxfSaveVersionFor(OdDb::DwgVersion version);
// The release name of a version ("R12", "R13", "R14", "2000", ... "2018");
// empty for others.
const char* odDxfReleaseName(OdDb::DwgVersion version);

// Text of one drawing file: UTF-8 for files of 2007 and later; before that
// the code page that $DWGCODEPAGE names (ANSI_1252 when it names none this
// build has: such bytes are read as Latin-1 so that they are written back
// unchanged), characters it lacks written as \U+XXXX.
class OdDxfTextCodec
{
public:
    OdDxfTextCodec() = default;
    // UTF-8 for 2007 and later, else the code page of `dwgCodePage`.
    void setup(OdDb::DwgVersion version, const OdString& dwgCodePage);
    bool isUtf8() const { return m_codec == nullptr; }
    // The code page's name in $DWGCODEPAGE form (for files before 2007).
    const OdString& codePageName() const { return m_codePageName; }

    // File bytes to text, \U+XXXX escapes decoded.
    OdString decode(std::string_view bytes) const;
    // File bytes to UTF-8 without touching escapes (kept groups).
    std::string toUtf8(std::string_view bytes) const;
    // Text to file bytes; characters the code page lacks become \U+XXXX.
    void encode(const OdString& text, std::string& out) const;
    // UTF-8 (kept groups) to file bytes.
    void encodeUtf8(std::string_view utf8, std::string& out) const;

private:
    QTextCodec* m_codec = nullptr;
    bool m_latin1 = false;
    OdString m_codePageName;
};

// Reads groups from a stream: a line with the group code, a line with the
// value; LF or CRLF line ends; a UTF-8 byte-order mark at the start is
// skipped. Every failure throws OdError with the file name and the line.
class OdDxfTagReader
{
public:
    // Lines longer than this are refused (the bound keeps a file from
    // asking for any amount of memory); lines up to it are read whole, the
    // buffer growing for them.
    static constexpr size_t kMaxLine = size_t(64) << 20;

    OdDxfTagReader(OdStreamBuf* stream, const OdString& fileName);
    ~OdDxfTagReader();
    OdDxfTagReader(const OdDxfTagReader&) = delete;
    OdDxfTagReader& operator=(const OdDxfTagReader&) = delete;

    // Counts lines from `line` on (a stream that holds part of a file).
    void setFirstLine(OdUInt32 line) { m_line = line > 0 ? line - 1 : 0; }
    // For a stream of groups gathered from another file: the line of each
    // group's code in that file, in group order (line() and messages name
    // those lines; the value is on the line after its code).
    void setGroupLines(std::vector<OdUInt32> lines) { m_groupLines = std::move(lines); }
    // The first bytes of the stream, for telling file kinds apart (up to 32).
    std::string_view head();
    // The next group; false at the end of the bytes, between two groups.
    bool next();

    int code() const { return m_code; }
    OdUInt8 kind() const { return m_kind; }
    // The value's bytes, without the line end.
    std::string_view value() const { return m_value; }
    double real() const { return m_real; }
    OdInt64 integer() const { return m_integer; }
    OdUInt64 handle() const { return m_handle; }
    // The line of the current group's code (from 1).
    OdUInt32 line() const { return m_codeLine; }
    // The number of lines read so far.
    OdUInt32 linesRead() const { return m_line; }
    const OdString& fileName() const { return m_fileName; }

    // Throws OdError(code) "<file>, line <n>: <message>".
    [[noreturn]] void fail(OdResult code, const QString& message) const { failAt(m_codeLine, code, message); }
    [[noreturn]] void failAt(OdUInt32 line, OdResult code, const QString& message) const;

private:
    bool readLine(std::string_view& line);
    void refill();
    void parseValue();

    OdStreamBuf* m_stream;
    OdString m_fileName;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_pos = 0;
    size_t m_end = 0;
    OdUInt64 m_left = 0; // bytes of the stream not yet in the buffer
    bool m_started = false;
    OdUInt32 m_line = 0;
    OdUInt32 m_codeLine = 0;
    int m_code = 0;
    OdUInt8 m_kind = 0;
    std::string_view m_value;
    double m_real = 0.0;
    OdInt64 m_integer = 0;
    OdUInt64 m_handle = 0;
    std::vector<OdUInt32> m_groupLines;
    size_t m_group = 0;
};

// Appends one group as the reader reads it back (code line, value line);
// a value that ends in a carriage return keeps it.
void odDxfAppendGroup(QByteArray& out, int code, std::string_view value);

// Writes groups to a stream through a buffer; text in the file's encoding.
class OdDxfTagWriter
{
public:
    // precision: significant digits of reals, 1 to 16; 16 writes the
    // shortest text that reads back as the same number.
    OdDxfTagWriter(OdStreamBuf* stream, const OdDxfTextCodec& codec, int precision = 16);
    ~OdDxfTagWriter();

    const OdDxfTextCodec& codec() const { return m_codec; }
    // For R12 files: groups of codes that R12 has not are left out, and
    // counted (droppedGroups, by code).
    void setR12(bool r12) { m_r12 = r12; }
    const std::map<int, int>& droppedGroups() const { return m_dropped; }
    // Counts a group that R12 cannot hold where the code exists in R12
    // for other objects (an entity's line type scale, 48).
    void dropped(int code) { ++m_dropped[code]; }
    // A value's bytes as they go to the file.
    void raw(int code, std::string_view bytes);
    void text(int code, const OdString& value);
    void utf8(int code, std::string_view value);
    void real(int code, double value);
    void integer(int code, OdInt64 value);
    void handle(int code, OdUInt64 value);
    // Writes out what the buffer holds.
    void flush();

private:
    // Writes the code's line; false when the group is left out.
    bool codeLine(int code);
    OdStreamBuf* m_stream;
    const OdDxfTextCodec& m_codec;
    int m_precision;
    std::string m_buffer;
    bool m_r12 = false;
    std::map<int, int> m_dropped;
};

// The shortest text of a real that reads back as the same number (with
// ".0" for whole numbers), or `precision` significant digits.
void odDxfFormatReal(double value, int precision, std::string& out);
// Upper-case hexadecimal digits of a handle.
void odDxfFormatHandle(OdUInt64 value, std::string& out);
