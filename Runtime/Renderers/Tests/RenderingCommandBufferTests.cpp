// Command buffers on the recording device: what an empty stream touches, masks, temporaries
// by name, target resolution and its warnings, the restore step, unknown and malformed
// records, and copies made between execution and clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Textures/RenderTexture.h"

namespace rendering_command_buffer_tests
{

namespace
{
    using cameratest::CountMessages;

    int s_PluginEvents = 0;
    void CountPluginEvent(int eventID) { s_PluginEvents += eventID; }

    // Runs recorded buffers against one context and one queue, and reads the results back from the
    // context's property sheet, the device log and the render buffer manager.
    class CommandBufferTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            // The base goes first and the manager after it; TearDown undoes them in the opposite
            // order.
            CameraFixture::SetUp();
            InitializeRenderBufferManager();
            // Repeated warnings are dropped by a record that outlives a test. Without this reset,
            // a message already logged by an earlier test would be missing here.
            ClearLogMessageOnce();
            m_Value = PropertyNameToIndex("_CommandValue");
            m_Temp = PropertyNameToIndex("_CommandTemp");
        }
        void TearDown() override
        {
            // Nothing may stay active while the textures below are destroyed.
            RenderTexture::SetActive(nullptr);
            // Targets are remembered by instance ID, so one that a test has already destroyed is
            // looked up as null and skipped instead of being deleted twice.
            for (InstanceID id : m_Owned)
                if (Object* texture = Object::IDToPointer(id))
                    DestroyObjectImmediate(texture);
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }
        // Successive runs share the context and the queue: globals from the first are still set in
        // the second, and queue nodes add up.
        void Run(RenderingCommandBuffer& buffer) { buffer.ExecuteCommandBuffer(m_Context, m_Queue); }
        // Gives -1 when the float was never set. The tests record only positive values, so -1
        // means that no SetGlobalFloat ran.
        float Value()
        {
            const int index = m_Context.properties.FindProperty(m_Value, kShaderPropFloat);
            return index < 0 ? -1.0f : m_Context.properties.GetFloat(index);
        }
        // The lookup is by name and type together, so a float under the same name does not count.
        // Null means that no texture was set.
        const TexturePropertyValue* GlobalTexture(int32_t nameID)
        {
            const int index = m_Context.properties.FindProperty(nameID, kShaderPropTexture);
            return index < 0 ? nullptr
                             : reinterpret_cast<const TexturePropertyValue*>(m_Context.properties.GetValuePointer(index));
        }
        // The height is fixed and the width is the argument, so a test can tell two temporaries
        // apart by their width.
        static RenderTextureDesc Desc(int width)
        {
            RenderTextureDesc desc;
            desc.width = width;
            desc.height = 16;
            return desc;
        }
        // Builds a ready 8 by 8 target. The format and size must be set before Create makes the
        // surfaces, and the ID must be assigned before it is noted for TearDown.
        RenderTexture* MakeTarget(int colorFormat = 0)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->SetColorFormat(colorFormat);
            texture->SetWidth(8);
            texture->SetHeight(8);
            texture->AwakeAfterLoad(0);
            texture->Create();
            m_Owned.push_back(texture->GetInstanceID());
            return texture;
        }

        ShaderPassContext m_Context;
        RenderNodeQueue m_Queue{kMemRenderer};
        int32_t m_Value = -1;
        int32_t m_Temp = -1;
        std::vector<InstanceID> m_Owned;
    };

    // [SECTION] Empty streams and masks
    TEST_F(CommandBufferTest, AnEmptyStreamTouchesNothingNotEvenTheSavedState)
    {
        CommandBufferRecorder rec("Empty");
        // Throws away the calls logged during set-up, so that whatever is in the log afterwards
        // comes from the run.
        m_Device.TakeLog();
        Run(rec.Buffer());
        // Executing a buffer normally saves and restores device state. An empty log means that an
        // empty stream returns before even that.
        EXPECT_TRUE(m_Device.TakeLog().empty());
        EXPECT_EQ(m_Queue.GetNodeCount(), 0);
    }

    // The buffer runs when bufferMask & givenMask is not zero; runs states the expected outcome.
    struct MaskCase
    {
        uint32_t bufferMask;
        uint32_t givenMask;
        bool runs;
    };
    class CommandBufferMaskTest : public CommandBufferTest, public ::testing::WithParamInterface<MaskCase> {};

    TEST_P(CommandBufferMaskTest, OnlyBuffersSharingABitWithTheGivenMaskRun)
    {
        RenderEventCommandBuffers events(kLightEventCount);
        CommandBufferRecorder rec("Masked");
        rec.SetGlobalFloat(m_Value, 3.0f);
        rec.Attach(events, kLightEventBeforeShadowMapPass, GetParam().bufferMask);
        // If the masks share no bit, the recorded float is never written and Value() answers -1.
        events.ExecuteCommandBuffers(kLightEventBeforeShadowMapPass, GetParam().givenMask, m_Context, m_Queue);
        EXPECT_EQ(Value(), GetParam().runs ? 3.0f : -1.0f);
        // An event with no buffers accepts every mask and does nothing. Execution does not use up
        // the attached buffer either, so the count stays 1.
        events.ExecuteCommandBuffers(kLightEventAfterShadowMapPass, 0xFFFFFFFFu, m_Context, m_Queue);
        EXPECT_EQ(events.GetCommandBufferCount(), 1);
    }

    // Cascade 0 against cascade 1 has no common bit and is skipped. A buffer mask of 0 never runs,
    // not even when all bits are given. The mask for all cube faces includes face 5.
    INSTANTIATE_TEST_SUITE_P(Cases, CommandBufferMaskTest, ::testing::Values(
        MaskCase{kShadowPassCascade0, (uint32_t)ShadowPassCascade(0), true},
        MaskCase{kShadowPassCascade0, (uint32_t)ShadowPassCascade(1), false},
        MaskCase{kShadowPassCascade0, 0xFFFFFFFFu, true},
        MaskCase{0, 0xFFFFFFFFu, false},
        MaskCase{kShadowPassAllCubeFaces, (uint32_t)ShadowPassCubeFace(5), true}));

    TEST_F(CommandBufferTest, RemovingAnEventsBuffersLeavesTheOthers)
    {
        RenderEventCommandBuffers events(kCameraEventCount);
        CommandBufferRecorder a("A"), b("B");
        a.Attach(events, kCameraEventBeforeSkybox, 1);
        b.Attach(events, kCameraEventAfterEverything, 1);
        EXPECT_EQ(events.GetCommandBufferCount(), 2);
        // Removal goes by event, so the buffer attached to the other event must survive with its
        // own count intact.
        events.RemoveCommandBuffers(kCameraEventBeforeSkybox);
        EXPECT_EQ(events.GetCommandBufferCount(), 1);
        EXPECT_EQ(events.GetCommandBufferCount(kCameraEventAfterEverything), 1);
    }

    // [SECTION] Globals, keywords, device values and the restore step
    TEST_F(CommandBufferTest, GlobalsAndKeywordsStayWhileDeviceStateIsRestored)
    {
        CommandBufferRecorder rec("State");
        Matrix4x4f projection = Matrix4x4f::identity;
        // Gives the recorded projection a scale of its own, so the check after the run compares
        // against a matrix that the buffer really replaced.
        projection.Get(0, 0) = 2.0f;
        rec.SetGlobalDepthBias(4.0f, 5.0f);
        rec.SetViewProjectionMatrices(projection, Matrix4x4f::identity, true, true);
        // Keywords are numbered 0 to 255, as the malformed cases further down show, so 200 is a
        // valid one.
        rec.SetShaderKeyword(200, true);
        rec.SetGlobalFloat(m_Value, 7.0f);
        const float floats[3] = {1.0f, 2.0f, 3.0f};
        rec.SetGlobalFloatArray(PropertyNameToIndex("_CommandFloats"), floats, 3);
        rec.Marker(true);
        rec.IssuePluginEvent(&CountPluginEvent, 9);
        rec.Marker(false);

        s_PluginEvents = 0;
        float bias = 0, slope = 0;
        // Puts known values on the device that differ from the recorded 4 and 5, so a missing
        // restore would show. This call is also the first of the three counted below.
        m_Device.SetGlobalDepthBias(1.0f, 2.0f);
        // A copy taken before the run, because the buffer replaces the device's projection while
        // it executes.
        const Matrix4x4f before = m_Device.GetProjectionMatrix();
        Run(rec.Buffer());

        // Keywords and shader properties belong to the context and are meant to outlast the
        // buffer, unlike the depth bias and the matrices checked below.
        EXPECT_TRUE(m_Context.keywords.IsEnabled(200));
        EXPECT_EQ(Value(), 7.0f);
        EXPECT_GE(m_Context.properties.FindProperty(PropertyNameToIndex("_CommandFloats"), kShaderPropFloat), 0);
        EXPECT_EQ(m_Device.CountCalls("InsertPluginEvent"), 1);
        EXPECT_EQ(m_Device.CountCalls("SetGlobalDepthBias"), 3) << "set before, by the command, restored";
        m_Device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 1.0f);
        EXPECT_EQ(slope, 2.0f);
        EXPECT_EQ(m_Device.GetProjectionMatrix().Get(0, 0), before.Get(0, 0));
        EXPECT_TRUE(m_Context.stencilStateAllowed);
    }

    TEST_F(CommandBufferTest, BuiltinVectorsAndMatricesGoToTheDeviceTable)
    {
        CommandBufferRecorder rec("Builtins");
        const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        // The tag bits in the name index select the device's builtin vector table, and the low
        // bits give the slot, here 2.
        rec.SetGlobalVector((int32_t)(FastPropertyName::kBuiltinVectorTag | 2u), value);
        Run(rec.Buffer());
        // Reads the four components through the address of x, so slot[3] is w.
        const float* slot = &m_Device.GetBuiltinParamValues().GetVector((BuiltinVectorParam)2).x;
        EXPECT_EQ(slot[0], 1.0f);
        EXPECT_EQ(slot[3], 4.0f);
        // A builtin value must not also land in the context's sheet, where it would be a second
        // copy under the tagged name.
        EXPECT_TRUE(m_Context.properties.IsEmpty());
    }

    // [SECTION] Temporaries and targets
    TEST_F(CommandBufferTest, TwoTemporariesOfOneNameTheGlobalIsTheSecondLookupsFindTheFirst)
    {
        CommandBufferRecorder rec("Temps");
        // The two requests differ in width only, 16 and 32, which is how the checks tell the first
        // texture from the second.
        rec.GetTemporaryRT(m_Temp, Desc(16));
        rec.GetTemporaryRT(m_Temp, Desc(32));
        Run(rec.Buffer());
        ASSERT_EQ(rec.Buffer().GetTempRTCount(), 2);
        // The lookup stops at the first entry with the name, while each GetTemporaryRT sets the
        // global again. A command that names the temporary and a shader that reads the global
        // therefore see different textures.
        RenderTexture* first = rec.Buffer().FindTempRT(m_Temp);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetWidth(), 16);
        const TexturePropertyValue* global = GlobalTexture(m_Temp);
        ASSERT_NE(global, nullptr);
        EXPECT_NE(global->textureID, first->GetTextureID()) << "the global is the second texture";

        // Read while both temporaries are still held. Releasing must return both, including the
        // one that FindTempRT cannot reach.
        const int taken = GetRenderBufferManager().GetTakenCount();
        rec.Buffer().ReleaseTemporaryResources();
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken - 2);
    }

    TEST_F(CommandBufferTest, AStereoTemporaryTakesItsUsageFromTheDevicesStereoMode)
    {
        const int32_t names[3] = {PropertyNameToIndex("_Plain"), PropertyNameToIndex("_Mono"),
                                  PropertyNameToIndex("_Stereo")};
        RenderTextureDesc asked = Desc(16);
        asked.vrUsage = 2;
        CommandBufferRecorder rec("Stereo");
        rec.GetTemporaryRT(names[0], asked);
        // The last argument asks for the usage of the device's stereo mode. It overrides the
        // descriptor: the 2 asked for becomes 0 because the mode is off.
        rec.GetTemporaryRT(names[1], asked, 1, true);
        Run(rec.Buffer());
        // The mode is read when the buffer executes, so it has to be switched on before the second
        // run. A second recorder keeps that run apart from the first one.
        m_Device.SetSinglePassStereo(1);
        CommandBufferRecorder second("Stereo");
        second.GetTemporaryRT(names[2], Desc(16), 1, true);
        Run(second.Buffer());
        // Switched off before the checks: a texture keeps the usage it was created with, whatever
        // the mode is later.
        m_Device.SetSinglePassStereo(0);
        EXPECT_EQ(rec.Buffer().FindTempRT(names[0])->GetVRUsage(), 2) << "as recorded";
        EXPECT_EQ(rec.Buffer().FindTempRT(names[1])->GetVRUsage(), 0) << "no stereo mode";
        EXPECT_EQ(second.Buffer().FindTempRT(names[2])->GetVRUsage(), 2);
        rec.Buffer().ReleaseTemporaryResources();
        second.Buffer().ReleaseTemporaryResources();
    }

    TEST_F(CommandBufferTest, FindingATemporaryOutsideExecutionIsAnError)
    {
        CommandBufferRecorder rec("Idle");
        threads_test::LogCapture log;
        // The list of temporaries exists only once a buffer has been set up for execution. Before
        // that the lookup reports an error and returns null, so a caller must be ready for null.
        EXPECT_EQ(rec.Buffer().FindTempRT(m_Temp), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"CommandBuffer Idle FindTempRT _CommandTemp called while "
                                                           "command buffer is not setup for execution "
                                                           "(m_ActiveTempRTs is NULL)"});
    }

    // type matters only when useTemp is false; the temporary is named by m_Temp and is never
    // created in these tests.
    struct TargetCase
    {
        int type;
        bool useTemp;
        const char* warning;  // null: resolves
    };
    class CommandBufferTargetTest : public CommandBufferTest, public ::testing::WithParamInterface<TargetCase> {};

    TEST_P(CommandBufferTargetTest, AnUnresolvedTargetWarnsOnceAndLeavesTheTarget)
    {
        const TargetCase& c = GetParam();
        RenderTexture* before = MakeTarget();
        // Starts from a known active target, so that both a failed command and the restore step
        // can be checked against it.
        RenderTexture::SetActive(before);
        CommandBufferRecorder rec("Targets");
        const CommandTargetRef ref = c.useTemp ? CommandBufferRecorder::TempRef(m_Temp)
                                               : CommandBufferRecorder::BuiltinRef(c.type);
        rec.SetRenderTarget(ref);
        // Recorded after the target command, to show that an unresolved target skips just that
        // command and not the rest of the stream.
        rec.SetGlobalFloat(m_Value, 1.0f);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        // The second run meets the same failure, and the log must still hold a single message.
        Run(rec.Buffer());
        EXPECT_EQ(Value(), 1.0f) << "the buffer goes on";
        EXPECT_EQ(RenderTexture::GetActive(), before) << "restored or never changed";
        if (c.warning == nullptr)
            EXPECT_TRUE(log.Messages().empty());
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.warning});
    }

    // The first two rows name targets that do not exist outside a camera's rendering. The last two
    // resolve even without a camera: the camera target falls back to the back buffer, and the
    // current target is whatever is active.
    INSTANTIATE_TEST_SUITE_P(Cases, CommandBufferTargetTest, ::testing::Values(
        TargetCase{0, true,
                   "CommandBuffer: temporary render texture _CommandTemp not found while executing Targets "
                   "(SetRenderTarget)"},
        TargetCase{kBuiltinTargetDepthNormals, false,
                   "CommandBuffer: built-in render texture type 4 not found while executing Targets "
                   "(SetRenderTarget)"},
        TargetCase{kBuiltinTargetCameraTarget, false, nullptr},
        TargetCase{kBuiltinTargetCurrentActive, false, nullptr}));

    TEST_F(CommandBufferTest, TheCameraTargetWithoutACameraIsTheBackBufferAndTargetsAreRestored)
    {
        RenderTexture* before = MakeTarget();
        RenderTexture* other = MakeTarget();
        RenderTexture::SetActive(before);
        CommandBufferRecorder rec("Switch");
        rec.SetRenderTarget(CommandBufferRecorder::BuiltinRef(kBuiltinTargetCameraTarget));
        // Takes a snapshot in mid-stream: the global receives whichever target is active at this
        // point, between the two switches.
        rec.SetGlobalTexture(m_Temp, 0, kBuiltinTargetCurrentActive, -1);
        // Leaves a third target active at the end of the stream, so that the restore step has
        // something to undo.
        rec.SetRenderTarget(CommandBufferRecorder::TextureRef(other));
        Run(rec.Buffer());
        const TexturePropertyValue* global = GlobalTexture(m_Temp);
        ASSERT_NE(global, nullptr);
        // Texture ID 0 stands for the back buffer, which has no texture of its own.
        EXPECT_EQ(global->textureID, 0) << "the back buffer was active after the first command";
        EXPECT_EQ(RenderTexture::GetActive(), before);
    }

    TEST_F(CommandBufferTest, SeveralTargetsAreBoundTogetherAndAFailedOneLeavesThem)
    {
        RenderTexture* a = MakeTarget();
        RenderTexture* b = MakeTarget();
        RenderTexture* before = MakeTarget();
        RenderTexture::SetActive(before);
        const CommandTargetRef two[2] = {CommandBufferRecorder::TextureRef(a), CommandBufferRecorder::TextureRef(b)};
        // The first entry resolves and the second does not. The command must give up as a whole
        // and not bind the half that it found.
        const CommandTargetRef missing[2] = {CommandBufferRecorder::TextureRef(a), CommandBufferRecorder::TempRef(m_Temp)};
        CommandBufferRecorder rec("Multi");
        rec.SetRenderTargetMulti(2, two, 2, CommandBufferRecorder::TextureRef(a));
        // This sets a global texture under the name of the missing temporary. It does not help the
        // next command, because temporaries are looked up in the buffer's own list and not among
        // the globals.
        rec.SetGlobalTexture(m_Temp, 0, kBuiltinTargetCurrentActive, -1);
        rec.SetRenderTargetMulti(2, missing, 2, CommandBufferRecorder::TextureRef(a));
        // m_Value serves as a texture name here, so that the second snapshot does not overwrite
        // the first.
        rec.SetGlobalTexture(m_Value, 0, kBuiltinTargetCurrentActive, -1);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        const TexturePropertyValue* first = GlobalTexture(m_Temp);
        const TexturePropertyValue* second = GlobalTexture(m_Value);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // With several colour targets bound, the current active target is the first of them.
        EXPECT_EQ(first->textureID, a->GetTextureID());
        EXPECT_EQ(second->textureID, a->GetTextureID()) << "the failed command changed nothing";
        // One message for the one entry that failed; the good entry beside it adds none.
        EXPECT_EQ(CountMessages(log, "(SetRenderTarget color buffer)"), 1);
        EXPECT_EQ(RenderTexture::GetActive(), before);
    }

    TEST_F(CommandBufferTest, AShadowMapsSamplingModeAndFilterAreBackAfterTheBuffer)
    {
        GetGraphicsCaps().hasHalfFloatFiltering = true;  // else a shadow map is always point-filtered
        // Colour format 3 makes the target a shadow map; the default format 0 used for the plain
        // one does not.
        RenderTexture* shadowMap = MakeTarget(3);
        shadowMap->SetFilterMode(2);
        RenderTexture* plain = MakeTarget();
        CommandBufferRecorder rec("Shadows");
        // The same command on both textures: on the plain one it has no effect, on the shadow map
        // it holds for the length of the buffer.
        rec.SetShadowSamplingMode(CommandBufferRecorder::TextureRef(plain), 1);
        rec.SetShadowSamplingMode(CommandBufferRecorder::TextureRef(shadowMap), 1);
        Run(rec.Buffer());
        // The mode set by the command has gone back to 0. The filter mode is checked as well,
        // because changing how a shadow map is sampled can change its filtering.
        EXPECT_EQ(shadowMap->GetDeviceSamplingMode(), 0);
        EXPECT_EQ(shadowMap->GetFilterMode(), 2);
        EXPECT_EQ(plain->GetDeviceSamplingMode(), 2) << "not a shadow map: untouched";
    }

    // [SECTION] Unknown and malformed records
    TEST_F(CommandBufferTest, AnUnknownKindStopsAfterTheEarlierCommandsOnce)
    {
        // An unknown kind has an unknown length, so the reader cannot step over it to the next
        // record. Stopping is the only choice, and what ran before it stays in effect.
        CommandBufferRecorder rec("Unknown");
        rec.SetGlobalFloat(m_Value, 2.0f);
        rec.Kind(33);
        // Must not run: if it did, Value() would be 5 and not 2.
        rec.SetGlobalFloat(m_Value, 5.0f);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        Run(rec.Buffer());
        EXPECT_EQ(Value(), 2.0f);
        // The 18 is the kind of the SetGlobalFloat just before the bad record. The previous
        // command is named to help find the spot in the stream.
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Unknown RenderingCommandBuffer command: 33 (previous command: 18) in Unknown"});
    }

    // Each builds a malformed record after a valid SetGlobalFloat(2), then a SetGlobalFloat(5)
    // that must not run.
    struct MalformedCase
    {
        // Becomes the last part of the test's name, so it must be unique and use only letters and
        // digits, as gtest requires.
        const char* name;
        // The kind expected in the message. A minus sign marks a record that is cut off by the end
        // of the stream; see truncated below.
        int kind;
        void (*write)(CommandBufferRecorder& rec);
    };
    class CommandBufferMalformedTest : public CommandBufferTest, public ::testing::WithParamInterface<MalformedCase> {};

    TEST_P(CommandBufferMalformedTest, IsRefusedOnceAndStopsTheBuffer)
    {
        const MalformedCase& c = GetParam();
        CommandBufferRecorder rec("Bad");
        rec.SetGlobalFloat(m_Value, 2.0f);
        c.write(rec);
        // A record cut off by the end of the stream must stay the last one. Anything recorded
        // after it would supply bytes that the reader could take for the missing ones, and the
        // case would then test something else.
        const bool truncated = c.kind < 0;
        if (!truncated)
            rec.SetGlobalFloat(m_Value, 5.0f);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        // A second run repeats the refusal, but the message must not appear again.
        Run(rec.Buffer());
        EXPECT_EQ(Value(), 2.0f);
        // Drops the marking sign again, since the log prints the plain kind.
        const int kind = truncated ? -c.kind : c.kind;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Invalid RenderingCommandBuffer command: " +
                                                           std::to_string(kind) + " (previous command: 18) in Bad"});
    }

    // The sizes, counts and indices in these records are just outside what is accepted. Zero and
    // nine colour targets are both refused, and so are keywords -1 and 256. Negative sizes have a
    // case apart from sizes that run past the stream, because a check on the upper end alone would
    // let them through.
    INSTANTIATE_TEST_SUITE_P(Cases, CommandBufferMalformedTest, ::testing::Values(
        MalformedCase{"NegativeValueBytes", kRenderCommandSetComputeValueParam,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetComputeValueParam).Word(1).Word(2).Word(-4); }},
        MalformedCase{"ValueBytesPastTheStream", -(int)kRenderCommandSetComputeValueParam,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetComputeValueParam).Word(1).Word(2).Word(400); }},
        MalformedCase{"NegativeArrayCount", kRenderCommandSetGlobalFloatArray,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetGlobalFloatArray).Word(1).Word(-1); }},
        MalformedCase{"ArrayPastTheStream", -(int)kRenderCommandSetGlobalVectorArray,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetGlobalVectorArray).Word(1).Word(3).Float(0); }},
        MalformedCase{"NoColourTargets", kRenderCommandSetRenderTargetMulti,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetRenderTargetMulti).Word(0); }},
        MalformedCase{"NineColourTargets", kRenderCommandSetRenderTargetMulti,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetRenderTargetMulti).Word(9); }},
        MalformedCase{"Keyword256", kRenderCommandSetShaderKeyword,
                      [](CommandBufferRecorder& r) { r.SetShaderKeyword(256, true); }},
        MalformedCase{"KeywordNegative", kRenderCommandSetShaderKeyword,
                      [](CommandBufferRecorder& r) { r.SetShaderKeyword(-1, true); }},
        MalformedCase{"BuiltinVectorBeyondTheTable", kRenderCommandSetGlobalVector,
                      [](CommandBufferRecorder& r) {
                          // The count itself is used as the slot. Valid slots run from 0 to the
                          // count less one, so this is the first one past the table.
                          const float v[4] = {};
                          r.SetGlobalVector((int32_t)(FastPropertyName::kBuiltinVectorTag | (uint32_t)kBuiltinVectorCount), v);
                      }},
        MalformedCase{"BuiltinMatrixBeyondTheTable", kRenderCommandSetGlobalMatrix,
                      [](CommandBufferRecorder& r) {
                          // The same edge for the matrix table, which has its own tag and its own
                          // count.
                          r.SetGlobalMatrix((int32_t)(FastPropertyName::kBuiltinMatrixTag | (uint32_t)kBuiltinMatrixCount),
                                            Matrix4x4f::identity);
                      }},
        MalformedCase{"TruncatedRecord", -(int)kRenderCommandSetGlobalDepthBias,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandSetGlobalDepthBias).Float(1.0f); }},
        MalformedCase{"BlockPastTheSharedObjects", kRenderCommandDrawMesh,
                      [](CommandBufferRecorder& r) {
                          // Written word by word, because the fields must follow the order in
                          // which DrawMesh reads them. The last word is the block index 3, while
                          // the buffer holds no shared objects at all.
                          r.Kind(kRenderCommandDrawMesh).Bytes(Matrix4x4f::identity.GetPtr(), 64).Word(0).Word(0).Word(0).Word(3);
                      }},
        MalformedCase{"NodeBeyondTheNodeCount", kRenderCommandDrawRenderer,
                      [](CommandBufferRecorder& r) { r.Kind(kRenderCommandDrawRenderer).Word(0).Word(0).Word(0); }}),
        [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

    // [SECTION] Copies and clean-up
    TEST_F(CommandBufferTest, ACopyMadeBetweenExecutionAndCleanupReleasesNothingTwice)
    {
        RenderEventCommandBuffers events(kCameraEventCount);
        CommandBufferRecorder rec("Shared");
        rec.GetTemporaryRT(m_Temp, Desc(16));
        rec.Attach(events, kCameraEventBeforeForwardOpaque, 0xFFFFFFFFu);
        // Measured before execution, so the difference of one below is the temporary that the
        // buffer took.
        const int taken = GetRenderBufferManager().GetTakenCount();
        events.ExecuteCommandBuffers(kCameraEventBeforeForwardOpaque, 0xFFFFFFFFu, m_Context, m_Queue);
        ASSERT_EQ(GetRenderBufferManager().GetTakenCount(), taken + 1);

        threads_test::LogCapture log;
        {
            // Copied while the original still holds its temporary. This is the moment at which a
            // plain member-wise copy would give the texture two owners.
            RenderEventCommandBuffers copy(events);
            ASSERT_EQ(copy.GetCommandBufferCount(), 1);
            RenderingCommandBuffer* copied = copy.GetCommandBuffer(kCameraEventBeforeForwardOpaque, 0);
            EXPECT_NE(copied, events.GetCommandBuffer(kCameraEventBeforeForwardOpaque, 0));
            EXPECT_EQ(copied->GetStream().size(), rec.Buffer().GetStream().size());
            // The copy takes the recorded stream but not the temporaries, which stay with the
            // buffer that created them.
            EXPECT_EQ(copied->GetTempRTCount(), 0);
            EXPECT_EQ(copy.GetMask(kCameraEventBeforeForwardOpaque, 0), 0xFFFFFFFFu);
            // With nothing to give back, this must leave the original's texture taken and log
            // nothing.
            copy.ReleaseTemporaryResources();
        }
        events.ReleaseTemporaryResources();
        // Exactly one release took place: a missing one would leave the count at taken + 1.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
        EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    }

    TEST_F(CommandBufferTest, SharedObjectsAreHeldByEveryCopy)
    {
        ThreadSharedObject* block = MORVA_NEW(ThreadSharedObject, kMemRenderer)(kMemRenderer);
        {
            CommandBufferRecorder rec("Blocks");
            EXPECT_EQ(rec.Buffer().AddSharedObject(block), 0);
            RenderingCommandBuffer* copy = MORVA_NEW(RenderingCommandBuffer, kMemRenderer)(rec.Buffer());
            // One reference for the recorder's buffer and one for the copy; the test holds none of
            // its own at this point.
            EXPECT_EQ(block->GetReferenceCount(), 2);
            EXPECT_EQ(copy->GetName(), "Blocks");
            copy->Release();
            EXPECT_EQ(block->GetReferenceCount(), 1);
            // Takes a reference for the test itself. The recorder's buffer drops the last other
            // one at the end of this scope, and the count could not be read from a freed block.
            block->Retain();
        }
        EXPECT_EQ(block->GetReferenceCount(), 1);
        // Gives back the test's own reference, the last one left.
        block->Release();
    }
}

