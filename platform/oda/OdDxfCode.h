#pragma once
// Value class of a DXF group code or result-buffer type code.
namespace OdDxfCode {
enum Type
{
    Unknown = 0,
    Name,
    String,
    Bool,
    Integer8,
    Integer16,
    Integer32,
    Double,
    Angle,
    Point,
    BinaryChunk,
    LayerName,
    Handle,
    ObjectId,
    SoftPointerId,
    HardPointerId,
    SoftOwnershipId,
    HardOwnershipId,
    Integer64,
};

Type _getType(int code);
} // namespace OdDxfCode

// Type codes of result buffers (the ADS scheme).
enum OdResBufType : int
{
    kRtNone = 5000,
    kRtReal = 5001,
    kRtPoint2d = 5002,
    kRtShort = 5003,
    kRtAngle = 5004,
    kRtString = 5005,
    kRtEntName = 5006,
    kRtPickSet = 5007,
    kRtOrient = 5008,
    kRt3dPoint = 5009,
    kRtLong = 5010,
    kRtVoid = 5014,
    kRtListBegin = 5016,
    kRtListEnd = 5017,
    kRtDottedPair = 5018,
    kRtNil = 5019,
    kRtT = 5021,
    kRtInt64 = 5031,
    kRtNorm = 5100,
    kRtError = -5001,
    kRtCancel = -5002,
    kRtKeyword = -5005,
    kDxfText = 1000,
    kDxfBool = 290,
    kDxfInt64 = 160,
    kDxfBinaryChunk = 310,
};
