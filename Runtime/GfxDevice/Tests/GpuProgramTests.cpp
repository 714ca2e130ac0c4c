// The GPU program factory behind CreateGpuProgram and the program-type test of shader
// loading, with fake makers in place of the back ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace gpu_program_tests
{

namespace
{
    const char* const kUnrecognised =
        "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset "
        "from an old Morva version.";

    struct MakerCalls
    {
        std::vector<int> glsl;
        std::vector<int> metal;
    };
    MakerCalls s_Calls;

    GpuProgram* FakeGlslMaker(int programType, const void*, size_t, CreateGpuProgramOutput& output)
    {
        s_Calls.glsl.push_back(programType);
        output.channelMask = 0x7;
        GpuProgram* program = MORVA_NEW(GpuProgram, kMemGfxDevice)();
        program->m_Stage = kShaderStageAllLinked;
        return program;
    }

    GpuProgram* FakeMetalMaker(int programType, const void*, size_t)
    {
        s_Calls.metal.push_back(programType);
        GpuProgram* program = MORVA_NEW(GpuProgram, kMemGfxDevice)();
        program->m_Stage = programType == kGpuProgramMetalVertex ? 1 : 2;
        program->m_Variant = 2;
        return program;
    }

    // The makers and a list of supported program types for one test; all undone after.
    class GpuProgramFactory : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Calls = MakerCalls();
            SetGlslGpuProgramMaker(&FakeGlslMaker);
            SetMetalGpuProgramMaker(&FakeMetalMaker);
            m_SavedGL = GetGraphicsCaps().gl;
            SetSupportedTypes({4, 5});
        }
        void TearDown() override
        {
            SetGlslGpuProgramMaker(nullptr);
            SetMetalGpuProgramMaker(nullptr);
            GetGraphicsCaps().gl = m_SavedGL;
        }

        static void SetSupportedTypes(std::vector<int> types)
        {
            GraphicsCapsGL& gl = GetGraphicsCaps().gl;
            gl.supportedProgramTypeCount = (int)types.size();
            for (size_t i = 0; i < types.size(); ++i)
                gl.supportedProgramTypes[i] = types[i];
        }

        GpuProgram* Create(int renderer, int programType)
        {
            m_Device.SetRendererForTest(renderer);
            const char source[] = "program";
            return m_Device.CreateGpuProgram(programType, source, sizeof(source), m_Output);
        }

        void Destroy(GpuProgram* program)
        {
            if (program != nullptr)
                m_Device.DestroyGpuProgram(program);
        }

        class Device : public GfxDeviceNull
        {
        public:
            void SetRendererForTest(int renderer) { m_Renderer = renderer; }
        };

        Device m_Device;
        CreateGpuProgramOutput m_Output = {};
        GraphicsCapsGL m_SavedGL;
    };
}

TEST_F(GpuProgramFactory, TypesWithoutAProgramGiveNullQuietly)
{
    threads_test::LogCapture log;
    for (int renderer : {8, 11, 16})
    {
        for (int type : {1, 9, 15, 22, 25})
            EXPECT_EQ(Create(renderer, type), nullptr) << "renderer " << renderer << " type " << type;
    }
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(s_Calls.glsl.empty());
    EXPECT_TRUE(s_Calls.metal.empty());
}

TEST_F(GpuProgramFactory, UnrecognisedTypesAreReported)
{
    for (int type : {0, 26, -3})
    {
        threads_test::LogCapture log;
        EXPECT_EQ(Create(16, type), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kUnrecognised}) << "type " << type;
    }
}

