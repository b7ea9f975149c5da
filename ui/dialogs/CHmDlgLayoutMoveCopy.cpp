/*
 * Lets the user pick a place among a drawing's sheets and turns it into a command. The list holds
 * the sheets in tab order and one end entry after them, and both MoveSheet and CopySheet rely on
 * that layout when they turn a row into a tab position through Position. The dialog changes no
 * layout itself: it passes names and the position to HmSheetControl::Send as text.
 */
#include "ui/dialogs/CHmDlgLayoutMoveCopy.h"

#include "drawing/OdDbDatabase.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

CHmDlgLayoutMoveCopy::CHmDlgLayoutMoveCopy(CHmDocument* document, const OdDbObjectId& layoutId, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_document(document)
{
    SetupUi();
    m_layoutName = HmSheetControl::LayoutName(layoutId);
    OdDbDatabase* db = HmSheetControl::DatabaseOf(document);
    // The model layout is left out, so row 0 is the first sheet and stands for position 1.
    for (const OdDbObjectId& id : HmSheetControl::LayoutsInTabOrder(db))
        if (!HmSheetControl::IsModelLayout(db, id))
            listWidget->addItem(HmSheetControl::LayoutName(id));
    // This must stay the last entry: Position recognises the end by the last row, and MoveSheet
    // takes count() - 1 as the number of sheets.
    listWidget->addItem(QCoreApplication::translate("CHmDlgLayoutMoveCopy", "(move to end)"));
    listWidget->setCurrentRow(0);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void CHmDlgLayoutMoveCopy::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHmDlgLayoutMoveCopyUI"));
    resize(357, 280);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Vertical);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 0, 1, 3, 1);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0, 1, 1);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    gridLayout->addWidget(listWidget, 2, 0, 1, 1);
    checkBox = new QCheckBox(this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    gridLayout->addWidget(checkBox, 3, 0, 1, 1);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 4, 0, 1, 1);
    RetranslateUi();
    // Connects the on_buttonBox_ slots by the object name "buttonBox", so the button box must
    // exist and carry that name before this call. Renaming either side silently breaks the
    // connection.
    QMetaObject::connectSlotsByName(this);
}

void CHmDlgLayoutMoveCopy::RetranslateUi()
{
    setWindowTitle(QCoreApplication::translate("CHmDlgLayoutMoveCopyUI", "Move/Copy"));
    label_2->setText(QCoreApplication::translate("CHmDlgLayoutMoveCopyUI", "Move or copy sheets before this sheet:"));
    checkBox->setText(QCoreApplication::translate("CHmDlgLayoutMoveCopyUI", "Copy sheet"));
    label->setText(QString());
}

int CHmDlgLayoutMoveCopy::Position(int endPosition) const
{
    // With sheets A, B and C, row 1 gives position 2 and row 3, the end entry, gives endPosition.
    // That is 3 for a move but 4 for a copy, which adds a sheet. No selection counts as the first
    // row.
    const int row = qMax(0, listWidget->currentRow());
    return row == listWidget->count() - 1 ? endPosition : row + 1;
}

void CHmDlgLayoutMoveCopy::MoveSheet()
{
    // The position is where the sheet ends up: before a sheet further along
    // the tabs, that is the place the chosen sheet has once this one has left
    // its own.
    int position = Position(listWidget->count() - 1);
    const int row = listWidget->currentRow();
    const auto own = listWidget->findItems(m_layoutName, Qt::MatchExactly);
    // Moving A before C in A, B, C: the chosen row is 2 and A's own row 0 lies before it, so the
    // position is 2 and the order becomes B, A, C. Moving C before A keeps position 1, as nothing
    // ahead of the target leaves.
    if (row < listWidget->count() - 1 && !own.isEmpty() && listWidget->row(own.front()) < row)
        position = row;
    HmSheetControl::Send(m_document, QStringLiteral("_TABORDER"), {m_layoutName, QString::number(position)});
}

void CHmDlgLayoutMoveCopy::CopySheet()
{
    OdDbDatabase* db = HmSheetControl::DatabaseOf(m_document);
    if (!db)
        return;
    QString copyName;
    // Tries "Plan(1)", "Plan(2)" and so on until the drawing has no layout of that name.
    for (int k = 1;; ++k) {
        copyName = m_layoutName + QStringLiteral("(%1)").arg(k);
        if (db->findLayoutNamed(OdString(copyName)).isNull())
            break;
    }
    HmSheetControl::Send(m_document, QStringLiteral("_COPY"),
                         {m_layoutName, copyName, QString::number(Position(listWidget->count()))});
}

void CHmDlgLayoutMoveCopy::on_buttonBox_accepted()
{
    // The command is sent first and the dialog then closes, whichever branch ran.
    if (checkBox->isChecked())
        CopySheet();
    else
        MoveSheet();
    accept();
}

void CHmDlgLayoutMoveCopy::on_buttonBox_rejected()
{
    reject();
}
