#pragma once

// The input-point manager of a document as the command window and the status
// bar reach it. The document manager, the active document and the preference
// pages are the shared look-ups of ui/CHmUIServices.h.

class CHmDocument;
class CHmInputPointManager;

// The input-point manager of the document (its user-input object), or null.
CHmInputPointManager* HmInputPointManager(CHmDocument* document);
