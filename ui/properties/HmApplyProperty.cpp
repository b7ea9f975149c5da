#include "ui/properties/HmApplyProperty.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "properties/CHmProperty.h"
#include "ui/CHmUIServices.h"

#include <QScopedValueRollback>
#include <QString>

namespace {

const QString kOperation = QStringLiteral("PROPERTY_VALUE");

} // namespace

CHmPropertyChangeScope::CHmPropertyChangeScope() : m_editor(OdEditorImpl::cast(odedEditor().get()))
{
    if (!m_editor.isNull())
        m_editor->FireModelessOperationWillStart(OdString(kOperation));
}

CHmPropertyChangeScope::~CHmPropertyChangeScope()
{
    if (!m_editor.isNull())
        m_editor->FireModelessOperationEnded(OdString(kOperation));
}

int HmApplyPropertyValue(OdDbDatabase& database, const OdDbObjectIdArray& ids,
                         const CHmPropertyDescription& description, const CHmVariant& value,
                         const CHmVariant& argument)
{
    int failures = 0;
    CHmPropertyChangeScope announce;
    // The recorder takes the edit as property changes, not as the raw
    // changes of the objects it makes: its mode flag is off meanwhile.
    CHmDocument* document = HmUI::ActiveDocument();
    CHmActionRecorder* recorder = document ? document->GetHmActionRecorder() : nullptr;
    bool* modeFlag = recorder ? recorder->GetModeFlag() : nullptr;
    const bool recording = modeFlag && *modeFlag && recorder->IsRecording();
    bool unused = false;
    const QScopedValueRollback<bool> quiet(modeFlag ? *modeFlag : unused, false);
    // The changes of all objects are one undo group of their own.
    database.startUndoRecord();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        try {
            object = id.openObject(OdDb::kForWrite);
        } catch (const OdError&) {
        }
        if (object.isNull() || description.SetValue(object.get(), value, argument) != kHmPropertyOk) {
            ++failures;
            continue;
        }
        if (recording)
            recorder->AddPropertyChanged(object.get(), description.GetGlobalCategory(), description.GetGlobalName(),
                                         value, argument);
    }
    database.startUndoRecord();
    return failures;
}
