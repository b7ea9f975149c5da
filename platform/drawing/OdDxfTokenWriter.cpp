#include "drawing/OdDxfTokenWriter.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype kFlushAt = 1 << 20;
const char kHexDigits[] = "0123456789ABCDEF";

} // namespace

OdDxfTokenWriter::OdDxfTokenWriter()
{
    m_buffer.reserve(64 * 1024);
}

OdDxfTokenWriter::OdDxfTokenWriter(QIODevice* device) : m_device(device)
{
    m_buffer.reserve(kFlushAt + 64 * 1024);
}

OdDxfTokenWriter::~OdDxfTokenWriter()
{
    if (m_device)
        flush();
}

void OdDxfTokenWriter::setTextEncoding(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage)
{
    m_codec = OdDxfTextCodec::forFile(dxfVersionName, dwgCodePage);
}

void OdDxfTokenWriter::setLineEnding(LineEnding ending)
{
    m_eol = ending == LineEnding::CrLf ? "\r\n" : "\n";
    m_eolSize = std::strlen(m_eol);
}

void OdDxfTokenWriter::setPrecision(int digits)
{
    m_precision = std::clamp(digits, 1, 16);
}

std::size_t OdDxfTokenWriter::formatDouble(double value, int precision, char* buffer)
{
    char* const end = buffer + 32;
    if (precision < 16 || !std::isfinite(value)) {
        const std::to_chars_result result = std::to_chars(buffer, end, value, std::chars_format::general, precision);
        std::size_t length = std::size_t(result.ptr - buffer);
        // Integral values keep a decimal point, so the text still reads as a real.
        if (std::find_if(buffer, result.ptr, [](char c) { return c == '.' || c == 'e' || c == 'n'; }) == result.ptr) {
            buffer[length++] = '.';
            buffer[length++] = '0';
        }
        return length;
    }

    // The shortest digits that read back exactly, laid out in fixed notation
    // unless the exponent is far from zero (as 100000.0, 0.0001, 1e-05, 1e+16).
    char digits[32];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::scientific);
    const char* p = digits;
    char* out = buffer;
    if (*p == '-')
        *out++ = *p++;
    char mantissa[24];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            mantissa[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    if (exponent < -4 || exponent >= 16) {
        const std::size_t length = std::size_t(result.ptr - digits);
        std::memcpy(buffer, digits, length);
        return length;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, mantissa, std::size_t(count));
        out += count;
    } else {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? mantissa[i] : '0';
        *out++ = '.';
        if (count > exponent + 1) {
            std::memcpy(out, mantissa + exponent + 1, std::size_t(count - exponent - 1));
            out += count - exponent - 1;
        } else {
            *out++ = '0';
        }
    }
    return std::size_t(out - buffer);
}

void OdDxfTokenWriter::putCode(int code)
{
    char text[16];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), code);
    const std::size_t length = std::size_t(result.ptr - text);
    if (length < 3)
        m_buffer.append(qsizetype(3 - length), ' ');
    m_buffer.append(text, qsizetype(length));
    putEol();
}

void OdDxfTokenWriter::putInteger(int64_t value)
{
    char text[24];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    m_buffer.append(text, qsizetype(result.ptr - text));
    putEol();
}

void OdDxfTokenWriter::putDouble(double value)
{
    char text[32];
    m_buffer.append(text, qsizetype(formatDouble(value, m_precision, text)));
    putEol();
}

