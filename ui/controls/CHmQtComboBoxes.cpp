/*
 * Fills the tool-bar combo boxes from the active drawing and writes the user's choice back. A
 * CHmDrawingComboKind gives each drawing box its variable, an optional object property, and the
 * functions that list entries, read and write. Refresh, called by the watcher, rebuilds the list
 * and shows either the common value of the pick-first objects or the variable; Choose takes the
 * same fork when writing, then refreshes. The colour and layer boxes add swatches and state marks
 * through Decorate, which must follow SetEntries because a rebuilt list has lost them. The macro
 * box shares only the list handling, and HmCreateComboControl makes a box from its control id.
 */
#include "ui/controls/CHmQtComboBoxes.h"
#include "ui/controls/CHmComboWatcher.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"
#include "properties/CHmProperty.h"
#include "ui/CHmUIServices.h"
#include "ui/dialogs/CHmQtColorPicker.h"
#include "ui/properties/CHmQtPropertyColorComboBox.h"
#include "ui/properties/HmApplyProperty.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// A box that uses the shared model directly looks its values up under its own role, so the two
// role numbers must agree.
static_assert(int(CHmQtComboBox::kValueRole) == int(CHmQtPropertyColorComboBox::kValueRole),
              "the colour combo box shows the shared colour list");

// ---- entries -------------------------------------------------------------------------------

void TableNames(const OdDbObjectId& tableId, QStringList& texts, QStringList& values)
{
    texts << HmTableRecordNames(tableId);
    values = texts;
}

// An id that does not open as a dictionary leaves both lists as they were, which for Refresh means
// empty.
void DictionaryNames(const OdDbObjectId& dictionaryId, QStringList& texts, QStringList& values)
{
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject());
    if (dictionary.isNull())
        return;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        texts << it->name().qString();
    values = texts;
}

void LayerEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    TableNames(db.getLayerTableId(), texts, values);
}

void LinetypeEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    TableNames(db.getLinetypeTableId(), texts, values);
}

void TextStyleEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    TableNames(db.getTextStyleTableId(), texts, values);
    // Shape files are kept as nameless text styles: nothing to choose.
    texts.removeAll(QString());
    // Copied again after the removal, since texts and values are matched by position.
    values = texts;
}

void DimStyleEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    TableNames(db.getDimStyleTableId(), texts, values);
}

void LineStyleEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    DictionaryNames(db.getMLStyleDictionaryId(), texts, values);
}

void TableStyleEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    DictionaryNames(db.getTableStyleDictionaryId(), texts, values);
}

void PlotStyleEntries(OdDbDatabase& db, QStringList& texts, QStringList& values)
{
    DictionaryNames(db.getPlotStyleNameDictionaryId(), texts, values);
    // The two fixed entries are taken out wherever the dictionary has them and put back in front.
    // A dictionary with Normal and ByLayer thus gives ByLayer, ByBlock, Normal.
    texts.removeAll(QStringLiteral("ByLayer"));
    texts.removeAll(QStringLiteral("ByBlock"));
    texts.prepend(QStringLiteral("ByBlock"));
    texts.prepend(QStringLiteral("ByLayer"));
    values = texts;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmQtComboBox", text);
}

// The colours chosen through "Select Colour..." in this session, as values.
QStringList& ChosenColors()
{
    // Lives as long as the process and is shared by all colour boxes, whatever drawing is active.
    static QStringList colors;
    return colors;
}

// Lists the shared colours first, then those chosen in this session, and last the entry that opens
// the colour picker. The value of that last entry is a marker which OnActivated tests for, not a
// colour.
void ColorEntries(OdDbDatabase&, QStringList& texts, QStringList& values)
{
    const QAbstractItemModel* shared = HmColorListModel();
    for (int row = 0; row < shared->rowCount(); ++row) {
        const QModelIndex index = shared->index(row, 0);
        texts << index.data(Qt::DisplayRole).toString();
        values << index.data(CHmQtPropertyColorComboBox::kValueRole).toString();
    }
    for (const QString& color : ChosenColors()) {
        texts << Tr("Colour %1").arg(color);
        values << color;
    }
    texts << Tr("Select Colour...");
    values << CHmQtDrawingComboBox::AskingValue();
}

void LineWeightEntries(OdDbDatabase&, QStringList& texts, QStringList& values)
{
    texts = HmLineWeightTexts();
    values = texts;
}

// ---- the variables -------------------------------------------------------------------------

OdResBufPtr Variable(OdDbDatabase& db, const char16_t* name)
{
    // A variable the database refuses to give becomes a null pointer, which the readers below turn
    // into an empty text, so a refresh goes on.
    try {
        return db.getSysVar(OdString(name));
    } catch (const OdError&) {
        return OdResBufPtr();
    }
}

