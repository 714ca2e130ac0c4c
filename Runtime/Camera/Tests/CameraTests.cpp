// The camera component: Reset and its clamps, the serialized form over every read kind,
// the VR field-of-view refusal, render-texture notifications, render-event callbacks and
// the list of all cameras.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace camera_tests
{

namespace
{
    using cameratest::CameraFixture;
    using cameratest::CountMessages;

    // A VR device that controls the field of view.
    class FakeVRDevice : public cameratest::VRDeviceStub
    {
    public:
        // The VR tests below depend on this answer: while it is true, the camera refuses SetFov
        // and GetFov reads a value other than the camera's own.
        bool HasFieldOfView() const override { return true; }
        bool HasEyeSeparation() const override { return true; }
        // Differs from the camera's own 0.022, so a test can tell whose separation
        // GetStereoSeparation returned.
        float GetEyeSeparation() const override { return 0.07f; }
        int GetEyeTextureWidth() const override { return 640; }
        int GetEyeTextureHeight() const override { return 480; }
        // The camera passed in is ignored, so the two counters are totals over whatever cameras
        // report to this device.
        void TrackCamera(Camera&) override { ++added; }
        void UntrackCamera(Camera&) override { ++removed; }
        int added = 0;
        int removed = 0;
    };

    // Helpers for the serialization tests: Write produces the bytes, and Read and ConvertingRead
    // are two ways back into a camera. The bytes travel as a std::vector, which a test can copy
    // and alter, and are moved to and from the engine's dynamic_array here.
    class CameraTest : public CameraFixture
    {
    protected:
        static std::vector<uint8_t> Write(Camera& camera)
        {
            dynamic_array<uint8_t> bytes(kMemDefault);
            WriteObjectToMemory(camera, bytes);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
        // Reads by the camera's current layout, without a type tree. With swapped true the bytes
        // must already be in the opposite byte order; nothing is swapped here. The result is the
        // reader's success flag.
        static bool Read(Camera& camera, const std::vector<uint8_t>& bytes, bool swapped)
        {
            dynamic_array<uint8_t> source(kMemDefault);
            for (uint8_t b : bytes)
                source.push_back(b);
            return ReadObjectFromMemory(camera, source, kNoTransferFlags, nullptr, swapped);
        }
        // Reads by matching the stored fields in tree to those of the camera, so the stored layout
        // may differ from the current one. It returns nothing: a failure shows in the camera's
        // values.
        static void ConvertingRead(Camera& camera, const TypeTree& tree, const std::vector<uint8_t>& bytes)
        {
            dynamic_array<uint8_t> source(kMemDefault);
            for (uint8_t b : bytes)
                source.push_back(b);
            cameratest::ConvertingRead(camera, tree, source);
        }
    };

    // [SECTION] Reset and consistency
    TEST_F(CameraTest, ResetSetsItsColumnAndLeavesTheRest)
    {
        Camera* camera = MakeCamera();
        // The mask has to survive Reset, while the near plane and rendering path set next have to
        // be overwritten. Without these calls a Reset that did nothing could pass on a new camera.
        camera->SetCullingMask(0x0F);
        camera->SetNear(7);
        camera->SetRenderingPath(3);
        camera->SetAspect(3.0f);
        camera->Reset();

        EXPECT_EQ(camera->GetClearFlags(), 1u);
        const ColorRGBAf c = camera->GetBackgroundColor();
        // The colour is 49, 77 and 121 out of 255, for example 49 / 255 = 0.19215687. Exact
        // comparison works because the values are stored constants, not results of arithmetic.
        EXPECT_EQ(c.r, 0.19215687f);
        EXPECT_EQ(c.g, 0.3019608f);
        EXPECT_EQ(c.b, 0.4745098f);
        EXPECT_EQ(c.a, 0.0f);
        EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
        EXPECT_EQ(camera->GetNear(), 0.3f);
        EXPECT_EQ(camera->GetFar(), 1000.0f);
        EXPECT_EQ(camera->GetFov(), 60.0f);
        EXPECT_FALSE(camera->GetOrthographic());
        EXPECT_EQ(camera->GetOrthographicSize(), 5.0f);
        EXPECT_EQ(camera->GetDepth(), 0.0f);
        EXPECT_EQ(camera->GetRenderingPathSetting(), -1);
        EXPECT_EQ(camera->GetStereoTargetEye(), 3);
        EXPECT_TRUE(camera->GetHDR());
        EXPECT_TRUE(camera->GetAllowMSAA());
        // -1 marks that no field of view is put aside; the VR test below sees it change to 60 and
        // back.
        EXPECT_EQ(camera->GetSavedFieldOfView(), -1.0f);
        EXPECT_EQ(camera->GetOpaqueSortMode(), 0);
        EXPECT_TRUE(camera->GetImplicitTransparencySortSettings());
        // Both matrices depend on values that may just have changed, so they have to be marked for
        // rebuilding; otherwise the camera would go on using the ones from before Reset.
        EXPECT_TRUE(camera->IsProjectionDirty());
        EXPECT_TRUE(camera->IsWorldToCameraDirty());

        EXPECT_EQ(camera->GetCullingMask(), 0x0Fu) << "Reset leaves the culling mask";
        // From here on the values are ones this test never set, and they must read the same after
        // Reset.
        EXPECT_TRUE(camera->GetOcclusionCulling());
        EXPECT_EQ(camera->GetStereoSeparation(), 0.022f);
        EXPECT_EQ(camera->GetStereoConvergence(), 10.0f);
        EXPECT_FALSE(camera->GetStereoMirrorMode());
    }

    TEST_F(CameraTest, CheckConsistencyClampsPathAndPlanes)
    {
        // Rows 1 and 2 clamp the path into [-1, 3]: 7 gives 3 and -4 gives -1. Row 3 is a
        // perspective camera: near 0 rises to 0.01, then far becomes near + 0.01 = 0.02. Row 4 is
        // orthographic, where a negative near plane is allowed: near stays -5 and far -6 becomes
        // -4.99. Row 5 is valid and stays as it is.
        struct Case { bool ortho; int path; float nearClip, farClip; int expectedPath; float expectedNear, expectedFar; };
        const Case cases[] = {
            {false, 7, 0.3f, 1000, 3, 0.3f, 1000},
            {false, -4, 0.3f, 1000, -1, 0.3f, 1000},
            {false, 2, 0.0f, 0.0f, 2, 0.01f, 0.02f},
            {true, 1, -5.0f, -6.0f, 1, -5.0f, -4.99f},
            {true, 0, -5.0f, 10.0f, 0, -5.0f, 10.0f},
        };
        for (const Case& c : cases)
        {
            // A new camera for each row, so no clamped value carries over into the next.
            Camera* camera = MakeCamera();
            camera->SetOrthographic(c.ortho);
            camera->SetRenderingPath(c.path);
            camera->SetNear(c.nearClip);
            camera->SetFar(c.farClip);
            // The far limit is derived from the clamped near plane, so near has to be settled
            // first: in row 3 the unclamped near of 0 would give a far plane of 0.01 instead of
            // 0.02.
            camera->CheckConsistency();
            EXPECT_EQ(camera->GetRenderingPathSetting(), c.expectedPath);
            EXPECT_FLOAT_EQ(camera->GetNear(), c.expectedNear);
            EXPECT_FLOAT_EQ(camera->GetFar(), c.expectedFar);
        }
    }

    // [SECTION] Serialized form
    TEST_F(CameraTest, TheVersion2FormRoundTripsInEveryReadKind)
    {
        Camera* source = MakeCamera("Source");
        // The values differ from what Reset gives, for instance 2 against 1 here and a far plane
        // of 250 against 1000, so a field that a read skips shows up as its default.
        source->SetClearFlags(2);
        source->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        source->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
        source->SetNear(0.5f);
        source->SetFar(250.0f);
        source->SetFov(45.0f);
        source->SetOrthographic(true);
        source->SetOrthographicSize(7.5f);
        source->SetDepth(-2.0f);
        source->SetCullingMask(0x1234);
        source->SetRenderingPath(3);
        source->SetTargetDisplay(1);
        source->SetStereoTargetEye(1);
        source->SetHDR(false);
        source->SetAllowMSAA(false);

        const std::vector<uint8_t> bytes = Write(*source);
        TypeTree tree;
        // The tree describes the layout of exactly these bytes. It serves twice: to find the width
        // of each value when swapping, and as the stored layout for the converting read.
        GenerateTypeTree(*source, tree);
        // The swap works in place, so it gets a copy; kinds 0 and 2 still need the bytes in native
        // order.
        std::vector<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

        // Kind 0 reads native bytes, kind 1 swapped bytes and kind 2 goes through the type tree.
        // The number is streamed into the checks below to tell which read failed.
        for (int kind = 0; kind < 3; ++kind)
        {
            // A new target each time, so values left by an earlier kind cannot hide a field that
            // this one misses.
            Camera* target = MakeCamera("Target");
            if (kind == 0)
                EXPECT_TRUE(Read(*target, bytes, false));
            else if (kind == 1)
                EXPECT_TRUE(Read(*target, swapped, true));
            else
                ConvertingRead(*target, tree, bytes);
            EXPECT_EQ(target->GetClearFlags(), 2u) << kind;
            // Exact equality is right even for 0.3: the same float bits are written and read, with
            // no arithmetic between.
            EXPECT_EQ(target->GetBackgroundColor().b, 0.3f) << kind;
            EXPECT_EQ(target->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.5f, 0.6f)) << kind;
            EXPECT_EQ(target->GetNear(), 0.5f) << kind;
            EXPECT_EQ(target->GetFar(), 250.0f) << kind;
            EXPECT_EQ(target->GetFov(), 45.0f) << kind;
            EXPECT_TRUE(target->GetOrthographic()) << kind;
            EXPECT_EQ(target->GetOrthographicSize(), 7.5f) << kind;
            EXPECT_EQ(target->GetDepth(), -2.0f) << kind;
            EXPECT_EQ(target->GetCullingMask(), 0x1234u) << kind;
            EXPECT_EQ(target->GetRenderingPathSetting(), 3) << kind;
            EXPECT_EQ(target->GetTargetDisplay(), 1) << kind;
            EXPECT_EQ(target->GetStereoTargetEye(), 1) << kind;
            EXPECT_FALSE(target->GetHDR()) << kind;
            EXPECT_FALSE(target->GetAllowMSAA()) << kind;
        }
    }

    TEST_F(CameraTest, TheTypeTreeNamesTheFieldsInOrder)
    {
        Camera* camera = MakeCamera();
        TypeTree tree;
        GenerateTypeTree(*camera, tree);
        std::vector<std::string> names;
        // Walks the direct children of the root alone, so the members inside a colour or rectangle
        // are not listed.
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            names.push_back(child.GetName());
        // The camera's own 21 fields. Names that come before them in the tree are left out of the
        // comparison, hence a tail. Renaming or reordering one changes the stored form, and
        // existing data then depends on the converting read.
        const std::vector<std::string> tail = {
            "m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect", "near clip plane", "far clip plane",
            "field of view", "orthographic", "orthographic size", "m_Depth", "m_CullingMask", "m_RenderingPath",
            "m_TargetTexture", "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_AllowMSAA", "m_ForceIntoRT",
            "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation", "m_StereoMirrorMode"};
        // Must be fatal: with fewer names, names.end() - tail.size() would point before the start
        // of the vector.
        ASSERT_GE(names.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
        EXPECT_EQ(tree.Root().GetNode().version, 2);
    }

    // Data of a layout that stored the orthographic flag under its former name.
    struct FormerCamera
    {
        // Both values differ from a new camera's 60 and false, so the test can see that they were
        // read.
        float fieldOfView = 33.0f;
        bool orthographic = true;
        // Gives the stored data the camera's type name, although it is written by this struct.
        static const char* GetTypeString() { return "Camera"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(fieldOfView, "field of view");
            // The former name, with its extra space. The current field is called "orthographic",
            // so it is filled only if the read also accepts this name.
            transfer.Transfer(orthographic, "is ortho graphic");
            // Pads after the single-byte bool.
            transfer.Align();
        }
    };

    TEST_F(CameraTest, TheFormerOrthographicNameIsRead)
    {
        Camera* camera = MakeCamera();
        FormerCamera stored;
        cameratest::ConvertingReadFrom(*camera, stored);
        EXPECT_TRUE(camera->GetOrthographic());
        EXPECT_EQ(camera->GetFov(), 33.0f);
        EXPECT_EQ(camera->GetFar(), 1000.0f) << "absent fields keep their values";
    }

    // [SECTION] VR
    TEST_F(CameraTest, TheFieldOfViewIsRefusedWhileTheDeviceControlsIt)
    {
        Camera* camera = MakeCamera();
        FakeVRDevice device;
        // The device lives on the stack and is registered by address, so it must be unregistered
        // before the test returns. The checks in between are non-fatal EXPECTs, which do not
        // return early.
        SetIVRDevice(&device);
        threads_test::LogCapture log;
        camera->SetFov(30.0f);
        EXPECT_TRUE(log.Contains("Cannot set field of view on this camera while VR is enabled."));
        EXPECT_EQ(camera->GetFov(), 90.0f) << "the device's value is read";
        // The refused 30 is stored nowhere: 60 is the value the camera had before the device came.
        EXPECT_EQ(camera->GetSavedFieldOfView(), 60.0f) << "the camera's own is kept";
        EXPECT_EQ(camera->GetStereoSeparation(), 0.07f);
        SetIVRDevice(nullptr);
        // Called once the device is gone: it moves the saved 60 back and sets the saved value to
        // -1 again.
        camera->RestoreFovAfterVR();
        EXPECT_EQ(camera->GetFov(), 60.0f);
        EXPECT_EQ(camera->GetSavedFieldOfView(), -1.0f);
        camera->SetFov(30.0f);
        EXPECT_EQ(camera->GetFov(), 30.0f);
    }

    TEST_F(CameraTest, TheTargetEyeTellsTheDeviceOnChange)
    {
        Camera* camera = MakeCamera();
        FakeVRDevice device;
        SetIVRDevice(&device);
        // A new camera already targets eye 3, so this must not notify. The step from 3 to 0 then
        // untracks the camera and the step from 0 to 1 tracks it, one call each.
        camera->SetStereoTargetEye(3);  // unchanged
        camera->SetStereoTargetEye(0);
        camera->SetStereoTargetEye(1);
        SetIVRDevice(nullptr);
        EXPECT_EQ(device.removed, 1);
        EXPECT_EQ(device.added, 1);
    }

    // [SECTION] Render-texture notifications
    TEST_F(CameraTest, DestroyingATextureTwoCamerasTargetResetsBothAndLogsPerCamera)
    {
        Camera* first = MakeCamera("First");
        Camera* second = MakeCamera("Second");
        RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        // A texture made by hand needs its instance ID and the awake call before cameras can use
        // it as a target.
        texture->AwakeAfterLoad(0);
        first->SetTargetTexture(texture);
        second->SetTargetTexture(texture);
        ASSERT_EQ(first->GetTargetTexture(), texture);
        // Setting a target moves a camera from the on-screen list to the off-screen one; the
        // checks at the end expect the way back.
        EXPECT_EQ(GetRenderManager().GetOffscreenCameras().size(), 2u);

        threads_test::LogCapture log;
        // The deletion has to reach both cameras while the texture is still valid, since each one
        // holds a reference to it.
        DeleteObjectInternal(texture);
        EXPECT_EQ(CountMessages(log, "Releasing render texture that is set as Camera.targetTexture!"), 2);
        EXPECT_EQ(first->GetTargetTexture(), nullptr);
        EXPECT_EQ(second->GetTargetTexture(), nullptr);
        // The current target is kept apart from the configured one and has to be cleared too, or
        // it would point at a deleted texture.
        EXPECT_EQ(first->GetCurrentTargetTexture(), nullptr);
        EXPECT_EQ(GetRenderManager().GetOffscreenCameras().size(), 0u) << "both draw on screen again";
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 2u);
    }

    TEST_F(CameraTest, ReleasingAnExplicitTargetBufferIsReported)
    {
        Camera* camera = MakeCamera();
        RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        texture->AwakeAfterLoad(0);
        // The surfaces are fetched straight after this, so the texture must be created first; a
        // failure ends the test here.
        ASSERT_TRUE(texture->Create());
        RenderSurfaceBase* color = texture->GetColorSurface();
        camera->SetTargetBuffers(nullptr, 1, &color, texture->GetDepthSurface(), nullptr);
        ASSERT_EQ(camera->GetTargetColorBuffer(0), color);

        threads_test::LogCapture log;
        // Release gives up the surfaces but leaves the texture object alive, which is why it is
        // deleted separately at the end.
        texture->Release();
        // A lower bound, because the colour and the depth surface both belong to this texture and
        // the number of reports is not fixed here.
        EXPECT_GE(CountMessages(log, "Releasing render texture whose render buffer is set as Camera's target buffer "
                                     "with Camera.SetTargetBuffers!"),
                  1);
        EXPECT_EQ(camera->GetTargetColorBuffer(0), nullptr);
        EXPECT_EQ(camera->GetTargetDepthBuffer(), nullptr);
        // The count stays 1 although the entry is now null, so code that walks the colour buffers
        // has to expect null entries.
        EXPECT_EQ(camera->GetTargetColorBufferCount(), 1);
        DeleteObjectInternal(texture);
    }

    // [SECTION] Render events and the list of all cameras
    int s_EventCalls = 0;
    // Adds the number behind userData, so the sum tells which registrations ran: 1, 10, or 11 for
    // both.
    void CountEvent(Camera&, void* userData) { s_EventCalls += *static_cast<int*>(userData); }

    TEST_F(CameraTest, ARenderEventCallbackIsKeptOnceAndRemovedByFirstMatch)
    {
        Camera* camera = MakeCamera();
        int one = 1, ten = 10;
        // Of these five calls the second repeats the first and the third has no function, so
        // neither is kept. What remains is (one, 5), (ten, 5) and (one, 6): three entries.
        camera->AddRenderEventCallback(&CountEvent, &one, 5);
        camera->AddRenderEventCallback(&CountEvent, &one, 5);
        camera->AddRenderEventCallback(nullptr, &one, 5);
        camera->AddRenderEventCallback(&CountEvent, &ten, 5);
        camera->AddRenderEventCallback(&CountEvent, &one, 6);
        EXPECT_EQ(camera->GetRenderEventCallbackCount(), 3);

        s_EventCalls = 0;
        camera->InvokeRenderEventCallbacks(5);
        // 1 + 10 for event 5. A kept duplicate or the entry for event 6 would make it 12.
        EXPECT_EQ(s_EventCalls, 11);
        // Function and data match an entry but the event does not, so nothing may be removed.
        camera->RemoveRenderEventCallback(&CountEvent, &ten, 7);  // absent
        EXPECT_EQ(camera->GetRenderEventCallbackCount(), 3);
        camera->RemoveRenderEventCallback(&CountEvent, &one, 5);
        s_EventCalls = 0;
        camera->InvokeRenderEventCallbacks(5);
        EXPECT_EQ(s_EventCalls, 10);
    }

    TEST_F(CameraTest, EveryCameraIsListedUntilDestroyed)
    {
        // The list is shared by the whole process, so the test compares against the count at its
        // start instead of assuming an empty list.
        const size_t before = Camera::GetAllCameras().size();
        Camera* a = MakeCamera("A", false);
        Camera* b = MakeCamera("B");
        EXPECT_EQ(Camera::GetAllCameras().size(), before + 2);
        // Destroying the game object destroys its camera component, which has to take itself off
        // the list.
        DestroyObjectImmediate(&a->GetGameObject());
        EXPECT_EQ(Camera::GetAllCameras().size(), before + 1);
        EXPECT_EQ(Camera::GetAllCameras().back(), b);
    }

    TEST_F(CameraTest, TheMainCameraIsTheTaggedEnabledOne)
    {
        // With no camera to find, the lookup returns null, so callers have to check the result.
        EXPECT_EQ(FindMainCameraComponent(), nullptr);
        Camera* camera = MakeCamera("Main");
        camera->GetGameObject().SetTag(5);
        EXPECT_EQ(FindMainCameraComponent(), camera);
        // The tag stays in place; disabling the camera is enough to hide it from the lookup.
        camera->SetEnabled(false);
        EXPECT_EQ(FindMainCameraComponent(), nullptr);
    }
}

}  // namespace camera_tests
