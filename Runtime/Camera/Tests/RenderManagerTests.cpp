// The render manager's camera registry: depth order, deferred changes, the current camera,
// on- and off-screen lists, projectors and the GUI walk.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"

namespace render_manager_tests
{

namespace
{
    using cameratest::CameraFixture;

    // Fixture for the registry itself: a camera enters it when enabled and moves between lists as
    // its depth or target changes, and the tests read the lists back rather than render an image.
    class RenderManagerTest : public CameraFixture
    {
    protected:
        // The manager lists instance IDs, so each is resolved to its camera to let a test compare
        // the order with plain pointers.
        static std::vector<Camera*> Onscreen()
        {
            std::vector<Camera*> out;
            for (InstanceID id : GetRenderManager().GetOnscreenCameras())
                out.push_back(PPtr<Camera>::FromInstanceID(id).Get());
            return out;
        }
    };

    TEST_F(RenderManagerTest, CamerasSortByDepthAndEqualDepthsKeepEnablingOrder)
    {
        Camera* a = MakeCamera("A", false);
        Camera* b = MakeCamera("B", false);
        Camera* c = MakeCamera("C", false);
        b->SetDepth(-1);
        // The cameras start disabled so that enabling order can differ from creation order. B
        // comes first by its depth of -1; C and A both have 0 and keep the order C, A.
        c->SetEnabled(true);
        a->SetEnabled(true);
        b->SetEnabled(true);
        EXPECT_EQ(Onscreen(), (std::vector<Camera*>{b, c, a}));

        c->SetDepth(5);
        EXPECT_EQ(Onscreen(), (std::vector<Camera*>{b, a, c})) << "a new depth re-sorts an enabled camera";
        EXPECT_EQ(GetRenderManager().GetAllCameraCount(), 3);
    }

    TEST_F(RenderManagerTest, SetDepthOnADisabledCameraDoesNotRegisterIt)
    {
        Camera* first = MakeCamera("First");
        Camera* later = MakeCamera("Later", false);
        // Sorting a camera anew must not insert one that is absent from the list; the depth is
        // merely stored and takes effect on enabling.
        later->SetDepth(-3);
        EXPECT_EQ(Onscreen(), (std::vector<Camera*>{first}));
        later->SetEnabled(true);
        EXPECT_EQ(Onscreen(), (std::vector<Camera*>{later, first})) << "enabling inserts it by the new depth";
    }

    // Carries the two cameras to switch into the callback and what it saw back out, as the walk
    // passes just one untyped pointer.
    struct Changes
    {
        Camera* disable;
        Camera* enable;
        std::vector<Camera*> visited;
        std::vector<size_t> listSizes;
    };
    void ChangeDuringRender(Camera& camera, void* data)
    {
        Changes& changes = *static_cast<Changes*>(data);
        changes.visited.push_back(&camera);
        // The size is noted before the changes below, so the second visit is the one that shows
        // the list stayed the same.
        changes.listSizes.push_back(GetRenderManager().GetOnscreenCameras().size());
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
        // The switch happens once, during the first camera's visit.
        if (changes.visited.size() == 1)
        {
            changes.disable->SetEnabled(false);
            changes.enable->SetEnabled(true);
        }
    }

    TEST_F(RenderManagerTest, ChangesDuringARenderApplyAtTheLoopsEnd)
    {
        Camera* a = MakeCamera("A");
        Camera* b = MakeCamera("B");
        Camera* c = MakeCamera("C", false);
        // A is switched off during its own render and C is switched on. C joins too late to be
        // visited in this walk, and B is still reached.
        Changes changes{a, c, {}, {}};
        GetRenderManager().RenderCameras(0, &ChangeDuringRender, &changes);
        EXPECT_EQ(changes.visited, (std::vector<Camera*>{a, b}));
        EXPECT_EQ(changes.listSizes, (std::vector<size_t>{2, 2})) << "the lists stay while the loop runs";
        EXPECT_FALSE(GetRenderManager().IsInsideRenderOrCull());
        EXPECT_EQ(Onscreen(), (std::vector<Camera*>{b, c}));
    }

    TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCurrent)
    {
        Camera* a = MakeCamera("A");
        Camera* b = MakeCamera("B");
        GetRenderManager().SetCurrentCamera(b);
        // A disabled camera cannot stay current, so the first one still on screen takes over; when
        // that goes too, there is none left and the pointer becomes null.
        b->SetEnabled(false);
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), a);
        a->SetEnabled(false);
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
    }

    TEST_F(RenderManagerTest, ATargetTexturePutsACameraOffscreen)
    {
        Camera* camera = MakeCamera();
        RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        texture->AwakeAfterLoad(0);
        camera->SetTargetTexture(texture);
        EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
        ASSERT_EQ(GetRenderManager().GetOffscreenCameras().size(), 1u);
        dynamic_array<Camera*> all;
        // The combined list includes off-screen cameras, so a camera with a target texture is
        // still counted.
        GetRenderManager().GetAllCameras(all);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0], camera);
        // No size was given to the texture, so 256 x 256 is its default, and the camera's
        // rectangle follows the target and not the screen.
        EXPECT_EQ(camera->GetPixelRectInt(), (RectInt{0, 0, 256, 256})) << "the target's size";
        // Has to come before the texture is deleted, as the camera would otherwise keep it as its
        // target; it also returns the camera to the on-screen list.
        camera->SetTargetTexture(nullptr);
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 1u);
        DeleteObjectInternal(texture);
    }

    TEST_F(RenderManagerTest, ProjectorsAreOrderedByQueueAndRemovedByName)
    {
        RenderManager& manager = GetRenderManager();
        NamedObject* p1 = CreateTestObject<ObjectsTestNamed>();
        NamedObject* p2 = CreateTestObject<ObjectsTestNamed>();
        manager.AddProjector(*p1, 2501);
        manager.AddProjector(*p2, 1000);
        // The same projector is added a second time with another queue, which makes a second
        // entry. The order is then P2 and P1 at 1000, followed by P1 at 2501.
        manager.AddProjector(*p1, 1000);
        int queue = 0;
        EXPECT_EQ(manager.GetProjector(0, &queue), p2);
        EXPECT_EQ(queue, 1000);
        EXPECT_EQ(manager.GetProjector(1), p1) << "equal queues keep insertion order";
        EXPECT_EQ(manager.GetProjector(2), p1);
        // Takes out both entries of the projector, so the count falls from 3 to 1.
        manager.RemoveProjector(*p1);
        EXPECT_EQ(manager.GetProjectorCount(), 1);
        manager.RemoveProjector(*p2);
        DeleteObjectInternal(p1);
        DeleteObjectInternal(p2);
    }

    // The GUI walk: the first behaviour removes itself and adds a new one.
    std::vector<Object*> s_GUICalls;
    OnGUIBehaviourNode* s_Removed = nullptr;
    OnGUIBehaviourNode* s_Added = nullptr;
    // Acts as the behaviour's script: when the marked one is called, it unlinks its own node and
    // adds another while the manager is still walking the list.
    void InvokeGUI(Object& behaviour)
    {
        s_GUICalls.push_back(&behaviour);
        if (s_Removed != nullptr && s_Removed->behaviour == &behaviour)
        {
            RenderManager::RemoveOnGUIBehaviour(*s_Removed);
            GetRenderManager().AddOnGUIBehaviour(*s_Added);
        }
    }

    TEST_F(RenderManagerTest, InvokeOnGUISurvivesChangesDuringACall)
    {
        NamedObject* objects[3] = {CreateTestObject<ObjectsTestNamed>(), CreateTestObject<ObjectsTestNamed>(),
                                   CreateTestObject<ObjectsTestNamed>()};
        // The nodes live on the stack and are linked into the manager's list, so they are removed
        // again before the function ends.
        OnGUIBehaviourNode first(objects[0]), second(objects[1]), added(objects[2]);
        RenderManager& manager = GetRenderManager();
        manager.AddOnGUIBehaviour(first);
        manager.AddOnGUIBehaviour(second);
        manager.SetOnGUIInvoker(&InvokeGUI);
        s_GUICalls.clear();  // an earlier run's calls
        s_Removed = &first;
        s_Added = &added;
        manager.InvokeOnGUI();
        // The added behaviour is not called in the walk that added it, and the second one is still
        // reached although the node before it was unlinked.
        EXPECT_EQ(s_GUICalls, (std::vector<Object*>{objects[0], objects[1]}));
        EXPECT_FALSE(first.IsInList());

        s_GUICalls.clear();
        // Without this the callback would go on comparing with the removed node; null makes the
        // second walk free of changes.
        s_Removed = nullptr;
        manager.InvokeOnGUI();
        // The new one joined the list while the second still waited in the walk.
        EXPECT_EQ(s_GUICalls, (std::vector<Object*>{objects[2], objects[1]})) << "the list survived, with the new one";
        // The manager outlives this test, so neither the callback nor the stack nodes may stay
        // registered with it.
        manager.SetOnGUIInvoker(nullptr);
        RenderManager::RemoveOnGUIBehaviour(second);
        RenderManager::RemoveOnGUIBehaviour(added);
        for (NamedObject* o : objects)
            DeleteObjectInternal(o);
    }
}

namespace
{
    TEST_F(RenderManagerTest, CamerasDrawingIntoDroppedSurfacesTakeTheNextBackBuffer)
    {
        Camera* onColor = MakeCamera("OnColor");
        Camera* onDepth = MakeCamera("OnDepth");
        Camera* elsewhere = MakeCamera("Elsewhere");
        // Zeroed surfaces are enough, since the cameras are matched by the surfaces' addresses.
        RenderSurfaceBase color{}, depth{}, other{};
        RenderSurfaceBase* colorTarget = &color;
        RenderSurfaceBase* otherTarget = &other;
        onColor->SetTargetBuffers(nullptr, 1, &colorTarget, nullptr, nullptr);
        // This camera shares just the depth surface with the ones being dropped, to show that
        // either match is enough.
        onDepth->SetTargetBuffers(nullptr, 1, &otherTarget, &depth, nullptr);
        elsewhere->SetTargetBuffers(nullptr, 1, &otherTarget, nullptr, nullptr);

        GetRenderManager().ResetCamerasRenderingInto(&color, &depth);
        EXPECT_EQ(onColor->GetTargetColorBuffer(0), nullptr);
        // Its colour surface was not dropped, yet it goes as well: a match resets the whole
        // target, so no camera is left with half of one.
        EXPECT_EQ(onDepth->GetTargetColorBuffer(0), nullptr);
        EXPECT_EQ(onDepth->GetTargetDepthBuffer(), nullptr);
        EXPECT_EQ(elsewhere->GetTargetColorBuffer(0), &other);
    }

    TEST_F(RenderManagerTest, AScreenSizeChangeRefreshesOnlyImplicitAspects)
    {
        Camera* follows = MakeCamera("Follows");
        Camera* fixed = MakeCamera("Fixed");
        // Setting an aspect makes it explicit, and a refresh then leaves it alone; the other
        // camera takes 800 / 800 = 1 from the new screen.
        fixed->SetAspect(2.0f);
        SetScreenSize(800, 800);
        GetRenderManager().RefreshCameraAspects();
        EXPECT_EQ(follows->GetAspect(), 1.0f);
        EXPECT_EQ(fixed->GetAspect(), 2.0f);
    }
}

}  // namespace render_manager_tests
