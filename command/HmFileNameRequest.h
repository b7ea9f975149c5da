#pragma once

// What the file-name requests of both user-input objects share: when the
// file dialog stands in for the command line, and what the dialog shows.
//
// A file-name request shows the dialog when FILEDIA is 1, nothing is queued
// for the document (a name given with the command, a script's, a menu
// macro's or a LISP call's next answer is taken as typed), and someone is
// there to answer it: the main window is shown, no script runs in the
// document and no LISP expression asks. Otherwise it asks on the command
// line, where "~" shows the dialog after all.

#include "kernel/CHmSystemServices.h"

#include <QString>

class CHmDocument;
class CHmExpressionParser;
class OdResBuf;

// The getFilePath form of a filter, "description|pattern[;pattern]|...", as
// Qt's filter text ("description (pattern pattern);;..."). A description
// that already shows its patterns in brackets is kept as it is.
QString HmQtFileFilter(const QString& pairs);

// The dialog of a getFilePath request: options are OdEd::FilePathOptions
// (open or save, and the kind of file whose folder the dialog opens in and
// remembers); fileName is the name proposed.
CHmFileDialogRequest HmFileDialogRequestOf(int options, const QString& caption, const QString& defaultExtension,
                                           const QString& fileName, const QString& filter);

// FILEDIA: file-name requests show the file dialog.
bool HmFileDialogPreferred();
// Something is queued for the document's requests (null: requests without
// a document).
bool HmHasQueuedInput(CHmDocument* document);
// The main window is shown and neither a script nor LISP feeds the
// document's requests.
bool HmFileDialogPossible(CHmDocument* document);
// The typed answer that asks for the dialog.
bool HmAsksForFileDialog(const QString& text);

// The file dialog of the system services: 5100 with the name chosen (and
// the request's filter entry), -5002 when the user cancelled, -5001 without
// services.
int HmAskFileName(CHmFileDialogRequest& request, QString& name);

// A script line that was not UTF-8 keeps the bytes that are not (HmFileName),
// so that a file name in it reaches its file. An answer to any other prompt
// reads them as the 8-bit letters they stand for, as such a line was always
// read: this turns a text answer the source took from a script so (names
// the program hands on itself keep their bytes).
void HmAnswerWithLetters(OdResBuf* answer, const CHmExpressionParser* source);
