#pragma once
// [SECTION] Starting and stopping the managed runtime.
// StartScriptingRuntime registers every internal call first, then starts the managed
// runtime on the managed folder (which holds the runtime's metadata file) and fills the
// ScriptingHooks through which code below the bridge reaches managed code; the player
// launch ends the process when it fails. ShutdownScriptingRuntime removes the log's
// stack-trace provider, empties the hooks and stops the runtime. Main thread.
//
// The scripting manager's part of the engine's life (InitializeEngine / CleanupEngine):
// InitializeScriptingManager installs the hooks that map engine types and managed classes
// (they read the numbered type registry and the scripting manager's tables);
// CleanupScriptingManager removes them and the log's stack-trace provider.

// Registers every internal call the linked binding libraries serve (the bound rows of
// Bindings/InternalCalls.tsv), by full managed name and in the list's order.
void RegisterAllInternalCalls();

// False when the folder is missing or the runtime refuses to start (its reason is logged).
// The runtime's option word is 0; its configuration and data folders are the managed folder.
bool StartScriptingRuntime(const char* managedFolder);
// Stops the managed runtime; nothing when it was not started.
void ShutdownScriptingRuntime();
bool IsScriptingRuntimeReady();

// The runtime's entries of ScriptingHooks (look-ups, invocation, handles, strings, raises,
// the liveness walk), and their removal. Start and shut-down call these; test executables
// whose main starts the runtime itself call them too.
void FillScriptingHooks();
void ClearScriptingHooks();

// The scripting manager (engine initialisation / clean-up).
void InitializeScriptingManager();
void CleanupScriptingManager();

// Asks the managed runtime for a full collection (after a scene load); nothing when it
// is not running.
void CollectScriptingGarbage();

// Constructed on a callback thread that may call managed code (sound reader callbacks,
// game-centre results): attaches the thread when it is not the main thread and not
// attached yet. Nothing is undone at the end of the scope: the thread stays attached.
class ScriptingThreadAttachScope
{
public:
    ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;
};
