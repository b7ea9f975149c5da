#pragma once

// The text window and the status bar's progress display as modules drive
// them. A progress display a module started is its own: it goes when that
// module is unloaded, so that a module that ends without clearing it leaves
// no frozen bar behind.

struct CZEBModule;

namespace ZebScreen {

// The progress display goes if the module started the one shown.
void ModuleUnloaded(const CZEBModule* module);

} // namespace ZebScreen
