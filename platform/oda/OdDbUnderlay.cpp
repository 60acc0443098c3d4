/*
 * Finds and edits an underlay's display settings directly in its list of DXF groups, with no copy
 * in separate fields. Reads and writes both go through a search limited to the underlay's own
 * subclass section, so equal codes in other sections are left alone. A setting that is absent
 * reads as its default, and writing it adds the group. The setters check their range before
 * anything is written.
 */
#include "OdDbUnderlay.h"
#include "OdError.h"
#include <charconv>
#include <string>

ODKIT_DEFINE_MEMBERS(OdDbUnderlayReference, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbPdfReference, OdDbUnderlayReference, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbDgnReference, OdDbUnderlayReference, nullptr)

OdDbUnderlayReference::OdDbUnderlayReference(const char* dxfName)
{
    m_dxfName = OdString(dxfName);
    for (const auto& [code, text] : std::initializer_list<std::pair<int, const char*>>{
             {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbUnderlayReference"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
             {41, "1.0"}, {42, "1.0"}, {43, "1.0"}, {50, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"},
             {280, "2"}, {281, "50"}, {282, "0"}})
        m_groups.append(code, text);
}

// A section runs from its 100 marker to the next 100 group. Code 8 of the entity section, for
// instance, is not found here. If the marker occurs twice, the first one counts.
int OdDbUnderlayReference::ownGroup(int code) const
{
    int from = 0;
    for (;;) {
        const int marker = m_groups.find(100, from);
        if (marker < 0)
            return -1;
        if (m_groups.text(marker) == "AcDbUnderlayReference") {
            for (int i = marker + 1; i < m_groups.size() && m_groups.code(i) != 100; ++i)
                if (m_groups.code(i) == code)
                    return i;
            return -1;
        }
        from = marker + 1;
    }
}

int OdDbUnderlayReference::groupValue(int code, int fallback) const
{
    const int index = ownGroup(code);
    if (index < 0)
        return fallback;
    const std::string_view text = m_groups.text(index);
    size_t start = 0;
    // from_chars does not skip leading blanks, and values from a file can be padded: "    50" has
    // to read as 50.
    while (start < text.size() && text[start] == ' ')
        ++start;
    int value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : fallback;
}

void OdDbUnderlayReference::setGroupValue(int code, int value)
{
    assertWriteEnabled();
    const std::string text = std::to_string(value);
    const int index = ownGroup(code);
    if (index >= 0) {
        m_groups.replace(index, text);
        return;
    }
    // After the last group of the underlay's own subclass.
    int marker = -1;
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups.code(i) == 100 && m_groups.text(i) == "AcDbUnderlayReference")
            marker = i;
    if (marker < 0) {
        m_groups.append(100, "AcDbUnderlayReference");
        m_groups.append(code, text);
        return;
    }
    // The new group goes before the next 100 marker; past it, ownGroup would not find it again.
    int end = marker + 1;
    while (end < m_groups.size() && m_groups.code(end) != 100)
        ++end;
    m_groups.insert(end, code, text);
}

OdUInt8 OdDbUnderlayReference::contrast() const
{
    return OdUInt8(groupValue(281, 50));
}

void OdDbUnderlayReference::setContrast(OdUInt8 contrast)
{
    if (contrast < 20 || contrast > 100)
        throw OdError(eInvalidInput, OdString("An underlay's contrast is 20 to 100"));
    setGroupValue(281, contrast);
}

OdUInt8 OdDbUnderlayReference::fade() const
{
    return OdUInt8(groupValue(282, 0));
}

void OdDbUnderlayReference::setFade(OdUInt8 fade)
{
    if (fade > 80)
        throw OdError(eInvalidInput, OdString("An underlay's fade is 0 to 80"));
    setGroupValue(282, fade);
}

void OdDbUnderlayReference::setFlag(int bit, bool on)
{
    // Starts from "on" when the group is absent, so setting the clipped bit then writes 3 and the
    // underlay stays on.
    const int flags = groupValue(280, kOn);
    setGroupValue(280, on ? (flags | bit) : (flags & ~bit));
}
