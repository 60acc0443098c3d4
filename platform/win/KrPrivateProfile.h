#pragma once
// Linux form of the Windows private-profile functions: plain INI files read
// and written line by line, in UTF-8. Unlike QSettings the file keeps its
// own order, its comments and other lines, its section names literally
// ("APPDATA/Tools" is one section, not two groups) and its keys unescaped.
//
// The semantics are those of the Windows functions:
// - section and key names are found ignoring case and keep the case they
//   were first written with;
// - a null section lists the file's section names, a null key the section's
//   key names (each followed by a zero, the whole by one more zero);
// - a missing key gives the default (trailing blanks removed; null: empty);
// - a value is read without the blanks around it and without one pair of
//   enclosing quotes;
// - a text longer than the caller's buffer is cut to fit with its zero;
// - a write of a null value removes the key, a null key the section;
// - the file is made by its first write, its folder never.
// A null QString stands for a missing argument; an empty one is a name.
#include <QString>
#include <QStringList>

namespace KrWin {

// What a read hands the caller for a buffer of `size` characters: the text
// to copy (a listing holds its zeros, without the final terminating one),
// and the count that the Windows function answers (characters copied
// without the terminating zero). The copy with one terminating zero always
// fits the buffer; a size below 1 gives nothing and 0.
struct ProfileRead
{
    QString text;
    int count = 0;
};

ProfileRead GetProfileString(const QString& section, const QString& key, const QString& defaultValue, int size,
                             const QString& file);
// The key's value read as a decimal integer (leading sign and digits; no
// digits read as 0); the default when the key is absent.
int GetProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file);
// Writes (or removes, see above); false when the file cannot be written or
// a section name is missing.
bool WriteProfileString(const QString& section, const QString& key, const QString& value, const QString& file);

// The names themselves, for callers that want them as a list.
QStringList ProfileSectionNames(const QString& file);
QStringList ProfileKeyNames(const QString& section, const QString& file);

} // namespace KrWin
