#pragma once

// The in-place note editor: an editing field laid over a text or multi-line
// text on the drawing view, in which the user changes the note where it
// stands. While it is open the document's wait hands it every event (the
// modal loop's tracker mode); the editor answers the wait when editing ends:
//   Enter (Ctrl+Enter in a multi-line note)  the edit is applied; 5100;
//   a left click on the view outside the field  the edit is applied and the
//                                              world point is the answer (5009);
//   Escape                                    nothing changes; a cancel (-5002).
// A multi-line note is edited as plain lines: its paragraph codes become line
// breaks in the field and line breaks become paragraph codes again.

#include "kernel/CHmTracker.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdResBuf.h"

#include <QPointer>
#include <QWidget>
#include <QString>

class CHmView;
class OdDbEntity;
class QEvent;
class QKeySequence;
class QObject;
class QWidget;

class CHmNoteEditorTracker : public CHmTracker
{
public:
    // The plane the note is edited in (origin and axes).
    struct WorkingPlane
    {
        OdGePoint3d origin;
        OdGeVector3d xAxis = OdGeVector3d(1, 0, 0);
        OdGeVector3d yAxis = OdGeVector3d(0, 1, 0);
    };

    // The result type of an edit that ended normally.
    static constexpr int kEditEnded = 5100;

    // entity: an open text or multi-line text (anything else cannot be
    // edited: IsEditable is false). mode, flag and value are the caller's
    // editor settings, kept as given.
    CHmNoteEditorTracker(OdDbEntity* entity, int32_t mode, const WorkingPlane& plane, bool flag, int32_t value);
    ~CHmNoteEditorTracker() override;
    CHmNoteEditorTracker(const CHmNoteEditorTracker&) = delete;
    CHmNoteEditorTracker& operator=(const CHmNoteEditorTracker&) = delete;

    bool IsEditable() const { return m_kind != Kind::None; }
    bool IsMultiline() const { return m_kind == Kind::MText; }
    // Lays the field over the note on the view's widget and gives it the focus.
    void Show(QWidget* host, const CHmView* view);
    // The field (null before Show or after the host went).
    QWidget* Field() const { return m_field; }
    // The editor whose field is open on the host widget (a drawing's), or
    // null.
    static CHmNoteEditorTracker* OpenOn(const QWidget* host);
    // A shortcut key pressed while the field is open: it is the field's, as
    // any key typed there, and runs no command.
    void ExecuteShortcut(const QKeySequence& key);

    // The note as the field shows it, and as it would be stored.
    QString GetText() const;
    void SetText(const QString& text);
    QString StoredText() const;
    // True when the text differs from the note's.
    bool IsModified() const { return StoredText() != m_original; }

    // The wait's handling of one event: true when the editor took it (the
    // event is consumed); the result is set and taken when editing ended.
    bool eventFilter(QObject* watched, QEvent* event, bool& resultTaken, OdResBufPtr& result);

    // Writes the edited text into the note (opened for write); false when
    // nothing changed or the note is gone.
    bool Apply();

    int32_t Mode() const { return m_mode; }
    int32_t Value() const { return m_value; }
    bool Flag() const { return m_flag; }
    const WorkingPlane& Plane() const { return m_plane; }

    QString GetName() const override;

    // Paragraph codes of a multi-line note's contents to line breaks, and back.
    static QString ContentsToLines(const QString& contents);
    static QString LinesToContents(const QString& lines);

private:
    enum class Kind { None, Text, MText };
    bool Finish(bool& resultTaken, OdResBufPtr& result, const OdResBufPtr& answer);

    OdDbObjectId m_id;
    Kind m_kind = Kind::None;
    QString m_original;
    OdGeExtents3d m_extents;
    double m_height = 0.0;
    int32_t m_mode;
    WorkingPlane m_plane;
    bool m_flag;
    int32_t m_value;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_field;
    const CHmView* m_view = nullptr;
};
