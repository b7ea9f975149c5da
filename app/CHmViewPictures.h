#pragma once

// The screen pictures the database hook hands out for a database on screen:
// the window of the document that shows the database, as it is shown. A
// database without a document, or whose window is not shown, has none; the
// hook then draws the view itself.

class CHmSystemServices;

// Gives the installed database hook its screen pictures; the services must
// outlive the hook (they remove it at shutdown).
void InstallScreenPictureSource(CHmSystemServices& services);
