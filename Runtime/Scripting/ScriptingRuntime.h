#pragma once
// [SECTION] Starting and stopping the managed runtime.
// StartScriptingRuntime registers every internal call first, then starts the managed
// runtime on the managed folder (which holds the runtime's metadata file); the player
// launch ends the process when it fails. Main thread.

// The internal calls the engine serves to managed code, by full managed name.
void RegisterAllInternalCalls();

// False when the folder is missing or the runtime refuses to start (its reason is logged).
bool StartScriptingRuntime(const char* managedFolder);
// Stops the managed runtime; nothing when it was not started.
void ShutdownScriptingRuntime();
bool IsScriptingRuntimeReady();

// The scripting manager and the coroutine glue (engine initialisation / clean-up).
void InitializeScriptingManager();
void CleanupScriptingManager();

// Asks the managed runtime for a full collection (after a scene load); nothing when it
// is not running.
void CollectScriptingGarbage();
