#pragma once

// The properties palette: the properties of the objects of the active
// document's pick-first set, by category, one row per property, each ending
// in an editor that sets the value on every object shown.

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdEdCommandStack.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmVariant.h"
#include "properties/CHmProperty.h"
#include "properties/CHmPropertyUnits.h"

#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CHmDocument;
class CHmMainWindowImpl;
class OdDbDatabase;
class OdDbObject;
class OdRxClass;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QScrollArea;
class QToolButton;

// Posted by the palette to itself while it is out of date; others may post
// it to have the palette look at the pick-first set again.
class CHmPropertiesUpdateEvent : public QEvent
{
public:
    enum { kType = 1268 };
    CHmPropertiesUpdateEvent() : QEvent(QEvent::Type(kType)) {}
};

class CHmPropertiesWindowLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CHmPropertiesWindowLineEdit(QWidget* parent = nullptr);
    void SetPropertyDescription(const CHmPropertyDescription* description) { m_description = description; }
    const CHmPropertyDescription* GetPropertyDescription() const { return m_description; }
    const QString& GetCommittedText() const { return m_committed; }
    void SetCommittedText(const QString& text) { m_committed = text; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Escape puts the committed text back and keeps the focus here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    const CHmPropertyDescription* m_description = nullptr;
    QString m_committed;
};

class CHmPropertiesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CHmPropertiesWindow(QWidget* parent = nullptr);
    ~CHmPropertiesWindow() override;

    // Marks the palette out of date; it refreshes after its next paint.
    void Invalidate();
    bool IsValid() const { return m_valid; }
    // Reads the active document's pick-first set and rebuilds the rows when
    // the palette is out of date or the set differs from what it shows.
    void Update();
    void RefreshNow();
    void SetEnabled(bool enabled);
    // Enabled while the active document runs no command, disabled otherwise.
    void UpdateInternal();
    void UpdatePickAddButton();
    // Shows the properties of these objects of the database; the rows are
    // rebuilt (or cleared, for no objects) at once.
    void ShowObjects(OdDbDatabase* database, const OdDbObjectIdArray& ids);

    const OdDbObjectIdArray& GetShownIds() const { return m_ids; }
    // The editor of a property by its object name (the type GUID, else the
    // property's name), or null.
    QWidget* FindEditor(const QString& name) const;
    // The message of the last refused or failed edit, empty after a good one.
    const QString& GetLastError() const { return m_lastError; }
    // 0 icons only, 1 labels only, 2 icons and labels.
    static int DisplayMode();

    // Sets the value on every shown object as one undo group; kHmPropertyOk
    // when all took it. Used by the editors. The argument names the part (a
    // vertex index). While the active document's recorder records, each
    // object that took the value adds one property-change record.
    int ApplyValue(const CHmPropertyDescription& description, const CHmVariant& value,
                   const CHmVariant& argument = CHmVariant());
    // Shows in the part row named guid the value of the part at index of the
    // shown object (the vertex chosen in the vertex list).
    void ReadPropertyValue(int index, const CHmString& guid);
    // Marks the point at index of the object (a polyline's vertex, a spline's
    // fit point) in the active document's drawing; other objects leave the
    // marker as it was.
    void SelectVertex(const OdDbObject* object, int index);
    // Shows the viewport's size and centre again in their rows, without a
    // rebuild (the view was zoomed or panned).
    void RefreshViewportRows(const OdDbObject* viewport);
    // The text as a value of the property's type in the drawing's units;
    // empty when it does not parse.
    CHmVariant ParseValue(const CHmPropertyDescription& description, const QString& text) const;
    QString FormatValue(const CHmPropertyDescription& description, const CHmVariant& value) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void ClassNameChanged(int index);
    void OnSelectPressed();
    void onSmartSelectClicked();
    void OnPICKADDPressed();
    void OnContextMenuRequested(const QPoint& position);
    void OnAction();
    void LineEditChanged();
    void ComboBoxChanged(int index);
    void ComboBoxEditingFinished();

