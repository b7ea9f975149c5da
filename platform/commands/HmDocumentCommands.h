#pragma once

// The commands of "HMCommands" that the user interface and the command
// processing issue by name:
// _REPEAT    repeats the next command (the command processing does the work);
// _HELP      opens the help (F1, and what Enter on an empty line runs when
//            nothing was entered yet); says so when no help is installed;
// _ABOUT     tells the program's name and version, in a box while someone
//            sits at the program, else on the command line;
// _CLOSE     closes the drawing of the context, asking first whether to save
//            a changed one (Yes saves, No discards, Cancel keeps it open, and
//            so does a question nobody answers; HmSaveQuestion.h);
// _NEW       opens a new drawing;
// _SETACTIVEDOCUMENT  "_NU" and a document number: makes that one active;
// _OPEN      asks for a drawing file (the file dialog with FILEDIA 1, else
//            the command line, where "~" shows the dialog) and opens it in a
//            new document, which becomes the current one;
// _ROPEN     the same, read-only;
// _MAINSELECT the idle mouse's selection (a pick point follows): what it
//            selects joins the pick-first set of the drawing's input.

class OdEdCommandStack;

void RegisterHmDocumentCommands(OdEdCommandStack* stack);
