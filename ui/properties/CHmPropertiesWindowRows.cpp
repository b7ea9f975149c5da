// The rows of the properties palette, their editors, and setting an edited
// value on the objects shown.

#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/properties/CHmPropertiesWindowSupport.h"
#include "ui/properties/CHmQtPropertyColorComboBox.h"
#include "ui/properties/HmApplyProperty.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "ui/CHmUIServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>

namespace {

using HmPropertiesKeys::DescriptionOf;
const char* const kIndexProperty = HmPropertiesKeys::kIndex;
const char* const kDescriptionProperty = HmPropertiesKeys::kDescription;
const char* const kCommittedProperty = HmPropertiesKeys::kCommittedIndex;

} // namespace

void CHmPropertiesWindow::ClearRows()
{
    // The order matters. m_groups points at children of m_content, and the editors there keep raw
    // pointers to descriptions taken from m_collection, so the group list is emptied first, the
    // widgets are deleted next and the collection is let go last.
    MarkerOff();
    m_groups.clear();
    delete m_content;
    m_collection.reset();
    m_content = new QWidget(m_frameProperties);
    auto* layout = new QVBoxLayout(m_content);
    layout->setObjectName(QStringLiteral("vboxLayoutScroll"));
    // A fresh content widget holds just this stretch. BuildRows takes it out by position, as item
    // 0, so nothing may be put in the layout ahead of it.
    layout->addStretch();
    m_frameProperties->setWidget(m_content);
    m_frameProperties->setWidgetResizable(true);
}

