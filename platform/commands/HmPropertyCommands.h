#pragma once

// The property and layer commands of "HMCommands", in their command-line
// forms (what scripts, menu macros, the properties palette and recorded
// macros send):
//
// _CHPROP: selects objects (the pick-first set when there is one), then asks
// for a property until Enter: Color (an index 0-256, ByLayer, ByBlock or a
// standard colour name), LAyer, LType, ltScale, LWeight (millimetres, ByLayer,
// ByBlock or Default; "LINEWEIGHT" is taken too). Every selected object gets
// the value; a layer or line type the drawing lacks is refused with a message.
//
// _-LAYER: asks for an option until Enter: ? (lists the layers), Make
// (creates the layer when missing and makes it current), Set, New (names
// separated by commas), ON, OFF, Color, Ltype, Freeze, Thaw, LOck, Unlock
// (each for a list of layer names separated by commas, with * and ?
// wildcards). The current layer is never frozen or turned off.
//
// _LOCKUI (transparent, runs without a drawing too): takes the new value of
// the application variable LOCKUI (bits 1 docked and 4 floating tool bars
// locked); the variable's own rule refuses values outside its range.

class OdEdCommandStack;

void RegisterHmPropertyCommands(OdEdCommandStack* stack);
