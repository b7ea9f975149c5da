#pragma once

// One group of a DXF file: a group code and its typed value. The database keeps
// every object as a list of these, so the group is kept small (32 bytes) and
// carries exactly what is needed to write the value back unchanged.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

class OdDxfGroup
{
public:
    enum class Kind : uint8_t {
        None,    // no value (a default-made group)
        String,  // text, kept verbatim; also every code whose kind is not known
        Bool,    // 0 or 1 in the file; the number written is kept
        Int8,
        Int16,
        Int32,
        Int64,
        Double,
        Handle,  // hexadecimal in the file
        Binary,  // hexadecimal byte chunk in the file
        Point    // an X/Y[/Z] run of codes merged into one group
    };

    // The kind of value a group code carries in a DXF file. Codes outside the
    // known ranges are text, so that their values survive unchanged.
    static Kind kindForCode(int code);

    // True when the code is the X of a coordinate run whose Y is code + 10
    // and whose optional Z is code + 20.
    static bool isPointCode(int code)
    {
        return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210
            || (code >= 1010 && code <= 1013);
    }

    OdDxfGroup() noexcept {}
    ~OdDxfGroup() { destroy(); }
    OdDxfGroup(const OdDxfGroup& other) { copyFrom(other); }
    OdDxfGroup(OdDxfGroup&& other) noexcept { moveFrom(other); }
    OdDxfGroup& operator=(const OdDxfGroup& other)
    {
        if (this != &other) {
            destroy();
            copyFrom(other);
        }
        return *this;
    }
    OdDxfGroup& operator=(OdDxfGroup&& other) noexcept
    {
        if (this != &other) {
            destroy();
            moveFrom(other);
        }
        return *this;
    }

    static OdDxfGroup fromString(int code, QString text)
    {
        OdDxfGroup g(code, Kind::String);
        new (&g.m_v.text) QString(std::move(text));
        return g;
    }
    static OdDxfGroup fromBool(int code, bool value) { return fromInteger(code, Kind::Bool, value ? 1 : 0); }
    static OdDxfGroup fromInt8(int code, int8_t value) { return fromInteger(code, Kind::Int8, value); }
    static OdDxfGroup fromInt16(int code, int16_t value) { return fromInteger(code, Kind::Int16, value); }
    static OdDxfGroup fromInt32(int code, int32_t value) { return fromInteger(code, Kind::Int32, value); }
    static OdDxfGroup fromInt64(int code, int64_t value) { return fromInteger(code, Kind::Int64, value); }
    // Any integer kind (Bool, Int8 ... Int64) with the number as it stands.
    static OdDxfGroup fromInteger(int code, Kind kind, int64_t value)
    {
        OdDxfGroup g(code, kind);
        g.m_v.integer = value;
        return g;
    }
    static OdDxfGroup fromDouble(int code, double value)
    {
        OdDxfGroup g(code, Kind::Double);
        g.m_v.real = value;
        return g;
    }
    static OdDxfGroup fromHandle(int code, uint64_t handle)
    {
        OdDxfGroup g(code, Kind::Handle);
        g.m_v.handle = handle;
        return g;
    }
    static OdDxfGroup fromBinary(int code, QByteArray bytes)
    {
        OdDxfGroup g(code, Kind::Binary);
        new (&g.m_v.bytes) QByteArray(std::move(bytes));
        return g;
    }
    // A point whose Z is written (codes code, code + 10, code + 20).
    static OdDxfGroup fromPoint(int code, double x, double y, double z)
    {
        OdDxfGroup g(code, Kind::Point);
        g.m_v.point[0] = x;
        g.m_v.point[1] = y;
        g.m_v.point[2] = z;
        g.m_flags = kHasZ;
        return g;
    }
    // A point written without Z (codes code and code + 10), as in lightweight
    // polyline vertices.
    static OdDxfGroup fromPoint2d(int code, double x, double y)
    {
        OdDxfGroup g(code, Kind::Point);
        g.m_v.point[0] = x;
        g.m_v.point[1] = y;
        g.m_v.point[2] = 0.0;
        return g;
    }

    int code() const { return m_code; }
    Kind kind() const { return m_kind; }
    bool isInteger() const { return m_kind >= Kind::Bool && m_kind <= Kind::Int64; }

