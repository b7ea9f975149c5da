#include "ui/properties/HmApplyProperty.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLockedLayers.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbWorkOutChanges.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "properties/CHmProperty.h"
#include "ui/CHmUIServices.h"

#include <QScopedValueRollback>
#include <QString>

#include <vector>

CHmPropertyChangeScope::CHmPropertyChangeScope(const QString& key)
    : m_editor(OdEditorImpl::cast(odedEditor().get())), m_operation(key + QStringLiteral("_VALUE"))
{
    if (!m_editor.isNull())
        m_editor->FireModelessOperationWillStart(m_operation);
}

CHmPropertyChangeScope::~CHmPropertyChangeScope()
{
    if (!m_editor.isNull())
        m_editor->FireModelessOperationEnded(m_operation);
}

int HmApplyPropertyValue(OdDbDatabase& database, const OdDbObjectIdArray& ids,
                         const CHmPropertyDescription& description, const CHmVariant& value,
                         const CHmVariant& argument, bool* rolledBack, const QString& commandKey)
{
    if (rolledBack)
        *rolledBack = false;
    CHmPropertyChangeScope announce(commandKey.isEmpty() ? QStringLiteral("PROPERTY") : commandKey);
    // The recorder takes the edit as property changes, not as the raw
    // changes of the objects it makes: its mode flag is off meanwhile.
    CHmDocument* document = HmUI::ActiveDocument();
    CHmActionRecorder* recorder = document ? document->GetHmActionRecorder() : nullptr;
    bool* modeFlag = recorder ? recorder->GetModeFlag() : nullptr;
    const bool recording = modeFlag && *modeFlag && recorder->IsRecording();
    bool unused = false;
    const QScopedValueRollback<bool> quiet(modeFlag ? *modeFlag : unused, false);
    // The changes of all objects are one undo group of their own: the group
    // open before is closed first.
    database.startUndoRecord();
    size_t taken = 0;
    bool refused = false;
    std::vector<OdDbObjectPtr> changed;
    // The layers are asked once, not for each of a million objects.
    const OdDbLockedLayers layers(&database);
    // A value set on many entities' own groups is worked out on threads
    // first; each entity then takes its new groups here, in order, with the
    // undo record and the notices that setting it here would give. An
    // entity that did not suit, or refused the value there, is set here.
    const OdDbWorkedOutList worked =
        description.SetsOwnGroupsOnly()
            ? odDbWorkOutEntityChanges(
                  ids, [&](OdDbEntity* entity) { return description.SetValue(entity, value, argument) == kHmPropertyOk; },
                  true)
            : OdDbWorkedOutList();
    for (size_t i = 0; i < ids.size(); ++i) {
        const OdDbObjectId& id = ids[i];
        OdDbObjectPtr object;
        try {
            if (!layers.entityOnLocked(id))
                object = id.openObject(OdDb::kForWrite);
        } catch (const OdError&) {
        }
        if (object.isNull())
            continue;
        const bool tookWorkedOut =
            i < worked.size() && worked[i].to && object->takeWorkedOutGroups(worked[i].from, worked[i].to);
        if (!tookWorkedOut && description.SetValue(object.get(), value, argument) != kHmPropertyOk) {
            refused = true;
            break;
        }
        ++taken;
        if (recording && commandKey.isEmpty())
            changed.push_back(object);
    }
    if (refused || taken == 0) {
        // No empty or half step is left behind to undo.
        bool back = false;
        try {
            back = database.rollbackUndoRecord();
        } catch (const OdError&) {
        }
        if (rolledBack)
            *rolledBack = back;
        return int(ids.size() - (back ? 0 : taken));
    }
    for (const OdDbObjectPtr& object : changed)
        recorder->AddPropertyChanged(object.get(), description.GetGlobalCategory(), description.GetGlobalName(), value,
                                     argument);
    database.startUndoRecord();
    return 0;
}
