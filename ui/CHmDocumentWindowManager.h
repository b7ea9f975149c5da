#pragma once

// Owner of the frames of the document windows. In the multiple-document
// mode the frames are sub-windows of the workspace, the main window's
// central widget; in top-level mode each document window gets a main
// window of its own, and the placement of the last one closed is kept in
// the profile's settings (group "window") for the next start.
//
// The manager never switches documents itself: a frame the user activates
// is reported by subWindowActivated, and the main window asks
// "_SETACTIVEDOCUMENT" for it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "ui/CHmWorkspaceImpl.h"
class QMainWindow;
class QMdiSubWindow;
class QWidget;

class CHmDocumentWindowManager : public QObject
{
    Q_OBJECT

public:
    // The main window is the parent; in multiple-document mode the
    // workspace becomes its central widget.
    CHmDocumentWindowManager(QMainWindow* mainWindow, bool topLevelMode);
    ~CHmDocumentWindowManager() override;

    bool IsTopLevelMode() const { return m_topLevelMode; }
    CHmWorkspaceImpl* GetWorkspace() const { return m_workspace; }

    // The frame of a new document window, placed and sized, not shown.
    QWidget* OnDocumentCreated(QWidget* documentWindow);
    // Removes and deletes the frame; the window itself is left to its document.
    void OnDocumentDestroyed(QWidget* documentWindow);
    void ActivateDocumentWindow(QWidget* documentWindow);
    QWidget* GetActiveWindow() const;
    bool IsDocumentFrame(const QWidget* widget) const;
    void ResetCascade() { m_cascadeX = m_cascadeY = 0; }

    // The number of the open document after (forward) or before the active one.
    static int GetAdjacentDocumentNumber(bool forward);

    // The placement of the last frame closed in the current profile's
    // settings (group "window"): its size and position, and in the
    // multiple-document mode whether it was maximized, so that the first
    // drawing of the next start comes back the way the last one went.
    void LoadSettings();
    void SaveSettings();
    // Whether the frame, the first of the workspace, takes the remembered
    // normal placement instead of being maximized.
    bool KeepsLastPlacement(const QWidget* frame) const;
    QRect GetLastPlacement() const { return QRect(m_lastX, m_lastY, m_lastWidth, m_lastHeight); }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void subWindowActivated(QWidget* documentWindow);

public slots:
    void OnSubWindowActivated(QMdiSubWindow* frame);

private:
    QMainWindow* m_mainWindow;
    bool m_topLevelMode;
    QPointer<CHmWorkspaceImpl> m_workspace;
    QList<QMainWindow*> m_frames;
    QPointer<QWidget> m_activeFrame;
    int m_cascadeX = 0;
    int m_cascadeY = 0;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_lastMaximized = true;
    QPointer<QWidget> m_placedFirst;
};
