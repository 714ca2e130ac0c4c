#pragma once
// [SECTION] The 2D physics module's start-up: its hooks in the engine's global callbacks.
// The player registers them (RegisterPhysics2DModule) with the other modules above the
// object model, before the module initialisation runs. Initialisation makes the
// Physics2DManager in the 2D physics label and publishes it (GetIPhysics2D); clean-up
// destroys it and publishes null. The script bridge gets the 2D collision converter while
// the module runs. The world itself comes with the Physics2DSettings class
// (Physics2DManager.h).

struct GlobalCallbacks;

// Once: a second call adds nothing.
void RegisterPhysics2DModule(GlobalCallbacks& callbacks);
void InitializePhysics2DModule();
void CleanupPhysics2DModule();
