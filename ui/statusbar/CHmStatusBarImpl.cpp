/*
 * Builds the main window's status bar: a message label, drafting toggles, model and sheet buttons
 * with a layout menu, a progress bar and a coordinate display. A click on a drafting toggle writes
 * a drawing or application variable; the MODEL, Model and Sheet buttons run commands that switch
 * the space or layout. Changes come back through the editor listener and OnVariableChanged, or
 * through OnActiveLayoutChanged, and the buttons are set again from the stored values. Signals are
 * blocked while a button follows a value, so that following never counts as a click. Buttons are
 * found by object name, so those names tie construction, slots and context menus together.
 */
#include "ui/statusbar/CHmStatusBarImpl.h"

#include "ui/statusbar/HmCoordinateText.h"

#include "input/HmInputVariables.h"

#include "command/diesel/CHmDIESELParser.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/HmUiServices.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmViewWidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>

#include <cmath>
#include <cstdio>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmStatusBarImpl", text);
}

CHmSystemServices* Services()
{
    return GetHmSystemServices();
}

// Gives null both for a null document and for one whose database is not an OdDbDatabase, so
// callers need a single test.
OdDbDatabase* DatabaseOf(CHmDocument* document)
{
    return document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
}

// The base point of the input request that waits in the document.
bool InputBasePoint(CHmDocument* document, OdGePoint3d& base)
{
    CHmInputPointManager* manager = HmInputPointManager(document);
    return manager && manager->GetBasePoint(base);
}

OdDbDatabase* ActiveDatabase()
{
    return DatabaseOf(HmActiveDocument());
}

CHmAppVariables* AppVariables()
{
    CHmSystemServices* services = Services();
    return services ? services->GetAppVariables() : nullptr;
}

int AppInt(const char16_t* name)
{
    return HmInputAppInt(name, 0);
}

// A refused value is reported on the error stream; the toggle stays as the
// variable's notification leaves it.
void SetAppInt(const char16_t* name, int value)
{
    HmInputSetAppInt(name, value);
}

int DrawingInt(const OdDbDatabase* db, const char16_t* name)
{
    return HmInputDrawingInt(db, name);
}

// Writes the flag as a 16-bit integer, 1 or 0. A missing database or a thrown OdError gives false,
// which the slots use to leave out their echo; the error does not travel on into the button's
// signal.
bool SetDrawingFlag(OdDbDatabase* db, const char16_t* name, bool on)
{
    if (!db)
        return false;
    try {
        OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(on ? 1 : 0));
        db->setSysVar(OdString(name), value.get());
        return true;
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        return false;
    }
}

// Prints a state in angle brackets on the active document's command line: "Snap On" appears as
// <Snap On>.
void Echo(const QString& state)
{
    if (CHmSystemServices* services = Services())
        services->Print(CHmString(QLatin1Char('<') + state + QLatin1Char('>')), HmActiveDocument());
}

// Runs a line written in menu macro syntax. It goes in as one kRtText entry, unlike RunCommand,
// which passes the command name and its answer as separate strings.
void RunMenuMacro(const char16_t* text)
{
    CHmDocument* document = HmActiveDocument();
    if (!document)
        return;
    CHmSystemServices::CHmExpressionParserData defaults;
    OdResBufPtr result;
    ExecuteCommandList(result, false, document, &defaults, OdResBuf::kRtText, text, OdResBuf::kRtNone);
}

// The two kRtCancel entries before the name end what is in progress, so that the name is read as a
// new command and not as an answer to a prompt. kRtNone closes the argument list and must stay
// last.
void RunCommand(const char16_t* name, bool withZero)
{
    CHmDocument* document = HmActiveDocument();
    if (!document)
        return;
    CHmSystemServices::CHmExpressionParserData defaults;
    OdResBufPtr result;
    // The value goes as text: the variable's prompt reads it as typed.
    if (withZero)
        ExecuteCommandList(result, true, document, &defaults, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                           OdResBuf::kRtString, name, OdResBuf::kRtString, u"0", OdResBuf::kRtNone);
    else
        ExecuteCommandList(result, true, document, &defaults, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                           OdResBuf::kRtString, name, OdResBuf::kRtNone);
}

bool IsModelLayoutActive(const OdDbDatabase* db)
{
    return db && db->getTILEMODE();
}

// On a sheet, one of its viewports is current (CVPORT): the model is worked
// on through it.
bool IsSheetViewportActive(const OdDbDatabase* db)
{
    if (!db || db->getTILEMODE())
        return false;
    try {
        const OdResBufPtr number = db->getSysVar(OdString(u"CVPORT"));
        // CVPORT is 1 when the sheet itself is current and higher for a viewport on it, so 2 gives
        // true and 1 gives false. A value that is missing or cannot be read counts as no viewport.
        return !number.isNull() && number->getInt16() > 1;
    } catch (const OdError&) {
        return false;
    }
}

// The layout object of a handle in the active drawing; null when it is gone.
OdDbLayoutPtr LayoutOf(OdDbDatabase* db, OdUInt64 handle)
{
    // Handle 0 stands for "no layout". A handle the drawing does not know, or one of an object
    // that is not a layout, also ends in a null pointer, so callers test the result alone.
    if (!db || !handle)
        return OdDbLayoutPtr();
    OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
    OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
    return OdDbLayout::cast(object);
}

// A null block id passes through as a null object and comes out as a null layout id, without an
// exception for the caller to handle.
OdDbObjectId LayoutOfBlock(const OdDbObjectId& blockId)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.isNull() ? OdDbObjectPtr() : blockId.openObject());
    return block.isNull() ? OdDbObjectId() : block->getLayoutId();
}

