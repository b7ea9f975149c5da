#pragma once

// The environment that DIESEL's GETENV reads.
//
// Menu labels, menu macros and MODEMACRO come from customization files that
// are shared between users and machines, and a macro's result runs as
// commands. So GETENV does not reach the whole process environment (where
// tokens, passwords and keys often live): it reads only the names the
// program defines for it:
// - the built-in ones: USERNAME and USER (the login name), COMPUTERNAME and
//   HOSTNAME (the machine's host name), HOME and USERPROFILE (the home
//   folder), TEMP, TMP and TMPDIR (the temporary folder);
// - the ones the program or an add-on defines with HmDefineDieselEnvironment.
// Names compare without regard to case. A name that is not defined reads as
// empty, like an unset variable.

#include "kernel/CHmString.h"

// The value of a name; false (value empty) when the name is not defined.
bool HmReadDieselEnvironment(const CHmString& name, CHmString& value);

// Defines a name, or changes its value; a built-in name keeps its own value
// unless defined here. An empty name is refused (false).
bool HmDefineDieselEnvironment(const CHmString& name, const CHmString& value);
// Takes back a definition; a built-in name reads its own value again.
void HmRemoveDieselEnvironment(const CHmString& name);
