/*
 * Passes device and render events to native plug-ins and forwards audio-effect queries to them. A
 * device event first reaches the callbacks subscribed through the plug-in interface, then the
 * records in the registry, in list order. Both routes are walked without a lock, and the renderer
 * type kept here is what GetPluginRendererType answers between events.
 */
#include "Runtime/Core/Managers/PluginCallbacks.h"

#include "Runtime/Core/Managers/StaticHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
MORVA_STATIC_HOLDER(PluginCallbackRegistry, s_PluginCallbackRegistry, kMemManager, 16, "PluginCallbackRegistry", "");

constinit PluginDeviceEventCallbacks s_DeviceEventCallbacks;
constinit int s_PluginRendererType = kPluginRendererNone;
}  // namespace

PluginCallbackRegistry::PluginCallbackRegistry() : records(kMemManager)
{
}

PluginCallbackRegistry& GetPluginCallbackRegistry()
{
    return *s_PluginCallbackRegistry.Get();
}

void SendGraphicsDeviceEventToPlugins(void* device, int rendererType, int eventType)
{
    // Stored before any callback runs, so a callback that asks for the renderer type during
    // initialize already gets the new one. Other events, shutdown included, leave the stored value
    // alone.
    if (eventType == kPluginDeviceEventInitialize)
        s_PluginRendererType = rendererType;
    s_DeviceEventCallbacks.Invoke(eventType);
    for (const PluginCallbackRecord& record : GetPluginCallbackRegistry().records)
    {
        if (record.deviceEvent != nullptr)
            record.deviceEvent(device, rendererType, eventType);
    }
}

void SendRenderEventToPlugins(int eventID)
{
    if (!IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetRealGraphicsDevice();
    for (const PluginCallbackRecord& record : GetPluginCallbackRegistry().records)
    {
        // Skipped before the bracket, so the device's before and after calls run only around a
        // real plug-in call.
        if (record.renderEvent == nullptr)
            continue;
        device.BeforeNativePluginCall();
        record.renderEvent(eventID);
        device.AfterNativePluginCall();
    }
}

int GetPluginCount()
{
    return (int)GetPluginCallbackRegistry().records.size();
}

int GetPluginAudioEffectDefinitions(int index, PluginAudioEffectDefinition*** definitions)
{
    const dynamic_array<PluginCallbackRecord>& records = GetPluginCallbackRegistry().records;
    // The bounds are tested before the slot is read: with two records, index 2 or -1 answers 0
    // without touching the array.
    if (index < 0 || (size_t)index >= records.size() || records[(size_t)index].audioEffectDefinitions == nullptr)
        return 0;
    return records[(size_t)index].audioEffectDefinitions(definitions);
}

void RegisterDeviceEventCallback(PluginDeviceEventCallbacks::FunctionType callback)
{
    s_DeviceEventCallbacks.Register(callback);
}

PluginDeviceEventCallbacks& GetPluginDeviceEventCallbacks()
{
    return s_DeviceEventCallbacks;
}

int GetPluginRendererType()
{
    return s_PluginRendererType;
}