// Rebuilds the palette for the objects in ids. The first object that ids names decides which
// properties exist, which are read-only and which rows can be shown; the other objects only decide
// whether a value is shown as varying. With no ids, a first object that does not open or no
// collection, the palette stays empty.
void CHmPropertiesWindow::BuildRows(const OdRxClass* cls, const OdDbObjectIdArray& ids)
{
    // The scroll position and the focused row are read before ClearRows deletes the widgets that
    // hold them. The row is remembered by its running number, and -1 matches no row.
    const int scroll = m_frameProperties->verticalScrollBar() ? m_frameProperties->verticalScrollBar()->value() : 0;
    QWidget* focus = QApplication::focusWidget();
    const int focusIndex = focus && focus->property(kIndexProperty).isValid() ? focus->property(kIndexProperty).toInt()
                                                                              : -1;
    // No row of an earlier build may survive: its editor would set values on
    // objects no longer shown.
    ClearRows();
    if (ids.empty())
        return;
    OdDbObjectPtr first = ids[0].openObject();
    if (first.isNull())
        return;
    m_collection = CHmPropertyBase::CreatePropertyCollection(first.get(), cls);
    if (!m_collection)
        return;

    // Painting stays off until all rows are in place, so the palette does not flicker while it
    // grows. The early returns above come before this line, so they cannot leave painting switched
    // off.
    setUpdatesEnabled(false);
    const QSignalBlocker blocker(this);
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    // takeAt hands the layout item over to the caller, so it has to be deleted here.
    delete layout->takeAt(0); // the stretch goes back at the end
    std::vector<std::pair<QString, int>> categories;
    m_collection->GetCategories(categories);
    const int mode = DisplayMode();

    // Every value first, each object opened once.
    std::vector<const CHmPropertyDescription*> all;
    // The position in this list is the key for everything below: values[i] and varies[i] belong to
    // all[i], and the sorted row lists hold such positions, not row numbers.
    for (int i = 0; i < m_collection->GetCount(); ++i)
        all.push_back(m_collection->GetAt(i));
    std::vector<CHmVariant> values;
    std::vector<bool> varies;
    HmCommonPropertyValues(all, ids, values, varies);

    int index = 0;
    int widest = 0;
    QWidget* focusEditor = nullptr;
    QList<QLabel*> labels;
    for (const auto& [category, count] : categories) {
        auto* group = new QGroupBox(category, m_content);
        group->setCheckable(false);
        auto* grid = new QGridLayout(group);
        grid->setSpacing(0);
        grid->setColumnStretch(mode == 2 ? 2 : 1, 1);
        layout->addWidget(group);
        m_groups << group;

        // The maps sort the rows of a category by name, and the editable ones are listed before
        // the read-only ones. With Radius and Center editable and Area read-only, the rows come
        // out as Center, Radius, Area. The name is the key, so a later property with the same name
        // in the same category and map takes the place of the earlier one.
        std::map<QString, size_t> editable;
        std::map<QString, size_t> readOnly;
        // Counts the properties found for this category, so the scan can stop once the number
        // given by GetCategories is reached.
        int taken = 0;
        for (size_t i = 0; i < all.size() && taken < count; ++i) {
            if (all[i]->GetCategory().qstring() != category)
                continue;
            ++taken;
            (all[i]->IsReadOnly(first.get()) ? readOnly : editable)[all[i]->GetName().qstring()] = i;
        }
        std::vector<size_t> rows;
        for (const auto& entry : editable)
            rows.push_back(entry.second);
        for (const auto& entry : readOnly)
            rows.push_back(entry.second);

        int row = 0;
        for (size_t at : rows) {
            const CHmPropertyDescription& description = *all[at];
            const QString guid = description.GetType().GetGUID().qstring();
            // The vertex list and its parts name one object's vertices.
            if (ids.size() > 1 && CHmPropertyType::IsVertexType(description.GetType().GetGUID()))
                continue;
            // A property the object cannot show (a fit point of a spline
            // without fit data) gets no row.
            CHmVariant own;
            // The first object's own value is read apart from the common values because it does
            // two jobs: a throw here means the row is left out, and a list property takes its
            // choices from it when the objects disagree.
            try {
                own = description.GetValue(first.get());
            } catch (const OdError&) {
                continue;
            }
            auto* name = new QLabel(description.GetName().qstring() + QLatin1Char(' '), group);
            name->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            labels << name;
            widest = std::max(widest, name->sizeHint().width());
            QWidget* editor = CreateEditor(description, own, group);
            // Only rows that are really made get a number, since skipped properties leave the loop
            // before this. The number runs on across the categories, and a rebuild uses it to find
            // the row that had the focus.
            editor->setProperty(kIndexProperty, index);
            // The object name links a row to its property type: LineEditChanged hands it to
            // PartArgument, which looks up the point list the row belongs to. A type without a
            // GUID falls back to the property's name.
            editor->setObjectName(guid.isEmpty() ? description.GetName().qstring() : guid);
            editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Where the objects disagree a list shows the first one's choices.
            ShowValue(editor, description, varies[at] ? own : values[at], varies[at]);
            if (mode == 2) {
                grid->addWidget(new QLabel(group), row + 1, 0); // the properties here carry no icons
                grid->addWidget(name, row + 1, 1);
                grid->addWidget(editor, row + 1, 2);
            } else {
                grid->addWidget(name, row + 1, 0);
                grid->addWidget(editor, row + 1, 1);
            }
            if (index == focusIndex)
                focusEditor = editor;
            ++index;
            ++row;
        }
    }
    // Each group has a grid of its own, so their label columns would differ in width. Giving all
    // of them the widest label's width lines the editors up across the groups; mode 0 leaves each
    // grid to itself. The label column is 1 in mode 2, where column 0 is the icon place, and
    // otherwise 0.
    if (mode != 0)
        for (QGroupBox* group : m_groups)
            static_cast<QGridLayout*>(group->layout())->setColumnMinimumWidth(mode == 2 ? 1 : 0, widest);
    layout->addStretch();
    if (m_frameProperties->verticalScrollBar())
        m_frameProperties->verticalScrollBar()->setValue(scroll);
    setUpdatesEnabled(true);
    // The focus is set last, when the new editors sit in their layout. If the new build has fewer
    // rows than the remembered number, no row takes it.
    if (focusEditor)
        focusEditor->setFocus();
}

