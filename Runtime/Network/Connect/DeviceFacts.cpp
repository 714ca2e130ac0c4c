/*
 * Gathers the heavy device facts for the deviceInfo event. CollectDeviceHeavyFacts asks the host,
 * the build settings, the screen and the graphics capabilities in turn, leaves defaults where a
 * source is null, and packs yes/no capabilities into bit sets with the tables and constants below.
 * The position of an entry in a table decides its bit, so the table order is part of the reported
 * format.
 */
#include <string.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Network/Connect/ConnectEvents.h"

namespace MorvaEngine
{
namespace Connect
{
    namespace
    {
        // Bits 1..9 of "gfx_tex" and 1..7 of "gfx_rt", in bit order.
        const int kReportedTextureFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
        // The seven entries fill bits 1 to 7; an eighth would land on bit 8, which reports
        // rendering into cubemaps.
        const int kReportedRenderTextureFormats[] = {1, 3, 2, 11, 8, 14, 13};

        // The fixed uint32_t type can hold bit 31. kSensorsAlwaysSet is 2 + 4 + 128 = 134, so an
        // iPhone model with a gyroscope reports 134 + 1 + 32 = 167.
        enum : uint32_t
        {
            kSensorGyroscope = 1u << 0,
            kSensorsAlwaysSet = (1u << 1) | (1u << 2) | (1u << 7),
            kSensorIPhoneModel = 1u << 5,
            kFlagsAlwaysSet = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31),
            kFlagComputeShaders = 1u << 24,
            kFlagInstancing = 1u << 25,
            kGfxTexAlwaysSet = 1u,
            kGfxRtAlwaysSet = 1u,
            kGfxRtRenderToCubemap = 1u << 8,
        };

        // "gfx_flags", bit 0 first.
        bool GraphicsCaps::*const kGfxFlagNames[] = {
            &GraphicsCaps::hasAnisoFilter,        &GraphicsCaps::hasMipLevelBias,
            &GraphicsCaps::hasMipMaxLevel,        &GraphicsCaps::hasMultiSampleRenderTargets,
            &GraphicsCaps::hasBlendMinMax,        &GraphicsCaps::hasSeparateAlphaBlend,
            &GraphicsCaps::hasTimerQuery,         &GraphicsCaps::hasHalfFloatFiltering,
            &GraphicsCaps::hasFloatFiltering,     &GraphicsCaps::has3DTextures,
            &GraphicsCaps::has2DArrayTextures,    &GraphicsCaps::hasCubeArrayTextures,
            &GraphicsCaps::hasSRGBReadWrite,      &GraphicsCaps::hasComputeShaders,
            &GraphicsCaps::hasInstancing,         &GraphicsCaps::hasNativeShadowMaps,
            &GraphicsCaps::hasDepthTextures,      &GraphicsCaps::hasRenderToCubemap,
            &GraphicsCaps::hasRenderTo3D,         &GraphicsCaps::hasMipmappedRenderTextures,
            &GraphicsCaps::hasSparseTextures,     &GraphicsCaps::hasVertexTextures,
        };

        core::string Text(const char* text)
        {
            return core::string(text != nullptr ? text : "", kMemCloudService);
        }
    }

    core::string GraphicsVersionWithoutDriver(const core::string& version, const core::string& driver)
    {
        if (driver.empty())
            return version;
        const char* found = strstr(version.c_str(), driver.c_str());
        const size_t at = found != nullptr ? (size_t)(found - version.c_str()) : core::string::npos;
        // At position 0 the subtraction below would wrap around, as size_t has no negative values;
        // at position 1 nothing would be left in front. Both keep the version whole.
        if (at == core::string::npos || at < 2)
            return version;
        // Keeps at - 1 characters, then adds what follows the driver text. For version "AB-12 C"
        // and driver "12", at is 3: "AB" plus " C" gives "AB C".
        core::string result(version.c_str(), at - 1, kMemCloudService);
        result += version.c_str() + at + driver.size();
        return result;
    }

