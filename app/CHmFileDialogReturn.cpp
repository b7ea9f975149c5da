#include "app/CHmFileDialogReturn.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TypedNameOnReturn : public QObject
{
public:
    TypedNameOnReturn(QLineEdit* field, QAbstractItemView* list) : QObject(list), m_field(field), m_list(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !m_list->isVisible()
            || m_list->selectionModel()->hasSelection())
            return false;
        // The list goes, and the key goes on to the field and from there to
        // the dialog's default button, as if the list had not shown.
        m_list->hide();
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       ushort(key->count()));
        QCoreApplication::sendEvent(m_field, &copy);
        return true;
    }

private:
    QLineEdit* m_field;
    QAbstractItemView* m_list;
};

} // namespace

void HmTakeTypedNameOnReturn(QFileDialog& dialog)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QCompleter* completer = field ? field->completer() : nullptr;
    if (!completer)
        return;
    // Asking for the list makes it, with the completer's own filter on it;
    // a filter installed later is asked first.
    QAbstractItemView* list = completer->popup();
    list->installEventFilter(new TypedNameOnReturn(field, list));
}
