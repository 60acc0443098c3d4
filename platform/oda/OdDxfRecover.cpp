/*
 * Rebuilds the section structure of a damaged drawing file and reports what it had to change
 * through the note callback. One pass over the groups sorts them into named sections, stray header
 * variables, or loose groups that are only counted and left out. Afterwards the strays join the
 * header, the sections are put in order, and everything is written out again with its markers.
 * Beside the groups runs a list of line numbers, one for each group, which must be extended in
 * step with them so that a rebuilt group can be traced to its place in the source file.
 */
#include "OdDxfRecover.h"
#include <QString>
#include <algorithm>
#include <map>
#include <string>

namespace {
// Holds one section while it is collected. Groups and line numbers grow together in append(), so
// code that joins two of these must join both members.
struct RebuiltSection
{
    std::string name;
    OdUInt32 line = 0;      // of its first "0 SECTION"
    QByteArray groups;      // between "2 NAME" and "0 ENDSEC"
    std::vector<OdUInt32> lines;

    void append(int code, std::string_view value, OdUInt32 at)
    {
        odDxfAppendGroup(groups, code, value);
        lines.push_back(at);
    }
};

QString shownValue(std::string_view value)
{
    // Limits the excerpt to 40 bytes; control characters then become "?" so that a damaged value
    // cannot break up the message.
    QString text = QString::fromUtf8(value.data(), int(std::min<size_t>(value.size(), 40)));
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    return text;
}

// A section name that the reader takes (and that can be written back as
// itself): not empty, printable ASCII only.
bool usableSectionName(std::string_view name)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative, below 0x20,
    // or above 0x7E.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}
} // namespace

