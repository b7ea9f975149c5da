#pragma once

// "Find and Replace": the text to find (not empty), its replacement, and
// whether case must match and only whole words count.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgFindReplace : public CHmDlgStdForm
{
    Q_OBJECT

public:
    enum Options
    {
        kMatchCase = 1,
        kWholeWords = 2
    };

    CHmDlgFindReplace(const QString& find, const QString& replace, int options, QWidget* parent);

    QString Find() const;
    QString Replacement() const;
    int ChosenOptions() const;

    // Replaces every match of find in text; the number of matches.
    static int ReplaceIn(QString& text, const QString& find, const QString& replace, int options);

private:
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
};
