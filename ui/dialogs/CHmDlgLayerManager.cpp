/*
 * Edits a copy of the layers, in which a layer's index is also its row in the list. Show puts one
 * layer into the fields and Store writes the fields back to the layer m_shown names, so each
 * change of row stores first and shows second. The edits reach m_layers as they are made. accept
 * stores once more, checks the whole set and closes only if nothing is refused.
 */
#include "ui/dialogs/CHmDlgLayerManager.h"

#include "drawing/OdDbSymbolTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A button whose key (Alt and its underlined letter) acts at once, as a
// click does, rather than after the pressed look has been shown: keys typed
// next (Return among them) find the change made.
template <class Button> class LayerManagerButton : public Button
{
public:
    using Button::Button;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || !this->isEnabled())
            return Button::event(event);
        // The focus moves before the click because the click may move it on: NewLayer puts it into
        // the name field, where it has to stay.
        this->setFocus(Qt::ShortcutFocusReason);
        this->click();
        return true;
    }
};

} // namespace

CHmDlgLayerManager::CHmDlgLayerManager(const std::vector<Layer>& layers, const QString& current, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_layers(layers)
{
    setObjectName(QStringLiteral("CHmDlgLayerManager"));
    setWindowTitle(tr("Layer Manager"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Names are matched without regard to case. If none matches, m_current keeps its initial 0,
    // the first layer.
    for (int i = 0; i < int(m_layers.size()); ++i)
        if (m_layers[i].name.compare(current, Qt::CaseInsensitive) == 0)
            m_current = i;

    auto* layout = new QVBoxLayout(this);
    m_currentLabel = new QLabel(this);
    layout->addWidget(m_currentLabel);
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("layers"));
    row->addWidget(m_list);
    auto* form = new QFormLayout();
    row->addLayout(form);
    m_name = new QLineEdit(this);
    m_colour = new QLineEdit(this);
    m_on = new LayerManagerButton<QCheckBox>(tr("&On"), this);
    m_frozen = new LayerManagerButton<QCheckBox>(tr("&Frozen"), this);
    m_locked = new LayerManagerButton<QCheckBox>(tr("&Locked"), this);
    form->addRow(tr("Na&me:"), m_name);
    form->addRow(tr("Colou&r:"), m_colour);
    form->addRow(m_on);
    form->addRow(m_frozen);
    form->addRow(m_locked);
    auto* newLayer = new LayerManagerButton<QPushButton>(tr("&New Layer"), this);
    auto* makeCurrent = new LayerManagerButton<QPushButton>(tr("Set &Current"), this);
    // Push buttons in a dialog are auto-default and would take Return while focused; without that,
    // Return is left to the OK button.
    newLayer->setAutoDefault(false);
    makeCurrent->setAutoDefault(false);
    form->addRow(newLayer);
    form->addRow(makeCurrent);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    for (const Layer& layer : m_layers)
        m_list->addItem(layer.name);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmDlgLayerManager::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHmDlgLayerManager::reject);
    connect(newLayer, &QPushButton::clicked, this, &CHmDlgLayerManager::NewLayer);
    connect(makeCurrent, &QPushButton::clicked, this, &CHmDlgLayerManager::MakeCurrent);
    // The list has already moved on when this runs, but m_shown still names the old row, so Store
    // writes the fields to the layer being left. Only then may Show overwrite them.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        Store();
        Show(row);
    });
    // textEdited comes only from the user's typing, not from setText. toggled below also comes
    // from setChecked, which is why Show has to switch Store off while it fills the fields.
    for (QLineEdit* edit : {m_name, m_colour})
        connect(edit, &QLineEdit::textEdited, this, [this] { Store(); });
    for (QCheckBox* box : {m_on, m_frozen, m_locked})
        connect(box, &QCheckBox::toggled, this, [this] { Store(); });
    m_list->setCurrentRow(m_current);
    m_list->setFocus();
    // Selecting the row above shows the layer through the signal, but an empty list sends none;
    // this call then still clears the fields and disables the name.
    Show(m_current);
}

QString CHmDlgLayerManager::Current() const
{
    // The name is read from the edited copy, so a renamed current layer is reported under its new
    // name.
    return m_current >= 0 && m_current < int(m_layers.size()) ? m_layers[m_current].name : QString();
}

