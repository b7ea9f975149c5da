#pragma once

// "Options": the current profile's Display preferences that the command
// window and the document windows use, and the pages of the program's
// settings kept as variables: Files, Open and Save, Drafting, Selection and
// User Preferences. OK applies what changed, the Display page through the
// page's own setters, which bring the windows in line at once, the variables
// through their own set paths (of the given drawing, for those it keeps).

#include <QDialog>

#include <vector>

class CHmPreferencesDisplay;
class OdDbDatabase;
class QWidget;
class QCheckBox;
class QFontComboBox;
class QPushButton;
class QSpinBox;

class CHmDlgOptions : public QDialog
{
    Q_OBJECT

public:
    // Without a drawing the variable pages are left out.
    CHmDlgOptions(CHmPreferencesDisplay* display, QWidget* parent, OdDbDatabase* drawing = nullptr);

    QFontComboBox* FontBox() const { return m_font; }
    QSpinBox* FontSizeBox() const { return m_fontSize; }
    QCheckBox* LayoutTabsBox() const { return m_layoutTabs; }
    QCheckBox* ScrollBarsBox() const { return m_scrollBars; }
    // Colours as red in bits 0-7, green 8-15, blue 16-23.
    int32_t BackgroundColour() const { return m_background; }
    int32_t TextColour() const { return m_text; }
    void SetBackgroundColour(int32_t colour);
    void SetTextColour(int32_t colour);

    // Gives the page and the variables what the dialog shows; false (told
    // in a message) when a variable refuses its value, which it then keeps.
    bool Apply();
    // OK: applies, then closes.
    void accept() override;

private:
    // One variable shown on a page: a check box (its value set when on and
    // clear when off), a number box or a text field.
    struct VariableField
    {
        const char16_t* name;
        QWidget* editor;
        int on = 1;
        int off = 0;
    };
    void AddVariablePages(class QTabWidget* pages);
    QWidget* VariablePage(class QTabWidget* pages, const QString& title, const QString& group);
    void AddCheck(QWidget* page, const char16_t* name, const QString& text, int on = 1, int off = 0);
    void AddNumber(QWidget* page, const char16_t* name, const QString& text, int least, int most);
    void AddText(QWidget* page, const char16_t* name, const QString& text);
    bool ApplyVariables();

    void ShowColour(QPushButton* button, int32_t colour);
    void ChooseColour(bool background);

    CHmPreferencesDisplay* m_display;
    OdDbDatabase* m_drawing;
    std::vector<VariableField> m_variables;
    QFontComboBox* m_font = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    QPushButton* m_textButton = nullptr;
    QCheckBox* m_layoutTabs = nullptr;
    QCheckBox* m_scrollBars = nullptr;
    int32_t m_background = 0;
    int32_t m_text = 0;
};
