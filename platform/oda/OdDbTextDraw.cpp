// The world draw of text: single-line text, attributes and their
// definitions, and multiline text with its formatting codes. Each piece of
// text is a text primitive with the style it is drawn in (the kernel's text
// engine draws its glyphs); the text is placed by its alignment, measured
// through the engine (OdGiTextMeasure.h).
#include "OdDbDrawSupport.h"
#include "OdDbEntities.h"
#include "OdGiTextMeasure.h"
#include "OdResBuf.h"
#include <algorithm>
#include <cmath>


namespace {
constexpr double kTextPi = 3.14159265358979323846;

// The text style record of that name ("Standard" when empty) as a style
// to draw with: its font file, TrueType typeface (from its extended data)
// and its width factor and oblique angle.
OdGiTextStyle drawStyleOf(const OdDbDatabase* db, const OdString& name)
{
    // Each failed lookup returns the style as it stands, with height 0. The callers read 0 as no
    // fixed height and go on to the TEXTSIZE header value.
    OdGiTextStyle style;
    style.setTextSize(0.0); // no fixed height unless the style has one
    if (!db)
        return style;
    OdDbObjectPtr tableObject, recordObject;
    if (db->getTextStyleTableId().openObject(tableObject) != eOk)
        return style;
    const auto* table = OdDbSymbolTable::cast(tableObject.get());
    const OdDbObjectId id = table ? table->getAt(name.isEmpty() ? OdString("Standard") : name) : OdDbObjectId();
    if (id.isNull() || id.openObject(recordObject) != eOk)
        return style;
    const auto* record = OdDbTextStyleTableRecord::cast(recordObject.get());
    if (!record)
        return style;
    style.setTextSize(record->textSize());
    // A factor of zero, below zero or not finite becomes 1.0, so the callers can multiply by it
    // and fall back on it without a check of their own.
    style.setXScale(record->xScale() > 0.0 && std::isfinite(record->xScale()) ? record->xScale() : 1.0);
    style.setObliquingAngle(std::isfinite(record->obliquingAngle()) ? record->obliquingAngle() : 0.0);
    style.setFileName(record->fileName());
    // The typeface and its style bits ride in the "ACAD" extended data.
    for (OdResBufPtr rb = record->xData(OdString("ACAD")); rb; rb = rb->next()) {
        // The first string taken as the typeface stays, as later strings find it filled. The
        // descriptor is copied, changed and set back, so typeface and flags both survive in
        // whichever order the two groups come.
        if (rb->restype() == 1000 && style.ttfDescriptor().typeface().isEmpty()) {
            OdTtfDescriptor descriptor = style.ttfDescriptor();
            descriptor.setTypeFace(rb->getString());
            style.setTtfDescriptor(descriptor);
        } else if (rb->restype() == 1071) {
            OdTtfDescriptor descriptor = style.ttfDescriptor();
            descriptor.setFlags(OdUInt32(rb->getInt32()));
            style.setTtfDescriptor(descriptor);
        }
    }
    return style;
}

// The text's characters, at most kMaxTextLength of them.
OdString boundedText(const OdString& text)
{
    if (text.size() <= OdDbDraw::kMaxTextLength)
        return text;
    OdDbDraw::logOnce("text beyond 20000 characters was cut");
    int length = OdDbDraw::kMaxTextLength;
    // A cut between the two halves of a surrogate pair would leave half a character at the end, so
    // the text then ends one unit earlier.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Draws text in the plane of the primitives (z of the position), along the
// direction; mirrored in x or y by the generation flags.
void emitText(OdGiGeometry& geometry, const OdGePoint3d& position, const OdGeVector3d& direction, bool backward,
              bool upsideDown, const OdString& text, const OdGiTextStyle& style)
{
    // Text drawn with the normal and the direction both turned is mirrored
    // in x; with the normal turned alone, in y.
    const bool flipNormal = backward != upsideDown;
    // The text's up direction is normal x direction, which gives the mirroring. For text along +X,
    // backward alone gives -Z and -X, so up stays +Y and the text runs left. Upside down alone
    // gives -Z and +X, so up is -Y. Both together keep +Z with -X, a plain half turn.
    const OdGeVector3d normal = flipNormal ? -OdGeVector3d::kZAxis : OdGeVector3d::kZAxis;
    const OdGeVector3d dir = backward ? -direction : direction;
    geometry.text(position, normal, dir, text.c_str(), OdInt32(text.size()), false, &style);
}
} // namespace

// ---------------------------------------------------------------------------
// Single-line text

bool OdDbText::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    return drawTextString(worldDraw, m_text);
}

