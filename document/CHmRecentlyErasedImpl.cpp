/*
 * Turns editor and database notifications into two id lists, one being gathered and one published.
 * The nested listeners only pass what they hear to their owner's OnCommandEvent and
 * OnObjectErased. A command's start opens the gathering, erase notifications fill it, and the
 * command's end publishes or drops it, so GetErasedObjects keeps answering with the former list
 * while an erasing command runs.
 */
#include "document/CHmRecentlyErasedImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEditor.h"
#include "kernel/CHmString.h"

#include <array>

namespace {

// Our own ERASE and OOPS go by the names the user types.
const std::array<const char16_t*, 6> kErasingCommands = {
    u"_DELETE", u"_ERASE", u"_MAKEBLOCK", u"_EXPORTDRAWING", u"_-MAKEBLOCK", u"_-EXPORTDRAWING"};
const std::array<const char16_t*, 4> kForgettingCommands = {u"_UNDELETE", u"_OOPS", u"_CLOSECOMPONENT",
                                                            u"_SAVECOMPONENT"};

template <size_t N>
bool IsOneOf(const CHmString& name, const std::array<const char16_t*, N>& names)
{
    for (const char16_t* each : names)
        if (name.compare(CHmString(QString::fromUtf16(each))) == 0)
            return true;
    return false;
}

} // namespace

CHmRecentlyErasedImpl::CHmRecentlyErasedImpl()
{
    m_editorListener.owner = this;
    m_databaseListener.owner = this;
}

CHmRecentlyErasedImpl::~CHmRecentlyErasedImpl()
{
    // The listeners are members, so both registrations must be gone before they are destroyed.
    Detach();
}

void CHmRecentlyErasedImpl::Attach(OdDbDatabase* database)
{
    // Attaching again must not leave the listeners registered with the former drawing, or twice
    // with the editor.
    Detach();
    m_database = database;
    if (m_database)
        m_database->addReactor(&m_databaseListener);
    if (OdRxEventPtr editor = odedEditor()) {
        // The listener has two reactor bases; Detach casts to the same one, so the pointer removed
        // is the pointer added.
        editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorListener));
        m_inEditor = true;
    }
}

void CHmRecentlyErasedImpl::Detach()
{
    if (m_database)
        m_database->removeReactor(&m_databaseListener);
    m_database = nullptr;
    if (m_inEditor) {
        if (OdRxEventPtr editor = odedEditor())
            editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorListener));
        m_inEditor = false;
    }
}

void CHmRecentlyErasedImpl::OnCommandEvent(const OdEdCommand* command, bool starting, bool succeeded)
{
    if (!command)
        return;
    const CHmString name(command->globalName());
    if (IsOneOf(name, kErasingCommands)) {
        m_collecting = starting;
        // Only success replaces the published list, with an empty one if nothing was erased; after
        // a cancel the earlier list stays.
        if (!starting && succeeded)
            m_erased = m_collected;
        m_collected.clear();
    }
    if (!starting && IsOneOf(name, kForgettingCommands))
        m_erased.clear();
}

void CHmRecentlyErasedImpl::OnObjectErased(const OdDbDatabase* database, const OdDbObject* object, bool erased)
{
    // Reports of an object coming back (erased is false) and reports from another drawing are not
    // gathered.
    if (m_collecting && erased && database == m_database && object)
        m_collected.append(object->objectId());
}

void CHmRecentlyErasedImpl::EditorListener::commandWillStart(OdEdCommand* command, OdEdCommandContext*)
{
    owner->OnCommandEvent(command, true, true);
}

void CHmRecentlyErasedImpl::EditorListener::commandEnded(OdEdCommand* command, OdEdCommandContext*)
{
    owner->OnCommandEvent(command, false, true);
}

void CHmRecentlyErasedImpl::EditorListener::commandCancelled(OdEdCommand* command, OdEdCommandContext*)
{
    owner->OnCommandEvent(command, false, false);
}

void CHmRecentlyErasedImpl::EditorListener::commandFailed(OdEdCommand* command, OdEdCommandContext*)
{
    owner->OnCommandEvent(command, false, false);
}

void CHmRecentlyErasedImpl::DatabaseListener::objectErased(const OdDbDatabase* db, const OdDbObject* object,
                                                           bool erased)
{
    owner->OnObjectErased(db, object, erased);
}
