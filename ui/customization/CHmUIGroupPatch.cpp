// The customization patch file (root "ovverides"): what a user changed in a
// customization file against the backup of it, carried to a newer file.

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIPatch.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <map>

namespace {

using Record = CHmUIPatchRecord;

Record MakeRecord(const char* name)
{
    // Only the name is set here. Callers fill in the attributes, the child records and the item
    // writer before the record is written.
    return Record {QLatin1String(name), {}, {}, {}};
}

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

// Text that is no number, and the empty string of a missing attribute, both give 0. Callers for
// which 0 would be a wrong answer therefore test hasAttribute first.
int ToInt(const QString& text)
{
    return text.toInt();
}

// ---- definitions ----

void WriteDefinitions(Record& section, const CHmUIItemDefinitionCollectionImpl& user,
                      const CHmUIItemDefinitionCollectionImpl& backup)
{
    // The command of action_Repeat is blanked on both sides of the comparison, so a difference in
    // it never yields a changed record. Its name, icons and description are still compared.
    const auto command = [](const CHmUIItemDefinitionImpl& definition) {
        return definition.GetId() == QLatin1String("action_Repeat") ? QString() : definition.GetCommand();
    };
    for (const CHmUIDefinitionPtr& definition : user.Items()) {
        if (definition->IsTransient())
            continue;
        const CHmUIDefinitionPtr older = backup.Find(definition->GetId());
        if (!older) {
            Record added = MakeRecord("added");
            const CHmUIDefinitionPtr held = definition;
            // The lambda runs only when the record is written, after the whole comparison is done.
            // It captures its own shared pointer, so the definition stays alive until then, and
            // what gets written is its state at that moment.
            added.item = [held](QXmlStreamWriter& writer) { CHmUIGroupImpl::WriteDefinition(writer, *held); };
            section.children.push_back(std::move(added));
            continue;
        }
        // Holds only the attributes that differ, each with the user's value. Attributes the user
        // left alone are not recorded, so the newer file's values for them survive when the patch
        // is applied. The keys are a format shared with ApplyDefinitions and must be spelled the
        // same there, iconRecource included.
        Record changed = MakeRecord("changed");
        const auto compare = [&changed](const char* key, const QString& mine, const QString& theirs) {
            if (mine != theirs)
                changed.Set(QLatin1String(key), mine);
        };
        compare("name", definition->GetName(), older->GetName());
        compare("command", command(*definition), command(*older));
        compare("iconRecource", definition->GetIconResource(), older->GetIconResource());
        compare("iconName", definition->GetIconName(), older->GetIconName());
        compare("smallIconName", definition->GetSmallIconName(), older->GetSmallIconName());
        compare("description", definition->GetDescription(), older->GetDescription());
        // The id is added only after this test. Set any earlier, it would make the attribute list
        // non-empty and every unchanged definition would be written as changed.
        if (!changed.attributes.empty()) {
            changed.Set(QStringLiteral("id"), definition->GetId());
            section.children.push_back(std::move(changed));
        }
    }
    for (const CHmUIDefinitionPtr& older : backup.Items())
        if (!user.Find(older->GetId())) {
            Record removed = MakeRecord("removed");
            removed.Set(QStringLiteral("id"), older->GetId());
            section.children.push_back(std::move(removed));
        }
}

// Carries the recorded edits over to the group's own definitions. A changed record whose id the
// group does not hold is skipped, and an attribute absent from a record leaves the group's value
// as it is.
void ApplyDefinitions(CHmUIGroupImpl& group, const QDomElement& section)
{
    // A definition the user deleted stays: the newer file may use it.
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("changed"))) {
        const CHmUIDefinitionPtr definition = group.GetDefinitions().Find(record.attribute(QStringLiteral("id")));
        if (!definition)
            continue;
        if (record.hasAttribute(QStringLiteral("name")))
            definition->SetName(record.attribute(QStringLiteral("name")));
        if (record.hasAttribute(QStringLiteral("command")))
            definition->SetCommand(record.attribute(QStringLiteral("command")));
        // The resource must be set before the two icon names below, because SetIcon and
        // SetSmallIcon are given whatever GetIconResource returns at that point. With both
        // iconRecource and iconName in the record, the name is paired with the new resource; with
        // iconName alone, it is paired with the resource the newer file has.
        if (record.hasAttribute(QStringLiteral("iconRecource")))
            definition->SetIconResource(record.attribute(QStringLiteral("iconRecource")));
        if (record.hasAttribute(QStringLiteral("iconName")))
            definition->SetIcon(record.attribute(QStringLiteral("iconName")), definition->GetIconResource());
        if (record.hasAttribute(QStringLiteral("smallIconName")))
            definition->SetSmallIcon(record.attribute(QStringLiteral("smallIconName")), definition->GetIconResource());
        if (record.hasAttribute(QStringLiteral("description")))
            definition->SetDescription(record.attribute(QStringLiteral("description")));
    }
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added"))) {
        const QDomElement element = record.firstChildElement(QStringLiteral("definition"));
        if (!element.isNull())
            group.GetDefinitions().Add(group.ReadDefinition(element)); // an id the newer file has keeps its own
    }
}

