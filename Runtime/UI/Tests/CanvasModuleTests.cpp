// The canvas module's wiring: the three classes with their hooks, the slots and render
// hooks it writes and nulls again, the camera hook array (and its full case), the device's
// release hooks, the frame order a canvas made during the scripts' update goes through, and
// the managed will-render pass (a handler's exception is logged, the canvases still update).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Managed/Api/UI/Canvas.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRaise.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasModule.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_module_tests
{

namespace
{
    std::vector<Camera*> s_EmittedTo;
    // Stands in for the real emitter: each emission adds its camera, so the size of the vector is
    // the number of emissions and the entries say which camera they went to.
    void RecordCamera(const UI::CanvasBatchEmission& emission) { s_EmittedTo.push_back(emission.camera); }
    // A callback with no effect, used to take up entries in the hook array.
    void Unrelated(void*, Camera&) {}

    class CanvasModuleTest : public uitest::CanvasFixture
    {
    protected:
        void SetUp() override
        {
            CanvasFixture::SetUp();
            s_EmittedTo.clear();
            // A plain UI object serves as the material, and the elements share it.
            m_Material = MakeUIObject("Material");
        }
        void TearDown() override
        {
            // The emitter is global, so the recorder is taken out here or it would stay installed
            // for later tests.
            UI::SetCanvasBatchEmitter(nullptr);
            CanvasFixture::TearDown();
        }
        static PlayerLoopSlots& Slots() { return GetPlayerLoopSlots(); }
        static int CameraHookCount() { return (int)GetGlobalCallbacks().cameraRenderOnRequest.GetNumRegistered(); }
        GameObject* m_Material = nullptr;
    };

    // Walks the linked list of class attachments and returns null for an id that has none, so the
    // caller checks the result before using it.
    const ClassAttachment* AttachmentOf(int classID)
    {
        for (const ClassAttachment* a = ClassAttachment::GetFirst(); a != nullptr; a = a->GetNext())
            if (a->classID == classID)
                return a;
        return nullptr;
    }
}

TEST(CanvasModuleClasses, TheThreeClassesCarryTheirHooks)
{
    struct Case
    {
        int classID;
        ClassHookFunction initialize;
        ClassHookFunction cleanup;
    };
    // Of the three classes, the canvas alone has a clean-up hook; the other two are expected to
    // have null there.
    const Case cases[] = {
        {222, &UI::CanvasRenderer::InitializeClass, nullptr},
        {223, &UI::Canvas::InitializeClass, &UI::Canvas::CleanupClass},
        {225, &UI::CanvasGroup::InitializeClass, nullptr},
    };
    for (const Case& c : cases)
    {
        const ClassAttachment* attachment = AttachmentOf(c.classID);
        ASSERT_NE(attachment, nullptr) << c.classID;
        EXPECT_EQ(attachment->initializeClass, c.initialize) << c.classID;
        EXPECT_EQ(attachment->postInitializeClass, nullptr) << c.classID;
        EXPECT_EQ(attachment->cleanupClass, c.cleanup) << c.classID;
    }
}

TEST_F(CanvasModuleTest, TheModuleWritesItsSlotsAndHooksAndNullsThemAtShutDown)
{
    // The canvas class's start-up hook ran when the object model started.
    EXPECT_EQ(Slots().slots[23], &UI::UpdateCanvasRectTransforms);
    EXPECT_EQ(Slots().slots[70], &UI::UpdateCanvasRectTransforms);
    EXPECT_EQ(Slots().slots[111], &UI::PlaceCameraCanvases);
    EXPECT_EQ(Slots().slots[112], &UI::WillRenderCanvases);
    EXPECT_NE(Slots().slots[113], nullptr);
    EXPECT_NE(Slots().slots[114], nullptr);
    EXPECT_EQ(Slots().displayHooks[115], &UI::DrawOverlayCanvases);
    EXPECT_TRUE(GetGfxDeviceResourceHooks().releaseResources.IsRegistered(&UI::ReleaseAllCanvasBatches));
    // Other code may hold entries in this array too, so the later checks compare with this count
    // instead of a fixed number.
    const int hooks = CameraHookCount();
    EXPECT_GE(hooks, 1);

    // The camera hook array hands a camera rendered on request its canvases.
    UI::SetCanvasBatchEmitter(&RecordCamera);
    Camera* camera = MakeCamera();
    // A disabled camera is passed over by the frame's emission hooks but can still be rendered on
    // request, which lets the two paths be told apart.
    camera->SetEnabled(false);
    UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    AddElement("E", ObjectOf(*world), Rectf(0, 0, 10, 10), m_Material);
    // The batches have to exist before the camera hook runs, as there would be nothing to emit
    // otherwise.
    UI::WillRenderCanvases();
    GetGlobalCallbacks().cameraRenderOnRequest.Invoke(*camera);
    ASSERT_EQ(s_EmittedTo.size(), 1u);
    EXPECT_EQ(s_EmittedTo[0], camera);
    // The frame's emission hooks: off-screen (114) then on-screen (113); the camera is disabled.
    Slots().slots[114]();
    Slots().slots[113]();
    EXPECT_EQ(s_EmittedTo.size(), 1u);
    // With the camera enabled, the same on-screen hook that added nothing a moment ago adds one
    // emission, taking the count from 1 to 2.
    camera->SetEnabled(true);
    Slots().slots[113]();
    EXPECT_EQ(s_EmittedTo.size(), 2u);

    UI::ShutdownCanvasModule();
    for (int slot : {23, 70, 111, 112, 113, 114})
        EXPECT_EQ(Slots().slots[slot], nullptr) << slot;
    EXPECT_EQ(Slots().displayHooks[115], nullptr);
    EXPECT_FALSE(GetGfxDeviceResourceHooks().releaseResources.IsRegistered(&UI::ReleaseAllCanvasBatches));
    EXPECT_EQ(CameraHookCount(), hooks - 1);
    EXPECT_EQ(UI::GetCanvasManagerPtr(), nullptr);

    // The module's state is global, so it is started again and the hook count is back at its first
    // value. The manager must exist again for whatever runs next.
    UI::InitializeCanvasModule();
    EXPECT_EQ(Slots().slots[112], &UI::WillRenderCanvases);
    EXPECT_EQ(CameraHookCount(), hooks);
    EXPECT_NE(UI::GetCanvasManagerPtr(), nullptr);
}

TEST_F(CanvasModuleTest, AFullCameraHookArrayRefusesTheModulesEntry)
{
    // The module gives up its own entry first; otherwise it would already be registered when the
    // array fills up.
    UI::ShutdownCanvasModule();
    CallbackArray<Camera&>& array = GetGlobalCallbacks().cameraRenderOnRequest;
    std::vector<void*> fillers;
    for (uintptr_t i = array.GetNumRegistered(); i < CallbackArray<Camera&>::kMaxCallback; ++i)
    {
        // The user data tells the fillers apart and lets each be unregistered later. Adding 1
        // keeps the value from being null when the array starts out empty.
        fillers.push_back((void*)(i + 1));
        array.Register(nullptr, &Unrelated, fillers.back());
    }
    {
        threads_test::LogCapture log;
        UI::InitializeCanvasModule();
        EXPECT_TRUE(log.Contains("Callback registration failed. Increase kMaxCallback."));
    }
    EXPECT_EQ(array.GetNumRegistered(), (unsigned)CallbackArray<Camera&>::kMaxCallback) << "the entry was not added";
    EXPECT_EQ(Slots().slots[112], &UI::WillRenderCanvases) << "the rest of the start-up went on";

    // The order matters: the module goes down, the fillers leave, and then the module starts
    // again. With the fillers still in place, the last start would be refused its entry as well.
    UI::ShutdownCanvasModule();
    for (void* filler : fillers)
        array.Unregister(&Unrelated, filler);
    UI::InitializeCanvasModule();
}

TEST_F(CanvasModuleTest, AfterTheReleaseHooksEveryCanvasRebuildsAtTheNextWillRender)
{
    UI::Canvas* canvases[2] = {MakeCanvas("A", UI::kRenderModeScreenOverlay), MakeCanvas("B", UI::kRenderModeWorld)};
    for (UI::Canvas* canvas : canvases)
        AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Material);
    UI::WillRenderCanvases();
    for (UI::Canvas* canvas : canvases)
    {
        // Waits for the batch work of this canvas, so the batches are complete when they are
        // counted.
        UI::SyncBatchWork(*canvas);
        ASSERT_EQ(canvas->GetBatchData().batches.size(), 1u);
    }

    // The release is run through the device's hook array rather than called directly, so the test
    // covers the registration too.
    GetGfxDeviceResourceHooks().releaseResources.Invoke();
    for (UI::Canvas* canvas : canvases)
    {
        EXPECT_TRUE(canvas->GetBatchData().batches.empty());
        EXPECT_EQ(canvas->GetBatchData().vertexBuffer, nullptr);
        EXPECT_TRUE(canvas->GetInstructionList().IsHierarchyDirty());
    }

    // The release left the instruction lists marked, and the will-render step alone is enough to
    // bring back instructions, batches and buffers.
    Slots().slots[112]();
    for (UI::Canvas* canvas : canvases)
    {
        UI::SyncBatchWork(*canvas);
        EXPECT_FALSE(canvas->GetInstructionList().IsHierarchyDirty());
        EXPECT_EQ(canvas->GetInstructionList().instructions.size(), 1u);
        EXPECT_EQ(canvas->GetBatchData().batches.size(), 1u);
        EXPECT_NE(canvas->GetBatchData().vertexBuffer, nullptr);
    }
}

