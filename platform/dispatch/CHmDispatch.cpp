/*
 * Runs automation calls by name or identifier and keeps the tables around them. A client turns a
 * name into an identifier with GetIDOfName; Invoke then finds the member in the class's table and
 * runs its stored function, with HmFromVariant and HmToVariant converting values on the way in and
 * out. Connection points carry events the other way, from an object to its sinks, and enumerators
 * walk a shared snapshot. Two process-wide tables hold the class factories and the running
 * objects. The object counter is atomic; the tables and slots are plain vectors that take no lock
 * of their own.
 */
#include "dispatch/CHmDispatch.h"

#include <algorithm>
#include <atomic>

namespace {

// Raised by the constructor of CHmDispatch and lowered by its destructor, so enumerators and
// objects held by the running-object table count too.
std::atomic<int> g_moduleLocks{0};

} // namespace

// ---- member tables -------------------------------------------------------------------------

const CHmMember* CHmMemberTable::Find(const QString& name) const
{
    // Searches in the order of adding, so the first of two members whose names differ only in case
    // wins.
    for (const CHmMember& member : m_members)
        if (member.name.compare(name, Qt::CaseInsensitive) == 0)
            return &member;
    return nullptr;
}

// The pointer leads into the table's vector and holds only until another member is added; tables
// are therefore filled completely before use.
const CHmMember* CHmMemberTable::Find(int32_t dispid) const
{
    for (const CHmMember& member : m_members)
        if (member.dispid == dispid)
            return &member;
    return nullptr;
}

CHmMember& CHmMemberTable::Add(const QString& name, int32_t dispid)
{
    // Name, case included, and identifier both have to match for a getter and its setter to join
    // in one member. The same name under another identifier gets an entry of its own.
    for (CHmMember& member : m_members)
        if (member.name == name && member.dispid == dispid)
            return member;
    m_members.push_back(CHmMember());
    m_members.back().name = name;
    m_members.back().dispid = dispid;
    // The next Add may move the vector, so the reference has to be used before then, as the
    // builder does.
    return m_members.back();
}

CHmDispVariant HmToVariant(VARIANT_BOOL value) { return CHmDispVariant::Bool(value != VARIANT_FALSE); }
CHmDispVariant HmToVariant(int16_t value) { return CHmDispVariant::I2(value); }
CHmDispVariant HmToVariant(int32_t value) { return CHmDispVariant::I4(value); }
CHmDispVariant HmToVariant(double value) { return CHmDispVariant::R8(value); }
CHmDispVariant HmToVariant(const QString& value) { return CHmDispVariant::String(value); }
// A null pointer still gives a VT_DISPATCH value, not an empty one; the HmFromVariant for objects
// takes both as no object.
CHmDispVariant HmToVariant(const CHmDispatchPtr& value) { return CHmDispVariant::Object(value.get()); }
CHmDispVariant HmToVariant(const CHmDispVariant& value) { return value; }

namespace {

// T has to be the integer type that belongs to the variant type passed in: ChangeType checks the
// range for that type, and the cast relies on it. 70000 read as int16_t returns DISP_E_OVERFLOW
// and leaves out as it was.
template <class T>
HRESULT Convert(const CHmDispVariant& value, uint16_t type, T& out)
{
    CHmDispVariant converted;
    const HRESULT hr = value.ChangeType(converted, type);
    if (HmSucceeded(hr))
        out = T(converted.Integer());
    return hr;
}

} // namespace

