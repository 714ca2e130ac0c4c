#pragma once
// [SECTION] VRDeviceManager: which VR device, if any, the player runs with.
// One instance from the VR module's start-up to its shut-down. It loads the first
// registered device of the requested list (the command line's "vrmode" names before the
// build's "enabledVRDevices"), carries device switches requested while running to the next
// frame, keeps each unloaded device's render scales and connects the device to the
// engine's start-up, frame, scene-load and quit notifications. Main thread only.

#include <map>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

class VRDevice;
struct GlobalCallbacks;

class VRDeviceManager
{
public:
    VRDeviceManager();
    ~VRDeviceManager();

    static void BuildRequestedDeviceList(std::vector<core::string>& out);
    void LoadDevice(const std::vector<core::string>& names, bool initialize);
    void UnloadDevice();
    void RequestDeviceSwitch(const std::vector<core::string>& names, bool enable);
    void EnsureDevice();
    void Update();

    // The notification handlers.
    void OnGraphicsInitialized();
    void OnBeforeFirstScene();

    VRDevice* GetDevice() const { return m_Device; }
    const char* GetCurrentDeviceName() const { return m_CurrentDeviceName.c_str(); }
    bool IsInitialized() const { return m_Initialized; }
    bool IsSwitchPending() const { return m_SwitchPending; }
    bool GetEnableAfterSwitch() const { return m_EnableAfterSwitch; }

private:
    bool m_SwitchPending = false;
    bool m_EnableAfterSwitch = false;
    std::vector<core::string> m_RequestedDevices;
    core::string m_CurrentDeviceName = core::string("None");
    bool m_Initialized = false;
    std::map<core::string, std::pair<float, float>> m_SavedScales;
    VRDevice* m_Device = nullptr;
};

// Null outside the module's start-up and shut-down.
VRDeviceManager* GetVRDeviceManager();

// The module's hooks (the player registers the module with its other modules).
void RegisterVRModule(GlobalCallbacks& callbacks);
void VRModuleStart();
void VRModuleStop();

// The current device's five player-loop entries; the device writes them in Initialize and
// clears them in Shutdown.
void RegisterVRDevicePlayerLoopHooks();
void UnregisterVRDevicePlayerLoopHooks();
enum
{
    kVRManagerUpdateSlot = 4,
    kVRUpdateTrackingSlot = 26,
    kVRFixedUpdateSlot = 40,
    kVRFrameBeginHook = 117,
    kVRBeforePresentHook = 118,
    kVRAfterPresentSlot = 96,
};
