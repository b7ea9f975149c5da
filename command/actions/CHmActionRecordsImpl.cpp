/*
 * Turns recorded user actions back into chains of result buffers for playback, and makes
 * independent copies of the records. A command puts its name first and then the chains of its
 * interactive children, so a tree of records flattens into one chain in recorded order. Input and
 * selection records look at their return status first: it decides whether a value, a bare code or
 * nothing comes out. The items built here are new or copied, so linking them leaves the records
 * unchanged. HmCopyActionRecords takes a record's own data from clone() and fills in the children
 * of commands itself.
 */
#include "command/actions/CHmActionRecordsImpl.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

namespace {

// Shared by the two registration functions below, so that a repeated call of either is harmless.
// It has no lock, so the two must not run at the same time.
bool g_classesRegistered = false;

// The selection-mode keywords by interaction mode, 1 to 12.
const char* const kSelectionModeKeywords[] = {"_BOX",      "_WINDOW", "_CWINDOW", "_WPOLYGON",
                                              "_CPOLYGON", "_FENCE",  "_ALL",     "_LAST",
                                              "_GROUP",    "_PREVIOUS", "_ADD",   "_REMOVE"};
// Must equal the number of keywords in the table above, because GetInteractionKeyword uses it as
// the upper bound before it indexes.
constexpr int kLastSelectionMode = 12;

OdResBufPtr StringItem(const OdString& text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, text);
}

// A new item of the same type with the value copied; null for null.
OdResBufPtr CopyItem(const OdResBufPtr& item)
{
    // Callers pass optional values straight in, so null has to pass through rather than reach
    // restype().
    if (item.isNull())
        return OdResBufPtr();
    OdResBufPtr copy = OdResBuf::newRb(item->restype());
    copy->copyFrom(item.get());
    return copy;
}

// Appends the chain at the end of the one that head starts.
void AppendChain(OdResBufPtr& head, OdResBufPtr& tail, const OdResBufPtr& chain)
{
    if (chain.isNull())
        return;
    // An empty chain takes the new one as its head; otherwise the new one is linked behind tail.
    // The caller must keep head and tail as a pair and start both as null.
    if (head.isNull())
        head = chain;
    else
        tail->setNext(chain.get());
    tail = chain;
    // The appended chain can hold several items, as a nested command's does, so tail walks to its
    // last one. Stopping at the first would make the next append cut off the rest.
    while (!tail->next().isNull())
        tail = tail->next();
}

template <class Impl, class Interface>
OdSmartPtr<Interface> Make(Impl* made)
{
    // Attaching takes over the reference the new object starts with and adds none, so the caller
    // must not release the raw pointer as well.
    return OdSmartPtr<Interface>(made, kOdRxObjAttach);
}

} // namespace

void HmRegisterActionRecordClasses()
{
    if (g_classesRegistered)
        return;
    // The base record class is registered first and the specific kinds follow; removal runs in
    // exactly the opposite order.
    CHmActionRecord::rxInit();
    CHmUserCommand::rxInit();
    CHmUserInteraction::rxInit();
    CHmPropertyChanged::rxInit();
    CHmObjectAdded::rxInit();
    CHmObjectModified::rxInit();
    CHmSysVarChanged::rxInit();
    CHmUserSelection::rxInit();
    CHmCustomAction::rxInit();
    // Set only after the last class is in, so the flag stays false if a registration throws.
    g_classesRegistered = true;
}

void HmUnregisterActionRecordClasses()
{
    if (!g_classesRegistered)
        return;
    CHmCustomAction::rxUninit();
    CHmUserSelection::rxUninit();
    CHmSysVarChanged::rxUninit();
    CHmObjectModified::rxUninit();
    CHmObjectAdded::rxUninit();
    CHmPropertyChanged::rxUninit();
    CHmUserInteraction::rxUninit();
    CHmUserCommand::rxUninit();
    CHmActionRecord::rxUninit();
    g_classesRegistered = false;
}

bool IsSelectionModeKeyword(const CHmString& text)
{
    // The case is ignored but the whole text must match, underscore included: "_window" is
    // accepted, "WINDOW" is not.
    const QString upper = text.qstring().toUpper();
    for (const char* keyword : kSelectionModeKeywords)
        if (upper == QLatin1String(keyword))
            return true;
    return false;
}

CHmActionRecordArray HmCopyActionRecords(const CHmActionRecordArray& records)
{
    CHmActionRecordArray copies;
    for (CHmActionRecordArray::size_type i = 0; i < records.size(); ++i) {
        const CHmActionRecordPtr& record = records[i];
        // Being a CHmActionSaver is what marks a record as saveable. A null entry fails the cast
        // too and is left out, so the copy can be shorter than the source, with the order kept.
        if (!dynamic_cast<const CHmActionSaver*>(record.get()))
            continue;
        const OdRxObjectPtr clone = record->clone();
        auto* copy = dynamic_cast<CHmActionRecord*>(clone.get());
        if (!copy)
            throw OdError_NotThatKindOfClass(clone.isNull() ? nullptr : clone->isA(), CHmActionRecord::desc());
        // A cloned command comes back without children. They are copied by recursion here, which
        // applies the same filter at every depth.
        if (auto* command = dynamic_cast<CHmUserCommandImpl*>(copy))
            if (const auto* source = dynamic_cast<const CHmUserCommand*>(record.get()))
                command->GetChildren() = HmCopyActionRecords(source->GetChildren());
        // The bare pointer copy points into the object that clone holds, so the array's own smart
        // pointer has to be made before clone goes out of scope.
        copies.append(CHmActionRecordPtr(copy));
    }
    return copies;
}