QString ReadName(OdDbDatabase& db, const char16_t* name)
{
    OdResBufPtr value = Variable(db, name);
    return value && value->valueKind() == OdResBuf::kString ? value->getString().qString() : QString();
}

// Accepts the variable as text or as a number. Both go through OdCmColor, so that the result has
// the same spelling as other texts made by HmColorText.
QString ReadColor(OdDbDatabase& db, const char16_t* name)
{
    OdResBufPtr value = Variable(db, name);
    if (!value)
        return QString();
    OdCmColor color;
    if (value->valueKind() == OdResBuf::kString) {
        // Text that is not understood as a colour is shown as it stands.
        if (!color.fromString(value->getString()))
            return value->getString().qString();
    } else {
        color.setColorIndex(OdInt16(value->getInt64()));
    }
    return HmColorText(color);
}

QString ReadLineWeight(OdDbDatabase& db, const char16_t* name)
{
    OdResBufPtr value = Variable(db, name);
    return value ? HmLineWeightText(int(value->getInt64())) : QString();
}

// This variable holds an object id and not a name, so the name is looked up in the dictionary of
// table styles. A value of another kind, or a missing dictionary, gives an empty text.
QString ReadTableStyle(OdDbDatabase& db, const char16_t* name)
{
    OdResBufPtr value = Variable(db, name);
    OdDbDictionaryPtr styles = OdDbDictionary::cast(db.getTableStyleDictionaryId().openObject());
    if (!value || value->valueKind() != OdResBuf::kObjectId || styles.isNull())
        return QString();
    return styles->nameAt(value->getObjectId()).qString();
}

void WriteText(OdDbDatabase& db, const char16_t* name, const QString& value)
{
    db.setSysVar(OdString(name), OdResBuf::newRb(OdResBuf::kRtString, OdString(value)).get());
}

// Turns the shown text back into its number, stored as a 16-bit integer. Text that cannot be
// parsed throws, and Choose reports it as a value that cannot be set.
void WriteLineWeight(OdDbDatabase& db, const char16_t* name, const QString& value)
{
    int weight = 0;
    if (!HmParseLineWeight(value, weight))
        throw OdError(eInvalidInput);
    db.setSysVar(OdString(name), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(weight)).get());
}

// The reverse of ReadTableStyle: the name is resolved to the id of the style. An unknown name
// throws before the variable is touched.
void WriteTableStyle(OdDbDatabase& db, const char16_t* name, const QString& value)
{
    OdDbDictionaryPtr styles = OdDbDictionary::cast(db.getTableStyleDictionaryId().openObject());
    const OdDbObjectId id = styles.isNull() ? OdDbObjectId() : styles->getAt(OdString(value));
    if (id.isNull())
        throw OdError(eInvalidInput);
    db.setSysVar(OdString(name), OdResBuf::newRb(OdResBuf::kRtEntName, id).get());
}

// What each combo box shows and sets.
const CHmDrawingComboKind kColor {u"CECOLOR", u"Color", ColorEntries, ReadColor, WriteText};
// The second member names the property in the General group that is shown and changed when objects
// are selected; the first names the variable used otherwise.
const CHmDrawingComboKind kLayer {u"CLAYER", u"Layer", LayerEntries, ReadName, WriteText};
const CHmDrawingComboKind kLinetype {u"CELTYPE", u"Linetype", LinetypeEntries, ReadName, WriteText};
const CHmDrawingComboKind kLineWeight {u"CELWEIGHT", u"Lineweight", LineWeightEntries, ReadLineWeight,
                                       WriteLineWeight};
// With null for the property, this box and those below show and set the variable even while
// objects are selected.
const CHmDrawingComboKind kPlotStyle {u"CPLOTSTYLE", nullptr, PlotStyleEntries, ReadName, WriteText};
const CHmDrawingComboKind kTextStyle {u"TEXTSTYLE", nullptr, TextStyleEntries, ReadName, WriteText};
const CHmDrawingComboKind kDimStyle {u"DIMSTYLE", nullptr, DimStyleEntries, ReadName, WriteText};
const CHmDrawingComboKind kLineStyle {u"CMLSTYLE", nullptr, LineStyleEntries, ReadName, WriteText};
// Needs its own reader and writer because the variable holds an id where the other styles hold a
// name.
const CHmDrawingComboKind kTableStyle {u"CTABLESTYLE", nullptr, TableStyleEntries, ReadTableStyle,
                                       WriteTableStyle};

