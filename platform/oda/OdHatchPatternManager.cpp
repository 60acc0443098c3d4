/*
 * Parses pattern text into named line sets and serves them by type, name and measurement, reading
 * a file only when a lookup needs it. A predefined lookup loads the whole file of its measurement
 * once, while a custom lookup tries the patterns already held and then the file of that name. Both
 * routes go through readPatternFile and parsePatterns, then into a Store, whose list keeps reading
 * order and whose hash maps names to list positions. The host services must be set before anything
 * can be read from a file.
 */
#include "OdHatchPatternManager.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include <QFile>
#include <cmath>

namespace {
OdRxObjectPtr newHatchPatternManager()
{
    return OdRxObjectImpl<OdHatchPatternManager>::createObject();
}

// Store::add and Store::find both go through this, which is what makes names match whatever their
// case.
QString key(const OdString& name) { return QString(name).toUpper(); }

// A number of a pattern line; false for anything but a finite number.
bool readNumber(const QByteArray& field, double& value)
{
    bool ok = false;
    value = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}
} // namespace

ODKIT_DEFINE_MEMBERS(OdHatchPatternManager, OdRxObject, &newHatchPatternManager)

void OdHatchPatternManager::Store::add(const Pattern& pattern)
{
    // A repeated name overwrites the earlier pattern in its slot, so the last definition wins and
    // the other indexes stay right. With "ANSI31" at 0, adding "ansi31" replaces patterns[0], its
    // spelling included.
    const QString k = key(pattern.name);
    const auto it = byName.constFind(k);
    if (it != byName.constEnd()) {
        patterns[it.value()] = pattern;
        return;
    }
    // The size before the append is the index the new pattern will get, so the insert comes first.
    byName.insert(k, patterns.size());
    patterns.append(pattern);
}

// The pointer leads into the store's own list, so use it before the next add or clear.
const OdHatchPatternManager::Pattern* OdHatchPatternManager::Store::find(const OdString& name) const
{
    const auto it = byName.constFind(key(name));
    return it == byName.constEnd() ? nullptr : &patterns[it.value()];
}

bool OdHatchPatternManager::parsePatterns(const QByteArray& text, QList<Pattern>& out)
{
    if (text.size() > kMaxFileBytes)
        return false;
    QList<Pattern> patterns;
    Pattern current;
    bool open = false, broken = false;
    // Closes the pattern being read: it is kept only if it had a header, at least one line and no
    // bad line. The reset readies the state for the next header.
    const auto finish = [&]() {
        if (open && !broken && !current.lines.isEmpty())
            patterns.append(current);
        open = false;
        broken = false;
        current = Pattern();
    };
    int start = 0;
    // A last line without a newline ends at the text's size; start then becomes size + 1, which
    // ends the loop.
    while (start <= text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // Measured before the comment is cut off, so a long comment counts too. Results gather in
        // a local list, so leaving here does not touch out.
        if (end - start > kMaxLineLength)
            return false;
        QByteArray line = text.mid(start, end - start);
        start = end + 1;
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('*')) {
            finish();
            const int comma = line.indexOf(',');
            // For "*ANSI31, Iron" the comma is at 7, so mid(1, 6) gives "ANSI31"; the description
            // is dropped.
            const QByteArray name = (comma < 0 ? line.mid(1) : line.mid(1, comma - 1)).trimmed();
            // With no name the pattern stays closed, and its lines are skipped up to the next
            // header.
            if (name.isEmpty())
                continue;
            current.name = OdString(QString::fromUtf8(name));
            open = true;
            continue;
        }
        if (!open || broken)
            continue;
        const QList<QByteArray> fields = line.split(',');
        OdHatchPatternLine pl;
        double v[4];
        // The fields are angle, base x and y, offset x and y, then dashes: "45, 0,0, 0,.125" has
        // five and no dashes. The line count is tested before the append, so a 257th line breaks
        // the pattern.
        bool ok = fields.size() >= 5 && fields.size() - 5 <= kMaxDashes &&
                  current.lines.length() < unsigned(kMaxPatternLines);
        for (int i = 0; ok && i < 4; ++i)
            ok = readNumber(fields[i + 1], v[i]);
        double angle = 0.0;
        ok = ok && readNumber(fields[0], angle);
        for (int i = 5; ok && i < fields.size(); ++i) {
            double dash = 0.0;
            ok = readNumber(fields[i], dash);
            pl.dashes.append(dash);
        }
        if (!ok) {
            broken = true; // the pattern is left out
            continue;
        }
        pl.angle = angle;
        pl.base = OdGePoint2d(v[0], v[1]);
        pl.offset = OdGePoint2d(v[2], v[3]);
        current.lines.append(pl);
    }
    // No header follows the last pattern, so it is closed here.
    finish();
    out = patterns;
    return true;
}

