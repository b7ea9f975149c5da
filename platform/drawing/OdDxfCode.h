#pragma once

// The kind of value that a group code carries, for DXF group codes and for the
// result-buffer type codes of requests (5001 real, 5005 string, ...).
//
// _getType tells the codes apart as finely as the library does (numbered as
// below, which callers rely on); getType gives the kind of value stored, with
// the names, the angle and the kinds of ids folded into String, Double and
// ObjectId.

class OdDxfCode
{
public:
    enum Type {
        Unknown = 0,
        Name = 1,
        String = 2,
        Bool = 3,
        Integer8 = 4,
        Integer16 = 5,
        Integer32 = 6,
        Double = 7,
        Angle = 8,
        Point = 9,
        BinaryChunk = 10,
        LayerName = 11,
        Handle = 12,
        ObjectId = 13,
        SoftPointerId = 14,
        HardPointerId = 15,
        SoftOwnershipId = 16,
        HardOwnershipId = 17,
        Integer64 = 18
    };

    static Type _getType(int code);
    static Type getType(int code);
};