// The key under which a change of the variable is announced: the action
// recorder knows these as the commands that make the same change.
QString RecordedKey(const char16_t* variable)
{
    static const std::pair<const char*, const char*> keys[] = {
        {"CLAYER", "LAYER"},         {"CECOLOR", "COLOR"},       {"CELTYPE", "LINETYPE"},
        {"CELWEIGHT", "LINEWEIGHT"}, {"CPLOTSTYLE", "PLOTSTYLE"}, {"TEXTSTYLE", "TEXTSTYLE"},
        {"DIMSTYLE", "DIMSTYLE"},    {"CMLSTYLE", "RICHLINESTYLE"}, {"CTABLESTYLE", "TABLESTYLE"},
    };
    const QString name = QString::fromUtf16(variable);
    for (const auto& key : keys)
        if (name == QLatin1String(key.first))
            return QLatin1String(key.second);
    return QStringLiteral("PROPERTY");
}

// The document is handed out even when it has no database; callers test the returned database
// before using either.
OdDbDatabase* ActiveDatabase(CHmDocument** document = nullptr)
{
    CHmDocument* active = HmUI::ActiveDocument();
    if (document)
        *document = active;
    return active ? dynamic_cast<OdDbDatabase*>(active->GetHmDatabase()) : nullptr;
}

// Makes a copy, so the caller's list stays the same if the selection set changes while the value
// is applied.
OdDbObjectIdArray PickFirstIds(CHmDocument* document)
{
    OdDbObjectIdArray ids;
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    if (CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr)
        for (const OdDbObjectId& id : main->GetIds())
            ids.push_back(id);
    return ids;
}

// Without system services the message is dropped.
void Report(const QString& message)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message));
}

} // namespace

// ---- the common base -----------------------------------------------------------------------

CHmUIControl::CHmUIControl()
{
    // Runs before the derived part exists, which is why adding a control only schedules its first
    // Refresh.
    CHmComboWatcher::Add(this);
}

CHmUIControl::~CHmUIControl()
{
    // After this the watcher holds no pointer to the control; if it was the last one, the watcher
    // is deleted as well.
    CHmComboWatcher::Remove(this);
}

CHmQtComboBox::CHmQtComboBox(QWidget* parent) : QComboBox(parent)
{
}

void CHmQtComboBox::SetEntries(const QStringList& texts, const QStringList& values)
{
    // Refreshes come often and mostly find the same list. Leaving an equal list alone keeps its
    // icons, swatches and state marks and avoids a rebuild.
    bool same = count() == texts.size();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == texts[i] && itemData(i, kValueRole).toString() == values.value(i);
    if (same)
        return;
    // Clearing and filling would move the current index and send change signals as if a value had
    // been picked.
    const QSignalBlocker blocker(this);
    clear();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        addItem(texts[i]);
        setItemData(int(i), values.value(i), kValueRole);
    }
}

void CHmQtComboBox::ShowValue(const QString& value, bool varies)
{
    const QSignalBlocker blocker(this);
    // The match ignores case, so a variable holding "bylayer" finds the entry ByLayer. Differing
    // values select nothing.
    const int index = varies ? -1 : findData(value, kValueRole, Qt::MatchFixedString);
    // The placeholder is what an index of -1 displays. A value missing from the list is therefore
    // still shown by its own text.
    setPlaceholderText(varies ? m_varies : value);
    m_shown = value;
    m_shownVaries = varies;
    setCurrentIndex(index);
}

// ---- drawing combo boxes -------------------------------------------------------------------

CHmQtDrawingComboBox::CHmQtDrawingComboBox(const CHmDrawingComboKind& kind, QWidget* parent)
    : CHmQtComboBox(parent), m_kind(kind)
{
    // A kind without an entries function uses the shared colour model directly, and Refresh then
    // never fills or clears it.
    if (!m_kind.entries)
        setModel(HmColorListModel());
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so a
    // refresh cannot write to the drawing.
    connect(this, qOverload<int>(&QComboBox::activated), this, &CHmQtDrawingComboBox::OnActivated);
}

CHmQtDrawingComboBox::~CHmQtDrawingComboBox() = default;

// Gives the property that stands for this box on the selected objects, or null when the variable
// is to be used: nothing is selected, or the kind has no property. The collection is built from
// the first object seen and kept for later calls.
const CHmPropertyDescription* CHmQtDrawingComboBox::Description(const OdDbObject* object)
{
    if (!m_kind.property || !object)
        return nullptr;
    // The general properties are the same for every entity.
    if (!m_properties)
        m_properties = CHmPropertyBase::CreatePropertyCollection(object, nullptr);
    return m_properties ? CHmPropertyBase::FindProperty(*m_properties, CHmString(QStringLiteral("General")),
                                                        CHmString(QString::fromUtf16(m_kind.property)))
                        : nullptr;
}

