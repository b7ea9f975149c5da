#pragma once

// The status bar along the bottom of the main window. From left to right: the
// message area, two framed groups of drafting toggles (SNAP, GRID, ORTHO;
// POLAR, ESNAP, ETRACK, LWT, MODEL), the Model and Sheet buttons (shown
// instead of MODEL while the layout tabs are off), a progress bar shown only
// while an operation reports progress, and the coordinate display.
//
// Each toggle mirrors a variable: a click sets it (the MODEL button runs the
// space-switching command) and echoes the new state on the command line; a
// change of the variable, by a command or anyone else, sets the button's
// check state with its signals blocked, so nothing is written back. A right
// click opens a small menu to switch the toggle, choose the snap type, open
// the drafting options' page or choose how coordinates show.

#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmStatusBar.h"
#include "kernel/CHmString.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdRxObjectImpl.h"

#include <QPointer>
#include <QRect>
#include <QStatusBar>

class CHmDocument;
class OdDbDatabase;
class QGroupBox;
class QLabel;
#include <QMenu>
class QProgressBar;
class QToolButton;

class CHmStatusBarImpl : public QStatusBar, public CHmStatusBar, public CHmDocumentManagerReactor
{
    Q_OBJECT

public:
    // OSMODE's bit that suspends the running object snaps.
    static constexpr int kOsmodeSuppressed = 16384;
    // DYNASNAP's bits of polar tracking and object-snap tracking.
    static constexpr int kPolarBit = 8;
    static constexpr int kTrackingBit = 16;
    // A grid whose lines lie closer than this many pixels is not drawn.
    static constexpr double kDensestGridPixels = 4.0;

    explicit CHmStatusBarImpl(QWidget* mainWindow);
    ~CHmStatusBarImpl() override;

    // CHmStatusBar
    void OnActiveLayoutChanged(CHmDocument* document) override;
    void UpdateModelButton(bool paperSpace) override;
    void SetGridButtonChecked(bool checked) override { UpdateGridButton(checked); }
    void SetSnapButtonChecked(bool checked) override { UpdateSnapButton(checked); }
    void SetLwtButtonChecked(bool checked) override { UpdateLwtButton(checked); }

    // CHmDocumentManagerReactor: the toggles show while a drawing is open.
    void DocumentActivated(CHmDocument* document) override;
    void DocumentDestroyed(const CHmDocument* document, const CHmString& fileName) override;

    // Progress and texts.
    void StartProgress(const CHmString& caption);
    void StopProgress();
    void SetProgress(double percent);
    // The message area's text (left) or the coordinate display's.
    CHmString GetText(bool left) const;
    void SetText(const CHmString& text, bool left);
    // A program's text in the message area (an add-on's status text): it
    // stays there until a system variable changes (bringing the mode macro
    // back) or MODEMACRO shows something else.
    void SetProgramText(const CHmString& text);
    // Shows the point in the drawing's units; relative (with COORDS 2 and a
    // reference) shows the point minus the reference.
    void ShowCoordinates(const OdGePoint3d& point, bool relative, const OdGePoint3d* reference);
    QWidget* GetWidget() { return this; }

    // The drawing state (true) or the no-document state.
    void SetToggleButtonsVisible(bool visible);
    // Evaluates MODEMACRO for the active drawing's database.
    void UpdateModeMacro(OdDbDatabase* database, const OdString& name);

    void UpdateSnapButton(bool checked);
    void UpdateGridButton(bool checked);
    void UpdateOrthoButton(bool checked);
    void UpdatePolarButton(bool checked);
    void UpdateESnapButton(bool checked);
    void UpdateETrackButton(bool checked);
    void UpdateDynButton(bool checked);
    void UpdateLwtButton(bool checked);

    // The Model and Sheet buttons.
    void UpdateLayoutButton();
    QMenu* BuildLayoutMenu(QWidget* parent);
    void RefreshLayoutMenuChecks(QMenu* menu);
    void ShowLayoutButtons(bool show);

    QToolButton* Button(const char* name) const;
    QLabel* GetCoordinatesLabel() const { return m_coordinates; }
    QLabel* GetMessageLabel() const { return m_left; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    // The context menu last opened; null when none.
    QMenu* GetLastContextMenu() const { return m_lastMenu; }

public slots:
    void OnSNAPButton(bool checked);
    void OnGRIDButton(bool checked);
    void OnORTHOButton(bool checked);
    void OnPOLARButton(bool checked);
    void OnENTSNAPButton(bool checked);
    void OnENTTRACKButton(bool checked);
    void OnDYNButton(bool checked);
    void OnLWTButton(bool checked);
    void OnMODELButton(bool checked);
    void DisplayContextMenu(const QPoint& position);
    void OnAction();
    void OnSetCurrentLayout();
    void OnMODELLAYOUTButton(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the variables that the toggles show.
    class EditorListener : public CHmEditorReactor
    {
    public:
        CHmStatusBarImpl* owner = nullptr;
        void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    };

    void BuildWidgets();
    void Connect();
    QToolButton* AddButton(const char* name, const QString& text, QWidget* group);
    void SetChecked(const char* name, bool checked);
    // Sets a drawing's on-off variable from its button; false when the
    // drawing refused the value. Without a drawing nothing is set.
    bool SetDrawingToggle(const char* button, const char16_t* variable, bool checked);
    void OnVariableChanged(OdDbDatabase* database, const QString& name);
    void RefreshApplicationToggles();
    void SendSwitchRequest(const OdString& layoutName);
    void AddMenuAction(QMenu* menu, const QString& text, QWidget* sender, bool enabled);
    bool IsLayoutTabsShown() const;

    QLabel* m_left = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_coordinates = nullptr;
    QGroupBox* m_firstGroup = nullptr;
    QGroupBox* m_secondGroup = nullptr;
    QWidget* m_layoutButtons = nullptr;
    // Handles in the active drawing: the model layout and the sheet the
    // Sheet button stands for.
    OdUInt64 m_modelLayoutHandle = 0;
    QRect m_sheetGeometry;
    CHmString m_modeMacro;
    // A program's text stands in the message area until a system variable
    // changes or MODEMACRO's text does.
    bool m_programText = false;
    bool m_rebuildLayoutMenu = true;
    QPointer<QMenu> m_lastMenu;
    OdStaticRxObject<EditorListener> m_editorListener;
    bool m_listening = false;
};
