/*
 * Keeps one process-wide list of cameras and starts captures by index into it. UpdateWebCamDevices
 * empties and refills the list through a callback; the lookups read what that left, so an index or
 * entry pointer holds only until the next update. StartWebCam turns a name into an index and works
 * on the target through its interface alone, so it needs no knowledge of the texture class.
 */
#include "Runtime/Video/WebCamDevices.h"

#include <string.h>

#include "Platform/Media/Media.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace webcam_devices
{
    typedef LabelledVector<WebCamDevice, kMemWebCam> DeviceList;

    DeviceList& Devices()
    {
        static DeviceList s_Devices;
        return s_Devices;
    }

    bool IsNameTaken(const DeviceList& devices, const core::string& name)
    {
        for (const WebCamDevice& device : devices)
            if (device.name == name)
                return true;
        return false;
    }

    // Called by the enumeration with the list that UpdateWebCamDevices passed as context.
    void AppendDevice(void* context, const char* name, int32_t flag)
    {
        DeviceList& devices = *static_cast<DeviceList*>(context);
        const core::string reported(name != nullptr ? name : "");
        core::string unique = reported;
        // Three cameras reported as "Cam" become "Cam", "Cam 1" and "Cam 2"; one then reported as
        // "Cam 1" becomes "Cam 1 1".
        for (int suffix = 1; IsNameTaken(devices, unique); ++suffix)
            unique = reported + Format(" %d", suffix);
        devices.push_back(WebCamDevice{unique, flag != 0 ? 1 : 0});
    }
}

void UpdateWebCamDevices()
{
    webcam_devices::DeviceList& devices = webcam_devices::Devices();
    devices.clear();
    media::EnumerateCameraDevices(&webcam_devices::AppendDevice, &devices);
}

int32_t GetWebCamDeviceCount() { return (int32_t)webcam_devices::Devices().size(); }

const WebCamDevice* GetWebCamDevice(int32_t index)
{
    const webcam_devices::DeviceList& devices = webcam_devices::Devices();
    return index >= 0 && (size_t)index < devices.size() ? &devices[(size_t)index] : nullptr;
}

int32_t FindWebCamDevice(const char* name)
{
    const webcam_devices::DeviceList& devices = webcam_devices::Devices();
    if (name != nullptr && name[0] != '\0')
    {
        for (size_t i = 0; i < devices.size(); ++i)
        {
            // The match is exact and case-sensitive, so a renamed duplicate is found only with its
            // suffix.
            if (strcmp(devices[i].name.c_str(), name) == 0)
                return (int32_t)i;
        }
        core::string message("Cannot find webcam device ");
        message += name;
        message += ".";
        ErrorString(message.c_str());
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications "
                "(like Skype).");
    return -1;
}

void StartWebCam(WebCamTarget& target, const char* deviceName, int32_t width, int32_t height, float frameRate)
{
    // Cleared before the lookup, so a failed start also leaves the target not playing; a caller
    // that wants the flag set must do so afterwards.
    target.SetPlaying(false);
    const int32_t device = FindWebCamDevice(deviceName);
    if (device < 0)
        return;
    // A second start keeps the record it made: replacing it would lose an open capture.
    if (target.GetNativeHandle() == nullptr)
        target.SetNativeHandle(media::CreateCameraCapture());
    // On an open device the new size and rate are ignored.
    if (!target.IsDeviceOpen())
        target.CreateCapture(device, width, height, frameRate);
}
