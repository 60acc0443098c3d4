#pragma once
// Constant names and small helpers of the command line.
#include <QColor>
#include <QString>
#include <cstdint>

// Settings group and key of the separate second command window's geometry.
extern const QString kKrCommandWindowGroup;     // "window"
extern const QString kKrSecondCommandWindowKey; // "second_cmdwnd_geometry"

// A colour of the preferences as stored: red in the lowest byte, then green
// and blue.
inline QColor KrPreferenceColor(std::int32_t stored)
{
    const auto value = std::uint32_t(stored);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
