// Clearing with the device or the clear shader's quad, on the recording device.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace clear_render_target_tests
{

using namespace MaterialTest;

namespace
{
    // The hook below is a free function with no access to the fixture, so its record lives at file
    // scope. SetUp empties it, otherwise entries of an earlier test would be counted again.
    std::vector<std::pair<int, int>> s_Applied;  // (pass, value handed on)

    // Takes the place of applying a pass. It touches neither the shader nor the device, which is
    // why SetUp itself marks the vertex stage active.
    int RecordApply(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int value)
    {
        s_Applied.emplace_back(pass, value);
        return 0x9;
    }

    class ClearTest : public ShaderScene
    {
    protected:
        void SetUp() override
        {
            ShaderScene::SetUp();
            SetGfxDevice(&m_Device);
            m_Device.SetShaderActive(kShaderStageVertex, true);  // what an applied pass leaves
            SetShaderPassApplyFunction(RecordApply);
            s_Applied.clear();
            // The capabilities are global and the tests overwrite them, so both values are kept
            // here and put back in TearDown.
            m_SavedCaps[0] = GetGraphicsCaps().hasPartialViewportClear;
            m_SavedCaps[1] = GetGraphicsCaps().clearWithQuad;
            SerializedSubShader sub;
            for (int pass = 0; pass < 8; ++pass)
                sub.m_Passes.push_back(ParsedShaderTest::Pass("Clear", "ALWAYS"));
            SerializedShader form;
            form.m_Name = "Hidden/InternalClear";
            form.m_SubShaders.push_back(sub);
            m_Clear = MakeShader(form);
            m_Surface = m_Device.CreateRenderColorSurface(1, 1024, 512, 1, 1, 2, 0, 0);
            RenderTargetSetup setup = MakeRenderTargetSetup(1, &m_Surface, nullptr);
            // Mip 1 of the 1024x512 surface is 512x256. The viewport cases are measured against
            // that size, not against the full surface.
            setup.mipLevel = 1;
            SetRenderTargets(m_Device, setup);
        }
        void TearDown() override
        {
            GetGraphicsCaps().hasPartialViewportClear = m_SavedCaps[0];
            GetGraphicsCaps().clearWithQuad = m_SavedCaps[1];
            // The surface is unbound before it is destroyed, and both happen while the recording
            // device that created it is still current. The hook and the device are taken out
            // afterwards, and the base fixture comes last, in reverse of SetUp.
            RenderTargetSetup none = MakeRenderTargetSetup(0, nullptr, nullptr);
            SetRenderTargets(m_Device, none);
            m_Device.DestroyRenderSurface(m_Surface);
            SetShaderPassApplyFunction(nullptr);
            SetGfxDevice(nullptr);
            ShaderScene::TearDown();
        }
        RecordingGfxDevice m_Device;
        RenderSurfaceBase* m_Surface = nullptr;
        Shader* m_Clear = nullptr;
        bool m_SavedCaps[2] = {};
        ShaderPassContext m_Context;
    };
}

// The quad is drawn when clearWithQuad asks for it, or when the viewport differs from the target
// and the device cannot clear part of it. Otherwise the device's own clear runs.
TEST_F(ClearTest, APartialViewportIsClearedWithTheQuadOnlyWhenTheDeviceClearIgnoresTheViewport)
{
    struct Case
    {
        RectInt viewport;
        bool partialClear;
        bool quadAlways;
        bool quad;
    };
    // The third viewport has the full size but starts at x = 1, so the position counts as well as
    // the size. The fourth repeats the second viewport with a device that honours it, and only
    // that capability changes the result.
    const Case cases[] = {
        {RectInt{0, 0, 512, 256}, false, false, false},  // the whole target at mip 1
        {RectInt{0, 0, 511, 256}, false, false, true},
        {RectInt{1, 0, 512, 256}, false, false, true},
        {RectInt{0, 0, 511, 256}, true, false, false},
        {RectInt{0, 0, 512, 256}, true, true, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasPartialViewportClear = c.partialClear;
        GetGraphicsCaps().clearWithQuad = c.quadAlways;
        m_Device.SetViewport(c.viewport);
        // Emptied after SetViewport, so the counts below cover the clear alone.
        m_Device.ClearLog();
        ClearRenderTarget(7, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0, m_Context);
        // ImmediateBegin marks the quad and Clear the device's way. Checking both shows that
        // exactly one of them ran.
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), c.quad ? 1 : 0) << c.viewport.width;
        EXPECT_EQ(m_Device.CountCalls("Clear"), c.quad ? 0 : 1) << c.viewport.width;
    }
}

TEST_F(ClearTest, TheQuadAppliesThePassOfTheFlagsAndRestoresWireframeAndMatrices)
{
    Matrix4x4f world;
    world.SetIdentity();
    // A translation of 5 sets this matrix apart from the identity, so a matrix left behind by the
    // quad would be noticed.
    world.m_Data[12] = 5.0f;
    m_Device.SetWorldMatrix(world);
    m_Device.SetWireframe(true);
    m_Device.ClearLog();
    // 0x1F is 31, and its low three bits give 7. The higher bits must not reach the pass index,
    // since the shader has no pass beyond 7.
    DrawClearQuad(0x1F, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), m_Context);
    ASSERT_EQ(s_Applied.size(), 1u);
    EXPECT_EQ(s_Applied[0], std::make_pair(7, 7));
    EXPECT_EQ(m_Device.CountCalls("ImmediateVertex"), 4);
    const std::vector<std::string> log = m_Device.GetLog();
    // Wireframe is on before and after the call, so the final state cannot show that it was off in
    // between. Only the log can.
    EXPECT_NE(std::find(log.begin(), log.end(), "SetWireframe(false)"), log.end());
    EXPECT_TRUE(m_Device.GetWireframe()) << "the wireframe flag comes back";
    EXPECT_EQ(m_Device.GetWorldMatrix().m_Data[12], 5.0f) << "the matrices come back";

    s_Applied.clear();
    // A second value shows that the pass follows the flags: 2 selects pass 2.
    DrawClearQuad(2, ColorRGBAf(), m_Context);
    ASSERT_EQ(s_Applied.size(), 1u);
    EXPECT_EQ(s_Applied[0].first, 2);
}

TEST_F(ClearTest, AClearShaderWithoutEightPassesDrawsNothing)
{
    // Seven passes remain, and the flags used below ask for the one removed. Neither the hook nor
    // ImmediateBegin may be reached, so the pass count has to be checked before anything is drawn.
    m_Clear->GetRuntimeShader()->GetActiveSubShader()->RemovePass(7);
    m_Device.ClearLog();
    DrawClearQuad(7, ColorRGBAf(), m_Context);
    EXPECT_TRUE(s_Applied.empty());
    EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);
}

}  // namespace clear_render_target_tests
