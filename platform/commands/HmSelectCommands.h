#pragma once

// The selection commands of "HMCommands" that the properties palette's
// buttons send:
//
// _PSELECT: asks "Select objects: " and makes what was selected the drawing's
// pick-first set, as picking the objects at idle would: they are highlighted
// with their grips and the properties palette shows them. Nothing selected
// leaves the pick-first set empty.
//
// _SMARTSELECT (transparent): asks for an object type ("CIRCLE", "LINE", ...,
// with * and ? wildcards; Enter takes every type) and makes the objects of
// that type in the current space the pick-first set; it says how many it
// found. A type that matches nothing leaves the pick-first set as it was.
//
// Both keep the set they made when they end (the commands that build the
// pick-first set are spared the emptying at the end of a command).

class OdEdCommandStack;

void RegisterHmSelectCommands(OdEdCommandStack* stack);
