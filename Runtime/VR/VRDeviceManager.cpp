#include "Runtime/VR/VRDeviceManager.h"

#include <string.h>

#include "Platform/VR/StandInViewerLibrary.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/VR/Cardboard/CardboardDevice.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceRegistry.h"
#include "Runtime/VR/VRNodeTracker.h"
#include "Runtime/VR/VRProvider.h"

namespace
{
    constinit VRDeviceManager* s_Manager = nullptr;

    VRDeviceDescriptor MakeNoneDescriptor()
    {
        VRDeviceDescriptor none;
        memset(&none, 0, sizeof(none));
        strcpy(none.deviceName, "None");
        strcpy(none.productName, "None");
        return none;
    }

    void OnGraphicsInitialized()
    {
        if (s_Manager != nullptr)
            s_Manager->OnGraphicsInitialized();
    }
    void OnBeforeFirstScene()
    {
        if (s_Manager != nullptr)
            s_Manager->OnBeforeFirstScene();
    }
    void OnPlayerQuit()
    {
        if (VRDevice* device = GetVRDevice())
            device->OnPlayerQuit();
    }
    void OnSingleSceneLoaded()
    {
        if (VRDevice* device = GetVRDevice())
        {
            if (VRNodeTracker* tracker = device->GetNodeTracker())
                tracker->ResetTrackedTransforms();
        }
    }
    void OnAudioConfigurationReset()
    {
        if (VRDevice* device = GetVRDevice())
            device->ApplyAudioDrivers();
    }
    void ManagerUpdate()
    {
        if (s_Manager != nullptr)
            s_Manager->Update();
    }

    // The device's entries call the slot on the current device.
    void DeviceUpdateTracking()
    {
        if (VRDevice* device = GetVRDevice())
            device->UpdateTracking();
    }
    void DeviceFixedUpdate()
    {
        if (VRDevice* device = GetVRDevice(); device != nullptr && IsWorldPlayingThisFrame())
            device->FixedUpdate();
    }
    void DeviceFrameBegin()
    {
        if (VRDevice* device = GetVRDevice())
            device->FrameBegin();
    }
    void DeviceBeforePresent()
    {
        if (VRDevice* device = GetVRDevice())
            device->BeforePresent();
    }
    void DeviceAfterPresent()
    {
        if (VRDevice* device = GetVRDevice())
            device->AfterPresent();
    }

    void LoadVRModule() {}
}

VRDevice* GetVRDevice()
{
    if (s_Manager == nullptr || s_Manager->GetDevice() == nullptr)
        return nullptr;
    // Only the device the manager installed counts (tests may install other devices).
    return static_cast<IVRDevice*>(s_Manager->GetDevice()) == GetIVRDevice() ? s_Manager->GetDevice() : nullptr;
}

VRDeviceManager* GetVRDeviceManager()
{
    return s_Manager;
}

// [SECTION] Player-loop entries
void RegisterVRDevicePlayerLoopHooks()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    slots[kVRUpdateTrackingSlot] = &DeviceUpdateTracking;
    slots[kVRFixedUpdateSlot] = &DeviceFixedUpdate;
    slots[kVRFrameBeginHook] = &DeviceFrameBegin;
    slots[kVRBeforePresentHook] = &DeviceBeforePresent;
    slots[kVRAfterPresentSlot] = &DeviceAfterPresent;
}

void UnregisterVRDevicePlayerLoopHooks()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    slots[kVRUpdateTrackingSlot] = nullptr;
    slots[kVRFixedUpdateSlot] = nullptr;
    slots[kVRFrameBeginHook] = nullptr;
    slots[kVRBeforePresentHook] = nullptr;
    slots[kVRAfterPresentSlot] = nullptr;
}

// [SECTION] VRDeviceManager
VRDeviceManager::VRDeviceManager()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.engineGraphicsInitialized.Register(&::OnGraphicsInitialized);
    callbacks.beforeFirstSceneLoad.Register(&::OnBeforeFirstScene);
    callbacks.playerQuit.Register(&OnPlayerQuit);
    callbacks.levelWasLoaded.Register(&OnSingleSceneLoaded);
    callbacks.audioConfigurationReset.Register(&OnAudioConfigurationReset);
    GetPlayerLoopSlots().slots[kVRManagerUpdateSlot] = &ManagerUpdate;
}

VRDeviceManager::~VRDeviceManager()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.engineGraphicsInitialized.Unregister(&::OnGraphicsInitialized);
    callbacks.beforeFirstSceneLoad.Unregister(&::OnBeforeFirstScene);
    callbacks.playerQuit.Unregister(&OnPlayerQuit);
    callbacks.levelWasLoaded.Unregister(&OnSingleSceneLoaded);
    callbacks.audioConfigurationReset.Unregister(&OnAudioConfigurationReset);
    GetPlayerLoopSlots().slots[kVRManagerUpdateSlot] = nullptr;
}

void VRDeviceManager::BuildRequestedDeviceList(std::vector<core::string>& out)
{
    out.clear();
    if (const BuildSettings* build = GetBuildSettingsPtr())
        out = build->enabledVRDevices;
    if (out.empty())
    {
        out.push_back(core::string("None"));
        return;
    }
    if (!HasCommandLineArgument("vrmode"))
        return;
    const core::string value = GetFirstValueForCommandLineArgument("vrmode");
    if (value.empty())
        return;
    std::vector<core::string> pieces;
    size_t start = 0;
    while (true)
    {
        const size_t comma = value.find(',', start);
        pieces.push_back(value.substr(start, comma == core::string::npos ? core::string::npos : comma - start));
        if (comma == core::string::npos)
            break;
        start = comma + 1;
    }
    out.insert(out.begin(), pieces.begin(), pieces.end());
}

