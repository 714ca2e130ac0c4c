#pragma once
// [SECTION] The Metal interface of native graphics plug-ins.
// Plug-ins that draw with Metal themselves find the engine's Metal objects through this
// table, registered in the plug-in interface registry at start-up under the Metal
// interface's identifier: the framework bundle, the device, the frame's command buffer,
// the open render encoder, the end of the pass, and the textures behind render surfaces.
// Objects come back autoreleased (the plug-in does not own them). The thread that drives
// the graphics device.

#include <stdint.h>

struct RenderSurfaceBase;
namespace mtl
{
    class CommandBuffer;
    class Device;
    class RenderCommandEncoder;
    class Texture;
}

enum : uint64_t
{
    kMetalPluginInterfaceHigh = 0x992C8EAEA95811E5ull,
    kMetalPluginInterfaceLow = 0x9A62C4B5B9876117ull,
};

// The order of the entries is fixed: plug-ins call them.
struct MetalPluginInterface
{
    void* (*PluginMetalBundle)();
    mtl::Device* (*PluginMetalDevice)();
    mtl::CommandBuffer* (*PluginCommandBuffer)();
    mtl::RenderCommandEncoder* (*PluginRenderEncoder)();
    void (*PluginEndRenderPass)();
    RenderSurfaceBase* (*PluginSurfaceOfBuffer)(void* renderBuffer);
    mtl::Texture* (*PluginSurfaceTexture)(RenderSurfaceBase* surface);
    mtl::Texture* (*PluginSurfaceResolveTexture)(RenderSurfaceBase* surface);
    mtl::Texture* (*PluginSurfaceStencilTexture)(RenderSurfaceBase* surface);
};

// Fills the table and registers it (the start-up registrar runs it; a second call keeps
// the registry's first entry).
void RegisterMetalPluginInterface();
