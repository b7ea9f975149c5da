/*
 * Turns a tree of tiles into a Qt dialog and lets callers drive it by tile key. Build makes one
 * Tile record and its widgets per tile, recursing through clusters, and Place gives each widget
 * its shared attributes and its spot in the layout. User input arrives through Qt signals at Fire,
 * which runs the tile's action or ends the dialog through Finish. Lists and images are changed in
 * sessions: a start call picks the tile, further calls collect rows or draw, and the end call
 * shows the result. Calls outside a session do nothing.
 */
#include "CHmDclDialog.h"

#include "CHmDclAttributes.h"
#include "CHmDclSlide.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// The radio clusters are matched by a part of the name, so that boxed_radio_row and
// boxed_radio_column count as well.
bool IsContainer(const QString& type)
{
    return type == QLatin1String("row") || type == QLatin1String("column") || type == QLatin1String("boxed_row")
           || type == QLatin1String("boxed_column") || type == QLatin1String("concatenation")
           || type == QLatin1String("paragraph") || type.contains(QLatin1String("radio_row"))
           || type.contains(QLatin1String("radio_column"));
}

// The ending covers row, boxed_row, radio_row and boxed_radio_row. Every other container,
// paragraph included, stacks its children.
bool IsHorizontal(const QString& type)
{
    return type.endsWith(QLatin1String("row")) || type == QLatin1String("concatenation");
}

// The drawing colours by index as dialogs show them; -2 and -15 stand for
// the dialog's own background.
QColor IndexColour(int index, const QColor& background)
{
    switch (index) {
    case -2:
    case -15:
        return background;
    case 0:
    case 7:
        return Qt::black;
    case 1:
        return Qt::red;
    case 2:
        return Qt::yellow;
    case 3:
        return Qt::green;
    case 4:
        return Qt::cyan;
    case 5:
        return Qt::blue;
    case 6:
        return Qt::magenta;
    case 8:
        return QColor(128, 128, 128);
    case 9:
        return QColor(192, 192, 192);
    // An index without a case of its own, such as 30, shows the same grey as index 8.
    default:
        return QColor(128, 128, 128);
    }
}