OdDxfRebuiltFile odDxfRebuildSections(OdStreamBuf* stream, const OdString& fileName, const OdDxfRepairNote& note)
{
    OdDxfTagReader reader(stream, fileName);
    odDxfCheckHead(reader);

    std::vector<RebuiltSection> sections;
    // Maps a name to an index rather than a pointer, because sections may move its elements when
    // it grows.
    std::map<std::string, size_t> byName;
    RebuiltSection strays; // header variables found outside any section
    long current = -1;     // the section being collected
    bool skipping = false; // inside a section without a usable name
    bool ended = false;
    OdUInt32 endLine = 0;
    OdUInt32 firstLine = 0;
    int firstCode = 0;
    std::string firstValue;

    // Groups outside any section that are no header variable: one note for
    // each run of them.
    OdUInt32 looseLine = 0;
    int looseCount = 0;
    std::string looseType;
    // Closes a run of loose groups with a single note and resets the count, so calling it with no
    // run open does nothing.
    const auto endLoose = [&] {
        if (looseCount == 0)
            return;
        note(looseLine, looseType.empty()
                            ? QStringLiteral("%1 groups outside any section; they are left out").arg(looseCount)
                            : QStringLiteral("\"%1\" outside any section; its %2 groups are left out")
                                  .arg(shownValue(looseType))
                                  .arg(looseCount));
        looseCount = 0;
        looseType.clear();
    };
    bool inStrayVariable = false;
    const auto endStrays = [&] {
        endLoose();
        inStrayVariable = false;
    };

    // Set when a group read as a section's name turns out to be a marker. With "0 SECTION", "0
    // SECTION", "2 HEADER", the second marker is handled again by the main loop and opens the
    // header.
    bool again = false; // the current group is looked at once more
    const auto next = [&]() -> bool {
        if (again) {
            again = false;
            return true;
        }
        try {
            return reader.next();
        } catch (const OdError& e) {
            // Only the end of the file counts as a normal stop here; other read errors go on to
            // the caller.
            if (e.code() != eEndOfFile)
                throw;
            // The last group has its code but no value.
            note(reader.line(), QStringLiteral("the file ends after group code %1, before its value; the group is left out")
                                    .arg(reader.code()));
            return false;
        }
    };

    while (next()) {
        const int code = reader.code();
        const std::string_view value = reader.value();
        const OdUInt32 line = reader.line();
        // Zero stands for "nothing read yet". The first group is remembered for the error raised
        // when no section turns up.
        if (firstLine == 0) {
            firstLine = line;
            firstCode = code;
            firstValue = std::string(value);
        }
        const bool marker = code == 0;
        if (marker && value == "SECTION") {
            endStrays();
            if (current >= 0)
                note(line, QStringLiteral("the %1 section has no ENDSEC; it ends at the next SECTION")
                               .arg(QString::fromStdString(sections[size_t(current)].name)));
            // Closed before the name is read, so that a nameless section cannot add its groups to
            // the previous one.
            current = -1;
            skipping = false;
            if (!next()) {
                note(line, QStringLiteral("the file ends after \"SECTION\""));
                break;
            }
            const std::string name(reader.value());
            if (reader.code() != 2 || !usableSectionName(name)) {
                note(line, reader.code() != 2
                               ? QStringLiteral("a section without a name (group 2 expected, found group %1); its "
                                                "groups are left out")
                                     .arg(reader.code())
                               : QStringLiteral("a section named \"%1\"; its groups are left out").arg(shownValue(name)));
                // Groups are now dropped without being counted as loose, until ENDSEC, EOF or
                // another SECTION.
                skipping = true;
                // The group may begin what follows (another section, EOF).
                if (reader.code() == 0)
                    again = true;
                continue;
            }
            const auto known = byName.find(name);
            if (known != byName.end()) {
                note(line, QStringLiteral("a second %1 section; its groups join the first").arg(QString::fromStdString(name)));
                // Collecting resumes in the first section of that name, so the result holds one
                // section for each name, at the first one's line.
                current = long(known->second);
            } else {
                byName[name] = sections.size();
                current = long(sections.size());
                sections.push_back(RebuiltSection{name, line, {}, {}});
            }
            continue;
        }
        if (marker && value == "ENDSEC") {
            endStrays();
            // An ENDSEC that closes a skipped section is expected and gets no note.
            if (current < 0 && !skipping)
                note(line, QStringLiteral("\"ENDSEC\" outside any section; it is left out"));
            current = -1;
            skipping = false;
            continue;
        }
        // Reading stops here, so groups after EOF are neither kept nor reported.
        if (marker && value == "EOF") {
            endStrays();
            if (current >= 0)
                note(line, QStringLiteral("the %1 section has no ENDSEC; it ends at EOF")
                               .arg(QString::fromStdString(sections[size_t(current)].name)));
            ended = true;
            endLine = line;
            break;
        }
        if (current >= 0) {
            sections[size_t(current)].append(code, value, line);
            continue;
        }
        // A 999 group outside a section is passed over before the checks below, so it neither ends
        // a stray variable nor counts as loose.
        if (skipping || code == 999)
            continue;
        // Outside any section: header variables go to the header.
        if (code == 9) {
            endLoose();
            inStrayVariable = true;
            strays.append(code, value, line);
            note(line, QStringLiteral("the header variable \"%1\" outside any section; it is taken into the header")
                           .arg(shownValue(value)));
            continue;
        }
        // The values after a stray code 9 group belong to that variable, for example its 10, 20
        // and 30 groups, until a 0 group or a section marker comes.
        if (inStrayVariable && !marker) {
            strays.append(code, value, line);
            continue;
        }
        inStrayVariable = false;
        // A 0 group begins a new run. "0 LINE", "8 0", "10 1.5" outside a section give one note
        // naming LINE with 3 groups, at the line of the 0 group.
        if (marker) {
            endLoose();
            looseType = std::string(value);
        }
        if (looseCount++ == 0)
            looseLine = line;
    }
    // Reports a run still open when the input ended; after an EOF marker there is none left.
    endStrays();
    if (!ended) {
        endLine = reader.linesRead() + 1;
        if (current >= 0)
            note(endLine, QStringLiteral("the file ends inside the %1 section, without ENDSEC and EOF; the section "
                                         "ends there")
                              .arg(QString::fromStdString(sections[size_t(current)].name)));
        else
            note(endLine, QStringLiteral("the file ends without EOF"));
    }
    // Stray variables alone are enough to go on, since they make up a header of their own.
    if (sections.empty() && strays.lines.empty()) {
        if (firstLine == 0)
            reader.failAt(1, eBadDxfSequence, QStringLiteral("a section (\"0\" and \"SECTION\") was expected; the file "
                                                             "holds no groups"));
        reader.failAt(firstLine, eBadDxfSequence,
                      QStringLiteral("a section (\"0\" and \"SECTION\") was expected, found group %1 \"%2\"; the file "
                                     "holds no section")
                          .arg(firstCode)
                          .arg(shownValue(firstValue)));
    }

    // The header takes the variables found outside it.
    if (!strays.lines.empty()) {
        auto header = byName.find("HEADER");
        if (header == byName.end()) {
            // The index is taken before push_back, so it is that of the section about to be added.
            // The new header takes the line of the first stray.
            header = byName.emplace("HEADER", sections.size()).first;
            sections.push_back(RebuiltSection{"HEADER", strays.lines.front(), {}, {}});
        }
        // This reference is taken only after the possible push_back, which could have left it
        // dangling.
        RebuiltSection& into = sections[header->second];
        into.groups += strays.groups;
        into.lines.insert(into.lines.end(), strays.lines.begin(), strays.lines.end());
    }

    // The sections in the order of a well-formed file: the tables before
    // the blocks and entities that name their records.
    static const char* const kOrder[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
    // Holds pointers into sections, which must not grow from here on.
    std::vector<const RebuiltSection*> ordered;
    for (const char* name : kOrder)
        if (const auto it = byName.find(name); it != byName.end())
            ordered.push_back(&sections[it->second]);
    // Sections with other names follow in the order they were first met; comparing addresses finds
    // those already placed.
    for (const RebuiltSection& section : sections)
        if (std::find(ordered.begin(), ordered.end(), &section) == ordered.end())
            ordered.push_back(&section);

    OdDxfRebuiltFile out;
    for (const RebuiltSection* section : ordered) {
        odDxfAppendGroup(out.groups, 0, "SECTION");
        odDxfAppendGroup(out.groups, 2, section->name);
        out.lines.push_back(section->line);
        out.lines.push_back(section->line + 2);
        out.groups += section->groups;
        out.lines.insert(out.lines.end(), section->lines.begin(), section->lines.end());
        odDxfAppendGroup(out.groups, 0, "ENDSEC");
        // ENDSEC may not have existed in the source, so it borrows the line of the section's last
        // group, or of its start when the section is empty.
        out.lines.push_back(section->lines.empty() ? section->line : section->lines.back());
    }
    odDxfAppendGroup(out.groups, 0, "EOF");
    out.lines.push_back(endLine);
    return out;
}