void VRDeviceManager::LoadDevice(const std::vector<core::string>& names, bool initialize)
{
    UnloadDevice();
    for (const core::string& name : names)
    {
        const VRDeviceDescriptor* descriptor = FindVRDeviceDescriptor(name.c_str());
        if (descriptor == nullptr)
            continue;
        if (strncmp(descriptor->deviceName, "None", 64) == 0)
        {
            m_SwitchPending = false;
            m_CurrentDeviceName.assign(descriptor->deviceName);
            m_Initialized = false;
            return;
        }
        VRDevice* device = MORVA_NEW(VRDevice, kMemVR)(descriptor);
        m_Device = device;
        SetIVRDevice(device);
        if (initialize && !device->Initialize(!m_SwitchPending || m_EnableAfterSwitch))
        {
            device->Shutdown();
            SetIVRDevice(nullptr);
            m_Device = nullptr;
            MORVA_DELETE(device, kMemVR);
            continue;
        }
        m_CurrentDeviceName.assign(descriptor->deviceName);
        m_Initialized = initialize;
        m_SwitchPending = false;
        auto saved = m_SavedScales.find(core::string(descriptor->deviceName));
        if (saved != m_SavedScales.end())
        {
            device->SetRenderScale(saved->second.first);
            device->SetRenderViewportScale(saved->second.second);
        }
        if (initialize)
            PrintfConsole("[VRDevice] Successfully created device %s.\n", descriptor->deviceName);
        return;
    }
}

void VRDeviceManager::UnloadDevice()
{
    m_CurrentDeviceName.assign("None");
    m_Initialized = false;
    if (m_Device == nullptr)
        return;
    VRDevice* device = m_Device;
    m_SavedScales[core::string(device->GetDeviceName())] =
        std::make_pair(device->GetRenderScale(), device->GetRenderViewportScale());
    device->Shutdown();
    SetIVRDevice(nullptr);
    m_Device = nullptr;
    MORVA_DELETE(device, kMemVR);
}

void VRDeviceManager::RequestDeviceSwitch(const std::vector<core::string>& names, bool enable)
{
    if (m_Device != nullptr && m_Device->GetState().cannotUnload != 0)
    {
        WarningString(Format("VRDevice %s cannot be unloaded on this platform. Requested VRDevice %s will not be loaded.",
                             m_Device->GetDeviceName(), names.empty() ? "" : names.front().c_str())
                          .c_str());
        return;
    }
    m_SwitchPending = true;
    m_RequestedDevices = names;
    m_EnableAfterSwitch = enable;
}

void VRDeviceManager::EnsureDevice()
{
    std::vector<core::string> list;
    BuildRequestedDeviceList(list);
    if (m_Device != nullptr && !list.empty() && StrICmp(m_Device->GetDeviceName(), list.front().c_str()) != 0)
        UnloadDevice();
    if (m_Initialized)
        return;
    if (m_Device != nullptr)
        m_Initialized = m_Device->Initialize(!m_SwitchPending || m_EnableAfterSwitch);
    if (!m_Initialized)
        LoadDevice(list, true);
}

void VRDeviceManager::Update()
{
    if (m_Device != nullptr)
    {
        const VRDeviceState& state = m_Device->GetState();
        if (state.quitRequested != nullptr && state.quitRequested())
        {
            if (InputManager* input = GetInputManagerIfExists())
                input->RequestQuit();
        }
        else
        {
            m_Device->UpdateUserPresence();
        }
        m_Device->UpdatePresence();
    }
    if (m_SwitchPending)
    {
        // A copy: loading may request another switch.
        const std::vector<core::string> requested = m_RequestedDevices;
        LoadDevice(requested, true);
    }
    if (m_EnableAfterSwitch && m_Device != nullptr)
    {
        m_Device->StartRendering();
        if (m_Device->GetActive())
            m_EnableAfterSwitch = false;
    }
    if (m_Device != nullptr)
        m_Device->UpdateSplash();
}

void VRDeviceManager::OnGraphicsInitialized()
{
    RegisterCardboardDevice();
    const VRDeviceDescriptor none = MakeNoneDescriptor();
    RegisterDevice(&none);
    std::vector<core::string> list;
    BuildRequestedDeviceList(list);
    LoadDevice(list, false);
}

void VRDeviceManager::OnBeforeFirstScene()
{
    EnsureDevice();
    if (m_Device != nullptr)
        m_Device->StartRendering();
}

// [SECTION] The module
void RegisterVRModule(GlobalCallbacks& callbacks)
{
    if (callbacks.loadModules.IsRegistered(&LoadVRModule))
        return;
    callbacks.loadModules.Register(&LoadVRModule);
    // The player links the cardboard integration (our stand-in of the viewer plug-in).
    viewer::RegisterCardboardIntegrationClass();
    callbacks.initializeModules.Register(&VRModuleStart);
    callbacks.cleanupModules.Register(&VRModuleStop);
}

void VRModuleStart()
{
    if (s_Manager == nullptr)
        s_Manager = MORVA_NEW(VRDeviceManager, kMemVR)();
}

void VRModuleStop()
{
    if (s_Manager == nullptr)
        return;
    s_Manager->UnloadDevice();
    MORVA_DELETE(s_Manager, kMemVR);
    s_Manager = nullptr;
}
