#pragma once
// [SECTION] The process-wide list of pools destroyed at engine clean-up.
// Pools of fixed-size element types ("mempoolalloc") live until shut-down; the registry
// holds them so the registrar's clean-up walk can destroy them. Its storage is in label
// PoolAlloc. No lock: pools are created and registered from one thread at a time.

#include "Runtime/Core/Memory/MemoryLabels.h"

class FixedBlockPool;

// Appends the pool (creating the registry first when start-up has not made it yet). The
// registry owns it from now on: clean-up destroys it and frees its object in PoolAlloc,
// so it must have been made there (as CreateRegisteredPool does).
void RegisterPool(FixedBlockPool* pool);

// A "mempoolalloc" pool: blocks of elementSize bytes in 32 KiB chunks with alignment 16, the
// pool and its chunks in PoolAlloc; registered. Null when the pool object cannot be made.
FixedBlockPool* CreateRegisteredPool(int elementSize);

int GetRegisteredPoolCount();

// The registrar's pair, registered at static initialisation. The initialiser makes the empty
// registry; the clean-up destroys every registered pool, then the registry. Both cope with
// the other never having run.
void InitializePoolRegistry(void* userData);
void CleanupPoolRegistry(void* userData);
