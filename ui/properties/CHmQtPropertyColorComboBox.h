#pragma once

// The colour editor of the properties palette. Every colour editor shows the
// one list of colours (HmColorListModel): made once, shared, never copied per
// row, so a palette of many colour rows stays cheap.

#include <QComboBox>

class CHmPropertyDescription;
class QAbstractItemModel;
class QColor;
class QIcon;

class CHmQtPropertyColorComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The value text of an entry ("ByLayer", "ByBlock", "1" ... "7").
    enum { kValueRole = Qt::UserRole + 1 };

    CHmQtPropertyColorComboBox(const CHmPropertyDescription* description, QWidget* parent);

    const CHmPropertyDescription* GetPropertyDescription() const { return m_description; }
    // Shows the colour of this value text: its entry, or, for a colour the
    // list does not hold (or "*VARIES*"), that text with no entry chosen.
    void ShowValue(const QString& value);
    // The value text of the chosen entry; empty when none is chosen.
    QString ChosenValue() const;

private:
    const CHmPropertyDescription* m_description = nullptr;
};

// A small square of the colour, outlined; an invalid colour leaves it empty.
QIcon HmColorSwatch(const QColor& color);

// The shared list: ByLayer, ByBlock and the seven standard colours.
QAbstractItemModel* HmColorListModel();
