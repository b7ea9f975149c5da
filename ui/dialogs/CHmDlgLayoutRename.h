#pragma once

// "Rename Sheet": a new name for one sheet of one drawing. OK checks the name
// (not empty, at most 255 characters, none of the characters a layout name
// cannot hold, not another sheet's) and renames the sheet as one undo step,
// first dropping its print configuration when "Copy active print
// configuration" is not ticked. A refused name is reported and the dialog
// stays open with the text as typed.

#include "drawing/OdDbObjectId.h"

#include <QDialog>

class CHmDocument;
class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

class CHmDlgLayoutRename : public QDialog
{
    Q_OBJECT

public:
    CHmDlgLayoutRename(CHmDocument* document, const OdDbObjectId& layoutId, QWidget* parent);

    void SetName(const QString& name);
    QString GetName() const;
    // The text of the last refusal shown; empty when none.
    QString GetLastMessage() const { return m_lastMessage; }
    QCheckBox* CopyPrintConfiguration() const { return cbCopyActivePrintCfg; }

    // The refusal of a name typed for the layout called oldName; empty when
    // the name may be given. Leading blanks are not part of the name.
    static QString CheckName(const QString& typed, const QString& oldName, bool takenByAnother);

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void SetupUi();
    void RetranslateUi();
    void Refuse(const QString& text);

    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* layoutName = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QCheckBox* cbCopyActivePrintCfg = nullptr;
    CHmDocument* m_document;
    OdDbObjectId m_layoutId;
    QString m_oldName;
    QString m_lastMessage;
};