// [SECTION] Draws: pass selection and sub-meshes, over a three-pass material whose passes
// are recorded instead of applied.
namespace
{
    // Filled through plain function pointers, so these have to be statics. They outlive a test,
    // and SetUp empties them.
    std::vector<int> s_Passes;
    std::vector<int> s_SubMeshes;
    std::vector<int> s_InstancingKeywords;  // per pass: 1 INSTANCING_ON, 2 PROCEDURAL_INSTANCING_ON
    // Takes the place of applying a pass: it notes the pass index and the instancing keywords as
    // they are at that moment, and returns 0. Keywords that are switched on only around a draw can
    // be seen nowhere else.
    int RecordPass(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context, int)
    {
        s_Passes.push_back(pass);
        // Keyword 25 gives bit 1 and keyword 26 gives bit 2, so a pass with both on would be
        // recorded as 3.
        s_InstancingKeywords.push_back((context.keywords.IsEnabled(25) ? 1 : 0) | (context.keywords.IsEnabled(26) ? 2 : 0));
        return 0;
    }
    void RecordDraw(const void*, const RenderNode*, uint32_t, uint32_t, int subMesh) { s_SubMeshes.push_back(subMesh); }

    // Draws a three-pass material through the recorder functions above, so a test can compare the
    // passes chosen and the sub-meshes drawn without real shader programs.
    class CommandBufferDrawTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            // Saved before the device is set, so that TearDown can put back exactly what was there
            // before the test.
            m_SavedCaps = GetGraphicsCaps();
            // Set before the base's SetUp, so that the shader scene is built on the recording
            // device.
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            using namespace ParsedShaderTest;
            Shader* shader = MakeShader(
                Form("Test/Three", {Sub({Pass("P0", "ALWAYS"), Pass("P1", "ALWAYS"), Pass("P2", "ALWAYS")})}));
            m_Material = Material::CreateMaterial(shader, 0);
            Own(m_Material);
            // Installed globally, so TearDown has to take it out again or later tests would record
            // passes instead of applying them.
            SetShaderPassApplyFunction(&RecordPass);
            ClearLogMessageOnce();
            GameObject* go = CreateGameObjectWithComponents("Drawn", "Transform", nullptr);
            // The ID is kept and not the pointer, so TearDown can tell whether the object still
            // exists.
            m_GameObject = go->GetInstanceID();
            m_Renderer = static_cast<renderertest::TestRenderer*>(
                AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>()));
            // The test renderer calls this for each draw, which is how the sub-mesh that was
            // really used gets recorded.
            m_Renderer->drawFunction = &RecordDraw;
            s_Passes.clear();
            s_SubMeshes.clear();
            s_InstancingKeywords.clear();
        }
        void TearDown() override
        {
            // The nodes go first: they may carry records of their own to clean up, and they refer
            // to the objects destroyed below.
            m_Queue.Clear();
            if (Object* go = Object::IDToPointer(m_GameObject))
                DestroyObjectImmediate(go);
            SetShaderPassApplyFunction(nullptr);
            ShaderScene::TearDown();
            // Only after the base's TearDown, which still has objects to destroy that were created
            // on this device.
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        void Run(RenderingCommandBuffer& buffer) { buffer.ExecuteCommandBuffer(m_Context, m_Queue); }
        // Sub-mesh 0 one triangle, sub-mesh 1 two.
        Mesh* MakeTwoSubMeshMesh()
        {
            // The two sub-meshes have 3 and 6 indices, so an index count in the device log is
            // enough to tell which one was drawn.
            Mesh* mesh = NewMesh();
            Own(mesh);
            const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
            mesh->SetVertices(points, 4);
            mesh->SetSubMeshCount(2, false);
            const int32_t one[3] = {0, 1, 2};
            const int32_t two[6] = {0, 1, 2, 2, 3, 0};
            EXPECT_TRUE(mesh->SetTriangles(one, 3, 0, true));
            EXPECT_TRUE(mesh->SetTriangles(two, 6, 1, true));
            return mesh;
        }
        // The index counts of the DrawBuffers calls, in order.
        std::vector<int> DrawnIndexCounts() const
        {
            std::vector<int> counts;
            // The opening bracket is part of the prefix, so DrawBuffersIndirect calls are not
            // counted.
            for (const std::string& line : m_Device.GetLog())
                if (line.rfind("DrawBuffers(", 0) == 0)
                {
                    // The last bracketed group of the line is the draw range. For one ending in
                    // "(0 6 6 0 0 4 5 0)" the scan reads topology 0, start 6 and count 6, and the
                    // 6 read last is kept.
                    const size_t range = line.rfind('(');
                    unsigned topology, first, count;
                    if (sscanf(line.c_str() + range, "(%u %u %u", &topology, &first, &count) == 3)
                        counts.push_back((int)count);
                }
            return counts;
        }
        std::vector<std::string> CallsOf(const char* name) const
        {
            std::vector<std::string> lines;
            // Keeps whole lines in call order, so a test can look at arguments as well as numbers.
            // As above, the added bracket stops DrawBuffers from also matching
            // DrawBuffersIndirect.
            for (const std::string& line : m_Device.GetLog())
                if (line.rfind(std::string(name) + "(", 0) == 0)
                    lines.push_back(line);
            return lines;
        }

        GraphicsCaps m_SavedCaps;
        ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice> m_Device;
        ShaderPassContext m_Context;
        RenderNodeQueue m_Queue{kMemRenderer};
        Material* m_Material = nullptr;
        renderertest::TestRenderer* m_Renderer = nullptr;
        InstanceID m_GameObject = 0;
    };

    // The first four fields go into the record and the renderer, the rest is what one run must
    // produce.
    struct DrawRendererCase
    {
        // The record keeps the pass in 16 bits that are read as signed: 0xFFFF is -1 and selects
        // all passes, while 0x8000 is -32768 and is refused.
        uint16_t pass;
        int16_t subMesh;
        // The range of sub-meshes that the renderer draws from. A count of 0 means that there is
        // no such range.
        uint16_t firstSubMesh, subMeshCount;
        std::vector<int> passes;
        int drawnSubMesh;
        const char* error;  // null: none
    };
    class CommandBufferDrawRendererTest : public CommandBufferDrawTest,
                                          public ::testing::WithParamInterface<DrawRendererCase> {};

    TEST_P(CommandBufferDrawRendererTest, PassesAndSubMeshesFollowTheRecord)
    {
        const DrawRendererCase& c = GetParam();
        // Set on the renderer and not in the record, so the range is looked up when the buffer
        // executes.
        m_Renderer->firstSubMesh = c.firstSubMesh;
        m_Renderer->subMeshCount = c.subMeshCount;
        CommandBufferRecorder rec("Draws");
        rec.DrawRenderer(m_Renderer->GetInstanceID(), m_Material->GetInstanceID(), c.subMesh, c.pass);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        Run(rec.Buffer());
        EXPECT_EQ(m_Queue.GetNodeCount(), 2) << "one reserved node per run";
        // The buffer runs twice, so the expected passes are listed twice: {0, 1, 2} becomes {0, 1,
        // 2, 0, 1, 2}.
        std::vector<int> twice = c.passes;
        twice.insert(twice.end(), c.passes.begin(), c.passes.end());
        EXPECT_EQ(s_Passes, twice);
        // One draw for each pass applied. When the pass is refused both lists are empty, and
        // drawnSubMesh plays no part.
        EXPECT_EQ(s_SubMeshes, std::vector<int>(twice.size(), c.drawnSubMesh));
        if (c.error == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.error}) << "logged once";
        // Lets go of the material that the buffer acquired for its draws, before the fixture
        // destroys it.
        rec.Buffer().ReleaseTemporaryResources();
    }

    // The requested sub-mesh is first limited to the range and then offset by its start. Asking
    // for 5 with a count of 3 gives 2, and with a first sub-mesh of 4 it gives 4 + 2 = 6. With a
    // count of 0 there is nothing to limit it to and 5 goes through as it is.
    INSTANTIATE_TEST_SUITE_P(Cases, CommandBufferDrawRendererTest, ::testing::Values(
        DrawRendererCase{0xFFFF, 0, 0, 0, {0, 1, 2}, 0, nullptr},
        DrawRendererCase{1, 0, 0, 0, {1}, 0, nullptr},
        DrawRendererCase{0x8000, 0, 0, 0, {}, 0, "RenderingCommandBuffer: invalid pass index -32768 in DrawRenderer"},
        DrawRendererCase{3, 0, 0, 0, {}, 0, "RenderingCommandBuffer: invalid pass index 3 in DrawRenderer"},
        DrawRendererCase{0, 5, 0, 3, {0}, 2, nullptr},
        DrawRendererCase{0, 5, 4, 3, {0}, 6, nullptr},
        DrawRendererCase{0, 5, 0, 0, {0}, 5, nullptr}));

    TEST_F(CommandBufferDrawTest, ADrawWithAMissingRendererLeavesItsNodeEmptyAndTheNextGoesOn)
    {
        CommandBufferRecorder rec("Missing");
        // Instance ID 0 belongs to no object, so this draw finds no renderer when it executes.
        rec.DrawRenderer(0, m_Material->GetInstanceID(), 0, 0);
        rec.DrawRenderer(m_Renderer->GetInstanceID(), m_Material->GetInstanceID(), 0, 0);
        Run(rec.Buffer());
        // The node is reserved before the renderer is looked up, so the failed draw still takes
        // one. Code that walks the queue must expect nodes without a draw function.
        ASSERT_EQ(m_Queue.GetNodeCount(), 2);
        EXPECT_EQ(m_Queue.GetNode(0).draw, nullptr);
        EXPECT_EQ(s_Passes, std::vector<int>{0});
        // Both records name the same material, but only one acquisition is held. It lasts until
        // the release below, so that the queued nodes can still use the material.
        EXPECT_EQ(rec.Buffer().GetAcquiredMaterialCount(), 1);
        rec.Buffer().ReleaseTemporaryResources();
        EXPECT_EQ(rec.Buffer().GetAcquiredMaterialCount(), 0);
    }

    TEST_F(CommandBufferDrawTest, ProceduralDrawsRunEachSelectedPass)
    {
        CommandBufferRecorder rec("Procedural");
        // -1 selects all three passes, 2 selects one, and 3 is the first index past the end. All
        // of them share one buffer, to show that the refused draw comes alone.
        for (int pass : {-1, 2, 3})
            rec.Kind(kRenderCommandDrawProcedural)
                .Bytes(Matrix4x4f::identity.GetPtr(), 64)
                .Word(m_Material->GetInstanceID())
                .Word(pass)
                .Word(0)
                .Word(6)
                .Word(1)
                .Word(-1);
        threads_test::LogCapture log;
        Run(rec.Buffer());
        // Passes 0, 1 and 2 come from the first record and the final 2 from the second; the third
        // adds nothing. That makes the four draws counted below.
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1, 2, 2}));
        EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 4);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"RenderingCommandBuffer: invalid pass index 3 in DrawProcedural"});
        rec.Buffer().ReleaseTemporaryResources();
    }

    // indexCounts has one entry for each pass that runs: 3 for sub-mesh 0, 6 for sub-mesh 1.
    struct DrawMeshCase
    {
        int16_t pass;
        int16_t subMesh;
        std::vector<int> passes;
        std::vector<int> indexCounts;
        const char* error;  // null: none
    };
    class CommandBufferDrawMeshTest : public CommandBufferDrawTest, public ::testing::WithParamInterface<DrawMeshCase> {};

    TEST_P(CommandBufferDrawMeshTest, RunsTheSelectedPassesOverTheSubMeshWithTheBlockAndMatrix)
    {
        const DrawMeshCase& c = GetParam();
        Mesh* mesh = MakeTwoSubMeshMesh();
        CommandBufferRecorder rec("Meshes");
        ShaderPropertySheet* block = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        block->SetFloat(PropertyNameToIndex("_BlockValue"), 0, 3.0f);
        // The buffer holds the block from here on, and the draw refers to it by this index and not
        // by pointer.
        const int blockIndex = rec.Buffer().AddSharedObject(block);
        Matrix4x4f matrix;
        // An even scale on all axes is classed as type 1 when the world matrix is set; that is the
        // "], 1)" looked for below.
        matrix.SetScale(Vector3f(2, 2, 2));
        rec.DrawMesh(matrix, mesh->GetInstanceID(), m_Material->GetInstanceID(), c.subMesh, c.pass, blockIndex);
        // Drops the calls made while the mesh and the material were built, so that the counts
        // cover the run only.
        m_Device.ClearLog();
        threads_test::LogCapture log;
        Run(rec.Buffer());
        EXPECT_EQ(s_Passes, c.passes);
        EXPECT_EQ(DrawnIndexCounts(), c.indexCounts);
        EXPECT_EQ(m_Device.CountCalls("SetShaderPropertiesCopied"), (int)c.passes.size()) << "the block before each draw";
        const std::vector<std::string> world = CallsOf("SetWorldMatrixAndType");
        // This holds for the refused pass as well, and so does the node check below: the matrix
        // and the mesh record are set up before the pass index is examined.
        ASSERT_FALSE(world.empty());
        EXPECT_NE(world.front().find("], 1)"), std::string::npos) << world.front() << ": uniform scale";
        ASSERT_EQ(m_Queue.GetNodeCount(), 1);
        EXPECT_NE(m_Queue.GetNode(0).customData, nullptr) << "the mesh record lives with the node";
        if (c.error == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.error});
        // Clearing the queue frees the mesh record that the node owns. It comes before the
        // release, while the material and the block that the draw used are still held.
        m_Queue.Clear();
        rec.Buffer().ReleaseTemporaryResources();
    }

    // Sub-mesh 5 is limited to the last one, so the third row draws the 6 indices of sub-mesh 1.
    // Pass 3 is one past the three passes: nothing is drawn and one error is logged.
    INSTANTIATE_TEST_SUITE_P(Cases, CommandBufferDrawMeshTest, ::testing::Values(
        DrawMeshCase{-1, 1, {0, 1, 2}, {6, 6, 6}, nullptr},
        DrawMeshCase{1, 0, {1}, {3}, nullptr},
        DrawMeshCase{0, 5, {0}, {6}, nullptr},
        DrawMeshCase{3, 0, {}, {}, "RenderingCommandBuffer: invalid pass index 3 in DrawMesh"}));

    TEST_F(CommandBufferDrawTest, AMeshDrawWithAMissingMeshLeavesItsNodeEmptyAndTheNextGoesOn)
    {
        Mesh* mesh = MakeTwoSubMeshMesh();
        CommandBufferRecorder rec("MissingMesh");
        // Mesh ID 0 finds no mesh. The valid draw after it shows that the stream goes on.
        rec.DrawMesh(Matrix4x4f::identity, 0, m_Material->GetInstanceID(), 0, 0);
        rec.DrawMesh(Matrix4x4f::identity, mesh->GetInstanceID(), m_Material->GetInstanceID(), 0, 0);
        Run(rec.Buffer());
        ASSERT_EQ(m_Queue.GetNodeCount(), 2);
        EXPECT_EQ(m_Queue.GetNode(0).customData, nullptr);
        // With no record there must be no cleanup either, or clearing the queue would call it with
        // null data.
        EXPECT_EQ(m_Queue.GetNode(0).cleanup, nullptr);
        EXPECT_EQ(s_Passes, std::vector<int>{0});
        m_Queue.Clear();
        rec.Buffer().ReleaseTemporaryResources();
    }

    TEST_F(CommandBufferDrawTest, InstancedMeshDrawsNeedTheMaterialsSwitchAndDrawTheBlocksInstances)
    {
        Mesh* mesh = MakeTwoSubMeshMesh();
        // The first pass's vertex program carries an instancing buffer with object-to-world matrices.
        Shader* shader = m_Material->GetShader();
        Pictrix::Pass* pass = GetShaderPass(*shader, shader->GetActiveSubShaderIndex(), 0);
        ASSERT_NE(pass, nullptr);
        // Taken by reference, so the parameters added below go into the program that the draw will
        // use.
        GpuProgramParameters& params = pass->GetState().GetProgram(1)->GetSubProgram(0)->GetParameters();
        const int instancing = params.AddConstantBuffer(PropertyNameToIndex("MorvaInstancingProps"), 0, 0, 1);
        // The array must sit in the instancing buffer made just above and bear the same name as
        // the block's array; the draw finds its per-instance matrices through that name.
        params.AddMatrixParam("morva_ObjectToWorldArray", 0, 100, kGpuParamFloat, 4, 4, instancing, kGpuParamMatrix,
                              nullptr);
        // Closes the set of parameters, so it has to follow the last one added.
        params.Finalize();

        CommandBufferRecorder rec("Instanced");
        ShaderPropertySheet* block = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        // The length of this array is the number of instances: no other argument of the draw gives
        // it.
        std::vector<Matrix4x4f> matrices(5, Matrix4x4f::identity);
        block->SetArray(PropertyNameToIndex("morva_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), 5);
        const int blockIndex = rec.Buffer().AddSharedObject(block);
        rec.DrawMeshInstanced(mesh->GetInstanceID(), m_Material->GetInstanceID(), 1, 0, blockIndex);

        threads_test::LogCapture log;
        Run(rec.Buffer());
        // Refused again, but the message is logged once.
        Run(rec.Buffer());
        EXPECT_TRUE(s_Passes.empty());
        EXPECT_EQ(m_Queue.GetNode(0).customData, nullptr) << "the node stays empty";
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"CommandBuffer: material '" + std::string(m_Material->GetName()) +
                                                           "' cannot be used with DrawMeshInstanced because it doesn't "
                                                           "enable instancing."})
            << "once";

        // The same buffer is run once more without being recorded again: the material's switch is
        // read at execution.
        m_Material->SetEnableInstancingVariants(true);
        // Clears away the empty nodes of the refused runs, so that the queue holds only what the
        // next run adds.
        m_Queue.Clear();
        m_Device.ClearLog();
        // A full copy for comparison, so that a change to any keyword would show and not just one
        // to the instancing keyword.
        const ShaderKeywordSet before = m_Context.keywords;
        Run(rec.Buffer());
        EXPECT_EQ(s_Passes, std::vector<int>{0});
        // INSTANCING_ON was set while the pass was applied, and the procedural keyword was not.
        EXPECT_EQ(s_InstancingKeywords, std::vector<int>{1});
        EXPECT_TRUE(m_Context.keywords == before) << "the instancing keyword is off again";
        const std::vector<std::string> draws = CallsOf("DrawBuffers");
        ASSERT_EQ(draws.size(), 1u);
        // The draw starts at 6, past the three two-byte indices of sub-mesh 0. It takes the 6
        // indices of sub-mesh 1 and the mesh's 4 vertices, 5 times over.
        EXPECT_NE(draws[0].find("(0 6 6 0 0 4 5 0)"), std::string::npos) << draws[0] << ": five instances of sub-mesh 1";
        m_Queue.Clear();
        rec.Buffer().ReleaseTemporaryResources();
    }

    TEST_F(CommandBufferDrawTest, IndirectInstancedMeshDrawsTakeTheirArgumentsPerPass)
    {
        Mesh* mesh = MakeTwoSubMeshMesh();
        CommandBufferRecorder rec("Indirect");
        // Pass -1 selects all passes. The last two arguments are the argument buffer 7 and the
        // offset 16, which have to reach the device unchanged.
        rec.DrawMeshInstancedIndirect(mesh->GetInstanceID(), m_Material->GetInstanceID(), 0, -1, 7, 16);
        m_Device.ClearLog();
        Run(rec.Buffer());
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1, 2}));
        // Indirect draws use the procedural keyword instead of the ordinary instancing one, and it
        // is on for each pass.
        EXPECT_EQ(s_InstancingKeywords, (std::vector<int>{2, 2, 2}));
        const std::vector<std::string> draws = CallsOf("DrawBuffersIndirect");
        // One indirect draw for each of the three passes.
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_NE(draws[0].find(", 7, 16)"), std::string::npos) << draws[0];
        // The keyword is switched off again after the draws, so that later draws with this context
        // are not affected by it.
        EXPECT_FALSE(m_Context.keywords.IsEnabled(26));
        m_Queue.Clear();
        rec.Buffer().ReleaseTemporaryResources();
    }
}

}  // namespace rendering_command_buffer_tests
