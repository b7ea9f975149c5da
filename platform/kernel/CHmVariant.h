#pragma once

// The kernel's variant: the value of one property as the properties palette,
// the property library and the action recorder pass it around. The numbers of
// the first types are fixed because callers switch on them (0 empty, 2 real,
// 3 string, 4 integer, 5 colour, 6 collection; 1 is the object identifier,
// which has no editor and no text form); the rest follow.

#include "drawing/OdGe.h"
#include "kernel/CHmString.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class CHmVariant;
class CHmVariantCollectionElement;

// One choice of a collection: a key (often the choice's index or code) and the
// value the property takes when the choice is made.
class CHmVariantCollectionElement
{
public:
    CHmVariantCollectionElement();
    CHmVariantCollectionElement(const CHmVariant& key, const CHmVariant& value);
    CHmVariantCollectionElement(const CHmVariantCollectionElement& other);
    CHmVariantCollectionElement& operator=(const CHmVariantCollectionElement& other);
    CHmVariantCollectionElement(CHmVariantCollectionElement&&) noexcept;
    CHmVariantCollectionElement& operator=(CHmVariantCollectionElement&&) noexcept;
    ~CHmVariantCollectionElement();

    const CHmVariant& GetKey() const { return *m_key; }
    const CHmVariant& GetValue() const { return *m_value; }
    void SetKey(const CHmVariant& key);
    void SetValue(const CHmVariant& value);

    bool operator==(const CHmVariantCollectionElement& other) const;
    bool operator!=(const CHmVariantCollectionElement& other) const { return !(*this == other); }

private:
    std::unique_ptr<CHmVariant> m_key;
    std::unique_ptr<CHmVariant> m_value;
};

// The choices of a property with a fixed list; the palette reads and writes
// the fields directly. The current index may be -1 or out of range.
struct CHmVariantCollection
{
    std::vector<CHmVariantCollectionElement> elements;
    int currentIndex = -1;
    bool allowFreeText = false;

    bool operator==(const CHmVariantCollection& other) const
    {
        return currentIndex == other.currentIndex && allowFreeText == other.allowFreeText
            && elements == other.elements;
    }
    bool operator!=(const CHmVariantCollection& other) const { return !(*this == other); }
};

class CHmVariant
{
public:
    enum Type
    {
        kEmpty = 0,
        kObjectId = 1,
        kReal = 2,
        kString = 3,
        kInteger = 4,
        kColor = 5,
        kCollection = 6,
        kBool = 7,
        kInt16 = 8,
        kInt64 = 9,
        kPoint2d = 10,
        kPoint3d = 11,
        kVector3d = 12,
        kCollectionElement = 13,
    };

    CHmVariant() = default;
    // A real; the flag says it is a length in drawing units, which the palette
    // formats with the drawing's units.
    CHmVariant(double value, bool useUnitsConversion = false);
    CHmVariant(int32_t value);
    CHmVariant(int16_t value);
    CHmVariant(int64_t value);
    CHmVariant(bool value);
    CHmVariant(const CHmString& value);
    CHmVariant(const QString& value);
    CHmVariant(const char* value);
    CHmVariant(const char16_t* value);
    CHmVariant(const wchar_t* value);
    // Any other pointer would silently become a bool.
    CHmVariant(const void*) = delete;
    CHmVariant(const OdGePoint2d& value);
    CHmVariant(const OdGePoint3d& value);
    CHmVariant(const OdGeVector3d& value);
    CHmVariant(const CHmVariantCollection& value);
    CHmVariant(const CHmVariantCollectionElement& value);
    // A colour index: 0 by block, 1-255 the indexed colours, 256 by layer.
    static CHmVariant FromColorIndex(int16_t index);

    Type GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == kEmpty; }
    void Clear();
    bool UseUnitsConversion() const { return m_useUnitsConversion; }
    void SetUseUnitsConversion(bool use) { m_useUnitsConversion = use; }

    // Conversions. Numbers convert among themselves (reals to integers by
    // rounding towards zero, out-of-range values clamp); strings are parsed as
    // numbers; anything that does not convert gives zero and sets *ok false.
    double GetDouble(bool* ok = nullptr) const;
    int32_t GetInt(bool* ok = nullptr) const;
    int16_t GetInt16(bool* ok = nullptr) const;
    int64_t GetInt64(bool* ok = nullptr) const;
    bool GetBool(bool* ok = nullptr) const;
    int16_t GetColorIndex(bool* ok = nullptr) const;
    // A 2-D point also reads as a 3-D point with z 0 and the other way round.
    OdGePoint2d GetPoint2d(bool* ok = nullptr) const;
    OdGePoint3d GetPoint3d(bool* ok = nullptr) const;
    OdGeVector3d GetVector3d(bool* ok = nullptr) const;
    // The text form: numbers in the shortest form that reads back exactly,
    // points as "x,y[,z]", a collection as its current choice's text, an
    // element as its value's text; empty for empty values and identifiers.
    CHmString GetString() const;

    // The collection of a collection value, or an empty one for other types.
    const CHmVariantCollection& GetCollection() const;
    CHmVariantCollection& GetCollection();
    const CHmVariantCollectionElement& GetCollectionElement() const;

    // Equal types and equal values; reals and coordinates compare exactly
    // (0.0 equals -0.0, a NaN equals nothing).
    bool operator==(const CHmVariant& other) const;
    bool operator!=(const CHmVariant& other) const { return !(*this == other); }

    // A byte form that Load reads back to an equal value (fixed layout,
    // independent of the machine).
    QByteArray Save() const;
    // False, leaving the variant empty, when the bytes are not a saved
    // variant.
    bool Load(const QByteArray& bytes);

private:
    template <typename T>
    class Boxed
    {
    public:
        Boxed() : m_value(std::make_unique<T>()) {}
        explicit Boxed(const T& value) : m_value(std::make_unique<T>(value)) {}
        Boxed(const Boxed& other) : m_value(std::make_unique<T>(*other.m_value)) {}
        Boxed& operator=(const Boxed& other)
        {
            if (this != &other)
                m_value = std::make_unique<T>(*other.m_value);
            return *this;
        }
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(Boxed&&) noexcept = default;
        T& get() { return *m_value; }
        const T& get() const { return *m_value; }

    private:
        std::unique_ptr<T> m_value;
    };

    friend class CHmVariantCodec;

    using Storage = std::variant<std::monostate, double, int64_t, bool, CHmString, OdGePoint3d,
                                 Boxed<CHmVariantCollection>, Boxed<CHmVariantCollectionElement>>;

    Type m_type = kEmpty;
    bool m_useUnitsConversion = false;
    Storage m_value;
};
