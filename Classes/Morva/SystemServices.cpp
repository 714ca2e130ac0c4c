#include "Classes/Morva/SystemServices.h"

#include <stdio.h>
#include <string.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    // Kept apart from the string, so a missing name is also remembered and not looked up again.
    bool s_StoryboardRead = false;
    core::string s_Storyboard;
    LocationRecord s_Location = {};
    HeadingRecord s_Heading = {};

    // A bounded search with memcmp, because the profile is binary: strstr would stop at the first
    // zero byte and could run past the end.
    const char* Find(const char* begin, const char* end, const char* marker)
    {
        const size_t length = strlen(marker);
        for (const char* at = begin; at + length <= end; ++at)
        {
            if (memcmp(at, marker, length) == 0)
                return at;
        }
        return nullptr;
    }
}

const char* GetLaunchStoryboardName()
{
    if (!s_StoryboardRead)
    {
        s_StoryboardRead = true;
        const host::PropertyList* name = host::GetInfoDictionary().Find("UILaunchStoryboardName");
        // A value that is not a string is treated like a missing one.
        s_Storyboard = name != nullptr && name->GetType() == host::PropertyList::kString ? name->GetString() : "";
    }
    // The pointer leads into s_Storyboard, so it holds only until ForgetLaunchStoryboardName.
    return s_Storyboard.empty() ? nullptr : s_Storyboard.c_str();
}

void ForgetLaunchStoryboardName()
{
    s_StoryboardRead = false;
    s_Storyboard.clear();
}

bool ParseProvisioningProfile(const char* bytes, size_t length, host::PropertyList& out)
{
    if (bytes == nullptr)
        return false;
    // The profile is a signed envelope around the property list; Latin-1 keeps every byte.
    const char* end = bytes + length;
    const char* start = Find(bytes, end, "<plist");
    if (start == nullptr)
        return false;
    // The search begins at the opening marker, so a closing tag earlier in the envelope is
    // ignored.
    const char* stop = Find(start, end, "</plist>");
    if (stop == nullptr)
        return false;
    // The cut ends before the closing tag, which is then put back: "xx<plist>A</plist>yy" gives
    // "<plist>A" and then "<plist>A</plist>".
    core::string text(start, (size_t)(stop - start));
    text.append("</plist>");
    // Parsed into a local first, so that out changes only on success.
    host::PropertyList parsed;
    if (!host::ParsePropertyList(text.c_str(), text.size(), parsed))
        return false;
    out = parsed;
    return true;
}

bool GetEmbeddedProvisioningProfile(host::PropertyList& out)
{
    const char* bundle = HostGetBundlePath();
    if (bundle == nullptr)
        return false;
    core::string path(bundle);
    path.append("/embedded.mobileprovision");
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    core::string bytes;
    char buffer[4096];
    size_t read;
    // Appended by length, since the envelope may contain zero bytes.
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, read);
    fclose(file);
    return ParseProvisioningProfile(bytes.c_str(), bytes.size(), out);
}

bool IsIdleTimerEnabled() { return HostIsIdleTimerEnabled(); }
void SetIdleTimerEnabled(bool enabled) { HostSetIdleTimerEnabled(enabled); }

void StoreLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                   float verticalAccuracy)
{
    s_Location = LocationRecord{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void StoreHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    // Set field by field; the record's unused member keeps its initial zero.
    s_Heading.magneticHeading = magneticHeading;
    s_Heading.trueHeading = trueHeading;
    s_Heading.rawX = x;
    s_Heading.rawY = y;
    s_Heading.rawZ = z;
    s_Heading.timestamp = timestamp;
}

// These return the live records, so a later store changes what the caller sees. Copy the record to
// keep one reading.
const LocationRecord& GetLocationRecord() { return s_Location; }
const HeadingRecord& GetHeadingRecord() { return s_Heading; }

// The callback is never called, so the caller's list gains nothing.
void HostCameraEnumerateDevices(void*, HostCameraDeviceCallback) {}
void* HostCameraStartCapture(void*, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
void* HostCameraPlay(void* capture) { return capture; }
void* HostCameraPause(void* capture, void*) { return capture; }
void* HostCameraGetTexture(void* capture) { return capture; }
void HostCameraStop(void*) {}
// Both sizes are left as they were, so the caller must set them beforehand.
void HostCameraGetVideoSize(void*, int32_t*, int32_t*) {}
int32_t HostCameraGetRotationAngle(void*) { return 0; }
bool HostCameraIsVerticallyMirrored(void*) { return false; }
