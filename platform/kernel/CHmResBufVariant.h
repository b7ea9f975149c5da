#pragma once

// A typed value held in a result buffer: system-variable accessors, settings
// and undo records use it to move values of many types through one form.
//
// Each typed constructor gives the buffer a fixed type code:
//   bool              5003 (16-bit integer code, holding a bool)
//   signed 8-bit       280
//   16-bit            5003          32-bit, unsigned 32-bit   5010
//   64-bit             160          real                      5001
//   string            5005          code page  5005 (its name, "ANSI_1252")
//   2-D point         5002          3-D point, 3-D vector     5009
//   object id         5006          handle                       5
//   bytes              310          enumerations  5003 (5010 beyond 16 bits)
// The conversions accept any buffer whose value converts (numbers among
// themselves, points among themselves) and raise OdError(eInvalidResBuf)
// otherwise. Write and Read put the type code and the value through a DWG
// filer; Read of what Write wrote restores both exactly.

#include "drawing/OdArray.h"
#include "drawing/OdCodePage.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdString.h"
#include "kernel/CHmString.h"

#include <type_traits>

class CHmDatabase;
class OdDbDwgFiler;

class CHmResBufVariant
{
public:
    // No value (5000).
    CHmResBufVariant();
    CHmResBufVariant(bool value);
    CHmResBufVariant(signed char value);
    CHmResBufVariant(OdInt16 value);
    CHmResBufVariant(OdInt32 value);
    CHmResBufVariant(OdUInt32 value);
    CHmResBufVariant(OdInt64 value);
    CHmResBufVariant(double value);
    CHmResBufVariant(const OdString& value);
    CHmResBufVariant(const CHmString& value);
    CHmResBufVariant(const char* utf8);
    CHmResBufVariant(const OdChar* value);
    CHmResBufVariant(const OdGePoint2d& value);
    CHmResBufVariant(const OdGePoint3d& value);
    CHmResBufVariant(const OdGeVector3d& value);
    CHmResBufVariant(const OdDbObjectId& value);
    CHmResBufVariant(const OdDbHandle& value);
    CHmResBufVariant(const OdBinaryData& value);
    CHmResBufVariant(OdCodePageId value);
    // The drawing library's other enumerations (lineweight, proxy display).
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    CHmResBufVariant(E value) : m_buffer(EnumBuffer(static_cast<OdInt64>(value)))
    {
    }
    // Any other pointer would silently become a bool.
    CHmResBufVariant(const void*) = delete;

    // Wraps the buffer (a reference is kept; only its first link counts). The
    // database is the drawing in which values that name objects are meant.
    CHmResBufVariant(const OdResBuf* buffer, CHmDatabase* database = nullptr);

    // A new buffer with the type code and value, unlinked.
    OdResBufPtr GetResBuf() const;
    int GetResType() const;
    CHmDatabase* GetDatabase() const { return m_database; }
    bool IsNone() const;

    bool GetBool() const;
    signed char GetInt8() const;
    OdInt16 GetInt16() const;
    OdInt32 GetInt32() const;
    OdUInt32 GetUInt32() const;
    OdInt64 GetInt64() const;
    double GetDouble() const;
    OdString GetString() const;
    OdGePoint2d GetPoint2d() const;
    OdGePoint3d GetPoint3d() const;
    OdGeVector3d GetVector3d() const;
    OdDbObjectId GetObjectId() const;
    OdDbHandle GetHandle() const;
    OdBinaryData GetBinaryData() const;
    // From a code page's name, or from its number.
    OdCodePageId GetCodePage() const;

    operator bool() const { return GetBool(); }
    operator signed char() const { return GetInt8(); }
    operator OdInt16() const { return GetInt16(); }
    operator OdInt32() const { return GetInt32(); }
    operator OdUInt32() const { return GetUInt32(); }
    operator OdInt64() const { return GetInt64(); }
    operator double() const { return GetDouble(); }
    operator OdString() const { return GetString(); }
    operator OdGePoint2d() const { return GetPoint2d(); }
    operator OdGePoint3d() const { return GetPoint3d(); }
    operator OdGeVector3d() const { return GetVector3d(); }
    operator OdDbObjectId() const { return GetObjectId(); }
    operator OdDbHandle() const { return GetHandle(); }
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    operator E() const
    {
        if constexpr (std::is_same_v<E, OdCodePageId>)
            return GetCodePage();
        else
            return static_cast<E>(GetInt32());
    }

    // Type code, kind of value and value into the filer. A value that cannot
    // be written (a selection set) is written as no value and gives false.
    bool Write(OdDbDwgFiler* filer) const;
    // Replaces the value with the next one in the filer. False, with the
    // variant left as it was, when the data is not a written variant; errors
    // of the filer itself (the end of its data) pass through.
    bool Read(OdDbDwgFiler* filer);

private:
    static OdResBufPtr EnumBuffer(OdInt64 value);

    OdResBufPtr m_buffer;
    CHmDatabase* m_database = nullptr;
};
