#pragma once

// The Tool Matrix: a dockable panel of the main window that shows the
// customization's tool bars marked for it, in one of two views. The expanded
// view lists whole tool bars in a scrolling column; the small view shows
// narrow columns of group buttons, and tool bars that do not fit into one
// column flow into further columns that stand beside the dock, opened and
// closed with the columns' chevrons.

#include "kernel/CHmDocumentManager.h"
#include "ui/customization/CHmUIItems.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CHmMainWindowImpl;
class CHmMatrixToolbarWidget;
class CHmToolMatrixColumn;
class CHmUIImpl;
class QFrame;
class QHBoxLayout;
class QScrollArea;
class QToolBar;
class QToolButton;
class QVBoxLayout;

class CHmMatrixToolbar : public QWidget, public CHmDocumentManagerReactor
{
    Q_OBJECT

public:
    explicit CHmMatrixToolbar(QWidget* parent = nullptr);
    ~CHmMatrixToolbar() override;

    // Refuses a tool bar already shown (by uid). A negative position, or one
    // past the end, appends; a position beyond the end leaves empty slots.
    bool AddToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& item, int position = -1);
    void RemoveToolbar(const QString& uid);
    int IndexOf(const QString& uid) const;
    CHmMatrixToolbarWidget* FindToolbar(const QString& uid) const;
    bool ContainsToolbar(const QString& uid) const { return FindToolbar(uid) != nullptr; }
    void SyncToolbarByName(const QString& uid);
    void ShowToolbarByName(const QString& uid, bool visible);
    // Drops the empty slots and gives every item its new position.
    void RenumberToolbars();
    // The tool bar widgets in order, without the empty slots.
    QList<CHmMatrixToolbarWidget*> GetToolbars() const;
    // The slots, empty ones included.
    int GetSlotCount() const { return int(m_widgets.size()); }

    bool IsSmallView() const { return m_smallView; }
    bool IsPopulated() const { return m_populated; }
    bool IsMatrixShown() const;
    // The small view's columns, left to right.
    const QList<CHmToolMatrixColumn*>& GetColumns() const { return m_columns; }
    int GetPreferredColumnCount() const { return m_preferredColumnCount; }
    int SmallColumnWidth() const;
    // The height of the small view's columns: the panel's less its foot.
    int ColumnHeight() const;
    int ExpandedWidth() const;
    QToolButton* GetToggleButton() const { return m_toggle; }

    // The customization manager that holds the tool bars (the one the
    // system services registered when none is set).
    void SetManager(CHmUIImpl* ui) { m_ui = ui; }
    CHmUIImpl* GetManager() const;

    // A main-window tool bar dragged over the panel and let go.
    bool IsOverMatrix(const QPoint& globalPosition) const;
    bool DragToolbarOver(const QPoint& globalPosition, QToolBar* toolbar);
    bool DropToolbar(const QPoint& globalPosition, QToolBar* toolbar);
    void HideDropMarker();

    CHmToolMatrixColumn* NextColumn(CHmToolMatrixColumn* column) const;
    // Shows a column, or hides it and every column after it.
    void SetExtraColumnsVisible(CHmToolMatrixColumn* column, bool visible);

    // Documents: the panel places its tool bars once a drawing exists.
    void DocumentCreated(CHmDocument* document) override;
    void DocumentToBeDestroyed(CHmDocument* document) override;

public slots:
    void onDockWidgetTopLevel(bool floating);
    void onDockWidgetTabified(bool tabbed);
    void visibilityChanged(bool visible);
    void setSmallView(bool small);
    void toggleSmallView();
    void OnContextMenuRequested(const QPoint& position);
    void positionChanged(const QPoint& from, const QPoint& to);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct DropTarget
    {
        CHmMatrixToolbarWidget* widget = nullptr;
        bool after = false;
    };

    void RelayoutColumns();
    void TearDownLayout();
    void Rebuild();
    void PlaceAll();
    void PlaceExpanded(CHmMatrixToolbarWidget* widget);
    void PlaceInColumns(CHmMatrixToolbarWidget* widget);
    void PushOverflow(int from);
    void PullBack(int from);
    CHmToolMatrixColumn* AddColumn();
    void RemoveColumn(int index);
    void PlaceExtraColumn(CHmToolMatrixColumn* column, int k);
    void ResizeColumns();
    int ColumnIndexOf(const CHmMatrixToolbarWidget* widget) const;
    void UpdateDockSize();
    void UpdateArrows();
    bool IsDocked() const;
    bool InRightDockArea() const;
    CHmMainWindowImpl* MainWindow() const;
    DropTarget FindDropTarget(const QPoint& globalPosition) const;
    void Unplace(CHmMatrixToolbarWidget* widget);
    void OnDraggedOut(CHmMatrixToolbarWidget* widget, const QPoint& globalPosition);

    QList<QPointer<CHmMatrixToolbarWidget>> m_widgets;
    QList<CHmToolMatrixColumn*> m_columns;
    bool m_smallView = false;
    bool m_smallViewRefused = false;
    bool m_chosenSmallView = false;
    bool m_populated = false;
    int m_preferredColumnCount = 1;
    bool m_sizeUpdateRunning = false;
    mutable int m_smallColumnWidth = -1;
    mutable QSize m_widthIconSize;

    QVBoxLayout* m_mainLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QHBoxLayout* m_columnBox = nullptr;
    QVBoxLayout* m_expandedLayout = nullptr;
    QFrame* m_separator = nullptr;
    QToolButton* m_toggle = nullptr;
    QFrame* m_dropMarker = nullptr;
    // Holds the tool bars not placed yet, so that showing one never makes a window.
    QWidget* m_holder = nullptr;
    CHmUIImpl* m_ui = nullptr;
    CHmDocumentManager* m_documentManager = nullptr; // the one registered with when made
};

namespace HmToolMatrix {

// The Tool Matrix of the main window: its dock is made on the first call.
CHmMatrixToolbar* Install(CHmMainWindowImpl& window);
// Brings the Tool Matrix in step with the customization: the tool bars
// marked for it come in at their kept positions, the rest go, each shows as
// the workspace says, and the main window's own tool bar of each stays hidden.
void Refresh(CHmUIImpl& ui, CHmMainWindowImpl& window);

} // namespace HmToolMatrix
