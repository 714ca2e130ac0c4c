#pragma once
// [SECTION] GraphicsCaps: what the graphics device can do (first cut).
// Filled when graphics start (after the device exists) and released at graphics shut-down.
// This cut records only which renderer it describes; the support check answers from an
// error text that tests can inject, so a launch on an unsupported GPU can be exercised.
// Main thread.
//
//   InitializeGraphicsCaps();
//   if (const char* error = CheckGraphicsCapsSupported())
//       ... "GPU not supported; <error>" ...

struct GraphicsCaps
{
    // The device's renderer code (GfxDevice::GetRendererCode); 0 before initialisation or
    // without a device.
    int rendererCode = 0;
};

GraphicsCaps& GetGraphicsCaps();

// Reads the current device; a second call reads it again.
void InitializeGraphicsCaps();
// Back to the uninitialised record.
void ReleaseGraphicsCaps();
bool IsGraphicsCapsInitialized();

// Null when the GPU is supported, else the reason. The text stays valid until the next
// SetGraphicsCapsError.
const char* CheckGraphicsCapsSupported();
// Tests: the reason the next checks give (copied, up to 255 bytes); null: supported.
void SetGraphicsCapsError(const char* textOrNull);
