/*
 * Makes dialogs from loaded dialog files and drives them by integer handles, answering kOk or
 * kError. Control runs from LoadDialog through NewDialog, then tile, list and image calls fill the
 * window, and StartDialog runs it and hands back its status. List and image drawing calls carry no
 * handle: they go to the window remembered in m_list or m_image from the start call until the end
 * call clears it. The handle map, the creation order and the owners describe the same dialogs, so
 * StartDialog and CloseDialogsOf remove a handle from all three.
 */
#include "CHmDclEngine.h"

#include "CHmDclSlide.h"

#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The engine's answer for work on a dialog that may not exist.
template <class Work> int Answer(CHmDclDialog* window, Work work)
{
    // The && keeps the work from running without a window. A missing dialog and work that answers
    // false both come back as kError, so a caller cannot tell them apart.
    return window && work(*window) ? CHmDclEngine::kOk : CHmDclEngine::kError;
}

} // namespace

CHmDclEngine& CHmDclEngine::Instance()
{
    // Built on the first call and shared by all callers, so handles and the open list or image are
    // common to the whole program.
    static CHmDclEngine engine;
    return engine;
}

int CHmDclEngine::LoadDialog(const QString& path, int& file, CHmDclError* error)
{
    // Reading goes into a fresh object, so a file that fails leaves m_files, the handle counter
    // and the caller's file number untouched.
    auto loaded = std::make_shared<CHmDclFile>();
    CHmDclError failure;
    if (!HmDcl::ReadFile(path, *loaded, failure)) {
        if (error)
            *error = failure;
        return kError;
    }
    file = m_nextFile++;
    m_files.insert(file, loaded);
    return kOk;
}

int CHmDclEngine::UnloadDialog(int file)
{
    // Unloading the same handle twice gives kError the second time. Dialogs already made from the
    // file keep their handles.
    return m_files.remove(file) ? kOk : kError;
}

int CHmDclEngine::NewDialog(const QString& name, int file, CHmDclCallback defaultAction,
                            std::function<void(const QString&, const CHmDclEvent&)> textActions, int& dialog,
                            const QPoint* at, const void* owner)
{
    const auto loaded = m_files.value(file);
    if (!loaded)
        return kError;
    // A definition can be found by name and still not be a dialog; the type check refuses it
    // before a handle is used up.
    const auto found = loaded->definitions.constFind(name);
    if (found == loaded->definitions.constEnd() || found->type != QLatin1String("dialog"))
        return kError;
    const int handle = m_nextDialog++;
    auto* window = new CHmDclDialog(*found, handle, std::move(textActions), OwnerWindow());
    // StartDialog reads the status after the run and deletes the window itself. If closing deleted
    // it, the guarded pointer there would be null and the status would read 0.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetDefaultAction(std::move(defaultAction));
    // Both coordinates must be zero or more: (0, 0) moves the window, while (-1, -1) or (-1, 40)
    // leaves the placing to Qt.
    if (at && at->x() >= 0 && at->y() >= 0)
        window->move(*at);
    m_dialogs.insert(handle, window);
    m_order << handle;
    // A dialog without an owner gets no entry, so CloseDialogsOf does not reach it.
    if (owner)
        m_owners.insert(handle, owner);
    dialog = handle;
    return kOk;
}

// The window a new dialog stands over. A dialog whose run has just ended can
// still be the active window: it is deleted soon after, and would take a
// child dialog (the next one a loop shows again) with it.
QWidget* CHmDclEngine::OwnerWindow()
{
    QWidget* owner = QApplication::activeWindow();
    // Climbs from window to parent window past hidden ones and finished dialogs. If none is left
    // the result is null and the new dialog has no parent.
    while (owner) {
        const auto* dialog = qobject_cast<CHmDclDialog*>(owner);
        if (owner->isVisible() && !(dialog && dialog->Finished()))
            break;
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    }
    return owner;
}

CHmDclDialog* CHmDclEngine::Dialog(int dialog) const
{
    return m_dialogs.value(dialog);
}

int CHmDclEngine::CurrentDialog() const
{
    // Handles are appended as dialogs are made, so walking backwards finds the newest one that
    // still has a window; 0 means there is none.
    for (int i = m_order.size() - 1; i >= 0; --i) {
        if (Dialog(m_order[i]))
            return m_order[i];
    }
    return 0;
}

bool CHmDclEngine::CanShow() const
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* main = frame ? frame->GetWidget() : nullptr;
    if (!main)
        return true;
    // Without a screen windows still count as shown, but nobody sees them.
    const QString platform = QGuiApplication::platformName();
    const bool screen = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    return screen && main->isVisible();
}

int CHmDclEngine::StartDialog(int dialog, int& status)
{
    // The run spins its own event loop, in which the window may be deleted. The guarded pointer
    // then turns null instead of dangling, and the status falls back to 0.
    QPointer<CHmDclDialog> window = Dialog(dialog);
    if (!window)
        return kError;
    // A dialog its actions ended before the run needs nobody to answer it.
    const bool shown = window->Finished() || CanShow();
    // Finishing with 0 makes the test below skip the run, which would otherwise wait for an answer
    // nobody can give. The call then returns kError, yet the handle is used up all the same.
    if (!shown)
        window->Finish(0);
    if (!window->Finished()) {
        window->setModal(true);
        window->exec();
    }
    status = window ? window->Status() : 0;
    // A dialog is run once; its handle ends with the run.
    m_dialogs.remove(dialog);
    m_order.removeAll(dialog);
    m_owners.remove(dialog);
    // Deletion waits for the event loop, so calls of the window still on the stack can return
    // first.
    if (window)
        window->deleteLater();
    return shown ? kOk : kError;
}

