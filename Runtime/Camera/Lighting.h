#pragma once
// [SECTION] ILighting: what the renderers and cameras ask of the lighting area (lights,
// probes, render settings, realtime GI). The lighting area stores its object with
// SetILighting when it starts and null when it stops, like the slots of ModuleInterfaces.h.
// Without one there are no lights, probes, proxy volumes, projectors or realtime GI, and
// render settings are those RenderSettings::Reset gives. Main thread.

class Renderer;
struct ColorRGBAf;

class ILighting
{
public:
    virtual ~ILighting() {}

    // [SECTION] Realtime GI
    virtual bool HasRealtimeGI() const = 0;
    // An animated emission colour of the renderer reached its property block.
    virtual void DynamicEmissionChanged(Renderer& renderer, const ColorRGBAf& emission) = 0;
};

ILighting* GetILighting();
void SetILighting(ILighting* lighting);
