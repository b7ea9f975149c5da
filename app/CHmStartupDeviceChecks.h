#pragma once

// The start-up's device steps once the main window exists: the graphics
// driver against the installed blacklist, tablet tracking as DEBUGMODE asks,
// and the update check's start-up request.

class CHmSystemServicesImpl;

// Makes no OpenGL context unless a blacklist is installed, and reaches no
// network.
void RunStartupDeviceChecks(CHmSystemServicesImpl& services);