// The view widget of the document's drawing, when it shows one.
CHmViewWidget* ViewOf(CHmDocument* document)
{
    return document ? qobject_cast<CHmViewWidget*>(document->GetWidget()) : nullptr;
}

// Too dense: the grid spacing of the drawing, at the view's scale, is
// narrower than the densest grid drawn.
bool IsGridTooDense(CHmDocument* document)
{
    CHmViewWidget* view = ViewOf(document);
    OdDbDatabase* db = DatabaseOf(document);
    if (!view || !db)
        return false;
    // This spacing holds when GRIDUNIT is missing, is not a 2D point or cannot be read.
    double spacing = 0.5;
    try {
        OdResBufPtr unit = db->getSysVar(OdString(u"GRIDUNIT"));
        // The narrower direction decides. With GRIDUNIT 10,5 the spacing is 5, and at a view scale
        // of 2 the value compared with kDensestGridPixels is 10.
        if (!unit.isNull() && unit->restype() == OdResBuf::kRtPoint2d)
            spacing = std::min(std::fabs(unit->getPoint3d().x), std::fabs(unit->getPoint3d().y));
    } catch (const OdError&) {
    }
    // A spacing of 0 would fall below the limit at every scale, so it is not reported as too
    // dense.
    if (spacing <= 0)
        return false;
    return view->View().Scale() * spacing < CHmStatusBarImpl::kDensestGridPixels;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

CHmStatusBarImpl::CHmStatusBarImpl(QWidget* mainWindow) : QStatusBar(mainWindow)
{
    setObjectName(QStringLiteral("statusBar"));
    BuildWidgets();
    // The Model and Sheet buttons stand in for the layout tabs and show only while the tabs are
    // off.
    m_layoutButtons->setVisible(!IsLayoutTabsShown());
    // The slots hang on the toggled signal, which a tool button sends only when it is checkable.
    // This must come after BuildWidgets, which creates the buttons.
    for (QToolButton* button : findChildren<QToolButton*>())
        button->setCheckable(true);
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "LWT", "MODEL", "Model", "Sheet"})
        if (QToolButton* button = Button(name))
            button->setContextMenuPolicy(Qt::CustomContextMenu);
    m_coordinates->setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::NoFocus);
    // Needs the buttons from BuildWidgets, since Connect looks them up by name and passes over
    // those it does not find.
    Connect();
    m_editorListener.owner = this;
    if (OdRxEventPtr editor = odedEditor()) {
        editor->addReactor(&m_editorListener);
        // Remembers that the listener was really added, so that the destructor removes it only in
        // that case.
        m_listening = true;
    }
    if (CHmDocumentManager* manager = HmUI::DocumentManager())
        manager->AddReactor(this);
    // The cursor's position over a drawing shows in the coordinate display.
    qApp->installEventFilter(this);
}

void CHmStatusBarImpl::DocumentActivated(CHmDocument* document)
{
    // The groups are hidden when the last document goes; the next activation brings them back
    // before the buttons are filled from the new drawing. With the groups already showing, the
    // message label is not cleared.
    if (m_firstGroup->isHidden())
        SetToggleButtonsVisible(true);
    OnActiveLayoutChanged(document);
}

void CHmStatusBarImpl::DocumentDestroyed(const CHmDocument*, const CHmString&)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // While other documents remain, the next activation refreshes the bar. With none left, the
    // kept macro text is dropped so that it cannot show up for a later drawing.
    if (!manager || manager->GetDocumentCount() == 0) {
        m_modeMacro = CHmString();
        SetToggleButtonsVisible(false);
    }
}

// Undoes the registrations of the constructor. The document manager and the editor were given
// pointers to this object and to its member, and a notification after destruction would reach
// freed memory. The application object is tested because it may be gone before the window is.
CHmStatusBarImpl::~CHmStatusBarImpl()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (CHmDocumentManager* manager = HmUI::DocumentManager())
        manager->RemoveReactor(this);
    if (m_listening)
        if (OdRxEventPtr editor = odedEditor())
            editor->removeReactor(&m_editorListener);
}

// The object name is the key for Button, Connect and the context menus, so it has to be unique in
// the bar and is not translated; the text is. The group must already have its layout, and adding
// the button to it makes the group its parent.
QToolButton* CHmStatusBarImpl::AddButton(const char* name, const QString& text, QWidget* group)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    group->layout()->addWidget(button);
    return button;
}

void CHmStatusBarImpl::BuildWidgets()
{
    m_left = new QLabel(this);
    m_left->setObjectName(QStringLiteral("left_label"));
    m_left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A long message is cut off rather than pushing the toggles aside.
    m_left->setMinimumWidth(1);
    addWidget(m_left, 1);

    auto makeGroup = [this](QWidget* group, const char* layoutName) {
        auto* layout = new QHBoxLayout(group);
        layout->setObjectName(QLatin1String(layoutName));
        layout->setContentsMargins(0, 0, 0, 0);
        addWidget(group, 0);
    };
    m_firstGroup = new QGroupBox(this);
    makeGroup(m_firstGroup, "hbox_1");
    AddButton("SNAP", Tr("Snap"), m_firstGroup);
    AddButton("GRID", Tr("Grid"), m_firstGroup);
    AddButton("ORTHO", Tr("Ortho"), m_firstGroup);
    m_secondGroup = new QGroupBox(this);
    makeGroup(m_secondGroup, "hbox_2");
    AddButton("POLAR", Tr("Polar"), m_secondGroup);
    AddButton("ESNAP", Tr("ESnap"), m_secondGroup);
    AddButton("ETRACK", Tr("ETrack"), m_secondGroup);
    AddButton("LWT", Tr("LWeight"), m_secondGroup);
    AddButton("MODEL", Tr("MODEL"), m_secondGroup);
    m_layoutButtons = new QWidget(this);
    makeGroup(m_layoutButtons, "hbox_3");
    QToolButton* model = AddButton("Model", Tr("Model"), m_layoutButtons);
    model->setToolTip(Tr("Model"));
    QToolButton* sheet = AddButton("Sheet", Tr("Sheet"), m_layoutButtons);
    // The arrow part opens the layout menu, while the main part still acts as a button and goes to
    // OnMODELLAYOUTButton.
    sheet->setPopupMode(QToolButton::MenuButtonPopup);

    m_coordinates = new QLabel(this);
    m_coordinates->setObjectName(QStringLiteral("right_label"));
    m_coordinates->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // Reserves room for a typical coordinate triple, so that the neighbouring widgets do not shift
    // with each mouse move. SetText widens it for longer texts.
    m_coordinates->setMinimumWidth(QLabel(QStringLiteral("10000.0000, 10000.0000, 0.0000")).sizeHint().width());
    addPermanentWidget(m_coordinates, 1);

    m_progress = new QProgressBar();
    m_progress->setRange(0, 100);
    // Stays hidden until StartProgress, which shows it and hides the coordinates.
    m_progress->hide();
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_progress->setFocusPolicy(Qt::NoFocus);
    addWidget(m_progress, 1);
}

