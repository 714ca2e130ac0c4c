// The instruction list rebuilt from the hierarchy: order with pop instructions, nested
// canvases as placeholders, absolute depths across nested lists, and the bucket size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_instruction_rebuild_tests
{

namespace
{
    class InstructionRebuildTest : public uitest::CanvasFixture
    {
    protected:
        // The new object goes under the given parent, and the tests rely on creation order being
        // sibling order, which in turn decides the order of instructions.
        UI::CanvasRenderer* AddElement(const char* name, GameObject& parent)
        {
            GameObject* go = MakeUIObject(name, &parent);
            return static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(*go, ::TypeOf<UI::CanvasRenderer>()));
        }
        // The stored index counts only while the handle is placed, so an unplaced handle is
        // reported as -1, which no real position can equal.
        static int IndexOf(UI::UIInstructionHandle& handle) { return handle.IsPlaced() ? handle.instructionIndex : -1; }
    };

    TEST_F(InstructionRebuildTest, PopInstructionFollowsAllChildren)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        UI::CanvasRenderer* element = AddElement("Element", ObjectOf(*canvas));
        element->SetHasPopInstruction(true);
        UI::CanvasRenderer* children[3] = {AddElement("C1", element->GetGameObject()),
                                           AddElement("C2", element->GetGameObject()),
                                           AddElement("C3", element->GetGameObject())};
        // A rebuild returns early on a list that is not marked, so the flag is set explicitly
        // before the call.
        canvas->GetInstructionList().MarkHierarchyDirty();
        UI::RebuildInstructionList(*canvas);

        UI::UIInstructionList& list = canvas->GetInstructionList();
        // One instruction for the element, three for its children and one for the pop, with a slot
        // for each that points back at the handle owning it.
        ASSERT_EQ(list.instructions.size(), 5u);
        ASSERT_EQ(list.slots.size(), 5u);
        EXPECT_EQ(list.slots[0], &element->GetInstructionHandle());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list.slots[i + 1], &children[i]->GetInstructionHandle());
        // The element sits at 0 and its children at 1 to 3, so the pop lands at 4. Placed any
        // earlier, it would close the element before its last child.
        EXPECT_EQ(list.slots[4], &element->GetPopHandle());
        EXPECT_EQ(IndexOf(element->GetPopHandle()), 4);
        // The rebuild trades one flag for the other: the hierarchy is now up to date, while the
        // batches must still be built from the new instructions.
        EXPECT_FALSE(list.IsHierarchyDirty());
        EXPECT_TRUE(list.AreBatchesDirty());
        EXPECT_EQ(element->GetAbsoluteDepth(), 0);
        EXPECT_EQ(children[2]->GetAbsoluteDepth(), 3);
    }

    TEST_F(InstructionRebuildTest, NestedCanvasDepthsFollowItsPlaceholder)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        UI::CanvasRenderer* a = AddElement("A", ObjectOf(*root));
        UI::CanvasRenderer* b = AddElement("B", ObjectOf(*root));
        UI::Canvas* nested = MakeCanvas("N", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        UI::CanvasRenderer* x = AddElement("X", ObjectOf(*nested));
        UI::CanvasRenderer* y = AddElement("Y", ObjectOf(*nested));
        UI::CanvasRenderer* c = AddElement("C", ObjectOf(*root));
        ASSERT_EQ(nested->GetParentCanvas(), root);

        // The nested list first: its own rebuild renumbers from the root anyway.
        UI::RebuildInstructionList(*nested);
        UI::RebuildInstructionList(*root);

        UI::UIInstructionList& list = root->GetInstructionList();
        ASSERT_EQ(list.instructions.size(), 4u);  // A, B, placeholder, C
        EXPECT_EQ(list.instructions[2].nestedCanvasPlaceholder, 1);
        EXPECT_EQ(list.instructions[2].ownIndex, 2);
        // The placeholder takes an instruction but no slot, since no renderer handle stands behind
        // it. That leaves three slots, for A, B and C, against four instructions.
        EXPECT_EQ(list.slots.size(), 3u);
        // Order indices start at 0 for the first nested canvas in the parent's list.
        EXPECT_EQ(nested->GetNestedOrderIndex(), 0.0f);
        EXPECT_EQ(nested->GetInstructionList().instructions.size(), 2u);
        EXPECT_EQ(a->GetAbsoluteDepth(), 0);
        EXPECT_EQ(b->GetAbsoluteDepth(), 1);
        EXPECT_EQ(x->GetAbsoluteDepth(), 2);
        EXPECT_EQ(y->GetAbsoluteDepth(), 3);
        // Depth and list index part ways here. C has index 3 in the root list, but the placeholder
        // adds no depth of its own while the nested canvas adds two, so C's depth is 3 - 1 + 2 =
        // 4.
        EXPECT_EQ(c->GetAbsoluteDepth(), 4);
    }

    TEST_F(InstructionRebuildTest, PlaceholderCoversTheNestedRectangleInRootSpace)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::Canvas* nested = MakeCanvas("N", UI::kRenderModeWorld, &ObjectOf(*root));
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(TransformOf(ObjectOf(*nested)));
        rect.SetSizeDelta(Vector2f(40, 20));
        rect.SetLocalPosition(Vector3f(5, 0, 0));
        // The nested canvas needs an active renderer, or the root list would have no placeholder
        // to measure.
        AddElement("X", ObjectOf(*nested));
        UI::RebuildInstructionList(*root);
        ASSERT_EQ(root->GetInstructionList().instructions.size(), 1u);
        const UI::UIInstruction& placeholder = root->GetInstructionList().instructions[0];
        const Rectf r = rect.GetRect();
        // The nested rectangle is moved into root space by the local offset of 5. A rectangle that
        // ran from -20 to 20 in x would give bounds from -15 to 25; the height stays 20.
        EXPECT_FLOAT_EQ(placeholder.canvasBounds.m_Min.x, r.x + 5);
        EXPECT_FLOAT_EQ(placeholder.canvasBounds.m_Max.x, r.x + r.width + 5);
        EXPECT_FLOAT_EQ(placeholder.canvasBounds.m_Max.y - placeholder.canvasBounds.m_Min.y, 20);
        // The nested canvas is shifted along x without being turned or moved in depth, so it still
        // counts as flat in the root.
        EXPECT_EQ(placeholder.flat, 1);
    }

    TEST_F(InstructionRebuildTest, NestedCanvasWithoutActiveRenderersGetsNoPlaceholder)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        UI::Canvas* nested = MakeCanvas("N", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        UI::CanvasRenderer* hidden = AddElement("Hidden", ObjectOf(*nested));
        // Deactivating the object leaves the nested canvas without an active renderer. The root
        // then holds an instruction for A alone, and the order index of -1 says the nested canvas
        // has no place.
        hidden->GetGameObject().SetActive(false);
        AddElement("A", ObjectOf(*root));
        UI::RebuildInstructionList(*root);
        EXPECT_EQ(root->GetInstructionList().instructions.size(), 1u);
        EXPECT_EQ(nested->GetNestedOrderIndex(), -1.0f);
        EXPECT_FALSE(hidden->GetInstructionHandle().IsPlaced());
    }

    TEST_F(InstructionRebuildTest, CleanListIsLeftAlone)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        UI::RebuildInstructionList(*canvas);
        AddElement("Late", ObjectOf(*canvas));
        // Clearing the flags by hand takes away whatever adding the element has marked. The next
        // rebuild therefore sees a clean list and leaves it empty, although the hierarchy now
        // holds an element.
        canvas->GetInstructionList().flags = 0;
        UI::RebuildInstructionList(*canvas);
        EXPECT_TRUE(canvas->GetInstructionList().instructions.empty());
    }

    TEST_F(InstructionRebuildTest, BucketSize)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(TransformOf(ObjectOf(*canvas)));
        struct Case { float x, y; int expected; };
        // The rows fit the larger side divided by ten, cut to a whole number and never below 1:
        // 500 gives 50, 19 gives 1, 20 gives 2, and an empty rectangle still gives 1.
        const Case cases[] = {{300, 500, 50}, {10, 19, 1}, {20, 5, 2}, {0, 0, 1}};
        for (const Case& c : cases)
        {
            rect.SetSizeDelta(Vector2f(c.x, c.y));
            EXPECT_EQ(UI::BucketSize(*canvas), c.expected) << c.x << " x " << c.y;
        }

        GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
        m_GameObjects.push_back(plain->GetInstanceID());
        plain->SetActive(false);
        UI::Canvas* bare = static_cast<UI::Canvas*>(AddComponentUnchecked(*plain, ::TypeOf<UI::Canvas>()));
        // Adding the canvas must not have brought in a rect transform, or the fallback of 120 for
        // a canvas without a rectangle would not be what is measured.
        ASSERT_EQ(plain->QueryComponent<UI::RectTransform>(), nullptr);
        EXPECT_EQ(UI::BucketSize(*bare), 120);
    }

    // [SECTION] The whole update
    class CanvasUpdateTest : public InstructionRebuildTest
    {
    protected:
        // The meshes belong to no game object, so the fixture keeps their raw pointers and deletes
        // them itself before the base tear-down.
        void TearDown() override
        {
            for (Mesh* mesh : m_Meshes)
                DeleteObjectInternal(mesh);
            InstructionRebuildTest::TearDown();
        }
        // An element with a one-quad mesh and a live material.
        UI::CanvasRenderer* AddDrawing(const char* name, GameObject& parent)
        {
            UI::CanvasRenderer* renderer = AddElement(name, parent);
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh);
            const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(10, 10, 0), Vector3f(10, 0, 0)};
            mesh->SetVertices(points, 4);
            // Two triangles share the diagonal from corner 0 to corner 2, so four vertices are
            // enough for the quad.
            const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
            EXPECT_TRUE(mesh->SetTriangles(quad, 6, 0, true));
            renderer->SetMesh(mesh);
            renderer->SetMaterialCount(1);
            // Since each element makes its own mesh, no two drawings share a material. Tests that
            // count batches depend on this to get one per element.
            renderer->SetMaterial(mesh, 0);  // any live object stands for a material here
            return renderer;
        }
        std::vector<Mesh*> m_Meshes;
    };

    TEST_F(CanvasUpdateTest, UpdateSyncsRenderersAndBuildsBatches)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        AddDrawing("A", ObjectOf(*canvas));
        AddDrawing("B", ObjectOf(*canvas));
        // Cleared first, so the flag found set further down must come from the update.
        canvas->ClearHierarchyBoundsDirty();
        UI::UpdateCanvas(*canvas, false);
        // The batch build may still be running as a job when the update returns, so its results
        // are read only after this wait.
        canvas->WaitForBatchJob();
        UI::UIInstructionList& list = canvas->GetInstructionList();
        EXPECT_EQ(list.instructions.size(), 2u);
        // Two elements with four vertices each.
        EXPECT_EQ(list.vertexTotal, 8u);
        EXPECT_FALSE(list.AreBatchesDirty());
        EXPECT_TRUE(canvas->IsHierarchyBoundsDirty());
        // Each element's material is its own mesh: one batch each.
        ASSERT_EQ(canvas->GetBatchData().batches.size(), 2u);
        EXPECT_EQ(canvas->GetBatchData().subBatchesInUse, 2);
        EXPECT_TRUE(UI::GetCanvasManager().GetDirtyRenderers()[canvas].empty());
    }

    TEST_F(CanvasUpdateTest, TransparentCanvasKeepsInstructionsWithoutBatches)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        AddDrawing("A", ObjectOf(*canvas));
        UI::CanvasGroup* group = static_cast<UI::CanvasGroup*>(AddComponentUnchecked(ObjectOf(*canvas), ::TypeOf<UI::CanvasGroup>()));
        // The group sits on the canvas's own object, so it brings the canvas alpha to 0. The
        // update still places the instruction but builds no batch from it.
        group->SetAlpha(0);
        UI::UpdateCanvas(*canvas, false);
        canvas->WaitForBatchJob();
        EXPECT_EQ(canvas->GetInstructionList().instructions.size(), 1u);
        EXPECT_TRUE(canvas->GetBatchData().batches.empty());
    }

    // [SECTION] Batch resources, the users list and the batch fence
    TEST_F(CanvasUpdateTest, ReleaseBatchResourcesClearsBatchesAndTheNextUpdateRebuilds)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        AddDrawing("A", ObjectOf(*canvas));
        UI::UpdateCanvas(*canvas, false);
        canvas->WaitForBatchJob();
        ASSERT_EQ(canvas->GetBatchData().batches.size(), 1u);
        ASSERT_NE(canvas->GetBatchData().vertexBuffer, nullptr);

        canvas->ReleaseBatchResources();
        UI::CanvasBatchData& data = canvas->GetBatchData();
        EXPECT_TRUE(data.batches.empty());
        EXPECT_EQ(data.subBatchesInUse, 0);
        EXPECT_EQ(data.vertexBuffer, nullptr);
        EXPECT_EQ(data.indexBuffer, nullptr);
        // Both flags have to be set by the release. With a clean list the next update would have
        // nothing to rebuild, and the canvas would stay without batches and buffers.
        EXPECT_TRUE(canvas->GetInstructionList().IsHierarchyDirty());
        EXPECT_TRUE(canvas->GetInstructionList().AreBatchesDirty());

        UI::UpdateCanvas(*canvas, false);
        canvas->WaitForBatchJob();
        EXPECT_EQ(canvas->GetBatchData().batches.size(), 1u);
        EXPECT_NE(canvas->GetBatchData().vertexBuffer, nullptr);
        EXPECT_FALSE(canvas->GetInstructionList().AreBatchesDirty());
    }

    // Keeps what it saw during the callback. wasInList starts as true, so finding it false proves
    // that the callback ran and that the user had already left the list by then.
    struct RecordingUser : UI::CanvasUser
    {
        void OnCanvasDestroyed(UI::Canvas& canvas) override
        {
            told = &canvas;
            wasInList = IsInList();
        }
        UI::Canvas* told = nullptr;
        bool wasInList = true;
    };

    // Frees itself when told, as a draw-once renderer returning to its pool would.
    struct SelfFreeingUser final : UI::CanvasUser
    {
        // The object deletes itself inside the callback, so it must come from new, and the caller
        // must not touch it once told. The count lives with the caller, which keeps it readable
        // after the delete.
        explicit SelfFreeingUser(int& count) : freed(count) {}
        void OnCanvasDestroyed(UI::Canvas&) override
        {
            ++freed;
            delete this;
        }
        int& freed;
    };

    TEST_F(InstructionRebuildTest, DestroyedCanvasTellsEveryUserAndEmptiesItsList)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        RecordingUser first, last;
        int freed = 0;
        canvas->AddUser(first);
        // The list takes no ownership; this user is freed by its own callback. It stands between
        // two others so that the destruction has to get past an entry that vanishes while being
        // told.
        canvas->AddUser(*new SelfFreeingUser(freed));
        canvas->AddUser(last);
        {
            RecordingUser gone;  // leaves the list when it dies before the canvas
            canvas->AddUser(gone);
        }
        int count = 0;
        for (const UI::CanvasUser* user = canvas->GetUsers().front(); user != nullptr; user = canvas->GetUsers().next(*user))
            ++count;
        // Four users were added, but the one in the inner scope has left through its destructor,
        // so three remain.
        EXPECT_EQ(count, 3);

        // The canvas pointer is used afterwards for address comparison alone, as the canvas itself
        // is gone.
        DestroyObjectImmediate(&ObjectOf(*canvas));
        EXPECT_EQ(first.told, canvas);
        EXPECT_EQ(last.told, canvas);
        EXPECT_FALSE(first.wasInList);
        EXPECT_FALSE(last.IsInList());
        EXPECT_EQ(freed, 1);
    }

    TEST_F(InstructionRebuildTest, UsersAreNotToldOnReleaseOrDisable)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        RecordingUser user;
        canvas->AddUser(user);
        canvas->ReleaseBatchResources();
        ObjectOf(*canvas).SetActive(false);
        ObjectOf(*canvas).SetActive(true);
        EXPECT_EQ(user.told, nullptr);
        EXPECT_TRUE(user.IsInList());
        // The user is a local while the canvas lives on until the tear-down, so it is taken off
        // the list here.
        user.RemoveFromList();
    }

    // A job on the canvas's batch fence stands for the batch build reading the instructions:
    // every change of the instructions or batch data waits for it.
    class BatchFenceTest : public CanvasUpdateTest
    {
    protected:
        void SetUp() override
        {
            CanvasUpdateTest::SetUp();
            // The job system is started only when no queue exists yet, and the flag remembers it
            // so that the tear-down does not shut down a queue that was already running.
            m_StartedJobs = GetJobQueue() == nullptr;
            if (m_StartedJobs)
                InitializeJobSystem();
        }
        void TearDown() override
        {
            // The base tear-down comes first, while the job system is still there for anything
            // that waits on a fence.
            CanvasUpdateTest::TearDown();
            if (m_StartedJobs)
                ShutdownJobSystem();
        }
        // The delay keeps the flag false for about 30 ms. A call that returned without waiting
        // would come back well within that time, and the check after it would fail.
        static void SlowJob(void* userData)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            static_cast<std::atomic<bool>*>(userData)->store(true);
        }
        // The flag is reset before scheduling, so the previous job must have finished by now;
        // otherwise its late store could make the next check pass without any wait.
        void StartSlowJob(UI::Canvas& canvas)
        {
            m_Done = false;
            ScheduleJob(canvas.GetBatchFence(), SlowJob, &m_Done);
        }
        // Atomic because a worker thread may write it while the test thread reads it.
        std::atomic<bool> m_Done{false};
        bool m_StartedJobs = false;
    };

    TEST_F(BatchFenceTest, InstructionAndBatchChangesWaitForTheBatchJob)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        UI::CanvasRenderer* a = AddDrawing("A", ObjectOf(*canvas));
        AddDrawing("B", ObjectOf(*canvas));
        UI::UpdateCanvas(*canvas, false);
        canvas->WaitForBatchJob();
        // The element must hold an instruction, or destroying its object further down would have
        // nothing to release and no reason to wait.
        ASSERT_TRUE(a->GetInstructionHandle().IsPlaced());

        StartSlowJob(*canvas);
        canvas->ReleaseBatchResources();
        EXPECT_TRUE(m_Done.load());

        StartSlowJob(*canvas);
        UI::UpdateCanvas(*canvas, false);  // rebuilds the list
        EXPECT_TRUE(m_Done.load());
        // The update may have put a real batch job on the fence. It is finished here, before the
        // next slow job takes the fence over.
        canvas->WaitForBatchJob();

        StartSlowJob(*canvas);
        DestroyObjectImmediate(&a->GetGameObject());  // releases its instruction
        EXPECT_TRUE(m_Done.load());

        StartSlowJob(*canvas);
        ObjectOf(*canvas).SetActive(false);  // leaving the manager clears the list
        EXPECT_TRUE(m_Done.load());
        EXPECT_TRUE(canvas->GetInstructionList().instructions.empty());
        // Switched on again so that the last step destroys an active canvas rather than one that
        // has already left the manager.
        ObjectOf(*canvas).SetActive(true);

        StartSlowJob(*canvas);
        DestroyObjectImmediate(&ObjectOf(*canvas));
        EXPECT_TRUE(m_Done.load());
    }
}

}  // namespace canvas_instruction_rebuild_tests