int CHmDclEngine::DoneDialog(int dialog, int status, QPoint* at)
{
    CHmDclDialog* window = Dialog(dialog);
    if (!window)
        return kError;
    // Taken before the dialog ends; a caller can pass it to NewDialog to open the next dialog at
    // the same place.
    if (at)
        *at = window->pos();
    window->Finish(status);
    return kOk;
}

int CHmDclEngine::TermDialog()
{
    // Newest first, so nested dialogs end from the inside out. Handles stay in place here, as each
    // StartDialog removes its own.
    for (int i = m_order.size() - 1; i >= 0; --i) {
        if (CHmDclDialog* window = Dialog(m_order[i]))
            window->Finish(0);
    }
    return kOk;
}

int CHmDclEngine::StartList(int dialog, const QString& key, int operation, int index)
{
    CHmDclDialog* window = Dialog(dialog);
    if (!window || !window->StartList(key, operation, index))
        return kError;
    // Set only once the window accepts the key; a refused start leaves the earlier target in
    // place.
    m_list = window;
    return kOk;
}

int CHmDclEngine::AddList(const QString& item)
{
    if (!m_list)
        return kError;
    m_list->AddList(item);
    return kOk;
}

int CHmDclEngine::EndList()
{
    if (!m_list)
        return kError;
    m_list->EndList();
    // From here AddList and EndList give kError until the next successful StartList.
    m_list = nullptr;
    return kOk;
}

int CHmDclEngine::GetListString(int dialog, const QString& key, int index, QString& item)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.ListItem(key, index, item); });
}

int CHmDclEngine::GetAttr(int dialog, const QString& key, const QString& attribute, QString& value)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.GetAttr(key, attribute, value); });
}

int CHmDclEngine::GetTile(int dialog, const QString& key, QString& value)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.GetTile(key, value); });
}

int CHmDclEngine::SetTile(int dialog, const QString& key, const QString& value)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.SetTile(key, value); });
}

int CHmDclEngine::ActionTile(int dialog, const QString& key, CHmDclCallback action)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.SetAction(key, std::move(action)); });
}

int CHmDclEngine::ModeTile(int dialog, const QString& key, int mode)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.ModeTile(key, mode); });
}

int CHmDclEngine::DimensionsTile(int dialog, const QString& key, int& width, int& height)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.Dimensions(key, width, height); });
}

int CHmDclEngine::StartImage(int dialog, const QString& key)
{
    CHmDclDialog* window = Dialog(dialog);
    if (!window || !window->StartImage(key))
        return kError;
    // Kept apart from m_list, so a list and an image can be open at the same time, even in
    // different dialogs.
    m_image = window;
    return kOk;
}

int CHmDclEngine::FillImage(int x, int y, int width, int height, int colour)
{
    if (!m_image)
        return kError;
    m_image->FillImage(x, y, width, height, colour);
    return kOk;
}

int CHmDclEngine::VectorImage(int x1, int y1, int x2, int y2, int colour)
{
    if (!m_image)
        return kError;
    m_image->VectorImage(x1, y1, x2, y2, colour);
    return kOk;
}

int CHmDclEngine::SlideImage(int x, int y, int width, int height, const QString& name, QString* error)
{
    if (!m_image) {
        if (error)
            *error = QCoreApplication::translate("CHmDclSlide", "No image is being filled: start_image comes first.");
        return kError;
    }
    const QString path = HmDcl::FindSlide(name);
    CHmDclSlide slide;
    QString failure;
    if (path.isEmpty())
        failure = QCoreApplication::translate("CHmDclSlide", "Slide \"%1\" not found.").arg(name);
    else if (!HmDcl::ReadSlide(path, slide, failure))
        failure = failure + QLatin1Char('.');
    // An empty failure text is the sign of success. A failed read always has at least the full
    // stop added above, so it cannot pass for one even if the reader gave no reason.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return kError;
    }
    m_image->SlideImage(x, y, width, height, slide);
    return kOk;
}

int CHmDclEngine::EndImage()
{
    if (!m_image)
        return kError;
    m_image->EndImage();
    m_image = nullptr;
    return kOk;
}

int CHmDclEngine::ClientDataTile(int dialog, const QString& key, const QString& data)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.SetClientData(key, data); });
}

int CHmDclEngine::GetTileKey(int dialog, QString& key)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.ActingKey(key); });
}

int CHmDclEngine::GetAttrString(int dialog, const QString& attribute, QString& value)
{
    return Answer(Dialog(dialog), [&](CHmDclDialog& window) { return window.ActingAttr(attribute, value); });
}

void CHmDclEngine::CloseDialogsOf(const void* owner)
{
    // keys() returns a separate list, so removing entries from m_owners inside the loop does not
    // disturb the walk.
    for (int dialog : m_owners.keys(owner)) {
        CHmDclDialog* window = Dialog(dialog);
        if (window) {
            window->Finish(0);
            // With its handle gone, a dialog that was never run can no longer reach the deletion
            // in StartDialog, so it is asked for here. If a run also asks for it, the second
            // deleteLater has no further effect.
            if (!window->isVisible())
                window->deleteLater();
        }
        // A run still under way ends with Finish and finds its handle gone.
        m_dialogs.remove(dialog);
        m_order.removeAll(dialog);
        m_owners.remove(dialog);
    }
}
