#pragma once

// A dialog of a dialog-language file as Qt widgets: one widget per tile, the
// keyed tiles reachable by key for their values, lists, images and actions.

#include "CHmDclReader.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QLabel;
struct CHmDclSlide;

// What an action is told: the tile, its value, why it ran (1 picked, 2 an
// edit box was left, 3 a slider is being dragged, 4 a double click) and the
// tile's client data.
struct CHmDclEvent
{
    int dialog = 0;
    QString key;
    QString value;
    QString data;
    int reason = 1;
    int x = 0;
    int y = 0;
};

typedef std::function<void(const CHmDclEvent&)> CHmDclCallback;

class CHmDclDialog : public QDialog
{
    Q_OBJECT
public:
    // `textActions` runs the action texts written in the file (LISP); null
    // leaves them unrun.
    CHmDclDialog(const CHmDclTile& tile, int handle, std::function<void(const QString&, const CHmDclEvent&)> textActions,
                 QWidget* parent = nullptr);
    ~CHmDclDialog() override;

    int Handle() const { return m_handle; }
    bool HasTile(const QString& key) const { return m_tiles.contains(key); }
    bool GetTile(const QString& key, QString& value) const;
    bool SetTile(const QString& key, const QString& value);
    bool GetAttr(const QString& key, const QString& attribute, QString& value) const;
    bool ModeTile(const QString& key, int mode);
    bool Dimensions(const QString& key, int& width, int& height) const;
    bool SetAction(const QString& key, CHmDclCallback action);
    void SetDefaultAction(CHmDclCallback action) { m_defaultAction = std::move(action); }
    bool SetClientData(const QString& key, const QString& data);
    bool ListItem(const QString& key, int index, QString& item) const;

    // Lists: operation 1 changes the item at index, 2 appends, 3 starts anew.
    bool StartList(const QString& key, int operation, int index);
    void AddList(const QString& item);
    void EndList();
    bool StartImage(const QString& key);
    void FillImage(int x, int y, int width, int height, int colour);
    void VectorImage(int x1, int y1, int x2, int y2, int colour);
    // Draws a slide into the area of the image being filled.
    void SlideImage(int x, int y, int width, int height, const CHmDclSlide& slide);
    void EndImage();

    // The tile whose action runs at the moment: its key and attributes.
    bool ActingKey(QString& key) const;
    bool ActingAttr(const QString& attribute, QString& value) const;

    // Ends the modal run with the status (done_dialog); a dialog ended
    // before its run starts does not show at all.
    void Finish(int status);
    bool Finished() const { return m_finished; }
    int Status() const { return m_status; }

    void reject() override;

private:
    struct Tile;
    // `parent` is the tile's cluster, whose children_ attributes it takes.
    QWidget* Build(const CHmDclTile& tile, QBoxLayout* into, Tile* group, const CHmDclTile* parent);
    void Place(const CHmDclTile& tile, const CHmDclTile* parent, Tile& entry, QWidget* widget, QBoxLayout* into);
    // Ends the dialog as its default button would (allow_accept).
    void PressDefault();
    void Fire(Tile& tile, int reason);
    Tile* Find(const QString& key);
    const Tile* Find(const QString& key) const;
    void ShowList(Tile& tile);
    void ShowImage(Tile& tile);

    int m_handle;
    std::function<void(const QString&, const CHmDclEvent&)> m_textActions;
    CHmDclCallback m_defaultAction;
    QHash<QString, Tile*> m_tiles;
    std::vector<std::unique_ptr<Tile>> m_store;
    Tile* m_cancelTile = nullptr;
    // The list or image being filled.
    Tile* m_listTile = nullptr;
    int m_listOperation = 3;
    int m_listIndex = 0;
    QStringList m_newList;
    Tile* m_imageTile = nullptr;
    const Tile* m_acting = nullptr;
    bool m_finished = false;
    QPoint m_clickAt;
    int m_status = 0;
};
