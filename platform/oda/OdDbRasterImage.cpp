// A raster image's display settings: brightness, contrast, fade, how it is
// shown and whether its clip boundary is in force.
#include "OdDbEntities.h"
#include "OdError.h"
#include <charconv>
#include <string>

namespace OdDbRasterImageLocal {
// Both ends are allowed, so 0 and 100 pass while -1 and 101 throw.
void imageCheckPercent(int value, const char* what)
{
    if (value < 0 || value > 100)
        throw OdError(eInvalidInput, OdString(what));
}

// The range of the image's own groups: the one after the "AcDbRasterImage"
// marker up to the next marker or the extended data; false without the
// marker.
bool imageOwnGroups(const OdDxfGroupList& groups, int& from, int& to)
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.code(i) == 100 && groups.text(i) == "AcDbRasterImage") {
            // The range is half open. With the codes 100, 8, 100 (the image marker), 70, 281, 1001
            // it runs from 3 to 5, and a marker with nothing after it gives an empty range.
            from = i + 1;
            to = from;
            while (to < groups.size() && groups.code(to) != 100 && groups.code(to) < 1000)
                ++to;
            return true;
        }
    return false;
}
} // namespace OdDbRasterImageLocal

using namespace OdDbRasterImageLocal;

// Settings are addressed by their DXF group code, and the named getters below all read through
// here. An unknown code reads as 0.
int OdDbRasterImage::imageSetting(int code) const
{
    switch (code) {
    case 70:
        return m_displayOptions;
    case 280:
        return m_clipped;
    case 281:
        return m_brightness;
    case 282:
        return m_contrast;
    case 283:
        return m_fade;
    default:
        return 0;
    }
}

// No range is checked here and the value is narrowed to its field, so callers must check it first.
// An unknown code changes nothing.
void OdDbRasterImage::setImageSetting(int code, int value)
{
    assertWriteEnabled();
    switch (code) {
    case 70:
        m_displayOptions = OdInt16(value);
        break;
    case 280:
        m_clipped = OdInt8(value);
        break;
    case 281:
        m_brightness = OdInt8(value);
        break;
    case 282:
        m_contrast = OdInt8(value);
        break;
    case 283:
        m_fade = OdInt8(value);
        break;
    default:
        break;
    }
}

OdInt8 OdDbRasterImage::brightness() const
{
    return OdInt8(imageSetting(281));
}

void OdDbRasterImage::setBrightness(OdInt8 brightness)
{
    // The check comes before the store, so a refused value leaves the image as it was.
    imageCheckPercent(brightness, "An image's brightness is 0 to 100");
    setImageSetting(281, brightness);
}

OdInt8 OdDbRasterImage::contrast() const
{
    return OdInt8(imageSetting(282));
}

void OdDbRasterImage::setContrast(OdInt8 contrast)
{
    imageCheckPercent(contrast, "An image's contrast is 0 to 100");
    setImageSetting(282, contrast);
}

OdInt8 OdDbRasterImage::fade() const
{
    return OdInt8(imageSetting(283));
}

void OdDbRasterImage::setFade(OdInt8 fade)
{
    imageCheckPercent(fade, "An image's fade is 0 to 100");
    setImageSetting(283, fade);
}

bool OdDbRasterImage::isSetDisplayOpt(ImageDisplayOpt option) const
{
    return (imageSetting(70) & option) != 0;
}

void OdDbRasterImage::setDisplayOpt(ImageDisplayOpt option, bool on)
{
    const int options = imageSetting(70);
    // Only the given option's bit changes: options 5 with option 4 switched off gives 5 & ~4 = 1.
    setImageSetting(70, on ? (options | option) : (options & ~int(option)));
}

bool OdDbRasterImage::isClipped() const
{
    return imageSetting(280) != 0;
}

void OdDbRasterImage::setClipped(bool clipped)
{
    setImageSetting(280, clipped ? 1 : 0);
}

// Reads the setting from the image's kept DXF groups. A missing marker, a missing group or a value
// that is no number, or too large for an int, falls back to the base class.
int OdDbKeptRasterImage::imageSetting(int code) const
{
    int from = 0, to = 0;
    if (imageOwnGroups(m_groups, from, to))
        for (int i = from; i < to; ++i)
            if (m_groups.code(i) == code) {
                const std::string_view text = m_groups.text(i);
                size_t start = 0;
                // Integers in DXF text may be padded on the left, and std::from_chars does not
                // skip blanks itself.
                while (start < text.size() && text[start] == ' ')
                    ++start;
                int value = 0;
                const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
                if (result.ec == std::errc())
                    return value;
                break;
            }
    // What a new image has.
    return OdDbRasterImage::imageSetting(code);
}

// An existing group is replaced where it stands, so the order of the others is kept.
void OdDbKeptRasterImage::setImageSetting(int code, int value)
{
    assertWriteEnabled();
    const std::string text = std::to_string(value);
    int from = 0, to = 0;
    if (!imageOwnGroups(m_groups, from, to)) {
        // The marker has to go in with the value, because imageOwnGroups finds settings only after
        // it.
        m_groups.append(100, "AcDbRasterImage");
        m_groups.append(code, text);
        return;
    }
    for (int i = from; i < to; ++i)
        if (m_groups.code(i) == code) {
            m_groups.replace(i, text);
            return;
        }
    // Inserting at the end of the range keeps the new group ahead of the next marker or the
    // extended data, where imageSetting can find it.
    m_groups.insert(to, code, text);
}