// ---- menus and tool bars (ordered) ----

template <class Item>
struct OrderedTraits;

// The primary template is only declared, so WriteOrdered and ApplyOrdered compile just for item
// types that have a specialization. Menus need no top-level distinction and leave the bool
// unnamed; it is there so that both specializations can be called alike.
template <>
struct OrderedTraits<CHmUIMenuItemImpl>
{
    static constexpr const char* kTag = "menu";
    static void WriteItem(QXmlStreamWriter& writer, const CHmUIMenuItemImpl& item, bool)
    {
        CHmUIGroupImpl::WriteMenuItem(writer, item);
    }
    static std::shared_ptr<CHmUIMenuItemImpl> Read(CHmUIGroupImpl& group, const QDomElement& element, bool)
    {
        return group.ReadMenuItem(element);
    }
    // Differences and Apply are defined further down because they recurse: WriteOrdered calls
    // Differences for a matched pair, which calls WriteOrdered again for the sub-items. Apply and
    // ApplyOrdered call each other in the same way, one level of the menu tree at a time.
    static bool Differences(Record& changed, const CHmUIMenuItemImpl& user, const CHmUIMenuItemImpl& older, bool);
    static void Apply(CHmUIGroupImpl& group, CHmUIMenuItemImpl& item, const QDomElement& record, bool);
};

template <>
struct OrderedTraits<CHmUIToolbarItemImpl>
{
    static constexpr const char* kTag = "toolbar";
    // The topLevel flag tells a tool bar itself from an item inside one. It is true only for the
    // list handed in by WritePatch or ApplyPatchFile; the recursion into sub-items passes false.
    static void WriteItem(QXmlStreamWriter& writer, const CHmUIToolbarItemImpl& item, bool topLevel)
    {
        CHmUIGroupImpl::WriteToolbarItem(writer, item, topLevel);
    }
    static std::shared_ptr<CHmUIToolbarItemImpl> Read(CHmUIGroupImpl& group, const QDomElement& element,
                                                      bool topLevel)
    {
        return group.ReadToolbarItem(element, topLevel);
    }
    static bool Differences(Record& changed, const CHmUIToolbarItemImpl& user, const CHmUIToolbarItemImpl& older,
                            bool topLevel);
    static void Apply(CHmUIGroupImpl& group, CHmUIToolbarItemImpl& item, const QDomElement& record, bool topLevel);
};

// Compares two ordered lists and appends added, changed, moved and removed records to the section.
// Ordinary items are paired by UID wherever they stand, separators by equal position. One item can
// yield both a changed and a moved record. Transient items are skipped.
template <class Item>
bool WriteOrdered(Record& section, const CHmUIItemList<Item>& user, const CHmUIItemList<Item>& backup, bool topLevel)
{
    using Ptr = std::shared_ptr<Item>;
    // The count is taken first because the section need not be empty: for sub-menus it is the
    // parent's changed record, which may already hold an aliases child.
    const size_t before = section.children.size();
    std::vector<Ptr> unmatched = backup.Items();
    const auto take = [&unmatched](const Ptr& item) {
        unmatched.erase(std::find(unmatched.begin(), unmatched.end(), item));
    };
    for (int i = 0; i < user.GetCount(); ++i) {
        const Ptr& item = user.GetAt(i);
        if (item->IsTransient())
            continue;
        // Take a backup of A, separator, B and a user list of X, A, separator, B. The separator is
        // now at 2, where the backup has B, so it is recorded as added at index 2. The backup's
        // separator at 1 stays unmatched and is recorded as removed at index 1. A shifted
        // separator thus costs two records instead of one moved record.
        if (item->IsSeparator()) {
            // Separators have no id: they are known by their position.
            if (i < backup.GetCount() && backup.GetAt(i)->IsSeparator()
                && std::find(unmatched.begin(), unmatched.end(), backup.GetAt(i)) != unmatched.end()) {
                take(backup.GetAt(i));
                continue;
            }
            Record added = MakeRecord("added");
            added.Set(QStringLiteral("index"), QString::number(i));
            section.children.push_back(std::move(added));
            continue;
        }
        Ptr older;
        for (const Ptr& candidate : backup.Items())
            if (!candidate->IsSeparator() && candidate->GetUid() == item->GetUid()) {
                older = candidate;
                break;
            }
        if (older) {
            take(older);
            Record changed = MakeRecord("changed");
            // The UID goes in before Differences is called, which counts from the state it is
            // given. The record is kept only if something beyond the UID was added to it.
            changed.Set(QStringLiteral("UID"), item->GetUid());
            if (OrderedTraits<Item>::Differences(changed, *item, *older, topLevel))
                section.children.push_back(std::move(changed));
            // Positions are compared as absolute indexes, so an insertion also marks the items
            // behind it. With X put in front of A and B, A gets new_index 1 and B gets new_index
            // 2, although their order to each other is the same.
            if (backup.IndexOf(older.get()) != i) {
                Record moved = MakeRecord("moved");
                moved.Set(QStringLiteral("UID"), item->GetUid()).Set(QStringLiteral("new_index"), QString::number(i));
                section.children.push_back(std::move(moved));
            }
            continue;
        }
        // New, also where the backup had a separator.
        Record added = MakeRecord("added");
        added.Set(QStringLiteral("UID"), item->GetUid()).Set(QStringLiteral("index"), QString::number(i));
        const Ptr held = item;
        added.item = [held, topLevel](QXmlStreamWriter& writer) {
            OrderedTraits<Item>::WriteItem(writer, *held, topLevel);
        };
        section.children.push_back(std::move(added));
    }
    // What is left here had no partner in the user's list. A separator is named by its index in
    // the backup, not in the user's list, since it no longer exists there. The order of the
    // records does not matter between kinds, because ApplyOrdered collects each kind on its own.
    for (const Ptr& older : unmatched) {
        Record removed = MakeRecord("removed");
        if (older->IsSeparator())
            removed.Set(QStringLiteral("index"), QString::number(backup.IndexOf(older.get())));
        else
            removed.Set(QStringLiteral("UID"), older->GetUid());
        section.children.push_back(std::move(removed));
    }
    return section.children.size() != before;
}

