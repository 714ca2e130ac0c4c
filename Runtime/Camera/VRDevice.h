#pragma once
// [SECTION] The loaded VR device.
// Code that a VR device changes (present, pause, first scene, splash) asks GetIVRDevice
// first. The device is the VR module's interface slot (ModuleInterfaces.h): null while no
// VR device is loaded, which is always so in this build (no VR module).

#include "Runtime/Core/Startup/ModuleInterfaces.h"
