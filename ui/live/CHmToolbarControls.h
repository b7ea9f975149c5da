#pragma once

// The program's own controls that a tool bar shows for some definitions in
// place of a plain button: undo and redo, the steps of an in-place
// reference edit, and the action-macro recorder. Each is a button that runs
// its definition when clicked, as a plain button does, but is usable only
// while its rule allows: undo and redo while the active drawing has a step
// to take, the reference edit's steps as REFEDITNAME tells an edit runs or
// not, the recorder's as it records or not. Like the tool bars' combo boxes
// they follow the active drawing by themselves and are off while no drawing
// is open and (SetDisabledOnCommand) while a command runs.

#include "ui/controls/CHmQtComboBoxes.h"

#include <QString>
#include <QWidget>

#include <memory>

class CHmDocument;
class CHmUIToolbarItemImpl;
class QToolButton;

class CHmToolbarControl : public QWidget, public CHmUIControl
{
    Q_OBJECT

public:
    CHmToolbarControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text, bool markedDisabled,
                      bool large, QWidget* parent);

    // The button takes the state its rule gives now; the control itself is
    // enabled by the controls' watcher as the drawing and its commands allow.
    void Refresh() override;
    QWidget* GetWidget() override { return this; }

protected:
    virtual bool IsUsable(CHmDocument* document) const = 0;

private:
    QToolButton* m_button;
    bool m_markedDisabled;
};

class CHmUndoRedoControl : public CHmToolbarControl
{
    Q_OBJECT

public:
    CHmUndoRedoControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text, bool markedDisabled,
                       bool large, bool redo, QWidget* parent);

protected:
    bool IsUsable(CHmDocument* document) const override;

private:
    bool m_redo;
};

// Reference editing: 0 edit, 1 add, 2 remove, 3 base point, 4 save, 5 close.
class CHmComponentControl : public CHmToolbarControl
{
    Q_OBJECT

public:
    CHmComponentControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text, bool markedDisabled,
                        bool large, int action, QWidget* parent);

protected:
    bool IsUsable(CHmDocument* document) const override;

private:
    int m_action;
};

// Action macros: 0 record, 1 stop, 2 run, 3 editor, 4 delete.
class CHmComponentMacroControl : public CHmToolbarControl
{
    Q_OBJECT

public:
    CHmComponentMacroControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                             bool markedDisabled, bool large, int action, QWidget* parent);

protected:
    bool IsUsable(CHmDocument* document) const override;

private:
    int m_action;
};

// The control of a tool-bar button whose definition's id names one (letter
// case aside), made for the tool bar given as parent; null for any other id.
CHmToolbarControl* HmCreateControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                                   bool markedDisabled, bool large, QWidget* parent);

// Whether the rule of the reference edit lets an entry of that definition
// run now in the document: "ID_EDITCOMPONENT" while no edit runs, the
// edit's other steps while one does ("ID_EDITBASEPOINT" only when it edits
// no external reference); every other id is let through.
bool HmRefEditAllows(const QString& id, CHmDocument* document);