    const char* InstallModeText(int32_t mode)
    {
        // Index 0 is a filler so that the mode can serve as the index; the range check keeps other
        // numbers from reading outside the array. The texts are static, so callers must not free
        // them.
        static const char* const kTexts[] = {"", "store", "dev_release", "adhoc", "enterprise", "editor"};
        return mode >= 1 && mode <= 5 ? kTexts[mode] : "";
    }

    DeviceHeavyFacts CollectDeviceHeavyFacts()
    {
        DeviceHeavyFacts facts;
        // Without build settings these three facts stay empty; the screen facts below are handled
        // the same way.
        if (const BuildSettings* build = GetBuildSettingsPtr())
        {
            facts.vrDevices = build->enabledVRDevices;
            facts.buildTags = build->buildTags;
            facts.appBuildVersion = build->m_Version;
        }
        facts.model = Text(HostDeviceModel());
        facts.cpu = GetProcessorTypeString();
        facts.cpuCount = (uint32_t)GetProcessorCount();
        facts.ram = (uint32_t)GetSystemMemorySizeMB();
        if (const ScreenManager* screen = GetScreenManagerPtr())
        {
            facts.screen = Format("%u x %u", (unsigned)screen->GetWidth(), (unsigned)screen->GetHeight());
            facts.dpi = (uint32_t)screen->GetDPI();
        }
        facts.language = GetSystemLanguageCode(GetSystemLanguage());
        facts.sensors = kSensorsAlwaysSet | (HostIsGyroAvailable() ? kSensorGyroscope : 0u) |
                        (IsIPhoneDevice() ? kSensorIPhoneModel : 0u);

        const GraphicsCaps& caps = GetGraphicsCaps();
        facts.flags = kFlagsAlwaysSet | (caps.hasComputeShaders ? kFlagComputeShaders : 0u) |
                      (caps.hasInstancing ? kFlagInstancing : 0u);
        facts.vram = (uint32_t)caps.videoMemoryMB;
        facts.gfxDeviceId = caps.deviceID;
        facts.gfxVendorId = caps.vendorID;
        facts.gfxName = caps.rendererString;
        facts.gfxVendor = caps.vendorString;
        facts.gfxDriver = caps.driverVersionString;
        // The driver text is reported by itself in gfx_driver, so it is cut out of the version
        // here.
        facts.gfxVersion = GraphicsVersionWithoutDriver(caps.fullVersionString, caps.driverVersionString);
        facts.gfxShader = (uint32_t)caps.shaderLevel;
        const GfxDevice* device = GetUncheckedRealGraphicsDevice();
        facts.gfxApi = device != nullptr ? (uint32_t)device->GetRendererCode() : 0u;
        facts.gfxTex = kGfxTexAlwaysSet;
        // Bit 0 is taken by the fixed value, so entry i goes to bit i + 1: format 36, at index 3,
        // sets bit 4 and adds 16.
        for (size_t i = 0; i < sizeof(kReportedTextureFormats) / sizeof(kReportedTextureFormats[0]); ++i)
            if (caps.supportsTextureFormat[kReportedTextureFormats[i]])
                facts.gfxTex |= 1u << (i + 1);
        facts.gfxRt = kGfxRtAlwaysSet | (caps.hasRenderToCubemap ? kGfxRtRenderToCubemap : 0u);
        for (size_t i = 0; i < sizeof(kReportedRenderTextureFormats) / sizeof(kReportedRenderTextureFormats[0]); ++i)
            if (caps.supportsRenderTextureFormat[kReportedRenderTextureFormats[i]])
                facts.gfxRt |= 1u << (i + 1);
        // No offset here: entry 0 is bit 0. The 22 entries fit in the 32 bits, and a new one
        // belongs at the end, since inserting it earlier would shift the meaning of the bits after
        // it.
        for (size_t i = 0; i < sizeof(kGfxFlagNames) / sizeof(kGfxFlagNames[0]); ++i)
            if (caps.*kGfxFlagNames[i])
                facts.gfxFlags |= 1u << i;
        facts.maxTextureSize = caps.maxTextureSize;
        facts.copyTextureSupport = (uint32_t)caps.copyTextureSupport;
        facts.maxCubemapSize = caps.maxCubeMapSize;
        facts.renderTargetCount = caps.maxMRTs;
        return facts;
    }
}
}