// Settles height and width, measures the text in that style, works out where it starts from the
// alignment mode, then draws it in the plane of its normal. Empty text and text skipped for bad
// values return true as well. Attribute definitions call this with their tag in place of the
// stored string.
bool OdDbText::drawTextString(OdGiWorldDraw* worldDraw, const OdString& string) const
{
    const OdString text = boundedText(string);
    if (text.isEmpty())
        return true;
    const OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    OdGiTextStyle style = drawStyleOf(db, m_style);
    double height = m_height;
    // Written as a negated test so that NaN falls back too, not just zero and negative heights.
    // The order is the text's own height, the style's fixed height, then TEXTSIZE.
    if (!(height > 0.0))
        height = style.textSize() > 0.0 ? style.textSize() : OdDbDraw::headerDouble(db, "TEXTSIZE", 2.5);
    const double width = m_widthFactor > 0.0 ? m_widthFactor : style.xScale();
    // The fallbacks above let infinity through, so height and width are tested again here. The
    // alignment point is left out: it is tested where it is used, and text with a bad one is still
    // drawn from its position.
    if (!std::isfinite(height) || !(height > 0.0) || !std::isfinite(width) || !OdDbDraw::finite(m_position) ||
        !std::isfinite(m_rotation) || !std::isfinite(m_oblique)) {
        OdDbDraw::logOnce("text with values that are not finite was skipped");
        return true;
    }
    // Set before measuring, as the advance and the box depend on all three. The text's own oblique
    // angle replaces the style's, and like its rotation it is held in degrees.
    style.setTextSize(height);
    style.setXScale(width);
    style.setObliquingAngle(m_oblique * kTextPi / 180.0);

    OdGeExtents3d box;
    double advance = 0.0;
    odgiTextExtents(style, text.c_str(), int(text.size()), false, box, advance);
    double rotation = m_rotation * kTextPi / 180.0;
    // The points are held in the world; the text is laid out in the plane
    // of its normal, so take them into that plane first.
    const OdGeVector3d normal = OdDbDraw::usableNormal(m_normal);
    // The same normal must be used for the planeToWorld transform pushed below; otherwise the
    // start point would not come back to where it was in the world.
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    const OdGePoint3d position = toPlane * m_position;
    const OdGePoint3d alignment = toPlane * m_alignment;
    OdGePoint3d start = position;
    const int h = m_horizontal, v = m_vertical;
    // Modes 3 (aligned) and 5 (fit) need the second point. Without a finite one they miss the next
    // branch as well and are drawn from the position, with their own rotation and size.
    const bool aligned = (h == 3 || h == 5) && m_hasAlignment && OdDbDraw::finite(m_alignment);
    if (aligned) {
        // Between the two points: aligned scales the text, fit its width.
        const OdGeVector3d along(alignment.x - position.x, alignment.y - position.y, 0.0);
        const double length = along.length();
        // With height 2.5, width factor 1, a measured advance of 10 and points 20 apart, aligned
        // draws at height 5 and fit keeps 2.5 with a width factor of 2. Points that coincide, or
        // text without advance, keep size and rotation, which also avoids dividing by zero.
        if (length > 0.0 && advance > 0.0) {
            rotation = std::atan2(along.y, along.x);
            if (h == 3)
                style.setTextSize(height * length / advance);
            else
                style.setXScale(width * length / advance);
            advance = length;
        }
    } else if ((h != 0 || v != 0) && m_hasAlignment && OdDbDraw::finite(m_alignment)) {
        // Placed by the alignment point: the offsets of the mode along the
        // text's own axes.
        double dx = 0.0, dy = 0.0;
        // Offsets from the alignment point to the start of the base line. With advance 10 and
        // height 2.5, centre and top (1, 3) give dx -5 and dy -2.5. Mode 4 centres both ways by
        // itself, so the vertical mode is not looked at for it.
        switch (h) {
        case 1: dx = -advance / 2.0; break;
        case 2: dx = -advance; break;
        case 4: dx = -advance / 2.0; dy = -height / 2.0; break;
        default: break;
        }
        if (h != 4)
            switch (v) {
            // Bottom lifts the text by the depth of its descenders: a box reaching down to -0.6
            // gives dy 0.6. Text with nothing below the base line stays on it.
            case 1: dy = box.isValidExtents() && box.minPoint().y < 0.0 ? -box.minPoint().y : 0.0; break;
            case 2: dy = -height / 2.0; break;
            case 3: dy = -height; break;
            default: break;
            }
        const bool backward = (m_generation & 2) != 0, upsideDown = (m_generation & 4) != 0;
        // y is x turned a quarter turn to the left. Mirrored text grows the other way from its
        // start, so its offset changes sign: backward text centred with dx -5 has to start 5 to
        // the right of the point.
        const OdGeVector3d x(std::cos(rotation), std::sin(rotation), 0.0), y(-x.y, x.x, 0.0);
        start = alignment + x * (backward ? -dx : dx) + y * (upsideDown ? -dy : dy);
    }
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // The start and the direction are in plane coordinates from here on. The push needs its pop
    // below, or whatever is drawn next would be placed in this text's plane.
    geometry.pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
    emitText(geometry, start, OdGeVector3d(std::cos(rotation), std::sin(rotation), 0.0), (m_generation & 2) != 0,
             (m_generation & 4) != 0, text, style);
    geometry.popModelTransform();
    return true;
}

