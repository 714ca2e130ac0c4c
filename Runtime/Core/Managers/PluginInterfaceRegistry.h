#pragma once
// [SECTION] The native plug-in interface registry.
// One table through which plug-ins and the engine's modules publish interface tables under
// 128-bit identifiers and find them again. The first registration of an identifier stays;
// lookups of identifiers never registered answer null. At start-up the engine registers
// its graphics interface (the renderer of the latest device-initialise event and the
// device-event callback subscription). Main thread: the map takes no lock.
//
//   PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
//   void* graphics = registry->GetInterfaceSplit(kGraphicsInterfaceHigh, kGraphicsInterfaceLow);

#include <stdint.h>

// Two 64-bit words, high first.
struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

// The table handed to plug-ins; the order of the entries is fixed (plug-ins call them).
struct PluginInterfaceRegistry
{
    void* (*GetInterface)(const PluginInterfaceGUID* guid);
    void (*RegisterInterface)(const PluginInterfaceGUID* guid, void* interfaceTable);
    void* (*GetInterfaceSplit)(uint64_t high, uint64_t low);
    void (*RegisterInterfaceSplit)(uint64_t high, uint64_t low, void* interfaceTable);
};

// The engine's graphics interface.
enum : uint64_t
{
    kGraphicsPluginInterfaceHigh = 0x7CBA0A9CA4DDB544ull,
    kGraphicsPluginInterfaceLow = 0x8C5AD4926EB17B11ull,
};
struct GraphicsPluginInterface
{
    typedef void (*DeviceEventCallback)(int eventType);
    // The renderer of the latest device-initialise event; 4 before any.
    int32_t (*GetRenderer)();
    // At most 64 callbacks (an error past that).
    void (*RegisterDeviceEventCallback)(DeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(DeviceEventCallback callback);
};

// Null before the registrar's initialisation and after its clean-up.
PluginInterfaceRegistry* GetPluginInterfaceRegistry();
// The registry's piece-wise set-up and tear-down (the registrar runs them; tests too).
void CreatePluginInterfaceRegistry();
void RegisterGraphicsPluginInterface();
void DestroyPluginInterfaceRegistry();
