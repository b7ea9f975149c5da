/*
 * Edits the string of a text or multiline text entity in a widget laid over the drawing. The
 * constructor copies string, height and extents, Show builds or reuses the field on the host, and
 * eventFilter watches keys and clicks until one ends the edit through Finish, which hands back a
 * result buffer. Enter and a click outside the field call Apply first, which writes to the entity;
 * Escape skips it. Multiline contents pass through ContentsToLines on the way in and
 * LinesToContents on the way out.
 */
#include "render/CHmNoteEditorTracker.h"

#include "drawing/OdDbMText.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "render/CHmView.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// F2 to F11 switch the text window and the drawing aids.
bool IsFunctionKey(const QKeyEvent& key)
{
    return key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F11;
}

// The editors whose field is open, the newest last.
std::vector<CHmNoteEditorTracker*>& OpenEditors()
{
    // One list shared by all trackers. It does not own them, so each takes itself out in its
    // destructor.
    static std::vector<CHmNoteEditorTracker*> editors;
    return editors;
}

} // namespace

CHmNoteEditorTracker::CHmNoteEditorTracker(OdDbEntity* entity, int32_t mode, const WorkingPlane& plane, bool flag,
                                           int32_t value)
    : m_mode(mode), m_plane(plane), m_flag(flag), m_value(value)
{
    if (!entity)
        return;
    m_id = entity->objectId();
    if (auto* text = OdDbText::cast(entity).get()) {
        m_kind = Kind::Text;
        m_original = text->textString().qString();
        m_height = text->height();
    } else if (auto* mtext = OdDbMText::cast(entity).get()) {
        m_kind = Kind::MText;
        m_original = mtext->contents().qString();
        m_height = mtext->textHeight();
    }
    // Extents that cannot be read are reset, and Show then falls back to its fixed rectangle.
    if (m_kind != Kind::None && entity->getGeomExtents(m_extents) != eOk)
        m_extents = OdGeExtents3d();
}

CHmNoteEditorTracker::~CHmNoteEditorTracker()
{
    auto& open = OpenEditors();
    // Without this, OpenOn could return a tracker that no longer exists.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    delete m_field.data();
}

QString CHmNoteEditorTracker::GetName() const
{
    return QStringLiteral("NoteEditor");
}

QString CHmNoteEditorTracker::ContentsToLines(const QString& contents)
{
    QString lines;
    lines.reserve(contents.size());
    for (int i = 0; i < contents.size(); ++i) {
        const QChar c = contents.at(i);
        // A backslash is read together with the character after it, so the P behind an escaped
        // backslash is not taken for a paragraph code: A\PB gives two lines, A\\PB stays one. A
        // lone backslash at the end is copied as it is.
        if (c == QLatin1Char('\\') && i + 1 < contents.size()) {
            const QChar next = contents.at(i + 1);
            if (next == QLatin1Char('P')) {
                lines += QLatin1Char('\n');
                ++i;
                continue;
            }
            // Any other code (an escaped backslash included) stays as written.
            lines += c;
            lines += next;
            ++i;
            continue;
        }
        lines += c;
    }
    return lines;
}

QString CHmNoteEditorTracker::LinesToContents(const QString& lines)
{
    QString contents = lines;
    // The pairs go first; otherwise a carriage return would stay in front of each \P.
    contents.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    contents.replace(QLatin1Char('\n'), QLatin1String("\\P"));
    return contents;
}

void CHmNoteEditorTracker::Show(QWidget* host, const CHmView* view)
{
    if (!IsEditable() || !host)
        return;
    m_host = host;
    m_view = view;
    // A second call keeps the field with whatever was typed and only places it anew.
    if (!m_field) {
        if (IsMultiline()) {
            auto* edit = new QPlainTextEdit(host);
            edit->setPlainText(ContentsToLines(m_original));
            m_field = edit;
        } else {
            auto* edit = new QLineEdit(host);
            edit->setText(m_original);
            m_field = edit;
        }
        m_field->setObjectName(QStringLiteral("NoteEditorField"));
    }
    QRect area(QPoint(8, 8), QSize(240, 28));
    if (view && m_extents.isValidExtents()) {
        // World y runs up and device y down, so the top left corner on screen pairs the smallest x
        // with the largest y.
        const QPointF topLeft = view->WorldToDevice(
            OdGePoint3d(m_extents.minPoint().x, m_extents.maxPoint().y, 0.0));
        const QPointF bottomRight = view->WorldToDevice(
            OdGePoint3d(m_extents.maxPoint().x, m_extents.minPoint().y, 0.0));
        // A height of 2.5 at scale 10 gives a 25 pixel font; 200 pixels would be cut to 72. The 25
        // pixels then ask for a field at least 45 high, raised to 60 for multiline text.
        const double pixels = std::clamp(m_height * view->Scale(), 8.0, 72.0);
        QFont font = m_field->font();
        font.setPixelSize(int(std::lround(pixels)));
        m_field->setFont(font);
        const int width = std::max(160, int(bottomRight.x() - topLeft.x()) + 24);
        const int height = std::max(int(pixels * 1.8), int(bottomRight.y() - topLeft.y()) + 12);
        area = QRect(topLeft.toPoint() - QPoint(4, 4), QSize(width, IsMultiline() ? std::max(height, 60) : height));
        // Kept inside the host so that the field can be seen and clicked.
        area.moveLeft(std::clamp(area.left(), 0, std::max(0, host->width() - area.width())));
        // The inner maximum keeps the upper bound from falling below 0 when the field is larger
        // than the host; the field then starts at the edge.
        area.moveTop(std::clamp(area.top(), 0, std::max(0, host->height() - area.height())));
    }
    m_field->setGeometry(area);
    m_field->show();
    m_field->raise();
    m_field->setFocus(Qt::OtherFocusReason);
    auto& open = OpenEditors();
    // Showing again neither adds a second entry nor makes the tracker the newest.
    if (std::find(open.begin(), open.end(), this) == open.end())
        open.push_back(this);
}

