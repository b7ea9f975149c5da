#pragma once

// The automation object model in place of COM: reference-counted objects
// that are called by member name. Each class publishes one member table
// (name, dispatch identifier, getter, setter, method), built once from the
// identifiers its interface declares; Invoke finds the member and runs it.
// Every live object holds one lock on the module, so it can be told when
// no object is left.

#include "dispatch/CHmDispVariant.h"
#include "dispatch/CHmRefCounted.h"

#include <QString>

#include <functional>
#include <vector>

class CHmConnectionPoint;
class CHmDispatch;
typedef CHmRefPtr<CHmDispatch> CHmDispatchPtr;

enum HmInvokeKind
{
    kHmInvokeMethod = 1,
    kHmInvokeGet = 2,
    kHmInvokePut = 4
};

struct CHmMember
{
    QString name;
    int32_t dispid = 0;
    std::function<HRESULT(CHmDispatch&, CHmDispVariant&)> get;
    std::function<HRESULT(CHmDispatch&, const CHmDispVariant&)> put;
    std::function<HRESULT(CHmDispatch&, const CHmDispArgs&, CHmDispVariant&)> call;
    // Arguments a method needs and takes at most; the rest are optional
    // and arrive as missing.
    int requiredArgs = 0;
    int maxArgs = 0;
};

class CHmMemberTable
{
public:
    explicit CHmMemberTable(const QString& interfaceName) : m_interfaceName(interfaceName) {}

    const QString& InterfaceName() const { return m_interfaceName; }
    const std::vector<CHmMember>& Members() const { return m_members; }
    // Names compare without regard to case, as late-bound clients expect.
    const CHmMember* Find(const QString& name) const;
    const CHmMember* Find(int32_t dispid) const;
    // Adds the member or, for a name already present, the accessor it
    // brings (a getter joined by its setter).
    CHmMember& Add(const QString& name, int32_t dispid);

private:
    QString m_interfaceName;
    std::vector<CHmMember> m_members;
};

// Values to and from the variant a member table passes.
CHmDispVariant HmToVariant(VARIANT_BOOL value);
CHmDispVariant HmToVariant(int16_t value);
CHmDispVariant HmToVariant(int32_t value);
CHmDispVariant HmToVariant(double value);
CHmDispVariant HmToVariant(const QString& value);
CHmDispVariant HmToVariant(const CHmDispatchPtr& value);
CHmDispVariant HmToVariant(const CHmDispVariant& value);
// Any non-zero value counts as true.
HRESULT HmFromVariant(const CHmDispVariant& value, VARIANT_BOOL& out);
HRESULT HmFromVariant(const CHmDispVariant& value, int16_t& out);
HRESULT HmFromVariant(const CHmDispVariant& value, uint16_t& out);
HRESULT HmFromVariant(const CHmDispVariant& value, int32_t& out);
HRESULT HmFromVariant(const CHmDispVariant& value, double& out);
HRESULT HmFromVariant(const CHmDispVariant& value, QString& out);
HRESULT HmFromVariant(const CHmDispVariant& value, CHmDispVariant& out);
// An object or nothing (empty); DISP_E_TYPEMISMATCH for any other value.
HRESULT HmFromVariant(const CHmDispVariant& value, CHmDispatchPtr& out);

// Fills a member table from an interface's typed members: getters return
// their value through an out pointer, setters take it by value, and the
// table converts between those and CHmDispVariant.
template <class I>
class CHmMemberTableBuilder
{
public:
    explicit CHmMemberTableBuilder(CHmMemberTable& table) : m_table(table) {}

