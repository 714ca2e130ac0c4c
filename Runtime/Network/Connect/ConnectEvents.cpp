/*
 * Turns app, device and session facts into the JSON members of the analytics events, and decides
 * when a device description is due. CommonHeader::Write and the events' WriteFields overrides push
 * members to a JsonWriteTransfer in a fixed order through Put and PutIfSet. RunDeviceCheck
 * compares the light facts with a copy in memory and a stored hash, and its result tells the
 * caller which events to fill. Nothing here queues an event; that is left to the caller.
 */
#include "Runtime/Network/Connect/ConnectEvents.h"

#include <time.h>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Network/Connect/PersistentValues.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace MorvaEngine
{
namespace Connect
{
    const char* const kConnectServiceName = "analytics";
    const char* const kPlatformName = "iPhonePlayer";

    namespace
    {
        // The writer takes fields by reference; it only reads them.
        template<class T>
        void Put(JsonWriteTransfer& writer, const T& value, const char* name)
        {
            // Callers pass temporaries and constants here, so this helper only suits a transfer
            // that reads the value: assigning through the cast would be undefined for a const
            // object.
            writer.Transfer(const_cast<T&>(value), name);
        }

        void PutIfSet(JsonWriteTransfer& writer, const core::string& value, const char* name)
        {
            if (!value.empty())
                Put(writer, value, name);
        }
    }

    core::string GetEngineVersionText()
    {
        return core::string(kEngineReleaseString, kMemCloudService);
    }

    core::string GetSdkVersionText()
    {
        return Format("m%s", kEngineReleaseString);
    }

    core::string GuidToHexText(const GUID& guid)
    {
        static const char kDigits[] = "0123456789abcdef";
        char text[33];
        // Eight digits per word, lowest four bits first: the word 0x12345678 becomes "87654321",
        // the reverse of its usual notation.
        for (int word = 0; word < 4; ++word)
            for (int digit = 0; digit < 8; ++digit)
                text[word * 8 + digit] = kDigits[(guid.data[word] >> (digit * 4)) & 0xF];
        text[32] = 0;
        return core::string(text, kMemCloudService);
    }

    CommonHeader::CommonHeader()
        : appId(kMemCloudService), userId(kMemCloudService), cloudUserId(kMemCloudService), cloudProjectId(kMemCloudService),
          organizationId(kMemCloudService), localProjectId(kMemCloudService), buildGuid(kMemCloudService),
          machineId(kMemCloudService), deviceId(kMemCloudService)
    {
    }

    void CommonHeader::Write(JsonWriteTransfer& writer) const
    {
        Put(writer, appId, "appid");
        Put(writer, userId, "userid");
        Put(writer, sessionId, "sessionid");
        // The explicit string makes Put deduce core::string and not a character pointer; the cast
        // on the next member likewise gives uint32_t and not the enum type.
        Put(writer, core::string(kPlatformName), "platform");
        Put(writer, (uint32_t)kPlatformId, "platformid");
        Put(writer, GetSdkVersionText(), "sdk_ver");
        if (debugDevice)
            Put(writer, debugDevice, "debug_device");
        PutIfSet(writer, cloudUserId, "clouduserid");
        PutIfSet(writer, cloudProjectId, "cloudprojectid");
        PutIfSet(writer, organizationId, "organizationid");
        PutIfSet(writer, localProjectId, "localprojectid");
        PutIfSet(writer, buildGuid, "build_guid");
        PutIfSet(writer, machineId, "machineid");
        PutIfSet(writer, deviceId, "deviceid");
    }

    core::string CommonHeader::ToJson() const
    {
        JsonWriteTransfer writer;
        Write(writer);
        core::string text(kMemCloudService);
        writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
        return text;
    }

    AppInstallEvent::AppInstallEvent(const char* name)
        : CloudServiceEvent(name, CloudWebService::kDeliverCloseBlock), engineVersion(kMemCloudService), appVersion(kMemCloudService)
    {
    }

    void AppInstallEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        PutIfSet(writer, engineVersion, "morva_ver");
        PutIfSet(writer, appVersion, "app_ver");
    }

    void AppRunningEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        // A duration of 0 is still written, unlike the three optional ones below, so this member
        // is present in each appRunning event.
        Put(writer, duration, "duration");
        if (focusDuration != 0)
            Put(writer, focusDuration, "focus_duration");
        if (playDuration != 0)
            Put(writer, playDuration, "play_duration");
        if (userDuration != 0)
            Put(writer, userDuration, "user_duration");
        Put(writer, localTimeOffset, "local_time_offset");
    }

    uint32_t DeviceLightFacts::ComputeHash() const
    {
        // The flags become 1 or 0 and the texts follow in this fixed order. The hash is compared
        // with one stored earlier, so a different order or format here would make unchanged
        // devices look changed.
        const core::string text = Format("%s%s%s%d%d%s%s", osVersion.c_str(), appVersion.c_str(), engineVersion.c_str(), rooted ? 1 : 0,
                                         debugBuild ? 1 : 0, vrDeviceName.c_str(), vrDeviceModel.c_str());
        return ComputeXXHash32(text.c_str(), text.size());
    }

    bool DeviceLightFacts::SameAs(const DeviceLightFacts& other) const
    {
        return osVersion == other.osVersion && appVersion == other.appVersion && engineVersion == other.engineVersion &&
               rooted == other.rooted && debugBuild == other.debugBuild;
    }

    void DeviceInfoEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        // The advertising form returns before the device keys, so light, hash and heavy can stay
        // at their defaults in such an event.
        if (advertisingForm)
        {
            Put(writer, advertisingId, "adsid");
            Put(writer, adsTracking, "ads_tracking");
            return;
        }
        Put(writer, light.osVersion, "os_ver");
        Put(writer, light.appVersion, "app_ver");
        Put(writer, light.rooted, "rooted_jailbroken");
        Put(writer, light.debugBuild, "debug_build");
        PutIfSet(writer, light.vrDeviceName, "vr_device_name");
        PutIfSet(writer, light.vrDeviceModel, "vr_device_model");
        Put(writer, hash, "device_info_hash");
        // Whoever sets hasHeavy must fill heavy first, as the numbers below are written even when
        // they are 0.
        if (!hasHeavy)
            return;
        if (!heavy.vrDevices.empty())
            Put(writer, heavy.vrDevices, "vr_devices");
        if (!heavy.buildTags.empty())
            Put(writer, heavy.buildTags, "build_tags");
        Put(writer, core::string(kPlatformName), "make");
        Put(writer, heavy.model, "model");
        Put(writer, heavy.deviceName, "device_name");
        Put(writer, heavy.cpu, "cpu");
        Put(writer, heavy.cpuCount, "cpu_count");
        Put(writer, (uint32_t)0, "cpu_freq");
        Put(writer, heavy.ram, "ram");
        Put(writer, heavy.vram, "vram");
        Put(writer, heavy.screen, "screen");
        Put(writer, heavy.dpi, "dpi");
        Put(writer, heavy.language, "lang");
        Put(writer, heavy.sensors, "sensors");
        Put(writer, heavy.flags, "flags");
        Put(writer, heavy.appName, "app_name");
        Put(writer, heavy.appInstallMode, "app_install_mode");
        Put(writer, heavy.appInstallStore, "app_install_store");
        Put(writer, heavy.appBuildVersion, "app_build_ver");
        Put(writer, heavy.gfxDeviceId, "gfx_device_id");
        Put(writer, heavy.gfxVendorId, "gfx_device_vendor_id");
        Put(writer, heavy.gfxName, "gfx_name");
        Put(writer, heavy.gfxVendor, "gfx_vendor");
        Put(writer, heavy.gfxVersion, "gfx_ver");
        Put(writer, heavy.gfxDriver, "gfx_driver");
        Put(writer, heavy.gfxShader, "gfx_shader");
        Put(writer, heavy.gfxApi, "gfx_api");
        Put(writer, heavy.gfxTex, "gfx_tex");
        Put(writer, heavy.gfxRt, "gfx_rt");
        Put(writer, heavy.gfxFlags, "gfx_flags");
        Put(writer, heavy.maxTextureSize, "max_texture_size");
        Put(writer, heavy.copyTextureSupport, "copy_texture_support");
        Put(writer, heavy.maxCubemapSize, "max_cubemap_size");
        Put(writer, heavy.renderTargetCount, "render_target_count");
    }

    int32_t ComputeLocalTimeOffsetMilliseconds(int64_t secondsSince1970)
    {
        const time_t t = (time_t)secondsSince1970;
        tm local;
        tm utc;
        localtime_r(&t, &local);
        gmtime_r(&t, &utc);
        // mktime reads its fields as local time, so the UTC fields come out shifted by the zone's
        // offset while the local fields give the instant back. In a zone two hours ahead of UTC
        // without daylight saving, 12:00 UTC is 14:00 local: utcAsLocal is 7200 seconds less than
        // localAsLocal, and the result is -7200000.
        const time_t utcAsLocal = mktime(&utc);
        const time_t localAsLocal = mktime(&local);
        return (int32_t)((double)(utcAsLocal - localAsLocal) * 1000.0);
    }

    // Both send flags stay false when the facts match the cache or the stored hash; the result
    // then carries just the hash. Example on an installed app: if only appVersion goes from "1.0"
    // to "1.1", updatedAppVersion is "1.1", updatedEngineVersion stays empty and both flags are
    // set. If only osVersion changes, sendDeviceInfo alone is set.
    DeviceCheckResult RunDeviceCheck(const DeviceLightFacts& facts, DeviceLightFacts& cache, bool& cacheValid,
                                     BasePersistentValues& values, bool installed)
    {
        DeviceCheckResult result;
        result.hash = facts.ComputeHash();
        // Compared before the next line overwrites the cache, otherwise the facts would match
        // themselves. cacheValid is false until the first check, so that one relies on the stored
        // hash.
        const bool sameAsCache = cacheValid && facts.SameAs(cache);
        cache = facts;
        cacheValid = true;
        if (sameAsCache || result.hash == values.appInfoHash)
            return result;
        values.appInfoHash = result.hash;
        // A fresh install has no earlier versions to compare with; they are stored below and no
        // update is asked for.
        if (installed)
        {
            if (!(facts.engineVersion == values.engineVersion))
                result.updatedEngineVersion = facts.engineVersion;
            if (!(facts.appVersion == values.appVersion))
                result.updatedAppVersion = facts.appVersion;
            result.sendUpdate = !result.updatedEngineVersion.empty() || !result.updatedAppVersion.empty();
        }
        result.sendDeviceInfo = true;
        // Versions are stored for a fresh install or a reported update; a change of the OS alone
        // leaves them as they are.
        if (result.sendUpdate || !installed)
        {
            values.engineVersion = facts.engineVersion;
            values.appVersion = facts.appVersion;
        }
        return result;
    }
}
}
