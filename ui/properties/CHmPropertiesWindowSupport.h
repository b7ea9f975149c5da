#pragma once

// What the palette's rows and edit handlers share: the names its editors
// carry between a build and the handlers, and the announcement of an edit.

#include "drawing/OdEditor.h"

#include <QObject>
#include <QString>
#include <QVariant>

class CHmPropertyDescription;

namespace HmPropertiesKeys {

// The running number of a row's editor in its build.
inline const char* const kIndex = "index";
// The row's property description (a generic pointer).
inline const char* const kDescription = "description";
// The entry of a combo box last shown or set.
inline const char* const kCommittedIndex = "committedIndex";
// The text of an editable combo box last shown or set.
inline const char* const kCommittedText = "committedText";

inline const CHmPropertyDescription* DescriptionOf(const QObject* editor)
{
    return editor ? static_cast<const CHmPropertyDescription*>(editor->property(kDescription).value<void*>())
                  : nullptr;
}

// Announces a change made from the palette to the editor reactors.
class CHmPropertyChangeScope
{
public:
    CHmPropertyChangeScope() : m_editor(OdEditorImpl::cast(odedEditor().get()))
    {
        if (!m_editor.isNull())
            m_editor->FireModelessOperationWillStart(OdString(QStringLiteral("PROPERTY_VALUE")));
    }
    ~CHmPropertyChangeScope()
    {
        if (!m_editor.isNull())
            m_editor->FireModelessOperationEnded(OdString(QStringLiteral("PROPERTY_VALUE")));
    }
    CHmPropertyChangeScope(const CHmPropertyChangeScope&) = delete;
    CHmPropertyChangeScope& operator=(const CHmPropertyChangeScope&) = delete;

private:
    OdEditorImplPtr m_editor;
};

} // namespace HmPropertiesKeys
