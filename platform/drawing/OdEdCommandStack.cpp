/*
 * Keeps the registered commands in groups, finds them by case-folded name, runs them and tells
 * reactors what happens. Group and reactor lists share one mutex, which is held for reading or
 * changing them and released before reactors are called. Notifications go through fanOut, which
 * gathers listeners from the stack's own list and from the editor's reactors. Because a reactor
 * may change the stack, the removal methods announce first and then search again before erasing.
 * The class init function must run bases first, and the uninit function reverses it.
 */
#include "drawing/OdEdCommandStack.h"

#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <QRecursiveMutex>

#include <algorithm>
#include <vector>

ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdCommand, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdCommandStackReactor, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdCommandStack, OdRxObject)

OdString OdEdCommand::localName() const
{
    return globalName();
}

OdUInt32 OdEdCommand::flags() const
{
    return 0;
}

OdRxModule* OdEdCommand::module() const
{
    return nullptr;
}

OdEdCommandPtr OdEdFunctionCommand::createObject(const OdString& groupName, const OdString& globalName,
                                                 const OdString& localName, OdUInt32 flags, Function work)
{
    return OdRxObjectImpl<OdEdFunctionCommand, OdEdCommand>::createObject(groupName, globalName, localName,
                                                                          flags, std::move(work));
}

OdEdFunctionCommand::OdEdFunctionCommand(const OdString& groupName, const OdString& globalName,
                                         const OdString& localName, OdUInt32 flags, Function work)
    : m_groupName(groupName), m_globalName(globalName), m_localName(localName), m_flags(flags),
      m_work(std::move(work))
{
}

void OdEdFunctionCommand::execute(OdEdCommandContext* context)
{
    // Calling an empty std::function would throw, so a command created without work simply does
    // nothing.
    if (m_work)
        m_work(context);
}

