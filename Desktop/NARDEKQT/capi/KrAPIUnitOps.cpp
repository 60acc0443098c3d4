// The C interface's operations on units and number formatting: conversion
// between the units of the units file "tovm.unt", and reals and angles as
// text in the drawing's units.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "OdSmartPtr.h"
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <QTextStream>
#include <string>
#include <vector>

namespace krApiUnitOps {

// The drawing's formatter; none without a drawing.
struct Formatter
{
    // The flag records only whether a database was passed. The formatter is built either way, so
    // the callers that need a drawing test valid before they use it.
    explicit Formatter(OdDbDatabase* database) : valid(database != nullptr)
    {
        formatter.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    }
    bool valid;
    OdStaticRxObject<CKrUnitsFormatter> formatter;
};

// The blank at each end lets a plain contains() match whole names: " M " is found in " M METER "
// but not in " MM ". Upper case makes the match ignore case, and simplified() leaves exactly one
// blank between names.
QString spaced(const QString& names) { return QLatin1Char(' ') + names.simplified().toUpper() + QLatin1Char(' '); }

// The length of the leading run of number characters.
int numberRun(const QString& line)
{
    // Blanks count as part of the run, so a sign may stand apart from its digits. An exponent
    // letter ends it.
    int n = 0;
    while (n < line.size() && QStringLiteral(" +-.0123456789").contains(line.at(n)))
        ++n;
    return n;
}

QString unitTr(const char* text) { return QCoreApplication::translate("CKrAPIImpl", text); }

std::wstring unitWide(const char* text) { return KrAPIText(text).toStdWString(); }

} // namespace krApiUnitOps

using namespace krApiUnitOps;

