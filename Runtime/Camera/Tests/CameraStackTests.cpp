// Camera stacks on the recording device: how cameras group, the stack's HDR, deferred and
// anti-aliasing decisions, the target type a stack renders through, the working colour
// format, the built-in temporary textures and the scope standalone renders use; stereo
// stacks against a fake VR device with eye textures.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace camera_stack_tests
{

namespace
{
    using cameratest::CameraFixture;
    using cameratest::CountMessages;

    // The fake device answers straight from its public fields, so a test changes eye size,
    // rendering path or eye textures by plain assignment, even between two stacks.
    class EyeTextureVRDevice : public cameratest::VRDeviceStub
    {
    public:
        int GetEyeTextureWidth() const override { return desc.width; }
        int GetEyeTextureHeight() const override { return desc.height; }
        int GetStereoRenderingPath() const override { return path; }
        // Any index other than 1 reads as eye 0, which keeps the access inside the two-element
        // array.
        RenderTexture* GetEyeTexture(int eye) const override { return eyes[eye == 1 ? 1 : 0]; }
        bool GetEyeTextureDesc(RenderTextureDesc& out) const override
        {
            out = desc;
            return true;
        }
        void EndStereoCameraStack(Camera* camera) override
        {
            // Every call counts in stackEnds, but only a call that passes a camera counts in
            // cameraEnds. Both standing at 1 therefore means one call, and that call carried a
            // camera.
            ++stackEnds;
            cameraEnds += camera != nullptr ? 1 : 0;
        }

        RenderTextureDesc desc;
        // Borrowed pointers: the stereo fixture fills them with textures from MakeTexture, which
        // the fixture deletes in TearDown.
        RenderTexture* eyes[2] = {};
        int path = 0;
        int cameraEnds = 0;
        int stackEnds = 0;
    };

    // Each test starts with multisampled targets supported, quality anti-aliasing 0 and HDR off in
    // the active tier. A test switches on just what it examines, so a changed result can be put
    // down to that one setting.
    class CameraStackTest : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so the render buffer manager
            // and the test textures exist only while the base environment does.
            CameraFixture::SetUp();
            GetGraphicsCaps().hasMultiSampleRenderTargets = true;
            SetAntiAliasing(0);
            Tier().useHDR = false;
            InitializeRenderBufferManager();
        }
        void TearDown() override
        {
            // The stereo fixture registers a device that is its own member. Unregistering it here
            // keeps the global pointer from outliving the fixture object.
            SetIVRDevice(nullptr);
            // The scope test finishes with its local outerState registered as the current stack.
            // Clearing both pointers stops the render manager from carrying them into the next
            // test.
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            CleanupRenderBufferManager();
            for (RenderTexture* texture : m_Textures)
                DeleteObjectInternal(texture);
            CameraFixture::TearDown();
        }

        // The active tier is looked up on each call, so an edit lands in the tier that the
        // capabilities name at that moment.
        TierGraphicsSettings& Tier() { return m_Graphics->GetTierSettingsForEditing(GetGraphicsCaps().activeTier); }
        void SetAntiAliasing(int samples)
        {
            // Writing the same sample count to every level makes the result independent of which
            // quality level is current.
            for (QualitySetting& level : m_Quality->GetLevelsForEditing())
                level.antiAliasing = samples;
        }
        // The fixture keeps ownership through m_Textures and deletes the texture in TearDown, so
        // tests must not delete it. Size, format and samples are set before AwakeAfterLoad. Create
        // is left to the test: one that needs the surfaces calls it itself.
        RenderTexture* MakeTexture(int colorFormat, int samples = 1)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->SetWidth(64);
            texture->SetHeight(32);
            texture->SetColorFormat(colorFormat);
            texture->SetAntiAliasing(samples);
            texture->AwakeAfterLoad(0);
            m_Textures.push_back(texture);
            return texture;
        }
        // The stacks of the on-screen list.
        std::vector<CameraStack> Build()
        {
            std::vector<CameraStack> stacks;
            // The on-screen list is read again on each call, so camera changes made between two
            // calls show up in the next result.
            BuildCameraStacks(GetRenderManager().GetOnscreenCameras(), stacks);
            return stacks;
        }
        // Builds from a list holding just this camera, so other cameras in the test cannot join
        // its stack.
        static CameraStack StackOf(Camera& camera)
        {
            dynamic_array<InstanceID> list(kMemDefault);
            list.push_back(camera.GetInstanceID());
            std::vector<CameraStack> stacks;
            BuildCameraStacks(list, stacks);
            // EXPECT is used because the ASSERT macros return without a value and so do not
            // compile in a function that returns one.
            EXPECT_EQ(stacks.size(), 1u);
            return stacks.front();
        }
        // A fresh state is initialised per call, so the answer reflects the camera, tier,
        // capability and device settings as they are now. Passing false for firstOfFrame stands
        // for a stack that comes later in the frame.
        static int TypeFor(Camera& camera, bool firstOfFrame = true)
        {
            CameraStackRenderingState state;
            state.InitForStack(StackOf(camera), firstOfFrame);
            return state.GetTargetType();
        }

        // As members, both managers are constructed before SetUp runs, which already writes
        // through them.
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        std::vector<RenderTexture*> m_Textures;
    };

    TEST_F(CameraStackTest, CamerasGroupWhileTheirTargetsMatch)
    {
        Camera* a = MakeCamera("A");
        Camera* b = MakeCamera("B");
        Camera* c = MakeCamera("C");
        Camera* off = MakeCamera("Disabled");
        // This camera stays disabled to the end, so the later counts of two and three stacks leave
        // it out as well.
        off->SetEnabled(false);
        std::vector<CameraStack> stacks = Build();
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_EQ(stacks[0].cameras.size(), 3u) << "the disabled camera is left out";

        // A and B still share a target while C moves to display 1, giving the groups {A, B} and
        // {C}.
        c->SetTargetDisplay(1);
        stacks = Build();
        ASSERT_EQ(stacks.size(), 2u) << "another display starts a stack";
        EXPECT_EQ(stacks[0].cameras.size(), 2u);
        ASSERT_EQ(stacks[1].cameras.size(), 1u);
        EXPECT_EQ(stacks[1].cameras[0], c->GetInstanceID());
        EXPECT_EQ(stacks[1].desc.targetDisplay, 1);

        // B's narrower viewport now parts it from A, so the three cameras form three stacks. The
        // vector still holds the previous two when it is passed in: appending would give five, so
        // a count of three shows that the old content is replaced.
        b->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
        BuildCameraStacks(GetRenderManager().GetOnscreenCameras(), stacks);
        ASSERT_EQ(stacks.size(), 3u) << "a reused list takes the new grouping";
        EXPECT_EQ(stacks[0].cameras[0], a->GetInstanceID());
        EXPECT_EQ(stacks[1].cameras[0], b->GetInstanceID());
    }

    TEST_F(CameraStackTest, OneHdrCameraMakesTheStackHdrWhereTheTierAllows)
    {
        Camera* cameras[3] = {MakeCamera("A"), MakeCamera("B"), MakeCamera("C")};
        // With HDR off everywhere first, turning it on for the middle camera alone shows that the
        // request counts even when it comes from neither the first nor the last camera.
        for (Camera* camera : cameras)
            camera->SetHDR(false);
        cameras[1]->SetHDR(true);
        EXPECT_FALSE(Build()[0].hdr) << "the tier does not use HDR";
        Tier().useHDR = true;
        std::vector<CameraStack> stacks = Build();
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_TRUE(stacks[0].hdr);
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], true);
        EXPECT_EQ(state.GetTargetType(), kCameraTargetIntermediate) << "HDR renders off screen";
        EXPECT_EQ(state.GetFirstCamera(), cameras[0]);
        EXPECT_EQ(state.GetLastCamera(), cameras[2]);
    }

    TEST_F(CameraStackTest, MultisamplingNeedsQualityAntiAliasingAndNoDeferredCamera)
    {
        Camera* camera = MakeCamera();
        EXPECT_FALSE(StackOf(*camera).msaa) << "quality anti-aliasing 0";
        SetAntiAliasing(4);
        EXPECT_TRUE(StackOf(*camera).msaa);
        camera->SetAllowMSAA(false);
        EXPECT_FALSE(StackOf(*camera).msaa);
        // Multisampling is allowed again so that the deferred path is the sole reason left for the
        // final false.
        camera->SetAllowMSAA(true);
        GetGraphicsCaps().hasDeferredRenderLoop = true;
        camera->SetRenderingPath(3);
        const CameraStack stack = StackOf(*camera);
        EXPECT_TRUE(stack.deferred);
        EXPECT_FALSE(stack.msaa);
    }

    TEST_F(CameraStackTest, QualityAntiAliasingIsClampedAndNeedsTheCapability)
    {
        struct Case
        {
            int quality;
            bool capable;
            int expected;
        };
        // The rows cover both limits and the missing capability: 16 comes down to 8, 0 and -3 come
        // up to 1, and 4 becomes 1 when multisampled targets are unsupported. The result is thus a
        // usable sample count from 1 to 8.
        const Case cases[] = {{0, true, 1}, {2, true, 2}, {8, true, 8}, {16, true, 8}, {-3, true, 1}, {4, false, 1}};
        for (const Case& c : cases)
        {
            SetAntiAliasing(c.quality);
            GetGraphicsCaps().hasMultiSampleRenderTargets = c.capable;
            EXPECT_EQ(Camera::GetQualityAntiAliasing(), c.expected) << c.quality << (c.capable ? "" : " unsupported");
        }
    }

    TEST_F(CameraStackTest, TheTargetTypeFollowsWhatTheStackNeeds)
    {
        Camera* camera = MakeCamera();
        camera->SetHDR(false);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetScreen) << "a plain screen stack";
        camera->SetForceIntoRT(true);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetIntermediate);
        // Undone so that the texture steps below are not decided by the forced intermediate.
        camera->SetForceIntoRT(false);

        // Deferred into a multisampled texture goes through an intermediate; forward does not.
        RenderTexture* multisampled = MakeTexture(0, 4);
        // Quality anti-aliasing is still 0 here, so the four samples belong to the texture alone.
        camera->SetTargetTexture(multisampled);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetDirect);
        GetGraphicsCaps().hasDeferredRenderLoop = true;
        camera->SetRenderingPath(3);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetIntermediate);
        // Leaving the deferred path makes HDR the only remaining reason for an intermediate in the
        // table below.
        camera->SetRenderingPath(1);

        // HDR into an 8-bit texture needs an intermediate; into a float, default-HDR or
        // depth-like one it renders directly.
        Tier().useHDR = true;
        camera->SetHDR(true);
        struct Case
        {
            int format;
            int expected;
        };
        const Case cases[] = {{0, kCameraTargetIntermediate}, {8, kCameraTargetIntermediate}, {2, kCameraTargetDirect},
                              {22, kCameraTargetDirect},      {9, kCameraTargetDirect},       {1, kCameraTargetDirect},
                              {3, kCameraTargetDirect}};
        for (const Case& c : cases)
        {
            // The replaced texture stays alive in m_Textures until TearDown, so switching the
            // target never leaves the camera with a deleted one.
            camera->SetTargetTexture(MakeTexture(c.format));
            EXPECT_EQ(TypeFor(*camera), c.expected) << "format " << c.format;
        }
    }

    TEST_F(CameraStackTest, ExplicitColorTargetsRenderDirectlyUnlessDeferred)
    {
        Camera* camera = MakeCamera();
        camera->SetHDR(false);
        RenderTexture* owner = MakeTexture(0);
        // The texture is created before its colour and depth surfaces are fetched, since the
        // camera is handed those surfaces directly.
        ASSERT_TRUE(owner->Create());
        RenderSurfaceBase* color = owner->GetColorSurface();
        camera->SetTargetBuffers(nullptr, 1, &color, owner->GetDepthSurface(), &owner);
        CameraTargetDesc desc;
        camera->GetTargetDesc(desc);
        // Confirms that the camera really reports an explicit target. Without this, the direct
        // type below could come from some other target setting.
        EXPECT_EQ(desc.explicitColorTargetCount, 1);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetDirect);
        GetGraphicsCaps().hasDeferredRenderLoop = true;
        camera->SetRenderingPath(3);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetIntermediate);
    }

    TEST_F(CameraStackTest, TheWorkingColorFormat)
    {
        struct Case
        {
            bool tierHDR;
            int hdrMode;
            bool hdr;
            bool deferred;
            int renderer;
            uint32_t flags;
            int expected;
        };
        // Neighbouring rows mostly differ in one input. Rows five and six differ only in flags,
        // where 1 gives format 7 and 0 gives 8. The last two differ only in the renderer, where ES
        // 2 drops a deferred HDR stack to 7 and ES 3 keeps format 2.
        const Case cases[] = {
            {true, 0, true, false, kGfxRendererMetal, 1, 2},        // the HDR format
            {true, 1, true, false, kGfxRendererMetal, 1, 2},
            {true, 2, true, false, kGfxRendererMetal, 1, 22},       // the tier's second HDR mode
            {false, 0, true, false, kGfxRendererMetal, 1, 7},       // the tier forbids HDR
            {true, 0, false, false, kGfxRendererMetal, 1, 7},
            {true, 0, false, false, kGfxRendererMetal, 0, 8},       // 10-bit colour
            {true, 0, true, true, kGfxRendererOpenGLES20, 1, 7},    // no deferred HDR on ES 2
            {true, 0, true, true, kGfxRendererOpenGLES3x, 1, 2},
        };
        for (const Case& c : cases)
        {
            Tier().useHDR = c.tierHDR;
            Tier().hdrMode = c.hdrMode;
            m_Device.SetRendererKind(c.renderer);
            EXPECT_EQ(Camera::GetCameraTargetColorFormat(c.hdr, c.deferred, c.flags), c.expected)
                << c.tierHDR << c.hdrMode << c.hdr << c.deferred << c.renderer << c.flags;
        }
        // The loop's last row leaves tier HDR on, so only the mode has to change here. With format
        // 22 gone, mode 2 yields 2.
        GetGraphicsCaps().supportsRenderTextureFormat[22] = false;
        Tier().hdrMode = 2;
        EXPECT_EQ(Camera::GetCameraTargetColorFormat(true, false, 1), 2) << "mode 2 falls back to format 2";
        // Format 22 is still unsupported, so both HDR formats are now ruled out and the HDR
        // request ends at 7, the same answer a non-HDR stack gets with flags 1.
        GetGraphicsCaps().supportsRenderTextureFormat[2] = false;
        EXPECT_EQ(Camera::GetCameraTargetColorFormat(true, false, 1), 7);
    }

    TEST_F(CameraStackTest, BuiltinTexturesAreOnePerTypeAndAFailureIsRemembered)
    {
        Camera* camera = MakeCamera();
        CameraStackScope scope(*camera);
        CameraStackRenderingState& state = scope.GetState();
        RenderTexture* first = state.GetTemporaryBuiltinRenderTexture(3, 64, 32, 2, 0, 0, 0, 1, 0);
        ASSERT_NE(first, nullptr);
        // Same type, but another size and other formats: the first request decides the texture for
        // its type, and later arguments are ignored while it exists.
        EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(3, 128, 128, 0, 2, 0, 0, 1, 0), first);
        EXPECT_EQ(camera->GetBuiltinTextureForType(3), first) << "command buffers find it";
        // One texture taken after two requests shows that the second took nothing from the
        // manager. It also shows that a scope on a plain screen camera takes none for itself.
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 1);

        threads_test::LogCapture log;
        // The arguments run type, width, height, depth format, colour format, as the message below
        // confirms: the 2 is reported as depth and the 0 as colour.
        EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(4, 64, 32, 2, 0, 0, 0, 3, 0), nullptr) << "3 samples";
        EXPECT_EQ(CountMessages(log, "Failed to create temporary builtin render texture (type 4 size 64x32 color "
                                     "format 0 depth format 2)"),
                  1);
        // This request has a valid sample count and would differ from the failed one only in that.
        // It still returns null, and the message count stays at 1, so the type is not tried again.
        EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(4, 64, 32, 2, 0, 0, 0, 1, 0), nullptr)
            << "the failure stands for the rest of the stack";
        EXPECT_EQ(CountMessages(log, "Failed to create temporary builtin render texture"), 1);

        // Released by hand while the scope is still alive, so that the empty manager and the empty
        // type 3 slot can be checked on the state itself.
        state.ReleaseTemporaryTextures();
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0);
        EXPECT_EQ(state.PeekBuiltinTexture(3), nullptr);
    }

    TEST_F(CameraStackTest, TheScopeMakesTheCameraCurrentAndRestoresThePrevious)
    {
        SetScreenSize(200, 100);
        Camera* outer = MakeCamera("Outer");
        Camera* inner = MakeCamera("Inner");
        inner->SetForceIntoRT(true);
        // Never initialised with a stack: only its address matters, as the value the scope has to
        // put back.
        CameraStackRenderingState outerState;
        GetRenderManager().SetCurrentCamera(outer, &outerState);
        {
            // The inner block ends the scope before the checks below, because restoring the camera
            // and returning the textures happen when the scope is destroyed.
            CameraStackScope scope(*inner);
            EXPECT_EQ(GetRenderManager().GetCurrentCamera(), inner);
            EXPECT_EQ(GetRenderManager().GetCurrentCameraStack(), &scope.GetState());
            RenderTexture* intermediate = inner->GetCurrentTargetTexture();
            ASSERT_NE(intermediate, nullptr) << "a forced camera renders into the stack's intermediate";
            EXPECT_EQ(intermediate->GetWidth(), 200);
            EXPECT_EQ(intermediate->GetHeight(), 100);
            // With a single camera in the stack, the same camera is both first and last. It
            // therefore draws into the intermediate, while its final target is already the screen,
            // shown as null.
            EXPECT_EQ(scope.GetState().GetTarget(true), intermediate);
            EXPECT_EQ(scope.GetState().GetTarget(false), nullptr) << "the last camera's final target: the screen";
            EXPECT_EQ(scope.GetState().GetFinalTarget(), nullptr);
            EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 1);
        }
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), outer);
        EXPECT_EQ(GetRenderManager().GetCurrentCameraStack(), &outerState);
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0) << "the scope's textures go back";
        EXPECT_EQ(inner->GetBuiltinTextureForType(2), inner->GetCurrentTargetTexture());
    }

    TEST_F(CameraStackTest, TheIntermediateDescriptionTakesTheStacksFormatAndSamples)
    {
        Camera* camera = MakeCamera();
        Tier().useHDR = true;
        SetAntiAliasing(4);
        CameraStackRenderingState state;
        state.InitForStack(StackOf(*camera), true);
        RenderTextureDesc desc;
        state.GetIntermediateTargetDesc(false, desc);
        // A size of -1 leaves the real size to be worked out when a texture is requested. The
        // stereo size test asks for a built-in texture with -1 by -1 and gets 50x20.
        EXPECT_EQ(desc.width, -1);
        EXPECT_EQ(desc.height, -1);
        EXPECT_EQ(desc.flags, 0x86u);
        // Format 2 follows from tier HDR being on, and the 4 samples below from the quality
        // setting. Neither is set on the camera in this test.
        EXPECT_EQ(desc.colorFormat, 2);
        EXPECT_EQ(desc.antiAliasing, 4);
        EXPECT_EQ(desc.depthFormat, 2);
    }

    class CameraStackStereoTest : public CameraStackTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because it prepares the environment in which MakeTexture
            // creates the eye textures.
            CameraStackTest::SetUp();
            // The described eye size of 100x80 differs on purpose from the 64x32 textures below,
            // so a size check can tell which of the two the stack used.
            m_VR.desc.width = 100;
            m_VR.desc.height = 80;
            m_VR.desc.colorFormat = 5;
            m_VR.eyes[0] = MakeTexture(5);
            m_VR.eyes[1] = MakeTexture(5);
            // The device is registered once its description and eyes are filled in. The base
            // TearDown unregisters it.
            SetIVRDevice(&m_VR);
        }
        EyeTextureVRDevice m_VR;
    };

    TEST_F(CameraStackStereoTest, TheStereoTargetType)
    {
        Camera* camera = MakeCamera();
        camera->SetHDR(false);
        // The types below mean something only if the fake device really makes the camera stereo,
        // so the test stops here otherwise.
        ASSERT_TRUE(camera->GetStereoEnabled());
        EXPECT_EQ(TypeFor(*camera), kCameraTargetStereoEyeTextures);
        EXPECT_EQ(TypeFor(*camera, false), kCameraTargetStereoIntermediate) << "not the frame's first stack";
        camera->SetForceIntoRT(true);
        EXPECT_EQ(TypeFor(*camera), kCameraTargetStereoIntermediate);
        camera->SetForceIntoRT(false);
        camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
        EXPECT_EQ(TypeFor(*camera), kCameraTargetStereoIntermediate);
        // The full viewport is restored, and forcing is already off, so the cases below depend on
        // anti-aliasing, path and capabilities alone.
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));

        SetAntiAliasing(4);
        struct Case
        {
            int path;
            bool arrays;
            bool multiview;
            int expected;
        };
        // All rows use 4 quality samples. Path 5 renders straight into the eye textures only with
        // multisampled 2D arrays, and path 2 only with the multiview capability; each lacking its
        // own capability goes to the resolved type, even when the other one is present. Path 1
        // needs neither.
        const Case cases[] = {{5, false, true, kCameraTargetStereoResolved}, {5, true, false, kCameraTargetStereoEyeTextures},
                              {2, true, false, kCameraTargetStereoResolved}, {2, false, true, kCameraTargetStereoEyeTextures},
                              {1, false, false, kCameraTargetStereoEyeTextures}};
        for (const Case& c : cases)
        {
            m_VR.path = c.path;
            GetGraphicsCaps().hasMultisampled2DArrays = c.arrays;
            GetGraphicsCaps().hasMultiviewMSRTT = c.multiview;
            EXPECT_EQ(TypeFor(*camera), c.expected) << "path " << c.path;
        }
    }

    TEST_F(CameraStackStereoTest, StereoTargetsAndTheirSizes)
    {
        Camera* camera = MakeCamera();
        camera->SetHDR(false);
        // Half the width and a quarter of the height of the 100x80 eye give 50x20. The 64x32 eye
        // textures would have given 32x8, so the size comes from the device's description.
        camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.25f));
        CameraStackRenderingState state;
        state.InitForStack(StackOf(*camera), true);
        ASSERT_EQ(state.GetTargetType(), kCameraTargetStereoIntermediate);
        RenderTexture* intermediate = camera->GetStackTargetForCamera(state);
        ASSERT_NE(intermediate, nullptr);
        EXPECT_EQ(intermediate->GetWidth(), 50) << "the eye width times the viewport";
        EXPECT_EQ(intermediate->GetHeight(), 20);
        EXPECT_EQ(intermediate->GetColorFormat(), 5) << "the eye texture's format";
        // The stereo targets are asked for per camera, so the current camera is set before they
        // are queried.
        state.SetCurrentCamera(camera);
        EXPECT_EQ(state.GetStereoTarget(true), intermediate);
        EXPECT_EQ(state.GetStereoTarget(false), m_VR.eyes[0]) << "the last camera ends in the eye texture";
        // Changing the eye moves the final target to the other eye texture without initialising
        // the stack again.
        state.SetEye(1);
        EXPECT_EQ(state.GetFinalTarget(), m_VR.eyes[1]);

        // Both sizes are -1, so the built-in texture takes the stack's viewport-scaled size and
        // not the full eye size.
        RenderTexture* builtin = state.GetTemporaryBuiltinRenderTexture(5, -1, -1, 0, 0, 0, 0, 1, 0);
        ASSERT_NE(builtin, nullptr);
        EXPECT_EQ(builtin->GetWidth(), 50);
        EXPECT_EQ(builtin->GetHeight(), 20);

        // Ending the stack reports to the device once and with a camera, which raises both
        // counters to 1.
        state.EndStack();
        EXPECT_EQ(m_VR.cameraEnds, 1);
        EXPECT_EQ(m_VR.stackEnds, 1);
        // No CameraStackScope is used here, so the textures are handed back by hand before
        // TearDown cleans up the render buffer manager.
        state.ReleaseTemporaryTextures();
    }

    // Uses the plain fixture, so no VR device is registered and the stack is an ordinary screen
    // stack.
    TEST_F(CameraStackTest, AScreenStackHasNoStereoTarget)
    {
        Camera* camera = MakeCamera();
        camera->SetHDR(false);
        CameraStackRenderingState state;
        state.InitForStack(StackOf(*camera), true);
        // The capture starts after InitForStack, so the message checked below comes from the
        // stereo target query. That query reports the mismatch and returns null.
        threads_test::LogCapture log;
        EXPECT_EQ(state.GetStereoTarget(true), nullptr);
        EXPECT_TRUE(log.Contains("Unknown camera stack stereo target type: 2."));
        state.EndStack();  // nothing to end without stereo
    }
}

}  // namespace camera_stack_tests
