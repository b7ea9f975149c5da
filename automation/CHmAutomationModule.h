#pragma once

// The automation server's process-wide state: the creatable classes, the
// process's own Application object entered in the running-object table
// (made at start-up unless the program was started hidden or as automation
// server), and the services the program lends the object model.

#include "dispatch/CHmDispatch.h"

#include <functional>

class CHmApplications;
class CHmCadApplication;

// The prefixes of the program identifiers this server answers.
constexpr const char* kHmOwnProgIdPrefix = "TRIV_AC_X";
constexpr const char* kHmDatabaseProgIdPrefix = "TRIV_DB_X";
// The Application's identifier: the running-object-table entry and the
// well-known name on the session bus.
constexpr const char* kHmApplicationProgId = "TRIV_AC_X.CadApplication";

// What the program fills in at start-up for the object model.
struct CHmAutomationHost
{
    // The add-on application registry, or null.
    std::function<CHmApplications*()> applications;
};
CHmAutomationHost& HmAutomationHost();

// Enters the creatable classes in the class table (each creation makes a new
// Application of its own).
void HmRegisterAutomationClasses();

// Makes the process's own Application and enters it in the running-object
// table; nothing when started hidden or as automation server.
void HmRegisterApplicationInROT(bool startHidden, bool embedding);
// Revokes the entry and releases the Application.
void HmRevokeApplicationFromROT();
// Borrowed; null when there is none.
CHmCadApplication* HmGetApplicationObject();
// The same with a reference for the caller, who releases it; null when there
// is none.
CHmDispatch* HmApplicationDispatch();
