/*
 * Checks attribute values before a dialog is built and supplies the small widgets and the delegate
 * that some attributes need. CheckAttribute looks the name up in a table, and the kind found there
 * picks the test and the wording of the refusal. TabStops reads the same text that the tabs test
 * judges, but drops unusable words instead of refusing them. Its result feeds CHmDclTabDelegate,
 * which turns character widths into pixels only when it paints or measures.
 */
#include "CHmDclAttributes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTextOption>

#include <cmath>

namespace {

// The context "CHmDclReader" is part of the key under which Qt looks up a translation, so changing
// it would lose the translated messages.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDclReader", text);
}

// Each kind selects one case in CheckAttribute. A kind added here without a case there would fall
// through to the final return and accept every value.
enum class Kind { Flag, Size, Ratio, Integer, Alignment, Layout, Character, Tabs, Colour };

struct Known
{
    const char* name;
    Kind kind;
};

// Sizes are in characters and lines; a bound keeps an image tile's picture
// from asking for more memory than a screen could show.
constexpr double kMaxSize = 1000;

// Names match exactly, case included. A name that is missing here, such as label or key, is
// accepted with any value.
const Known kKnown[] = {
    {"fixed_width", Kind::Flag},          {"fixed_height", Kind::Flag},
    {"children_fixed_width", Kind::Flag}, {"children_fixed_height", Kind::Flag},
    {"allow_accept", Kind::Flag},         {"is_bold", Kind::Flag},
    {"is_default", Kind::Flag},           {"is_cancel", Kind::Flag},
    {"is_enabled", Kind::Flag},           {"is_tab_stop", Kind::Flag},
    {"multiple_select", Kind::Flag},      {"width", Kind::Size},
    {"height", Kind::Size},               {"edit_width", Kind::Size},
    {"aspect_ratio", Kind::Ratio},        {"edit_limit", Kind::Integer},
    {"min_value", Kind::Integer},         {"max_value", Kind::Integer},
    {"small_increment", Kind::Integer},   {"big_increment", Kind::Integer},
    {"alignment", Kind::Alignment},       {"children_alignment", Kind::Alignment},
    {"layout", Kind::Layout},             {"password_char", Kind::Character},
    {"tabs", Kind::Tabs},                 {"color", Kind::Colour},
};

const char* const kColourNames[] = {
    "dialog_line", "dialog_foreground", "dialog_background", "graphics_background", "graphics_foreground",
    "black", "red", "yellow", "green", "cyan", "blue", "magenta", "white",
};

bool Number(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Both bounds belong to the range.
bool InRange(const QString& text, double low, double high)
{
    double value = 0;
    return Number(text, value) && value >= low && value <= high;
}

// A number of the program's integer range, written without a fraction.
bool IsInteger(const QString& text)
{
    double value = 0;
    // The value is tested and not its spelling: "1e3" passes as 1000, while "5.5" fails because
    // its floor is 5.
    return Number(text, value) && value == std::floor(value) && std::fabs(value) <= 32767;
}

// The program's own password character where the style gives none to set.
class MaskStyle : public QProxyStyle
{
public:
    // Without a base style given, QProxyStyle forwards to the application's default style, so the
    // edit box looks like the others.
    explicit MaskStyle(QChar mask) : m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        // Only the password character is answered here. All other hints must go on to the base, or
        // the edit box would lose its usual behaviour.
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    QChar m_mask;
};

} // namespace

namespace HmDcl {

// Gives true for a value that suits, and then leaves cause untouched. The first failing test fills
// cause and gives false.
bool CheckAttribute(const QString& name, bool quoted, const QString& value, QString& cause)
{
    const Known* known = nullptr;
    for (const Known& entry : kKnown) {
        if (name == QLatin1String(entry.name))
            known = &entry;
    }
    if (!known)
        return true;
    const QString shown = QStringLiteral("\"%1\"").arg(value);
    switch (known->kind) {
    case Kind::Flag:
        // Case is ignored here, so TRUE passes. CHmDclDialog::Place compares its flags the same
        // way, and the two must agree.
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return true;
        cause = Tr("the attribute \"%1\" must be true or false, not %2").arg(name, shown);
        return false;
    case Kind::Size:
        if (InRange(value, 0, kMaxSize))
            return true;
        // The value is put in last, so that a percent sign followed by a digit inside it is not
        // taken for a placeholder. The name needs no such care, as it matched an entry of the
        // table.
        cause = Tr("the attribute \"%1\" must be a number from 0 to %2, not %3").arg(name).arg(kMaxSize).arg(shown);
        return false;
    case Kind::Ratio:
        // Zero is accepted, and CHmDclDialog::Build then treats it like a missing ratio.
        if (InRange(value, 0, 100))
            return true;
        cause = Tr("the attribute \"%1\" must be a number from 0 to 100, not %2").arg(name, shown);
        return false;
    case Kind::Integer:
        if (IsInteger(value))
            return true;
        cause = Tr("the attribute \"%1\" must be a whole number from -32767 to 32767, not %2").arg(name, shown);
        return false;
    case Kind::Alignment:
        // These words must be in lower case, unlike the flags, because Place compares them exactly
        // too.
        for (const char* word : {"left", "right", "centered", "top", "bottom"}) {
            if (value == QLatin1String(word))
                return true;
        }
        cause = Tr("the attribute \"%1\" must be left, right, centered, top or bottom, not %2").arg(name, shown);
        return false;
    case Kind::Layout:
        if (value == QLatin1String("horizontal") || value == QLatin1String("vertical"))
            return true;
        cause = Tr("the attribute \"%1\" must be horizontal or vertical, not %2").arg(name, shown);
        return false;
    case Kind::Character:
        // The size counts UTF-16 units, so a character that needs two of them is refused. SetMask
        // takes a single QChar and could not hold it.
        if (quoted && value.size() == 1 && value[0].isPrint())
            return true;
        cause = Tr("the attribute \"%1\" must be one character in quotes, not %2").arg(name, shown);
        return false;
    case Kind::Tabs: {
        // Starting below zero lets 0 be the first stop. Each stop must then exceed the one before:
        // "0 8 20" passes, "8 8" fails at the second word.
        double last = -1;
        bool ok = quoted;
        for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            double stop = 0;
            // Once ok is false it stays false, so a later good word cannot rescue the list.
            ok = ok && Number(word, stop) && stop > last && stop <= kMaxSize;
            last = stop;
        }
        if (ok)
            return true;
        cause = Tr("the attribute \"%1\" must be rising numbers from 0 to %2 in quotes, not %3")
                    .arg(name)
                    .arg(kMaxSize)
                    .arg(shown);
        return false;
    }
    case Kind::Colour:
        // Both tests are needed: the range alone would let 2.5 through, and the integer test alone
        // would allow up to 32767. Names are tried only after this fails.
        if (IsInteger(value) && InRange(value, -15, 256))
            return true;
        for (const char* colour : kColourNames) {
            if (value == QLatin1String(colour))
                return true;
        }
        cause = Tr("the attribute \"%1\" must be a colour number from -15 to 256 or a colour name, not %2")
                    .arg(name, shown);
        return false;
    }
    return true;
}

