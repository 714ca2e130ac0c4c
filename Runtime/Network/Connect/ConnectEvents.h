#pragma once
// [SECTION] Connect events and the common header. The connect client describes the app, the
// device and the session to the analytics service with these events (written by the cloud
// event writer under service "analytics", version 1) and one common header, sent once per
// batch and as {"common": header} in the configuration request.
//
// Events (name, record flags, own keys):
//   AppStartEvent    "appStart"   1  -
//   AppStopEvent     "appStop"    1  -
//   AppInstallEvent  "appInstall" 1  "morva_ver", "app_ver" (each only when not empty)
//   AppUpdateEvent   "appUpdate"  1  as appInstall
//   AppRunningEvent  "appRunning" 0  "duration", "focus_duration"/"play_duration"/
//                                    "user_duration" (when not 0), "local_time_offset" (ms)
//   DeviceInfoEvent  "deviceInfo" 2  the device keys, or only "adsid" and "ads_tracking"
//
// The device check (each ready state): the light part (OS, app and engine versions, rooted
// and debug flags, VR name and model) with its "device_info_hash" (XXH32, engine seed, of
// "%s%s%s%d%d%s%s" over them) decides whether anything is sent; a changed device on an
// installed app also reports the changed versions with "appUpdate".

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"

class JsonWriteTransfer;
struct GUID;

namespace MorvaEngine
{
namespace Connect
{
    class BasePersistentValues;

    extern const char* const kConnectServiceName;  // "analytics"
    extern const char* const kPlatformName;        // "iPhonePlayer"
    enum : uint32_t { kPlatformId = 8 };

    // The engine version text and "m" followed by it.
    core::string GetEngineVersionText();
    core::string GetSdkVersionText();
    // 32 hexadecimal digits: each of the four words with its least significant digit first.
    core::string GuidToHexText(const GUID& guid);

    struct CommonHeader
    {
        CommonHeader();
        core::string appId;
        core::string userId;
        uint64_t sessionId = 0;
        bool debugDevice = false;
        core::string cloudUserId, cloudProjectId, organizationId;
        core::string localProjectId;
        core::string buildGuid;
        core::string machineId;
        core::string deviceId;

        // The header's JSON object text, keys in order, optional ones left out when empty.
        core::string ToJson() const;
        void Write(JsonWriteTransfer& writer) const;
    };

    class AppStartEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        AppStartEvent() : CloudServiceEvent("appStart", CloudWebService::kDeliverCloseBlock) {}
    };

    class AppStopEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        AppStopEvent() : CloudServiceEvent("appStop", CloudWebService::kDeliverCloseBlock) {}
    };

    class AppInstallEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        AppInstallEvent() : AppInstallEvent("appInstall") {}
        void WriteFields(JsonWriteTransfer& writer) override;
        core::string engineVersion;
        core::string appVersion;

    protected:
        explicit AppInstallEvent(const char* name);
    };

    class AppUpdateEvent : public AppInstallEvent
    {
    public:
        AppUpdateEvent() : AppInstallEvent("appUpdate") {}
    };

    class AppRunningEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        AppRunningEvent() : CloudServiceEvent("appRunning", CloudWebService::kDeliverWhenBlockCloses) {}
        void WriteFields(JsonWriteTransfer& writer) override;
        uint32_t duration = 0;
        uint32_t focusDuration = 0;
        uint32_t playDuration = 0;
        uint32_t userDuration = 0;
        int32_t localTimeOffset = 0;
    };

    // The light part of the device description: what the device check compares.
    struct DeviceLightFacts
    {
        core::string osVersion;
        core::string appVersion;
        core::string engineVersion;
        bool rooted = false;
        bool debugBuild = false;
        core::string vrDeviceName;
        core::string vrDeviceModel;

        uint32_t ComputeHash() const;
        bool SameAs(const DeviceLightFacts& other) const;
    };

    // The rest of the device description, written after the hash. Bit sets: "sensors" bit 0
    // gyroscope, 1, 2 and 7 always, 3 compass, 4 multi-touch on the main view, 5 an iPhone
    // model, 6 force touch; "flags" bits 6, 11, 30, 31 always, 24 compute shaders, 25
    // instancing; "gfx_tex" bit 0 always, bits 1-9 texture formats 12, 33, 34, 36, 47, 57, 20,
    // 17, 18; "gfx_rt" bit 0 always, bits 1-7 render-texture formats 1, 3, 2, 11, 8, 14, 13,
    // bit 8 rendering into cubemaps; "gfx_flags" in kGfxFlagNames' order (DeviceFacts.cpp).
    struct DeviceHeavyFacts
    {
        std::vector<core::string> vrDevices;
        std::vector<core::string> buildTags;
        core::string model;
        core::string deviceName;
        core::string cpu;
        uint32_t cpuCount = 0;
        uint32_t ram = 0;
        uint32_t vram = 0;
        core::string screen;
        uint32_t dpi = 0;
        core::string language;
        uint32_t sensors = 0;
        uint32_t flags = 0;
        core::string appName;
        core::string appInstallMode;
        core::string appInstallStore;
        core::string appBuildVersion;
        int32_t gfxDeviceId = 0;
        int32_t gfxVendorId = 0;
        core::string gfxName;
        core::string gfxVendor;
        core::string gfxVersion;
        core::string gfxDriver;
        uint32_t gfxShader = 0;
        uint32_t gfxApi = 0;
        uint32_t gfxTex = 0;
        uint32_t gfxRt = 0;
        uint32_t gfxFlags = 0;
        int32_t maxTextureSize = 0;
        uint32_t copyTextureSupport = 0;
        int32_t maxCubemapSize = 0;
        int32_t renderTargetCount = 0;
    };

    // The heavy facts of this device from the host, the build settings, the screen and the
    // graphics capabilities.
    DeviceHeavyFacts CollectDeviceHeavyFacts();
    // The API version text without the driver text and the character before it, when the
    // driver text occurs at position 2 or later.
    core::string GraphicsVersionWithoutDriver(const core::string& version, const core::string& driver);
    // The install mode's text: 1 "store", 2 "dev_release", 3 "adhoc", 4 "enterprise", 5
    // "editor", else "".
    const char* InstallModeText(int32_t mode);

    class DeviceInfoEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        DeviceInfoEvent() : CloudServiceEvent("deviceInfo", CloudWebService::kDeliverSaveBlock) {}
        void WriteFields(JsonWriteTransfer& writer) override;

        DeviceLightFacts light;
        uint32_t hash = 0;
        bool hasHeavy = false;
        DeviceHeavyFacts heavy;
        // The advertising form: only "adsid" and "ads_tracking".
        bool advertisingForm = false;
        core::string advertisingId;
        bool adsTracking = false;
    };

    // Milliseconds from local to UTC calendar time: negative east of UTC.
    int32_t ComputeLocalTimeOffsetMilliseconds(int64_t secondsSince1970);

    // The outcome of one device check.
    struct DeviceCheckResult
    {
        bool sendDeviceInfo = false;
        bool sendUpdate = false;
        core::string updatedEngineVersion;  // set when it changed
        core::string updatedAppVersion;
        uint32_t hash = 0;
    };

    // Compares facts with the cached copy (then caches them) and the stored hash; updates
    // the stored hash and versions as a sent check does. installed: the stored install flag
    // read before the ready state's install step.
    DeviceCheckResult RunDeviceCheck(const DeviceLightFacts& facts, DeviceLightFacts& cache, bool& cacheValid,
                                     BasePersistentValues& values, bool installed);
}
}
