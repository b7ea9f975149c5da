#pragma once

// What the command window and the status bar look up at every use: the
// document manager and the Display preference page of the current profile;
// each null while there is none. The active document is the kernel's
// HmActiveDocument (kernel/CHmSystemServices.h).

#include "kernel/CHmSystemServices.h"

class CHmDocument;
class CHmDocumentManager;
class CHmInputPointManager;
class CHmPreferencesDisplay;

CHmDocumentManager* HmDocumentManager();
CHmPreferencesDisplay* HmDisplayPreferences();
// The input-point manager of the document (its user-input object), or null.
CHmInputPointManager* HmInputPointManager(CHmDocument* document);
