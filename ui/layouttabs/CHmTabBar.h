#pragma once

// The row of layout tabs at the bottom of a document window: the model layout
// first, then the drawing's sheets in tab order. Choosing a tab asks the
// sheet-control command to make its layout current; the bar never changes the
// drawing itself, except through the rename dialog. It follows the drawing by
// being rebuilt whenever the document window refreshes its title.
//
// Its context menu, and the dialogs it opens, act on the layout of the tab the
// menu was opened on, in this bar's drawing, whatever happens to the tabs or
// the active drawing while the menu is up.

#include "drawing/OdDbObjectId.h"

#include <QPointer>
#include <QTabBar>

class CHmDocument;
class OdDbDatabase;
#include <QMenu>

class CHmTabBar : public QTabBar
{
    Q_OBJECT

public:
    // The document outlives the bar.
    CHmTabBar(CHmDocument* document, QWidget* parent);

    void UpdateTabs();
    // Sizes the bar to its tabs at the bottom of its window.
    void Place();

    CHmDocument* GetDocument() const { return m_document; }
    OdDbObjectId GetPreviousLayout() const { return m_previousLayout; }
    int GetClickedTab() const { return m_clickedTab; }
    // The layout whose tab the last menu was opened on; null when none.
    OdDbObjectId GetClickedLayout() const;
    // The layout a tab stands for; null for none.
    OdDbObjectId LayoutOfTab(int index) const;
    // The menu of the last right click on a tab, while it is up.
    QMenu* GetLastContextMenu() const { return m_lastMenu.data(); }
    // The menu macro of the menu's "Print Preview..." entry.
    static const QString& PreviewMacro();
    // QTabBar's own, open to the in-place editor that lays itself over a tab.
    QSize tabSizeHint(int index) const override { return QTabBar::tabSizeHint(index); }

public slots:
    void OnTabChanged(int);
    void OnNewLayout();
    void OnFromTemplate();
    void OnDelete();
    void OnRename();
    void OnMoveCopy();
    void OnActivatePrevious();
    void OnActivateModel();
    void OnPageSetupManager();
    void OnPlot();
    void OnPreview();
    void OnHide();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    OdDbDatabase* Database() const;
    int TabAt(const QPoint& position) const;
    // Asks for the layout to become current, remembering the active one as
    // the previous layout.
    void Activate(const QString& layoutName, bool fromTab);
    void NewLayout(const QString& subOption);

    CHmDocument* m_document;
    OdDbObjectId m_previousLayout;
    int32_t m_clickedTab = 0;
    // The handle of the clicked tab's layout, taken when its menu opened.
    quint64 m_clickedHandle = 0;
    QPointer<QMenu> m_lastMenu;
};
