#pragma once

// "Hatch Pattern": a pattern's name, chosen from the names offered or typed
// (one word); typing completes an offered name.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgHatchPattern : public CHmDlgStdForm
{
    Q_OBJECT

public:
    CHmDlgHatchPattern(const QStringList& names, const QString& current, QWidget* parent);

    // In capitals.
    QString Pattern() const;

private:
    QComboBox* m_pattern;
};
