#pragma once
// [SECTION] The recording client's render-state proxies.
// Each proxy holds the description (the Device*State head) followed by the real state,
// which the worker fills when it reaches the creating command. The client keeps one proxy
// per distinct description; the proxies live as long as the client.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ThreadedBlendState : DeviceBlendState { DeviceBlendState* real = nullptr; };
struct ThreadedDepthState : DeviceDepthState { DeviceDepthState* real = nullptr; };
struct ThreadedStencilState : DeviceStencilState { DeviceStencilState* real = nullptr; };
struct ThreadedRasterState : DeviceRasterState { DeviceRasterState* real = nullptr; };
