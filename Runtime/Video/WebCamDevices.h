#pragma once
// [SECTION] Webcam device services: the process-wide list of webcam devices (name and
// flag, in the platform's order), the lookup of a device by name, and the start of a
// capture on a WebCamTarget (what the webcam texture implements). The list holds what the
// last UpdateWebCamDevices found; lookups do not enumerate again. A name already in the
// list gets " 1", " 2", ... (the first free one, each tried on the reported name). Main
// thread.
//
// Lookup: a non-empty name finds the first device of that name, else logs "Cannot find
// webcam device <name>."; an empty name means device 0, or logs that no webcam is
// available. Both answer -1 when nothing is found.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

struct WebCamDevice
{
    core::string name;
    int32_t flag;  // 1 when the platform reports it set
};

// What a start needs of a webcam texture.
class WebCamTarget
{
public:
    virtual ~WebCamTarget() {}
    virtual void SetPlaying(bool playing) = 0;
    // The platform's capture record, null while there is none.
    virtual void* GetNativeHandle() const = 0;
    virtual void SetNativeHandle(void* handle) = 0;
    virtual bool IsDeviceOpen() const = 0;
    // Opens the device on the capture record at the requested size and rate.
    virtual void CreateCapture(int32_t deviceIndex, int32_t width, int32_t height, float frameRate) = 0;
};

// Empties the list and fills it from the platform's cameras.
void UpdateWebCamDevices();
int32_t GetWebCamDeviceCount();
// Null outside 0..count-1.
const WebCamDevice* GetWebCamDevice(int32_t index);
// The device index, -1 (logged) when there is none.
int32_t FindWebCamDevice(const char* name);
// Clears the playing flag; for a found device makes the capture record (unless the target
// has one already) and opens the device unless it is open.
void StartWebCam(WebCamTarget& target, const char* deviceName, int32_t width, int32_t height, float frameRate);