TEST_F(CanvasModuleTest, ACanvasMadeDuringTheUpdateIsSizedAtSlot70AndBatchedInTheSameFrame)
{
    SetScreenSize(800, 600);
    // The scripts' update (between slots 23 and 70) makes a canvas with one element.
    UI::Canvas* canvas = MakeCanvas("Late", UI::kRenderModeScreenOverlay);
    AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Material);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(TransformOf(ObjectOf(*canvas)));

    // The overlay canvas takes the full 800 x 600 screen and is placed at its centre, 800 / 2 =
    // 400 and 600 / 2 = 300.
    Slots().slots[70]();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(800, 600));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(400, 300, 0));
    // Placement runs before the will-render step, so the batches are built with the canvases
    // already in position.
    Slots().slots[111]();
    Slots().slots[112]();
    UI::SyncBatchWork(*canvas);
    EXPECT_EQ(canvas->GetBatchData().batches.size(), 1u);
    EXPECT_NE(canvas->GetBatchData().indexBuffer, nullptr);
}

TEST_F(CanvasModuleTest, CameraPlacementMovesCameraCanvasesInFrontOfTheirCameras)
{
    Camera* camera = MakeCamera();
    TransformOf(camera->GetGameObject()).SetPosition(Vector3f(1, 2, -10));
    UI::Canvas* canvas = MakeCanvas("InCamera", UI::kRenderModeScreenCamera);
    canvas->SetCamera(camera);
    canvas->SetPlaneDistance(30);
    UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    TransformOf(ObjectOf(*world)).SetPosition(Vector3f(7, 7, 7));

    Slots().slots[111]();
    const Vector3f placed = TransformOf(ObjectOf(*canvas)).GetPosition();
    EXPECT_FLOAT_EQ(placed.x, 1);
    EXPECT_FLOAT_EQ(placed.y, 2);
    // The camera stands at z = -10 and is not turned, so a plane distance of 30 puts the canvas at
    // -10 + 30 = 20. Its x and y are those of the camera.
    EXPECT_FLOAT_EQ(placed.z, 20);
    EXPECT_EQ(TransformOf(ObjectOf(*world)).GetPosition(), Vector3f(7, 7, 7)) << "only camera-mode roots move";
}