// Replays one section on the newer file's list in a fixed order: removals, changes, then placement
// of added and moved items. Records whose UID the list does not hold are skipped, so an item the
// newer file has dropped does not come back through a changed or moved record.
template <class Item>
void ApplyOrdered(CHmUIGroupImpl& group, CHmUIItemList<Item>& list, const QDomElement& section, bool topLevel)
{
    using Ptr = std::shared_ptr<Item>;
    // Separators by position, from the back so earlier positions hold.
    std::vector<int> separatorPositions;
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("removed"))) {
        if (record.hasAttribute(QStringLiteral("UID"))) {
            if (Ptr item = list.FindByUid(record.attribute(QStringLiteral("UID"))))
                list.Remove(item.get());
        } else if (record.hasAttribute(QStringLiteral("index"))) {
            separatorPositions.push_back(ToInt(record.attribute(QStringLiteral("index"))));
        }
    }
    // Sorting the reversed range in ascending order leaves the vector descending: 2, 7, 4 becomes
    // 7, 4, 2.
    std::sort(separatorPositions.rbegin(), separatorPositions.rend());
    for (const int position : separatorPositions)
        if (position >= 0 && position < list.GetCount() && list.GetAt(position)->IsSeparator())
            list.Remove(list.GetAt(position).get());

    // Edits go to items already in the list, before any added item is placed. An added item is
    // written in full with the user's values and needs no changed record.
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("changed")))
        if (Ptr item = list.FindByUid(record.attribute(QStringLiteral("UID"))))
            OrderedTraits<Item>::Apply(group, *item, record, topLevel);

    // Added and moved items share one map keyed by their position in the user's list, and the map
    // yields them in ascending order. WriteOrdered records at most one of the two for each
    // position, so entries from one written section do not displace each other.
    std::map<int, Ptr> placement;
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added"))) {
        Ptr item;
        const QDomElement element = record.firstChildElement(QLatin1String(OrderedTraits<Item>::kTag));
        // WriteOrdered gives an added separator an index but neither a UID nor an item element,
        // and that is how it is recognized here.
        if (!record.hasAttribute(QStringLiteral("UID")) || element.isNull()) {
            item = std::make_shared<Item>();
            item->MakeSeparator();
        } else {
            item = OrderedTraits<Item>::Read(group, element, topLevel);
        }
        placement[ToInt(record.attribute(QStringLiteral("index")))] = item;
    }
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("moved")))
        if (Ptr item = list.FindByUid(record.attribute(QStringLiteral("UID"))))
            placement[ToInt(record.attribute(QStringLiteral("new_index")))] = item;
    // Positions past the end append: nothing the user had is dropped.
    for (const auto& [position, item] : placement) {
        // An item that is already in the list must leave its old place first, or it would be
        // listed twice. Since positions ascend, an insert does not push back an item placed at a
        // lower one. Continuing the example of X in front: A, B with placements X 0, A 1,
        // separator 2, B 3 becomes X, A, B, then X, A, separator, B.
        list.Take(item.get());
        list.Insert(position, item);
    }
}

bool OrderedTraits<CHmUIMenuItemImpl>::Differences(Record& changed, const CHmUIMenuItemImpl& user,
                                                   const CHmUIMenuItemImpl& older, bool)
{
    // Counting attributes and children together lets a difference deep in a sub-menu keep the
    // whole chain of changed records above it, even where the parents themselves are the same.
    const size_t before = changed.attributes.size() + changed.children.size();
    if (user.GetName() != older.GetName())
        changed.Set(QStringLiteral("name"), user.GetName());
    if (user.GetDefinitionReference() != older.GetDefinitionReference())
        changed.Set(QStringLiteral("definition_ref"), user.GetDefinitionReference());
    if (user.GetType() != older.GetType())
        changed.Set(QStringLiteral("type"), QString::number(user.GetType()));
    // The aliases record is attached only if the string lists differ. The sub-item records are
    // appended next to it as direct children of the same changed record, which is why Apply hands
    // that record itself to ApplyOrdered.
    Record aliases = MakeRecord("aliases");
    if (CHmUIWriteStringListPatch(aliases, user.GetAliases(), older.GetAliases()))
        changed.children.push_back(std::move(aliases));
    WriteOrdered(changed, user.GetSubItems(), older.GetSubItems(), false);
    // The "UID" key is always there.
    return changed.attributes.size() + changed.children.size() > before;
}

