#pragma once
// [SECTION] The shader system's player-facing operations.
// What graphics start-up, the player loop and shut-down ask of shaders and materials:
// initialisation once the job queue runs, release of the graphics state, the shader time
// values, the deferred shader and material updates of the frame's end, the release of
// every material's graphics state at quit and re-applying the current quality level. Each
// call is counted so tests can see the player's sequence. Main thread.

#include <stdint.h>

typedef int32_t InstanceID;

// After the job system's workers started; makes the global shader state
// (GlobalShaderState.h).
void InitializeShaderSystem();
bool IsShaderSystemInitialized();
// The shader system's shut-down: frees the global shader state and the default runtime
// shader.
void ReleaseShaderSystemGraphicsState();

// Writes "_Time", "_SinTime", "_CosTime", "_PiTime" and "morva_DeltaTime" into the current
// device's built-in block (nothing without a device). A time of 0 or more is the shader time
// t; a negative one takes the time manager's time plus its level-load offset, so t counts
// from the last scene load (0 without a time manager). The time manager's delta and smoothed
// delta are clamped into [0.005, 0.2], NaN to 0.2.
void SetShaderTimeValues(float time);
// The delta clamp of the time values: into [0.005, 0.2], NaN to 0.2.
float ClampShaderDeltaTime(float delta);

// Queue a shader's instance id (0 for null) for a later reset to the default runtime shader
// or a recheck of what it can run; the render path cannot change shaders while it draws.
void QueueShaderForReset(InstanceID shader);
void QueueShaderForRecheck(InstanceID shader);
// Between frames: nothing when both queues are empty, else prunes each shader of the recheck
// queue (one left without sub-shaders joins the reset queue), puts each shader of the reset
// queue back on the default runtime shader, empties both, freeing their memory, and lets the
// materials of vanished shaders take the error shader. Shaders on the default are passed over.
void ProcessQueuedShaderChanges();
// The materials' release at quit, after every object was destroyed: the cached built-in
// materials are forgotten.
void ReleaseAllMaterialGraphicsState();
// Applies the current quality level again without changing it (level -1).
void ReapplyCurrentQualityLevel();

// [SECTION] Call counts (tests)
struct ShaderSystemCallCounts
{
    int initialize;
    int releaseGraphicsState;
    int setShaderTimeValues;
    int processQueuedShaderChanges;
    int releaseMaterialGraphicsState;
    int reapplyQualityLevel;
};
const ShaderSystemCallCounts& GetShaderSystemCallCounts();
void ResetShaderSystemCallCounts();
