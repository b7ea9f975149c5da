#pragma once

// "Move/Copy": the sheets of one drawing in tab order and "(move to end)";
// OK asks the sheet-control command of that drawing to move the sheet before
// the chosen one, or with "Copy sheet" ticked to copy it there under the first
// free name "<name>(k)".

#include "drawing/OdDbObjectId.h"

#include <QDialog>

class CHmDocument;
class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QListWidget;

class CHmDlgLayoutMoveCopy : public QDialog
{
    Q_OBJECT

public:
    CHmDlgLayoutMoveCopy(CHmDocument* document, const OdDbObjectId& layoutId, QWidget* parent);

    QListWidget* List() const { return listWidget; }
    QCheckBox* CopyBox() const { return checkBox; }

    void MoveSheet();
    void CopySheet();

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void SetupUi();
    void RetranslateUi();
    // The position the chosen row stands for; the end entry gives endPosition.
    int Position(int endPosition) const;

    QGridLayout* gridLayout = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QLabel* label_2 = nullptr;
    QListWidget* listWidget = nullptr;
    QCheckBox* checkBox = nullptr;
    QLabel* label = nullptr;
    CHmDocument* m_document;
    QString m_layoutName;
};