// The definition a patch names: the patched group's own, else the first
// the manager's groups hold (binding it brings a copy into the group).
CHmUIDefinitionPtr ResolvePatched(CHmUIGroupImpl& group, const QString& id)
{
    if (CHmUIDefinitionPtr own = group.GetDefinitions().Find(id))
        return own;
    // A group without a manager has nowhere else to look, so the result is null. A menu item then
    // still passes on the id with no definition, while a tool bar item takes the id as the name of
    // a linked tool bar.
    const CHmUIImpl* manager = group.GetManager();
    return manager ? manager->LookUpDefinition(QString(), id) : nullptr;
}

void OrderedTraits<CHmUIMenuItemImpl>::Apply(CHmUIGroupImpl& group, CHmUIMenuItemImpl& item,
                                             const QDomElement& record, bool)
{
    if (record.hasAttribute(QStringLiteral("name")))
        item.SetName(record.attribute(QStringLiteral("name")));
    if (record.hasAttribute(QStringLiteral("type")))
        item.SetType(ToInt(record.attribute(QStringLiteral("type"))));
    if (record.hasAttribute(QStringLiteral("definition_ref"))) {
        const QString id = record.attribute(QStringLiteral("definition_ref"));
        item.SetDefinitionReference(id, ResolvePatched(group, id));
    }
    // The patch is worked out on a copy of the newer file's aliases. The item's own list is
    // emptied before the result is added back one by one; otherwise the patched entries would be
    // put on top of the old ones.
    QStringList aliases = item.GetAliases();
    CHmUIApplyStringListPatch(record.firstChildElement(QStringLiteral("aliases")), aliases);
    item.SetAliases(QStringList());
    for (const QString& alias : aliases)
        item.AddAlias(alias);
    ApplyOrdered(group, item.GetSubItems(), record, false);
}

bool OrderedTraits<CHmUIToolbarItemImpl>::Differences(Record& changed, const CHmUIToolbarItemImpl& user,
                                                      const CHmUIToolbarItemImpl& older, bool topLevel)
{
    const size_t before = changed.attributes.size() + changed.children.size();
    // One attribute, definition_ref, serves two cases: the id of a bound definition or, without
    // one, the linked tool bar. Comparing this combined value also catches an item that went from
    // one case to the other.
    const auto reference = [](const CHmUIToolbarItemImpl& item) {
        return item.GetDefinition() ? item.GetDefinition().Id() : item.GetLinkedToolbar();
    };
    if (user.GetName() != older.GetName())
        changed.Set(QStringLiteral("name"), user.GetName());
    if (reference(user) != reference(older))
        changed.Set(QStringLiteral("definition_ref"), reference(user));
    // Placement and docking values are compared for tool bars only. Items inside a bar are
    // compared by name, reference and sub-items.
    if (topLevel) {
        const auto flag = [&changed](const char* key, bool mine, bool theirs) {
            if (mine != theirs)
                changed.Set(QLatin1String(key), QLatin1String(Bool(mine)));
        };
        const auto number = [&changed](const char* key, int mine, int theirs) {
            if (mine != theirs)
                changed.Set(QLatin1String(key), QString::number(mine));
        };
        flag("on_by_default", user.onByDefault, older.onByDefault);
        flag("movable", user.movable, older.movable);
        number("orientation", user.orientation, older.orientation);
        number("def_x_location", user.defX, older.defX);
        number("def_y_location", user.defY, older.defY);
        number("rows", user.rows, older.rows);
        number("dock_row", user.dockRow, older.dockRow);
        number("dock_column", user.dockColumn, older.dockColumn);
    }
    WriteOrdered(changed, user.GetSubItems(), older.GetSubItems(), false);
    return changed.attributes.size() + changed.children.size() > before;
}

void OrderedTraits<CHmUIToolbarItemImpl>::Apply(CHmUIGroupImpl& group, CHmUIToolbarItemImpl& item,
                                                const QDomElement& record, bool topLevel)
{
    if (record.hasAttribute(QStringLiteral("name")))
        item.SetName(record.attribute(QStringLiteral("name")));
    if (record.hasAttribute(QStringLiteral("definition_ref"))) {
        const QString id = record.attribute(QStringLiteral("definition_ref"));
        // The record does not say which of the two meanings definition_ref has, so the lookup
        // decides: an id that resolves is a definition, any other text is a linked tool bar. Each
        // branch clears the other value, so that an item switched by the patch does not keep both.
        if (CHmUIDefinitionPtr definition = ResolvePatched(group, id)) {
            item.SetDefinition(definition);
            item.SetLinkedToolbar(QString());
        } else {
            item.SetDefinition(nullptr);
            item.SetLinkedToolbar(id);
        }
    }
    if (topLevel) {
        const auto number = [&record](const char* key, int& target) {
            if (record.hasAttribute(QLatin1String(key)))
                target = ToInt(record.attribute(QLatin1String(key)));
        };
        // The two flags fall back differently when the text is neither true nor false:
        // on_by_default becomes false, movable becomes true. An absent attribute changes neither.
        if (record.hasAttribute(QStringLiteral("on_by_default")))
            item.onByDefault = record.attribute(QStringLiteral("on_by_default")) == QLatin1String("true");
        if (record.hasAttribute(QStringLiteral("movable")))
            item.movable = record.attribute(QStringLiteral("movable")) != QLatin1String("false");
        number("orientation", item.orientation);
        number("def_x_location", item.defX);
        number("def_y_location", item.defY);
        number("rows", item.rows);
        number("dock_row", item.dockRow);
        number("dock_column", item.dockColumn);
    }
    ApplyOrdered(group, item.GetSubItems(), record, false);
}