namespace {
// Whether an attribute (or definition) flagged invisible shows: the
// drawing's attribute mode (0 none, 1 as flagged, 2 all).
bool attributeShows(const OdGiCommonDraw* draw, const OdDbDatabase* own, bool invisible)
{
    const int mode = OdDbDraw::headerInt(OdDbDraw::databaseOf(draw, own), "ATTMODE", 1);
    // Mode 0 hides attributes that are not flagged invisible too, and so does a value other than 1
    // or 2.
    return mode == 2 || (mode == 1 && !invisible);
}
} // namespace

bool OdDbAttribute::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!attributeShows(worldDraw, database(), isInvisible()))
        return true;
    return OdDbText::subWorldDraw(worldDraw);
}

bool OdDbAttributeDefinition::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!attributeShows(worldDraw, database(), isInvisible()))
        return true;
    // The value of a constant attribute is fixed in its definition, so the text itself is drawn
    // and not the tag.
    if (isConstant())
        return OdDbText::subWorldDraw(worldDraw);
    // A definition shows its tag where its value will go.
    return drawTextString(worldDraw, tag());
}

// ---------------------------------------------------------------------------
// Multiline text

namespace {
// The format in force at a point of multiline text.
struct MTextFormat
{
    // In drawing units, with relative height codes already worked out by the parser.
    double height = 1.0;
    double widthFactor = 1.0;
    double oblique = 0.0; // radians
    // The parser fills either the typeface or the font file and clears the other. With both empty
    // the text keeps the font of the entity's style.
    OdString typeface;
    OdString fontFile;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    // While false, the piece is drawn in the colour that was in force before the whole text.
    bool hasColor = false;
    OdCmEntityColor color;
};

// A piece of text in one format: plain text, a tab, or a stacked fraction.
struct MTextPiece
{
    // A copy, so codes met later in the text do not change pieces already made.
    MTextFormat format;
    OdString text;
    bool tab = false;
    bool stacked = false;
    OdString top, bottom;
    // The character that split the fraction. A bar is drawn for '/' alone; '^' is also used when
    // there was nothing to split at.
    char16_t stackKind = u'/';
};

struct MTextParagraph
{
    std::vector<MTextPiece> pieces;
    double height = 1.0; // the format's height where it began
};

// The value of a code that runs to its ';' (the position moves past it).
QString codeValue(const QString& text, int& i)
{
    // For "\H2.5;abc" the value is "2.5" and the position ends on the 'a'. Without a ';' the rest
    // of the text is taken as the value and parsing ends there.
    const int end = text.indexOf(QLatin1Char(';'), i);
    const QString value = end < 0 ? text.mid(i) : text.mid(i, end - i);
    i = end < 0 ? text.size() : end + 1;
    return value;
}

// A number of a height or width code: absolute, or relative with a
// trailing "x" (of the current value).
double codeNumber(const QString& value, double current)
{
    // With a current value of 2.5, "0.5x" gives 1.25 and "3" gives 3. Zero, a negative number or
    // something that is not a number leaves the current value.
    QString v = value.trimmed();
    const bool relative = v.endsWith(QLatin1Char('x'), Qt::CaseInsensitive);
    if (relative)
        v.chop(1);
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok || !std::isfinite(n) || !(n > 0.0))
        return current;
    return relative ? current * n : n;
}

