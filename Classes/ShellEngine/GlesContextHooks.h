#pragma once
// [SECTION] The OpenGL ES device's hooks into the shell: the master context arrangement
// (the main display's surface gets its own context in the master context's share group, and
// that context is the one the device draws with), which context is current on a thread, the
// present step with the frame statistics, and the shell's blit program that copies a
// rendered target onto the screen. InstallGLESContextHooks gives them to the device (and the
// present step to the null device) at process entry. The thread that drives the device; the
// current context is per thread, and nothing here locks.

struct MorvaFrameStats;
class BlitProgramGLES;

// The context made when the rendering interface was chosen (HostGetEAGLContext).
void* GetMasterGraphicsContext();
// The main display renders with a new context in the master's share group, which becomes
// current; the cameras take the new back buffer's aspect; the blit program record is empty
// again (it belonged to an earlier device). Answers whether a master context exists.
bool CreateMasterGraphicsContext();
bool IsGraphicsContextValid();              // always true
bool CheckGraphicsContextLost(bool* lost);  // never lost; true
// The main display surface's context, looked up once it exists, current on this thread.
bool MakeMasterContextCurrent();
void ClearCurrentGraphicsContext();
// The frame statistics to the shell's present callback (HostPresent).
void PresentFrameGLES();
// The player's frame timing part (zero: the player keeps no such record) and the graphics
// device's counters of the frame, in the record's order.
void FillMorvaFrameStats(MorvaFrameStats& stats);

// Built on first use: opaque output, converting to sRGB when the engine renders in linear
// colour space and the device can write sRGB. Kept as built until released, whatever the
// colour space does later. Null when it cannot be built.
BlitProgramGLES* GetBackBufferBlitProgram();
void ReleaseBackBufferBlitProgram();

void InstallGLESContextHooks();
// Tests: no context cached, the blit record empty (its GL objects are not deleted).
void ForgetGLESContextHooksState();