// ---- unordered kinds ----

// Key attribute, item element and the attributes compared of one kind.
template <class Item>
struct UnorderedKind
{
    // Names the item in changed and removed records. It is separate from the attributes in the
    // field list: for clicks the key is button_number, while the item's own attribute is
    // button_num.
    const char* keyAttribute;
    // Must be the tag that the write function emits, because ApplyUnordered looks for a child of
    // this name in an added record and skips the record if there is none.
    const char* itemTag;
    std::function<QString(const Item&)> key;
    // The first of each pair is both the attribute name in a changed record and the field name
    // passed to the set function, so a new entry here needs a matching branch there.
    std::vector<std::pair<const char*, std::function<QString(const Item&)>>> fields;
    // Receives the group being patched because a definition_ref has to be bound to a definition of
    // that group, not just stored as text.
    std::function<void(Item&, const QString& field, const QString& value, CHmUIGroupImpl&)> set;
    std::function<void(QXmlStreamWriter&, const Item&)> write;
    std::function<std::shared_ptr<Item>(CHmUIGroupImpl&, const QDomElement&)> read;
};

// Compares two lists in which order has no meaning, so there are no moved records and a changed
// position alone is no difference.
template <class Item>
bool WriteUnordered(Record& section, const CHmUIItemList<Item>& user, const CHmUIItemList<Item>& backup,
                    const UnorderedKind<Item>& kind)
{
    std::vector<std::shared_ptr<Item>> unmatched = backup.Items();
    for (const auto& item : user.Items()) {
        // The search runs over the backup items not yet paired, not over the whole backup, so
        // equal keys are matched one to one. With two user items of one key and a single backup
        // item, the first is compared and the second is recorded as added.
        const auto older = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](const auto& candidate) { return kind.key(*candidate) == kind.key(*item); });
        if (older == unmatched.end()) {
            Record added = MakeRecord("added");
            const auto held = item;
            // The write function is copied into the lambda along with the item pointer, so the
            // deferred call does not depend on the kind reference still being valid.
            const auto write = kind.write;
            added.item = [held, write](QXmlStreamWriter& writer) { write(writer, *held); };
            section.children.push_back(std::move(added));
            continue;
        }
        Record changed = MakeRecord("changed");
        changed.Set(QLatin1String(kind.keyAttribute), kind.key(*item));
        for (const auto& [field, value] : kind.fields)
            if (value(*item) != value(**older))
                changed.Set(QLatin1String(field), value(*item));
        // The key attribute is already in the record, so a size of 1 means nothing differs. An
        // item with a new name has 2 and is kept.
        if (changed.attributes.size() > 1)
            section.children.push_back(std::move(changed));
        unmatched.erase(older);
    }
    for (const auto& older : unmatched) {
        Record removed = MakeRecord("removed");
        removed.Set(QLatin1String(kind.keyAttribute), kind.key(*older));
        section.children.push_back(std::move(removed));
    }
    return !section.children.empty();
}

template <class Item>
void ApplyUnordered(CHmUIGroupImpl& group, CHmUIItemList<Item>& list, const QDomElement& section,
                    const UnorderedKind<Item>& kind)
{
    // Searches the live list at each call, so a record sees the effect of those applied before it.
    // Among equal keys the first item wins.
    const auto find = [&](const QString& key) -> std::shared_ptr<Item> {
        for (const auto& item : list.Items())
            if (kind.key(*item) == key)
                return item;
        return nullptr;
    };
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("removed")))
        if (auto item = find(record.attribute(QLatin1String(kind.keyAttribute))))
            list.Remove(item.get());
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("changed")))
        if (auto item = find(record.attribute(QLatin1String(kind.keyAttribute))))
            for (const auto& field : kind.fields)
                if (record.hasAttribute(QLatin1String(field.first)))
                    kind.set(*item, QLatin1String(field.first), record.attribute(QLatin1String(field.first)), group);
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added"))) {
        const QDomElement element = record.firstChildElement(QLatin1String(kind.itemTag));
        if (!element.isNull())
            list.Append(kind.read(group, element));
    }
}