HRESULT HmFromVariant(const CHmDispVariant& value, VARIANT_BOOL& out)
{
    CHmDispVariant converted;
    // Numbers and text both work here: 0.5 and "true" give VARIANT_TRUE, while text that is
    // neither a number nor one of the two words fails.
    const HRESULT hr = value.ChangeType(converted, VT_BOOL);
    if (HmSucceeded(hr))
        out = converted.BoolValue() ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

HRESULT HmFromVariant(const CHmDispVariant& value, int16_t& out) { return Convert(value, VT_I2, out); }
HRESULT HmFromVariant(const CHmDispVariant& value, uint16_t& out) { return Convert(value, VT_UI2, out); }
HRESULT HmFromVariant(const CHmDispVariant& value, int32_t& out) { return Convert(value, VT_I4, out); }

HRESULT HmFromVariant(const CHmDispVariant& value, double& out)
{
    CHmDispVariant converted;
    const HRESULT hr = value.ChangeType(converted, VT_R8);
    if (HmSucceeded(hr))
        out = converted.Real();
    return hr;
}

HRESULT HmFromVariant(const CHmDispVariant& value, QString& out)
{
    CHmDispVariant converted;
    const HRESULT hr = value.ChangeType(converted, VT_BSTR);
    if (HmSucceeded(hr))
        out = converted.Text();
    return hr;
}

HRESULT HmFromVariant(const CHmDispVariant& value, CHmDispVariant& out)
{
    // Passed on unconverted, so the member still sees a reference as a reference and can recognise
    // a missing argument with IsAbsent.
    out = value;
    return S_OK;
}

HRESULT HmFromVariant(const CHmDispVariant& value, CHmDispatchPtr& out)
{
    if ((value.Type() & VT_BYREF) && value.Target())
        return HmFromVariant(*value.Target(), out);
    // ChangeType would refuse to make an object of an empty value, so this overload handles the
    // types itself. An argument left out is an error code, not empty, and fails below.
    if (value.Type() == VT_EMPTY) {
        out = CHmDispatchPtr();
        return S_OK;
    }
    if (value.Type() != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    out = CHmDispatchPtr(value.ObjectValue());
    return S_OK;
}

// ---- objects -------------------------------------------------------------------------------

CHmDispatch::CHmDispatch()
{
    ++g_moduleLocks;
}

CHmDispatch::~CHmDispatch()
{
    --g_moduleLocks;
}

HRESULT CHmDispatch::Invoke(int32_t dispid, int kind, const CHmDispArgs& args, CHmDispVariant& result)
{
    // The class's table is the sole source of members here; an identifier it lacks fails before
    // any argument is looked at.
    const CHmMember* member = Members().Find(dispid);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // Keeps the object alive while its member runs, should the member drop
    // the last other reference (closing its own document, for instance).
    CHmDispatchPtr keep(this);
    // The kind is a set of bits. Put is tested first and returns on every path, so a kind with
    // that bit never reaches the getter or the method.
    if (kind & kHmInvokePut) {
        if (!member->put)
            return DISP_E_MEMBERNOTFOUND;
        if (args.size() != 1)
            return DISP_E_BADPARAMCOUNT;
        return member->put(*this, args.front());
    }
    // When the kind has both the get and the method bit, a call without arguments goes to the
    // getter if there is one, and a call with arguments to the method.
    if ((kind & kHmInvokeGet) && member->get && args.empty())
        return member->get(*this, result);
    if ((kind & kHmInvokeMethod) && member->call) {
        // The count is checked before the resize, which would otherwise silently cut off surplus
        // arguments.
        if (int(args.size()) < member->requiredArgs || int(args.size()) > member->maxArgs)
            return DISP_E_BADPARAMCOUNT;
        CHmDispArgs padded = args;
        // The method can index up to maxArgs - 1 without looking at the size: with maxArgs 3 and
        // two arguments given, the third arrives as missing.
        padded.resize(size_t(member->maxArgs), CHmDispVariant::Missing());
        return member->call(*this, padded, result);
    }
    // A getter still unanswered here was given arguments, and no method could take them, so the
    // count is at fault rather than the member.
    if ((kind & kHmInvokeGet) && member->get)
        return DISP_E_BADPARAMCOUNT;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CHmDispatch::GetIDOfName(const QString& name, int32_t& dispid) const
{
    const CHmMember* member = Members().Find(name);
    if (!member)
        return DISP_E_UNKNOWNNAME;
    dispid = member->dispid;
    return S_OK;
}

int HmModuleLockCount()
{
    return g_moduleLocks;
}

// ---- connection points ---------------------------------------------------------------------

CHmConnectionPoint::CHmConnectionPoint(const CHmMemberTable& events, uint32_t slotLimit)
    : m_events(events), m_slotLimit(std::max<uint32_t>(slotLimit, 1))
{
}

CHmConnectionPoint::~CHmConnectionPoint() = default;

HRESULT CHmConnectionPoint::Advise(CHmEventSink* sink, uint32_t& cookie)
{
    cookie = 0;
    if (!sink)
        return E_POINTER;
    // The lowest empty slot is taken, so a cookie may come back for another sink after Unadvise;
    // the former holder must drop its copy.
    auto empty = std::find_if(m_slots.begin(), m_slots.end(), [](const CHmEventSinkPtr& slot) { return !slot; });
    if (empty == m_slots.end()) {
        // Sizes run 4, 8, 16 and so on, and a step beyond the limit is refused whole. The default
        // limit of 65536 is itself such a step and can be reached in full.
        const size_t grown = m_slots.empty() ? 4 : m_slots.size() * 2;
        if (grown > m_slotLimit)
            return CONNECT_E_ADVISELIMIT;
        // The index is noted before the resize, which invalidates the iterator; the first new slot
        // is then the one to fill.
        const size_t first = m_slots.size();
        m_slots.resize(grown);
        empty = m_slots.begin() + ptrdiff_t(first);
    }
    *empty = CHmEventSinkPtr(sink);
    cookie = uint32_t(empty - m_slots.begin()) + 1;
    return S_OK;
}

HRESULT CHmConnectionPoint::Unadvise(uint32_t cookie)
{
    // The slots never shrink or move up, so the other cookies stay valid after a removal.
    if (cookie == 0 || cookie > m_slots.size() || !m_slots[cookie - 1])
        return CONNECT_E_NOCONNECTION;
    // Released after the slot is clear, so a sink that unadvises others from
    // its destructor finds the array consistent.
    CHmEventSinkPtr released = std::move(m_slots[cookie - 1]);
    m_slots[cookie - 1].reset();
    return S_OK;
}

HRESULT CHmConnectionPoint::Fire(int32_t dispid, const CHmDispArgs& args)
{
    HRESULT last = S_OK;
    // The count is fixed at the start, so sinks advised into slots added during the round wait for
    // the next event. One placed in a later slot that was already there is still called.
    const size_t count = m_slots.size();
    for (size_t i = 0; i < count && i < m_slots.size(); ++i) {
        // The copy keeps the sink alive through its call even if it unadvises itself. The loop
        // goes by index because an Advise during the call may reallocate the slots.
        CHmEventSinkPtr sink = m_slots[i];
        if (sink)
            last = sink->OnEvent(dispid, args);
    }
    // A failing sink does not stop the round, and its code is lost if a later sink succeeds.
    return last;
}

// ---- enumerators ---------------------------------------------------------------------------

CHmEnumVariant::CHmEnumVariant(std::shared_ptr<const std::vector<CHmDispVariant>> snapshot, size_t position)
    : m_snapshot(std::move(snapshot)), m_position(position)
{
    // With an empty vector in place of null, the other methods can use the snapshot without
    // testing it.
    if (!m_snapshot)
        m_snapshot = std::make_shared<const std::vector<CHmDispVariant>>();
}

const CHmMemberTable& CHmEnumVariant::Members() const
{
    // Built on the first call and then shared by all enumerators. The stored functions take the
    // object as an argument, so the table holds nothing of any single enumerator.
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("IEnumVARIANT"));
        CHmMemberTableBuilder<CHmEnumVariant>(members)
            .Method("Next", 1, 1, 1,
                    [](CHmEnumVariant& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        int32_t count = 0;
                        HRESULT hr = HmFromVariant(args[0], count);
                        if (HmFailed(hr))
                            return hr;
                        // Read as signed so that a negative count can be refused; cast unchecked,
                        // -1 would ask for 4294967295 values.
                        if (count < 0)
                            return E_INVALIDARG;
                        std::vector<CHmDispVariant> values;
                        uint32_t fetched = 0;
                        hr = self.Next(uint32_t(count), values, fetched);
                        // Sized by what was fetched, not what was asked for. The variant element
                        // type keeps each value's own type, and the S_FALSE of a short read is
                        // returned along with the array.
                        auto array = CHmSafeArray::Vector(VT_VARIANT, fetched);
                        for (uint32_t i = 0; i < fetched; ++i)
                            array->PutElement(int32_t(i), values[i]);
                        result = CHmDispVariant::Array(array);
                        return hr;
                    })
            .Method("Skip", 2, 1, 1,
                    [](CHmEnumVariant& self, const CHmDispArgs& args, CHmDispVariant&) {
                        int32_t count = 0;
                        const HRESULT hr = HmFromVariant(args[0], count);
                        if (HmFailed(hr))
                            return hr;
                        return count < 0 ? E_INVALIDARG : self.Skip(uint32_t(count));
                    })
            .Method("Reset", 3, &CHmEnumVariant::Reset)
            .Get("Clone", 4, &CHmEnumVariant::Clone);
        return members;
    }();
    return table;
}

HRESULT CHmEnumVariant::Next(uint32_t count, std::vector<CHmDispVariant>& values, uint32_t& fetched)
{
    fetched = 0;
    values.clear();
    while (fetched < count && m_position < m_snapshot->size()) {
        values.push_back((*m_snapshot)[m_position++]);
        ++fetched;
    }
    // Asking for 5 with 3 left gives 3 values and S_FALSE; asking for 0 gives S_OK even at the
    // end.
    return fetched < count ? S_FALSE : S_OK;
}

HRESULT CHmEnumVariant::Skip(uint32_t count)
{
    // The position must not exceed the snapshot's size, or this unsigned subtraction wraps. Next
    // and Skip keep to that; a position given to the constructor has to as well.
    const size_t left = m_snapshot->size() - m_position;
    m_position += std::min<size_t>(left, count);
    // Skipping 10 with 3 left moves to the end and answers S_FALSE.
    return count > left ? S_FALSE : S_OK;
}

HRESULT CHmEnumVariant::Reset()
{
    m_position = 0;
    return S_OK;
}

// The copy shares the snapshot but moves on by itself from the current position. The table
// publishes it as a getter, so Invoke reaches it with the get bit and no arguments.
HRESULT CHmEnumVariant::Clone(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr(new CHmEnumVariant(m_snapshot, m_position));
    return S_OK;
}

// ---- class and running-object tables -------------------------------------------------------

CHmClassTable& CHmClassTable::Instance()
{
    static CHmClassTable table;
    return table;
}

void CHmClassTable::Register(const QString& progId, Factory factory)
{
    // Removing the old entry first leaves one factory for each identifier, the latest. Identifiers
    // compare with case, unlike member names.
    Unregister(progId);
    m_classes.emplace_back(progId, std::move(factory));
}

void CHmClassTable::Unregister(const QString& progId)
{
    m_classes.erase(std::remove_if(m_classes.begin(), m_classes.end(),
                                   [&](const std::pair<QString, Factory>& entry) { return entry.first == progId; }),
                    m_classes.end());
}

bool CHmClassTable::IsRegistered(const QString& progId) const
{
    return std::any_of(m_classes.begin(), m_classes.end(),
                       [&](const std::pair<QString, Factory>& entry) { return entry.first == progId; });
}

HRESULT CHmClassTable::Create(const QString& progId, CHmDispatchPtr* out) const
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr();
    // The factory runs from inside the vector, so it has to leave the class table unchanged while
    // it works. The output was cleared beforehand and stays null for an unknown identifier.
    for (const auto& entry : m_classes)
        if (entry.first == progId)
            return entry.second(out);
    return CO_E_CLASSSTRING;
}