// Splitting an empty text would give one empty string, which a list would show as a blank row.
QStringList SplitList(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

// The record behind one tile. The dialog's m_store owns it on the heap, so plain pointers to it,
// in signal handlers, m_tiles and radios, stay valid until the dialog goes.
struct CHmDclDialog::Tile
{
    CHmDclTile attributes; // the tile's own attributes; children are not kept
    QString key;
    // The widget that holds the value and takes the focus. For edit boxes and lists it sits inside
    // an outer widget that also holds the caption. Qt's parents own it, and it is null for
    // spacers.
    QPointer<QWidget> widget;
    // Takes precedence over the action attribute when Fire chooses what to run.
    CHmDclCallback action;
    QString data;
    // The rows last put on show. A list session works on a copy and replaces them only in EndList.
    QStringList list;
    // Null except for image tiles, which is how StartImage and Dimensions recognise them.
    QImage image;
    // The nearest enclosing radio cluster, or null when there is none.
    Tile* group = nullptr;
    // Filled only for a radio cluster: its buttons, in the order they were built.
    std::vector<Tile*> radios;
    bool highlighted = false;
};

CHmDclDialog::CHmDclDialog(const CHmDclTile& tile, int handle,
                           std::function<void(const QString&, const CHmDclEvent&)> textActions, QWidget* parent)
    : QDialog(parent), m_handle(handle), m_textActions(std::move(textActions))
{
    setWindowTitle(tile.Attribute(QStringLiteral("label")));
    auto* layout = new QVBoxLayout(this);
    // The dialog's own tile is passed as the parent, so its children_ attributes serve as defaults
    // for the outermost tiles.
    for (const CHmDclTile& child : tile.children)
        Build(child, layout, nullptr, &tile);
    // The dialog stays at the size its contents ask for and follows them when a text grows. The
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here because destroying the owned records needs the complete Tile type.
CHmDclDialog::~CHmDclDialog() = default;

// Returns the widget placed in the layout, or null for a spacer. That outer widget may differ from
// the record's own: a captioned edit box puts both parts into one widget, while the record points
// to the edit box itself.
QWidget* CHmDclDialog::Build(const CHmDclTile& tile, QBoxLayout* into, Tile* group, const CHmDclTile* parent)
{
    const QString& type = tile.type;
    const QString label = tile.Attribute(QStringLiteral("label"));
    const int charWidth = fontMetrics().averageCharWidth();
    const int lineHeight = fontMetrics().lineSpacing();
    auto entry = std::make_unique<Tile>();
    Tile* self = entry.get();
    self->attributes.type = type;
    self->attributes.attributes = tile.attributes;
    self->key = tile.Attribute(QStringLiteral("key"));
    self->group = group;
    m_store.push_back(std::move(entry));
    // When two tiles share a key, the one built last is found. A cluster is entered before its
    // children, so a child with the same key hides it.
    if (!self->key.isEmpty())
        m_tiles.insert(self->key, self);

    if (type == QLatin1String("spacer") || type == QLatin1String("spacer_0") || type == QLatin1String("spacer_1")) {
        // spacer_0 takes up whatever room is left, spacer_1 is half a line, and a plain spacer is
        // half a line per unit of height: height 3 with lines of 16 pixels gives 24.
        if (type == QLatin1String("spacer_0"))
            into->addStretch(1);
        else
            into->addSpacing(type == QLatin1String("spacer_1") ? lineHeight / 2
                                                                : int(tile.Number(QStringLiteral("height"), 1) * lineHeight / 2));
        // The record remains, so a spacer with a key is still found: GetTile succeeds with an
        // empty value and ModeTile refuses.
        return nullptr;
    }

    QWidget* widget = nullptr;
    QWidget* sized = nullptr; // the widget that width and height apply to
    if (IsContainer(type)) {
        QBoxLayout* inner = IsHorizontal(type) ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                               : static_cast<QBoxLayout*>(new QVBoxLayout);
        if (type.startsWith(QLatin1String("boxed"))) {
            auto* box = new QGroupBox(label, this);
            box->setLayout(inner);
            widget = box;
        } else {
            widget = new QWidget(this);
            // Only a boxed cluster keeps its margins. Otherwise each level of nesting would push
            // its tiles further in.
            inner->setContentsMargins(0, 0, 0, 0);
            widget->setLayout(inner);
        }
        // A cluster that is no radio cluster hands on the group it was given, so buttons in a row
        // inside a radio column still belong to that column.
        const bool radio = type.contains(QLatin1String("radio"));
        for (const CHmDclTile& child : tile.children)
            Build(child, inner, radio ? self : group, &tile);
    } else if (type == QLatin1String("text") || type == QLatin1String("text_part")) {
        auto* text = new QLabel(label.isEmpty() ? tile.Attribute(QStringLiteral("value")) : label, this);
        widget = text;
    } else if (type == QLatin1String("button")) {
        auto* button = new QPushButton(label, this);
        // Push buttons in a QDialog are auto-default, and whichever had the focus would take Enter
        // away from the button marked is_default.
        button->setAutoDefault(false);
        if (tile.Flag(QStringLiteral("is_default")))
            button->setDefault(true);
        // Remembered for reject and Fire. With several such buttons the last one built counts.
        if (tile.Flag(QStringLiteral("is_cancel")))
            m_cancelTile = self;
        connect(button, &QPushButton::clicked, this, [this, self] { Fire(*self, 1); });
        widget = button;
    } else if (type == QLatin1String("edit_box")) {
        widget = new QWidget(this);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        auto* edit = new CHmDclLineEdit(tile.Attribute(QStringLiteral("value")), tile.Flag(QStringLiteral("allow_accept")),
                                        widget);
        const QString mask = tile.Attribute(QStringLiteral("password_char"));
        if (!mask.isEmpty())
            edit->SetMask(mask[0]);
        edit->setMaxLength(int(tile.Number(QStringLiteral("edit_limit"), 132)));
        if (!label.isEmpty()) {
            auto* caption = new QLabel(label, widget);
            // The buddy makes a mnemonic in the caption move the focus to the edit box.
            caption->setBuddy(edit);
            row->addWidget(caption);
        }
        row->addWidget(edit, 1);
        if (tile.HasAttribute(QStringLiteral("edit_width")))
            edit->setFixedWidth(int(tile.Number(QStringLiteral("edit_width"), 10) * charWidth) + 8);
        // editingFinished also comes when the focus merely leaves, so the modified flag decides
        // whether there is anything to tell.
        connect(edit, &QLineEdit::editingFinished, this, [this, self, edit] {
            if (edit->isModified()) {
                // Cleared before the action runs, because an action that moves the focus would
                // bring this signal again and tell the same edit twice.
                edit->setModified(false);
                Fire(*self, 2);
            }
        });
        // returnPressed comes before editingFinished, so setting the flag here makes Enter tell
        // the value even when the text was not changed.
        connect(edit, &QLineEdit::returnPressed, this, [edit] { edit->setModified(true); });
        self->widget = edit;
    } else if (type == QLatin1String("list_box") || type == QLatin1String("popup_list")) {
        widget = new QWidget(this);
        const bool popup = type == QLatin1String("popup_list");
        QBoxLayout* box = popup ? static_cast<QBoxLayout*>(new QHBoxLayout(widget))
                                : static_cast<QBoxLayout*>(new QVBoxLayout(widget));
        box->setContentsMargins(0, 0, 0, 0);
        QLabel* caption = label.isEmpty() ? nullptr : new QLabel(label, widget);
        if (caption)
            box->addWidget(caption);
        self->list = SplitList(tile.Attribute(QStringLiteral("list")));
        if (popup) {
            auto* combo = new QComboBox(widget);
            // activated comes only from the user, so indices set by SetTile or ShowList are not
            // told.
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, self] { Fire(*self, 1); });
            self->widget = combo;
            if (tile.HasAttribute(QStringLiteral("edit_width")))
                combo->setFixedWidth(int(tile.Number(QStringLiteral("edit_width"), 10) * charWidth) + 30);
        } else {
            auto* list = new QListWidget(widget);
            list->setSelectionMode(tile.Flag(QStringLiteral("multiple_select")) ? QAbstractItemView::MultiSelection
                                                                                 : QAbstractItemView::SingleSelection);
            list->setMinimumHeight(int(tile.Number(QStringLiteral("height"), 6) * lineHeight));
            connect(list, &QListWidget::itemClicked, this, [this, self] { Fire(*self, 1); });
            const bool accepts = tile.Flag(QStringLiteral("allow_accept"));
            // The action hears of the double click first. If it ends the dialog, PressDefault
            // finds it finished and does nothing.
            connect(list, &QListWidget::itemDoubleClicked, this, [this, self, accepts] {
                Fire(*self, 4);
                if (accepts)
                    PressDefault();
            });
            // Changes made by SetTile and ShowList do not arrive here, because both block the
            // list's signals.
            connect(list, &QListWidget::currentRowChanged, this, [this, self](int) {
                // Keyboard moves pick the row too; clicks were told above.
                if (!QApplication::mouseButtons())
                    Fire(*self, 1);
            });
            self->widget = list;
        }
        if (caption)
            caption->setBuddy(self->widget);
        if (tile.HasAttribute(QStringLiteral("tabs"))) {
            // A popup list draws its rows in a view of its own, so the delegate has to go there
            // and not on the combo box. The view is also made its parent, since setItemDelegate
            // does not take ownership.
            auto* view = qobject_cast<QAbstractItemView*>(self->widget.data());
            if (auto* combo = qobject_cast<QComboBox*>(self->widget.data()))
                view = combo->view();
            view->setItemDelegate(new CHmDclTabDelegate(HmDcl::TabStops(tile.Attribute(QStringLiteral("tabs"))), view));
        }
        box->addWidget(self->widget, 1);
        // The rows must be in place before the value is set, because SetTile ignores an index
        // beyond the number of rows.
        ShowList(*self);
        SetTile(self->key, tile.Attribute(QStringLiteral("value")));
    } else if (type == QLatin1String("toggle")) {
        auto* check = new QCheckBox(label, this);
        check->setChecked(tile.Attribute(QStringLiteral("value")) == QLatin1String("1"));
        connect(check, &QCheckBox::clicked, this, [this, self] { Fire(*self, 1); });
        widget = check;
    } else if (type == QLatin1String("radio_button")) {
        auto* radio = new QRadioButton(label, this);
        radio->setChecked(tile.Attribute(QStringLiteral("value")) == QLatin1String("1"));
        // The cluster needs its buttons to give the key of the checked one as its value, and to
        // check one by key.
        if (group)
            group->radios.push_back(self);
        // A button with neither a callback nor an action attribute passes the click to its
        // cluster, whose value is then the button's key. The test is made at each click, so a
        // callback set later counts.
        connect(radio, &QRadioButton::clicked, this, [this, self] {
            if (!self->action && !self->attributes.HasAttribute(QStringLiteral("action")) && self->group)
                Fire(*self->group, 1);
            else
                Fire(*self, 1);
        });
        widget = radio;
    } else if (type == QLatin1String("slider")) {
        auto* slider = new QSlider(tile.Attribute(QStringLiteral("layout")) == QLatin1String("vertical") ? Qt::Vertical
                                                                                                         : Qt::Horizontal,
                                   this);
        // The range comes before the value because a slider clamps to its range: with Qt's initial
        // maximum of 99, a value of 500 set first would end as 99.
        slider->setRange(int(tile.Number(QStringLiteral("min_value"), 0)),
                         int(tile.Number(QStringLiteral("max_value"), 10000)));
        slider->setSingleStep(int(tile.Number(QStringLiteral("small_increment"), 1)));
        slider->setPageStep(int(tile.Number(QStringLiteral("big_increment"), 10)));
        slider->setValue(int(tile.Number(QStringLiteral("value"), slider->minimum())));
        // Connected after the first value is set, so that one is not told. Steps during a drag
        // carry reason 3, and other changes, such as by key, carry 1.
        connect(slider, &QSlider::valueChanged, this,
                [this, self, slider] { Fire(*self, slider->isSliderDown() ? 3 : 1); });
        // The release ends a drag with one event of reason 1, which tells the final value.
        connect(slider, &QSlider::sliderReleased, this, [this, self] { Fire(*self, 1); });
        widget = slider;
    } else if (type == QLatin1String("image") || type == QLatin1String("image_button")) {
        int w = qMax(1, int(tile.Number(QStringLiteral("width"), 10) * charWidth));
        int h = qMax(1, int(tile.Number(QStringLiteral("height"), 4) * lineHeight));
        // The ratio of width to height fixes the side the file leaves out,
        // or the height when both are given.
        const double ratio = tile.Number(QStringLiteral("aspect_ratio"), 0);
        // With characters 7 pixels wide, width 20 gives 140 pixels, and ratio 2 then makes the
        // height 70. Given only a height of 64 pixels, the same ratio makes the width 128. The
        // bounds stop an extreme ratio from asking for a huge image.
        if (ratio > 0) {
            if (tile.HasAttribute(QStringLiteral("width")) || !tile.HasAttribute(QStringLiteral("height")))
                h = qBound(1, int(w / ratio), 1000 * lineHeight);
            else
                w = qBound(1, int(h * ratio), 1000 * charWidth);
        }
        self->image = QImage(w, h, QImage::Format_RGB32);
        self->image.fill(IndexColour(int(tile.Number(QStringLiteral("color"), -2)), palette().window().color()));
        if (type == QLatin1String("image")) {
            widget = new QLabel(this);
        } else {
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, self, button] {
                // Actions of image buttons are told where the click fell.
                m_clickAt = button->mapFromGlobal(QCursor::pos());
                Fire(*self, 1);
                // Reset so that events of other tiles carry 0, 0 instead of an old click.
                m_clickAt = QPoint();
            });
            const bool accepts = tile.Flag(QStringLiteral("allow_accept"));
            // The button owns this object as its parent, so the pointer is not kept.
            new CHmDclDoubleClick(button, [this, self, button, accepts] {
                m_clickAt = button->mapFromGlobal(QCursor::pos());
                Fire(*self, 4);
                m_clickAt = QPoint();
                if (accepts)
                    PressDefault();
            });
            widget = button;
        }
        // Set early, because ShowImage finds the label or button through the record.
        self->widget = widget;
        ShowImage(*self);
        sized = nullptr;
    } else {
        // A type that no branch above knows is shown as its label. From here on widget is never
        // null, which Place relies on.
        widget = new QLabel(label, this);
    }

    if (!self->widget)
        self->widget = widget;
    // Image tiles are left out because their width has already gone into the picture and the fixed
    // size that follows from it.
    if (!sized && widget && self->widget == widget && type != QLatin1String("image") && type != QLatin1String("image_button"))
        sized = widget;
    // The width is a lower limit: 20 with characters of 7 pixels asks for at least 140, and a
    // longer label may still widen the tile.
    if (sized && tile.HasAttribute(QStringLiteral("width")))
        sized->setMinimumWidth(int(tile.Number(QStringLiteral("width"), 0) * charWidth));
    Place(tile, parent, *self, widget, into);
    return widget;
}