// Brings the list and the shown value in line with the active drawing. It changes nothing in the
// drawing, so the watcher may call it at any turn.
void CHmQtDrawingComboBox::Refresh()
{
    // An open list is left alone until it closes.
    if (view() && view()->isVisible())
        return;
    CHmDocument* document = nullptr;
    OdDbDatabase* database = ActiveDatabase(&document);
    if (!database) {
        // Without a drawing the box is emptied, except for a shared model, which belongs to other
        // boxes too.
        if (m_kind.entries)
            SetEntries(QStringList(), QStringList());
        ShowValue(QString(), false);
        return;
    }
    if (m_kind.entries) {
        QStringList texts;
        QStringList values;
        m_kind.entries(*database, texts, values);
        SetEntries(texts, values);
        // Must come after SetEntries, which drops the item data when it rebuilds the list.
        Decorate(*database);
    }
    const OdDbObjectIdArray ids = PickFirstIds(document);
    OdDbObjectPtr first = ids.empty() ? OdDbObjectPtr() : ids[0].openObject();
    // With objects selected, the box shows their common value. Three objects on layer A show A;
    // one of them on layer B makes the value vary.
    if (const CHmPropertyDescription* description = Description(first.get())) {
        std::vector<CHmVariant> values;
        std::vector<bool> varies;
        HmCommonPropertyValues({description}, ids, values, varies);
        ShowValue(values.empty() ? QString() : values[0].GetString().qstring(), !varies.empty() && varies[0]);
        return;
    }
    // Nothing is selected, or the kind has no property: the value that new objects will get is
    // shown.
    ShowValue(m_kind.read(*database, m_kind.variable), false);
}

// Plain lists need no decoration; the colour and layer boxes override this.
void CHmQtDrawingComboBox::Decorate(OdDbDatabase&)
{
}

// Applies a value to the selected objects, or to the drawing's variable when Description gives no
// property. Returns false when there is no drawing, the value is empty, or nothing took the value.
// It ends with Refresh, so a refused value does not stay on display.
bool CHmQtDrawingComboBox::Choose(const QString& value)
{
    CHmDocument* document = nullptr;
    OdDbDatabase* database = ActiveDatabase(&document);
    if (!database || value.isEmpty())
        return false;
    const OdDbObjectIdArray ids = PickFirstIds(document);
    OdDbObjectPtr first = ids.empty() ? OdDbObjectPtr() : ids[0].openObject();
    bool done = true;
    if (const CHmPropertyDescription* description = Description(first.get())) {
        // A recording action recorder takes the change as the command that
        // makes it on the selected objects.
        const int failures = HmApplyPropertyValue(*database, ids, *description, CHmVariant(value), CHmVariant(),
                                                  nullptr, RecordedKey(m_kind.variable));
        if (failures) {
            Report(QCoreApplication::translate("CHmQtComboBox", "%1 of %2 objects did not take the value of %3.")
                       .arg(failures)
                       .arg(ids.size())
                       .arg(description->GetName().qstring()));
            // Partial success counts as done: 2 failures among 5 objects give true, 5 among 5 give
            // false.
            done = failures < int(ids.size());
        }
    } else {
        try {
            // A recording action recorder takes the change as the command
            // that sets the variable, not as the variable's change itself.
            CHmActionRecorder* recorder = document ? document->GetHmActionRecorder() : nullptr;
            bool* modeFlag = recorder ? recorder->GetModeFlag() : nullptr;
            bool unused = false;
            // Holds the recorder's flag at false for this block and puts the old value back on
            // leaving it, also when the write throws. Without a recorder the local variable stands
            // in, as the rollback needs something to refer to.
            const QScopedValueRollback<bool> quiet(modeFlag ? *modeFlag : unused, false);
            CHmPropertyChangeScope announce(RecordedKey(m_kind.variable));
            // The change is one undo step of its own.
            database->startUndoRecord();
            m_kind.write(*database, m_kind.variable, value);
            // A second record closes the step, so that whatever follows is not undone together
            // with this change.
            database->startUndoRecord();
        } catch (const OdError&) {
            Report(QCoreApplication::translate("CHmQtComboBox", "%1 cannot be set to %2.")
                       .arg(QString::fromUtf16(m_kind.variable), value));
            // The writers throw for a value they cannot convert, and the database may refuse one.
            // Either way the failure is reported here and goes no further.
            done = false;
        }
    }
    Refresh();
    return done;
}