// Reads the file line by line into m_units, which it appends to without emptying. The first
// character of a line gives its kind: '%' is a list of synonyms, '$' opens a formula record, '='
// gives that record its factor and related unit, and '>' its offset. A formula is held back until
// the next '%' or '$' line or the end of the file, because its parts arrive on later lines.
int CKrAPIImpl::LoadUnitsFile()
{
    const QString asked = QStringLiteral("tovm.unt");
    CKrSystemServices* services = GetKrSystemServices();
    const QString path = services ? QString(services->FindFile(CKrString(asked), false, nullptr, 0)) : QString();
    // A file that is not found or cannot be opened fails without an alert; only errors in its
    // content are shown to the user.
    if (path.isEmpty())
        return -5001;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -5001;
    // Lines of at most 80 characters: a longer one continues as the next.
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        // A line of 170 characters gives pieces of 80, 80 and 10. The test comes last so that an
        // empty line still gives one entry and the line count stays in step. Each piece is counted
        // and read as a line of its own, so line numbers after a split count pieces.
        do {
            lines << line.left(80);
            line = line.mid(80);
        } while (!line.isEmpty());
    }
    const auto alert = [this](const QString& text) {
        const std::wstring message = text.toStdWString();
        AlertW(message.c_str());
    };
    const auto fileError = [&](int lineNumber) {
        alert(unitTr("Error in file %1 (line: %2).").arg(asked).arg(lineNumber));
        return -5001;
    };
    CKrUnitRecord open;
    bool isOpen = false;
    int lineNumber = 0;
    // Completes the open formula record: appended, or refused (-5001).
    const auto complete = [&]() {
        // With nothing pending this succeeds, so the first record of the file and one that follows
        // a synonym list pass through.
        if (!isOpen)
            return 5100;
        isOpen = false;
        // The relation is still empty when no '=' line followed the '$' line. A factor of zero is
        // refused because converting against the relation divides by it. The line reported is the
        // one being read when the record ends, not the one that opened it.
        if (open.relation.isEmpty() || open.factor == 0.0) {
            alert(unitTr("Invalid relation in line %1.").arg(lineNumber));
            return -5001;
        }
        m_units.push_back(open);
        return 5100;
    };
    const Formatter units(GetDatabaseUnchecked());
    // Reads the number at the front of the line (its first character made
    // a space): 5100 with the value (`missing` when there is none) and the
    // rest of the line after it.
    const auto number = [&](QString line, double missing, double& value, QString& rest) {
        // The index is valid because empty lines are skipped before this is called. Blanking the
        // kind character lets it count as part of the number run.
        line[0] = QLatin1Char(' ');
        const int n = numberRun(line);
        value = missing;
        int start = 0;
        // A run of one is just the blanked first character, so the line has no number and the
        // missing value stands. For "=0.3048 M" the run is 8 characters long, the value is 0.3048,
        // and the rest starts at the blank before the name and is trimmed to "M".
        if (n > 1) {
            const int status = units.formatter.StringToReal(OdString(line.left(n).trimmed()), value, false, true);
            if (status != 5100)
                return status;
            start = n - 1;
        }
        rest = line.mid(start).trimmed();
        return 5100;
    };
    for (QString line : lines) {
        // Counted before any line is skipped, so that comments and blank lines are included in
        // reported numbers.
        ++lineNumber;
        if (line.startsWith(QLatin1Char(';')))
            continue;
        while (line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Names may be separated by commas as well as blanks. The first character is left alone
        // because it gives the kind.
        for (int i = 1; i < line.size(); ++i)
            if (line.at(i) == QLatin1Char(','))
                line[i] = QLatin1Char(' ');
        const QChar kind = line.at(0);
        if (kind == QLatin1Char('%') || kind == QLatin1Char('$')) {
            // The pending formula must be stored before a new record starts; this also keeps
            // m_units in file order, which the searches depend on.
            if (complete() != 5100)
                return -5001;
            CKrUnitRecord record;
            record.names = spaced(line.mid(1));
            record.kind = kind == QLatin1Char('%') ? 'V' : 'F';
            if (record.kind == 'V') {
                m_units.push_back(record);
            } else {
                open = record;
                isOpen = true;
            }
        } else if (kind == QLatin1Char('=')) {
            // This also refuses an '=' line after a synonym list, since starting that list closed
            // the formula before it.
            if (!isOpen)
                return fileError(lineNumber);
            QString rest;
            // Without a number the factor is 1, so "=M" makes the unit equal to M. A number that
            // the formatter refuses ends the load with the formatter's own status.
            const int status = number(line, 1.0, open.factor, rest);
            if (status != 5100)
                return status;
            if (rest.isEmpty())
                return fileError(lineNumber);
            open.relation = spaced(rest);
        } else if (kind == QLatin1Char('>')) {
            if (!isOpen)
                return fileError(lineNumber);
            QString rest;
            // The offset is added after the factor is applied. Text after the number is ignored.
            const int status = number(line, 0.0, open.offset, rest);
            if (status != 5100)
                return status;
        }
    }
    // The last formula has no later record to complete it, so it is stored here.
    return complete() == 5100 ? 5100 : -5001;
}

// The next conversion finds the table empty and reads the file again.
void CKrAPIImpl::ClearUnits() { m_units.clear(); }

