#pragma once

// The sheet commands of "HMCommands".
//
// _.SHEET_CONTROL works on the layouts of the drawing, one option per run:
//   _ACTIVATE  name               makes the layout (model or sheet) current;
//   _NEW       name               a new empty sheet at the end of the tabs;
//   _TEMPLATE  name, file[, sheet] a new sheet at the end of the tabs made
//                                 from a sheet of a template drawing (its
//                                 plot settings and what it holds; Enter at
//                                 the sheet prompt takes its first sheet);
//   _DELETE    name               erases a sheet and what it holds;
//   _TABORDER  name, position     moves a sheet to that place among the
//                                 sheets (1 is the first; held to the range);
//   _COPY      name, new name, position   a copy of a sheet, with what it
//                                 holds, placed at that position;
//   _RENAME    name, new name.
// Names of existing layouts are matched ignoring case. A name that a sheet
// cannot have, a name already taken, an unknown sheet, the model layout where
// only sheets will do and the last sheet of a drawing are refused with a
// message, and the drawing is left as it was. Each run is one undo step.
// The sheets keep the tab orders 1, 2, ... without gaps after every option
// that adds, removes or moves one.
//
// _MODELMODE  on a sheet with a viewport showing the model, makes its first
//             such viewport current (CVPORT): points picked in the sheet are
//             the model's as that viewport shows them and what is drawn goes
//             into the model; elsewhere makes the model layout current
//             (TILEMODE 1);
// _SHEETMODE  on a sheet, makes the paper current again (CVPORT 1); in the
//             model layout, makes the sheet that was current last current
//             (TILEMODE 0).

class OdEdCommandStack;

void RegisterHmSheetCommands(OdEdCommandStack* stack);
