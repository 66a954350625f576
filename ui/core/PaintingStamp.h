#pragma once
// A count that moves on whenever what a painter draws may have changed without its callers
// seeing it (a skin element changed, the user switched themes). Pictures kept from earlier paints
// are reused only while it stays the same.
#include <cstdint>

uint64_t PaintingStamp();
// Moves the stamp on and returns the new value.
uint64_t AdvancePaintingStamp();
// Called before the stamp is read, until cleared: a source of changes that is not listening yet
// starts listening before anyone compares the stamp (the theme manager's receiver).
using TPaintingStampReadHook = void (*)();
void SetPaintingStampReadHook(TPaintingStampReadHook hook);
