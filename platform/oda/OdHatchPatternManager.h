#pragma once
// The kit's keeper of hatch patterns: made from its run-time class, then
// told the host services through which it finds pattern files. It reads
// pattern files (".pat") on demand and keeps what it read: the predefined
// patterns of each measurement (the file "acad.pat" for imperial drawings,
// "acadiso.pat" for metric ones) and custom patterns, each found in the
// file named after it. Names are compared without regard to case.
//
// Pattern files are outside input: a file larger than kMaxFileBytes or
// with a line longer than kMaxLineLength is refused whole; a pattern with
// a line that is not four or more finite numbers, more than kMaxDashes
// dashes or more than kMaxPatternLines lines is left out.
#include "OdArray.h"
#include "OdDbHatch.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include <QHash>
#include <QMap>
#include <QStringList>

class OdDbHostAppServices;

class OdHatchPatternManager : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdHatchPatternManager)

    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxLineLength = 4096;
    static constexpr int kMaxDashes = 64;
    static constexpr int kMaxPatternLines = 256;

    virtual void setApplicationService(OdDbHostAppServices* services) { m_services = services; }
    OdDbHostAppServices* applicationService() const { return m_services; }

    // The definition lines of the pattern of that type (1 predefined, 2
    // custom) and name for the measurement (0 imperial, 1 metric); eOk with
    // the lines filled, else eKeyNotFound (no such pattern), eFileNotFound
    // (no file to read) or eInvalidInput (a file refused), the lines left
    // alone. A custom name is that of its file (its base name) as well:
    // looking it up reads that file, whose patterns the manager then keeps.
    virtual OdResult retrievePattern(OdInt16 patternType, const OdString& name, OdDb::MeasurementValue measurement,
                                     OdHatchPattern& lines);
    // The names of the patterns of that type the manager holds for the
    // measurement, in the order they were read (predefined ones are read
    // first when not held yet).
    virtual OdResult getPatternNames(OdInt16 patternType, OdDb::MeasurementValue measurement,
                                     OdArray<OdString>& names);
    // Forgets every pattern read.
    void clear();

    // One pattern of a file: its name as written and its lines.
    struct Pattern
    {
        OdString name;
        OdHatchPattern lines;
    };
    // Reads pattern file text; false (patterns untouched) when the text
    // is refused whole.
    static bool parsePatterns(const QByteArray& text, QList<Pattern>& patterns);
    // Reads a pattern file; false when it cannot be read or is refused.
    static bool readPatternFile(const QString& path, QList<Pattern>& patterns);

private:
    struct Store
    {
        QList<Pattern> patterns;
        QHash<QString, int> byName; // upper-case name -> index
        void add(const Pattern& pattern);
        const Pattern* find(const OdString& name) const;
    };
    OdResult loadPredefined(OdDb::MeasurementValue measurement);

    OdDbHostAppServices* m_services = nullptr;
    QMap<int, Store> m_predefined; // by measurement
    Store m_custom;
};

using OdHatchPatternManagerPtr = OdSmartPtr<OdHatchPatternManager>;