TEST_F(CanvasModuleTest, ACameraRenderedOnRequestUpdatesTheCanvasesFirstAndGetsItsOwn)
{
    UI::SetCanvasBatchEmitter(&RecordCamera);
    Camera* camera = MakeCamera();
    Camera* other = MakeCamera();
    TransformOf(camera->GetGameObject()).SetPosition(Vector3f(0, 0, -10));
    UI::Canvas* own = MakeCanvas("Own", UI::kRenderModeScreenCamera);
    own->SetCamera(camera);
    own->SetPlaneDistance(30);
    UI::Canvas* others = MakeCanvas("Others", UI::kRenderModeScreenCamera);
    others->SetCamera(other);
    UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    for (UI::Canvas* canvas : {own, others, world})
        AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Material);

    // No frame step has run: the render brings the canvases up to date, then emits.
    camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
    EXPECT_FLOAT_EQ(TransformOf(ObjectOf(*own)).GetPosition().z, 20) << "placed in front of its camera";
    // All three canvases are batched, including the one that belongs to the other camera: the
    // update is not limited to the camera being rendered.
    for (UI::Canvas* canvas : {own, others, world})
    {
        UI::SyncBatchWork(*canvas);
        EXPECT_EQ(canvas->GetBatchData().batches.size(), 1u) << "batched by the will-render hook";
    }
    // Of the three batched canvases, the one tied to the other camera is left out of the emission,
    // which leaves two.
    ASSERT_EQ(s_EmittedTo.size(), 2u) << "its camera canvas and the world canvas";
    EXPECT_EQ(s_EmittedTo[0], camera);
    EXPECT_EQ(s_EmittedTo[1], camera);
}