// Tries a single record first, then a chain of relations. Null arguments leave the result
// untouched, a failed load leaves it 0, and units that cannot be connected leave the value
// unconverted with -5001.
int CKrAPIImpl::ConvertUnitW(double value, const wchar_t* fromUnit, const wchar_t* toUnit, double* result)
{
    ResetErrno();
    if (!result || !fromUnit || !toUnit)
        return -5001;
    *result = 0.0;
    if (m_units.empty()) {
        const int status = LoadUnitsFile();
        if (status != 5100)
            return status;
    }
    QString from = spaced(KrAPIText(fromUnit));
    QString to = spaced(KrAPIText(toUnit));
    // Equal names, ignoring case, need no record, so this holds even for a unit the file does not
    // define.
    if (from == to) {
        *result = value;
        return 5100;
    }
    // Keeps both blanks around the name, so " INCH IN " gives " INCH ", which can be searched for
    // like any spaced name.
    const auto firstName = [](const QString& names) { return names.left(names.indexOf(QLatin1Char(' '), 1) + 1); };
    for (const CKrUnitRecord& record : m_units) {
        // A synonym record replaces the name with its first name, which affects only the records
        // after it. A formula is applied forwards or backwards: with factor 1 and offset 273.15,
        // 25 becomes 298.15, and 298.15 goes back to 25.
        if (record.kind == 'V') {
            if (record.names.contains(from))
                from = firstName(record.names);
            else if (record.names.contains(to))
                to = firstName(record.names);
        } else if (record.names.contains(from) && record.relation.contains(to)) {
            *result = value * record.factor + record.offset;
            return 5100;
        } else if (record.names.contains(to) && record.relation.contains(from)) {
            *result = (value - record.offset) / record.factor;
            return 5100;
        }
    }
    // Two names of one synonym record name one unit.
    if (from == to) {
        *result = value;
        return 5100;
    }
    // Chains through the relations: from the from-unit along its records'
    // relations, and from the to-unit along its own until they meet (two
    // units defined in a common one, inch and cm in the metre, meet
    // there). A unit is known by the first name of the record that names
    // it, so "in" meets "inch". Each record's offset is added in its
    // direction and taken off against it; the steps towards the to-unit
    // are undone in reverse order. A walk ends at a unit met before (a
    // cycle in the file).
    const auto unitOf = [this, &firstName](const QString& name) {
        for (const CKrUnitRecord& record : m_units)
            if (record.names.contains(name))
                return firstName(record.names);
        return name;
    };
    const auto recordOf = [this](const QString& unit) -> const CKrUnitRecord* {
        // The first formula in file order wins, so each unit has at most one way onward and a walk
        // is a single chain. The pointer stays valid because m_units does not change during the
        // search.
        for (const CKrUnitRecord& record : m_units)
            if (record.kind == 'F' && record.names.contains(unit))
                return &record;
        return nullptr;
    };
    const QString target = unitOf(to);
    // The units the from-unit reaches, with its value in each.
    std::vector<std::pair<QString, double>> reached{{unitOf(from), value}};
    // Each pass adds a unit not met before, so the walk must end.
    for (QSet<QString> met{reached.back().first};;) {
        const CKrUnitRecord* step = recordOf(reached.back().first);
        if (!step)
            break;
        const double r = reached.back().second * step->factor + step->offset;
        const QString unit = unitOf(step->relation);
        if (unit == target) {
            *result = r;
            return 5100;
        }
        if (met.contains(unit))
            break;
        met.insert(unit);
        reached.emplace_back(unit, r);
    }
    std::vector<const CKrUnitRecord*> steps;
    for (QSet<QString> met{target};;) {
        // The first step starts at the target itself, each later one at the unit the previous step
        // led to.
        const CKrUnitRecord* step = recordOf(steps.empty() ? target : unitOf(steps.back()->relation));
        if (!step)
            break;
        steps.push_back(step);
        const QString unit = unitOf(step->relation);
        // The from-unit is the first entry in the list, so a target defined through it is found as
        // well.
        const auto meeting =
            std::find_if(reached.begin(), reached.end(), [&unit](const auto& known) { return known.first == unit; });
        if (meeting != reached.end()) {
            // For 2 inches to cm, with inch as 0.0254 M and cm as 0.01 M, the walks meet at M with
            // 0.0508. Undoing the cm step gives 0.0508 / 0.01 = 5.08.
            double r = meeting->second;
            for (auto it = steps.rbegin(); it != steps.rend(); ++it)
                r = (r - (*it)->offset) / (*it)->factor;
            *result = r;
            return 5100;
        }
        if (met.contains(unit))
            break;
        met.insert(unit);
    }
    *result = value;
    return -5001;
}