// Puts a value into an editor without setting it on the objects, and records it as the committed
// state that the edit handlers compare with or go back to. The colour box is tested before the
// plain combo box because it is one too, and the general branch would add entries to the colour
// list that all colour editors share.
void CHmPropertiesWindow::ShowValue(QWidget* editor, const CHmPropertyDescription& description,
                                    const CHmVariant& value, bool varies)
{
    const QString variesText = QString::fromUtf16(kHmVariesText);
    if (auto* edit = qobject_cast<CHmPropertiesWindowLineEdit*>(editor)) {
        const QString text = varies ? variesText : FormatValue(description, value);
        // A row shown again with the same text keeps what is typed into it.
        if (edit->text() != text || edit->GetCommittedText() != text) {
            edit->setText(text);
            edit->SetCommittedText(text);
            edit->setCursorPosition(0);
        }
    } else if (auto* colors = qobject_cast<CHmQtPropertyColorComboBox*>(editor)) {
        colors->ShowValue(varies ? variesText : value.GetString().qstring());
        colors->setProperty(kCommittedProperty, colors->currentIndex());
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Filling the box and choosing an entry would otherwise send currentIndexChanged, and
        // ComboBoxChanged would write the value just shown back to the objects.
        const QSignalBlocker boxBlocker(box);
        int current = -1;
        if (value.GetType() == CHmVariant::kCollection) {
            // A list of choices: its labels, the current one chosen, and a
            // trailing "*VARIES*" where the objects disagree.
            const CHmVariantCollection& choices = value.GetCollection();
            for (const CHmVariantCollectionElement& choice : choices.elements)
                box->addItem(FormatValue(description, choice.GetValue()));
            // An index outside the list falls back to the first entry: with three choices, 2 stays
            // 2, while 5 or -1 becomes 0.
            current = choices.currentIndex < 0 || choices.currentIndex >= box->count() ? 0 : choices.currentIndex;
        }
        // A varying value, or one that is not itself a list, is looked up by its text without
        // regard to case, and added at the end if absent. Three choices with objects that disagree
        // give a fourth entry "*VARIES*" at index 3, which becomes the current one.
        if (varies || value.GetType() != CHmVariant::kCollection) {
            const QString text = varies ? variesText : FormatValue(description, value);
            current = box->findText(text, Qt::MatchFixedString);
            if (current < 0) {
                box->addItem(text);
                current = box->count() - 1;
            }
        }
        for (int i = 0; i < box->count(); ++i)
            box->setItemData(i, box->property(kDescriptionProperty), Qt::UserRole);
        box->setCurrentIndex(current);
        box->setToolTip(box->currentText());
        // ComboBoxChanged returns to this index when a new choice is refused, so it must be the
        // entry now on show.
        box->setProperty(kCommittedProperty, current);
        box->setProperty(HmPropertiesKeys::kCommittedText, box->currentText());
    }
}

// Finds which point the row's value belongs to. For a part of a point list the argument is the
// index chosen in that list, so with the third vertex chosen it is 2. For other rows, or when the
// list has no combo box, it is an empty value.
CHmVariant CHmPropertiesWindow::PartArgument(const QString& guid) const
{
    const CHmString* list = CHmPropertyType::PointListOf(CHmString(guid));
    auto* box = list ? qobject_cast<QComboBox*>(FindEditor(list->qstring())) : nullptr;
    return box ? CHmVariant(int32_t(box->currentIndex())) : CHmVariant();
}

// Shows the value that one part of a point, named by guid, has at the given index, and compares it
// over all shown objects. Objects that do not open are passed over, and the first difference ends
// the search with the varies text.
void CHmPropertiesWindow::ReadPropertyValue(int index, const CHmString& guid)
{
    auto* edit = qobject_cast<CHmPropertiesWindowLineEdit*>(FindEditor(guid.qstring()));
    if (!edit || !edit->GetPropertyDescription() || m_ids.empty())
        return;
    const CHmPropertyDescription& description = *edit->GetPropertyDescription();
    const CHmVariant argument{int32_t(index)};
    QString text;
    bool first = true;
    CHmVariant shown;
    for (const OdDbObjectId& id : m_ids) {
        OdDbObjectPtr object = id.openObject();
        if (object.isNull())
            continue;
        CHmVariant value;
        try {
            value = description.GetValue(object.get(), argument);
        } catch (const OdError&) {
            return; // an index the object does not have: the row stays as it was
        }
        if (first) {
            shown = value;
            first = false;
        } else if (value != shown) {
            text = QString::fromUtf16(kHmVariesText);
            break;
        }
    }
    // An empty text here means that no difference was found, so the common value is formatted.
    if (text.isEmpty())
        text = FormatValue(description, shown);
    const QSignalBlocker blocker(edit);
    // The committed text follows, so that leaving the row unchanged sets
    // nothing on the newly chosen vertex.
    edit->setText(text);
    edit->SetCommittedText(text);
    edit->setCursorPosition(0);
}