void OdEdCommandStackReactor::commandAdded(OdEdCommand*) {}
void OdEdCommandStackReactor::commandWillBeRemoved(OdEdCommand*) {}
void OdEdCommandStackReactor::commandWillStart(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandEnded(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandCancelled(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandFailed(OdEdCommand*, OdEdCommandContext*) {}

OdEdCommandPtr OdEdCommandStackReactor::unknownCommand(const OdString&, OdEdCommandContext*)
{
    return OdEdCommandPtr();
}

namespace {

// Names and group names compare without regard to letter case.
QString foldCase(const OdString& name)
{
    return name.qString().toUpper();
}

// Walks a snapshot of commands.
class CommandIterator : public OdRxIterator
{
public:
    explicit CommandIterator(std::vector<OdEdCommandPtr> commands) : m_commands(std::move(commands)) {}

    bool done() const override { return m_position >= m_commands.size(); }
    bool next() override
    {
        // The position stops at the end, so further calls are harmless. With two commands, next()
        // gives true (position 1), then false (position 2), and stays there.
        if (m_position < m_commands.size())
            ++m_position;
        return !done();
    }
    OdRxObjectPtr object() const override
    {
        return done() ? OdRxObjectPtr() : OdRxObjectPtr(m_commands[m_position].get());
    }

private:
    // These references keep the commands alive for the walk even if they are removed from the
    // stack meanwhile.
    std::vector<OdEdCommandPtr> m_commands;
    size_t m_position = 0;
};

class OdEdCommandStackImpl : public OdEdCommandStack
{
public:
    void addCommand(OdEdCommand* command) override;
    OdEdCommandPtr lookupCmd(const OdString& name, int lookupFlags, const OdString& groupName) const override;
    void executeCommand(OdEdCommand* command, OdEdCommandContext* context) override;
    OdEdCommandPtr fireUnknownCommand(const OdString& name, OdEdCommandContext* context) override;
    OdRxIteratorPtr newIterator() const override;
    OdRxDictionaryIteratorPtr newGroupIterator() const override;
    void removeCmd(const OdString& groupName, const OdString& globalName) override;
    void removeGroup(const OdString& groupName) override;
    void addReactor(OdEdCommandStackReactor* reactor) override;
    void removeReactor(OdEdCommandStackReactor* reactor) override;

private:
    // The names are folded once, when the command is added: lookups run for
    // every token the command line reads.
    struct Entry
    {
        // The stack's own reference to the command, dropped when the entry is erased.
        OdEdCommandPtr command;
        QString globalKey;
        QString localKey;
    };
    struct Group
    {
        // The name as spelled by the first command added to the group; later spellings that differ
        // only in letter case join the same group.
        OdString name;
        QString key;
        std::vector<Entry> entries; // in the order added
    };

    // A reactor of one notification: registered here, or an editor reactor that
    // also implements the command-stack interface.
    struct Listener
    {
        // Holds the reactor until the notification is over, so one that removes itself while being
        // called is not destroyed under its own feet.
        OdRxObjectPtr keepAlive;
        OdEdCommandStackReactor* reactor = nullptr;
        // The pointer under which the editor knows the reactor. It is kept beside the cast pointer
        // because stillListening must ask the editor about the object in its OdRxEventReactor
        // form.
        const OdRxEventReactor* editorEntry = nullptr; // null for the stack's own reactors
    };

    // Call with m_mutex held. The pointer refers into m_groups and goes stale as soon as a group
    // is added or erased.
    Group* findGroup(const QString& foldedName);
    const Group* findGroup(const QString& foldedName) const;
    std::vector<Listener> listeners(OdEditorImpl* editor) const;
    bool stillListening(const Listener& listener, OdEditorImpl* editor) const;

    // Runs `call` for every listener by the fan-out rule: a snapshot taken
    // now, each entry called only if still registered when its turn comes. The
    // stack's lock is not held while reactors run, so they may change the stack.
    template <class Call>
    void fanOut(Call&& call)
    {
        // The editor reference is taken once and serves both the snapshot and the later checks, so
        // the two look at the same editor.
        OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor());
        for (const Listener& listener : listeners(editor)) {
            if (stillListening(listener, editor))
                call(listener.reactor);
        }
    }

    // Recursive, because localName() and globalName() of a command are called with it held, and an
    // override that looks something up in the stack on the same thread would otherwise deadlock.
    // Mutable, because const lookups lock it too.
    mutable QRecursiveMutex m_mutex;
    // The order matters: lookupCmd without a group name searches from the back.
    std::vector<Group> m_groups; // in creation order
    std::vector<OdEdCommandStackReactorPtr> m_reactors;
};

OdEdCommandStackImpl::Group* OdEdCommandStackImpl::findGroup(const QString& foldedName)
{
    auto found = std::find_if(m_groups.begin(), m_groups.end(),
                              [&](const Group& g) { return g.key == foldedName; });
    return found == m_groups.end() ? nullptr : &*found;
}

const OdEdCommandStackImpl::Group* OdEdCommandStackImpl::findGroup(const QString& foldedName) const
{
    // The cast is sound because the search changes nothing, and the result is handed back as
    // const.
    return const_cast<OdEdCommandStackImpl*>(this)->findGroup(foldedName);
}

void OdEdCommandStackImpl::addCommand(OdEdCommand* command)
{
    if (!command)
        throw OdError(eNullObjectPointer);
    const OdString groupName = command->groupName();
    const QString globalName = foldCase(command->globalName());
    // An empty global key is refused here, so no entry can ever be found by an empty global name.
    if (globalName.isEmpty())
        throw OdError(eInvalidInput);
    {
        QMutexLocker lock(&m_mutex);
        Group* group = findGroup(foldCase(groupName));
        if (!group) {
            m_groups.push_back(Group{groupName, foldCase(groupName), {}});
            // Taken after push_back, which may move the groups and make older pointers into the
            // vector stale.
            group = &m_groups.back();
        }
        const bool clash = std::any_of(group->entries.begin(), group->entries.end(),
                                       [&](const Entry& e) { return e.globalKey == globalName; });
        // A group created just above has no entries and cannot clash, so this exception does not
        // leave an empty group behind.
        if (clash)
            throw OdError(eDuplicateKey);
        // The local name is not checked for duplicates; when two commands share one, the search
        // order in lookupCmd decides which is found.
        group->entries.push_back(Entry{command, globalName, foldCase(command->localName())});
    }
    // A reactor may remove the command again during the notification, so this reference keeps it
    // valid for the reactors still to be called.
    OdEdCommandPtr keep(command);
    fanOut([&](OdEdCommandStackReactor* r) { r->commandAdded(command); });
}

OdEdCommandPtr OdEdCommandStackImpl::lookupCmd(const OdString& name, int lookupFlags,
                                               const OdString& groupName) const
{
    if (lookupFlags == 0)
        lookupFlags = kGlobalOrLocal;
    const QString wanted = foldCase(name);
    QMutexLocker lock(&m_mutex);

    // The groups to search, in order. It stays empty when the named group does not exist, and both
    // searches then find nothing. The pointers are usable because the lock is held to the end of
    // the method.
    std::vector<const Group*> searched;
    if (groupName.isEmpty()) {
        for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
            searched.push_back(&*it);
    } else if (const Group* group = findGroup(foldCase(groupName))) {
        searched.push_back(group);
    }

    // Compares one of the two keys, chosen by a member pointer, through all searched groups, and
    // returns the first match.
    const auto search = [&](QString Entry::*key) -> OdEdCommandPtr {
        for (const Group* group : searched) {
            for (const Entry& entry : group->entries) {
                if (entry.*key == wanted)
                    return entry.command;
            }
        }
        return OdEdCommandPtr();
    };
    // The global pass covers every searched group before the local pass begins, so a global match
    // in an old group beats a local match in a newer one. For example, "_line" folds to "_LINE";
    // if the older group has that global name and the newer one has it as a local name, flags 0
    // become 3 and the older group's command is returned.
    if (lookupFlags & kGlobalName) {
        if (OdEdCommandPtr found = search(&Entry::globalKey))
            return found;
    }
    if (lookupFlags & kLocalName)
        return search(&Entry::localKey);
    return OdEdCommandPtr();
}

void OdEdCommandStackImpl::executeCommand(OdEdCommand* command, OdEdCommandContext* context)
{
    if (!command)
        throw OdError(eNullObjectPointer);
    // Held for the run: the command may remove itself from the stack.
    OdEdCommandPtr keep(command);
    // The context is held as well, since the closing notification still passes it on after the
    // command has run.
    OdEdCommandContextPtr keepContext(context);
    // Outside the try block: if a reactor throws here, the command does not run and no closing
    // notification follows.
    fanOut([&](OdEdCommandStackReactor* r) { r->commandWillStart(command, context); });
    try {
        command->execute(context);
    } catch (const OdEdCancel&) {
        // Cancelling is caught apart from other exceptions so that reactors can tell it from a
        // failure; the catch-all has to come last.
        fanOut([&](OdEdCommandStackReactor* r) { r->commandCancelled(command, context); });
        throw;
    } catch (...) {
        fanOut([&](OdEdCommandStackReactor* r) { r->commandFailed(command, context); });
        throw;
    }
    // Also outside the try block, so an exception from a reactor here does not report a command
    // that finished as failed.
    fanOut([&](OdEdCommandStackReactor* r) { r->commandEnded(command, context); });
}

OdEdCommandPtr OdEdCommandStackImpl::fireUnknownCommand(const OdString& name, OdEdCommandContext* context)
{
    OdEdCommandPtr supplied;
    fanOut([&](OdEdCommandStackReactor* r) {
        // fanOut has no early exit; once a command is supplied, the remaining reactors are passed
        // over without being asked.
        if (supplied.isNull())
            supplied = r->unknownCommand(name, context);
    });
    return supplied;
}

OdRxIteratorPtr OdEdCommandStackImpl::newIterator() const
{
    // Copied under the lock and walked without it, so a caller may add or remove commands while
    // iterating.
    std::vector<OdEdCommandPtr> commands;
    {
        QMutexLocker lock(&m_mutex);
        for (const Group& group : m_groups) {
            for (const Entry& entry : group.entries)
                commands.push_back(entry.command);
        }
    }
    return OdRxObjectImpl<CommandIterator, OdRxIterator>::createObject(std::move(commands));
}

OdRxDictionaryIteratorPtr OdEdCommandStackImpl::newGroupIterator() const
{
    OdRxDictionaryPtr groups = OdRxDictionary::createObject();
    {
        QMutexLocker lock(&m_mutex);
        for (const Group& group : m_groups) {
            OdRxDictionaryPtr commands = OdRxDictionary::createObject();
            // Matches the stack's own rule that global names in a group differ by more than letter
            // case, so no two entries share a key.
            commands->setCaseSensitive(false);
            for (const Entry& entry : group.entries)
                commands->putAt(entry.command->globalName(), entry.command);
            groups->putAt(group.name, commands);
        }
    }
    // The dictionaries are built for this call alone, so later changes to the stack do not show in
    // them.
    return groups->newIterator(OdRx::kDictCollated);
}

void OdEdCommandStackImpl::removeCmd(const OdString& groupName, const OdString& globalName)
{
    const QString wanted = foldCase(globalName);
    OdEdCommandPtr command;
    {
        QMutexLocker lock(&m_mutex);
        const Group* group = findGroup(foldCase(groupName));
        if (!group)
            return;
        auto found = std::find_if(group->entries.begin(), group->entries.end(),
                                  [&](const Entry& e) { return e.globalKey == wanted; });
        if (found == group->entries.end())
            return;
        // The reference outlives the entry: it serves the notification, and since it is declared
        // outside the later lock, the command cannot be destroyed while that lock is held.
        command = found->command;
    }
    fanOut([&](OdEdCommandStackReactor* r) { r->commandWillBeRemoved(command); });

    // Looked up again: a reactor may have changed the stack meanwhile.
    QMutexLocker lock(&m_mutex);
    Group* group = findGroup(foldCase(groupName));
    if (!group)
        return;
    // Matched by identity, not by name: if a reactor has replaced the command with another of the
    // same name, the new one stays.
    auto found = std::find_if(group->entries.begin(), group->entries.end(),
                              [&](const Entry& e) { return e.command == command; });
    if (found != group->entries.end())
        group->entries.erase(found);
    // Emptied groups are dropped. Adding to the group later creates it anew at the back, where
    // lookupCmd searches it first. The pointer difference is the group's index: 2 for the third
    // group.
    if (group->entries.empty())
        m_groups.erase(m_groups.begin() + (group - m_groups.data()));
}

void OdEdCommandStackImpl::removeGroup(const OdString& groupName)
{
    std::vector<OdEdCommandPtr> commands;
    {
        QMutexLocker lock(&m_mutex);
        const Group* group = findGroup(foldCase(groupName));
        if (!group)
            return;
        // Collected first because the lock must be free while reactors are told, and because these
        // references keep the commands alive until the method returns.
        for (const Entry& entry : group->entries)
            commands.push_back(entry.command);
    }
    for (const OdEdCommandPtr& command : commands)
        fanOut([&](OdEdCommandStackReactor* r) { r->commandWillBeRemoved(command); });

    QMutexLocker lock(&m_mutex);
    // The earlier group pointer cannot be reused, since reactors may have added or erased groups
    // in between.
    Group* group = findGroup(foldCase(groupName));
    if (!group)
        return;
    // Only the commands announced; one added by a reactor meanwhile stays.
    auto& list = group->entries;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entry& e) {
                                  return std::find(commands.begin(), commands.end(), e.command) != commands.end();
                              }),
               list.end());
    // The group survives if a reactor put a new command into it.
    if (list.empty())
        m_groups.erase(m_groups.begin() + (group - m_groups.data()));
}

