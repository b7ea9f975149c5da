#pragma once

// Setting a property on objects of a drawing from outside a command (the
// properties palette, the tool-bar combo boxes): one undo group, announced
// to the editor reactors as a modeless operation, and taken by a recording
// action recorder as property changes.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdEditor.h"
#include "kernel/CHmVariant.h"

#include <QString>

class CHmPropertyDescription;
class OdDbDatabase;

// Announces a change made outside a command to the editor reactors for its
// life, as the operation "KEY_VALUE". A recording action recorder takes a
// change of a key it knows ("LAYER", "COLOR", "LINETYPE", "LINEWEIGHT", ...)
// as the command that makes the same change; other changes it hears of by
// themselves.
class CHmPropertyChangeScope
{
public:
    explicit CHmPropertyChangeScope(const QString& key = QStringLiteral("PROPERTY"));
    ~CHmPropertyChangeScope();
    CHmPropertyChangeScope(const CHmPropertyChangeScope&) = delete;
    CHmPropertyChangeScope& operator=(const CHmPropertyChangeScope&) = delete;

private:
    OdEditorImplPtr m_editor;
    OdString m_operation;
};

// Sets the value on every object of ids as one undo group of the database.
// Objects that cannot be opened, or lie on a locked layer, are left alone.
// All or nothing: when an object refuses the value, the objects set before
// it get their old value back and no undo step remains (rolledBack tells
// whether that could be done; it cannot while undo recording is blocked).
// While the active document's recorder records, each object that took the
// value adds one property-change record; given a command key (a key of
// CHmPropertyChangeScope: "LAYER", "COLOR", ...) the recorder takes the
// change as the command that makes it on the selected objects instead. The
// result is 0 when at least one object took the value and none refused it;
// else the number of objects that did not take it.
int HmApplyPropertyValue(OdDbDatabase& database, const OdDbObjectIdArray& ids,
                         const CHmPropertyDescription& description, const CHmVariant& value,
                         const CHmVariant& argument = CHmVariant(), bool* rolledBack = nullptr,
                         const QString& commandKey = QString());
