#pragma once
// [SECTION] Native plug-in callbacks: the engine side of native plug-ins.
// Plug-ins hear about the graphics device, render at points scripts choose and contribute
// audio effects. The engine keeps one list of plug-in records (empty unless something
// appends one; nothing in the player does) and, for the plug-in interface, a 64-entry
// callback array of device-event callbacks and the renderer type of the last initialize
// event. No operation locks: device events come from device set-up and shut-down, render
// events from the graphics device, the audio queries from audio start-up.

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// Renderer types handed to plug-ins, and the device event types.
enum PluginRendererType : int
{
    kPluginRendererNone = 4,
    kPluginRendererOpenGLES2 = 8,
    kPluginRendererOpenGLES3 = 11,
    kPluginRendererMetal = 16,
};
enum PluginDeviceEventType : int
{
    kPluginDeviceEventInitialize = 0,
    kPluginDeviceEventShutdown = 1,
};

struct PluginAudioEffectDefinition;  // the plug-in's description of one audio effect (Runtime/Audio/AudioEffect.h)

// One plug-in; a null slot means the plug-in does not take part in that kind of call.
struct PluginCallbackRecord
{
    typedef void (*DeviceEventFunction)(void* device, int rendererType, int eventType);
    typedef void (*RenderEventFunction)(int eventID);
    // Points definitions at the plug-in's array of definitions; answers their count.
    typedef int (*AudioEffectDefinitionsFunction)(PluginAudioEffectDefinition*** definitions);

    void* unused0;
    DeviceEventFunction deviceEvent;
    RenderEventFunction renderEvent;
    AudioEffectDefinitionsFunction audioEffectDefinitions;
    void* unused4;
    void* unused5;
};

// The records in list order; made by the registrar's initialisers (Manager label), freed by
// its clean-ups.
struct PluginCallbackRegistry
{
    PluginCallbackRegistry();
    dynamic_array<PluginCallbackRecord> records;
};
PluginCallbackRegistry& GetPluginCallbackRegistry();

// Stores the renderer type on initialize (0), calls the device-event callbacks with the
// event type, then every record's device-event slot with (device, renderer type, event).
void SendGraphicsDeviceEventToPlugins(void* device, int rendererType, int eventType);
// With a graphics device: every record's render-event slot, each bracketed by the real
// device's before and after native-plug-in calls. Nothing before the device exists.
void SendRenderEventToPlugins(int eventID);
int GetPluginCount();
// The count slot 4 of record index gives, with definitions filled by the plug-in; 0 (and
// definitions untouched) past the last record or without the slot.
int GetPluginAudioEffectDefinitions(int index, PluginAudioEffectDefinition*** definitions);

// [SECTION] Plug-in interface
typedef CallbackArray<int> PluginDeviceEventCallbacks;
// Appends a device-event callback (called with the event type, no user data).
void RegisterDeviceEventCallback(PluginDeviceEventCallbacks::FunctionType callback);
// The array SendGraphicsDeviceEventToPlugins invokes; entries with user data are called as
// (user data, event type).
PluginDeviceEventCallbacks& GetPluginDeviceEventCallbacks();
// The renderer type of the last initialize event; kPluginRendererNone before one.
int GetPluginRendererType();
