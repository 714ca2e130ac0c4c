#pragma once
// [SECTION] The Metal capabilities: what InitMetalCaps writes into GraphicsCaps.
// Called once when the Metal device is created, after the system device was obtained:
// identifies the GPU, asks it for its feature sets and sample counts, and sets the fixed
// limits and format tables. Every family renders to cube faces and has the four colour
// targets of deferred shading and the light pre-pass. The back end reads several fields on
// its hot paths (load and store actions, indirect draws, texture views, stencil faces).
//
//   InitMetalCaps(GetGraphicsCaps(), device);
//
// Main thread (or the thread that creates the device).
//
// Index: [SECTION] Capabilities.

#include <stdint.h>

struct GraphicsCaps;
namespace mtl
{
    class Device;
}

// [SECTION] Capabilities
// The system version comes from the device's profile.
void InitMetalCaps(GraphicsCaps& caps, mtl::Device* device);
// Bit n for each of the sample counts 2, 4 and 8 the device supports; all three when it
// cannot be asked.
int32_t GetMetalSampleCountMask(const mtl::Device* device);
// A quarter of the physical memory in MB, rounded up to a power of two.
int32_t EstimateVideoMemoryMB(uint64_t physicalMemoryBytes);