void CHmStatusBarImpl::Connect()
{
    // Pairs each object name with its slot. Model and Sheet share one slot, which tells them apart
    // by the sender.
    const struct
    {
        const char* name;
        void (CHmStatusBarImpl::*slot)(bool);
    } toggles[] = {{"SNAP", &CHmStatusBarImpl::OnSNAPButton},       {"GRID", &CHmStatusBarImpl::OnGRIDButton},
                   {"ORTHO", &CHmStatusBarImpl::OnORTHOButton},     {"POLAR", &CHmStatusBarImpl::OnPOLARButton},
                   {"ESNAP", &CHmStatusBarImpl::OnENTSNAPButton},   {"ETRACK", &CHmStatusBarImpl::OnENTTRACKButton},
                   {"LWT", &CHmStatusBarImpl::OnLWTButton},         {"MODEL", &CHmStatusBarImpl::OnMODELButton},
                   {"Model", &CHmStatusBarImpl::OnMODELLAYOUTButton}, {"Sheet", &CHmStatusBarImpl::OnMODELLAYOUTButton}};
    // The toggled signal also fires when code changes the check state. The context menus rely on
    // this to run the same slot as a click, and the update methods have to block signals because
    // of it.
    for (const auto& toggle : toggles)
        if (QToolButton* button = Button(toggle.name))
            connect(button, &QToolButton::toggled, this, toggle.slot);
    // The MODEL button has no menu.
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "LWT", "Model", "Sheet"})
        if (QToolButton* button = Button(name))
            connect(button, &QWidget::customContextMenuRequested, this, &CHmStatusBarImpl::DisplayContextMenu);
    connect(m_coordinates, &QWidget::customContextMenuRequested, this, &CHmStatusBarImpl::DisplayContextMenu);
}

// The search goes down through the groups, whose children the buttons are. The result is null for
// a name that was not built.
QToolButton* CHmStatusBarImpl::Button(const char* name) const
{
    return findChild<QToolButton*>(QLatin1String(name));
}

bool CHmStatusBarImpl::IsLayoutTabsShown() const
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    // Without display preferences the tabs count as shown, which selects the MODEL button over the
    // Model and Sheet pair.
    return display ? bool(display->GetDisplayLayoutTabs()) : true;
}

// ---- progress and texts -----------------------------------------------------------------------

void CHmStatusBarImpl::StartProgress(const CHmString& caption)
{
    const bool blocked = blockSignals(true);
    m_coordinates->hide();
    m_progress->reset();
    m_progress->show();
    blockSignals(blocked);
    SetText(caption, true);
}

void CHmStatusBarImpl::StopProgress()
{
    const bool blocked = blockSignals(true);
    m_progress->hide();
    m_coordinates->show();
    // A blank is not an empty text: SetText writes it as it stands, whereas an empty string would
    // bring back the mode macro.
    SetText(CHmString(" "), true);
    blockSignals(blocked);
    SetText(CHmString(" "), false);
}

void CHmStatusBarImpl::SetProgress(double percent)
{
    // The fraction is cut off, not rounded: 99.9 shows as 99, so the bar is full only once 100 is
    // reached.
    m_progress->setValue(int(std::trunc(percent)));
}

CHmString CHmStatusBarImpl::GetText(bool left) const
{
    return CHmString((left ? m_left : m_coordinates)->text());
}

void CHmStatusBarImpl::SetText(const CHmString& text, bool left)
{
    if (!left) {
        // Measures the text with a temporary label. The minimum width grows for a long text and is
        // not reduced again here, which keeps the display from jumping between short and long
        // coordinates.
        const int width = QLabel(text.qstring()).sizeHint().width();
        if (width > m_coordinates->width())
            m_coordinates->setMinimumWidth(width);
        m_coordinates->setText(text.qstring());
        // Paints at once instead of waiting for the event loop, so the display keeps up while the
        // program is busy.
        m_coordinates->repaint();
        return;
    }
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // A text with content, or any text when no document is open, is shown as given. An empty text
    // with a document open means "back to the default", which is looked for below: first the mode
    // macro, then the notice of in-place editing, then nothing.
    if (!manager || manager->GetDocumentCount() == 0 || !text.isEmpty()) {
        m_left->setText(text.qstring());
        return;
    }
    if (!m_modeMacro.isEmpty()) {
        m_left->setText(m_modeMacro.qstring());
        return;
    }
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmActiveDocument());
    if (document && document->GetDatabase() && document->IsInRefEdit()) {
        m_left->setText(Tr("Editing Block In-Place"));
        return;
    }
    // The macro is empty at this point, so this clears the label.
    m_left->setText(m_modeMacro.qstring());
}

