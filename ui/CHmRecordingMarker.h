#pragma once

// The recording marker: while the document's action recorder records, a
// small red dot follows the mouse over the drawing view, its centre 15 pixels
// to the right of and 15 pixels above the cursor. It is hidden whenever
// nothing is recorded, and takes no mouse events.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class CHmDocument;

class CHmRecordingMarker : public QWidget
{
    Q_OBJECT

public:
    // The marker of a document's view, made once; null without either.
    static CHmRecordingMarker* Attach(CHmDocument* document, QWidget* view);

    // isRecording tells whether the marker is to be shown.
    CHmRecordingMarker(QWidget* view, std::function<bool()> isRecording);

    // The marker's centre for a cursor position in the view.
    static QPoint CentreFor(const QPoint& cursor) { return cursor + QPoint(kOffset, -kOffset); }
    static constexpr int kRadius = 5;
    static constexpr int kOffset = 15;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the marker beside the cursor, or hides it when nothing is recorded.
    void Follow(const QPoint& cursor);
    // Hides the marker once recording has stopped, even if the mouse rests.
    void CheckRecording();

    QPointer<QWidget> m_view;
    std::function<bool()> m_isRecording;
    QTimer m_check;
};
