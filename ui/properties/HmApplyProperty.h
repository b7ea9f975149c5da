#pragma once

// Setting a property on objects of a drawing from outside a command (the
// properties palette, the tool-bar combo boxes): one undo group, announced
// to the editor reactors as a modeless operation, and taken by a recording
// action recorder as property changes.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdEditor.h"
#include "kernel/CHmVariant.h"

class CHmPropertyDescription;
class OdDbDatabase;

// Announces a change made outside a command to the editor reactors for its
// life.
class CHmPropertyChangeScope
{
public:
    CHmPropertyChangeScope();
    ~CHmPropertyChangeScope();
    CHmPropertyChangeScope(const CHmPropertyChangeScope&) = delete;
    CHmPropertyChangeScope& operator=(const CHmPropertyChangeScope&) = delete;

private:
    OdEditorImplPtr m_editor;
};

// Sets the value on every object of ids as one undo group of the database.
// While the active document's recorder records, each object that took the
// value adds one property-change record. The result is the number of
// objects that did not take it (could not be opened, or refused it).
int HmApplyPropertyValue(OdDbDatabase& database, const OdDbObjectIdArray& ids,
                         const CHmPropertyDescription& description, const CHmVariant& value,
                         const CHmVariant& argument = CHmVariant());