// Picks the editor by what the property accepts: the colour box for an editable colour, a combo
// box for a list type, a combo box of names for an editable layer, linetype or lineweight, and a
// line edit for the rest. A read-only layer therefore ends as a read-only line edit, while a
// read-only list stays a disabled combo box. It does not fill in the value; ShowValue does that
// afterwards.
QWidget* CHmPropertiesWindow::CreateEditor(const CHmPropertyDescription& description, const CHmVariant& value,
                                           QWidget* parent)
{
    const QString guid = description.GetType().GetGUID().qstring();
    QStringList choices;
    if (m_database && guid == CHmPropertyType::kLayerGUID.qstring())
        choices = HmTableRecordNames(m_database->getLayerTableId());
    else if (m_database && guid == CHmPropertyType::kLinetypeGUID.qstring())
        choices = HmTableRecordNames(m_database->getLinetypeTableId());
    else if (guid == CHmPropertyType::kLineweightGUID.qstring())
        choices = HmLineWeightTexts();
    const bool readOnly = !m_ids.empty() && [&] {
        OdDbObjectPtr first = m_ids[0].openObject();
        return description.IsReadOnly(first.get());
    }();
    // A widget property can carry a plain void pointer without the type being registered, hence
    // the const_cast. DescriptionOf casts it back and restores the const. It is a borrowed
    // pointer, valid only while m_collection lives.
    const QVariant descriptionData =
        QVariant::fromValue(static_cast<void*>(const_cast<CHmPropertyDescription*>(&description)));
    QComboBox* box = nullptr;
    if (guid == CHmPropertyType::kColorGUID.qstring() && !readOnly) {
        box = new CHmQtPropertyColorComboBox(&description, parent);
    } else if (description.GetType().GetValueType() == CHmVariant::kCollection) {
        box = new QComboBox(parent);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setEnabled(!readOnly);
        if (value.GetType() == CHmVariant::kCollection && value.GetCollection().allowFreeText && !readOnly) {
            // A list that also takes a typed value.
            box->setEditable(true);
            // By default Qt adds a typed text to the list as a new entry when Enter is pressed,
            // and completes it from the entries while typing. Both are turned off, so the list
            // keeps to the property's choices and the text stays as typed.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
            connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                    &CHmPropertiesWindow::ComboBoxEditingFinished);
        }
    } else if (!choices.isEmpty() && !readOnly) {
        box = new QComboBox(parent);
        box->addItems(choices);
    }
    if (box) {
        box->setProperty(kDescriptionProperty, descriptionData);
        // Connected only after the names were added above: the first entry put into an empty box
        // becomes current, and that signal would be taken for a choice of the user.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &CHmPropertiesWindow::ComboBoxChanged);
        return box;
    }
    auto* edit = new CHmPropertiesWindowLineEdit(parent);
    edit->SetPropertyDescription(&description);
    edit->setReadOnly(readOnly);
    connect(edit, &QLineEdit::editingFinished, this, &CHmPropertiesWindow::LineEditChanged);
    // The tool tip always shows the whole text.
    connect(edit, &QLineEdit::textChanged, edit, &QWidget::setToolTip);
    return edit;
}

// Real numbers go through the palette's units, other types through their own text. The angle test
// comes first, and a value that asks for units conversion is written as a length even if its type
// is not one.
QString CHmPropertiesWindow::FormatValue(const CHmPropertyDescription& description, const CHmVariant& value) const
{
    if (value.GetType() != CHmVariant::kReal)
        return value.GetString().qstring();
    const double real = value.GetDouble();
    if (description.GetType().GetGUID() == CHmPropertyType::kAngleGUID)
        return m_units.FormatAngle(real);
    if (description.GetType().IsLength() || value.UseUnitsConversion())
        return m_units.FormatLength(real);
    return m_units.FormatReal(real);
}

// Turns typed text into a value of the property's type. An empty value means that the text does
// not fit, and callers must test for it before applying. For an integer, " 42 " gives 42, while
// "2.5" and "12abc" give an empty value. List types end in the default branch, since they are set
// by choice and not by text.
CHmVariant CHmPropertiesWindow::ParseValue(const CHmPropertyDescription& description, const QString& text) const
{
    const CHmPropertyType& type = description.GetType();
    switch (type.GetValueType()) {
    case CHmVariant::kReal: {
        double value = 0.0;
        bool ok = false;
        if (type.GetGUID() == CHmPropertyType::kAngleGUID)
            ok = m_units.ParseAngle(text, value);
        else if (type.IsLength())
            ok = m_units.ParseLength(text, value);
        else
            ok = CHmPropertyUnits::ParseReal(text, value);
        return ok ? CHmVariant(value, type.IsLength()) : CHmVariant();
    }
    case CHmVariant::kInteger: {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? CHmVariant(int32_t(value)) : CHmVariant();
    }
    case CHmVariant::kString:
        return CHmVariant(text);
    default:
        return CHmVariant();
    }
}