// What every tile's widget takes from its attributes and its cluster's, and
// its place in the cluster's layout.
void CHmDclDialog::Place(const CHmDclTile& tile, const CHmDclTile* parent, Tile& entry, QWidget* widget, QBoxLayout* into)
{
    const QString label = tile.Attribute(QStringLiteral("label"));
    Tile* self = &entry;
    // A cluster's children_ attributes are its children's defaults.
    const auto inherited = [&](const char* name, const char* fromParent) {
        const QString own = QString::fromLatin1(name);
        // The tile's own attribute wins even when it says false. Only the direct parent is asked,
        // so defaults do not pass through a cluster in between.
        if (tile.HasAttribute(own) || !parent)
            return tile.Attribute(own);
        return parent->Attribute(QString::fromLatin1(fromParent));
    };
    const auto isTrue = [](const QString& value) { return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; };
    // A fixed policy holds the widget at its preferred size in this direction. The policy of the
    // other direction is kept as it was.
    if (widget && isTrue(inherited("fixed_width", "children_fixed_width")))
        widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
    if (widget && isTrue(inherited("fixed_height", "children_fixed_height")))
        widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Qt passes a font on to child widgets, so the caption and the edit box or list inside the
    // outer widget turn bold together.
    if (widget && tile.Flag(QStringLiteral("is_bold"))) {
        QFont bold = widget->font();
        bold.setBold(true);
        widget->setFont(bold);
    }
    // Disabling the outer widget disables what is inside it, so the caption greys as well.
    // ModeTile acts on the same widget to enable it again.
    if (tile.Attribute(QStringLiteral("is_enabled")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        widget->setEnabled(false);
    // The focus belongs to the inner widget, so the policy is set on the record's widget and not
    // on the outer one.
    if (tile.Attribute(QStringLiteral("is_tab_stop")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        self->widget->setFocusPolicy(Qt::NoFocus);
    const QString mnemonic = tile.Attribute(QStringLiteral("mnemonic"));
    if (!mnemonic.isEmpty() && !label.contains(QLatin1Char('&'))) {
        // The first match in either case is marked: label "File" with mnemonic "i" becomes
        // "F&ile". A label that already has a mark is left alone, as is one without the letter.
        const int at = label.indexOf(mnemonic.left(1), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            QString marked = label;
            marked.insert(at, QLatin1Char('&'));
            // Buttons and group boxes carry the label themselves. An edit box or list has it in a
            // caption inside its outer widget, which is why a child label is looked for last.
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->setText(marked);
            else if (auto* box = qobject_cast<QGroupBox*>(widget))
                box->setTitle(marked);
            else if (QLabel* caption = widget->findChild<QLabel*>())
                caption->setText(marked);
        }
    }
    // Left empty, the alignment lets the widget fill its cell. Any alignment keeps it at its
    // preferred size along that axis.
    Qt::Alignment alignment;
    const QString align = inherited("alignment", "children_alignment");
    if (align == QLatin1String("left"))
        alignment = Qt::AlignLeft;
    else if (align == QLatin1String("right"))
        alignment = Qt::AlignRight;
    else if (align == QLatin1String("centered"))
        alignment = Qt::AlignHCenter;
    else if (align == QLatin1String("top"))
        alignment = Qt::AlignTop;
    else if (align == QLatin1String("bottom"))
        alignment = Qt::AlignBottom;
    into->addWidget(widget, 0, alignment);
}

// Tiles without a key are never found. Such a tile can still act through its signals, which hold
// its record directly.
CHmDclDialog::Tile* CHmDclDialog::Find(const QString& key)
{
    return key.isEmpty() ? nullptr : m_tiles.value(key, nullptr);
}

const CHmDclDialog::Tile* CHmDclDialog::Find(const QString& key) const
{
    return key.isEmpty() ? nullptr : m_tiles.value(key, nullptr);
}

// The reason tells what happened: 1 a pick or click, 2 an edit finished, 3 a slider being dragged,
// 4 a double click.
void CHmDclDialog::Fire(Tile& tile, int reason)
{
    // Closing the dialog can take the focus from an edit box and so bring late signals, which must
    // not reach an action any more.
    if (m_finished)
        return;
    CHmDclEvent event;
    event.dialog = m_handle;
    event.key = tile.key;
    // The value is looked up by key, so for a tile without one the event's value stays as it was
    // created.
    GetTile(tile.key, event.value);
    event.data = tile.data;
    event.reason = reason;
    event.x = m_clickAt.x();
    event.y = m_clickAt.y();
    const QString text = tile.attributes.Attribute(QStringLiteral("action"));
    // Actions can nest: one that moves the focus may finish an edit and fire that tile. The outer
    // tile is kept here and put back afterwards, so ActingKey is right again for the rest of its
    // action.
    const Tile* outer = m_acting;
    m_acting = &tile;
    // An action is someone else's code: nothing it throws may unwind through Qt.
    try {
        // The first match wins: the callback, the action text, the built-in meaning of accept and
        // cancel, then the default action. An accept or cancel tile with an action of its own
        // therefore does not end the dialog unless that action does.
        if (tile.action)
            tile.action(event);
        else if (!text.isEmpty() && m_textActions)
            m_textActions(text, event);
        else if (tile.key == QLatin1String("accept"))
            Finish(1);
        else if (&tile == m_cancelTile || tile.key == QLatin1String("cancel"))
            Finish(0);
        else if (m_defaultAction)
            m_defaultAction(event);
    } catch (...) {
    }
    // Reached after an exception too, as it was caught above. The dialog is used here once more,
    // so an action may finish it but must not delete it.
    m_acting = outer;
}

// Succeeds only while Fire is running an action. Otherwise it gives false and leaves key as it
// was.
bool CHmDclDialog::ActingKey(QString& key) const
{
    if (!m_acting)
        return false;
    key = m_acting->key;
    return true;
}

bool CHmDclDialog::ActingAttr(const QString& attribute, QString& value) const
{
    if (!m_acting)
        return false;
    // Attributes stay as they were when the dialog was built, so a value changed by SetTile is not
    // seen here.
    value = m_acting->attributes.Attribute(attribute);
    return true;
}

void CHmDclDialog::PressDefault()
{
    if (m_finished)
        return;
    // Clicking the button, instead of calling Finish, sends this through Fire, so an action on the
    // default tile still decides. If no default button is enabled, nothing happens.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

// A disabled cancel button blocks Escape and closing altogether, and a cancel action that does not
// finish leaves the dialog open. Only a dialog without a cancel tile ends here directly with 0.
void CHmDclDialog::reject()
{
    // Escape and the window's close button act as the cancel button would.
    if (m_cancelTile && m_cancelTile->widget && m_cancelTile->widget->isEnabled())
        Fire(*m_cancelTile, 1);
    else if (!m_cancelTile)
        Finish(0);
}

void CHmDclDialog::Finish(int status)
{
    // Set before done, because hiding the dialog can bring more signals, and Fire tests this flag
    // to drop them.
    m_finished = true;
    m_status = status;
    done(status);
}

// Gives false only when no tile has the key. A tile without a value, such as a spacer or an image,
// succeeds with an empty text.
bool CHmDclDialog::GetTile(const QString& key, QString& value) const
{
    const Tile* tile = Find(key);
    if (!tile)
        return false;
    const QString& type = tile->attributes.type;
    QWidget* widget = tile->widget;
    value.clear();
    if (!widget)
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        value = edit->text();
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        // The picked rows are given by index, from 0 and split by blanks: rows 0 and 2 give "0 2",
        // and no pick gives an empty text. SetTile reads the same form.
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isSelected())
                rows << QString::number(i);
        }
        value = rows.join(QLatin1Char(' '));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        value = combo->currentIndex() < 0 ? QString() : QString::number(combo->currentIndex());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        value = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        value = radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        value = QString::number(slider->value());
    } else if (!tile->radios.empty()) {
        // Tested before the group box below, so a boxed radio cluster gives the key of its checked
        // button and not its title.
        for (const Tile* radio : tile->radios) {
            if (auto* button = qobject_cast<QRadioButton*>(radio->widget.data()); button && button->isChecked())
                value = radio->key;
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && type != QLatin1String("image")) {
        value = label->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget); button && type == QLatin1String("button")) {
        value = button->text();
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        value = box->title();
    }
    return true;
}

// The true result means only that the tile exists: a value that does not suit it is ignored or
// adapted. A change made here does not run the tile's own action.
bool CHmDclDialog::SetTile(const QString& key, const QString& value)
{
    Tile* tile = Find(key);
    if (!tile)
        return false;
    QWidget* widget = tile->widget;
    if (!widget)
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // setText clears the modified flag, so leaving the edit box afterwards does not tell this
        // value as an edit.
        edit->setText(value);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        // Making a row current emits currentRowChanged, which would otherwise run the action.
        const QSignalBlocker quiet(list);
        list->clearSelection();
        for (const QString& row : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int index = row.toInt(&ok);
            // Words that are no row are skipped: "1 7 x" on a list of five rows picks only row 1.
            // As the selection was cleared first, an empty value leaves nothing picked.
            if (ok && index >= 0 && index < list->count()) {
                list->item(index)->setSelected(true);
                // The Select flag adds the row to the selection, so in a multiple list the rows
                // picked before it stay.
                list->setCurrentRow(index, QItemSelectionModel::Select);
            }
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An unusable index leaves the current row as it is.
        if (ok && index >= 0 && index < combo->count())
            combo->setCurrentIndex(index);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(value == QLatin1String("1"));
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->setChecked(value == QLatin1String("1"));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // Blocked because the slider tells every change of value, whoever makes it.
        const QSignalBlocker quiet(slider);
        // Text that is no number counts as 0, and the slider then clamps to its range.
        slider->setValue(value.toInt());
    } else if (!tile->radios.empty()) {
        // The value is the key of the button to check. If no button has it, the choice stays as it
        // was.
        for (Tile* radio : tile->radios) {
            if (auto* button = qobject_cast<QRadioButton*>(radio->widget.data()); button && radio->key == value)
                button->setChecked(true);
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && tile->attributes.type != QLatin1String("image")) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QPushButton*>(widget); button && tile->attributes.type == QLatin1String("button")) {
        button->setText(value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    }
    return true;
}

bool CHmDclDialog::GetAttr(const QString& key, const QString& attribute, QString& value) const
{
    const Tile* tile = Find(key);
    if (!tile)
        return false;
    value = tile->attributes.Attribute(attribute);
    return true;
}

bool CHmDclDialog::ModeTile(const QString& key, int mode)
{
    Tile* tile = Find(key);
    if (!tile || !tile->widget)
        return false;
    QWidget* widget = tile->widget;
    // An edit box or list shares an outer widget with its caption, so enabling and disabling go
    // there to reach both. Focus and highlight go to the inner widget.
    QWidget* outer = widget->parentWidget() && widget->parentWidget() != this
                             && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QListWidget*>(widget)
                                 || qobject_cast<QComboBox*>(widget))
                         ? widget->parentWidget()
                         : widget;
    // Mode 0 enables, 1 disables, 2 gives the focus, 3 also selects an edit box's text, and 4
    // turns the highlight on or off. Other modes are refused.
    switch (mode) {
    case 0:
        outer->setEnabled(true);
        return true;
    case 1:
        outer->setEnabled(false);
        return true;
    case 2:
        widget->setFocus(Qt::OtherFocusReason);
        return true;
    case 3:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->selectAll();
        widget->setFocus(Qt::OtherFocusReason);
        return true;
    case 4:
        // The state is kept in the record, so a second call takes the border away again by
        // clearing the style sheet.
        tile->highlighted = !tile->highlighted;
        widget->setStyleSheet(tile->highlighted ? QStringLiteral("border: 2px solid palette(highlight);") : QString());
        return true;
    default:
        return false;
    }
}

bool CHmDclDialog::Dimensions(const QString& key, int& width, int& height) const
{
    const Tile* tile = Find(key);
    if (!tile || !tile->widget)
        return false;
    // For an image tile the size of the picture counts, because drawing uses its pixels. An image
    // button itself is 8 pixels larger each way.
    if (!tile->image.isNull()) {
        width = tile->image.width();
        height = tile->image.height();
    } else {
        // Before the dialog is shown the layout has not sized the widget yet, so its preferred
        // size is given instead.
        const QSize size = tile->widget->isVisible() ? tile->widget->size() : tile->widget->sizeHint();
        width = size.width();
        height = size.height();
    }
    return true;
}

bool CHmDclDialog::SetAction(const QString& key, CHmDclCallback action)
{
    Tile* tile = Find(key);
    if (!tile)
        return false;
    // Replaces any earlier callback. From now on it outranks the tile's action attribute and a
    // built-in accept or cancel.
    tile->action = std::move(action);
    return true;
}

bool CHmDclDialog::SetClientData(const QString& key, const QString& data)
{
    Tile* tile = Find(key);
    if (!tile)
        return false;
    // Kept untouched and handed over in the data of each event of this tile.
    tile->data = data;
    return true;
}

bool CHmDclDialog::ListItem(const QString& key, int index, QString& item) const
{
    const Tile* tile = Find(key);
    // Only rows already shown count, so rows added since StartList cannot be read before EndList.
    if (!tile || index < 0 || index >= tile->list.size())
        return false;
    item = tile->list[index];
    return true;
}

bool CHmDclDialog::StartList(const QString& key, int operation, int index)
{
    Tile* tile = Find(key);
    if (!tile || !(qobject_cast<QListWidget*>(tile->widget) || qobject_cast<QComboBox*>(tile->widget)))
        return false;
    // Operation 1 replaces rows from index on, 2 appends, and 3 starts a new list. The index
    // matters only for 1, where it must name an existing row.
    if (operation < 1 || operation > 3 || (operation == 1 && (index < 0 || index >= tile->list.size())))
        return false;
    // There is one session per dialog, so starting another drops the rows of an unfinished one.
    m_listTile = tile;
    m_listOperation = operation;
    m_listIndex = index;
    m_newList = operation == 3 ? QStringList() : tile->list;
    return true;
}

void CHmDclDialog::AddList(const QString& item)
{
    if (!m_listTile)
        return;
    // Replacing moves on by one row each time and stops at the end: rows A, B, C from index 1 with
    // X, Y, Z give A, X, Y, and Z is dropped.
    if (m_listOperation == 1) {
        if (m_listIndex < m_newList.size())
            m_newList[m_listIndex++] = item;
    } else {
        m_newList << item;
    }
}

void CHmDclDialog::EndList()
{
    if (!m_listTile)
        return;
    QString value;
    // The selection has to be read before ShowList, which empties the widget and loses it.
    GetTile(m_listTile->key, value);
    m_listTile->list = m_newList;
    ShowList(*m_listTile);
    // A new list starts with nothing picked, as a fresh list box does.
    if (m_listOperation != 3)
        SetTile(m_listTile->key, value);
    m_listTile = nullptr;
    m_newList.clear();
}

void CHmDclDialog::ShowList(Tile& tile)
{
    if (auto* list = qobject_cast<QListWidget*>(tile.widget)) {
        // Emptying the list and resetting its current row would otherwise tell the action of picks
        // that nobody made.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(tile.list);
        list->setCurrentRow(-1);
    } else if (auto* combo = qobject_cast<QComboBox*>(tile.widget)) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(tile.list);
        // A popup list with rows shows its first one, so its value is "0". Without rows the index
        // stays -1 and the value is empty.
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
}

// Refused for tiles that hold no picture, so the drawing calls can paint on the image without
// testing it.
bool CHmDclDialog::StartImage(const QString& key)
{
    Tile* tile = Find(key);
    if (!tile || tile->image.isNull())
        return false;
    m_imageTile = tile;
    return true;
}

void CHmDclDialog::FillImage(int x, int y, int width, int height, int colour)
{
    if (!m_imageTile)
        return;
    // This paints on the stored image only, with y counted down from the top. The tile shows
    // nothing new until EndImage.
    QPainter painter(&m_imageTile->image);
    painter.fillRect(QRect(x, y, width, height), IndexColour(colour, palette().window().color()));
}

void CHmDclDialog::VectorImage(int x1, int y1, int x2, int y2, int colour)
{
    if (!m_imageTile)
        return;
    QPainter painter(&m_imageTile->image);
    painter.setPen(IndexColour(colour, palette().window().color()));
    painter.drawLine(x1, y1, x2, y2);
}

void CHmDclDialog::SlideImage(int x, int y, int width, int height, const CHmDclSlide& slide)
{
    // The area and the slide must both have a size, since the scale divides by the slide's sides.
    if (!m_imageTile || width <= 0 || height <= 0 || slide.size.isEmpty())
        return;
    QPainter painter(&m_imageTile->image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shapes that reach beyond the slide's own frame must not paint over the rest of the tile.
    painter.setClipRect(QRect(x, y, width, height));
    // The slide keeps its proportions, centred in the area, with y upwards.
    const double scale = qMin(width / slide.size.width(), height / slide.size.height());
    const double left = x + (width - slide.size.width() * scale) / 2;
    // A slide of 50 by 25 in an area of 100 by 100 at 0, 0 gets scale 2 and is 50 high. Its bottom
    // then lies at 100 - 25 = 75, so slide y 0 maps to 75 and y 25 maps to 25.
    const double bottom = y + height - (height - slide.size.height() * scale) / 2;
    QTransform place(scale, 0, 0, -scale, left, bottom);
    const QColor background = palette().window().color();
    for (const CHmDclSlide::Shape& shape : slide.shapes) {
        const QColor colour = IndexColour(shape.colour, background);
        const QPolygonF points = place.map(shape.points);
        if (shape.solid) {
            // A pen would add an outline and make the filled shape larger than its points.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPolygon(points);
        } else {
            painter.setPen(colour);
            // A shape that is not solid is a single line and must have at least two points.
            painter.drawLine(points[0], points[1]);
        }
    }
}

void CHmDclDialog::EndImage()
{
    // Only now does the widget get a fresh copy of the image with all that was drawn since
    // StartImage.
    if (m_imageTile)
        ShowImage(*m_imageTile);
    m_imageTile = nullptr;
}

void CHmDclDialog::ShowImage(Tile& tile)
{
    const QPixmap pixmap = QPixmap::fromImage(tile.image);
    if (auto* label = qobject_cast<QLabel*>(tile.widget)) {
        label->setPixmap(pixmap);
        label->setFixedSize(pixmap.size());
    } else if (auto* button = qobject_cast<QPushButton*>(tile.widget)) {
        button->setIcon(QIcon(pixmap));
        button->setIconSize(pixmap.size());
        // The 8 extra pixels leave 4 on each side of the picture for the button's frame.
        button->setFixedSize(pixmap.size() + QSize(8, 8));
    }
}
