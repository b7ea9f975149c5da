/*
 * Asks for a record's new name and keeps the dialog open while Refusal returns a reason. NewName
 * trims the field, so the text that is checked is the text the caller receives.
 */
#include "ui/dialogs/CHmDlgRenameRecord.h"

#include <QLineEdit>
#include <QRegularExpression>

CHmDlgRenameRecord::CHmDlgRenameRecord(const QString& oldName, const QStringList& names, QWidget* parent)
    : CHmDlgStdForm(tr("Rename"), parent)
{
    setObjectName(QStringLiteral("CHmDlgRenameRecord"));
    AddNote(tr("Old name: %1").arg(oldName));
    m_name = AddText(tr("New name:"), oldName);
    // The names are captured by copy because the check runs on OK, when the constructor's
    // reference arguments may be gone.
    SetCheck([this, oldName, names] { return Refusal(NewName(), oldName, names); });
    m_name->setFocus();
    m_name->selectAll();
}

QString CHmDlgRenameRecord::NewName() const
{
    return m_name->text().trimmed();
}

QString CHmDlgRenameRecord::Refusal(const QString& wanted, const QString& oldName, const QStringList& names)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>/\\\\\":;?*|,=`]"));
    if (wanted.isEmpty())
        return tr("The new name is empty.");
    if (wanted.contains(forbidden))
        return tr("\"%1\" holds characters a name cannot hold.").arg(wanted);
    const int at = IndexOfName(names, wanted);
    // A match with the old name itself is allowed, so "Wall" can become "WALL"; "Door" is refused
    // if another record is called "DOOR".
    if (at >= 0 && names[at].compare(oldName, Qt::CaseInsensitive) != 0)
        return tr("\"%1\" is the name of another.").arg(wanted);
    return QString();
}
