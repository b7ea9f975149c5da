#pragma once

// The names the palette's editors carry between a build and the edit
// handlers.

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

} // namespace HmPropertiesKeys