CHmNoteEditorTracker* CHmNoteEditorTracker::OpenOn(const QWidget* host)
{
    const auto& open = OpenEditors();
    // Searched from the back, so the editor opened last on this host wins.
    for (auto at = open.rbegin(); at != open.rend(); ++at)
        if (host && (*at)->m_field && (*at)->m_host.data() == host)
            return *at;
    return nullptr;
}

void CHmNoteEditorTracker::ExecuteShortcut(const QKeySequence& key)
{
    QWidget* field = m_field.data();
    if (!field || key.isEmpty())
        return;
    // Handed to the field itself: what it does with the key (select all,
    // copy, nothing) is its own. Sent through the application, the key would
    // be tried as a shortcut again, and go up to the windows if the field
    // left it.
    const QKeyCombination combination = key[0];
    // QWidget::event is protected while QObject::event is public, hence the base pointer. A direct
    // call also bypasses event filters, so eventFilter does not see these keys.
    QObject* receiver = field;
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    receiver->event(&press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    receiver->event(&release);
}

QString CHmNoteEditorTracker::GetText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_field.data()))
        return line->text();
    if (auto* block = qobject_cast<QPlainTextEdit*>(m_field.data()))
        return block->toPlainText();
    // Before the field exists, callers get the text it would start with.
    return IsMultiline() ? ContentsToLines(m_original) : m_original;
}

void CHmNoteEditorTracker::SetText(const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_field.data()))
        line->setText(text);
    else if (auto* block = qobject_cast<QPlainTextEdit*>(m_field.data()))
        block->setPlainText(text);
}

QString CHmNoteEditorTracker::StoredText() const
{
    if (!IsMultiline())
        return GetText();
    // Lines that were not touched keep their codes exactly as they were.
    const QString text = GetText();
    // Converting back is not always exact: a raw line break in the stored contents would return as
    // \P. Comparing the visible lines first avoids rewriting a text nobody changed.
    if (text == ContentsToLines(m_original))
        return m_original;
    return LinesToContents(text);
}

bool CHmNoteEditorTracker::Apply()
{
    // Unchanged text returns before the entity is opened for write.
    if (!IsEditable() || !IsModified())
        return false;
    OdDbObjectPtr object;
    if (m_id.isNull() || m_id.openObject(object, OdDb::kForWrite) != eOk || object.isNull())
        return false;
    const OdString stored(StoredText());
    if (auto* text = OdDbText::cast(object).get())
        text->setTextString(stored);
    else if (auto* mtext = OdDbMText::cast(object).get())
        mtext->setContents(stored);
    else
        return false;
    // Done with it: the drawing and its views hear of the change now, even
    // while another holder (the properties of the selected text) keeps the
    // text open.
    object->downgradeOpen();
    // Later comparisons are then made against what was just written.
    m_original = StoredText();
    return true;
}

bool CHmNoteEditorTracker::Finish(bool& resultTaken, OdResBufPtr& result, const OdResBufPtr& answer)
{
    result = answer;
    resultTaken = true;
    // Returned on by eventFilter, so the event that ended the edit goes no further.
    return true;
}

bool CHmNoteEditorTracker::eventFilter(QObject* watched, QEvent* event, bool& resultTaken, OdResBufPtr& result)
{
    // Once a result is taken, later events pass through untouched.
    if (resultTaken || !m_field)
        return false;
    QWidget* field = m_field.data();
    // The multiline field has child widgets such as its viewport, so the parents of the watched
    // object are searched too.
    auto insideField = [field](QObject* object) {
        for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget())
            if (widget == field)
                return true;
        return false;
    };
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The function keys toggle drawing aids, whose switching would end
        // the edit: while the text is edited they are the field's and do
        // nothing, and the text stays as typed.
        if (!insideField(watched) || !IsFunctionKey(*static_cast<QKeyEvent*>(event)))
            return false;
        // Accepting the override makes Qt deliver the key as an ordinary press instead of a
        // shortcut; the KeyPress case below then swallows it.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        if (!insideField(watched))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsFunctionKey(*key))
            return true;
        if (key->key() == Qt::Key_Escape)
            return Finish(resultTaken, result, OdResBuf::newRb(OdResBuf::kRtCancel));
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // In multiline text a plain Enter is left to the field as a line break, and Ctrl+Enter
        // ends the edit.
        if (enter && (!IsMultiline() || (key->modifiers() & Qt::ControlModifier))) {
            Apply();
            return Finish(resultTaken, result, OdResBuf::newRb(kEditEnded));
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched != m_host.data() || mouse->button() != Qt::LeftButton)
            return false;
        // The field's geometry is in host coordinates, as is the position of an event watched on
        // the host, so the two compare directly. A press over the field does not end the edit.
        if (field->geometry().contains(mouse->position().toPoint()))
            return false;
        // The result is ignored because the click ends the edit even when nothing was written. The
        // clicked point goes back in world coordinates, or as a default point without a view.
        Apply();
        const OdGePoint3d point = m_view ? m_view->DeviceToWorld(mouse->position()) : OdGePoint3d();
        return Finish(resultTaken, result, OdResBuf::newRb(OdResBuf::kRtPoint3d, point));
    }
    default:
        return false;
    }
}