CHmRunningObjectTable& CHmRunningObjectTable::Instance()
{
    static CHmRunningObjectTable table;
    return table;
}

uint32_t CHmRunningObjectTable::Register(const QString& progId, CHmDispatch* object)
{
    // Cookies count upwards and are not handed out again after Revoke, unlike those of a
    // connection point.
    const uint32_t cookie = m_nextCookie++;
    // The entry holds a counted pointer, so the object stays alive until it is revoked, even when
    // no client is left.
    m_entries.push_back(Entry{cookie, progId, CHmDispatchPtr(object)});
    return cookie;
}

HRESULT CHmRunningObjectTable::Revoke(uint32_t cookie)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [cookie](const Entry& entry) { return entry.cookie == cookie; });
    if (found == m_entries.end())
        return E_INVALIDARG;
    // Released after the entry is gone: the object's destruction may look
    // at the table.
    CHmDispatchPtr released = found->object;
    // Erasing keeps the order of the remaining entries, which GetActiveObject relies on.
    m_entries.erase(found);
    return S_OK;
}

HRESULT CHmRunningObjectTable::GetActiveObject(const QString& progId, CHmDispatchPtr* out) const
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr();
    // Entries are appended as they are registered, so walking backwards meets the newest one for
    // the identifier first.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
        if (entry->progId == progId) {
            *out = entry->object;
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}