std::size_t OdDxfTokenWriter::formatHex(uint64_t value, char* buffer)
{
    char* p = buffer + 16;
    do {
        *--p = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::size_t(buffer + 16 - p);
}

void OdDxfTokenWriter::write(const OdDxfGroup& group)
{
    const int code = group.code();
    switch (group.kind()) {
    case OdDxfGroup::Kind::None:
        writeRaw(code, std::string_view());
        break;
    case OdDxfGroup::Kind::String:
        writeString(code, group.toString());
        break;
    case OdDxfGroup::Kind::Bool:
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
    case OdDxfGroup::Kind::Int32:
    case OdDxfGroup::Kind::Int64:
        writeInt(code, group.toInt());
        break;
    case OdDxfGroup::Kind::Double:
        writeDouble(code, group.toDouble());
        break;
    case OdDxfGroup::Kind::Handle:
        writeHandle(code, group.toHandle());
        break;
    case OdDxfGroup::Kind::Binary:
        writeBinary(code, group.toBinary());
        break;
    case OdDxfGroup::Kind::Point:
        if (group.hasZ())
            writePoint(code, group.x(), group.y(), group.z());
        else
            writePoint2d(code, group.x(), group.y());
        break;
    }
}

void OdDxfTokenWriter::writeString(int code, QStringView text)
{
    if (isBinary()) {
        putBinaryText(code, text);
        return;
    }
    putCode(code);
    if (m_keepRaw)
        m_codec.encodeRaw(text, m_buffer);
    else
        m_codec.encode(text, m_buffer);
    putEol();
    maybeFlush();
}

void OdDxfTokenWriter::writeBool(int code, bool value)
{
    writeInt(code, value ? 1 : 0);
}

void OdDxfTokenWriter::writeInt(int code, int64_t value)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Integer, value, 0.0, QByteArrayView()});
        maybeFlush();
        return;
    }
    putCode(code);
    putInteger(value);
    maybeFlush();
}

void OdDxfTokenWriter::writeDouble(int code, double value)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Real, 0, value, QByteArrayView()});
        maybeFlush();
        return;
    }
    putCode(code);
    putDouble(value);
    maybeFlush();
}

void OdDxfTokenWriter::writeHandle(int code, uint64_t handle)
{
    char text[16];
    const std::size_t length = formatHex(handle, text);
    const char* digits = text + sizeof(text) - length;
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Text, 0, 0.0, QByteArrayView(digits, qsizetype(length))});
    } else {
        putCode(code);
        m_buffer.append(digits, qsizetype(length));
        putEol();
    }
    maybeFlush();
}

void OdDxfTokenWriter::writeBinary(int code, QByteArrayView bytes)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Bytes, 0, 0.0, bytes});
        maybeFlush();
        return;
    }
    putCode(code);
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + 2 * bytes.size());
    char* to = m_buffer.data() + at;
    for (const char b : bytes) {
        const unsigned char c = static_cast<unsigned char>(b);
        *to++ = kHexDigits[c >> 4];
        *to++ = kHexDigits[c & 0xF];
    }
    putEol();
    maybeFlush();
}

void OdDxfTokenWriter::writePoint(int code, double x, double y, double z)
{
    if (isBinary()) {
        writeDouble(code, x);
        writeDouble(code + 10, y);
        writeDouble(code + 20, z);
        return;
    }
    putCode(code);
    putDouble(x);
    putCode(code + 10);
    putDouble(y);
    putCode(code + 20);
    putDouble(z);
    maybeFlush();
}

void OdDxfTokenWriter::writePoint2d(int code, double x, double y)
{
    if (isBinary()) {
        writeDouble(code, x);
        writeDouble(code + 10, y);
        return;
    }
    putCode(code);
    putDouble(x);
    putCode(code + 10);
    putDouble(y);
    maybeFlush();
}

void OdDxfTokenWriter::writeRaw(int code, std::string_view bytes)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Text, 0, 0.0,
                                    QByteArrayView(bytes.data(), qsizetype(bytes.size()))});
        maybeFlush();
        return;
    }
    putCode(code);
    m_buffer.append(bytes.data(), qsizetype(bytes.size()));
    putEol();
    maybeFlush();
}

void OdDxfTokenWriter::maybeFlush()
{
    if (m_device && m_buffer.size() >= kFlushAt)
        flush();
}

bool OdDxfTokenWriter::flush()
{
    if (!m_device || m_buffer.isEmpty())
        return !m_failed;
    if (!m_failed) {
        const qint64 written = m_device->write(m_buffer.constData(), m_buffer.size());
        if (written != m_buffer.size()) {
            m_failed = true;
            m_error = m_device->errorString();
        }
    }
    if (!m_failed)
        m_flushed += int64_t(m_buffer.size());
    m_buffer.resize(0);  // keeps the capacity
    return !m_failed;
}

void OdDxfTokenWriter::dropPending()
{
    m_flushed += int64_t(m_buffer.size());
    m_buffer.resize(0);  // keeps the capacity
}

QByteArray OdDxfTokenWriter::takeData()
{
    m_flushed += int64_t(m_buffer.size());
    return std::exchange(m_buffer, QByteArray());
}
