/*
 * Holds one property value as a type tag plus a matching alternative in a std::variant, and
 * converts it to numbers, points, text and bytes. The tag and the stored alternative must change
 * together, because the std::get calls throw when they disagree. Integers, colours and points
 * share storage alternatives, so only the tag tells them apart. Getters report failure through an
 * optional flag and pass collection elements on to the element's value. Save writes a header and
 * lets CHmVariantCodec write the value recursively; Load checks the header, reads through the
 * codec into a temporary, and replaces the current value only on full success.
 */
#include "kernel/CHmVariant.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// One shared constant, built on first use, lets the const GetCollection return a reference even
// when the variant holds no collection.
const CHmVariantCollection& EmptyCollection()
{
    static const CHmVariantCollection empty;
    return empty;
}

const CHmVariantCollectionElement& EmptyElement()
{
    static const CHmVariantCollectionElement empty;
    return empty;
}

template <typename T>
T ClampToRange(long double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // so it becomes 0 first.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<long double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The test is >= because the largest int64 may round up to 2^63 where long double is no wider
    // than double. A value of exactly 2^63 must be caught here, since casting it would overflow.
    if (value >= static_cast<long double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// This overload narrows integers without a detour through floating point. Callers with a double
// cast it to long double explicitly, as a plain double would be ambiguous between the two
// overloads.
template <typename T>
T ClampToRange(int64_t value)
{
    if (value < int64_t(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value > int64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// The number is always formatted with a decimal point whatever the user's locale, so the commas
// that GetString puts between coordinates stay unambiguous.
QString RealText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void SetOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Byte form: a marker and a version, then the value. Nested values (the
// parts of a collection) are written without the header.
const quint8 kSaveMarker = 0xA7;
// Load accepts exactly this number. A change to the layout that Write produces needs a new number
// here, and bytes saved under the old one are then refused unless Load learns to read both.
const quint8 kSaveVersion = 1;

} // namespace

// Kept out of the header: the byte form is private to the variant.
class CHmVariantCodec
{
public:
    // Write and Read mirror each other field by field, so the order and width of each field must
    // change in both at once.
    static void Write(QDataStream& out, const CHmVariant& value);
    // The depth is the nesting level of the value being read: Load passes 0 and each key or value
    // inside a collection or element adds 1.
    static bool Read(QDataStream& in, CHmVariant& value, int depth);
};

// Both pointers are filled in every constructor because GetKey and GetValue dereference them
// unchecked. This does not recurse, since an empty CHmVariant holds no element of its own.
CHmVariantCollectionElement::CHmVariantCollectionElement()
    : m_key(std::make_unique<CHmVariant>()), m_value(std::make_unique<CHmVariant>())
{
}

CHmVariantCollectionElement::CHmVariantCollectionElement(const CHmVariant& key, const CHmVariant& value)
    : m_key(std::make_unique<CHmVariant>(key)), m_value(std::make_unique<CHmVariant>(value))
{
}

CHmVariantCollectionElement::CHmVariantCollectionElement(const CHmVariantCollectionElement& other)
    : m_key(std::make_unique<CHmVariant>(*other.m_key)), m_value(std::make_unique<CHmVariant>(*other.m_value))
{
}

CHmVariantCollectionElement& CHmVariantCollectionElement::operator=(const CHmVariantCollectionElement& other)
{
    if (this != &other) {
        *m_key = *other.m_key;
        *m_value = *other.m_value;
    }
    return *this;
}

// A moved-from element keeps valid (empty) parts so its accessors stay safe.
CHmVariantCollectionElement::CHmVariantCollectionElement(CHmVariantCollectionElement&& other) noexcept
    : CHmVariantCollectionElement()
{
    std::swap(m_key, other.m_key);
    std::swap(m_value, other.m_value);
}

// Swapping leaves the other element with this one's former parts, so neither side ever holds a
// null pointer, and moving an element onto itself changes nothing.
CHmVariantCollectionElement& CHmVariantCollectionElement::operator=(CHmVariantCollectionElement&& other) noexcept
{
    std::swap(m_key, other.m_key);
    std::swap(m_value, other.m_value);
    return *this;
}

// Defaulted here because CHmVariant is only forward-declared where the header defines this class,
// and unique_ptr needs the complete type to delete it.
CHmVariantCollectionElement::~CHmVariantCollectionElement() = default;

void CHmVariantCollectionElement::SetKey(const CHmVariant& key)
{
    *m_key = key;
}

void CHmVariantCollectionElement::SetValue(const CHmVariant& value)
{
    *m_value = value;
}

bool CHmVariantCollectionElement::operator==(const CHmVariantCollectionElement& other) const
{
    return *m_key == *other.m_key && *m_value == *other.m_value;
}

CHmVariant::CHmVariant(double value, bool useUnitsConversion)
    : m_type(kReal), m_useUnitsConversion(useUnitsConversion), m_value(value)
{
}

// Each integer width is stored as int64_t, and the tag alone remembers which one was given. Any
// new integer type must keep to this, as the getters, the comparison and the codec all read
// int64_t for these tags.
CHmVariant::CHmVariant(int32_t value) : m_type(kInteger), m_value(int64_t(value)) {}
CHmVariant::CHmVariant(int16_t value) : m_type(kInt16), m_value(int64_t(value)) {}
CHmVariant::CHmVariant(int64_t value) : m_type(kInt64), m_value(value) {}
CHmVariant::CHmVariant(bool value) : m_type(kBool), m_value(value) {}
CHmVariant::CHmVariant(const CHmString& value) : m_type(kString), m_value(value) {}
CHmVariant::CHmVariant(const QString& value) : m_type(kString), m_value(CHmString(value)) {}
CHmVariant::CHmVariant(const char* value) : m_type(kString), m_value(CHmString(value)) {}
CHmVariant::CHmVariant(const char16_t* value) : m_type(kString), m_value(CHmString(value)) {}
CHmVariant::CHmVariant(const wchar_t* value) : m_type(kString), m_value(CHmString(value)) {}
// Points and vectors share the OdGePoint3d alternative. A 2-D point gets z 0, which lets
// GetPoint3d and operator== treat the three types alike.
CHmVariant::CHmVariant(const OdGePoint2d& value) : m_type(kPoint2d), m_value(OdGePoint3d(value.x, value.y, 0.0)) {}
CHmVariant::CHmVariant(const OdGePoint3d& value) : m_type(kPoint3d), m_value(value) {}
CHmVariant::CHmVariant(const OdGeVector3d& value) : m_type(kVector3d), m_value(OdGePoint3d(value.x, value.y, value.z)) {}

CHmVariant::CHmVariant(const CHmVariantCollection& value)
    : m_type(kCollection), m_value(Boxed<CHmVariantCollection>(value))
{
}

CHmVariant::CHmVariant(const CHmVariantCollectionElement& value)
    : m_type(kCollectionElement), m_value(Boxed<CHmVariantCollectionElement>(value))
{
}

// A named function is needed because the int16_t constructor already means kInt16. The index is
// stored as given, without a range check.
CHmVariant CHmVariant::FromColorIndex(int16_t index)
{
    CHmVariant value;
    value.m_type = kColor;
    value.m_value = int64_t(index);
    return value;
}

void CHmVariant::Clear()
{
    m_type = kEmpty;
    m_useUnitsConversion = false;
    m_value = std::monostate();
}

double CHmVariant::GetDouble(bool* ok) const
{
    // Success is assumed up front, and only the branches that can fail overwrite it. A collection
    // falls to the default branch and fails: of the conversions, only GetString follows the
    // current choice.
    SetOk(ok, true);
    switch (m_type) {
    case kReal:
        return std::get<double>(m_value);
    case kInteger:
    case kInt16:
    case kInt64:
    case kColor:
        return double(std::get<int64_t>(m_value));
    case kBool:
        return std::get<bool>(m_value) ? 1.0 : 0.0;
    case kString: {
        bool parsed = false;
        const double value = std::get<CHmString>(m_value).qstring().trimmed().toDouble(&parsed);
        SetOk(ok, parsed);
        return parsed ? value : 0.0;
    }
    case kCollectionElement:
        return GetCollectionElement().GetValue().GetDouble(ok);
    default:
        SetOk(ok, false);
        return 0.0;
    }
}

int64_t CHmVariant::GetInt64(bool* ok) const
{
    SetOk(ok, true);
    switch (m_type) {
    case kInteger:
    case kInt16:
    case kInt64:
    case kColor:
        return std::get<int64_t>(m_value);
    case kBool:
        return std::get<bool>(m_value) ? 1 : 0;
    case kReal:
        // Truncation goes towards zero, so -2.7 gives -2. A real beyond the int64 range gives the
        // nearest limit and NaN gives 0, and in both cases ok stays true.
        return ClampToRange<int64_t>(static_cast<long double>(std::trunc(std::get<double>(m_value))));
    case kString: {
        const QString text = std::get<CHmString>(m_value).qstring().trimmed();
        bool parsed = false;
        const qlonglong value = text.toLongLong(&parsed);
        // The integer parse comes first so that long digit strings keep every digit, which a
        // double cannot hold above 2^53. Text such as "3.7" fails here, parses as a real below and
        // gives 3.
        if (parsed)
            return value;
        const double real = text.toDouble(&parsed);
        SetOk(ok, parsed);
        return parsed ? ClampToRange<int64_t>(static_cast<long double>(std::trunc(real))) : 0;
    }
    case kCollectionElement:
        return GetCollectionElement().GetValue().GetInt64(ok);
    default:
        SetOk(ok, false);
        return 0;
    }
}

int32_t CHmVariant::GetInt(bool* ok) const
{
    // Clamping happens after GetInt64 has set ok, so a clamped result still counts as converted.
    // GetInt16 works the same way: 70000 gives 32767 with ok true.
    return ClampToRange<int32_t>(GetInt64(ok));
}

int16_t CHmVariant::GetInt16(bool* ok) const
{
    return ClampToRange<int16_t>(GetInt64(ok));
}

bool CHmVariant::GetBool(bool* ok) const
{
    if (m_type == kString) {
        const QString text = std::get<CHmString>(m_value).qstring().trimmed().toLower();
        // This holds only if one of the words below matches. Other text falls through to GetInt64,
        // which sets ok again from its own parse, so "1" is true and "maybe" is false with ok
        // false.
        SetOk(ok, true);
        if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off"))
            return false;
    }
    // Reals are tested directly because GetInt64 would truncate 0.5 to 0 and report false.
    if (m_type == kReal) {
        SetOk(ok, true);
        return std::get<double>(m_value) != 0.0;
    }
    return GetInt64(ok) != 0;
}

int16_t CHmVariant::GetColorIndex(bool* ok) const
{
    return GetInt16(ok);
}

OdGePoint3d CHmVariant::GetPoint3d(bool* ok) const
{
    switch (m_type) {
    case kPoint2d:
    case kPoint3d:
    case kVector3d:
        SetOk(ok, true);
        return std::get<OdGePoint3d>(m_value);
    case kCollectionElement:
        return GetCollectionElement().GetValue().GetPoint3d(ok);
    default:
        SetOk(ok, false);
        return OdGePoint3d();
    }
}

OdGePoint2d CHmVariant::GetPoint2d(bool* ok) const
{
    // The z coordinate is dropped, so (1, 2, 3) reads as (1, 2). Failure is reported by GetPoint3d
    // through the same ok.
    return GetPoint3d(ok).convert2d();
}

OdGeVector3d CHmVariant::GetVector3d(bool* ok) const
{
    return GetPoint3d(ok).asVector();
}

CHmString CHmVariant::GetString() const
{
    switch (m_type) {
    case kReal:
        return RealText(std::get<double>(m_value));
    case kInteger:
    case kInt16:
    case kInt64:
    case kColor:
        return QString::number(std::get<int64_t>(m_value));
    case kBool:
        // Digits rather than words, and they read back: GetBool on the text "1" goes through
        // GetInt64 and yields true.
        return std::get<bool>(m_value) ? "1" : "0";
    case kString:
        return std::get<CHmString>(m_value);
    case kPoint2d: {
        const OdGePoint3d& p = std::get<OdGePoint3d>(m_value);
        return RealText(p.x) + QLatin1Char(',') + RealText(p.y);
    }
    case kPoint3d:
    case kVector3d: {
        const OdGePoint3d& p = std::get<OdGePoint3d>(m_value);
        return RealText(p.x) + QLatin1Char(',') + RealText(p.y) + QLatin1Char(',') + RealText(p.z);
    }
    case kCollection: {
        const CHmVariantCollection& collection = GetCollection();
        // The index is a public field and may hold anything, so it is checked before the cast to
        // size_t. With three choices, -1 and 3 both give empty text.
        if (collection.currentIndex < 0 || collection.currentIndex >= int(collection.elements.size()))
            return CHmString();
        return collection.elements[size_t(collection.currentIndex)].GetValue().GetString();
    }
    case kCollectionElement:
        return GetCollectionElement().GetValue().GetString();
    default:
        return CHmString();
    }
}

const CHmVariantCollection& CHmVariant::GetCollection() const
{
    // Constness of the variant picks the overload. Calling GetCollection on a non-const variant of
    // another type reaches the one below and discards the old value, so code that only wants to
    // look should go through a const reference.
    if (m_type != kCollection)
        return EmptyCollection();
    return std::get<Boxed<CHmVariantCollection>>(m_value).get();
}

CHmVariantCollection& CHmVariant::GetCollection()
{
    // Writing into the collection of a value of another type makes it a
    // collection, as the palette expects of a value it fills in.
    if (m_type != kCollection) {
        m_type = kCollection;
        m_useUnitsConversion = false;
        m_value = Boxed<CHmVariantCollection>();
    }
    // The reference points into this variant's own box and must not be used after the variant is
    // cleared or assigned.
    return std::get<Boxed<CHmVariantCollection>>(m_value).get();
}

const CHmVariantCollectionElement& CHmVariant::GetCollectionElement() const
{
    if (m_type != kCollectionElement)
        return EmptyElement();
    return std::get<Boxed<CHmVariantCollectionElement>>(m_value).get();
}

bool CHmVariant::operator==(const CHmVariant& other) const
{
    // Types must match exactly, so an int32 5 and an int16 5 differ although both store the same
    // int64_t. Past this check both sides hold the same alternative, which the std::get calls
    // below rely on.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case kEmpty:
        return true;
    case kReal:
        return std::get<double>(m_value) == std::get<double>(other.m_value)
            && m_useUnitsConversion == other.m_useUnitsConversion;
    case kInteger:
    case kInt16:
    case kInt64:
    case kColor:
        return std::get<int64_t>(m_value) == std::get<int64_t>(other.m_value);
    case kBool:
        return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case kString:
        return std::get<CHmString>(m_value) == std::get<CHmString>(other.m_value);
    case kPoint2d:
    case kPoint3d:
    case kVector3d: {
        const OdGePoint3d& a = std::get<OdGePoint3d>(m_value);
        const OdGePoint3d& b = std::get<OdGePoint3d>(other.m_value);
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    case kCollection:
        return GetCollection() == other.GetCollection();
    case kCollectionElement:
        return GetCollectionElement() == other.GetCollectionElement();
    default:
        return false;
    }
}

void CHmVariantCodec::Write(QDataStream& out, const CHmVariant& value)
{
    // Each value, nested or not, starts with these two bytes. The units flag is written for any
    // type, but Read restores it only for reals, the only type for which operator== compares it.
    out << quint8(value.m_type) << quint8(value.m_useUnitsConversion ? 1 : 0);
    switch (value.m_type) {
    case CHmVariant::kReal:
        out << std::get<double>(value.m_value);
        break;
    case CHmVariant::kInteger:
    case CHmVariant::kInt16:
    case CHmVariant::kInt64:
    case CHmVariant::kColor:
        out << qint64(std::get<int64_t>(value.m_value));
        break;
    case CHmVariant::kBool:
        out << quint8(std::get<bool>(value.m_value) ? 1 : 0);
        break;
    case CHmVariant::kString:
        out << std::get<CHmString>(value.m_value).qstring();
        break;
    case CHmVariant::kPoint2d:
    case CHmVariant::kPoint3d:
    case CHmVariant::kVector3d: {
        const OdGePoint3d& p = std::get<OdGePoint3d>(value.m_value);
        out << p.x << p.y << p.z;
        break;
    }
    case CHmVariant::kCollection: {
        const CHmVariantCollection& collection = value.GetCollection();
        out << qint32(collection.currentIndex) << quint8(collection.allowFreeText ? 1 : 0)
            << quint32(collection.elements.size());
        // The elements follow their count as key and value pairs, each a complete nested value, so
        // collections within collections need no special case.
        for (const CHmVariantCollectionElement& element : collection.elements) {
            Write(out, element.GetKey());
            Write(out, element.GetValue());
        }
        break;
    }
    case CHmVariant::kCollectionElement:
        Write(out, value.GetCollectionElement().GetKey());
        Write(out, value.GetCollectionElement().GetValue());
        break;
    default:
        break;
    }
}

bool CHmVariantCodec::Read(QDataStream& in, CHmVariant& value, int depth)
{
    // Collections hold variants; a crafted byte form must not recurse forever.
    if (depth > 32)
        return false;
    quint8 type = 0;
    quint8 units = 0;
    in >> type >> units;
    // Checked before the switch because a failed read leaves the type at 0, which would pass for a
    // valid empty value.
    if (in.status() != QDataStream::Ok)
        return false;
    value.Clear();
    switch (type) {
    case CHmVariant::kEmpty:
        break;
    case CHmVariant::kReal: {
        double real = 0.0;
        in >> real;
        value = CHmVariant(real, units != 0);
        break;
    }
    case CHmVariant::kInteger:
    case CHmVariant::kInt16:
    case CHmVariant::kInt64:
    case CHmVariant::kColor: {
        qint64 number = 0;
        in >> number;
        // The tag is set directly because the int64_t constructor would turn each of these four
        // types into kInt64.
        value.m_type = CHmVariant::Type(type);
        value.m_value = int64_t(number);
        break;
    }
    case CHmVariant::kBool: {
        quint8 flag = 0;
        in >> flag;
        value = CHmVariant(flag != 0);
        break;
    }
    case CHmVariant::kString: {
        QString text;
        in >> text;
        value = CHmVariant(CHmString(text));
        break;
    }
    case CHmVariant::kPoint2d:
    case CHmVariant::kPoint3d:
    case CHmVariant::kVector3d: {
        OdGePoint3d p;
        in >> p.x >> p.y >> p.z;
        value.m_type = CHmVariant::Type(type);
        value.m_value = p;
        break;
    }
    case CHmVariant::kCollection: {
        qint32 current = -1;
        quint8 freeText = 0;
        quint32 count = 0;
        in >> current >> freeText >> count;
        CHmVariantCollection collection;
        collection.currentIndex = current;
        collection.allowFreeText = freeText != 0;
        // The count comes from the bytes, so nothing is reserved from it. If it promises more
        // elements than the data holds, the nested Read fails at the end of the stream and the
        // whole load is refused.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            CHmVariant key;
            CHmVariant choice;
            if (!Read(in, key, depth + 1) || !Read(in, choice, depth + 1))
                return false;
            collection.elements.emplace_back(key, choice);
        }
        value = CHmVariant(collection);
        break;
    }
    case CHmVariant::kCollectionElement: {
        CHmVariant key;
        CHmVariant choice;
        if (!Read(in, key, depth + 1) || !Read(in, choice, depth + 1))
            return false;
        value = CHmVariant(CHmVariantCollectionElement(key, choice));
        break;
    }
    // A type number without a case above, kObjectId among them, is refused, since the length of
    // its data is unknown and the rest could not be read in step.
    default:
        return false;
    }
    // Payload reads in the switch are not checked one by one. The stream keeps its error status,
    // so a truncated number or string is caught here.
    return in.status() == QDataStream::Ok;
}

QByteArray CHmVariant::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Version, byte order and precision fix the layout across Qt releases and machines, and Load
    // must set the same three. An int32 5 saves as 12 bytes: marker, version, type 4, flag 0, then
    // 05 and seven zero bytes.
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << kSaveMarker << kSaveVersion;
    CHmVariantCodec::Write(out, *this);
    return bytes;
}

bool CHmVariant::Load(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint8 marker = 0;
    quint8 version = 0;
    in >> marker >> version;
    CHmVariant loaded;
    // The order matters: the value is read only after the header matches, and atEnd comes last so
    // that bytes left over after a complete value also refuse the load.
    if (in.status() != QDataStream::Ok || marker != kSaveMarker || version != kSaveVersion
        || !CHmVariantCodec::Read(in, loaded, 0) || !in.atEnd()) {
        Clear();
        return false;
    }
    *this = std::move(loaded);
    return true;
}
