// The device event's full form: the keys after the hash in their order, the graphics
// version text without its driver, and the bit sets built from the graphics capabilities.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Connect/ConnectEvents.h"

namespace connect_device_facts_tests
{
    using namespace MorvaEngine::Connect;
    using namespace MorvaEngine::CloudWebService;

    std::string RenderDevice(DeviceInfoEvent& event)
    {
        event.SetTimestamp(5);
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, 1, kConnectServiceName);
        std::string text = record->text.c_str();
        record->Release();
        return text;
    }

    TEST(ConnectDeviceFactsTest, TheFullEventWritesEveryKeyInOrder)
    {
        DeviceInfoEvent info;
        info.light.osVersion = "iOS 10.3";
        info.light.appVersion = "1.2";
        info.hash = 7;
        info.hasHeavy = true;
        DeviceHeavyFacts& h = info.heavy;
        h.buildTags = {core::string("t1")};
        h.model = "iPhone9,1";
        h.cpu = "x86_64";
        h.cpuCount = 4;
        h.ram = 2048;
        h.vram = 512;
        h.screen = "750 x 1334";
        h.dpi = 326;
        h.language = "en";
        h.sensors = 0xA7;
        h.flags = 0xC0000840;
        h.appInstallMode = InstallModeText(1);
        h.appInstallStore = "Apple Store";
        h.appBuildVersion = "5.8.2f4";
        h.gfxDeviceId = 3;
        h.gfxVendorId = 4;
        h.gfxName = "R";
        h.gfxVendor = "V";
        h.gfxVersion = "ES 3.0";
        h.gfxDriver = "D";
        h.gfxShader = 35;
        h.gfxApi = 11;
        h.gfxTex = 1;
        h.gfxRt = 3;
        h.gfxFlags = 9;
        h.maxTextureSize = 4096;
        h.copyTextureSupport = 31;
        h.maxCubemapSize = 2048;
        h.renderTargetCount = 4;
        EXPECT_EQ(RenderDevice(info),
                  "{\"type\":\"analytics.deviceInfo.v1\",\"msg\":{\"ts\":5,\"os_ver\":\"iOS 10.3\",\"app_ver\":\"1.2\","
                  "\"rooted_jailbroken\":false,\"debug_build\":false,\"device_info_hash\":7,\"build_tags\":[\"t1\"],"
                  "\"make\":\"iPhonePlayer\",\"model\":\"iPhone9,1\",\"device_name\":\"\",\"cpu\":\"x86_64\",\"cpu_count\":4,"
                  "\"cpu_freq\":0,\"ram\":2048,\"vram\":512,\"screen\":\"750 x 1334\",\"dpi\":326,\"lang\":\"en\","
                  "\"sensors\":167,\"flags\":3221227584,\"app_name\":\"\",\"app_install_mode\":\"store\","
                  "\"app_install_store\":\"Apple Store\",\"app_build_ver\":\"5.8.2f4\",\"gfx_device_id\":3,"
                  "\"gfx_device_vendor_id\":4,\"gfx_name\":\"R\",\"gfx_vendor\":\"V\",\"gfx_ver\":\"ES 3.0\","
                  "\"gfx_driver\":\"D\",\"gfx_shader\":35,\"gfx_api\":11,\"gfx_tex\":1,\"gfx_rt\":3,\"gfx_flags\":9,"
                  "\"max_texture_size\":4096,\"copy_texture_support\":31,\"max_cubemap_size\":2048,"
                  "\"render_target_count\":4}}");
    }

    TEST(ConnectDeviceFactsTest, InstallModesAndTheDriverCut)
    {
        EXPECT_STREQ(InstallModeText(0), "");
        EXPECT_STREQ(InstallModeText(3), "adhoc");
        EXPECT_STREQ(InstallModeText(5), "editor");
        EXPECT_STREQ(InstallModeText(6), "");
        struct Case
        {
            const char* version;
            const char* driver;
            const char* expected;
        };
        const Case cases[] = {
            {"OpenGL ES 3.2 Mesa 22.3", "Mesa 22.3", "OpenGL ES 3.2"},
            {"OpenGL ES 3.2 Mesa 22.3 (x)", "Mesa 22.3", "OpenGL ES 3.2 (x)"},
            {"A Mesa", "A Mesa", "A Mesa"},  // at position 0: kept
            {"xA", "A", "xA"},               // at position 1: kept
            {"OpenGL ES 3.0", "", "OpenGL ES 3.0"},
            {"OpenGL ES 3.0", "other", "OpenGL ES 3.0"},
        };
        for (const Case& c : cases)
            EXPECT_STREQ(GraphicsVersionWithoutDriver(core::string(c.version), core::string(c.driver)).c_str(), c.expected)
                << c.version;
    }

    TEST(ConnectDeviceFactsTest, GraphicsBitSetsFollowTheCapabilities)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        const GraphicsCaps saved = caps;
        caps = GraphicsCaps();
        caps.supportsTextureFormat[12] = true;   // bit 1
        caps.supportsTextureFormat[18] = true;   // bit 9
        caps.supportsTextureFormat[13] = true;   // not reported
        caps.supportsRenderTextureFormat[1] = true;   // bit 1
        caps.supportsRenderTextureFormat[13] = true;  // bit 7
        caps.hasRenderToCubemap = true;
        caps.hasInstancing = true;
        caps.hasAnisoFilter = true;
        caps.fullVersionString = "OpenGL ES 3.1 drv";
        caps.driverVersionString = "drv";
        caps.maxMRTs = 8;
        const DeviceHeavyFacts facts = CollectDeviceHeavyFacts();
        caps = saved;
        EXPECT_EQ(facts.gfxTex, 1u | (1u << 1) | (1u << 9));
        EXPECT_EQ(facts.gfxRt, 1u | (1u << 1) | (1u << 7) | (1u << 8));
        EXPECT_EQ(facts.flags, (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31) | (1u << 25));
        EXPECT_EQ(facts.gfxFlags & 1u, 1u);
        EXPECT_EQ(facts.gfxFlags >> 22, 0u);
        EXPECT_STREQ(facts.gfxVersion.c_str(), "OpenGL ES 3.1");
        EXPECT_EQ(facts.renderTargetCount, 8);
        EXPECT_EQ(facts.sensors & 0x86u, 0x86u);
        EXPECT_GT(facts.cpuCount, 0u);
    }
}
