#pragma once
// [SECTION] Small system services of the shell: the launch storyboard's name, the bundle's
// provisioning profile, the idle timer, the location and heading records the location
// delegate writes, and the camera-capture entry points (this program offers no camera).
// Main thread.

#include <stddef.h>
#include <stdint.h>

namespace host { class PropertyList; }

// Info.plist's "UILaunchStoryboardName", read once; null without it.
const char* GetLaunchStoryboardName();
// Tests: read again at the next question.
void ForgetLaunchStoryboardName();

// The bundle's "embedded.mobileprovision": its text from "<plist" to "</plist>" parsed as a
// property list. False (out untouched) when the file, either marker or the parse fails.
bool GetEmbeddedProvisioningProfile(host::PropertyList& out);
// The same over a profile's bytes.
bool ParseProvisioningProfile(const char* bytes, size_t length, host::PropertyList& out);

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

struct LocationRecord
{
    double timestamp;  // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

struct HeadingRecord
{
    float magneticHeading;
    float trueHeading;
    float unused;
    float rawX;
    float rawY;
    float rawZ;
    double timestamp;  // seconds since 1970
};

void StoreLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                   float verticalAccuracy);
void StoreHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);
const LocationRecord& GetLocationRecord();
const HeadingRecord& GetHeadingRecord();

// Camera capture: no devices, no capture object.
typedef void (*HostCameraDeviceCallback)(void* list, const char* name, int32_t frontFacing);
void HostCameraEnumerateDevices(void* list, HostCameraDeviceCallback callback);  // adds none
void* HostCameraStartCapture(void* texture, int32_t device, int32_t width, int32_t height, int32_t fps);  // null
void* HostCameraPlay(void* capture);
void* HostCameraPause(void* capture, void* texture);
void* HostCameraGetTexture(void* capture);
void HostCameraStop(void* capture);
void HostCameraGetVideoSize(void* capture, int32_t* width, int32_t* height);  // writes nothing
int32_t HostCameraGetRotationAngle(void* capture);                            // 0
bool HostCameraIsVerticallyMirrored(void* capture);                           // false