// Sets the value on all shown objects in one go and reports a failure to the user. An empty value,
// no database or no objects fails without a report, so the caller has to give its own message for
// text that could not be parsed.
int CHmPropertiesWindow::ApplyValue(const CHmPropertyDescription& description, const CHmVariant& value,
                                    const CHmVariant& argument)
{
    if (!m_database || m_ids.empty() || value.IsEmpty())
        return kHmPropertyFailed;
    int failures = 0;
    bool rolledBack = false;
    {
        // m_applying is true just for the length of this call and gets its old value back even if
        // an exception leaves the block. The block ends before Report is reached.
        const QScopedValueRollback<bool> applying(m_applying, true);
        failures = HmApplyPropertyValue(*m_database, m_ids, description, value, argument, &rolledBack);
    }
    // After a rollback the count covers all objects, so the flag picks the message. Without one,
    // if 2 of 5 objects took the value before a refusal, it reads 3 of 5. Objects passed over,
    // such as those on locked layers, do not count as failures once another object took the value
    // and none refused.
    if (failures) {
        const QString name = description.GetName().qstring();
        if (rolledBack)
            Report(tr("The value of %1 was not taken; nothing was changed.").arg(name));
        else
            Report(tr("%1 of %2 objects did not take the value of %3.").arg(failures).arg(m_ids.size()).arg(name));
        return kHmPropertyFailed;
    }
    m_lastError.clear();
    return kHmPropertyOk;
}

// Runs on Enter and again when the row loses the focus. After a successful edit the shown and the
// committed text are equal, so the second run ends at the comparison and the value is not set
// twice.
void CHmPropertiesWindow::LineEditChanged()
{
    auto* edit = qobject_cast<CHmPropertiesWindowLineEdit*>(sender());
    if (!edit || edit->isReadOnly() || !edit->GetPropertyDescription())
        return;
    const QString text = edit->text();
    // An unchanged text writes nothing back: the shown value may be rounded.
    if (text == edit->GetCommittedText())
        return;
    const CHmPropertyDescription& description = *edit->GetPropertyDescription();
    const CHmVariant value = ParseValue(description, text);
    if (value.IsEmpty()) {
        Report(tr("Invalid value for %1: %2").arg(description.GetName().qstring(), text));
        edit->setText(edit->GetCommittedText());
        return;
    }
    // For a coordinate of a vertex, the argument says which vertex takes the value; without it the
    // property could not tell them apart.
    if (ApplyValue(description, value, PartArgument(edit->objectName())) != kHmPropertyOk) {
        edit->setText(edit->GetCommittedText());
    } else {
        // The row shows the parsed value in the palette's format instead of the typed text. Both
        // texts are set to the same string, or the next run would see a change.
        const QString shown = FormatValue(description, value);
        edit->SetCommittedText(shown);
        edit->setText(shown);
    }
    // Other rows (the diameter of a changed radius) follow at the next refresh.
    Invalidate();
}

void CHmPropertiesWindow::ComboBoxChanged(int)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    const CHmPropertyDescription* description = DescriptionOf(box);
    if (!box || !description || m_ids.empty())
        return;
    // Lists with parts are sorted out first, because a choice there picks a point to look at and
    // must not be set as a value on the objects. A plain list follows and is passed on by index,
    // not by its text.
    if (!CHmPropertyType::PartsOf(description->GetType().GetGUID()).empty()) {
        PointChosen(box, *description);
        return;
    }
    if (description->GetType().GetValueType() == CHmVariant::kCollection) {
        ChoiceChosen(box, *description, box->currentIndex());
        return;
    }
    // A colour entry shows a translated label, but the property takes the value text behind it:
    // choosing Red must set "1".
    QString text = box->currentText();
    if (auto* colors = qobject_cast<CHmQtPropertyColorComboBox*>(box))
        text = colors->ChosenValue();
    // Neither the varies entry nor an empty colour choice is a value, so choosing one changes
    // nothing on the objects.
    if (text.isEmpty() || text == QString::fromUtf16(kHmVariesText))
        return;
    const CHmVariant value = ParseValue(*description, text);
    if (value.IsEmpty()) {
        Report(tr("Invalid value for %1: %2").arg(description->GetName().qstring(), text));
    } else if (ApplyValue(*description, value) == kHmPropertyOk) {
        box->setProperty(kCommittedProperty, box->currentIndex());
        Invalidate();
        return;
    }
    // Reached when the value was refused. The blocker keeps the step back from running this
    // handler again and setting the old value anew. If entry 5 was refused and 2 was committed,
    // the box returns to 2; a committed -1 shows a colour box without an entry again.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->property(kCommittedProperty).toInt());
}