private:
    void SetupUi();
    void RetranslateUi();
    void Fill(const OdDbObjectIdArray& selection);
    void FillClassSelector(const QList<const OdRxClass*>& classes, const QList<int>& counts, int total);
    void BuildRows(const OdRxClass* cls, const OdDbObjectIdArray& ids);
    // value: the first shown object's.
    QWidget* CreateEditor(const CHmPropertyDescription& description, const CHmVariant& value, QWidget* parent);
    void ShowValue(QWidget* editor, const CHmPropertyDescription& description, const CHmVariant& value, bool varies);
    // The argument of a part row: the index chosen in its list; empty for
    // other rows.
    CHmVariant PartArgument(const QString& guid) const;
    void ClearRows();
    // Takes the marker of the chosen vertex off the drawing.
    void MarkerOff();
    // A point list's choice: its part rows and the marker follow.
    void PointChosen(QComboBox* list, const CHmPropertyDescription& description);
    // The value of a choice list's entry, or of the text typed into it.
    void ChoiceChosen(QComboBox* box, const CHmPropertyDescription& description, int index);
    // The label of a choice of a list by the list's type.
    QString ChoiceText(const CHmPropertyDescription& description, const CHmVariant& choice) const;
    void Report(const QString& message);
    void AttachDatabase(OdDbDatabase* database);
    // With nothing selected the rows show the drawing's view, which zoom and
    // pan change without telling the drawing: the rows follow the view of
    // the database's document window (none: they follow nothing).
    void FollowView(OdDbDatabase* database);
    void OnViewChanged();

    // Marks the palette out of date when its drawing changes (undo, commands,
    // other palettes), and lets go of a drawing that is destroyed.
    class Listener : public OdDbDatabaseReactor
    {
    public:
        CHmPropertiesWindow* owner = nullptr;
        void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;
        void goodbye(const OdDbDatabase* db) override;
    };

    QGridLayout* m_gridLayout = nullptr;
    QComboBox* m_comboBox = nullptr;
    QToolButton* m_tbSmartSelect = nullptr;
    QScrollArea* m_frameProperties = nullptr;
    QToolButton* m_tbSelect = nullptr;
    QToolButton* m_tbPICKADD = nullptr;
    QPointer<QWidget> m_content;
    QList<QGroupBox*> m_groups;

    OdDbDatabase* m_database = nullptr;
    OdDbObjectIdArray m_selection; // what the ids were taken from
    OdDbObjectIdArray m_ids;       // the objects the rows show and edits change
    std::unique_ptr<CHmPropertyCollection> m_collection;
    CHmPropertyUnits m_units;
    bool m_wholeSelection = true;
    bool m_valid = false;
    bool m_updatePosted = false;
    QString m_lastError;
    bool m_applying = false;
    QMetaObject::Connection m_viewConnection;
    QMetaObject::Connection m_viewGoneConnection;
    QPointer<QWidget> m_followedView;
    bool m_viewRefreshAsked = false;
    // The document whose drawing shows the vertex marker the palette put
    // there; checked to be open before use.
    CHmDocument* m_markerDocument = nullptr;
    OdStaticRxObject<Listener> m_listener;

    // Disables the palette while a command runs in the active document.
    class CommandListener : public CHmEditorReactor, public OdEdCommandStackReactor
    {
    public:
        CHmPropertiesWindow* owner = nullptr;
        OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
        void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
        OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }
    };
    OdStaticRxObject<CommandListener> m_commandListener;
    bool m_listeningToCommands = false;
    int m_selectionWatcher = 0;

    // Another drawing made active, opened or closed: the palette looks again
    // at the active one once the change is over.
    class DocumentListener : public CHmDocumentManagerReactor
    {
    public:
        CHmPropertiesWindow* owner = nullptr;
        void DocumentActivated(CHmDocument*) override { Changed(); }
        void DocumentBecameCurrent(CHmDocument*) override { Changed(); }
        void DatabaseAttached(CHmDocument*) override { Changed(); }
        void DocumentDestroyed(const CHmDocument*, const CHmString&) override { Changed(); }

    private:
        void Changed();
    };
    DocumentListener m_documentListener;
    CHmDocumentManager* m_documentManager = nullptr;
};

// Makes the palette and docks it in the main window's "PropertyWindow"
// palette; does nothing for a window that has one.
void InstallPropertiesWindow(CHmMainWindowImpl* mainWindow);
