// Transform-feedback skinning of the GLES device (forced on): the choice of bone holder,
// the program cache and the generated text on the recording GL; skinned vertices from
// Mesa against the same skinning done on the CPU.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace transform_feedback_skinning_gles_tests
{

namespace
{
    // An affine bone matrix with distinct entries per bone (column-major, fourth row 0 0 0 1).
    Matrix4x4f Bone(int b)
    {
        Matrix4x4f m;
        m.SetIdentity();
        // Each entry is the identity plus an offset between -0.5 and 0.5 in steps of 0.125, which
        // a float holds exactly. For b = 1, r = 0, c = 0 it is 1 + 0.125 * 7 - 0.5 = 1.375. As b *
        // 7 modulo 9 repeats only after nine bones, picking a wrong neighbouring bone changes all
        // twelve entries. The fourth row keeps what SetIdentity wrote.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = (r == c ? 1.0f : 0.0f) + 0.125f * (float)((b * 7 + r * 3 + c * 5) % 9) - 0.5f;
        return m;
    }

    std::vector<Matrix4x4f> Bones(uint32_t count)
    {
        std::vector<Matrix4x4f> bones;
        for (uint32_t b = 0; b < count; ++b)
            bones.push_back(Bone((int)b));
        return bones;
    }

    // Runs on the recording GL, so nothing is computed by a GPU; tests look at the recorded calls,
    // the captured console text and the state of the pose buffer.
    class SkinningGLESRecorded : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(holder.Start(kGLContextLevelES30));
            device = holder.device;
            // GetGraphicsCaps hands out a reference to shared state, and tests change it as they
            // go. Setting these five values after Start gives each test the same limits, whatever
            // ran before it.
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.gl.hasTransformFeedbackSkinning = true;
            caps.gl.maxVertexUniformComponents = 1024;
            caps.gl.hasUniformBuffers = true;
            // A bone takes three rows of four floats, 48 bytes, so a block of 16384 bytes holds
            // 341 bones. The largest count the block sequence asks for, 304, needs 14592 bytes.
            caps.gl.maxUniformBlockSize = 16384;
            caps.maxTextureSize = 4096;
        }
        void TearDown() override { holder.Stop(); }
        void Update(GPUSkinPoseBuffer* pose, uint32_t count)
        {
            // data holds a raw pointer into this vector, so the vector has to live until
            // UpdateSkinPoseBuffer returns.
            const std::vector<Matrix4x4f> bones = Bones(count);
            GPUSkinPoseData data = {bones.data(), count, JobFence()};
            device->UpdateSkinPoseBuffer(pose, &data);
        }
        GfxBuffer* Buffer(uint64_t size)
        {
            // No initial data is passed: the tests of this fixture depend on buffer sizes and
            // recorded calls, not on contents.
            GfxBufferDesc desc = {size, kGfxBufferTargetVertex, 0, 0, 0};
            return device->CreateBuffer(desc, nullptr, 0);
        }

        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
    };

    // The capability is looked at when a pose buffer is created: switching it on the same running
    // device is enough to change the result from null to a usable object.
    TEST_F(SkinningGLESRecorded, PoseBuffersExistOnlyWithTheCapability)
    {
        GetGraphicsCaps().gl.hasTransformFeedbackSkinning = false;
        EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
        GetGraphicsCaps().gl.hasTransformFeedbackSkinning = true;
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        device->DeleteGPUSkinPoseBuffer(pose);
    }

    // With 1024 vertex components uniforms hold fewer than (1024 / 4 - 10) / 3 = 82 bones; a
    // holder is replaced only when it cannot take the new count.
    TEST_F(SkinningGLESRecorded, TheBoneHolderFollowsTheLimitsAndIsKeptWhileItFits)
    {
        struct Step
        {
            uint32_t bones;
            uint32_t rounded;
            int method;
        };
        // The steps of a sequence run in order on one pose buffer, so the expected method of a
        // step depends on the steps before it.
        struct Sequence
        {
            const char* name;
            bool uniformBuffers;
            std::vector<Step> steps;
        };
        // Counts are rounded up to a multiple of 8, and the rounded count picks the holder: 81 is
        // below the limit of 82, but it becomes 88 and leaves the uniforms. The last step of each
        // sequence asks for few bones after many. Uniforms could hold them, yet the larger holder
        // stays.
        const Sequence sequences[] = {
            {"blocks", true, {{13, 16, kTFMethodUniforms}, {80, 80, kTFMethodUniforms}, {88, 88, kTFMethodUniformBuffer},
                              {300, 304, kTFMethodUniformBuffer}, {8, 8, kTFMethodUniformBuffer}}},
            {"textures", false, {{80, 80, kTFMethodUniforms}, {81, 88, kTFMethodTexture}, {4000, 4000, kTFMethodTexture},
                                 {1, 8, kTFMethodTexture}}},
        };
        for (const Sequence& sequence : sequences)
        {
            SCOPED_TRACE(sequence.name);
            GetGraphicsCaps().gl.hasUniformBuffers = sequence.uniformBuffers;
            // A fresh pose buffer for each sequence, because a holder kept from the previous one
            // would hide the choice made from the new capabilities.
            GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
            for (const Step& step : sequence.steps)
            {
                Update(pose, step.bones);
                // The reported count follows the latest update even when the holder is kept: after
                // 304 bones, an update with 8 reports 8.
                EXPECT_EQ(pose->GetBoneCount(), step.rounded) << step.bones;
                EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethodType(), step.method)
                    << step.bones;
            }
            device->DeleteGPUSkinPoseBuffer(pose);
        }
    }

    TEST_F(SkinningGLESRecorded, EqualKeysShareOneProgramAndAFlushRunsEveryJob)
    {
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        Update(pose, 13);
        // Four vertices of 24 bytes: a position and a normal, three floats each. The skin stream
        // has 16 bytes per vertex, two weights and two indices.
        GfxBuffer* source = Buffer(24 * 4);
        GfxBuffer* skin = Buffer(16 * 4);
        GfxBuffer* destination = Buffer(24 * 4);
        // The count is compared with its value at this point, so programs already in the cache
        // from earlier work do not disturb the test.
        const int before = TransformFeedbackProgramCount();
        // The channel mask 3 is positions (1) plus normals (2). The last value is flushNow; while
        // it is false, SkinOnGPU only queues the job.
        GPUSkinningInfo info = {source, 24, 0, skin, pose, destination, 4, 2, 3, false};
        device->SkinOnGPU(info);
        device->SkinOnGPU(info);
        EXPECT_EQ(TransformFeedbackProgramCount(), before + 1);
        EXPECT_EQ(RecordingGLES::Find("glBeginTransformFeedback"), -1) << "queued until the flush";
        // The number of bones per vertex is part of the program key, so this job needs a second
        // program. It also asks for the flush, which has to run the two queued jobs along with
        // this one: three captures in all.
        info.bonesPerVertex = 4;
        info.flushNow = true;
        device->SkinOnGPU(info);
        EXPECT_EQ(TransformFeedbackProgramCount(), before + 2);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glBeginTransformFeedback(").size(), 3u);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glDrawArrays(0, 0, 4)").size(), 3u) << "points, one per vertex";
        // 13 bones are held as 16: 48 rows of four floats.
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glUniform4fv(").size(), 3u);
        EXPECT_NE(RecordingGLES::Find("glUniform4fv(-1, 48, "), -1) << ::testing::PrintToString(
                      RecordingGLES::CallsStartingWith("glUniform4fv("));
        // Find returns a position in the call list, or -1. The enable must be found first, since
        // any position would pass as greater than -1; then the disable has to come after it.
        const int discard = RecordingGLES::Find("glEnable(0x8C89)");
        EXPECT_NE(discard, -1);
        EXPECT_GT(RecordingGLES::Find("glDisable(0x8C89)"), discard);
        device->DeleteBuffer(source);
        device->DeleteBuffer(skin);
        device->DeleteBuffer(destination);
        device->DeleteGPUSkinPoseBuffer(pose);
    }

    // A source not packed as the program reads it, or a destination too small for what it
    // captures, is reported and never drawn.
    TEST_F(SkinningGLESRecorded, JobsWhoseLayoutDoesNotMatchTheProgramAreDropped)
    {
        // destinationSize is in bytes for the whole buffer of four vertices, while sourceStride is
        // per vertex.
        struct Case
        {
            const char* name;
            uint32_t sourceStride;
            uint64_t destinationSize;
            uint32_t channels;
            bool runs;
        };
        // A packed source has 12 bytes of position, 12 of normal if captured and 16 of tangent if
        // captured. Mask 0x83 gives 40, so a stride of 44 is refused. Mask 0x81 gives 28, so 40 is
        // refused although the destination fits. Mask 0x02 still reads the position and needs 24,
        // but captures 12 per vertex. In the last case four vertices need 96 bytes and the
        // destination has 72.
        const Case cases[] = {
            {"packed", 40, 40 * 4, 0x83, true},
            {"normals captured alone", 24, 12 * 4, 0x02, true},
            {"a colour in the source", 44, 44 * 4, 0x83, false},
            {"tangents read as if normals were there", 40, 28 * 4, 0x81, false},
            {"one vertex short", 24, 24 * 3, 0x03, false},
        };
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        Update(pose, 8);
        // Sized for the widest stride in the table, so the source has room for four vertices in
        // each case.
        GfxBuffer* source = Buffer(44 * 4);
        GfxBuffer* skin = Buffer(16 * 4);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GfxBuffer* destination = Buffer(c.destinationSize);
            // Calls and console text pile up across cases, and both checks below must see only
            // what this case caused.
            RecordingGLES::ClearCalls();
            log.console.clear();
            GPUSkinningInfo info = {source, c.sourceStride, 0, skin, pose, destination, 4, 2, c.channels, true};
            device->SkinOnGPU(info);
            EXPECT_EQ(RecordingGLES::CallsStartingWith("glBeginTransformFeedback(").size(), c.runs ? 1u : 0u);
            // Checked in both directions: a dropped job has to be reported, and a job that runs
            // must not print the message.
            EXPECT_EQ(log.console.find("Transform Feedback skinning skipped") != std::string::npos, !c.runs)
                << log.console;
            device->DeleteBuffer(destination);
        }
        device->DeleteBuffer(source);
        device->DeleteBuffer(skin);
        device->DeleteGPUSkinPoseBuffer(pose);
    }

    // Generating the text needs no device, so this is a plain TEST. The whole source is compared,
    // which means that a change of spacing in the generator fails here too.
    TEST(SkinningSource, TheTwoBoneUniformProgramIsTheExpectedText)
    {
        // GET_MATRIX passes the rows of a bone to mat4 as columns, which transposes the matrix;
        // writing the vector on the left of the product makes up for that. Normals and tangents
        // use w = 0 to leave out the translation, and the tangent's own w is passed through.
        const std::string expected =
            "#version 300 es\n"
            "\n"
            "const int max_bone_count = 16;\n"
            "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
            "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
            "layout(location=0) in vec3 in_vertex;\n"
            "layout(location=1) in vec3 in_normal;\n"
            "layout(location=2) in vec2 in_boneIndices;\n"
            "layout(location=3) in vec2 in_boneWeights;\n"
            "layout(location=4) in vec4 in_tangent;\n"
            "out vec3 out_pos;\n"
            "out vec3 out_normal;\n"
            "out vec4 out_tangent;\n"
            "\n"
            "uniform vec4 bones[max_bone_count*3];\n"
            "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], "
            "vec4(0.0, 0.0, 0.0, 1.0))\n"
            "\n"
            "void main(void)\n"
            "{\n"
            "\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
            " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
            "\tif(in_boneWeights[1] > 0.0)\n"
            "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n"
            " \tout_pos = (inpos * localToWorldMatrix).xyz;\n"
            "\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
            "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n"
            "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n"
            "}\n";
        EXPECT_EQ(TransformFeedbackVertexSourceGLES(kTFMethodUniforms, 2, 0x83, 16, true).c_str(), expected);
        // One bone on desktop GL: a float index, the tangent right after it.
        const std::string desktop = TransformFeedbackVertexSourceGLES(kTFMethodTexture, 1, 0x81, 8, false).c_str();
        // rfind with a start position of 0 can match only at the beginning, so this checks the
        // prefix without searching the rest of the text.
        EXPECT_EQ(desktop.rfind("#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n", 0), 0u);
        EXPECT_NE(desktop.find("layout(location=1) in float in_boneIndices;\nlayout(location=2) in vec4 in_tangent;\n"),
                  std::string::npos);
        EXPECT_NE(desktop.find("uniform sampler2D bones;\n"), std::string::npos);
    }

    // [SECTION] Mesa
    struct SkinCase
    {
        // The holder this case must end up with; SetUp shapes the capabilities to force it, and
        // the test asserts that it was chosen.
        int method;
        int bonesPerVertex;
        // A mask of kTFChannel flags naming what is captured. The source holds a position even
        // when the mask leaves positions out.
        uint32_t channels;
    };

    class SkinningGLESPixels : public ::testing::TestWithParam<SkinCase>
    {
    protected:
        void SetUp() override
        {
            // GTEST_SKIP returns from SetUp here, so device stays null and the test body does not
            // run.
            if (!holder.Start(kGLContextLevelES30, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.gl.hasTransformFeedbackSkinning = true;
            // Each holder in turn: uniforms hold no 8 bones below 128 components, blocks need the capability.
            if (GetParam().method != kTFMethodUniforms)
                caps.gl.maxVertexUniformComponents = 64;
            if (GetParam().method == kTFMethodTexture)
                caps.gl.hasUniformBuffers = false;
            // Drops what starting the device logged, because the test later requires the list to
            // be empty.
            log.messages.clear();
            framebuffer.Attach(*device);
        }
        void TearDown() override
        {
            // TearDown also runs after a skipped SetUp, when there is no device to clean up.
            // Otherwise the framebuffer has to be released while the device still exists, before
            // Stop.
            if (device == nullptr)
                return;
            framebuffer.Release(*device);
            holder.Stop();
        }

        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        gles_test::CaptureFramebuffer framebuffer;
    };

    TEST_P(SkinningGLESPixels, SkinnedVerticesMatchTheCPU)
    {
        const SkinCase c = GetParam();
        const bool normals = (c.channels & kTFChannelNormals) != 0, tangents = (c.channels & kTFChannelTangents) != 0;
        const bool positions = (c.channels & kTFChannelPositions) != 0;
        const int vertexCount = 7;
        // Five bones are rounded up to 8 by the pose buffer. With more vertices than bones, the
        // indices below wrap around.
        const uint32_t boneCount = 5;
        // With mask 0x02 the source has 6 floats per vertex and the output 3; with 0x83 both have
        // 10.
        const int sourceFloats = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
        std::vector<float> source;
        // Values run from -1 to 1.5. Float 9 exists only when normals and tangents are both
        // present, and is then the tangent's w; adding 3 moves it to at least 2, so it cannot be
        // mistaken for another component.
        for (int v = 0; v < vertexCount; ++v)
            for (int f = 0; f < sourceFloats; ++f)
                source.push_back(0.25f * (float)((v * 5 + f * 3) % 11) - 1.0f + (f == 9 ? 3.0f : 0.0f));
        // Weights first, then the indices (4-byte unsigned integers).
        const int n = c.bonesPerVertex;
        // A single bone needs no weight, so its stream is the 4-byte index alone. Two bones take 8
        // + 8 bytes and four take 16 + 16.
        const int skinStride = n == 1 ? 4 : n == 2 ? 16 : 32;
        std::vector<uint8_t> skin((size_t)skinStride * vertexCount);
        std::vector<std::vector<float>> weights(vertexCount);
        std::vector<std::vector<uint32_t>> indices(vertexCount);
        for (int v = 0; v < vertexCount; ++v)
        {
            float left = 1.0f;
            for (int i = 0; i < n; ++i)
            {
                // The last bone takes what is left, so the weights sum to exactly 1. With four
                // bones, vertex 1 gets 0.5, 0.25, 0.125, 0.125, and vertex 0 gets 0.5, 0, 0, 0.5,
                // which has a bone of real weight after two that must be skipped.
                const float w = i + 1 == n ? left : (v % 3 == 0 && i > 0 ? 0.0f : 0.5f * left);
                left -= w;
                weights[v].push_back(n == 1 ? 1.0f : w);
                // The bones of one vertex are all different: for vertex 0 with four bones they are
                // 0, 2, 4 and 1.
                indices[v].push_back((uint32_t)((v + 2 * i) % boneCount));
            }
            uint8_t* at = &skin[(size_t)v * skinStride];
            if (n == 1)
                memcpy(at, &indices[v][0], 4);
            else
            {
                memcpy(at, weights[v].data(), (size_t)n * 4);
                memcpy(at + n * 4, indices[v].data(), (size_t)n * 4);
            }
        }
        GfxBufferDesc sourceDesc = {source.size() * 4, kGfxBufferTargetVertex, 0, 0, 0};
        GfxBufferDesc skinDesc = {skin.size(), kGfxBufferTargetVertex, 0, 0, 0};
        const int outFloats = (positions ? 3 : 0) + (normals ? 3 : 0) + (tangents ? 4 : 0);
        // Exactly the size of the captured data, the smallest destination the job accepts.
        GfxBufferDesc outDesc = {(uint64_t)outFloats * 4 * vertexCount, kGfxBufferTargetVertex, 0, 0, 0};
        GfxBuffer* sourceBuffer = device->CreateBuffer(sourceDesc, source.data(), 0);
        GfxBuffer* skinBuffer = device->CreateBuffer(skinDesc, skin.data(), 0);
        GfxBuffer* destination = device->CreateBuffer(outDesc, nullptr, 0);

        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        const std::vector<Matrix4x4f> bones = Bones(boneCount);
        GPUSkinPoseData data = {bones.data(), boneCount, JobFence()};
        device->UpdateSkinPoseBuffer(pose, &data);
        // Without this check a wrong choice of holder would go unnoticed, since the holders are
        // all expected to give the same vertices.
        ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethodType(), c.method);
        GPUSkinningInfo info = {sourceBuffer, (uint32_t)sourceFloats * 4, 0, skinBuffer, pose, destination,
                                (uint32_t)vertexCount, (uint32_t)n, c.channels, true};
        device->SkinOnGPU(info);
        // The message is built only when the check fails, so log.messages[0] is not evaluated on
        // an empty list.
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        EXPECT_EQ(device->GetGL().gl.glGetError(), (GLenum)GL_NO_ERROR);

        auto& gl = device->GetGL().gl;
        // The buffer is bound and mapped directly through GL, behind the device's back. Mapping
        // for reading without the unsynchronized flag waits until the capture has been written.
        gl.glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)(uintptr_t)device->GetNativeVertexBufferPointer(destination));
        const float* out = static_cast<const float*>(
            gl.glMapBufferRange(GL_COPY_READ_BUFFER, 0, (GLsizeiptr)outDesc.size, GL_MAP_READ_BIT));
        ASSERT_NE(out, nullptr);
        for (int v = 0; v < vertexCount; ++v)
        {
            // The weighted sum of the vertex's bones, a weight of 0 past the first left out.
            float m[12] = {};
            for (int i = 0; i < n; ++i)
            {
                // Mirrors the test in the shader, which adds the first bone unconditionally and a
                // later one only if its weight is above 0.
                if (i > 0 && weights[v][i] <= 0.0f)
                    continue;
                const Matrix4x4f& bone = bones[indices[v][i]];
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 4; ++k)
                        m[r * 4 + k] += bone.Get(r, k) * weights[v][i];
            }
            const float* in = &source[(size_t)v * sourceFloats];
            std::vector<float> expected;
            // Multiplies by the 3x4 matrix in m, whose rows lie one after another. A w of 1 adds
            // the translation, 0 leaves it out; with four components the source's w is copied
            // unchanged.
            auto transform = [&](const float* p, float w, int components) {
                for (int r = 0; r < 3; ++r)
                    expected.push_back(m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3] * w);
                if (components == 4)
                    expected.push_back(p[3]);
            };
            // The order position, normal, tangent is the interleaved order of the capture, and
            // missing channels leave no gap. Without normals the tangent starts at float 3 of the
            // source, otherwise at float 6.
            if (positions)
                transform(in, 1.0f, 3);
            if (normals)
                transform(in + 3, 0.0f, 3);
            if (tangents)
                transform(in + (normals ? 6 : 3), 0.0f, 4);
            for (int f = 0; f < outFloats; ++f)
                EXPECT_NEAR(out[v * outFloats + f], expected[f], 1e-5) << "vertex " << v << " float " << f;
        }
        gl.glUnmapBuffer(GL_COPY_READ_BUFFER);
        // The device does not know about the binding made above, so its cached state is dropped
        // before it handles more buffers.
        device->InvalidateState();
        device->DeleteBuffer(sourceBuffer);
        device->DeleteBuffer(skinBuffer);
        device->DeleteBuffer(destination);
        device->DeleteGPUSkinPoseBuffer(pose);
    }

    // Each holder is run with more than one bone count, and the masks cover each channel left out
    // at least once.
    INSTANTIATE_TEST_SUITE_P(
        Holders, SkinningGLESPixels,
        ::testing::Values(SkinCase{kTFMethodUniforms, 2, 0x03}, SkinCase{kTFMethodUniformBuffer, 2, 0x03},
                          SkinCase{kTFMethodTexture, 2, 0x03}, SkinCase{kTFMethodUniforms, 1, 0x81},
                          SkinCase{kTFMethodUniformBuffer, 4, 0x83}, SkinCase{kTFMethodTexture, 4, 0x01},
                          SkinCase{kTFMethodUniforms, 4, 0x02}),
        [](const ::testing::TestParamInfo<SkinCase>& info) {
            // Test names must be unique and may hold only letters and digits, so the mask is
            // written in decimal: a block case with four bones and mask 0x83 becomes
            // Block4Bones131.
            return std::string(info.param.method == 0 ? "Uniforms" : info.param.method == 1 ? "Block" : "Texture") +
                   std::to_string(info.param.bonesPerVertex) + "Bones" + std::to_string(info.param.channels);
        });
}

}  // namespace transform_feedback_skinning_gles_tests
