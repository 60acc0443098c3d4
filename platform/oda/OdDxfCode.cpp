/*
 * Maps a group code or result-buffer type code to the class of its value. A switch takes the
 * result-buffer codes first, then a chain of tests sorts the codes from 0 to 1071. The first match
 * wins, so the order of the tests is part of the mapping. Codes that no test claims give Unknown,
 * and no state is kept between calls.
 */
#include "OdDxfCode.h"

namespace OdDxfCode {

Type _getType(int code)
{
    // Result-buffer codes of the ADS scheme.
    switch (code) {
    case kRtReal: return Double;
    case kRtPoint2d: case kRt3dPoint: return Point;
    case kRtShort: case kRtOrient: return Integer16;
    case kRtAngle: return Angle;
    case kRtString: return String;
    case kRtEntName: case kRtPickSet: return Name;
    case kRtLong: return Integer32;
    case kRtInt64: return Integer64;
    default: break;
    }
    if (code < 0 || code > 1071)
        return Unknown;
    // Codes 5 and 8 must be caught before the test up to 9, which would make them String.
    if (code == 5 || code == 105 || code == 1005)
        return Handle;
    if (code == 8)
        return LayerName;
    if (code <= 9) return String;
    // Code 10 gives Point, while 20 and 30 fall to the next test and give Double.
    if (code <= 17) return Point;
    if (code <= 39) return Double;
    // Tested before the range up to 59, which would otherwise take 50 to 58 as Double; 40 to 49
    // and 59 still reach it.
    if (code >= 50 && code <= 58) return Angle;
    if (code <= 59) return Double;
    if (code <= 79) return Integer16;
    // From here on the ranges leave gaps: 85, for one, matches nothing and ends as Unknown.
    if (code >= 90 && code <= 99) return Integer32;
    if (code == 100 || code == 101 || code == 102) return String;
    if (code >= 110 && code <= 112) return Point;
    if (code >= 113 && code <= 149) return Double;
    if (code >= 160 && code <= 169) return Integer64;
    if (code >= 170 && code <= 179) return Integer16;
    if (code == 210) return Point;
    if (code >= 211 && code <= 239) return Double;
    if (code >= 270 && code <= 279) return Integer16;
    if (code >= 280 && code <= 289) return Integer8;
    if (code >= 290 && code <= 299) return Bool;
    if (code >= 300 && code <= 309) return String;
    if (code >= 310 && code <= 319) return BinaryChunk;
    if (code >= 320 && code <= 329) return Handle;
    if (code >= 330 && code <= 339) return SoftPointerId;
    if (code >= 340 && code <= 349) return HardPointerId;
    if (code >= 350 && code <= 359) return SoftOwnershipId;
    if (code >= 360 && code <= 369) return HardOwnershipId;
    if (code >= 370 && code <= 389) return Integer16;
    if (code >= 390 && code <= 399) return HardPointerId;
    if (code >= 400 && code <= 409) return Integer16;
    if (code >= 410 && code <= 419) return String;
    if (code >= 420 && code <= 429) return Integer32;
    if (code >= 430 && code <= 439) return String;
    if (code >= 440 && code <= 459) return Integer32;
    if (code >= 460 && code <= 469) return Double;
    if (code >= 470 && code <= 479) return String;
    if (code >= 480 && code <= 481) return Handle;
    if (code == 999) return String;
    if (code >= 1000 && code <= 1003) return String;
    if (code == 1004) return BinaryChunk;
    if (code >= 1006 && code <= 1009) return String;
    if (code >= 1010 && code <= 1013) return Point;
    if (code >= 1014 && code <= 1059) return Double;
    if (code >= 1060 && code <= 1070) return Integer16;
    if (code == 1071) return Integer32;
    return Unknown;
}

} // namespace OdDxfCode