int CKrAPIImpl::ConvertUnitA(double value, const char* fromUnit, const char* toUnit, double* result)
{
    // The wide strings are locals so that their pointers last through the call. A null name is
    // passed on as null for the wide version to refuse.
    const std::wstring from = unitWide(fromUnit), to = unitWide(toUnit);
    return ConvertUnitW(value, fromUnit ? from.c_str() : nullptr, toUnit ? to.c_str() : nullptr, result);
}

namespace krApiUnitOps {
// Copies a formatted text into the caller's buffer (cut to size - 1).
int copyFormatted(int status, const OdString& text, wchar_t* buffer, int size)
{
    // On failure the caller's buffer is left as it was.
    if (status == 5100)
        KrAPICopyToBuffer(QString(text), buffer, size);
    return status;
}
int copyFormatted(int status, const OdString& text, char* buffer, int size)
{
    if (status == 5100)
        KrAPICopyToBuffer(QString(text), buffer, size);
    return status;
}
} // namespace krApiUnitOps

int CKrAPIImpl::AngleToStringW(double angle, int mode, int precision, wchar_t* text, int size)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    // A size below 1 has no room even for the terminator.
    if (!units.valid || !text || size < 1)
        return -5001;
    OdString formatted;
    // The text is passed by reference, so the copy sees what the formatter wrote whichever
    // argument is evaluated first.
    return copyFormatted(units.formatter.AngleToString(formatted, angle, mode, precision, -1, false), formatted, text,
                         size);
}

int CKrAPIImpl::AngleToStringA(double angle, int mode, int precision, char* text, int size)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || size < 1)
        return -5001;
    OdString formatted;
    return copyFormatted(units.formatter.AngleToString(formatted, angle, mode, precision, -1, false), formatted, text,
                         size);
}

int CKrAPIImpl::RealToStringW(double value, int mode, int precision, wchar_t* text, int size)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || size < 1)
        return -5001;
    OdString formatted;
    return copyFormatted(units.formatter.RealToString(formatted, value, mode, precision, -1), formatted, text, size);
}

int CKrAPIImpl::RealToStringA(double value, int mode, int precision, char* text, int size)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || size < 1)
        return -5001;
    OdString formatted;
    return copyFormatted(units.formatter.RealToString(formatted, value, mode, precision, -1), formatted, text, size);
}

int CKrAPIImpl::StringToAngleW(const wchar_t* text, int mode, double* angle)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || !angle)
        return -5001;
    return units.formatter.StringToAngle(OdString(KrAPIText(text)), mode, *angle, nullptr, false);
}

int CKrAPIImpl::StringToAngleA(const char* text, int mode, double* angle)
{
    const std::wstring w = unitWide(text);
    return StringToAngleW(text ? w.c_str() : nullptr, mode, angle);
}

// The mode is ignored; the text is read with the same settings as the numbers of the units file.
int CKrAPIImpl::StringToDistanceW(const wchar_t* text, int, double* distance)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || !distance)
        return -5001;
    return units.formatter.StringToReal(OdString(KrAPIText(text)), *distance, false, true);
}

int CKrAPIImpl::StringToDistanceA(const char* text, int mode, double* distance)
{
    const std::wstring w = unitWide(text);
    return StringToDistanceW(text ? w.c_str() : nullptr, mode, distance);
}

int CKrAPIImpl::ReadRealW(const wchar_t* text, double* value)
{
    ResetErrno();
    const Formatter units(GetDatabase());
    if (!units.valid || !text || !value)
        return -5001;
    return units.formatter.ReadDouble(OdString(KrAPIText(text)), *value, nullptr);
}

int CKrAPIImpl::ReadRealA(const char* text, double* value)
{
    const std::wstring w = unitWide(text);
    return ReadRealW(text ? w.c_str() : nullptr, value);
}
