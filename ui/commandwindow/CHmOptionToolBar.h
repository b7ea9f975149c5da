#pragma once

// The command-options tool bar: the options (keywords) of the prompt the
// active document waits on, as buttons the user can click instead of typing
// the option; "No command options available" when the prompt has none.
//
// Standalone (the Display preference OptionsToolbarMode is 1) it is the
// content of a floating frame that shows only while a prompt has options,
// with the buttons in a column. In a palette shell (any other value) it
// stays in place with a fixed height and shows the buttons in a row or the
// placeholder text.
//
// The keyword actions come from the keyword builder that the user-interface
// manager installs; without one every prompt counts as having no options.

#include <QList>
#include <QPointer>
#include <QToolBar>

#include <functional>

class QAction;
class QDockWidget;
#include <QLabel>

class CHmOptionToolBar : public QToolBar
{
    Q_OBJECT

public:
    // Fills the list with one action per option of the active document's
    // current prompt, parented to the given object; false when it added none.
    typedef std::function<bool(QList<QAction*>& actions, QObject* parent)> KeywordBuilder;

    explicit CHmOptionToolBar(QWidget* parent = nullptr);

    static void SetKeywordBuilder(KeywordBuilder builder);

    // Attaches the tool bar to its palette shell; null leaves it standalone.
    void SetupUi(QDockWidget* shell);
    void ShowKeywords();
    bool IsStandalone() const { return m_standalone; }
    QLabel* GetPlaceholder() const { return m_placeholder; }

public slots:
    void OnTopLevelChanged(bool floating);
    void OnLocationChanged(Qt::DockWidgetArea area);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool BuildKeywords(QList<QAction*>& actions);
    QDockWidget* Shell() const;

    QPointer<QLabel> m_placeholder;
    const int m_barHeight = 30;
    const int m_margin = 10;
    bool m_standalone = true;
};
