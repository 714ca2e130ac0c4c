// The GLES device state's texture units with their fixed sampler objects, and its reset,
// over the recording GL.
#include <string.h>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace device_state_gles_tests
{

using namespace gles_test;

namespace
{
    using Calls = std::vector<std::string>;

    class DeviceStateGLESTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(holder.Start(kGLContextLevelES30));
            device = holder.device;
        }
        void TearDown() override { holder.Stop(); }
        DeviceStateGLES& State() { return device->GetState(); }

        LogCapture log;
        DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
    };

    TEST_F(DeviceStateGLESTest, AUnitIsBoundOnlyWhenItsNameChanges)
    {
        GetGraphicsCaps().hasComputeShaders = false;
        State().SetTextureUnit(5, GL_TEXTURE_2D, 2, 1);
        EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glActiveTexture(0x84C2)", "glBindTexture(0xDE1, 5)"}))
            << "no sampler object without compute support";
        EXPECT_EQ(State().m_UsedTextureUnits, 3u);
        EXPECT_EQ(State().m_ActiveTextureUnit, 2);

        RecordingGLES::ClearCalls();
        State().SetTextureUnit(5, GL_TEXTURE_2D, 2, 1);
        EXPECT_TRUE(RecordingGLES::Calls().empty());

        // A unit below the used count holding another name is bound; the count stays.
        State().SetTextureUnit(8, GL_TEXTURE_CUBE_MAP, 0, 4);
        EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glActiveTexture(0x84C0)", "glBindTexture(0x8513, 8)"}));
        EXPECT_EQ(State().m_UsedTextureUnits, 3u);
        const int32_t expected[3] = {8, 4, (int32_t)GL_TEXTURE_CUBE_MAP};
        EXPECT_EQ(memcmp(State().m_TextureUnits[0], expected, sizeof(expected)), 0);

        // Units outside the cache are refused without a call.
        RecordingGLES::ClearCalls();
        State().SetTextureUnit(9, GL_TEXTURE_2D, 32, 4);
        State().SetTextureUnit(9, GL_TEXTURE_2D, -1, 4);
        EXPECT_TRUE(RecordingGLES::Calls().empty());
    }

    TEST_F(DeviceStateGLESTest, EachSamplerModeMakesItsFixedSamplerOnce)
    {
        GetGraphicsCaps().hasComputeShaders = true;
        State().SetTextureUnit(5, GL_TEXTURE_2D, 0, 1);  // bilinear, clamped
        // GL_LINEAR and GL_CLAMP_TO_EDGE; point and repeat below (integer parameters).
        const uint32_t bilinearClamped = State().m_SamplerObjects[1];
        ASSERT_NE(bilinearClamped, 0u);
        const std::string name = std::to_string(bilinearClamped);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glGenSamplers").size(), 1u);
        EXPECT_NE(RecordingGLES::Find(("glSamplerParameteri(" + name + ", 0x2801, 9729)").c_str()), -1);
        EXPECT_NE(RecordingGLES::Find(("glSamplerParameteri(" + name + ", 0x2802, 33071)").c_str()), -1);
        EXPECT_NE(RecordingGLES::Find(("glBindSampler(0, " + name + ")").c_str()), -1);

        // The same mode on another unit shares the object; the same mode again binds nothing.
        RecordingGLES::ClearCalls();
        State().SetTextureUnit(6, GL_TEXTURE_2D, 1, 1);
        State().SetTextureUnit(6, GL_TEXTURE_2D, 1, 1);
        EXPECT_EQ(RecordingGLES::Calls(),
                  (Calls{"glActiveTexture(0x84C1)", "glBindSampler(1, " + name + ")", "glBindTexture(0xDE1, 6)"}));

        // Mode 4 takes the sampler off the unit; the texture already there stays.
        RecordingGLES::ClearCalls();
        State().SetTextureUnit(6, GL_TEXTURE_2D, 1, 4);
        EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glBindSampler(1, 0)"}));

        // Point filtering with repeat is a second object.
        RecordingGLES::ClearCalls();
        State().SetTextureUnit(7, GL_TEXTURE_2D, 2, 2);
        const std::string point = std::to_string(State().m_SamplerObjects[2]);
        EXPECT_NE(point, name);
        EXPECT_NE(RecordingGLES::Find(("glSamplerParameteri(" + point + ", 0x2801, 9728)").c_str()), -1);
        EXPECT_NE(RecordingGLES::Find(("glSamplerParameteri(" + point + ", 0x2802, 10497)").c_str()), -1);
    }

    TEST_F(DeviceStateGLESTest, TheResetForgetsUnitsProgramAndStatesAndGLMatchesItsRecords)
    {
        GetGraphicsCaps().hasComputeShaders = false;
        State().SetTextureUnit(5, GL_TEXTURE_2D, 3, 4);
        State().ApplyProgram(device->GetGL(), 12, false, 0, 0);
        GfxBlendState additive;
        memset(&additive, 0, sizeof(additive));
        for (GfxBlendTarget& target : additive.targets)
            target = GfxBlendTarget{15, 1, 1, 1, 1, 0, 0};
        device->SetBlendState(device->CreateBlendState(additive));
        device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        device->SetScissorRect(RectInt{1, 2, 3, 4});

        device->InvalidateState();
        for (const auto& unit : State().m_TextureUnits)
        {
            EXPECT_EQ(unit[0], -1);
            EXPECT_EQ(unit[1], 4);
            EXPECT_EQ(unit[2], 0);
        }
        EXPECT_EQ(State().m_UsedTextureUnits, 0u);
        EXPECT_EQ(State().m_ActiveTextureUnit, -1);
        EXPECT_EQ(State().m_Program, nullptr);
        EXPECT_EQ(device->GetGL().GetCurrentProgram(), 0u);
        EXPECT_FALSE(State().m_ScissorEnabled);
        EXPECT_EQ(State().m_DepthState, State().m_DefaultDepthState);
        EXPECT_EQ(State().m_StencilRef, 0u);

        // What the reset left in GL is what its records say: asking for those states again
        // makes no call, while the unit and the program bound before are bound again.
        RecordingGLES::ClearCalls();
        GfxBlendState opaque;
        memset(&opaque, 0, sizeof(opaque));
        for (GfxBlendTarget& target : opaque.targets)
            target = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0};
        device->SetBlendState(device->CreateBlendState(opaque));
        device->SetRasterState(device->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
        EXPECT_TRUE(RecordingGLES::Calls().empty());
        State().SetTextureUnit(5, GL_TEXTURE_2D, 3, 4);
        State().ApplyProgram(device->GetGL(), 12, false, 0, 0);
        EXPECT_NE(RecordingGLES::Find("glBindTexture(0xDE1, 5)"), -1);
        EXPECT_NE(RecordingGLES::Find("glUseProgram(12)"), -1);
    }
}

}  // namespace device_state_gles_tests