void CHmQtDrawingComboBox::OnActivated(int index)
{
    QString value = itemData(index, kValueRole).toString();
    if (value == AskingValue()) {
        value = AskValue();
        // An empty answer means the dialog was cancelled. The list has already moved to the asking
        // entry, so Refresh brings the former value back.
        if (value.isEmpty()) {
            Refresh();
            return;
        }
    }
    // The value shown chosen again changes nothing, and leaves no undo step.
    if (IsShown(value))
        return;
    // Called from a Qt signal, through which no exception may pass. Choose catches only the errors
    // of writing a variable, so those of the property path and of its own Refresh are stopped
    // here.
    try {
        Choose(value);
    } catch (const OdError&) {
        Refresh();
    } catch (const std::exception&) {
        Refresh();
    }
}

// The database argument is ignored here and in the other boxes: each follows the active drawing,
// looked up at every Refresh.
CHmQtStandardColorComboBox::CHmQtStandardColorComboBox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kColor, parent)
{
}

void CHmQtStandardColorComboBox::Decorate(OdDbDatabase&)
{
    for (int index = 0; index < count(); ++index) {
        const QString value = itemData(index, kValueRole).toString();
        bool number = false;
        // Only a plain number from 1 to 255 gets a colour: "7" is looked up, while "ByLayer" fails
        // the conversion and keeps the empty swatch.
        const int colorIndex = value.toInt(&number);
        // ByLayer and ByBlock show an empty swatch; the asking entry none.
        const QColor rgb = number && colorIndex >= 1 && colorIndex <= 255
                               ? QColor(QRgb(odcmLookupRGB(OdUInt8(colorIndex))))
                               : QColor();
        // The isValid test tells an entry never decorated from one whose swatch is the empty
        // colour. Without it, ByLayer would compare equal at once and never receive its icon.
        if (value == AskingValue() || (itemData(index, kSwatchRole).isValid()
                                       && itemData(index, kSwatchRole).value<QColor>() == rgb))
            continue;
        setItemData(index, rgb, kSwatchRole);
        setItemIcon(index, HmColorSwatch(rgb));
    }
}

// Opens the picker on the current colour if that is a number, and returns the chosen value, or an
// empty text on cancel.
QString CHmQtStandardColorComboBox::AskValue()
{
    CHmQtColorPicker picker(false, window());
    bool number = false;
    const int current = itemData(currentIndex(), kValueRole).toString().toInt(&number);
    if (number)
        picker.SetColorIndex(current);
    if (picker.exec() != QDialog::Accepted)
        return QString();
    const QString answer = picker.Answer();
    // A colour not yet listed is remembered for the session. The Refresh that follows the choice
    // lists it through ColorEntries, so it can then be found and shown.
    if (findData(answer, kValueRole, Qt::MatchFixedString) < 0)
        ChosenColors().append(answer);
    return answer;
}

CHmQtLineTypeComboBox::CHmQtLineTypeComboBox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kLinetype, parent)
{
}

CHmQtStandardLineWeightCombobox::CHmQtStandardLineWeightCombobox(QWidget* parent, OdDbDatabase*)
    : CHmQtDrawingComboBox(kLineWeight, parent)
{
}

