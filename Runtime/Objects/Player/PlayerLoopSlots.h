#pragma once
// [SECTION] The player loop's slot table.
// One process table of phase slots and render hooks. The engine core and the optional
// modules write plain functions into their own entries at their start-up and null them at
// their shut-down; each entry has one owner. It sits in the object model's library, below
// every module, so a module fills its slots without linking the player; the loop that
// walks the table is the player's (PlayerLoop.h). Main thread only.
//
//   GetPlayerLoopSlots().slots[66] = &GfxDeviceFrameEndHook;   // the module's start-up
//   GetPlayerLoopSlots().slots[66] = nullptr;                  // its shut-down

typedef void (*PlayerLoopFunction)();
typedef void (*PlayerLoopDisplayFunction)(int displayIndex);

enum
{
    kPlayerLoopPhaseSlotCount = 110,  // phase slots 0..109
    kPlayerLoopFirstRenderHook = 111,
    kPlayerLoopLastRenderHook = 119,
};

// Entries 0..109 are the phase slots; 111..119 the render hooks (115 and 116 take the
// display index and are held in displayHooks). Entry 110 is unused.
struct PlayerLoopSlots
{
    PlayerLoopFunction slots[120];
    PlayerLoopDisplayFunction displayHooks[120];  // only 115 and 116 are used
};

// The one process table, all null at load.
PlayerLoopSlots& GetPlayerLoopSlots();
