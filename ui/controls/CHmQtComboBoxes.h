#pragma once

// The combo boxes of the tool bars: the current colour, layer, line type,
// lineweight, plot style and the current styles of the active drawing, and
// the action macros. With nothing selected a drawing combo shows and sets
// the drawing's current value (its system variable); with a pick-first
// selection it shows the value the selected objects share (the VARIES text
// where they differ) and sets the chosen one on all of them as one undo
// step. They follow the active drawing, its variables, tables, selection
// and undo by themselves.

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <memory>

class CHmPropertyCollection;
class CHmPropertyDescription;
class OdDbDatabase;
class OdDbObject;
class QWidget;

// A control of the tool bars that reads the active drawing.
class CHmUIControl
{
public:
    CHmUIControl();
    virtual ~CHmUIControl();
    CHmUIControl(const CHmUIControl&) = delete;
    CHmUIControl& operator=(const CHmUIControl&) = delete;

    // Disabled while a command runs in the active drawing. Every control is
    // disabled while no drawing is open.
    void SetDisabledOnCommand(bool value) { m_disabledOnCommand = value; }
    bool IsDisabledOnCommand() const { return m_disabledOnCommand; }
    // Reads what it shows from the active drawing again.
    virtual void Refresh() = 0;
    virtual QWidget* GetWidget() = 0;

private:
    bool m_disabledOnCommand = false;
};

class CHmQtComboBox : public QComboBox, public CHmUIControl
{
    Q_OBJECT

public:
    // The value an entry stands for ("ByLayer", "1", a layer's name).
    enum
    {
        kValueRole = Qt::UserRole + 1,
        kSwatchRole // the colour an entry's icon shows
    };

    explicit CHmQtComboBox(QWidget* parent);

    // What shows where the selected objects differ.
    void SetVARIESString(const QString& text) { m_varies = text; }
    const QString& GetVARIESString() const { return m_varies; }
    QWidget* GetWidget() override { return this; }

protected:
    // Makes the entries these (texts shown, values) unless they are so already.
    void SetEntries(const QStringList& texts, const QStringList& values);
    // Chooses the entry of the value (letter case ignored); a value without
    // entry shows as its own text, one that varies as the VARIES text.
    void ShowValue(const QString& value, bool varies);
    // Whether the value is the one shown (and not varying).
    bool IsShown(const QString& value) const
    {
        return !m_shownVaries && value.compare(m_shown, Qt::CaseInsensitive) == 0;
    }

private:
    QString m_varies = QStringLiteral("*VARIES*");
    QString m_shown;
    bool m_shownVaries = false;
};

// What a drawing combo box shows and sets.
struct CHmDrawingComboKind
{
    // The system variable of the current value.
    const char16_t* variable;
    // The general property of the objects that carries the value; null when
    // objects do not carry it (the combo then keeps to the variable).
    const char16_t* property;
    // The entries offered for the drawing: texts shown and their values.
    void (*entries)(OdDbDatabase& database, QStringList& texts, QStringList& values);
    // The variable's value as the value of an entry.
    QString (*read)(OdDbDatabase& database, const char16_t* variable);
    // Sets the variable to the value of an entry; raises OdError when the
    // drawing refuses it.
    void (*write)(OdDbDatabase& database, const char16_t* variable, const QString& value);
};

class CHmQtDrawingComboBox : public CHmQtComboBox
{
    Q_OBJECT

public:
    CHmQtDrawingComboBox(const CHmDrawingComboKind& kind, QWidget* parent);
    ~CHmQtDrawingComboBox() override;

    void Refresh() override;
    // Sets the value as the user's choice would: on the selected objects, or
    // as the drawing's current value. False when nothing took it.
    bool Choose(const QString& value);

