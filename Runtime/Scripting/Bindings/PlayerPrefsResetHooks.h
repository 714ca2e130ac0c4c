#pragma once
// The hooks of the preferences' internal calls around a delete-all of the store: each runs
// with bit 0 of its flags clear before the store is cleared and set afterwards, so a module
// can keep values aside and write them back (the online services keep their identity so).
// The managed API of this build has no delete-all, so nothing invokes them yet. Main thread;
// constant-initialised, usable from static initialisers.

#include "Runtime/Core/Startup/CallbackArray.h"

enum PlayerPrefsResetFlags : int
{
    kPlayerPrefsBeforeReset = 0,
    kPlayerPrefsAfterReset = 1,
};

typedef CallbackArray<int> PlayerPrefsResetHookArray;
PlayerPrefsResetHookArray& PlayerPrefsResetHooks();