// Parses the formatting codes of multiline text into paragraphs of pieces.
std::vector<MTextParagraph> parseMText(const QString& text, const MTextFormat& base)
{
    // There is a paragraph from the start, so back() is valid throughout and even text made of
    // codes alone yields one line.
    std::vector<MTextParagraph> paragraphs(1);
    paragraphs.back().height = base.height;
    std::vector<MTextFormat> stack;
    MTextFormat format = base;
    // Plain characters gather here until the format or the paragraph changes. Each code that
    // changes the format has to flush first, or the characters before it would take on the new
    // format.
    QString pending;
    const auto flush = [&]() {
        if (pending.isEmpty())
            return;
        MTextPiece piece;
        piece.format = format;
        piece.text = pending;
        paragraphs.back().pieces.push_back(std::move(piece));
        pending.clear();
    };
    // Flushes first, so that the gathered text ends up in the paragraph being closed and not in
    // the new one.
    const auto newParagraph = [&]() {
        flush();
        paragraphs.emplace_back();
        paragraphs.back().height = format.height;
    };
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        // A backslash that is the last character has no code after it and is kept as plain text
        // further down.
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar code = text.at(i + 1);
            i += 2;
            switch (code.unicode()) {
            case 'P':
            case 'N':
            case 'X': newParagraph(); break;
            // A no-break space. Lines are broken at the ordinary space, so the words on either
            // side of it stay together.
            case '~': pending += QChar(0x00A0); break;
            case '\\':
            case '{':
            case '}': pending += code; break;
            case 'L': flush(); format.underline = true; break;
            case 'l': flush(); format.underline = false; break;
            case 'O': flush(); format.overline = true; break;
            case 'o': flush(); format.overline = false; break;
            case 'K':
            case 'k': break; // strike-through is not drawn
            // Relative heights build on each other: from 2.5, one \H2x; gives 5 and a second gives
            // 10.
            case 'H': flush(); format.height = codeNumber(codeValue(text, i), format.height); break;
            case 'W': flush(); format.widthFactor = codeNumber(codeValue(text, i), format.widthFactor); break;
            case 'Q': {
                flush();
                bool ok = false;
                const double degrees = codeValue(text, i).toDouble(&ok);
                // Converted because the base format takes its oblique angle from the style in
                // radians. A value that is not a number leaves the slant as it was.
                if (ok && std::isfinite(degrees))
                    format.oblique = degrees * kTextPi / 180.0;
                break;
            }
            case 'C': {
                flush();
                bool ok = false;
                const int aci = codeValue(text, i).toInt(&ok);
                // A number outside 0 to 256 leaves the colour in force, but its characters are
                // used up all the same and do not show as text.
                if (ok && aci >= 0 && aci <= 256) {
                    format.hasColor = true;
                    format.color = aci == 256 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)
                                   : aci == 0 ? OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)
                                              : OdCmEntityColor::byACI(OdInt16(aci));
                }
                break;
            }
            case 'c': {
                flush();
                bool ok = false;
                const qlonglong rgb = codeValue(text, i).toLongLong(&ok);
                // The lowest byte is the first component: 255 gives (255, 0, 0) and 16711680 gives
                // (0, 0, 255).
                if (ok && rgb >= 0) {
                    format.hasColor = true;
                    format.color = OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF),
                                                   OdUInt8((rgb >> 16) & 0xFF));
                }
                break;
            }
            case 'f':
            case 'F': {
                flush();
                const QStringList parts = codeValue(text, i).split(QLatin1Char('|'));
                if (code == QLatin1Char('f')) {
                    format.typeface = parts.value(0);
                    format.fontFile.clear();
                    // Bold and italic do not carry over from the previous font. "Name|b1|i0|c0"
                    // gives the typeface Name, bold and upright; parts that begin with neither b
                    // nor i are passed over.
                    format.bold = format.italic = false;
                    for (const QString& part : parts.mid(1)) {
                        if (part.startsWith(QLatin1Char('b')))
                            format.bold = part.mid(1) == QLatin1String("1");
                        else if (part.startsWith(QLatin1Char('i')))
                            format.italic = part.mid(1) == QLatin1String("1");
                    }
                } else {
                    format.fontFile = parts.value(0);
                    // A typeface left in place would win over the font file when the style is
                    // built, and this code would have no effect.
                    format.typeface.clear();
                }
                break;
            }
            case 'S': {
                flush();
                const QString value = codeValue(text, i);
                int split = -1;
                // Finds the first separator without a backslash in front of it. "1/2" gives top 1,
                // bottom 2 and kind '/'. Without a separator the whole value becomes the top and
                // the bottom stays empty.
                for (int k = 0; k < value.size(); ++k)
                    if ((value.at(k) == QLatin1Char('^') || value.at(k) == QLatin1Char('/') ||
                         value.at(k) == QLatin1Char('#')) &&
                        (k == 0 || value.at(k - 1) != QLatin1Char('\\'))) {
                        split = k;
                        break;
                    }
                MTextPiece piece;
                piece.format = format;
                piece.stacked = true;
                piece.top = split < 0 ? value : value.left(split);
                piece.bottom = split < 0 ? QString() : value.mid(split + 1);
                piece.stackKind = split < 0 ? u'^' : char16_t(value.at(split).unicode());
                paragraphs.back().pieces.push_back(std::move(piece));
                break;
            }
            case 'U': {
                // \U+XXXX: a character by its code.
                bool ok = false;
                // The position is on the '+', so five characters must remain: the plus and four
                // hex digits. \U+00B0 adds the degree sign and moves on by five. If it does not
                // parse, the 'U' is kept and what follows is read as ordinary text.
                const uint value = i + 5 <= n && text.at(i) == QLatin1Char('+') ? text.mid(i + 1, 4).toUInt(&ok, 16) : 0;
                if (ok) {
                    pending += QChar(value);
                    i += 5;
                } else {
                    pending += code;
                }
                break;
            }
            // The character is dropped. The skip is held to the end of the text, so a code cut
            // short cannot push the position past it.
            case 'M': i = std::min(n, i + 6); break; // \M+nXXXX: a code page's character
            case 'A':
            case 'T':
            case 'p':
            // The value is still read, so that it does not show up as text.
            case 'q': codeValue(text, i); break; // alignment, tracking, paragraph: not followed
            // An unknown code loses its backslash and keeps its letter.
            default: pending += code; break;
            }
            continue;
        }
        // Braces limit the reach of codes: in "{\H5;A}B" the A is 5 high and the B has the height
        // from before the brace. Both braces flush, as the format may change at either.
        if (c == QLatin1Char('{')) {
            flush();
            if (stack.size() < 64)
                stack.push_back(format);
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            flush();
            // A closing brace without an open group is dropped and leaves the format alone.
            if (!stack.empty()) {
                format = stack.back();
                stack.pop_back();
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('^') && i + 1 < n) {
            const QChar code = text.at(i + 1);
            i += 2;
            if (code == QLatin1Char('I')) {
                flush();
                MTextPiece tab;
                tab.format = format;
                tab.tab = true;
                paragraphs.back().pieces.push_back(std::move(tab));
            } else if (code == QLatin1Char('J')) {
                newParagraph();
            } else if (code == QLatin1Char(' ')) {
                pending += QLatin1Char('^');
            }
            continue;
        }
        if (c == QLatin1Char('\n')) {
            newParagraph();
            ++i;
            continue;
        }
        // Carriage returns are dropped, so a CR LF pair makes one paragraph break and not two.
        if (c != QLatin1Char('\r'))
            pending += c;
        ++i;
    }
    // Text after the last code is still pending here and would be lost without this.
    flush();
    return paragraphs;
}

