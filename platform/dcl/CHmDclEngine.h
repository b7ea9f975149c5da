#pragma once

// The dialog-language engine of the process: the loaded files and the open
// dialogs by handle, and the list and image being filled. LISP programs and
// add-on modules reach it alike; every operation answers 5100 on success and
// -5001 on failure, so a bad handle or key is refused, never followed.

#include "CHmDclDialog.h"
#include "CHmDclReader.h"

#include <QMap>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class CHmDclEngine
{
public:
    enum { kOk = 5100, kError = -5001 };

    static CHmDclEngine& Instance();

    // `error` receives the file, line and cause when the file cannot be read.
    int LoadDialog(const QString& path, int& file, CHmDclError* error = nullptr);
    int UnloadDialog(int file);
    // `textActions` runs the action texts written in the file; `at` places
    // the dialog (null: centred on its parent); `owner` is whoever's actions
    // the dialog calls (see CloseDialogsOf).
    int NewDialog(const QString& name, int file, CHmDclCallback defaultAction,
                  std::function<void(const QString&, const CHmDclEvent&)> textActions, int& dialog,
                  const QPoint* at = nullptr, const void* owner = nullptr);
    // Ends and forgets the dialogs an owner opened, before the owner goes
    // away, so that none of them can call into it later.
    void CloseDialogsOf(const void* owner);
    // Whether a modal run can be answered: not while the program's main
    // window exists but is not shown or the program runs without a screen,
    // where a dialog would wait for ever.
    bool CanShow() const;
    // The modal run; status is what ended it (1 OK, 0 Cancel, or done_dialog's).
    // Where no dialog can be shown, the dialog ends unshown with 0 and the
    // answer is an error.
    int StartDialog(int dialog, int& status);
    int DoneDialog(int dialog, int status, QPoint* at = nullptr);
    // Ends every dialog that is open or running.
    int TermDialog();

    int StartList(int dialog, const QString& key, int operation, int index);
    int AddList(const QString& item);
    int EndList();
    int GetListString(int dialog, const QString& key, int index, QString& item);
    int GetAttr(int dialog, const QString& key, const QString& attribute, QString& value);
    int GetTile(int dialog, const QString& key, QString& value);
    int SetTile(int dialog, const QString& key, const QString& value);
    int ActionTile(int dialog, const QString& key, CHmDclCallback action);
    int ModeTile(int dialog, const QString& key, int mode);
    int DimensionsTile(int dialog, const QString& key, int& width, int& height);
    int StartImage(int dialog, const QString& key);
    int FillImage(int x, int y, int width, int height, int colour);
    int VectorImage(int x1, int y1, int x2, int y2, int colour);
    // Draws the slide file `name` (".sld" may be left out) into the image
    // being filled; `error` says why a slide cannot be drawn.
    int SlideImage(int x, int y, int width, int height, const QString& name, QString* error = nullptr);
    int EndImage();
    int ClientDataTile(int dialog, const QString& key, const QString& data);
    // The key and the attributes of the tile whose action runs in the dialog;
    // an error outside an action.
    int GetTileKey(int dialog, QString& key);
    int GetAttrString(int dialog, const QString& attribute, QString& value);

    // The newest dialog not yet run to its end, 0 when there is none: the one
    // LISP functions act on.
    int CurrentDialog() const;
    bool IsLoaded(int file) const { return m_files.contains(file); }

private:
    static QWidget* OwnerWindow();
    CHmDclEngine() = default;
    CHmDclDialog* Dialog(int dialog) const;

    QMap<int, std::shared_ptr<CHmDclFile>> m_files;
    QMap<int, QPointer<CHmDclDialog>> m_dialogs;
    QList<int> m_order; // dialogs by age, newest last
    QMap<int, const void*> m_owners;
    int m_nextFile = 1;
    int m_nextDialog = 1;
    QPointer<CHmDclDialog> m_list;
    QPointer<CHmDclDialog> m_image;
};