void OdEdCommandStackImpl::addReactor(OdEdCommandStackReactor* reactor)
{
    if (!reactor)
        return;
    QMutexLocker lock(&m_mutex);
    // Adding a reactor twice has no effect, so it is called once per event and one removeReactor
    // call is enough.
    if (std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.emplace_back(reactor);
}

void OdEdCommandStackImpl::removeReactor(OdEdCommandStackReactor* reactor)
{
    // Declared before the lock, so the last reference is dropped after unlocking.
    OdEdCommandStackReactorPtr removed;
    QMutexLocker lock(&m_mutex);
    auto found = std::find(m_reactors.begin(), m_reactors.end(), reactor);
    if (found == m_reactors.end())
        return;
    removed = *found;
    m_reactors.erase(found);
}

// Takes the snapshot for one notification: the stack's own reactors in the order they were added,
// then fitting reactors of the editor. A null editor leaves just the first part.
std::vector<OdEdCommandStackImpl::Listener> OdEdCommandStackImpl::listeners(OdEditorImpl* editor) const
{
    std::vector<Listener> result;
    {
        QMutexLocker lock(&m_mutex);
        for (const OdEdCommandStackReactorPtr& reactor : m_reactors)
            result.push_back(Listener{OdRxObjectPtr(reactor.get()), reactor.get(), nullptr});
    }
    if (!editor)
        return result;
    for (const OdRxEventReactorPtr& entry : editor->reactors()) {
        // The cast succeeds for editor reactors that also implement the command-stack interface;
        // the others are skipped.
        auto* reactor = dynamic_cast<OdEdCommandStackReactor*>(entry.get());
        if (!reactor)
            continue;
        // A reactor registered in both places is called once and counts as the stack's own, so
        // stillListening checks it against m_reactors.
        const bool known = std::any_of(result.begin(), result.end(),
                                       [reactor](const Listener& l) { return l.reactor == reactor; });
        if (!known)
            result.push_back(Listener{OdRxObjectPtr(entry.get()), reactor, entry.get()});
    }
    return result;
}

bool OdEdCommandStackImpl::stillListening(const Listener& listener, OdEditorImpl* editor) const
{
    // Each listener is checked where it was registered, which lets a reactor removed by an earlier
    // one in the same round be skipped.
    if (listener.editorEntry)
        return editor && editor->hasReactor(listener.editorEntry);
    QMutexLocker lock(&m_mutex);
    return std::find(m_reactors.begin(), m_reactors.end(), listener.reactor) != m_reactors.end();
}

} // namespace