namespace {

// Width of one mark in pixels. Painting, size hint and click test all use it, so the three marks
// take 54 pixels at the left of a row and a click lands on the mark that is seen there.
constexpr int kMarkWidth = 18;
// The order from left to right. The same index serves for drawing a mark and for finding the one
// clicked.
const CHmQtDetailedLayerComboBox::State kMarks[] = {CHmQtDetailedLayerComboBox::kOff,
                                                    CHmQtDetailedLayerComboBox::kFrozen,
                                                    CHmQtDetailedLayerComboBox::kLocked};

// A layer's state drawn in a square: a lit or dark bulb, a sun or a
// snowflake, an open or a shut padlock.
void PaintMark(QPainter& painter, const QRect& square, CHmQtDetailedLayerComboBox::State state, bool set)
{
    // The painter is shared with the rest of the list, so its pen, brush and hints are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A margin of 3 on each side leaves 10 by 10 of the 16 by 16 square.
    const QRectF r = QRectF(square).adjusted(3, 3, -3, -3);
    const QPointF centre = r.center();
    switch (state) {
    case CHmQtDetailedLayerComboBox::kOff:
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(set ? QColor(40, 60, 110) : QColor(255, 220, 0));
        // The bulb leaves the lowest 3 pixels free for its grey base.
        painter.drawEllipse(r.adjusted(1, 0, -1, -3));
        painter.fillRect(QRectF(centre.x() - 2, r.bottom() - 3, 4, 3), Qt::darkGray);
        break;
    case CHmQtDetailedLayerComboBox::kFrozen:
        if (set) {
            painter.setPen(QPen(QColor(60, 150, 230), 1.6));
            // Three lines through the centre make the six arms: the angles 30, 90 and 150 are each
            // joined to the opposite 210, 270 and 330.
            for (int i = 0; i < 3; ++i) {
                QLineF ray(centre, QPointF(centre.x() + r.width() / 2, centre.y()));
                ray.setAngle(30 + i * 60);
                QLineF back(centre, QPointF(centre.x() + r.width() / 2, centre.y()));
                back.setAngle(210 + i * 60);
                painter.drawLine(QLineF(back.p2(), ray.p2()));
            }
        } else {
            painter.setPen(QPen(QColor(230, 140, 0), 1.2));
            // Eight rays, 45 degrees apart; the disc drawn afterwards covers their inner ends.
            for (int i = 0; i < 8; ++i) {
                QLineF ray(centre, QPointF(centre.x() + r.width() / 2, centre.y()));
                ray.setAngle(i * 45);
                painter.drawLine(ray);
            }
            painter.setBrush(QColor(255, 190, 0));
            painter.drawEllipse(centre, r.width() / 4, r.height() / 4);
        }
        break;
    case CHmQtDetailedLayerComboBox::kLocked: {
        const QRectF body(r.left() + 1, centre.y(), r.width() - 2, r.height() / 2);
        painter.setPen(QPen(Qt::black, 1.4));
        painter.setBrush(Qt::NoBrush);
        const QRectF shackle(body.left() + 2, r.top(), body.width() - 4, body.height());
        QPainterPath arc;
        arc.moveTo(shackle.left(), centre.y());
        // Starts at the left end and sweeps clockwise over the top to the right, since negative
        // angles run clockwise in Qt. The body is painted later and covers the foot of the
        // shackle.
        arc.arcTo(shackle, 180, -180);
        if (!set)
            arc.translate(0, -3); // lifted: open
        painter.drawPath(arc);
        painter.setBrush(set ? QColor(200, 150, 0) : QColor(235, 235, 235));
        painter.drawRect(body);
        break;
    }
    }
    painter.restore();
}

// Draws the marks of a layer's states left of its swatch and name.
class CHmLayerStateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem rest(option);
        // The base class draws selection, swatch and name in what is left of the row once the
        // marks have their room.
        rest.rect.setLeft(option.rect.left() + kMarkWidth * int(std::size(kMarks)));
        QStyledItemDelegate::paint(painter, rest, index);
        // A row without state data reads as 0, so all its marks are drawn in their unset form.
        const int states = index.data(CHmQtDetailedLayerComboBox::kStateRole).toInt();
        for (size_t i = 0; i < std::size(kMarks); ++i) {
            const QRect square(option.rect.left() + int(i) * kMarkWidth, option.rect.top(), kMarkWidth,
                               option.rect.height());
            // Centres a 16 by 16 square in the mark's cell, whatever the height of the row.
            PaintMark(*painter, QRect(square.center() - QPoint(8, 8), QSize(16, 16)), kMarks[i],
                      (states & kMarks[i]) != 0);
        }
    }

    // Adds the room that paint takes away, so that names are not cut short, and keeps a row at
    // least as high as a mark is wide.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + kMarkWidth * int(std::size(kMarks)), std::max(size.height(), kMarkWidth));
    }
};

} // namespace

CHmQtDetailedLayerComboBox::CHmQtDetailedLayerComboBox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kLayer, parent)
{
    // A view does not own its delegate; the combo box as parent does.
    view()->setItemDelegate(new CHmLayerStateDelegate(this));
    // Put after the list's own filter, this one sees a click on a mark
    // first and keeps it from choosing the layer and closing the list.
    view()->viewport()->installEventFilter(this);
}

bool CHmQtDetailedLayerComboBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != view()->viewport()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick))
        return CHmQtDrawingComboBox::eventFilter(watched, event);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = view()->indexAt(at);
    if (!index.isValid())
        return CHmQtDrawingComboBox::eventFilter(watched, event);
    // Counted from the left edge of the row: 40 pixels in gives 40 / 18 = 2, the padlock, while 60
    // gives 3, which is past the marks and chooses the layer as usual.
    const int mark = (at.x() - view()->visualRect(index).left()) / kMarkWidth;
    if (mark < 0 || mark >= int(std::size(kMarks)))
        return CHmQtDrawingComboBox::eventFilter(watched, event);
    // The state changes on release only. Press and double click are swallowed as well, or the list
    // would take them as a choice of the row.
    if (type == QEvent::MouseButtonRelease)
        ToggleState(index.row(), kMarks[mark]);
    return true;
}

