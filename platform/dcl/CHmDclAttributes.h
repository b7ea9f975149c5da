#pragma once

// The kinds of the attributes the engine understands, checked when a file is
// read so that a wrong value is told with its line instead of being guessed
// at when the dialog is built; and the small widgets some attributes need.

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

namespace HmDcl {

// Whether `value`, as written (`quoted` for a string in quotes), suits the
// attribute `name`; attributes the engine does not know are left to their
// programs. `cause` says what is wrong.
bool CheckAttribute(const QString& name, bool quoted, const QString& value, QString& cause);

// The tab stops of a list (`tabs`), in character widths, rising.
QList<double> TabStops(const QString& text);

} // namespace HmDcl

// An edit box whose Enter key ends the dialog only when its tile allows it
// (allow_accept); otherwise Enter just settles the value.
class CHmDclLineEdit : public QLineEdit
{
public:
    CHmDclLineEdit(const QString& text, bool allowAccept, QWidget* parent);
    // Shows every typed character as `mask` (password_char).
    void SetMask(QChar mask);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_allowAccept;
};

// Tells a double click on the widget it watches, which it then keeps from
// the widget: image buttons act on it as a click of its own (reason 4).
class CHmDclDoubleClick : public QObject
{
public:
    CHmDclDoubleClick(QWidget* watched, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};

// Lines list items up at tab stops given in pixels.
class CHmDclTabDelegate : public QStyledItemDelegate
{
public:
    CHmDclTabDelegate(const QList<double>& stops, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<double> m_stops;
};
