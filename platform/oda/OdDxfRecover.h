#pragma once
// Recovery of damaged drawing files: the file's sections are rebuilt as a
// well-formed file (every section ended, a section named twice joined,
// header variables found outside any section taken into the header, what
// has no place left out), each repair noted, and the loader reads the
// rebuilt groups with the lines they had in the damaged file.
#include "OdDxfCodec.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <functional>
#include <vector>

class OdDbAuditInfo;
class OdDbDatabase;
class QString;

struct OdDxfRebuiltFile
{
    QByteArray groups;              // the groups of the rebuilt file
    std::vector<OdUInt32> lines;    // the line of each group's code in the damaged file
};

// What a repair is told to: the line in the damaged file and what was done.
using OdDxfRepairNote = std::function<void(OdUInt32 line, const QString& text)>;

// Rebuilds the sections of the file from the stream's position on. Throws
// the reader's error (naming the line and what was expected) for bytes that
// are no groups, for a DWG or binary file, and for a file in which no
// section is found.
OdDxfRebuiltFile odDxfRebuildSections(OdStreamBuf* stream, const OdString& fileName, const OdDxfRepairNote& note);

// Refuses an empty file, a binary DWG drawing and binary DXF (the reader's
// errors), before any group is read.
void odDxfCheckHead(OdDxfTagReader& reader);

// Notes a repair of the read: in the database's read audit and, when one
// is given, in the audit object ("line N: text").
void odDxfNoteRepair(OdDbDatabase* db, OdDbAuditInfo* audit, OdUInt32 line, const QString& text);