// Reverses one state of the layer in the given row and records it as a layer command. Returns
// false without a change when there is no drawing, the name is empty, the layer is not found, or
// the current layer would be turned off or frozen.
bool CHmQtDetailedLayerComboBox::ToggleState(int row, State state)
{
    CHmDocument* document = nullptr;
    OdDbDatabase* database = ActiveDatabase(&document);
    const QString name = itemData(row, kValueRole).toString();
    if (!database || name.isEmpty())
        return false;
    OdDbObjectPtr object = database->getLayerTableId().openObject();
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    // Opened for writing, as the record itself is changed below.
    OdDbLayerTableRecordPtr layer =
        table ? OdDbLayerTableRecord::cast(table->getAt(OdString(name)).openObject(OdDb::kForWrite))
              : OdDbLayerTableRecordPtr();
    if (layer.isNull())
        return false;
    // Layer names do not depend on case, so the comparison ignores it.
    const bool current = name.compare(ReadName(*database, u"CLAYER"), Qt::CaseInsensitive) == 0;
    // Only turning off is refused; a current layer that is already off can be turned on here.
    // Freezing below follows the same rule.
    if (current && state == kOff && !layer->isOff()) {
        Report(Tr("Cannot turn off the current layer."));
        return false;
    }
    if (current && state == kFrozen && !layer->isFrozen()) {
        Report(Tr("Cannot freeze the current layer."));
        return false;
    }
    // The new value of the state, the opposite of what the record holds now.
    const bool set = state == kOff ? !layer->isOff() : state == kFrozen ? !layer->isFrozen() : !layer->isLocked();
    // A recording action recorder takes the change as the "-LAYER" command
    // that makes it, not as the change of the layer record itself.
    static const char* const keywords[][2] = {{"_ON", "_OFF"}, {"_THAW", "_FREEZE"}, {"_UNLOCK", "_LOCK"}};
    // Picks the keyword pair, and the new value picks the word within it. A click on the bulb of a
    // lit layer makes set true and gives "_OFF".
    const int kind = state == kOff ? 0 : state == kFrozen ? 1 : 2;
    CHmActionRecorder* recorder = document ? document->GetHmActionRecorder() : nullptr;
    bool* modeFlag = recorder ? recorder->GetModeFlag() : nullptr;
    bool unused = false;
    // The recorder's flag stays false until the function returns, also past EndLayerCommand and
    // the repaint.
    const QScopedValueRollback<bool> quiet(modeFlag ? *modeFlag : unused, false);
    if (recorder)
        recorder->BeginLayerCommand(CHmString(layer->getName().qString()), CHmString(keywords[kind][set ? 1 : 0]));
    // The change is one undo step of its own.
    database->startUndoRecord();
    if (state == kOff)
        layer->setIsOff(set);
    else if (state == kFrozen)
        layer->setIsFrozen(set);
    else
        layer->setIsLocked(set);
    database->startUndoRecord();
    // The record is let go before the recorder's command is ended and before Decorate opens the
    // same layer again to read it.
    layer.release();
    if (recorder)
        recorder->EndLayerCommand();
    // Called directly because the list is still open, and Refresh leaves an open list alone.
    Decorate(*database);
    view()->viewport()->update();
    return true;
}

// Stores each layer's colour swatch and state bits on its row, where the delegate reads them. Rows
// are found by name, since the table's order need not be that of the list.
void CHmQtDetailedLayerComboBox::Decorate(OdDbDatabase& database)
{
    OdDbObjectPtr object = database.getLayerTableId().openObject();
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    if (!table)
        return;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject());
        // A layer missing from the list, or a record that does not open, gives -1 and is passed
        // over.
        const int index = layer.isNull() ? -1 : findText(layer->getName().qString(), Qt::MatchExactly);
        if (index < 0)
            continue;
        // A colour given by its components is used as it is; any other is looked up by its index.
        const OdCmColor color = layer->color();
        const QColor rgb = color.isByColor() ? QColor(color.red(), color.green(), color.blue())
                                             : QColor(QRgb(odcmLookupRGB(OdUInt8(color.colorIndex()))));
        // Set only when it changed: every refresh comes here.
        if (itemData(index, kSwatchRole).value<QColor>() != rgb) {
            setItemData(index, rgb, kSwatchRole);
            setItemIcon(index, HmColorSwatch(rgb));
        }
        // The states are combined as bits, so a layer both frozen and locked carries kFrozen |
        // kLocked and shows both marks set.
        const int states = (layer->isOff() ? kOff : 0) | (layer->isFrozen() ? kFrozen : 0)
                           | (layer->isLocked() ? kLocked : 0);
        if (itemData(index, kStateRole).toInt() != states)
            setItemData(index, states, kStateRole);
    }
}