// ---- command ------------------------------------------------------------------------------

CHmUserCommandImpl::CHmUserCommandImpl(const CHmString& globalName, const CHmString& localName, bool actionMacro)
    : m_globalName(StringItem(globalName)), m_localName(StringItem(localName)), m_actionMacro(actionMacro)
{
}

// For a command "LINE" whose children are a point and a cancelled prompt, the chain is "LINE", the
// point, the cancel code. A nested command adds its own name and children at its place in the
// order.
OdResBufPtr CHmUserCommandImpl::BuildReplayInput() const
{
    OdResBufPtr head;
    OdResBufPtr tail;
    // A recorded macro run as a command is not named: its children replay
    // what it did.
    if (!m_actionMacro)
        AppendChain(head, tail, CopyItem(m_globalName.isNull() ? StringItem(OdString()) : m_globalName));
    for (CHmActionRecordArray::size_type i = 0; i < m_children.size(); ++i) {
        const CHmActionRecordPtr& child = m_children[i];
        // Records that are not interactive, such as property changes, have nothing to type and are
        // passed over.
        if (!child.isNull() && child->IsInteractive())
            AppendChain(head, tail, child->BuildReplayInput());
    }
    return head;
}

OdRxObjectPtr CHmUserCommandImpl::clone() const
{
    auto* copy = new CHmUserCommandImpl();
    // The names are reference-counted items, so they are copied; sharing them would let a change
    // to one record show in the other.
    copy->m_globalName = CopyItem(m_globalName);
    copy->m_localName = CopyItem(m_localName);
    copy->m_actionMacro = m_actionMacro;
    copy->m_restoreSelection = m_restoreSelection;
    return Make<CHmUserCommandImpl, OdRxObject>(copy);
}

// ---- input --------------------------------------------------------------------------------

OdResBufPtr CHmUserInteractionImpl::BuildReplayInput() const
{
    // Only status 5100 and a keyword come with a value. With any other status the code is itself
    // the answer, so a cancelled prompt replays as one bare cancel item even if a result is
    // stored.
    if (m_returnStatus != 5100 && m_returnStatus != OdResBuf::kRtKeyword)
        return OdResBuf::newRb(m_returnStatus);
    // An angle typed as text is parsed again, in the units of the playback.
    if (m_returnStatus == 5100 && m_inputKind == kAngle && !m_rawInput.isEmpty())
        return StringItem(m_rawInput.toOdString());
    // A value the file could not carry: answered with Enter, so the prompt
    // takes its default or asks again rather than taking a wrong value.
    if (m_result.isNull())
        return OdResBuf::newRb(OdResBuf::kRtNone);
    // A colour is typed as the prompts read it: its number, or by block or
    // by layer.
    if (m_result->restype() == OdResBuf::kRtColor) {
        // Index 0 gives "BYBLOCK", 256 gives "BYLAYER" and, for example, 1 gives the text "1".
        const int32_t index = m_result->getInt32();
        return StringItem(OdString(index == 0     ? QStringLiteral("BYBLOCK")
                                   : index == 256 ? QStringLiteral("BYLAYER")
                                                  : QString::number(index)));
    }
    // Copied because the caller links the item into a longer chain, which would otherwise change
    // the stored result.
    return CopyItem(m_result);
}

OdRxObjectPtr CHmUserInteractionImpl::clone() const
{
    auto* copy = new CHmUserInteractionImpl(m_inputKind);
    copy->m_returnStatus = m_returnStatus;
    copy->m_rawInput = m_rawInput;
    copy->m_result = CopyItem(m_result);
    return Make<CHmUserInteractionImpl, OdRxObject>(copy);
}

// ---- selection ----------------------------------------------------------------------------

void CHmUserSelectionImpl::CheckIndex(int index) const
{
    // The count comes from m_modes, but the check covers m_points as well, since the two grow
    // together.
    if (index < 0 || index >= GetInteractionCount())
        throw OdError_InvalidIndex();
}

int32_t CHmUserSelectionImpl::GetInteractionMode(int index) const
{
    CheckIndex(index);
    return m_modes[size_t(index)];
}

CHmString CHmUserSelectionImpl::GetInteractionKeyword(int index) const
{
    const int32_t mode = GetInteractionMode(index);
    // Mode 1 maps to entry 0, "_BOX", and mode 12 to entry 11, "_REMOVE". Mode 0, a picked point,
    // and values outside the table have no keyword and give an empty string.
    if (mode < 1 || mode > kLastSelectionMode)
        return CHmString();
    return CHmString(kSelectionModeKeywords[mode - 1]);
}