    // The line of the file where the group's code stood (0 for a group made in code).
    uint32_t line() const { return m_line; }
    void setLine(uint32_t line) { m_line = line; }

    // Each accessor answers a neutral value when the group holds another kind.
    const QString& toString() const { return m_kind == Kind::String ? m_v.text : emptyString(); }
    bool toBool() const { return isInteger() && m_v.integer != 0; }
    int64_t toInt() const { return isInteger() ? m_v.integer : 0; }
    double toDouble() const
    {
        if (m_kind == Kind::Double)
            return m_v.real;
        return isInteger() ? double(m_v.integer) : 0.0;
    }
    uint64_t toHandle() const { return m_kind == Kind::Handle ? m_v.handle : 0; }
    const QByteArray& toBinary() const { return m_kind == Kind::Binary ? m_v.bytes : emptyBytes(); }
    double x() const { return m_kind == Kind::Point ? m_v.point[0] : 0.0; }
    double y() const { return m_kind == Kind::Point ? m_v.point[1] : 0.0; }
    double z() const { return m_kind == Kind::Point ? m_v.point[2] : 0.0; }
    bool hasZ() const { return (m_flags & kHasZ) != 0; }

    // Same code, kind and value. Doubles compare by their bits, so -0.0 and
    // 0.0 differ and a NaN equals itself: this is "reads back the same".
    bool operator==(const OdDxfGroup& other) const
    {
        if (m_code != other.m_code || m_kind != other.m_kind || m_flags != other.m_flags)
            return false;
        switch (m_kind) {
        case Kind::None:
            return true;
        case Kind::String:
            return m_v.text == other.m_v.text;
        case Kind::Binary:
            return m_v.bytes == other.m_v.bytes;
        case Kind::Double:
            return std::memcmp(&m_v.real, &other.m_v.real, sizeof(double)) == 0;
        case Kind::Point:
            return std::memcmp(m_v.point, other.m_v.point, (hasZ() ? 3 : 2) * sizeof(double)) == 0;
        default:
            return m_v.integer == other.m_v.integer;
        }
    }
    bool operator!=(const OdDxfGroup& other) const { return !(*this == other); }

private:
    enum : uint8_t { kHasZ = 1 };

    OdDxfGroup(int code, Kind kind) noexcept : m_code(int16_t(code)), m_kind(kind) {}

    static const QString& emptyString();
    static const QByteArray& emptyBytes();

    void destroy() noexcept
    {
        if (m_kind == Kind::String)
            m_v.text.~QString();
        else if (m_kind == Kind::Binary)
            m_v.bytes.~QByteArray();
        m_kind = Kind::None;
    }
    void copyFrom(const OdDxfGroup& other)
    {
        copyHeader(other);
        if (other.m_kind == Kind::String)
            new (&m_v.text) QString(other.m_v.text);
        else if (other.m_kind == Kind::Binary)
            new (&m_v.bytes) QByteArray(other.m_v.bytes);
        else
            std::memcpy(m_v.point, other.m_v.point, sizeof(m_v.point));
    }
    void moveFrom(OdDxfGroup& other) noexcept
    {
        copyHeader(other);
        if (other.m_kind == Kind::String)
            new (&m_v.text) QString(std::move(other.m_v.text));
        else if (other.m_kind == Kind::Binary)
            new (&m_v.bytes) QByteArray(std::move(other.m_v.bytes));
        else
            std::memcpy(m_v.point, other.m_v.point, sizeof(m_v.point));
    }
    void copyHeader(const OdDxfGroup& other) noexcept
    {
        m_code = other.m_code;
        m_kind = other.m_kind;
        m_flags = other.m_flags;
        m_line = other.m_line;
    }

    int16_t m_code = 0;
    Kind m_kind = Kind::None;
    uint8_t m_flags = 0;
    uint32_t m_line = 0;
    union Value {
        Value() noexcept : point{0.0, 0.0, 0.0} {}
        ~Value() {}
        int64_t integer;
        uint64_t handle;
        double real;
        double point[3];
        QString text;
        QByteArray bytes;
    } m_v;
};

static_assert(sizeof(OdDxfGroup) <= 32, "a group should stay within 32 bytes");