// Keeps the stops rising whatever the text holds, because a word that is no number, is negative or
// does not exceed the last kept stop is left out: "8 4 20" gives 8 and 20.
QList<double> TabStops(const QString& text)
{
    QList<double> stops;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        double stop = 0;
        if (Number(word, stop) && stop >= 0 && (stops.isEmpty() || stop > stops.last()))
            stops << stop;
    }
    return stops;
}

} // namespace HmDcl

CHmDclLineEdit::CHmDclLineEdit(const QString& text, bool allowAccept, QWidget* parent)
    : QLineEdit(text, parent), m_allowAccept(allowAccept)
{
}

void CHmDclLineEdit::SetMask(QChar mask)
{
    auto* style = new MaskStyle(mask);
    // setStyle does not take ownership, so the edit box is made the parent and deletes the style
    // with itself.
    style->setParent(this);
    setStyle(style);
    // The mask shows only in this mode, because a line edit asks the style for its password
    // character only when it hides the text.
    setEchoMode(QLineEdit::Password);
}

void CHmDclLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class must run first: it emits returnPressed and editingFinished, and it marks
    // Enter as ignored, which would undo an earlier accept.
    QLineEdit::keyPressEvent(event);
    // The line edit hands Enter on to the dialog, whose default button would
    // end it; a tile that does not allow that keeps it here.
    if (!m_allowAccept && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        event->accept();
}

// The watched widget becomes the parent, so the filter lives exactly as long as it is needed and
// the caller need not keep the pointer. The action must not be empty, as it is called without a
// test.
CHmDclDoubleClick::CHmDclDoubleClick(QWidget* watched, std::function<void()> action)
    : QObject(watched), m_action(std::move(action))
{
    watched->installEventFilter(this);
}

bool CHmDclDoubleClick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    // The first press and release of the double click have already reached the widget, so its
    // ordinary click is told before this action.
    m_action();
    return true;
}

// The stops are average character widths, as TabStops returns them. paint and sizeHint multiply
// them by the width of the item's own font.
CHmDclTabDelegate::CHmDclTabDelegate(const QList<double>& stops, QObject* parent)
    : QStyledItemDelegate(parent), m_stops(stops)
{
}

void CHmDclTabDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style now draws the background, selection and focus without text. Left in place, the
    // text would be drawn twice, once without the tab stops.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    // This is the horizontal margin that Qt's common style gives item text, so lines with tabs
    // start where ordinary items do.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, widget) + 1;
    const QRectF area = QRectF(item.rect).adjusted(margin, 0, -margin, 0);
    const double unit = item.fontMetrics.averageCharWidth();
    QList<QTextOption::Tab> tabs;
    // Positions count from the left edge of the text area: stop 8 with an average width of 7
    // pixels lies at 56.
    for (double stop : m_stops)
        tabs << QTextOption::Tab(stop * unit, QTextOption::LeftTab);
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setWrapMode(QTextOption::NoWrap);
    layout.setTabs(tabs);
    // The view paints its items with the same painter, so the font and pen set here must not reach
    // the next item.
    painter->save();
    painter->setFont(item.font);
    // The style no longer draws the text, so the colours for selected and disabled items have to
    // be chosen here.
    const bool picked = item.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(item.palette.color(group, picked ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, text, layout);
    painter->restore();
}

QSize CHmDclTabDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int columns = int(text.count(QLatin1Char('\t')));
    // Without a tab, or without stops, the base size stands. The test also keeps the index below
    // from becoming -1.
    if (columns > 0 && !m_stops.isEmpty()) {
        // Wide enough for the last column's start and its text.
        const double unit = option.fontMetrics.averageCharWidth();
        // The number of tabs picks the stop where the last column starts: two tabs with stops 8,
        // 20 and 40 give 20. When there are more tabs than stops, the last stop is used.
        const double last = m_stops.value(qMin(columns, int(m_stops.size())) - 1);
        const int tail = option.fontMetrics.horizontalAdvance(text.section(QLatin1Char('\t'), -1));
        // The base width is a lower limit, so this can only widen the item.
        size.setWidth(qMax(size.width(), int(last * unit) + tail + 8));
    }
    return size;
}
