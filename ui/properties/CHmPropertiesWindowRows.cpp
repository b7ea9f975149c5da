// The rows of the properties palette, their editors, and setting an edited
// value on the objects shown.

#include "ui/properties/CHmPropertiesWindow.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"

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

const char* const kIndexProperty = "index";
const char* const kDescriptionProperty = "description";
const char* const kCommittedProperty = "committedIndex";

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

QStringList TableNames(OdDbDatabase* database, const OdDbObjectId& tableId)
{
    QStringList names;
    if (!database)
        return names;
    OdDbObjectPtr object = tableId.openObject();
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    if (!table)
        return names;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbObjectPtr record = it->getRecordId().openObject();
        if (auto* r = dynamic_cast<OdDbSymbolTableRecord*>(record.get()))
            names << r->getName().qString();
    }
    return names;
}

const CHmPropertyDescription* DescriptionOf(const QObject* editor)
{
    return editor ? static_cast<const CHmPropertyDescription*>(editor->property(kDescriptionProperty).value<void*>())
                  : nullptr;
}

} // namespace

void CHmPropertiesWindow::ClearRows()
{
    m_groups.clear();
    delete m_content;
    m_collection.reset();
    m_content = new QWidget(m_frameProperties);
    auto* layout = new QVBoxLayout(m_content);
    layout->setObjectName(QStringLiteral("vboxLayoutScroll"));
    layout->addStretch();
    m_frameProperties->setWidget(m_content);
    m_frameProperties->setWidgetResizable(true);
}

void CHmPropertiesWindow::BuildRows(const OdRxClass* cls, const OdDbObjectIdArray& ids)
{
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

    setUpdatesEnabled(false);
    const QSignalBlocker blocker(this);
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    delete layout->takeAt(0); // the stretch goes back at the end
    std::vector<std::pair<QString, int>> categories;
    m_collection->GetCategories(categories);
    const int mode = DisplayMode();

    // Every value first, each object opened once.
    std::vector<const CHmPropertyDescription*> all;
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

        std::map<QString, size_t> editable;
        std::map<QString, size_t> readOnly;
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
            auto* name = new QLabel(description.GetName().qstring() + QLatin1Char(' '), group);
            name->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            labels << name;
            widest = std::max(widest, name->sizeHint().width());
            QWidget* editor = CreateEditor(description, group);
            editor->setProperty(kIndexProperty, index);
            const QString guid = description.GetType().GetGUID().qstring();
            editor->setObjectName(guid.isEmpty() ? description.GetName().qstring() : guid);
            editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const QString text =
                varies[at] ? QString::fromUtf16(kHmVariesText) : FormatValue(description, values[at]);
            if (auto* edit = qobject_cast<CHmPropertiesWindowLineEdit*>(editor)) {
                edit->setText(text);
                edit->SetCommittedText(text);
                edit->setCursorPosition(0);
            } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
                const QSignalBlocker boxBlocker(box);
                int current = box->findText(text, Qt::MatchFixedString);
                if (current < 0) {
                    box->insertItem(0, text);
                    current = 0;
                }
                box->setCurrentIndex(current);
                box->setProperty(kCommittedProperty, current);
            }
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
    if (mode != 0)
        for (QGroupBox* group : m_groups)
            static_cast<QGridLayout*>(group->layout())->setColumnMinimumWidth(mode == 2 ? 1 : 0, widest);
    layout->addStretch();
    if (m_frameProperties->verticalScrollBar())
        m_frameProperties->verticalScrollBar()->setValue(scroll);
    setUpdatesEnabled(true);
    if (focusEditor)
        focusEditor->setFocus();
}

QWidget* CHmPropertiesWindow::CreateEditor(const CHmPropertyDescription& description, QWidget* parent)
{
    const QString guid = description.GetType().GetGUID().qstring();
    QStringList choices;
    if (m_database && guid == CHmPropertyType::kLayerGUID.qstring())
        choices = TableNames(m_database, m_database->getLayerTableId());
    else if (m_database && guid == CHmPropertyType::kLinetypeGUID.qstring())
        choices = TableNames(m_database, m_database->getLinetypeTableId());
    else if (guid == CHmPropertyType::kLineweightGUID.qstring())
        choices = HmLineWeightTexts();
    const bool readOnly = !m_ids.empty() && [&] {
        OdDbObjectPtr first = m_ids[0].openObject();
        return description.IsReadOnly(first.get());
    }();
    if (!choices.isEmpty() && !readOnly) {
        auto* box = new QComboBox(parent);
        box->addItems(choices);
        box->setProperty(kDescriptionProperty, QVariant::fromValue(static_cast<void*>(
                                                   const_cast<CHmPropertyDescription*>(&description))));
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &CHmPropertiesWindow::ComboBoxChanged);
        return box;
    }
    auto* edit = new CHmPropertiesWindowLineEdit(parent);
    edit->SetPropertyDescription(&description);
    edit->setReadOnly(readOnly);
    connect(edit, &QLineEdit::editingFinished, this, &CHmPropertiesWindow::LineEditChanged);
    return edit;
}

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

int CHmPropertiesWindow::ApplyValue(const CHmPropertyDescription& description, const CHmVariant& value)
{
    if (!m_database || m_ids.empty() || value.IsEmpty())
        return kHmPropertyFailed;
    int failures = 0;
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        CHmPropertyChangeScope announce;
        // The change of every object is one undo group of its own.
        m_database->startUndoRecord();
        for (const OdDbObjectId& id : m_ids) {
            OdDbObjectPtr object;
            try {
                object = id.openObject(OdDb::kForWrite);
            } catch (const OdError&) {
            }
            if (object.isNull() || description.SetValue(object.get(), value) != kHmPropertyOk)
                ++failures;
        }
        m_database->startUndoRecord();
    }
    if (failures) {
        Report(tr("%1 of %2 objects did not take the value of %3.")
                   .arg(failures)
                   .arg(m_ids.size())
                   .arg(description.GetName().qstring()));
        return kHmPropertyFailed;
    }
    m_lastError.clear();
    return kHmPropertyOk;
}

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
    if (ApplyValue(description, value) != kHmPropertyOk) {
        edit->setText(edit->GetCommittedText());
    } else {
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
    if (!box || !description)
        return;
    const QString text = box->currentText();
    if (text == QString::fromUtf16(kHmVariesText))
        return;
    const CHmVariant value = ParseValue(*description, text);
    if (value.IsEmpty()) {
        Report(tr("Invalid value for %1: %2").arg(description->GetName().qstring(), text));
    } else if (ApplyValue(*description, value) == kHmPropertyOk) {
        box->setProperty(kCommittedProperty, box->currentIndex());
        Invalidate();
        return;
    }
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->property(kCommittedProperty).toInt());
}