// The group's file writer and reader for one item, through a one-item group section.
template <class Item>
void SetCommon(Item& item, const QString& field, const QString& value, CHmUIGroupImpl& group)
{
    // A field known neither here nor in the kind's own set function is dropped without notice. For
    // definition_ref only this group's definitions are searched; unlike ResolvePatched, it does
    // not go on to the manager.
    if (field == QLatin1String("name"))
        item.SetName(value);
    else if (field == QLatin1String("definition_ref"))
        item.SetDefinitionReference(value, group.GetDefinitions().Find(value));
}

QString ReferenceOf(const CHmUIItemBase& item)
{
    return item.GetDefinitionReference();
}

} // namespace

// ---- the file -------------------------------------------------------------------------------

namespace {

// One description for each item type. The clicks entry serves all four click sections, since these
// differ only in section name and target list.
struct Kinds
{
    UnorderedKind<CHmUIAcceleratorImpl> accelerators;
    UnorderedKind<CHmUIDoubleClickActionImpl> doubleClicks;
    UnorderedKind<CHmUIButtonImpl> clicks;
    UnorderedKind<CHmUITempOverrideKeyImpl> tempKeys;
};

// One item element parsed as a single-item section of the customization file.
template <class Item>
std::shared_ptr<Item> ReadThroughSection(CHmUIGroupImpl& group, const QDomElement& element, const char* section,
                                         CHmUIItemList<Item>& (*collection)(CHmUIGroupImpl&))
{
    // Read into a scratch group that shares the definitions' ids, then take
    // the item over with this group's definitions.
    QDomDocument document;
    // Builds the smallest tree that ReadXml can take the item from, for example ui, group,
    // shortcut_keys, shortcut. Reusing the normal file reader keeps a single parser for items. The
    // section name and the collection function must belong together, or the item is looked for in
    // the wrong list.
    QDomElement root = document.createElement(QStringLiteral("ui"));
    document.appendChild(root);
    QDomElement groupElement = document.createElement(QStringLiteral("group"));
    root.appendChild(groupElement);
    QDomElement sectionElement = document.createElement(QLatin1String(section));
    groupElement.appendChild(sectionElement);
    // importNode makes a deep copy that belongs to the new document, so the element in the patch
    // document stays where it is.
    sectionElement.appendChild(document.importNode(element, true));
    CHmUIGroupImpl scratch;
    scratch.ReadXml(root);
    if (collection(scratch).GetCount() == 0)
        return nullptr;
    std::shared_ptr<Item> item = collection(scratch).GetAt(0);
    const QString reference = item->GetDefinitionReference();
    // The scratch group ends with this function, so the caller gets a copy of the item. Its group
    // is cleared before the definition is bound, so that binding does not work on the scratch
    // group, and the definition is looked up in the group being patched.
    auto copy = std::make_shared<Item>(*item);
    copy->SetGroup(nullptr);
    copy->SetDefinitionReference(reference, group.GetDefinitions().Find(reference));
    return copy;
}

Kinds MakeKinds()
{
    Kinds kinds;
    // Three names meet here: the patch section is accelerators, the section used for reading is
    // shortcut_keys, and the item element is shortcut. Records carry the UID as id, while the item
    // element carries it as uid.
    kinds.accelerators = {"id",
                          "shortcut",
                          [](const CHmUIAcceleratorImpl& item) { return item.GetUid(); },
                          {{"name", [](const CHmUIAcceleratorImpl& item) { return item.GetName(); }},
                           {"definition_ref", [](const CHmUIAcceleratorImpl& item) { return ReferenceOf(item); }},
                           {"accelerator",
                            [](const CHmUIAcceleratorImpl& item) {
                                // Portable text does not depend on the user's language or
                                // platform, so a patch written on one system compares and parses
                                // the same on another. The set function and the writer below must
                                // keep to the same format.
                                return item.key.toString(QKeySequence::PortableText);
                            }}},
                          [](CHmUIAcceleratorImpl& item, const QString& field, const QString& value,
                             CHmUIGroupImpl& group) {
                              if (field == QLatin1String("accelerator"))
                                  item.key = QKeySequence(value, QKeySequence::PortableText);
                              else
                                  SetCommon(item, field, value, group);
                          },
                          [](QXmlStreamWriter& writer, const CHmUIAcceleratorImpl& item) {
                              writer.writeStartElement(QStringLiteral("shortcut"));
                              writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
                              writer.writeAttribute(QStringLiteral("definition_ref"), ReferenceOf(item));
                              writer.writeAttribute(QStringLiteral("name"), item.GetName());
                              writer.writeAttribute(QStringLiteral("accelerator"),
                                                    item.key.toString(QKeySequence::PortableText));
                              writer.writeEndElement();
                          },
                          [](CHmUIGroupImpl& group, const QDomElement& element) {
                              return ReadThroughSection<CHmUIAcceleratorImpl>(
                                  group, element, "shortcut_keys",
                                  [](CHmUIGroupImpl& g) -> CHmUIAcceleratorsCollectionImpl& { return g.GetAccelerators(); });
                          }};
    kinds.doubleClicks = {"id",
                          "action",
                          [](const CHmUIDoubleClickActionImpl& item) { return item.GetUid(); },
                          {{"name", [](const CHmUIDoubleClickActionImpl& item) { return item.GetName(); }},
                           {"class", [](const CHmUIDoubleClickActionImpl& item) { return item.className; }},
                           {"definition_ref",
                            [](const CHmUIDoubleClickActionImpl& item) { return ReferenceOf(item); }}},
                          [](CHmUIDoubleClickActionImpl& item, const QString& field, const QString& value,
                             CHmUIGroupImpl& group) {
                              if (field == QLatin1String("class"))
                                  item.className = value;
                              else
                                  SetCommon(item, field, value, group);
                          },
                          [](QXmlStreamWriter& writer, const CHmUIDoubleClickActionImpl& item) {
                              writer.writeStartElement(QStringLiteral("action"));
                              writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
                              writer.writeAttribute(QStringLiteral("name"), item.GetName());
                              writer.writeAttribute(QStringLiteral("class"), item.className);
                              writer.writeAttribute(QStringLiteral("definition_ref"), ReferenceOf(item));
                              writer.writeEndElement();
                          },
                          [](CHmUIGroupImpl& group, const QDomElement& element) {
                              return ReadThroughSection<CHmUIDoubleClickActionImpl>(
                                  group, element, "double_click_actions",
                                  [](CHmUIGroupImpl& g) -> CHmUIDoubleClickActionsCollectionImpl& {
                                      return g.GetDoubleClickActions();
                                  });
                          }};
    // The button number is the key, not the UID. A user's change from button 1 to button 2 is
    // therefore no changed record: the click for 1 is recorded as removed and the one for 2 as
    // added.
    kinds.clicks = {"button_number",
                    "click",
                    [](const CHmUIButtonImpl& item) { return QString::number(item.buttonNumber); },
                    {{"button_num", [](const CHmUIButtonImpl& item) { return QString::number(item.buttonNumber); }},
                     {"name", [](const CHmUIButtonImpl& item) { return item.GetName(); }},
                     {"definition_ref", [](const CHmUIButtonImpl& item) { return ReferenceOf(item); }}},
                    [](CHmUIButtonImpl& item, const QString& field, const QString& value, CHmUIGroupImpl& group) {
                        if (field == QLatin1String("button_num"))
                            item.buttonNumber = value.toInt();
                        else
                            SetCommon(item, field, value, group);
                    },
                    [](QXmlStreamWriter& writer, const CHmUIButtonImpl& item) {
                        writer.writeStartElement(QStringLiteral("click"));
                        if (!item.GetUid().isEmpty())
                            writer.writeAttribute(QStringLiteral("UID"), item.GetUid());
                        writer.writeAttribute(QStringLiteral("name"), item.GetName());
                        writer.writeAttribute(QStringLiteral("definition_ref"), ReferenceOf(item));
                        writer.writeAttribute(QStringLiteral("button_num"), QString::number(item.buttonNumber));
                        writer.writeEndElement();
                    },
                    [](CHmUIGroupImpl& group, const QDomElement& element) {
                        // The mouse_clicks section is used here for clicks of all four kinds,
                        // purely as a way to parse the element. Which list the item ends up in is
                        // decided by ApplyUnordered, which appends it to the list it was called
                        // with.
                        return ReadThroughSection<CHmUIButtonImpl>(
                            group, element, "mouse_clicks",
                            [](CHmUIGroupImpl& g) -> CHmUIButtonsCollectionImpl& { return g.GetMouseClicks(); });
                    }};
    // These keys carry their macros as text and are compared without a definition reference, so
    // the set function has no use for the group and handles each field itself. The accelerator is
    // plain text here, not a key sequence.
    kinds.tempKeys = {"id",
                      "key",
                      [](const CHmUITempOverrideKeyImpl& item) { return item.GetUid(); },
                      {{"name", [](const CHmUITempOverrideKeyImpl& item) { return item.GetName(); }},
                       {"description", [](const CHmUITempOverrideKeyImpl& item) { return item.description; }},
                       {"accelerator", [](const CHmUITempOverrideKeyImpl& item) { return item.accelerator; }},
                       {"macrodown", [](const CHmUITempOverrideKeyImpl& item) { return item.macroDown; }},
                       {"macroup", [](const CHmUITempOverrideKeyImpl& item) { return item.macroUp; }}},
                      [](CHmUITempOverrideKeyImpl& item, const QString& field, const QString& value, CHmUIGroupImpl&) {
                          if (field == QLatin1String("name"))
                              item.SetName(value);
                          else if (field == QLatin1String("description"))
                              item.description = value;
                          else if (field == QLatin1String("accelerator"))
                              item.accelerator = value;
                          else if (field == QLatin1String("macrodown"))
                              item.macroDown = value;
                          else if (field == QLatin1String("macroup"))
                              item.macroUp = value;
                      },
                      [](QXmlStreamWriter& writer, const CHmUITempOverrideKeyImpl& item) {
                          writer.writeStartElement(QStringLiteral("key"));
                          writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
                          writer.writeAttribute(QStringLiteral("name"), item.GetName());
                          writer.writeAttribute(QStringLiteral("description"), item.description);
                          writer.writeAttribute(QStringLiteral("accelerator"), item.accelerator);
                          writer.writeAttribute(QStringLiteral("macrodown"), item.macroDown);
                          writer.writeAttribute(QStringLiteral("macroup"), item.macroUp);
                          writer.writeEndElement();
                      },
                      [](CHmUIGroupImpl& group, const QDomElement& element) {
                          return ReadThroughSection<CHmUITempOverrideKeyImpl>(
                              group, element, "temp_override_keys",
                              [](CHmUIGroupImpl& g) -> CHmUITempOverrideKeysCollectionImpl& {
                                  return g.GetTempOverrideKeys();
                              });
                      }};
    return kinds;
}

const Kinds& GetKinds()
{
    // Built at the first call and shared from then on. That works because the lambdas capture
    // nothing: the item and the group are passed in with each call.
    static const Kinds kinds = MakeKinds();
    return kinds;
}

} // namespace