OdEdCommandStackPtr odedCreateCommandStack()
{
    return OdRxObjectImpl<OdEdCommandStackImpl, OdEdCommandStack>::createObject();
}

void odedInitCommandStackClasses()
{
    // OdEdCommandContext must come before OdDbCommandContext, which names it as its base class.
    OdEdCommand::rxInit();
    OdEdCommandStackReactor::rxInit();
    OdEdCommandStack::rxInit();
    OdEdCommandContext::rxInit();
    OdDbCommandContext::rxInit();
}

void odedUninitCommandStackClasses()
{
    OdDbCommandContext::rxUninit();
    OdEdCommandContext::rxUninit();
    OdEdCommandStack::rxUninit();
    OdEdCommandStackReactor::rxUninit();
    OdEdCommand::rxUninit();
}

OdEdCommandStackPtr odedRegCmds()
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    // Without a system registry there is nowhere to look, and the caller gets null.
    if (registry.isNull())
        return OdEdCommandStackPtr();
    return OdEdCommandStackPtr(registry->getAt(u"OdEdCommandStack"));
}

OdEdCommandPtr odedFireUnknownCommand(OdEdCommandStack* stack, const OdString& name,
                                      OdEdCommandContext* context)
{
    return stack ? stack->fireUnknownCommand(name, context) : OdEdCommandPtr();
}
