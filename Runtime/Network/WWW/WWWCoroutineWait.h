#pragma once
// [SECTION] A coroutine that yields a MorvaEngine.WWW: it holds a reference to the download
// and polls it once per frame after Update (a delayed call of mode 10, delay 0, repeat -1 on
// the script component). Once the download is done the coroutine goes on (while it was not
// stopped) and the call is removed; when the script component goes away first, the download
// is cancelled. Main thread.

#include "Runtime/Scripting/ScriptingTypes.h"

struct Coroutine;

// The coroutines' WWW wait (SetCoroutineWWWWait): false for a disposed WWW or without the
// delayed-call manager.
bool WaitForWWWInCoroutine(Coroutine* coroutine, ScriptingObjectPtr managedWWW);