    // The value of an entry that asks the user for the value to set.
    static QString AskingValue() { return QStringLiteral("*ASK*"); }

protected:
    // Adds what the entries show beyond their texts, after each refresh.
    virtual void Decorate(OdDbDatabase& database);
    // The value the user gives for the asking entry; empty when none is.
    virtual QString AskValue() { return QString(); }

private slots:
    void OnActivated(int index);

private:
    // The property of the objects that carries the value, or null.
    const CHmPropertyDescription* Description(const OdDbObject* object);

    const CHmDrawingComboKind& m_kind;
    std::unique_ptr<CHmPropertyCollection> m_properties;
};

// The drawing combo boxes by kind. The database and flag arguments are
// kept for callers that pass them; each combo box follows the active
// drawing whatever it is given.
// ByLayer, ByBlock, the seven standard colours, the colours chosen in this
// session, then "Select Colour...", which opens the colour picker and adds
// the colour chosen there to the list.
class CHmQtStandardColorComboBox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtStandardColorComboBox(QWidget* parent, OdDbDatabase* database = nullptr, bool showByItems = true);

protected:
    void Decorate(OdDbDatabase& database) override;
    QString AskValue() override;
};

class CHmQtLineTypeComboBox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtLineTypeComboBox(QWidget* parent, OdDbDatabase* database = nullptr, bool showByItems = true);
};

class CHmQtStandardLineWeightCombobox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    explicit CHmQtStandardLineWeightCombobox(QWidget* parent, OdDbDatabase* database = nullptr);
};

// Each layer with a swatch of its colour; its list shows, left of each
// layer, whether it is on, frozen and locked, and a click on one of these
// marks turns the layer on or off, freezes or thaws, locks or unlocks it
// (the current layer is not turned off or frozen), the list staying open.
class CHmQtDetailedLayerComboBox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    // The layer's states in the entries' kStateRole.
    enum State
    {
        kOff = 1,
        kFrozen = 2,
        kLocked = 4
    };
    static constexpr int kStateRole = Qt::UserRole + 3;

    CHmQtDetailedLayerComboBox(QWidget* parent, OdDbDatabase* database = nullptr, bool detailed = true);

    // Turns the state of the entry's layer round; false when it is refused.
    bool ToggleState(int row, State state);

protected:
    void Decorate(OdDbDatabase& database) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CHmQtPlotStylePropertiesComboBox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtPlotStylePropertiesComboBox(bool showByItems, bool showOther, QWidget* parent,
                                     OdDbDatabase* database = nullptr, bool current = true);
};

class CHmQtTextStyleCombobox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtTextStyleCombobox(QWidget* parent, OdDbDatabase* database = nullptr, bool current = true);
};

class CHmQtDimStyleCombobox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtDimStyleCombobox(QWidget* parent, OdDbDatabase* database = nullptr, bool current = true);
};

class CHmQtRichLineStyleCombobox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtRichLineStyleCombobox(QWidget* parent, OdDbDatabase* database = nullptr, bool current = true);
};

class CHmQtTableStyleCombobox : public CHmQtDrawingComboBox
{
    Q_OBJECT
public:
    CHmQtTableStyleCombobox(QWidget* parent, OdDbDatabase* database = nullptr, bool current = true);
};

// The action macros; choosing one plays it in the active drawing.
class CHmQtMacroComboBox : public CHmQtComboBox
{
    Q_OBJECT

public:
    CHmQtMacroComboBox(QWidget* parent, OdDbDatabase* database = nullptr, bool showAll = true, bool run = true);

    void Refresh() override;

private slots:
    void OnActivated(int index);
};

// The tool-bar combo box of a definition id (letter case ignored), set up
// for a tool bar: at least 15 characters wide, disabled while a command
// runs, an empty VARIES text and no keyboard focus. Null for an id that
// names no combo box.
QComboBox* HmCreateComboControl(const QString& id, QWidget* toolbar);

namespace HmComboControls {

// Brings every combo box up to date with the active drawing at once
// (otherwise they follow at the next idle moment).
void SyncNow();

} // namespace HmComboControls