void CHmStatusBarImpl::ShowCoordinates(const OdGePoint3d& point, bool relative, const OdGePoint3d* reference)
{
    OdDbDatabase* db = ActiveDatabase();
    if (!db)
        return;
    // All three conditions are needed: COORDS at 2, a caller that asks for relative display, and a
    // reference point. If one is lacking, the point is shown without a reference.
    const bool showRelative = AppInt(u"COORDS") == 2 && relative && reference;
    const HmLinearUnits units{DrawingInt(db, u"LUNITS"), DrawingInt(db, u"LUPREC")};
    SetText(CHmString(HmCoordinateText(point, showRelative ? reference : nullptr, units)), false);
}

// ---- visibility and mode macro ----------------------------------------------------------------

void CHmStatusBarImpl::SetToggleButtonsVisible(bool visible)
{
    // Exactly one of the two ways to switch layouts shows while the toggles are visible: the MODEL
    // button when the layout tabs are on, the Model and Sheet pair when they are off. Hiding takes
    // away both.
    const bool tabs = IsLayoutTabsShown();
    if (!visible) {
        m_firstGroup->hide();
        m_secondGroup->hide();
    }
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "LWT"})
        Button(name)->setVisible(visible);
    Button("MODEL")->setVisible(visible && tabs);
    m_coordinates->setVisible(visible);
    // Goes to the label directly, since SetText would put the mode macro in place of an empty
    // text.
    m_left->setText(QString());
    m_layoutButtons->setVisible(visible && !tabs);
    if (visible) {
        m_firstGroup->show();
        m_secondGroup->show();
    }
}

void CHmStatusBarImpl::UpdateModeMacro(OdDbDatabase* database, const OdString& variable)
{
    // A change in a drawing other than the active one is ignored, because the bar speaks for the
    // active document alone.
    CHmDocument* document = HmActiveDocument();
    if (!document || database != DatabaseOf(document))
        return;
    CHmAppVariables* variables = AppVariables();
    const CHmString macro = variables ? variables->GetString(OdString(u"MODEMACRO")) : CHmString();
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager || manager->GetDocumentCount() == 0)
        return;
    CHmString shown = macro;
    if (!macro.isEmpty()) {
        CHmDIESELParser parser(document, true);
        const CHmString evaluated = parser.EvaluateDiesel(macro);
        // A macro that evaluates to nothing is shown as its own source text, so a setting that
        // yields no result can still be seen.
        shown = evaluated.isEmpty() ? macro : evaluated;
    }
    // A change of a system variable shows the mode macro over a program's
    // text; a refresh of the whole bar (the end of a command) keeps it.
    if (m_programText && variable.isEmpty() && shown == m_modeMacro)
        return;
    m_programText = false;
    // Keeps the evaluated text, not the macro's source. SetText falls back to it when it is asked
    // to show an empty text.
    m_modeMacro = shown;
    SetText(m_modeMacro, true);
}

void CHmStatusBarImpl::SetProgramText(const CHmString& text)
{
    // The flag set after the text protects it from UpdateModeMacro: a refresh without a variable
    // name leaves the text alone as long as the macro evaluates to the same result as before. A
    // named variable change or a new result replaces it.
    SetText(text, true);
    m_programText = true;
}

// ---- the toggles ------------------------------------------------------------------------------

void CHmStatusBarImpl::SetChecked(const char* name, bool checked)
{
    // A name without a button is passed over, so callers need not know which buttons exist.
    QToolButton* button = Button(name);
    if (!button)
        return;
    // Without the block the toggled slot would run, write the variable again and echo a change the
    // user did not make. The earlier blocking state is put back, so nested calls stay blocked.
    const bool blocked = button->blockSignals(true);
    button->setChecked(checked);
    button->blockSignals(blocked);
}

void CHmStatusBarImpl::UpdateSnapButton(bool checked) { SetChecked("SNAP", checked); }
void CHmStatusBarImpl::UpdateGridButton(bool checked) { SetChecked("GRID", checked); }
void CHmStatusBarImpl::UpdateOrthoButton(bool checked) { SetChecked("ORTHO", checked); }
void CHmStatusBarImpl::UpdatePolarButton(bool checked) { SetChecked("POLAR", checked); }
void CHmStatusBarImpl::UpdateESnapButton(bool checked) { SetChecked("ESNAP", checked); }
void CHmStatusBarImpl::UpdateETrackButton(bool checked) { SetChecked("ETRACK", checked); }
void CHmStatusBarImpl::UpdateDynButton(bool checked) { SetChecked("DYN", checked); }
void CHmStatusBarImpl::UpdateLwtButton(bool checked) { SetChecked("LWT", checked); }

void CHmStatusBarImpl::UpdateModelButton(bool paperSpace)
{
    // This button stays checked and tells the state by its text. A click flips the check mark, and
    // setting it again here restores it.
    QToolButton* button = Button("MODEL");
    const bool blocked = button->blockSignals(true);
    button->setChecked(true);
    button->setText(paperSpace ? Tr("SHEET") : Tr("MODEL"));
    button->blockSignals(blocked);
}

bool CHmStatusBarImpl::SetDrawingToggle(const char* button, const char16_t* variable, bool checked)
{
    OdDbDatabase* db = ActiveDatabase();
    if (!db)
        return true;
    // The result tells whether the drawing took the value; the button is then set from a fresh
    // read, whatever the result.
    const bool set = SetDrawingFlag(db, variable, checked);
    // The button shows what the drawing holds, also after a refusal.
    SetChecked(button, DrawingInt(db, variable) == 1);
    return set;
}

