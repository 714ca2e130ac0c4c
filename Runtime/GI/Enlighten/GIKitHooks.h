#pragma once
// [SECTION] The engine's hooks into the GI kit: its allocator routes to the GI memory
// label, its error log to the engine's log (as errors), its update-manager worker starts
// on an engine Thread. Installed once when the GI module starts; idempotent.

void InstallGIKitHooks();