// Compares this group, the user's state, with the backup and builds the complete tree of records
// in memory before any output. Only then is the file written, and the result is that of
// CHmUISaveXml.
bool CHmUIGroupImpl::WritePatch(const CHmUIGroupImpl& backup, const QString& path, QString* error) const
{
    // The collections are read, never changed: saving a patch leaves the live model alone.
    auto& self = const_cast<CHmUIGroupImpl&>(*this);
    auto& older = const_cast<CHmUIGroupImpl&>(backup);
    const Kinds& kinds = GetKinds();
    std::vector<Record> sections;
    // The returned reference is valid only until the next section is added, since push_back may
    // move the vector's elements. Each section must therefore be filled completely before the next
    // one is requested, as the calls below do.
    const auto section = [&sections](const char* name) -> Record& {
        sections.push_back(MakeRecord(name));
        return sections.back();
    };
    CHmUIWriteStringListPatch(section("partial_file_list"), m_partialFiles, backup.m_partialFiles);
    WriteDefinitions(section("definitions"), m_definitions, backup.m_definitions);
    WriteOrdered(section("menus"), m_menus, backup.m_menus, false);
    WriteOrdered(section("toolbars"), m_toolbars, backup.m_toolbars, true);
    WriteUnordered(section("accelerators"), self.GetAccelerators(), older.GetAccelerators(), kinds.accelerators);
    WriteUnordered(section("double_click_actions"), self.GetDoubleClickActions(), older.GetDoubleClickActions(),
                   kinds.doubleClicks);
    WriteOrdered(section("context_menus"), m_contextMenus, backup.m_contextMenus, false);
    // The index ties a section name to its click list. ApplyPatchFile uses the same pairing, so
    // the order of the names and of the lists must stay in step.
    for (int i = 0; i < 4; ++i)
        WriteUnordered(section(kCHmUIClickSections[i]), self.GetClicks(i), older.GetClicks(i), kinds.clicks);
    WriteUnordered(section("temp_override_keys"), self.GetTempOverrideKeys(), older.GetTempOverrideKeys(),
                   kinds.tempKeys);
    // The deferred item writers run inside this call, so the items they hold are read now and not
    // during the comparison above.
    return CHmUISaveXml(path,
                        [&sections](QXmlStreamWriter& writer) {
                            writer.writeStartElement(QStringLiteral("ovverides"));
                            for (const Record& record : sections)
                                record.Write(writer);
                            writer.writeEndElement();
                        },
                        error);
}

