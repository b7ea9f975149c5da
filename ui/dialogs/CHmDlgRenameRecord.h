#pragma once

// "Rename": a new name for a layer, line type, text style, block or
// dimension style. The name is refused when it is empty, holds a character
// names cannot hold or is another record's (any letter case).

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgRenameRecord : public CHmDlgStdForm
{
    Q_OBJECT

public:
    CHmDlgRenameRecord(const QString& oldName, const QStringList& names, QWidget* parent);

    QString NewName() const;
    // Why wanted cannot be the new name of oldName among names; empty when it can.
    static QString Refusal(const QString& wanted, const QString& oldName, const QStringList& names);

private:
    QLineEdit* m_name;
};
