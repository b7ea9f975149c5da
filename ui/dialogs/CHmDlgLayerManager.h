#pragma once

// "Layer Manager": the drawing's layers in a list; for the one selected its
// name, colour and whether it is on, frozen or locked; new layers, and which
// layer is current. Nothing changes in the drawing while the dialog is open:
// the caller applies Layers() once OK is pressed. OK refuses a name that is
// empty, invalid or another layer's, and a current layer that is frozen;
// the dialog stays open with the reason.

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CHmDlgLayerManager : public QDialog
{
    Q_OBJECT

public:
    struct Layer
    {
        QString name;
        QString original; // the name in the drawing; empty for a new layer
        int colour = 7;   // 1 to 255
        bool on = true;
        bool frozen = false;
        bool locked = false;
    };

    CHmDlgLayerManager(const std::vector<Layer>& layers, const QString& current, QWidget* parent);

    const std::vector<Layer>& Layers() const { return m_layers; }
    QString Current() const;
    // The layer 0 and the layers of attached drawings keep their names.
    static bool KeepsItsName(const QString& original)
    {
        return original == QLatin1String("0") || original.contains(QLatin1Char('|'));
    }
    // The refusal for these layers with that one current, or empty.
    static QString Check(const std::vector<Layer>& layers, int current);
    // A name no layer of these has: "Layer1", "Layer2", ...
    static QString FreeName(const std::vector<Layer>& layers);
    QString Refusal() const { return m_refusal; }

public slots:
    void accept() override;
    void NewLayer();
    void MakeCurrent();

private:
    void Show(int row);
    void Store();

    std::vector<Layer> m_layers;
    int m_current = 0;
    int m_shown = -1;
    QListWidget* m_list = nullptr;
    QLabel* m_currentLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_colour = nullptr;
    QCheckBox* m_on = nullptr;
    QCheckBox* m_frozen = nullptr;
    QCheckBox* m_locked = nullptr;
    QLabel* m_message = nullptr;
    QString m_refusal;
};
