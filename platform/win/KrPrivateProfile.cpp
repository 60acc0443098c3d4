#include "KrPrivateProfile.h"
#include <QFile>
#include <QSaveFile>

namespace KrWin {
namespace {

// The file as lines, and where its sections and keys stand in them.
struct ProfileLines
{
    QStringList lines;
    bool existed = false;
};

ProfileLines readLines(const QString& file)
{
    ProfileLines result;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    result.existed = true;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.lines = text.split(QLatin1Char('\n'));
    // A final line break leaves one empty line behind: not a line.
    if (!result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    return result;
}

bool writeLines(const QString& file, const QStringList& lines)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// The section name of a "[name]" line; null for any other line.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line (null for any other line) and its value.
QString keyOf(const QString& line, QString* value = nullptr)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || !sectionOf(line).isNull())
        return QString();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return line.left(eq).trimmed();
}

// The section's header line, or -1; end receives the line after its last
// line (the next header or the end of the file).
int findSection(const QStringList& lines, const QString& section, int* end)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull() || name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        int j = i + 1;
        while (j < lines.size() && sectionOf(lines[j]).isNull())
            ++j;
        if (end)
            *end = j;
        return i;
    }
    return -1;
}

int findKey(const QStringList& lines, int begin, int end, const QString& key, QString* value = nullptr)
{
    for (int i = begin; i < end; ++i) {
        const QString name = keyOf(lines[i], value);
        if (!name.isNull() && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A listing cut as Windows cuts it: the names with their zeros, and when it
// does not fit, the first size - 2 characters and two zeros.
ProfileRead listing(const QStringList& names, int size)
{
    ProfileRead read;
    if (size < 1)
        return read;
    QString all;
    for (const QString& name : names)
        all += name + QChar(0);
    if (all.size() + 1 <= size) {
        read.text = all;
        read.count = all.size();
        return read;
    }
    if (size < 2)
        return read;
    read.text = all.left(size - 2) + QChar(0);
    read.count = size - 2;
    return read;
}

} // namespace

QStringList ProfileSectionNames(const QString& file)
{
    QStringList names;
    for (const QString& line : readLines(file).lines) {
        const QString name = sectionOf(line);
        if (!name.isNull())
            names << name;
    }
    return names;
}

QStringList ProfileKeyNames(const QString& section, const QString& file)
{
    QStringList names;
    const QStringList lines = readLines(file).lines;
    int end = 0;
    const int header = findSection(lines, section, &end);
    if (header < 0)
        return names;
    for (int i = header + 1; i < end; ++i) {
        const QString key = keyOf(lines[i]);
        if (!key.isNull())
            names << key;
    }
    return names;
}

ProfileRead GetProfileString(const QString& section, const QString& key, const QString& defaultValue, int size,
                             const QString& file)
{
    if (section.isNull())
        return listing(ProfileSectionNames(file), size);
    if (key.isNull())
        return listing(ProfileKeyNames(section, file), size);
    ProfileRead read;
    if (size < 1)
        return read;
    const QStringList lines = readLines(file).lines;
    int end = 0;
    const int header = findSection(lines, section, &end);
    QString value;
    if (header < 0 || findKey(lines, header + 1, end, key, &value) < 0) {
        // The default without its trailing blanks.
        value = defaultValue;
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
    } else {
        value = unquoted(value);
    }
    read.text = value.left(size - 1);
    read.count = read.text.size();
    return read;
}

int GetProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    if (section.isNull() || key.isNull())
        return defaultValue;
    const QStringList lines = readLines(file).lines;
    int end = 0;
    const int header = findSection(lines, section, &end);
    QString value;
    if (header < 0 || findKey(lines, header + 1, end, key, &value) < 0)
        return defaultValue;
    value = unquoted(value);
    // Leading sign and digits, as far as they go.
    int i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+')))
        negative = value[i++] == QLatin1Char('-');
    qint64 number = 0;
    for (; i < value.size() && value[i].isDigit() && value[i].unicode() < 128; ++i) {
        number = number * 10 + (value[i].unicode() - '0');
        if (number > 0xFFFFFFFFLL)
            number = 0xFFFFFFFFLL;
    }
    // Windows answers an unsigned value; the caller's int holds it as such.
    const quint32 bits = quint32(negative ? -number : number);
    return int(bits);
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    if (section.isNull())
        return false;
    ProfileLines profile = readLines(file);
    QStringList& lines = profile.lines;
    int end = 0;
    const int header = findSection(lines, section, &end);
    if (key.isNull()) {
        if (header < 0)
            return true;
        lines.erase(lines.begin() + header, lines.begin() + end);
        return writeLines(file, lines);
    }
    const int at = header < 0 ? -1 : findKey(lines, header + 1, end, key);
    if (value.isNull()) {
        if (at < 0)
            return true;
        lines.removeAt(at);
        return writeLines(file, lines);
    }
    if (at >= 0) {
        lines[at] = keyOf(lines[at]) + QLatin1Char('=') + value;
    } else if (header >= 0) {
        // After the section's last line that is not blank.
        int insert = end;
        while (insert > header + 1 && lines[insert - 1].trimmed().isEmpty())
            --insert;
        lines.insert(insert, key + QLatin1Char('=') + value);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    }
    return writeLines(file, lines);
}

} // namespace KrWin