const OdArray<OdGePoint3d>& CHmUserSelectionImpl::GetInteractionPoints(int index) const
{
    CheckIndex(index);
    return m_points[size_t(index)];
}

void CHmUserSelectionImpl::AddInteraction(int32_t mode, const OdArray<OdGePoint3d>& points)
{
    // Entry i of both lists describes the same interaction, so they must be extended, cleared and
    // copied together.
    m_modes.push_back(mode);
    m_points.push_back(points);
}

void CHmUserSelectionImpl::SetSelectedObjects(const std::vector<OdUInt64>& handles,
                                              const std::vector<OdRxClass*>& classes)
{
    m_handles = handles;
    m_classes = classes;
    // Makes the classes match the handles one to one: three handles with one class get two null
    // classes, and surplus classes are dropped.
    m_classes.resize(m_handles.size(), nullptr);
}

OdResBufPtr CHmUserSelectionImpl::BuildReplayInput() const
{
    // A cancelled selection replays as the cancel alone, without the interactions that came before
    // it. One that ended in error gives a null chain, which AppendChain ignores.
    if (m_returnStatus == OdResBuf::kRtCancel)
        return OdResBuf::newRb(OdResBuf::kRtCancel);
    if (m_returnStatus == OdResBuf::kRtError)
        return OdResBufPtr();
    OdResBufPtr head;
    OdResBufPtr tail;
    for (int i = 0; i < GetInteractionCount(); ++i) {
        const int32_t mode = m_modes[size_t(i)];
        const OdArray<OdGePoint3d>& points = m_points[size_t(i)];
        if (mode == 0) {
            // A picked point cannot be replayed without its coordinates, so an empty list is an
            // error. Only the first point is used.
            if (points.isEmpty())
                throw OdError_InvalidIndex();
            AppendChain(head, tail, OdResBuf::newRb(OdResBuf::kRtPoint3d, points[0]));
            continue;
        }
        // A window, mode 2, with two corners gives "_WINDOW", both points and an empty string. A
        // box, mode 1, gives "_BOX" and its points only, and "_ALL", mode 7, gives just the
        // keyword.
        AppendChain(head, tail, StringItem(GetInteractionKeyword(i).toOdString()));
        if (mode >= 1 && mode <= 6)
            for (OdArray<OdGePoint3d>::size_type p = 0; p < points.size(); ++p)
                AppendChain(head, tail, OdResBuf::newRb(OdResBuf::kRtPoint3d, points[p]));
        // Polygons, windows and fences end their points with Enter; a box
        // ends with its second corner.
        if (mode >= 2 && mode <= 6)
            AppendChain(head, tail, StringItem(OdString()));
    }
    // A keyword that ended the selection goes last, after the interactions made before it was
    // typed.
    if (m_returnStatus == OdResBuf::kRtKeyword && !m_result.isNull())
        AppendChain(head, tail, CopyItem(m_result));
    return head;
}

OdRxObjectPtr CHmUserSelectionImpl::clone() const
{
    auto* copy = new CHmUserSelectionImpl(m_selectionKind);
    copy->m_returnStatus = m_returnStatus;
    copy->m_modes = m_modes;
    copy->m_points = m_points;
    copy->m_handles = m_handles;
    // Only the pointers are copied; the record does not own the class objects.
    copy->m_classes = m_classes;
    copy->m_result = CopyItem(m_result);
    return Make<CHmUserSelectionImpl, OdRxObject>(copy);
}

// ---- property change ----------------------------------------------------------------------

CHmPropertyChangedImpl::CHmPropertyChangedImpl(const OdRxObject* object, const CHmString& category,
                                               const CHmString& name, const CHmVariant& value,
                                               const CHmVariant& tag)
    : m_name(name), m_category(category), m_value(value.Save()), m_tag(tag.Save())
{
    // Without an object the class stays null and the handle 0. An object that is not a database
    // object gives its class but no handle.
    if (object) {
        m_objectClass = object->isA();
        if (const auto* dbObject = dynamic_cast<const OdDbObject*>(object))
            m_objectHandle = OdUInt64(dbObject->getDbHandle());
    }
}

CHmVariant CHmPropertyChangedImpl::GetValue(CHmDocument*) const
{
    // The value is kept as bytes and decoded anew on each call, so the caller gets its own
    // variant. The document plays no part in this.
    CHmVariant value;
    value.Load(m_value);
    return value;
}

CHmVariant CHmPropertyChangedImpl::GetTag(CHmDocument*) const
{
    CHmVariant tag;
    tag.Load(m_tag);
    return tag;
}

OdRxObjectPtr CHmPropertyChangedImpl::clone() const
{
    auto* copy = new CHmPropertyChangedImpl();
    copy->m_name = m_name;
    copy->m_category = m_category;
    copy->m_value = m_value;
    copy->m_tag = m_tag;
    return Make<CHmPropertyChangedImpl, OdRxObject>(copy);
}