void CHmStatusBarImpl::OnSNAPButton(bool checked)
{
    // The echo tells what the drawing holds: a refused change echoes nothing.
    if (SetDrawingToggle("SNAP", u"SNAPMODE", checked))
        Echo(checked ? Tr("Snap On") : Tr("Snap Off"));
}

void CHmStatusBarImpl::OnGRIDButton(bool checked)
{
    if (!SetDrawingToggle("GRID", u"GRIDMODE", checked))
        return;
    Echo(checked ? Tr("Grid On") : Tr("Grid Off"));
    // A grid too dense to draw is still on: the button stays as GRIDMODE is.
    CHmDocument* document = HmActiveDocument();
    if (checked && IsGridTooDense(document))
        if (CHmSystemServices* services = Services())
            services->Print(CHmString(Tr("Grid too dense to display ")));
}

void CHmStatusBarImpl::OnORTHOButton(bool checked)
{
    if (SetDrawingToggle("ORTHO", u"ORTHOMODE", checked))
        Echo(checked ? Tr("Ortho On") : Tr("Ortho Off"));
}

void CHmStatusBarImpl::OnPOLARButton(bool checked)
{
    // DYNASNAP holds several settings as bits. Reading it first and changing kPolarBit alone keeps
    // the others, such as the tracking bit that the ETRACK button owns.
    const int value = AppInt(u"DYNASNAP");
    SetAppInt(u"DYNASNAP", checked ? (value | kPolarBit) : (value & ~kPolarBit));
    Echo(checked ? Tr("Polar On") : Tr("Polar Off"));
}

void CHmStatusBarImpl::OnENTTRACKButton(bool checked)
{
    const int value = AppInt(u"DYNASNAP");
    SetAppInt(u"DYNASNAP", checked ? (value | kTrackingBit) : (value & ~kTrackingBit));
    Echo(checked ? Tr("ETrack On") : Tr("ETrack Off"));
}

void CHmStatusBarImpl::OnENTSNAPButton(bool checked)
{
    const int value = AppInt(u"OSMODE");
    // Turning snaps on clears the suppression bit, so if OSMODE is 0 or holds that bit alone, no
    // snap mode would be left to switch on. With kOsmodeSuppressed plus 1, switching on gives 1
    // and the click needs no dialog.
    const bool noModeChosen = value == 0 || (value == kOsmodeSuppressed && checked);
    if (!noModeChosen) {
        // Switching off adds the suppression bit and leaves the chosen modes in place, so
        // switching on again restores the same choice.
        SetAppInt(u"OSMODE", checked ? (value & ~kOsmodeSuppressed) : (value | kOsmodeSuppressed));
        Echo(checked ? Tr("ESnaps On") : Tr("ESnaps Off"));
        return;
    }
    // No snap is chosen: the user picks them on the drafting options' page.
    RunMenuMacro(u"^P'_+DRAFTINGOPTIONS 3");
    // The button shows what the page left in OSMODE.
    RefreshApplicationToggles();
}

void CHmStatusBarImpl::OnDYNButton(bool checked)
{
    // The sign of DYNMODE says on or off and its size keeps the mode: 2 becomes -2 when switched
    // off and 2 again when switched on. From 0 there is no mode to return to, so 3 is taken. A
    // value already on the wanted side is kept.
    const int value = AppInt(u"DYNMODE");
    int next = value;
    if (checked)
        next = value < 0 ? -value : (value == 0 ? 3 : value);
    else if (value > 0)
        next = -value;
    SetAppInt(u"DYNMODE", next);
}

void CHmStatusBarImpl::OnLWTButton(bool checked)
{
    SetDrawingToggle("LWT", u"LWDISPLAY", checked);
}

void CHmStatusBarImpl::OnMODELButton(bool)
{
    OdDbDatabase* db = ActiveDatabase();
    if (!db)
        return;
    // Three states lead to three commands. In the model layout, TILEMODE is set to 0 to go to the
    // sheets. On a sheet with the model worked on through a viewport, SHEETMODE returns to the
    // sheet; otherwise MODELMODE enters a viewport. The TILEMODE test has to come first, since the
    // second test is also true when model space is the active block.
    if (IsModelLayoutActive(db))
        RunCommand(u"._TILEMODE", true);
    else if (db->getActiveLayoutBTRId() == db->getModelSpaceId() || IsSheetViewportActive(db))
        RunCommand(u"._SHEETMODE", false);
    else
        RunCommand(u"._MODELMODE", false);
}

// ---- following the variables ------------------------------------------------------------------

void CHmStatusBarImpl::RefreshApplicationToggles()
{
    // Reads application variables alone, so it works without a drawing. It sets all of these
    // buttons together, since DYNASNAP feeds two of them.
    const int dynasnap = AppInt(u"DYNASNAP");
    const int osmode = AppInt(u"OSMODE");
    UpdatePolarButton(dynasnap & kPolarBit);
    UpdateETrackButton(dynasnap & kTrackingBit);
    // Snaps show as on when at least one mode is chosen and the suppression bit is clear: 1 shows
    // on, while 0 and 1 with kOsmodeSuppressed show off.
    UpdateESnapButton(osmode != 0 && !(osmode & kOsmodeSuppressed));
    UpdateDynButton(AppInt(u"DYNMODE") > 0);
}

