#pragma once

// Reads the group-code/value pairs of a DXF file held in memory and turns
// them into typed groups. This is the layer under the database's DXF
// reading: it knows the value kind of each code, the text encoding and the
// line structure, and nothing about sections or objects.
//
// Binary DXF is read too, in both of its forms: group codes of one byte (255
// and two more bytes for larger codes), as Release 12 and older write them,
// and group codes of two bytes. There a group's "line" is the byte offset of
// its group code in the file, and faults name that offset.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class OdDxfStringPool;

// A fault in the file, at a line (ASCII) or a byte offset (binary). what()
// reads "line N: message" or "offset N: message".
class OdDxfSyntaxError : public std::runtime_error
{
public:
    OdDxfSyntaxError(int64_t line, const QString& message, bool atOffset = false);

    // The line, or the byte offset when isOffset().
    int64_t line() const { return m_line; }
    bool isOffset() const { return m_atOffset; }
    // The message without the position.
    const QString& message() const { return m_message; }

    // "line N" or "offset N".
    static QString positionText(int64_t at, bool atOffset);

private:
    int64_t m_line;
    QString m_message;
    bool m_atOffset;
};

class OdDxfTokenReader
{
public:
    // Reads data, which the reader shares. DWG content is refused here with
    // an OdDxfSyntaxError that says what the file is; so is a binary DXF
    // whose sentinel is cut off.
    explicit OdDxfTokenReader(QByteArray data);
    // Reads memory the caller keeps alive and unchanged (a mapped file).
    OdDxfTokenReader(const char* data, std::size_t size);
    ~OdDxfTokenReader();
    OdDxfTokenReader(const OdDxfTokenReader&) = delete;
    OdDxfTokenReader& operator=(const OdDxfTokenReader&) = delete;

    // Strings are read as UTF-8 until the header reader knows better.
    void setTextCodec(const OdDxfTextCodec& codec) { m_codec = codec; }
    // Shorthand for the codec of a file with that $ACADVER and $DWGCODEPAGE.
    void setTextEncoding(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage);
    const OdDxfTextCodec& textCodec() const { return m_codec; }

    // When set, string values keep \U+XXXX escapes as written.
    void setKeepRawStrings(bool keep) { m_keepRaw = keep; }
    bool keepsRawStrings() const { return m_keepRaw; }

    // Names that recur (codes 0, 2, 3, 6, 7, 8, 9, 100, 102, 410, 1001, 1002)
    // are shared through this pool; the reader makes one of its own when none
    // is given.
    void setStringPool(std::shared_ptr<OdDxfStringPool> pool);
    const std::shared_ptr<OdDxfStringPool>& stringPool() const { return m_pool; }

    // The next group, with X/Y[/Z] runs merged into one point group. The
    // 0/EOF group is returned like any other; after it the answer is false.
    // Throws OdDxfSyntaxError on a fault, and when the data ends without EOF.
    bool next(OdDxfGroup& group);
    // The group next() would return, or null after EOF.
    const OdDxfGroup* peek();
    // Makes group the one next() returns. Only one group can wait; a second
    // push before it is taken is a programming error (std::logic_error).
    void pushBack(OdDxfGroup group);

    // One object: the group next() would return (normally its 0 group) and all
    // groups up to, not including, the next 0 group. False after EOF.
    bool readObject(std::vector<OdDxfGroup>& groups);

    // The line of the code of the group last returned (1-based); in a binary
    // file, the byte offset of its code.
    int64_t line() const { return m_lastLine; }
    // How many bytes of the data are read.
    std::size_t offset() const { return std::size_t(m_cursor.pos - m_begin); }
    // True for a binary DXF file.
    bool isBinary() const { return m_binaryCodes != BinaryCodes::None; }
    // True once the 0/EOF group has been read.
    bool atEof() const { return m_sawEof && !m_hasPending; }

    // Where the object readObject would read next begins: the byte offset of
    // its first group's code line, and the lines before it. Valid after a
    // readObject of an ASCII file that answered true and threw nothing.
    std::size_t nextObjectOffset() const { return std::size_t(m_pendingStart - m_begin); }
    int64_t linesBeforeNextObject() const { return int64_t(m_pending.line()) - 1; }
    // Reads on from offset, the start of a code line with lines before it,
    // as if everything before had been read (ASCII files only). What was
    // waiting is dropped.
    void restartAt(std::size_t offset, int64_t lines);
    // The lines read so far, and whether no group read waits to be taken.
    int64_t linesRead() const { return m_cursor.line; }
    bool isBetweenGroups() const { return !m_hasPending && !m_hasAhead; }

    // A value line as bytes, for callers that look at text without the value
    // kinds (the line has no line terminator). In a binary file numbers and
    // byte chunks are given as the text an ASCII file would hold.
    struct RawPair
    {
        int code = 0;
        std::string_view value;
        int64_t line = 0;  // line of the code
        const char* start = nullptr;  // where the code line begins (ASCII)
    };
    // The next pair without typing; cannot be mixed with a waiting group.
    bool nextRaw(RawPair& pair);

private:
    struct Cursor
    {
        const char* pos;
        int64_t line;
    };
    // How a binary file writes its group codes.
    enum class BinaryCodes : uint8_t { None, OneByte, TwoBytes };

    void init();
    void checkRange(int code, OdDxfGroup::Kind kind, int64_t value, int64_t at) const;

    // Binary DXF (OdDxfTokenReaderBinary.cpp).
    void initBinary(std::size_t firstGroup);
    bool readBinaryCode(int& code, int64_t& at, bool lookingAhead);
    // Reads one group and returns the offset of its code.
    int64_t readBinaryGroup(OdDxfGroup& group);
    void readBinaryRaw(RawPair& pair);
    const char* takeBinary(std::size_t size, int code, int64_t at, const char* what);
    std::string_view takeBinaryText(int code, int64_t at);
    bool takeLine(std::string_view& text);
    // A code line as files write it (blanks, up to five digits), taken; false,
    // taking nothing, for any other line.
    bool takeQuickCode(int32_t& code);
    // The code of the next line, whatever it holds; a line that is no code
    // is a fault. kNoCode at the end of the data when lookingAhead.
    static constexpr int32_t kNoCode = std::numeric_limits<int32_t>::min();
    int32_t takeCode(bool lookingAhead);
    bool readPair(RawPair& pair, bool lookingAhead);
    void makeGroup(const RawPair& pair, OdDxfGroup& group);
    void mergePoint(const RawPair& xPair, OdDxfGroup& group);
    QString makeString(int code, std::string_view bytes);

    [[noreturn]] void fail(int64_t line, const QString& message) const;
    [[noreturn]] void failValue(const RawPair& pair, const char* kindName) const;

    QByteArray m_owned;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    Cursor m_cursor{nullptr, 0};

    OdDxfTextCodec m_codec;
    std::shared_ptr<OdDxfStringPool> m_pool;
    bool m_keepRaw = false;
    BinaryCodes m_binaryCodes = BinaryCodes::None;
    std::string m_rawText;  // a binary value as nextRaw gives it

    // A pair read after a coordinate that turned out not to continue it.
    RawPair m_ahead;
    bool m_hasAhead = false;
    OdDxfGroup m_pending;
    const char* m_pendingStart = nullptr;  // of a 0 group readObject left waiting
    bool m_hasPending = false;
    bool m_sawEof = false;
    int64_t m_lastLine = 0;
};
