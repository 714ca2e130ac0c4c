/*
 * Keeps a map from 128-bit identifiers to interface tables and hands out a static table of
 * functions that read and fill it. Whether the map exists decides everything: without it lookups
 * answer null, registrations are dropped and GetPluginInterfaceRegistry answers null.
 * CreatePluginInterfaceRegistry therefore has to run before RegisterGraphicsPluginInterface. The
 * map stores bare pointers and never frees the tables, so a registered table must outlive its
 * entry.
 */
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Managers/PluginCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    struct GUIDLess
    {
        bool operator()(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) const
        {
            // The high word decides and the low word breaks ties: (1, 9) comes before (2, 0), and
            // (1, 3) before (1, 9). Two identifiers are the same key only when both words match.
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        }
    };
    typedef std::map<PluginInterfaceGUID, void*, GUIDLess,
                     LabelledAllocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanent>>
        InterfaceMap;

    constinit InterfaceMap* s_Interfaces = nullptr;
    constinit PluginInterfaceRegistry s_Registry = {};
    constinit GraphicsPluginInterface s_Graphics = {};

    void* Lookup(uint64_t high, uint64_t low)
    {
        if (s_Interfaces == nullptr)
            return nullptr;
        auto found = s_Interfaces->find(PluginInterfaceGUID{high, low});
        return found != s_Interfaces->end() ? found->second : nullptr;
    }

    void Add(uint64_t high, uint64_t low, void* interfaceTable)
    {
        if (s_Interfaces != nullptr)
            s_Interfaces->emplace(PluginInterfaceGUID{high, low}, interfaceTable);  // the first one stays
    }

    void* GetInterface(const PluginInterfaceGUID* guid)
    {
        return guid != nullptr ? Lookup(guid->high, guid->low) : nullptr;
    }
    void RegisterInterface(const PluginInterfaceGUID* guid, void* interfaceTable)
    {
        if (guid != nullptr)
            Add(guid->high, guid->low, interfaceTable);
    }

    int32_t GetRenderer()
    {
        return GetPluginRendererType();
    }
    void UnregisterDeviceEventCallback(GraphicsPluginInterface::DeviceEventCallback callback)
    {
        GetPluginDeviceEventCallbacks().Unregister(callback);
    }

    void InitializeRegistry(void*) { CreatePluginInterfaceRegistry(); }
    void InitializeGraphics(void*) { RegisterGraphicsPluginInterface(); }
    void CleanupRegistry(void*) { DestroyPluginInterfaceRegistry(); }

    // The registry's order value, -1, lies below the graphics interface's 0, because Add would
    // silently drop the graphics table if the map did not exist yet. The graphics registrar needs
    // no clean-up: its table is static and its entry goes with the map.
    InitializeAndCleanupRegistrar s_RegistryRegistrar(&InitializeRegistry, &CleanupRegistry, -1);
    InitializeAndCleanupRegistrar s_GraphicsRegistrar(&InitializeGraphics, nullptr, 0);
}

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    return s_Interfaces != nullptr ? &s_Registry : nullptr;
}

void CreatePluginInterfaceRegistry()
{
    // A repeated call keeps the existing map and its entries; the function pointers below are just
    // set to the same values again.
    if (s_Interfaces == nullptr)
        s_Interfaces = MORVA_NEW(InterfaceMap, kMemPermanent)();
    s_Registry.GetInterface = &GetInterface;
    s_Registry.RegisterInterface = &RegisterInterface;
    s_Registry.GetInterfaceSplit = &Lookup;
    s_Registry.RegisterInterfaceSplit = &Add;
}

void RegisterGraphicsPluginInterface()
{
    s_Graphics.GetRenderer = &GetRenderer;
    s_Graphics.RegisterDeviceEventCallback = &RegisterDeviceEventCallback;
    s_Graphics.UnregisterDeviceEventCallback = &UnregisterDeviceEventCallback;
    Add(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow, &s_Graphics);
}

void DestroyPluginInterfaceRegistry()
{
    if (s_Interfaces == nullptr)
        return;
    MORVA_DELETE(s_Interfaces, kMemPermanent);
    // Cleared so that a plug-in still holding the static table gets null from lookups, and its
    // registrations do nothing, instead of reaching the freed map.
    s_Interfaces = nullptr;
}