void CHmStatusBarImpl::OnActiveLayoutChanged(CHmDocument* document)
{
    // A layout change in a document in the background must not alter the buttons, which stand for
    // the active one.
    if (!document || document != HmActiveDocument())
        return;
    if (OdDbDatabase* db = DatabaseOf(document)) {
        UpdateModelButton(db->getActiveLayoutBTRId() != db->getModelSpaceId() && !IsSheetViewportActive(db));
        // Must run before the ortho check below: it sets the polar button from DYNASNAP, and ortho
        // then clears it. In reverse order both could show as on.
        RefreshApplicationToggles();
        const bool ortho = DrawingInt(db, u"ORTHOMODE") == 1;
        UpdateOrthoButton(ortho);
        // Polar tracking and orthogonal mode show as exclusive.
        if (ortho)
            UpdatePolarButton(false);
        UpdateGridButton(DrawingInt(db, u"GRIDMODE") == 1);
        UpdateSnapButton(DrawingInt(db, u"SNAPMODE") == 1);
        UpdateLwtButton(DrawingInt(db, u"LWDISPLAY") == 1);
    }
    UpdateLayoutButton();
    // The empty name marks this as a refresh of the whole bar, which lets a program's text stay.
    UpdateModeMacro(DatabaseOf(document), OdString());
}

void CHmStatusBarImpl::OnVariableChanged(OdDbDatabase* database, const QString& name)
{
    // Changed with every line the command window shows; nothing here shows it.
    if (name == QLatin1String("LASTPROMPT"))
        return;
    OdDbDatabase* active = ActiveDatabase();
    // These are application variables, so they are followed whatever database comes with the
    // notice. The drawing variables below count only when they belong to the active drawing. Names
    // are compared in capitals, as the listener passes them.
    if (name == QLatin1String("DYNASNAP") || name == QLatin1String("OSMODE") || name == QLatin1String("DYNMODE"))
        RefreshApplicationToggles();
    if (database && database == active) {
        if (name == QLatin1String("ORTHOMODE"))
            UpdateOrthoButton(DrawingInt(database, u"ORTHOMODE") == 1);
        else if (name == QLatin1String("GRIDMODE"))
            UpdateGridButton(DrawingInt(database, u"GRIDMODE") == 1);
        else if (name == QLatin1String("SNAPMODE"))
            UpdateSnapButton(DrawingInt(database, u"SNAPMODE") == 1);
        else if (name == QLatin1String("LWDISPLAY"))
            UpdateLwtButton(DrawingInt(database, u"LWDISPLAY") == 1);
    }
    // A macro can refer to other variables, so it is evaluated again after each change that gets
    // this far. A notice without a database is taken as one for the active drawing.
    UpdateModeMacro(database ? database : active, OdString(name));
}

void CHmStatusBarImpl::EditorListener::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    // The owner is set late in the status bar's constructor; until then notices are dropped.
    if (!owner)
        return;
    // An OdError ends here, so it does not pass through the editor code that is sending the
    // notice.
    try {
        owner->OnVariableChanged(database, name.qString().toUpper());
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    }
}

bool CHmStatusBarImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        auto* view = qobject_cast<CHmViewWidget*>(watched);
        CHmDocument* document = HmActiveDocument();
        // The filter sits on the application and sees the mouse moves of all its widgets, so the
        // receiver has to be the active document's own view. With COORDS at 0 the display keeps
        // its last text.
        if (view && document && ViewOf(document) == view && AppInt(u"COORDS") != 0) {
            try {
                const QPointF at = static_cast<QMouseEvent*>(event)->position();
                // With COORDS 2 the point shows relative to the waiting
                // prompt's base point, when it has one.
                OdGePoint3d base;
                const bool hasBase = InputBasePoint(document, base);
                ShowCoordinates(view->View().DeviceToWorld(at), AppInt(u"COORDS") == 2, hasBase ? &base : nullptr);
            } catch (const OdError&) {
            }
        }
    }
    // The move is only observed: the base class decides the result, so the view still gets its
    // event.
    return QStatusBar::eventFilter(watched, event);
}

// ---- context menus ----------------------------------------------------------------------------

void CHmStatusBarImpl::AddMenuAction(QMenu* menu, const QString& text, QWidget* sender, bool enabled)
{
    auto* action = new QAction(text, menu);
    action->setToolTip(text);
    // The widget that asked for the menu travels with the action, because OnAction sees only the
    // action as its sender. It is stored as a QObject pointer and must be read back as that same
    // type.
    action->setData(QVariant::fromValue<QObject*>(sender));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, &CHmStatusBarImpl::OnAction);
    menu->addAction(action);
}

void CHmStatusBarImpl::DisplayContextMenu(const QPoint&)
{
    // Works only when called as a slot, since the sender decides which menu is built.
    QObject* origin = sender();
    CHmSystemServices* services = Services();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* parent = frame && frame->GetWidget() ? frame->GetWidget() : window();
    auto* menu = new QMenu(parent);
    // The menu is shown without waiting and outlives this call, so it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString on = Tr("On");
    if (auto* button = qobject_cast<QToolButton*>(origin)) {
        const QString name = button->objectName();
        if (name == QLatin1String("Model") || name == QLatin1String("Sheet")) {
            AddMenuAction(menu, Tr("Display Sheet and Model Tabs"), button, true);
        } else {
            if (name == QLatin1String("SNAP")) {
                const int type = AppInt(u"SNAPTYPE");
                // An entry is greyed only when it is already in force. With snap on and SNAPTYPE
                // 0, "Grid Snap On" is disabled and "Polar Snap On" can be chosen; with snap off
                // both can be chosen.
                AddMenuAction(menu, Tr("Grid Snap On"), button, !(button->isChecked() && type == 0));
                AddMenuAction(menu, Tr("Polar Snap On"), button, !(button->isChecked() && type == 1));
            } else {
                AddMenuAction(menu, on, button, !button->isChecked());
            }
            AddMenuAction(menu, Tr("Off"), button, button->isChecked());
            menu->addSeparator();
            // ORTHO has no settings page, and the settings table in OnAction has no line for it
            // either.
            AddMenuAction(menu, Tr("Settings..."), button, name != QLatin1String("ORTHO"));
        }
    } else if (origin == m_coordinates) {
        const int coords = AppInt(u"COORDS");
        CHmDocumentImpl* document = CHmDocumentImpl::From(HmActiveDocument());
        const bool commandActive = document && document->IsCommandActive();
        OdGePoint3d base;
        const bool basePoint = InputBasePoint(document, base);
        // Relative display needs a base point to measure from, so it is offered only while a
        // command waits with one.
        AddMenuAction(menu, Tr("Relative"), m_coordinates, commandActive && basePoint && coords != 2);
        // Outside a command there is no base point to measure from, so 2 reads like 1, and
        // Absolute is offered only when the display is off. During a command it is offered unless
        // COORDS is already 1.
        AddMenuAction(menu, Tr("Absolute"), m_coordinates, commandActive ? coords != 1 : coords == 0);
        AddMenuAction(menu, Tr("Off"), m_coordinates, coords != 0);
    } else {
        // This menu is never shown, so it would never close and delete itself.
        delete menu;
        return;
    }
    m_lastMenu = menu;
    menu->popup(QCursor::pos());
}

