#pragma once

// A call that no person watches, such as an automation client's: while one
// runs, message boxes are not put on screen, where nobody would press their
// buttons and the caller would wait for ever. Each box answers with the
// button that changes nothing (Cancel, else No, else OK) and its text is kept
// for the caller, whose failure it explains.

#include <QString>
#include <QStringList>

class CHmUnwatchedCall
{
public:
    CHmUnwatchedCall();
    ~CHmUnwatchedCall();
    CHmUnwatchedCall(const CHmUnwatchedCall&) = delete;
    CHmUnwatchedCall& operator=(const CHmUnwatchedCall&) = delete;

    static bool IsRunning();
    // A box the innermost call is told of instead of a person; answers the
    // button to take for a box of that type (the message-box type bits).
    static int TellInstead(const QString& text, int type);

    // The texts of the boxes this call was told of, one a line.
    QString Told() const;

private:
    QStringList m_told;
    CHmUnwatchedCall* m_outer;
};