    template <class V>
    CHmMemberTableBuilder& Get(const char* name, int32_t dispid, HRESULT (I::*getter)(V*))
    {
        m_table.Add(QString::fromLatin1(name), dispid).get = [getter](CHmDispatch& object, CHmDispVariant& result) {
            V value{};
            const HRESULT hr = (static_cast<I&>(object).*getter)(&value);
            if (HmSucceeded(hr))
                result = HmToVariant(value);
            return hr;
        };
        return *this;
    }
    template <class V>
    CHmMemberTableBuilder& Put(const char* name, int32_t dispid, HRESULT (I::*setter)(V))
    {
        m_table.Add(QString::fromLatin1(name), dispid).put = [setter](CHmDispatch& object,
                                                                       const CHmDispVariant& value) {
            typename std::decay<V>::type converted{};
            const HRESULT hr = HmFromVariant(value, converted);
            if (HmFailed(hr))
                return hr;
            return (static_cast<I&>(object).*setter)(converted);
        };
        return *this;
    }
    CHmMemberTableBuilder& Method(const char* name, int32_t dispid, HRESULT (I::*method)())
    {
        CHmMember& member = m_table.Add(QString::fromLatin1(name), dispid);
        member.call = [method](CHmDispatch& object, const CHmDispArgs&, CHmDispVariant&) {
            return (static_cast<I&>(object).*method)();
        };
        return *this;
    }
    // A method with arguments: the call unpacks them itself.
    CHmMemberTableBuilder& Method(const char* name, int32_t dispid, int requiredArgs, int maxArgs,
                                  std::function<HRESULT(I&, const CHmDispArgs&, CHmDispVariant&)> call)
    {
        CHmMember& member = m_table.Add(QString::fromLatin1(name), dispid);
        member.requiredArgs = requiredArgs;
        member.maxArgs = maxArgs;
        member.call = [call](CHmDispatch& object, const CHmDispArgs& args, CHmDispVariant& result) {
            return call(static_cast<I&>(object), args, result);
        };
        return *this;
    }
    // Declared by the interface but not built: E_NOTIMPL, arguments unread
    // (a method takes up to maxArgs of them, all optional).
    CHmMemberTableBuilder& NotImplemented(const char* name, int32_t dispid, int kinds = kHmInvokeMethod,
                                          int maxArgs = 0);

private:
    CHmMemberTable& m_table;
};


template <class I>
CHmMemberTableBuilder<I>& CHmMemberTableBuilder<I>::NotImplemented(const char* name, int32_t dispid, int kinds,
                                                                   int maxArgs)
{
    CHmMember& member = m_table.Add(QString::fromLatin1(name), dispid);
    if (kinds & kHmInvokeGet)
        member.get = [](CHmDispatch&, CHmDispVariant&) { return E_NOTIMPL; };
    if (kinds & kHmInvokePut)
        member.put = [](CHmDispatch&, const CHmDispVariant&) { return E_NOTIMPL; };
    if (kinds & kHmInvokeMethod) {
        member.maxArgs = maxArgs;
        member.call = [](CHmDispatch&, const CHmDispArgs&, CHmDispVariant&) { return E_NOTIMPL; };
    }
    return *this;
}

// The base of every automation object.
class CHmDispatch : public CHmRefCounted
{
public:
    CHmDispatch();

    // The class's members; one table per class, shared by its objects.
    virtual const CHmMemberTable& Members() const = 0;
    // The object's connection point, for an object that raises events.
    virtual CHmConnectionPoint* ConnectionPoint() { return nullptr; }

    // Runs a member: DISP_E_MEMBERNOTFOUND when the member has no accessor
    // of that kind, DISP_E_BADPARAMCOUNT for too few or too many
    // arguments; otherwise the member's own answer. Missing trailing
    // arguments are passed as missing.
    HRESULT Invoke(int32_t dispid, int kind, const CHmDispArgs& args, CHmDispVariant& result);
    // DISP_E_UNKNOWNNAME for a name the class does not have.
    HRESULT GetIDOfName(const QString& name, int32_t& dispid) const;

protected:
    ~CHmDispatch() override;
};

// Live automation objects of the process.
int HmModuleLockCount();