void CHmStatusBarImpl::OnAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    QObject* origin = action ? action->data().value<QObject*>() : nullptr;
    if (!origin)
        return;
    // The entries are told apart by their translated text, so each text here must match the one
    // given to AddMenuAction in DisplayContextMenu, letter for letter.
    const QString text = action->text();
    if (auto* button = qobject_cast<QToolButton*>(origin)) {
        const QString name = button->objectName();
        if (text == Tr("Settings...")) {
            static const struct
            {
                const char* button;
                const char16_t* line;
            } kSettings[] = {{"SNAP", u"^P'_+DRAFTINGOPTIONS 0 "}, {"GRID", u"^P'_+DRAFTINGOPTIONS 1 "},
                             {"POLAR", u"^P'_+DRAFTINGOPTIONS 2 "}, {"ESNAP", u"^P'_+DRAFTINGOPTIONS 3 "},
                             {"ETRACK", u"^P'_+DRAFTINGOPTIONS 4 "}, {"LWT", u"^P'_LINEWEIGHT "}};
            // Once the menu, deleted when it has closed, is done with the
            // click: the dialog would turn the event loop under it.
            for (const auto& setting : kSettings)
                if (name == QLatin1String(setting.button))
                    HmUI::RunAfterMenu(this, [line = setting.line] { RunMenuMacro(line); });
            return;
        }
        if (name == QLatin1String("SNAP")) {
            // Both "on" entries first make sure that snap is on, which runs OnSNAPButton through
            // the toggled signal, and then choose the type. "Off" can be chosen only while the
            // button is checked, so the toggle below switches snap off.
            if (!button->isChecked())
                button->toggle();
            if (text == Tr("Grid Snap On"))
                SetAppInt(u"SNAPTYPE", 0);
            else if (text == Tr("Polar Snap On"))
                SetAppInt(u"SNAPTYPE", 1);
            else
                button->toggle();
            return;
        }
        if (name == QLatin1String("Model") || name == QLatin1String("Sheet")) {
            // With the tabs back, the Model and Sheet pair is no longer needed, and the MODEL
            // button takes its place.
            if (CHmPreferencesDisplay* display = HmUI::DisplayPreferences())
                display->SetDisplayLayoutTabs(true);
            ShowLayoutButtons(false);
            return;
        }
        // One toggle serves both "On" and "Off", because the menu enables just the one that
        // differs from the present state.
        button->toggle();
        return;
    }
    if (origin == m_coordinates) {
        if (text == Tr("Relative"))
            SetAppInt(u"COORDS", 2);
        else if (text == Tr("Absolute"))
            SetAppInt(u"COORDS", 1);
        else if (text == Tr("Off"))
            SetAppInt(u"COORDS", 0);
    }
}

// ---- model and sheet buttons ------------------------------------------------------------------

void CHmStatusBarImpl::SendSwitchRequest(const OdString& layoutName)
{
    CHmDocument* document = HmActiveDocument();
    if (!document)
        return;
    CHmSystemServices::CHmExpressionParserData options;
    // A layout name with blanks stays one value.
    options.ignoreWhiteSpace = true;
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, &options, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                       OdResBuf::kRtString, u"_.SHEET_CONTROL", OdResBuf::kRtString, u"_ACTIVATE",
                       OdResBuf::kRtString, layoutName.c_str(), OdResBuf::kRtNone);
}

// Each button leads to a layout by its handle: Model uses the one UpdateLayoutButton stored, Sheet
// the one BuildLayoutMenu left on the menu's own action. The handle is looked up at the time of
// the click, so a layout that has gone since gives null and nothing is sent.
void CHmStatusBarImpl::OnMODELLAYOUTButton(bool)
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    OdUInt64 handle = 0;
    if (button->objectName() == QLatin1String("Model"))
        handle = m_modelLayoutHandle;
    else if (button->objectName() == QLatin1String("Sheet") && button->menu())
        handle = button->menu()->menuAction()->data().toULongLong();
    else
        return;
    OdDbLayoutPtr layout = LayoutOf(ActiveDatabase(), handle);
    if (!layout.isNull())
        SendSwitchRequest(layout->getLayoutName());
}

void CHmStatusBarImpl::OnSetCurrentLayout()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    OdDbLayoutPtr layout = LayoutOf(ActiveDatabase(), action->data().toULongLong());
    if (layout.isNull())
        return;
    const OdString name = layout->getLayoutName();
    if (name.isEmpty())
        return;
    Button("Sheet")->setToolTip(name.qString());
    // The refresh the switch causes must not delete the menu whose action
    // is being delivered.
    m_rebuildLayoutMenu = false;
    // While the flag is down, UpdateLayoutButton moves the check marks in the existing menu
    // instead of replacing it. The flag must be raised again afterwards, or later changes to the
    // layouts would not reach the menu.
    SendSwitchRequest(name);
    m_rebuildLayoutMenu = true;
}

