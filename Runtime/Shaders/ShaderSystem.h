#pragma once
// [SECTION] The shader system's player-facing operations (first cut).
// What graphics start-up, the player loop and shut-down ask of shaders and materials:
// initialisation once the job queue runs, release of the graphics state, the global time
// parameters, the deferred shader and material updates of the frame's end, the release of
// every material's graphics state at quit and re-applying the current quality level. No
// shader is compiled yet; each call is counted so tests can see the player's sequence.
// Main thread.

// After the job system's workers started; makes the global shader state
// (GlobalShaderState.h).
void InitializeShaderSystem();
bool IsShaderSystemInitialized();
// The shader system's shut-down: frees the global shader state.
void ReleaseShaderSystemGraphicsState();

// The shaders' global time; -1: the time manager's current time (0 without one).
void SetGlobalShaderTimeParameters(double time);
// The time the last call set; 0 before any.
double GetGlobalShaderTime();

void ProcessDeferredShaderUpdates();
void ReleaseAllMaterialGraphicsState();
// Applies the current quality level again without changing it (level -1).
void ReapplyCurrentQualityLevel();

// [SECTION] Call counts (tests)
struct ShaderSystemCallCounts
{
    int initialize;
    int releaseGraphicsState;
    int setGlobalTimeParameters;
    int processDeferredUpdates;
    int releaseMaterialGraphicsState;
    int reapplyQualityLevel;
};
const ShaderSystemCallCounts& GetShaderSystemCallCounts();
void ResetShaderSystemCallCounts();
