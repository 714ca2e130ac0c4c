#pragma once
// [SECTION] The Metal back end's forwards (recording stand-in).
// Metal is a recording stand-in in this build: the call appends its entry to the back-end
// record (GfxBackEndRecord.h). Main thread.

// After the surface changed: recreates the surface's extra buffers.
void MetalBackEndRecreateSurfaceExtraBuffers(void* surface);