void CHmDlgLayerManager::Show(int row)
{
    // Setting the check boxes below sends toggled, which calls Store. With -1 Store does nothing;
    // otherwise it would write half-filled fields into a layer, mixing the old layer's values with
    // the new one's.
    m_shown = -1;
    const bool any = row >= 0 && row < int(m_layers.size());
    // A row outside the list shows a default layer: no name, colour 7, on.
    const Layer shown = any ? m_layers[row] : Layer();
    m_name->setText(shown.name);
    m_name->setEnabled(any && !KeepsItsName(shown.original));
    m_colour->setText(QString::number(shown.colour));
    m_on->setChecked(shown.on);
    m_frozen->setChecked(shown.frozen);
    m_locked->setChecked(shown.locked);
    m_currentLabel->setText(tr("Current layer: %1").arg(Current()));
    m_shown = any ? row : -1;
}

void CHmDlgLayerManager::Store()
{
    if (m_shown < 0)
        return;
    Layer& layer = m_layers[m_shown];
    // A disabled field belongs to a layer that keeps its name, so the name is left alone.
    if (m_name->isEnabled())
        layer.name = m_name->text();
    bool ok = false;
    const int colour = m_colour->text().trimmed().toInt(&ok);
    // Text that is no number, such as "red", becomes 0, which Check refuses as outside 1 to 255.
    layer.colour = ok ? colour : 0;
    layer.on = m_on->isChecked();
    layer.frozen = m_frozen->isChecked();
    layer.locked = m_locked->isChecked();
    if (QListWidgetItem* item = m_list->item(m_shown))
        item->setText(layer.name);
    m_currentLabel->setText(tr("Current layer: %1").arg(Current()));
}

QString CHmDlgLayerManager::FreeName(const std::vector<Layer>& layers)
{
    // Counts up from 1 and takes the first gap: with Layer1 and Layer3 present the result is
    // "Layer2". The comparison ignores case, so "LAYER1" also blocks "Layer1".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Layer%1").arg(n);
        bool taken = false;
        for (const Layer& layer : layers)
            taken = taken || layer.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

void CHmDlgLayerManager::NewLayer()
{
    Store();
    Layer layer;
    layer.name = FreeName(m_layers);
    // The layer must be in m_layers before its row is selected, because the selection calls Show,
    // which looks the row up there.
    m_layers.push_back(layer);
    m_list->addItem(layer.name);
    m_list->setCurrentRow(int(m_layers.size()) - 1);
    m_name->setFocus();
    m_name->selectAll();
}

void CHmDlgLayerManager::MakeCurrent()
{
    Store();
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    m_current = row;
    // Shows the same row again to bring the label with the current layer up to date.
    Show(row);
}

QString CHmDlgLayerManager::Check(const std::vector<Layer>& layers, int current)
{
    // Returns the first refusal found, in layer order. Each name is compared with the new names of
    // the rows before it and with the original names of all other rows, so renaming A to B is
    // refused even if B becomes C in the same session.
    for (int i = 0; i < int(layers.size()); ++i) {
        const Layer& layer = layers[i];
        // Compared in trimmed form because accept trims the names once they pass: "Wall " and
        // "Wall" would otherwise end up the same.
        const QString name = layer.name.trimmed();
        // Only a name the user typed is checked: a layer of an attached
        // drawing keeps the name it came with.
        const bool typed = layer.original.isEmpty() || name != layer.original;
        if (typed && (name.isEmpty() || name.size() > 255 || !OdDbSymbolTable::isValidName(OdString(name))))
            return tr("\"%1\" cannot name a layer.").arg(layer.name);
        // A name stays its layer's until OK: names are not swapped.
        for (int j = 0; j < int(layers.size()); ++j)
            if (j != i
                && ((j < i && layers[j].name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    || layers[j].original.compare(name, Qt::CaseInsensitive) == 0))
                return tr("Two layers cannot both be called \"%1\".").arg(name);
        if (layer.colour < 1 || layer.colour > 255)
            return tr("The colour of \"%1\" takes a number from 1 to 255.").arg(name);
    }
    // Checked here rather than when the box is ticked, since either the frozen state or the choice
    // of current layer may still change before OK.
    if (current >= 0 && current < int(layers.size()) && layers[current].frozen)
        return tr("The current layer \"%1\" cannot be frozen.").arg(layers[current].name);
    return QString();
}

void CHmDlgLayerManager::accept()
{
    Store();
    // Kept for Refusal(); it is empty again once a later attempt passes.
    m_refusal = Check(m_layers, m_current);
    if (!m_refusal.isEmpty()) {
        m_message->setText(m_refusal);
        m_message->show();
        return;
    }
    // Trimmed only after the check, so a refused name stays in the field as it was typed.
    for (Layer& layer : m_layers)
        layer.name = layer.name.trimmed();
    QDialog::accept();
}