namespace
{
    int s_WillRenderCalls = 0;
    // The call is counted before the exception is raised, so a handler that fails still shows up
    // in the number of calls.
    void BrokenHandler()
    {
        ++s_WillRenderCalls;
        RaiseInvalidOperationException("the handler broke");
    }
    void CountingHandler() { ++s_WillRenderCalls; }
}

TEST_F(CanvasModuleTest, WillRenderRunsTheManagedHandlersLogsWhatTheyThrowAndStillUpdatesTheCanvases)
{
    // The engine assembly loaded, as after the player's start-up.
    GameManager* previous = GetGameManagerIfExists(kManagedManagerSlot);
    auto* manager = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
    // Saved before the manager wakes, so the provider in use before the test can be put back at
    // the end.
    const ScriptStackTraceProvider savedProvider = GetScriptStackTraceProvider();
    manager->AwakeAfterLoad(3);

    using WillRender = MorvaEngine::Canvas::WillRenderCanvases;
    // The references are kept because removal is given the same delegate objects that were added.
    const quorax::Ref<WillRender> handlers[2] = {WillRender::Create(&CountingHandler), WillRender::Create(&BrokenHandler)};
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Material);
    struct Case
    {
        int handlerCount;
        int calls;
        int logged;
    };
    // The handlers are added in array order. With two, the counting one runs and then the broken
    // one, which makes two calls and one logged message.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handlerCount);
        for (int i = 0; i < c.handlerCount; ++i)
            MorvaEngine::Canvas::add_willRenderCanvases(handlers[i]);
        s_WillRenderCalls = 0;
        // The list is marked again in each round, so finding it clean afterwards shows that the
        // native update ran in that round.
        canvas->GetInstructionList().MarkHierarchyDirty();
        // A new capture per round keeps messages from an earlier round out of the count.
        threads_test::LogCapture log;
        UI::WillRenderCanvases();
        EXPECT_EQ(s_WillRenderCalls, c.calls);
        EXPECT_EQ(cameratest::CountMessages(log, "the handler broke"), c.logged);
        UI::SyncBatchWork(*canvas);
        EXPECT_FALSE(canvas->GetInstructionList().IsHierarchyDirty()) << "the native update ran after the managed pass";
        EXPECT_EQ(canvas->GetBatchData().batches.size(), 1u);
        for (int i = 0; i < c.handlerCount; ++i)
            MorvaEngine::Canvas::remove_willRenderCanvases(handlers[i]);
    }
    // The manager made by this test is deleted first; then the slot gets back what it held before,
    // which may be null.
    DeleteObjectInternal(manager);
    SetGameManager(kManagedManagerSlot, previous);
    SetScriptStackTraceProvider(savedProvider);
}

}  // namespace canvas_module_tests
