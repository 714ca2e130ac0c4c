// The ribbon trail over the fake scene and mesh: an owner that never moves keeps an empty
// mesh; points follow the move rules (a straight line updates its newest point, a bend adds
// one) and go in the first frame after their lifetime; the strip spans tip to base at width
// 0 and grows by half the span each side at width 1; a negative delay keeps it inert.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Games/Mahjong136/Ui/RibbonTrail.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace ribbon_trail_tests
{
    using namespace game_test;
    using game::mahjong136::RibbonTrail;
    using MorvaEngine::Vector3;

    class RibbonTrailTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Engine().addScriptsAsEngine = true;
            Engine().time = 10.0f;
            Engine().deltaTime = 0.1f;
            Ref<MorvaEngine::GameObject> table = Engine().CreateGameObject("Table");
            Ref<MorvaEngine::GameObject> owner = Engine().CreateGameObject("Tile", table);
            trail = AddScriptTo<RibbonTrail>(owner);
            trail->tip = Engine().CreateGameObject("Tip", owner)->get_transform();
            trail->baseEdge = Engine().CreateGameObject("Base", owner)->get_transform();
            trail->baseEdge->set_position(Vector3(0.0f, 1.0f, 0.0f));
        }
        void TearDown() override
        {
            Engine().addScriptsAsEngine = false;
            trail = nullptr;
            GameTest::TearDown();
        }
        // The owner at (x, y) with its tip there and its base one unit above, one frame of
        // 0.1 s later.
        void FrameAt(float x, float y = 0.0f)
        {
            trail->get_transform()->set_position(Vector3(x, y, 0.0f));
            trail->tip->set_position(Vector3(x, y, 0.0f));
            trail->baseEdge->set_position(Vector3(x, y + 1.0f, 0.0f));
            Engine().time += 0.1f;
            trail->LateUpdate();
        }
        int32_t Points() { return trail->points ? trail->points->get_Count() : -1; }

        Ref<RibbonTrail> trail;
    };

    TEST_F(RibbonTrailTest, AnOwnerThatNeverMovesKeepsAnEmptyMesh)
    {
        for (int i = 0; i < 5; ++i)
            FrameAt(0.0f);
        EXPECT_EQ(Points(), 0);
        ASSERT_TRUE(trail->mesh.Get() != nullptr);
        EXPECT_EQ(trail->mesh->get_vertexCount(), 0);
        EXPECT_EQ(Utf8(trail->mesh->get_name()), std::string("Tile") + RibbonTrail::kMeshSuffix);
        EXPECT_EQ(Utf8(trail->meshObject->get_name()), std::string(RibbonTrail::kMeshObjectPrefix) + "Table");
        EXPECT_EQ(trail->meshObject->get_transform()->get_parent().Get(), RibbonTrail::get_SharedRoot()->get_transform().Get());
        EXPECT_FLOAT_EQ(trail->minDistanceSqr, 0.01f);
        EXPECT_FLOAT_EQ(trail->maxDistanceSqr, 100.0f);
    }

    TEST_F(RibbonTrailTest, AStraightLineUpdatesTheNewestPointAndABendAddsOne)
    {
        FrameAt(0.0f);  // the mesh is made: the owner's place is the start
        FrameAt(1.0f);
        FrameAt(2.0f);
        FrameAt(3.0f);
        ASSERT_EQ(Points(), 3);
        FrameAt(4.0f);
        EXPECT_EQ(Points(), 3);
        EXPECT_FLOAT_EQ(trail->points->get_Item(2)->tipPosition.x, 4.0f);
        // A turn is seen once the newest point has followed it: the bend is that of the
        // points, so the frame after adds one.
        FrameAt(4.0f, 3.0f);
        EXPECT_EQ(Points(), 3);
        FrameAt(4.0f, 5.0f);
        EXPECT_EQ(Points(), 4);
        // Eight vertices for four points; width 0 spans tip to base exactly.
        EXPECT_EQ(trail->mesh->get_vertexCount(), 8);
        Ref<Array<Vector3>> v = trail->mesh->get_vertices();
        ASSERT_EQ(v->get_Length(), 8);
        EXPECT_FLOAT_EQ(v->at(6).y, 5.0f);
        EXPECT_FLOAT_EQ(v->at(7).y, 6.0f);
        // A jump beyond maxDistance always adds one, even in a straight line.
        FrameAt(4.0f, 20.0f);
        EXPECT_EQ(Points(), 5);
    }

    TEST_F(RibbonTrailTest, APointGoesInTheFirstFrameAfterItsLifetime)
    {
        FrameAt(0.0f);
        FrameAt(1.0f);  // sampled at 10.2
        const float sampled = trail->points->get_Item(0)->time;
        // It stands still: the newest point keeps its time and only its edges follow.
        Engine().time = sampled + 1.0f;
        trail->LateUpdate();
        EXPECT_EQ(Points(), 1);
        Engine().time = sampled + 1.0001f;
        trail->LateUpdate();
        EXPECT_EQ(Points(), 0);
        EXPECT_EQ(trail->mesh->get_vertexCount(), 0);
    }

    TEST_F(RibbonTrailTest, WidthKeysWidenTheStripByHalfTheSpanEachSide)
    {
        trail->widths = Array<float>::New(1);
        trail->widths->at(0) = 1.0f;
        FrameAt(0.0f);
        FrameAt(1.0f);
        FrameAt(2.0f);
        ASSERT_EQ(trail->mesh->get_vertexCount(), 4);
        Ref<Array<Vector3>> v = trail->mesh->get_vertices();
        EXPECT_FLOAT_EQ(v->at(0).y, -0.5f);
        EXPECT_FLOAT_EQ(v->at(1).y, 1.5f);
    }

    TEST_F(RibbonTrailTest, ANegativeDelayKeepsItInertAndAPositiveOneWaits)
    {
        trail->delay = -1.0f;
        for (int i = 0; i < 5; ++i)
            FrameAt((float)i);
        EXPECT_TRUE(trail->meshObject.Get() == nullptr);
        EXPECT_EQ(Points(), -1);

        trail->delay = 0.25f;
        FrameAt(5.0f);
        FrameAt(6.0f);
        EXPECT_TRUE(trail->meshObject.Get() == nullptr);
        FrameAt(7.0f);
        EXPECT_TRUE(trail->meshObject.Get() != nullptr);
        trail->OnDisable();
        EXPECT_TRUE(trail->meshObject.Get() == nullptr);
    }
}
