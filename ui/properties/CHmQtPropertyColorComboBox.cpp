/*
 * Offers nine colours in a combo box and converts between a colour's value text and the entry that
 * stands for it. Each entry of the shared model carries a swatch, a translated label and, under
 * kValueRole, the untranslated value text. ShowValue searches by that value text and ChosenValue
 * reads it back, so the displayed language never reaches the property.
 */
#include "ui/properties/CHmQtPropertyColorComboBox.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStandardItemModel>

QIcon HmColorSwatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
    // With a one-pixel pen this covers pixels 1 to 14 of 16, leaving a transparent rim.
    painter.drawRect(1, 1, 13, 13);
    return QIcon(pixmap);
}

namespace {

QStandardItemModel* BuildModel()
{
    struct Entry
    {
        const char* text;
        const char* value;
        QColor color;
    };
    const Entry entries[] = {
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "ByLayer"), "ByLayer", QColor()},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "ByBlock"), "ByBlock", QColor()},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Red"), "1", QColor(255, 0, 0)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Yellow"), "2", QColor(255, 255, 0)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Green"), "3", QColor(0, 255, 0)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Cyan"), "4", QColor(0, 255, 255)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Blue"), "5", QColor(0, 0, 255)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "Magenta"), "6", QColor(255, 0, 255)},
        {QT_TRANSLATE_NOOP("CHmQtPropertyColorComboBox", "White"), "7", QColor(255, 255, 255)},
    };
    auto* model = new QStandardItemModel(QCoreApplication::instance());
    for (const Entry& entry : entries) {
        auto* item = new QStandardItem(HmColorSwatch(entry.color),
                                       QCoreApplication::translate("CHmQtPropertyColorComboBox", entry.text));
        item->setData(QString::fromLatin1(entry.value), CHmQtPropertyColorComboBox::kValueRole);
        model->appendRow(item);
    }
    return model;
}

} // namespace

QAbstractItemModel* HmColorListModel()
{
    // Owned by the application, so it outlives every palette.
    static QPointer<QStandardItemModel> model;
    // The QPointer becomes null when the application object deletes the model, so a later call
    // builds a new one and does not return a dangling pointer.
    if (!model)
        model = BuildModel();
    return model;
}

CHmQtPropertyColorComboBox::CHmQtPropertyColorComboBox(const CHmPropertyDescription* description, QWidget* parent)
    : QComboBox(parent), m_description(description)
{
    setModel(HmColorListModel());
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void CHmQtPropertyColorComboBox::ShowValue(const QString& value)
{
    const QSignalBlocker blocker(this);
    // Compares whole texts without regard to case: "3" finds Green at index 4, while "30" finds
    // nothing.
    const int index = findData(value, kValueRole, Qt::MatchFixedString);
    if (index < 0) {
        // Qt shows the placeholder only while no entry is chosen, so the index must go to -1 with
        // it.
        setPlaceholderText(value);
        setCurrentIndex(-1);
    } else {
        setCurrentIndex(index);
    }
}

QString CHmQtPropertyColorComboBox::ChosenValue() const
{
    return currentIndex() < 0 ? QString() : currentData(kValueRole).toString();
}
