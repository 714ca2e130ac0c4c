/*
 * Fills one static table of functions and registers its address, so that native plug-ins can reach
 * the engine's Metal objects. The start-up registrar runs the registration. The device entries
 * look up the running Metal device on each call and give null, or do nothing, when there is none,
 * so they follow a device that is created or replaced later.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
    // The registry is given this object's address, so it needs static storage; constinit has it
    // ready before any dynamic initializer runs.
    constinit MetalPluginInterface s_Interface = {};

    void* PluginMetalBundle()
    {
        return HostGetMetalBundle();
    }
    mtl::Device* PluginMetalDevice()
    {
        GfxDeviceMetal* device = GetRunningMetalDevice();
        return device != nullptr ? device->GetMetalDevice() : nullptr;
    }
    mtl::CommandBuffer* PluginCommandBuffer()
    {
        GfxDeviceMetal* device = GetRunningMetalDevice();
        return device != nullptr ? device->GetCurrentCommandBuffer() : nullptr;
    }
    mtl::RenderCommandEncoder* PluginRenderEncoder()
    {
        GfxDeviceMetal* device = GetRunningMetalDevice();
        return device != nullptr ? device->GetRenderEncoder() : nullptr;
    }
    void PluginEndRenderPass()
    {
        if (GfxDeviceMetal* device = GetRunningMetalDevice())
            device->EndRenderPass();
    }
    RenderSurfaceBase* PluginSurfaceOfBuffer(void* renderBuffer)
    {
        // This one goes through the general graphics device, which has to exist before it is asked
        // for the real surface.
        if (renderBuffer == nullptr || !IsGraphicsDeviceCreated())
            return nullptr;
        return GetGraphicsDevice().GetRealRenderSurface(static_cast<RenderSurfaceBase*>(renderBuffer));
    }
    mtl::Texture* PluginSurfaceTexture(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? AsMetalSurface(surface)->texture : nullptr;
    }
    mtl::Texture* PluginSurfaceResolveTexture(RenderSurfaceBase* surface)
    {
        // secondTexture has two roles: the resolve texture on a colour surface, the stencil
        // texture on a depth surface. colorSurface tells which, and the wrong query gets null.
        return surface != nullptr && surface->colorSurface != 0 ? AsMetalSurface(surface)->secondTexture : nullptr;
    }
    mtl::Texture* PluginSurfaceStencilTexture(RenderSurfaceBase* surface)
    {
        return surface != nullptr && surface->colorSurface == 0 ? AsMetalSurface(surface)->secondTexture : nullptr;
    }

    void InitializeInterface(void*) { RegisterMetalPluginInterface(); }
    InitializeAndCleanupRegistrar s_MetalPluginInterfaceRegistrar(&InitializeInterface, nullptr, 0);
}

void RegisterMetalPluginInterface()
{
    // The initializers are positional. The last three share one signature, so the compiler would
    // not notice if they were swapped.
    s_Interface = MetalPluginInterface{&PluginMetalBundle,          &PluginMetalDevice,    &PluginCommandBuffer,
                                       &PluginRenderEncoder,        &PluginEndRenderPass,  &PluginSurfaceOfBuffer,
                                       &PluginSurfaceTexture,       &PluginSurfaceResolveTexture,
                                       &PluginSurfaceStencilTexture};
    // The table is filled before its address is handed out; without a registry it is filled but
    // not registered.
    if (PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry())
        registry->RegisterInterfaceSplit(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow, &s_Interface);
}
