/*
 * Asks for a new sheet name, checks it and renames the layout in its drawing. OK strips leading
 * blanks, looks the name up, lets CheckName judge it and renames only if it differs from the old
 * one. Each refusal goes through Refuse and leaves the dialog open for another try. The document
 * and layout id are kept from the constructor, and the drawing is fetched again on OK.
 */
#include "ui/dialogs/CHmDlgLayoutRename.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdError.h"
#include "ui/dialogs/HmPrintConfiguration.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

constexpr int kLongestName = 255;

// Removes only space characters at the front; tabs and trailing blanks stay.
QString WithoutLeadingBlanks(QString text)
{
    int blanks = 0;
    while (blanks < text.size() && text[blanks] == QLatin1Char(' '))
        ++blanks;
    return text.mid(blanks);
}

} // namespace

CHmDlgLayoutRename::CHmDlgLayoutRename(CHmDocument* document, const OdDbObjectId& layoutId, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_document(document), m_layoutId(layoutId)
{
    SetupUi();
    m_oldName = HmSheetControl::LayoutName(layoutId);
    SetName(m_oldName);
    // The choice is offered only where print configurations replace page setups and this sheet has
    // a named one. Hiding the box also matters later: OK ignores the state of a hidden box.
    if (!HmPrintConfiguration::ReplacesPageSetups() || HmPrintConfiguration::Name(layoutId).isEmpty())
        cbCopyActivePrintCfg->hide();
    setAttribute(Qt::WA_QuitOnClose, false);
}

void CHmDlgLayoutRename::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHmDlgLayoutRename"));
    resize(510, 75);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setModal(true);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0, 1, 1);
    layoutName = new QLineEdit(this);
    layoutName->setObjectName(QStringLiteral("layoutName"));
    gridLayout->addWidget(layoutName, 0, 1, 1, 1);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Vertical);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 0, 2, 2, 1);
    cbCopyActivePrintCfg = new QCheckBox(this);
    cbCopyActivePrintCfg->setObjectName(QStringLiteral("cbCopyActivePrintCfg"));
    cbCopyActivePrintCfg->setChecked(true);
    gridLayout->addWidget(cbCopyActivePrintCfg, 1, 0, 1, 2);
    RetranslateUi();
    // Finds the on_buttonBox_ slots by the object name "buttonBox", so it has to run after the
    // widgets are created and named.
    QMetaObject::connectSlotsByName(this);
}

void CHmDlgLayoutRename::RetranslateUi()
{
    setWindowTitle(tr("Rename Sheet"));
    label->setText(tr("Name:"));
    cbCopyActivePrintCfg->setText(tr("Copy active print configuration"));
}

void CHmDlgLayoutRename::SetName(const QString& name)
{
    layoutName->setText(name);
}

QString CHmDlgLayoutRename::GetName() const
{
    return layoutName->text();
}

QString CHmDlgLayoutRename::CheckName(const QString& typed, const QString& oldName, bool takenByAnother)
{
    // Stripped here as well, so the result is the same for callers that pass the text as typed; a
    // name of blanks alone counts as empty.
    const QString name = WithoutLeadingBlanks(typed);
    if (name.isEmpty() || name.size() > kLongestName)
        return tr("Invalid name.");
    static const QString forbidden = QStringLiteral("<>/\\\":;?*|,=`");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return tr("The following characters are not valid in Sheet names: <>/\\\":;?*|,=`");
    // The caller looks up whether the name is taken; this only decides what follows from it. The
    // sheet's own unchanged name passes in any case.
    if (takenByAnother && name != oldName)
        return tr("Name already exists.");
    return QString();
}

void CHmDlgLayoutRename::Refuse(const QString& text)
{
    // The text is stored before exec(), which blocks until the box is dismissed, so it can already
    // be read while the box is open.
    m_lastMessage = text;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

void CHmDlgLayoutRename::on_buttonBox_accepted()
{
    OdDbDatabase* db = HmSheetControl::DatabaseOf(m_document);
    // The sheet or its drawing may have gone since the dialog was opened; there is then nothing to
    // rename.
    if (!db || HmSheetControl::LayoutName(m_layoutId).isEmpty()) {
        Refuse(tr("Invalid name."));
        return;
    }
    const QString name = WithoutLeadingBlanks(GetName());
    // An empty name is not looked up; CheckName refuses it below.
    const OdDbObjectId found = name.isEmpty() ? OdDbObjectId() : db->findLayoutNamed(OdString(name));
    // A lookup that finds this very sheet is no conflict; only another layout's id counts as
    // taken.
    const QString refusal = CheckName(name, m_oldName, !found.isNull() && found != m_layoutId);
    if (!refusal.isEmpty()) {
        Refuse(refusal);
        return;
    }
    // With the name unchanged OK just closes: no undo step is started and the print configuration
    // is not touched.
    if (name != m_oldName) {
        try {
            // One undo step of its own: the configuration first, while the
            // sheet still answers to its old name, then the name.
            db->startUndoRecord();
            const QCheckBox* copy = CopyPrintConfiguration();
            // The box starts ticked, so the configuration is cleared only if the user unticked it.
            // isHidden() tells whether the box itself was hidden, as the constructor does where
            // there is nothing to choose.
            if (!copy->isChecked() && !copy->isHidden())
                HmPrintConfiguration::Clear(m_layoutId);
            odDbLayoutManager()->renameLayout(db, OdString(m_oldName), OdString(name));
            // Starts a fresh record so that later changes do not join the rename's undo step.
            db->startUndoRecord();
        } catch (const OdError& error) {
            // A failed rename is reported in the error's own words, and the return keeps the
            // dialog open.
            Refuse(error.description().qString());
            return;
        }
    }
    accept();
}

void CHmDlgLayoutRename::on_buttonBox_rejected()
{
    reject();
}