// Hears the events of one connection point.
class CHmEventSink : public CHmRefCounted
{
public:
    // args in the order the event declares them.
    virtual HRESULT OnEvent(int32_t dispid, const CHmDispArgs& args) = 0;
};
typedef CHmRefPtr<CHmEventSink> CHmEventSinkPtr;

// The connection point of one event interface, whose sinks live in slots:
// four made on first use, doubled when full; the cookie is the slot number
// plus 1, and an emptied slot is taken again by the next Advise.
class CHmConnectionPoint
{
public:
    // events names the event interface's members (dispid and name).
    CHmConnectionPoint(const CHmMemberTable& events, uint32_t slotLimit = 1u << 16);
    ~CHmConnectionPoint();
    CHmConnectionPoint(const CHmConnectionPoint&) = delete;
    CHmConnectionPoint& operator=(const CHmConnectionPoint&) = delete;

    const CHmMemberTable& Events() const { return m_events; }
    // E_POINTER for a null sink; CONNECT_E_ADVISELIMIT when the slots cannot
    // grow further.
    HRESULT Advise(CHmEventSink* sink, uint32_t& cookie);
    // CONNECT_E_NOCONNECTION for 0, a cookie beyond the slots or an empty slot.
    HRESULT Unadvise(uint32_t cookie);
    size_t SlotCount() const { return m_slots.size(); }
    // Calls every sink in slot order; a sink may advise or unadvise while
    // it is called. The answer of the last sink called, S_OK for none.
    HRESULT Fire(int32_t dispid, const CHmDispArgs& args);

private:
    const CHmMemberTable& m_events;
    uint32_t m_slotLimit;
    std::vector<CHmEventSinkPtr> m_slots;
};

// An enumerator over a snapshot of values, itself an automation object
// (Next, Skip, Reset, Clone).
class CHmEnumVariant : public CHmDispatch
{
public:
    explicit CHmEnumVariant(std::shared_ptr<const std::vector<CHmDispVariant>> snapshot, size_t position = 0);

    const CHmMemberTable& Members() const override;
    // Up to count values; S_FALSE when fewer were left.
    HRESULT Next(uint32_t count, std::vector<CHmDispVariant>& values, uint32_t& fetched);
    HRESULT Skip(uint32_t count);
    HRESULT Reset();
    HRESULT Clone(CHmDispatchPtr* out);

private:
    std::shared_ptr<const std::vector<CHmDispVariant>> m_snapshot;
    size_t m_position;
};

// Creatable classes by program identifier.
class CHmClassTable
{
public:
    typedef std::function<HRESULT(CHmDispatchPtr*)> Factory;
    static CHmClassTable& Instance();

    void Register(const QString& progId, Factory factory);
    void Unregister(const QString& progId);
    bool IsRegistered(const QString& progId) const;
    // CO_E_CLASSSTRING for an identifier nobody registered.
    HRESULT Create(const QString& progId, CHmDispatchPtr* out) const;

private:
    std::vector<std::pair<QString, Factory>> m_classes;
};

// The running objects of this process by program identifier: the object a
// client reaches without creating one of its own.
class CHmRunningObjectTable
{
public:
    static CHmRunningObjectTable& Instance();

    // The cookie (from 1) to revoke the entry with; a later entry for the
    // same identifier hides the earlier one until it is revoked.
    uint32_t Register(const QString& progId, CHmDispatch* object);
    // E_INVALIDARG for a cookie not registered.
    HRESULT Revoke(uint32_t cookie);
    // MK_E_UNAVAILABLE when nothing runs under the identifier.
    HRESULT GetActiveObject(const QString& progId, CHmDispatchPtr* out) const;

private:
    struct Entry
    {
        uint32_t cookie;
        QString progId;
        CHmDispatchPtr object;
    };
    std::vector<Entry> m_entries;
    uint32_t m_nextCookie = 1;
};
