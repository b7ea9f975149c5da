#pragma once

// The message for a value that a system variable refuses, the same whoever
// tried to set it (the SETVAR command, a variable name typed as a command,
// LISP's setvar), so that scripts and users meet one wording.

#include <QString>

// The name in capitals and the value as it was given ("70000", "\"big\"").
QString HmVariableRejectedMessage(const QString& name, const QString& givenValue);
