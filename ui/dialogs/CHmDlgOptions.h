#pragma once

// "Options": the current profile's Display preferences that the command
// window and the document windows use. OK applies what changed through the
// page's own setters, which bring the windows in line at once.

#include <QDialog>

class CHmPreferencesDisplay;
class QCheckBox;
class QFontComboBox;
class QPushButton;
class QSpinBox;

class CHmDlgOptions : public QDialog
{
    Q_OBJECT

public:
    CHmDlgOptions(CHmPreferencesDisplay* display, QWidget* parent);

    QFontComboBox* FontBox() const { return m_font; }
    QSpinBox* FontSizeBox() const { return m_fontSize; }
    QCheckBox* LayoutTabsBox() const { return m_layoutTabs; }
    QCheckBox* ScrollBarsBox() const { return m_scrollBars; }
    // Colours as red in bits 0-7, green 8-15, blue 16-23.
    int32_t BackgroundColour() const { return m_background; }
    int32_t TextColour() const { return m_text; }
    void SetBackgroundColour(int32_t colour);
    void SetTextColour(int32_t colour);

    // Gives the page what the dialog shows.
    void Apply();
    // OK: applies, then closes.
    void accept() override;

private:
    void ShowColour(QPushButton* button, int32_t colour);
    void ChooseColour(bool background);

    CHmPreferencesDisplay* m_display;
    QFontComboBox* m_font = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    QPushButton* m_textButton = nullptr;
    QCheckBox* m_layoutTabs = nullptr;
    QCheckBox* m_scrollBars = nullptr;
    int32_t m_background = 0;
    int32_t m_text = 0;
};