// Applies a patch to this group, which should already hold the newer file's content. False means
// the file does not exist or could not be parsed, and nothing has been changed by then. True means
// it was read, not that each record found its target.
bool CHmUIGroupImpl::ApplyPatchFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    QDomDocument document;
    if (!CHmUIParseXmlOrReport(path, document, QCoreApplication::translate("CHmUIGroupImpl", "Loading customization file")))
        return false;
    const QDomElement root = document.documentElement();
    // The search covers all descendants in document order, not just the root's children, so a
    // section name must not double as the tag of an element nested in an earlier section. A
    // section that is not there gives a null element.
    const auto first = [&root](const char* name) {
        return root.elementsByTagName(QLatin1String(name)).item(0).toElement();
    };
    const Kinds& kinds = GetKinds();
    CHmUIApplyStringListPatch(first("partial_file_list"), m_partialFiles);
    // Definitions come before the menus, tool bars and other items because those look up their
    // definition_ref in this group. Applied later, a definition the user had added would not yet
    // be found.
    ApplyDefinitions(*this, first("definitions"));
    ApplyOrdered(*this, m_menus, first("menus"), false);
    ApplyOrdered(*this, m_toolbars, first("toolbars"), true);
    ApplyUnordered(*this, m_accelerators, first("accelerators"), kinds.accelerators);
    ApplyUnordered(*this, m_doubleClickActions, first("double_click_actions"), kinds.doubleClicks);
    ApplyOrdered(*this, m_contextMenus, first("context_menus"), false);
    // Each section is applied to the list of the same index as in WritePatch, with the one clicks
    // description for all four.
    for (int i = 0; i < 4; ++i)
        ApplyUnordered(*this, m_clicks[static_cast<size_t>(i)], first(kCHmUIClickSections[i]), kinds.clicks);
    ApplyUnordered(*this, m_tempOverrideKeys, first("temp_override_keys"), kinds.tempKeys);
    return true;
}