CHmQtPlotStylePropertiesComboBox::CHmQtPlotStylePropertiesComboBox(bool, bool, QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kPlotStyle, parent)
{
}

CHmQtTextStyleCombobox::CHmQtTextStyleCombobox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kTextStyle, parent)
{
}

CHmQtDimStyleCombobox::CHmQtDimStyleCombobox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kDimStyle, parent)
{
}

CHmQtRichLineStyleCombobox::CHmQtRichLineStyleCombobox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kLineStyle, parent)
{
}

CHmQtTableStyleCombobox::CHmQtTableStyleCombobox(QWidget* parent, OdDbDatabase*, bool)
    : CHmQtDrawingComboBox(kTableStyle, parent)
{
}

// ---- action macros -------------------------------------------------------------------------

CHmQtMacroComboBox::CHmQtMacroComboBox(QWidget* parent, OdDbDatabase*, bool, bool) : CHmQtComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, &CHmQtMacroComboBox::OnActivated);
}

// Lists the macros by name. No macro is ever current, so the box always goes back to showing
// nothing.
void CHmQtMacroComboBox::Refresh()
{
    if (view() && view()->isVisible())
        return;
    QStringList names;
    if (CHmActionMacroManager* macros = GetHmActionMacroManager())
        for (int i = 0; i < macros->GetMacroCount(); ++i)
            if (CHmActionMacro* macro = macros->GetMacroAt(i))
                names << macro->GetName().qstring();
    SetEntries(names, names);
    ShowValue(QString(), false);
}

void CHmQtMacroComboBox::OnActivated(int index)
{
    // The macro is played by its name as the manager knows it; nothing of
    // the name reaches a command line.
    const QString name = itemData(index, kValueRole).toString();
    CHmActionMacroManager* macros = GetHmActionMacroManager();
    if (macros && !name.isEmpty() && !macros->PlayMacro(CHmString(name)))
        Report(QCoreApplication::translate("CHmQtComboBox", "The action macro %1 cannot be played.").arg(name));
    // Blank again after playing, as the box starts macros and holds no value.
    ShowValue(QString(), false);
}

// ---- the factory ---------------------------------------------------------------------------

QComboBox* HmCreateComboControl(const QString& id, QWidget* toolbar)
{
    struct Entry
    {
        const char* id;
        CHmQtComboBox* (*make)(QWidget* parent);
    };
    // The lambdas capture nothing and so convert to plain function pointers; they hide the
    // differing constructor arguments behind one signature.
    static const Entry kCombos[] = {
        {"control_OPTColor", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtStandardColorComboBox(p, nullptr, true); }},
        {"control_Linetype", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtLineTypeComboBox(p, nullptr, true); }},
        {"control_LineWeight", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtStandardLineWeightCombobox(p); }},
        {"control_Layer", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtDetailedLayerComboBox(p, nullptr, true); }},
        {"control_Plotstyle",
         [](QWidget* p) -> CHmQtComboBox* { return new CHmQtPlotStylePropertiesComboBox(true, true, p, nullptr, true); }},
        {"control_TextStyle", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtTextStyleCombobox(p, nullptr, true); }},
        {"control_DimStyle", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtDimStyleCombobox(p, nullptr, true); }},
        {"control_RlStyle", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtRichLineStyleCombobox(p, nullptr, true); }},
        {"control_TableStyle", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtTableStyleCombobox(p, nullptr, true); }},
        {"control_Macro", [](QWidget* p) -> CHmQtComboBox* { return new CHmQtMacroComboBox(p, nullptr, true, true); }},
    };
    for (const Entry& entry : kCombos) {
        if (id.compare(QLatin1String(entry.id), Qt::CaseInsensitive) != 0)
            continue;
        CHmQtComboBox* combo = entry.make(toolbar);
        // Takes the spelling of the table, not that of the caller, so the name is the same however
        // the id was written.
        combo->setObjectName(QLatin1String(entry.id));
        // The width follows from 15 characters and an icon, not from the entries, so a long layer
        // name does not stretch the tool bar.
        combo->setMinimumContentsLength(15);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Lets the watcher grey the box out as soon as a command starts.
        combo->SetDisabledOnCommand(true);
        combo->SetVARIESString(QString());
        // The box takes no keyboard focus by click or by Tab.
        combo->setFocusPolicy(Qt::NoFocus);
        return combo;
    }
    return nullptr;
}

namespace HmComboControls {

// Refreshes at once for callers that cannot wait for the event loop; while no control exists there
// is no watcher and nothing happens.
void SyncNow()
{
    if (CHmComboWatcher* watcher = CHmComboWatcher::Instance())
        watcher->SyncNow();
}

} // namespace HmComboControls