void CHmStatusBarImpl::UpdateLayoutButton()
{
    QToolButton* model = Button("Model");
    QToolButton* sheet = Button("Sheet");
    OdDbDatabase* db = ActiveDatabase();
    // Nothing is refreshed while the buttons are hidden, so the handle and the menu may be out of
    // date until ShowLayoutButtons makes them visible and calls this again.
    if (model->isHidden() || sheet->isHidden() || m_layoutButtons->isHidden() || !db)
        return;
    const bool modelActive = IsModelLayoutActive(db);
    const bool modelBlocked = model->blockSignals(true);
    const bool sheetBlocked = sheet->blockSignals(true);
    model->setChecked(modelActive);
    sheet->setChecked(!modelActive);
    model->blockSignals(modelBlocked);
    sheet->blockSignals(sheetBlocked);
    // The size is taken once, one pixel lower than the layout gave it, and reused. A button of 60
    // by 24 becomes 60 by 23; measuring anew at each refresh could take off a further pixel each
    // time.
    if (!m_sheetGeometry.isValid())
        m_sheetGeometry = sheet->geometry().adjusted(0, 0, 0, -1);
    sheet->setGeometry(m_sheetGeometry);
    try {
        if (modelActive) {
            // With the model active, Sheet names the layout that a click would lead to, the one of
            // the paper space block. Without such a layout the stored handle and the menu stay as
            // they were.
            OdDbLayoutPtr layout = OdDbLayout::cast(LayoutOfBlock(db->getPaperSpaceId()).openObject());
            if (layout.isNull())
                return;
            sheet->setText(Tr("Sheet"));
            sheet->setToolTip(layout->getLayoutName().qString());
        }
        model->setToolTip(Tr("Model"));
        const OdDbObjectId modelLayout = LayoutOfBlock(db->getModelSpaceId());
        // Kept as a plain handle, not as an open object; 0 means there is none, and LayoutOf then
        // returns null.
        m_modelLayoutHandle = modelLayout.isNull() ? 0 : OdUInt64(modelLayout.getHandle());
    } catch (const OdError&) {
        return;
    }
    if (m_rebuildLayoutMenu) {
        // A tool button does not own its menu, so the old one is deleted here, after the new one
        // has replaced it.
        QMenu* old = sheet->menu();
        sheet->setMenu(BuildLayoutMenu(sheet));
        delete old;
    } else if (QMenu* menu = sheet->menu()) {
        RefreshLayoutMenuChecks(menu);
    }
}

// Gives a menu in every case: empty without a drawing or a layout dictionary, and with the entries
// made so far when reading fails part way.
QMenu* CHmStatusBarImpl::BuildLayoutMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    OdDbDatabase* db = ActiveDatabase();
    if (!db)
        return menu;
    try {
        OdDbDictionaryPtr layouts = OdDbDictionary::cast(db->getLayoutDictionaryId(true).openObject());
        if (layouts.isNull())
            return menu;
        const OdDbObjectId modelSpace = db->getModelSpaceId();
        const OdDbObjectId active = db->getActiveLayoutBTRId();
        const OdDbObjectId paperSpace = db->getPaperSpaceId();
        for (OdDbDictionaryIteratorPtr it = layouts->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject());
            // The model layout has its own button and is left out of the list.
            if (layout.isNull() || layout->getBlockTableRecordId() == modelSpace)
                continue;
            const QString name = layout->getLayoutName().qString();
            auto* action = new QAction(name, parent);
            // Stored as a 64-bit number, which the slots read back with toULongLong.
            action->setData(QVariant::fromValue<qulonglong>(OdUInt64(layout->objectId().getHandle())));
            action->setToolTip(name);
            connect(action, &QAction::triggered, this, &CHmStatusBarImpl::OnSetCurrentLayout);
            // Just the active layout gets a check mark; RefreshLayoutMenuChecks makes other
            // entries checkable when they become active.
            if (layout->getBlockTableRecordId() == active) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The menu's own action carries the handle of the paper space's layout. A click on the
            // main part of the Sheet button goes there.
            if (layout->getBlockTableRecordId() == paperSpace)
                menu->menuAction()->setData(action->data());
            menu->addAction(action);
        }
    } catch (const OdError&) {
    }
    return menu;
}

void CHmStatusBarImpl::RefreshLayoutMenuChecks(QMenu* menu)
{
    OdDbDatabase* db = ActiveDatabase();
    if (!db || !menu)
        return;
    // Stays empty when the active layout cannot be read, and the loop below then clears the marks.
    // The same happens when the model is active, since its name is not in the menu.
    QString activeName;
    try {
        OdDbLayoutPtr layout = OdDbLayout::cast(db->findActiveLayout(false).openObject());
        if (!layout.isNull())
            activeName = layout->getLayoutName().qString();
    } catch (const OdError&) {
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == activeName) {
            // An action has to be checkable before it can show a mark, and BuildLayoutMenu made
            // only the then active one so.
            action->setCheckable(true);
            action->setChecked(true);
        } else {
            action->setChecked(false);
        }
    }
}

void CHmStatusBarImpl::ShowLayoutButtons(bool show)
{
    // The MODEL button and the Model and Sheet pair take turns. The pair has to be visible before
    // UpdateLayoutButton runs, because that method returns early while it is hidden.
    Button("MODEL")->setVisible(!show);
    m_layoutButtons->setVisible(show);
    if (show)
        UpdateLayoutButton();
}