TEST_F(GpuProgramFactory, GlslTypesNeedAnOpenGLRendererAndASupportedType)
{
    threads_test::LogCapture log;
    GpuProgram* program = Create(11, 4);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_Stage, kShaderStageAllLinked);
    EXPECT_EQ(m_Output.channelMask, 0x7u) << "the maker got the caller's output";
    Destroy(program);
    EXPECT_EQ(Create(11, 3), nullptr) << "not among the supported types";
    EXPECT_EQ(Create(16, 4), nullptr) << "a GLSL type on the Metal renderer";
    EXPECT_EQ(Create(4, 4), nullptr) << "the null renderer makes nothing";
    Destroy(program = Create(8, 5));
    EXPECT_NE(program, nullptr);
    Destroy(program = Create(17, 4));
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(s_Calls.glsl, (std::vector<int>{4, 5, 4}));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(GpuProgramFactory, MetalTypesNeedTheMetalRendererAndTakeTheOutputSlots)
{
    for (int i = 0; i < GpuProgram::kSlotCount; ++i)
        m_Output.slots[i] = 100 + i;
    EXPECT_EQ(Create(11, 23), nullptr);
    GpuProgram* program = Create(16, 23);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_Stage, 1);
    EXPECT_EQ(program->m_Variant, 2);
    for (int i = 0; i < GpuProgram::kSlotCount; ++i)
        EXPECT_EQ(program->m_Slots[i], 100 + i);
    Destroy(program);
    Destroy(program = Create(16, 24));
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(s_Calls.metal, (std::vector<int>{23, 24}));
}

TEST_F(GpuProgramFactory, WithoutMakersTheBackEndTypesGiveNullQuietly)
{
    SetGlslGpuProgramMaker(nullptr);
    SetMetalGpuProgramMaker(nullptr);
    threads_test::LogCapture log;
    EXPECT_EQ(Create(11, 4), nullptr);
    EXPECT_EQ(Create(16, 23), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST(GpuProgram, StartsUnboundWithEmptySlots)
{
    GpuProgram program;
    EXPECT_EQ(program.m_Stage, -1);
    EXPECT_EQ(program.m_Variant, 1);
    EXPECT_TRUE(program.IsSupported());
    for (int32_t slot : program.m_Slots)
        EXPECT_EQ(slot, -1);
    program.m_NotSupported = true;
    EXPECT_FALSE(program.IsSupported());
}

namespace
{
    struct SkipCase
    {
        int type;
        int renderer;
        bool skipped;
    };

    const SkipCase kSkipCases[] = {
        {1, 4, false},   {4, 4, false},   {23, 4, false},  {30, 4, false},  // nothing skipped on renderer 4
        {1, 11, true},   {1, 16, true},
        {4, 11, false},  {4, 8, false},   {4, 17, false},  // listed as supported
        {3, 11, true},   {4, 16, true},
        {9, 11, true},   {22, 16, true},
        {23, 16, false}, {24, 16, false}, {23, 11, true},  {24, 8, true},
        {25, 16, true},  {25, 11, true},
        {0, 11, false},  {30, 16, false},  // unrecognised types stay for the factory to report
    };
}

class GpuProgramSkip : public ::testing::TestWithParam<SkipCase>
{
protected:
    void SetUp() override
    {
        m_SavedGL = GetGraphicsCaps().gl;
        GraphicsCapsGL& gl = GetGraphicsCaps().gl;
        gl.supportedProgramTypeCount = 2;
        gl.supportedProgramTypes[0] = 4;
        gl.supportedProgramTypes[1] = 5;
    }
    void TearDown() override { GetGraphicsCaps().gl = m_SavedGL; }

    GraphicsCapsGL m_SavedGL;
};

TEST_P(GpuProgramSkip, FollowsTheRendererAndTheSupportedTypes)
{
    const SkipCase& c = GetParam();
    EXPECT_EQ(ShouldSkipGpuProgramType(c.type, c.renderer), c.skipped) << "type " << c.type << " renderer " << c.renderer;
}

INSTANTIATE_TEST_SUITE_P(Types, GpuProgramSkip, ::testing::ValuesIn(kSkipCases));

TEST(GpuProgramSkipOnTheCurrentDevice, AsksTheCurrentDevicesRenderer)
{
    class MetalKindDevice : public GfxDeviceNull
    {
    public:
        MetalKindDevice() { m_Renderer = kGfxRendererMetal; }
    };
    ASSERT_FALSE(IsGraphicsDeviceCreated());
    EXPECT_FALSE(ShouldSkipGpuProgramType(1)) << "no device: nothing skipped";
    MetalKindDevice device;
    SetGfxDevice(&device);
    EXPECT_TRUE(ShouldSkipGpuProgramType(1));
    EXPECT_FALSE(ShouldSkipGpuProgramType(23));
    SetGfxDevice(nullptr);
}

}  // namespace gpu_program_tests
