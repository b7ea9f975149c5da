#pragma once

// The command and feature modules that start-up loads by name, registered
// in-process with the drawing library's module registry.
//
// "HMCommands" brings the commands the application cannot run without:
// _EXIT and _QUIT (end the run once every changed drawing is saved or let
// go, HmSaveQuestion.h), _LOADSCRIPT (runs a script file in the active
// document), _DOCINIT (loads the drawing of a document being made,
// HmDocInitCommand.h), _QSAVE and _SAVEAS (HmSaveCommands.h), the drawing
// and editing commands (HmDrawCommands.h), the document commands
// (HmDocumentCommands.h), the property and layer commands
// (HmPropertyCommands.h) and the commands that bring geometry from other
// drawings (HmInsertCommands.h). The other modules have nothing to register
// yet; they exist so that start-up finds every module it needs.

#include "drawing/OdString.h"

#include <vector>

// Registers every module below; calling it again changes nothing.
void RegisterHmCommandModules();

// The names registered, in the order start-up loads them.
const std::vector<OdString>& HmCommandModuleNames();

// The group of the commands that "HMCommands" adds to the command stack.
#define HM_COMMANDS_GROUP u"HMCommands"
