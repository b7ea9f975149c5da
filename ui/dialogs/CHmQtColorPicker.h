#pragma once

// "Select Color": the colour picker of the Properties tool bar's colour box
// and of modules, which open it through the add-on interface. The user picks a colour index (a swatch of the palette,
// ByLayer, ByBlock) or types it; with true colours offered, also red, green
// and blue ("255,128,0" or the "True Color..." button). Its answer is text,
// as the colour boxes of the program hold colours: "ByLayer", "ByBlock",
// "1" ... "255", or "r,g,b".

#include <QDialog>
#include <QRgb>

class QLabel;
class QLineEdit;

class CHmQtColorPicker : public QDialog
{
public:
    // What a colour text stands for.
    struct Choice
    {
        int index = 256;      // 0 by block, 256 by layer, 1-255, or the nearest index of a true colour
        bool trueColor = false;
        QRgb rgb = 0;         // the true colour
    };

    CHmQtColorPicker(bool offerTrueColor, QWidget* parent);

    // Shows the colour of the index (0-256) as chosen.
    void SetColorIndex(int index);
    // The chosen colour as text: "ByLayer", "ByBlock", "1".."255" or "r,g,b".
    QString Answer() const;

    QLineEdit* ColorEdit() const { return m_edit; }
    QLabel* MessageLabel() const { return m_message; }

    // Reads a colour text (any letter case, blanks around); false for a text
    // that names no colour, or a true colour where none is offered.
    static bool Parse(const QString& text, bool offerTrueColor, Choice& choice);
    // The text of a choice, as Answer gives it.
    static QString TextOf(const Choice& choice);

    void accept() override;

private:
    void ShowChoice(const QString& text);

    bool m_trueColor = false;
    QLineEdit* m_edit = nullptr;
    QLabel* m_swatch = nullptr;
    QLabel* m_message = nullptr;
};