bool OdHatchPatternManager::readPatternFile(const QString& path, QList<Pattern>& patterns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    // Asking for one byte over the limit lets parsePatterns refuse a file that grew after the size
    // check.
    const QByteArray text = file.read(kMaxFileBytes + 1);
    return parsePatterns(text, patterns);
}

OdResult OdHatchPatternManager::loadPredefined(OdDb::MeasurementValue measurement)
{
    const int m = measurement == OdDb::kMetric ? 1 : 0;
    // The entry's presence marks the file as read, even if it held no patterns. Failures add no
    // entry, so the next call tries again.
    if (m_predefined.contains(m))
        return eOk;
    if (!m_services)
        return eFileNotFound;
    const OdString path = m_services->findFile(OdString(m ? "acadiso.pat" : "acad.pat"), nullptr,
                                               OdDbHostAppServices::kPatternFile);
    if (path.isEmpty())
        return eFileNotFound;
    QList<Pattern> patterns;
    if (!readPatternFile(path, patterns))
        return eInvalidInput;
    Store& store = m_predefined[m];
    for (const Pattern& p : patterns)
        store.add(p);
    return eOk;
}

OdResult OdHatchPatternManager::retrievePattern(OdInt16 patternType, const OdString& name,
                                                OdDb::MeasurementValue measurement, OdHatchPattern& lines)
{
    if (name.isEmpty())
        return eKeyNotFound;
    if (patternType == OdDbHatch::kPreDefined) {
        const OdResult loaded = loadPredefined(measurement);
        if (loaded != eOk)
            return loaded;
        const Pattern* p = m_predefined[measurement == OdDb::kMetric ? 1 : 0].find(name);
        if (!p)
            return eKeyNotFound;
        lines = p->lines;
        return eOk;
    }
    if (patternType != OdDbHatch::kCustomDefined)
        return eKeyNotFound;
    // A pattern that came in with another custom file is found here, without a file of its own.
    if (const Pattern* p = m_custom.find(name)) {
        lines = p->lines;
        return eOk;
    }
    // The file named after the pattern; a name that names a folder or
    // another kind of file is no pattern's.
    const QString base = name;
    if (base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')) || !m_services)
        return eFileNotFound;
    const OdString path =
        m_services->findFile(OdString(base + QStringLiteral(".pat")), nullptr, OdDbHostAppServices::kPatternFile);
    if (path.isEmpty())
        return eFileNotFound;
    QList<Pattern> patterns;
    if (!readPatternFile(path, patterns))
        return eInvalidInput;
    // Everything in the file is kept, even if the name asked for is not in it; same-named patterns
    // held from earlier files are replaced.
    for (const Pattern& p : patterns)
        m_custom.add(p);
    if (const Pattern* p = m_custom.find(name)) {
        lines = p->lines;
        return eOk;
    }
    return eKeyNotFound;
}

OdResult OdHatchPatternManager::getPatternNames(OdInt16 patternType, OdDb::MeasurementValue measurement,
                                                OdArray<OdString>& names)
{
    // Cleared first, so a failure leaves the list empty. Custom names are those read so far,
    // whatever the measurement.
    names.clear();
    const Store* store = nullptr;
    if (patternType == OdDbHatch::kPreDefined) {
        const OdResult loaded = loadPredefined(measurement);
        if (loaded != eOk)
            return loaded;
        store = &m_predefined[measurement == OdDb::kMetric ? 1 : 0];
    } else if (patternType == OdDbHatch::kCustomDefined) {
        store = &m_custom;
    } else {
        return eKeyNotFound;
    }
    for (const Pattern& p : store->patterns)
        names.append(p.name);
    return eOk;
}

void OdHatchPatternManager::clear()
{
    m_predefined.clear();
    m_custom = Store();
}
