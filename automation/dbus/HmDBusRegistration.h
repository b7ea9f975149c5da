#pragma once

// The registration switches of the automation server. Registering writes a
// per-user D-Bus service file that names the program for the Application's
// well-known name, so the bus starts it as automation server when a client
// asks for the name; unregistering removes the file.

#include <QString>
#include <QStringList>

// The service file under the user's data folder (XDG_DATA_HOME, else
// ~/.local/share).
QString HmServiceFilePath();

// Looks for "RegServer", "UnregServer", "RegServerPerUser" or
// "UnregServerPerUser" after "-" or "/" among the arguments (letter case
// ignored). When one is there, does what it says for the program at
// programPath, sets exitCode (0 on success) and answers true: the program
// then ends without starting. False when no switch was given.
bool HmHandleRegistrationSwitches(const QStringList& arguments, const QString& programPath, int& exitCode);