// A piece placed on a line.
struct MTextPlaced
{
    // Points into the parsed paragraphs, which must stay alive and unchanged until the lines are
    // drawn.
    const MTextPiece* piece = nullptr;
    // A word with the spaces after it; empty for tabs and fractions, which are drawn from the
    // piece or not at all.
    OdString text;
    // Measured from the line's left end, before the shift for centred or right-aligned text.
    double x = 0.0;
    double width = 0.0;
};

struct MTextLine
{
    std::vector<MTextPlaced> placed;
    double width = 0.0;  // up to the end of its last text other than spaces
    double height = 0.0; // its tallest text
};
} // namespace

double OdDbMText::rotation() const
{
    return m_rotation;
}

// Works in stages: settle height and axes, parse the contents into paragraphs of pieces, break
// these into lines, stack the base lines, then draw piece by piece. Layout has to be finished
// before drawing, as the attachment shift needs the width of each line and the height of the whole
// block.
bool OdDbMText::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const OdString contents = boundedText(m_contents);
    if (contents.isEmpty())
        return true;
    const OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    const OdGiTextStyle baseStyle = drawStyleOf(db, m_style);
    double height = m_height;
    if (!(height > 0.0))
        height = baseStyle.textSize() > 0.0 ? baseStyle.textSize() : OdDbDraw::headerDouble(db, "TEXTSIZE", 2.5);
    const OdGeVector3d normal = OdDbDraw::usableNormal(m_normal);
    // The direction (group 11) when given, else the rotation in the plane.
    OdGeVector3d xAxis;
    const bool directionGiven = (m_present & 4) != 0;
    // Taking away the part along the normal leaves an axis in the text's plane. A direction
    // parallel to the normal leaves nothing, and the rotation is used below instead.
    if (directionGiven && odgeIsFinite(m_direction) && !m_direction.isZeroLength(0.0))
        xAxis = m_direction - normal * m_direction.dotProduct(normal);
    if (xAxis.isZeroLength(1e-12)) {
        // This rotation is used as radians, unlike that of single-line text, which is held in
        // degrees.
        const double angle = std::isfinite(m_rotation) ? m_rotation : 0.0;
        xAxis = OdGeMatrix3d::planeToWorld(normal) * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    }
    // The axis goes into the frame as it is, so any other length would stretch the text.
    xAxis.normalize();
    const double spacing = std::isfinite(m_spacingFactor) && m_spacingFactor > 0.0 ? m_spacingFactor : 1.0;
    if (!OdDbDraw::finite(m_location) || !std::isfinite(height) || !(height > 0.0) || !odgeIsFinite(xAxis)) {
        OdDbDraw::logOnce("multiline text with values that are not finite was skipped");
        return true;
    }

    MTextFormat base;
    base.height = height;
    base.widthFactor = baseStyle.xScale();
    base.oblique = baseStyle.obliquingAngle();
    const std::vector<MTextParagraph> paragraphs = parseMText(contents, base);
    // The style for a piece: the entity's style with the piece's format laid over it. Measuring
    // and drawing both go through here, so the widths used for breaking lines are those of the
    // drawn text.
    const auto styleOf = [&](const MTextFormat& f, double scale) {
        OdGiTextStyle style = baseStyle;
        style.setTextSize(f.height * scale);
        style.setXScale(f.widthFactor);
        style.setObliquingAngle(f.oblique);
        // A typeface goes before a font file, and whichever is chosen clears the other, so a font
        // left from the base style does not compete with it.
        if (!f.typeface.isEmpty()) {
            style.setTtfDescriptor(OdTtfDescriptor(f.typeface, f.bold, f.italic));
            style.setFileName(OdString());
        } else if (!f.fontFile.isEmpty()) {
            style.setTtfDescriptor(OdTtfDescriptor());
            style.setFileName(f.fontFile);
        }
        return style;
    };
    const auto measure = [&](const OdString& text, const MTextFormat& f, double scale) {
        OdGeExtents3d box;
        double advance = 0.0;
        odgiTextExtents(styleOf(f, scale), text.c_str(), int(text.size()), false, box, advance);
        return advance;
    };
    // Size of a fraction's halves relative to the text around it. Measuring and drawing must use
    // the same value, or the bar would not match the width of the halves.
    constexpr double kStackScale = 0.7;

    // Lines: each paragraph broken at the width (when there is one) between
    // words.
    const double wrap = std::isfinite(m_width) && m_width > 0.0 ? m_width : 0.0;
    std::vector<MTextLine> lines;
    for (const MTextParagraph& paragraph : paragraphs) {
        // Nothing has been pushed or changed yet, so returning here leaves nothing to undo.
        if (worldDraw->regenAbort())
            return true;
        lines.emplace_back();
        // This height stays for a paragraph without pieces, so an empty line takes up the height
        // in force where it began.
        lines.back().height = paragraph.height;
        double x = 0.0;
        // Whether the line holds something other than spaces and tabs. A line breaks only once it
        // does, so a word wider than the whole width gets a line to itself with no empty line
        // before it.
        bool lineHasText = false;
        const auto place = [&](const MTextPiece* piece, const OdString& text, double width, bool blank) {
            // The small allowance keeps rounding from wrapping text that fits exactly: at width
            // 100, a line up to 100.01 stays whole. Tabs are placed as blank and do not wrap.
            if (wrap > 0.0 && lineHasText && !blank && x + width > wrap * 1.0001) {
                lines.emplace_back();
                lines.back().height = piece->format.height;
                x = 0.0;
                lineHasText = false;
            }
            MTextLine& current = lines.back();
            current.placed.push_back({piece, text, x, width});
            current.height = lineHasText ? std::max(current.height, piece->format.height) : piece->format.height;
            x += width;
            if (!blank)
                current.width = x;
            lineHasText = lineHasText || !blank;
        };
        for (const MTextPiece& piece : paragraph.pieces) {
            if (piece.tab) {
                const double stop = 4.0 * piece.format.height;
                // Stops lie four text heights apart. At height 2.5 they are at 10, 20 and so on:
                // from 12 the tab goes to 20, and from exactly 10 it goes to 20 as well, so a tab
                // has some width even on a stop.
                const double next = (std::floor(x / stop) + 1.0) * stop;
                place(&piece, OdString(), next - x, true);
                continue;
            }
            if (piece.stacked) {
                // A fraction is as wide as its wider half and moves to the next line as a whole.
                const double w = std::max(measure(piece.top, piece.format, kStackScale),
                                          measure(piece.bottom, piece.format, kStackScale));
                place(&piece, OdString(), w, false);
                continue;
            }
            // Words with the spaces after them.
            const QString& text = piece.text;
            int start = 0;
            while (start < text.size()) {
                int end = start;
                // "one two  three" is cut into "one ", "two  " and "three". A blank part arises
                // when the piece itself begins with spaces.
                while (end < text.size() && text.at(end) != QLatin1Char(' '))
                    ++end;
                const bool blank = end == start;
                while (end < text.size() && text.at(end) == QLatin1Char(' '))
                    ++end;
                const OdString word = text.mid(start, end - start);
                const OdString visible = word.trimmed();
                const double all = measure(word, piece.format, 1.0);
                // Measured without the trailing spaces, so a word whose letters fit stays on the
                // line even if the spaces after it run past the width.
                if (!blank && wrap > 0.0 && lineHasText && x + measure(visible, piece.format, 1.0) > wrap * 1.0001) {
                    // Wraps: the word starts the next line.
                    lines.emplace_back();
                    lines.back().height = piece.format.height;
                    x = 0.0;
                    lineHasText = false;
                }
                MTextLine& line = lines.back();
                line.placed.push_back({&piece, word, x, all});
                line.height = lineHasText ? std::max(line.height, piece.format.height) : piece.format.height;
                // Trailing spaces are left out of the line's width, or centred and right-aligned
                // lines would sit too far left. The position below does move past them.
                if (!blank)
                    line.width = x + measure(visible, piece.format, 1.0);
                x += all;
                lineHasText = lineHasText || !blank;
                start = end;
            }
        }
    }

    // Base lines from the top: the first a line's height down, the others
    // 5/3 of their height (times the spacing factor) apart.
    std::vector<double> baselines(lines.size(), 0.0);
    double y = 0.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // With three lines of height 3 and a factor of 1, the base lines are at -3, -8 and -13,
        // and the total is 13.
        y -= i == 0 ? lines[i].height : lines[i].height * 5.0 / 3.0 * spacing;
        baselines[i] = y;
    }
    const double total = -y;
    const int attachment = m_attachment >= 1 && m_attachment <= 9 ? m_attachment : 1;
    // Attachments run row by row from the top left: 5 is column 1, row 1 (the middle) and 9 is
    // column 2, row 2 (bottom right). Values outside 1 to 9 were taken as top left.
    const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
    // The block hangs from 0 down to -total, so it is raised by half for the middle row. For the
    // bottom row it is raised by all of it, which puts the last base line at the location.
    const double shiftY = row == 0 ? 0.0 : row == 1 ? total / 2.0 : total;

    OdGiWorldGeometry& geometry = worldDraw->geometry();
    OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    const OdCmEntityColor colorBefore = traits.trueColor();
    OdGeMatrix3d frame;
    // The y axis is normal x xAxis, which makes the frame right-handed. Everything below is placed
    // in the plane at z 0, with the location as origin.
    frame.setCoordSystem(m_location, xAxis, normal.crossProduct(xAxis), normal);
    geometry.pushModelTransform(frame);
    // An abort ends the loop and does not return, so the transform is still popped and the colour
    // still put back.
    for (size_t i = 0; i < lines.size() && !worldDraw->regenAbort(); ++i) {
        const MTextLine& line = lines[i];
        // Each line is shifted by its own width, so lines of different lengths are centred or
        // right-aligned one by one.
        const double shiftX = column == 0 ? 0.0 : column == 1 ? -line.width / 2.0 : -line.width;
        const double baseline = baselines[i] + shiftY;
        for (const MTextPlaced& placed : line.placed) {
            const MTextPiece& piece = *placed.piece;
            if (piece.tab)
                continue;
            // Set for every drawn piece, as a piece without a colour would otherwise take that of
            // the piece before it.
            traits.setTrueColor(piece.format.hasColor ? piece.format.color : colorBefore);
            const double x = shiftX + placed.x;
            if (piece.stacked) {
                // At height 10 the halves are 7 high: the top starts 5 above the base line and the
                // bottom 3 below it, reaching up to about 4. The bar at 4.5 runs between them.
                const double h = piece.format.height;
                const OdGiTextStyle small = styleOf(piece.format, kStackScale);
                if (!piece.top.isEmpty())
                    emitText(geometry, OdGePoint3d(x, baseline + 0.5 * h, 0.0), OdGeVector3d::kXAxis, false, false,
                             piece.top, small);
                if (!piece.bottom.isEmpty())
                    emitText(geometry, OdGePoint3d(x, baseline - 0.3 * h, 0.0), OdGeVector3d::kXAxis, false, false,
                             piece.bottom, small);
                if (piece.stackKind == u'/') {
                    const OdGePoint3d bar[2] = {OdGePoint3d(x, baseline + 0.45 * h, 0.0),
                                                OdGePoint3d(x + placed.width, baseline + 0.45 * h, 0.0)};
                    geometry.polyline(2, bar);
                }
                continue;
            }
            OdString text = placed.text;
            // Under- and overlines through the engine's switches.
            if (piece.format.overline)
                text.prepend(QStringLiteral("%%o"));
            if (piece.format.underline)
                text.prepend(QStringLiteral("%%u"));
            emitText(geometry, OdGePoint3d(x, baseline, 0.0), OdGeVector3d::kXAxis, false, false, text,
                     styleOf(piece.format, 1.0));
        }
    }
    geometry.popModelTransform();
    traits.setTrueColor(colorBefore);
    return true;
}
