#pragma once
// [SECTION] The VR device registry.
// Copies of the descriptors that providers registered, in registration order. Only names
// the build lists in "enabledVRDevices" are accepted; names compare ignoring ASCII case.
// At start-up the registry publishes the VR plug-in interface (register a descriptor,
// request eye-texture recreation) in the plug-in interface registry. Main thread only.

struct VRDeviceDescriptor;

// Ignored unless the build lists the name; an entry of the same name is removed and the
// copy appended. The copy's three name fields are cut to 63 characters.
void RegisterDevice(const VRDeviceDescriptor* descriptor);
// The registered copy of that name, or null.
const VRDeviceDescriptor* FindVRDeviceDescriptor(const char* name);
int GetRegisteredVRDeviceCount();
const VRDeviceDescriptor* GetRegisteredVRDevice(int index);
// Empties the registry (module shut-down, tests).
void ClearVRDeviceRegistry();
// Publishes the interface record (the registrar does this at start-up; tests call it after
// making a registry of their own).
void PublishVRPluginInterface();
