// The mesh alpha chases: which mesh each frame paints and with what alpha, the row painted
// from the head every 0.2 s of real time, and the single mesh's division by zero.
#include "Game/Tests/GameTestSupport.h"

#include <math.h>
#include <string.h>

#include <map>
#include <vector>

#include "Game/UI/AlphaChase.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace alpha_chase_tests
{

namespace
{
    using namespace game_test;

    // Each filter answers its own mesh; the filters asked, in order.
    std::map<const QuoraxObject*, QuoraxObject*> s_Meshes;
    std::vector<const QuoraxObject*> s_Asked;
    QuoraxObject* MeshOf(QuoraxObject* self)
    {
        s_Asked.push_back(self);
        return s_Meshes[self];
    }
    constexpr const char* kGetMesh = "MorvaEngine.MeshFilter::get_mesh()";

    class AlphaChaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            QuoraxAddInternalCall(kGetMesh, reinterpret_cast<const void*>(&MeshOf));
        }
        void TearDown() override
        {
            Engine().Reinstall(kGetMesh);
            s_Meshes.clear();
            s_Asked.clear();
            m_Meshes.clear();
            GameTest::TearDown();
        }
        // n filters with meshes of three vertices.
        Ref<Array<Ref<MorvaEngine::MeshFilter>>> Filters(int32_t n)
        {
            Ref<Array<Ref<MorvaEngine::MeshFilter>>> filters = Array<Ref<MorvaEngine::MeshFilter>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("mesh");
                filters->at(i) = Cast<MorvaEngine::MeshFilter>(Engine().AddComponent(go, ClassOf<MorvaEngine::MeshFilter>()));
                Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
                Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> vertices = New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
                for (int v = 0; v < 3; ++v)
                    vertices->Add(MorvaEngine::Vector3(static_cast<float>(v), 0, 0));
                mesh->SetVertices(vertices);
                s_Meshes[filters->at(i).GetObject()] = mesh.GetObject();
                m_Meshes.push_back(mesh);
                m_Index[filters->at(i).GetObject()] = i;
            }
            return filters;
        }
        // The mesh indices asked since the last call.
        std::vector<int32_t> Asked()
        {
            std::vector<int32_t> asked;
            for (const QuoraxObject* f : s_Asked)
                asked.push_back(m_Index[f]);
            s_Asked.clear();
            return asked;
        }
        // Mesh i's vertex colours are all white with one alpha: that alpha. The fake keeps a
        // channel's bytes as written (four floats a vertex) and answers them as they are.
        float AlphaOf(int32_t i)
        {
            Ref<Array<MorvaEngine::Color32>> raw = m_Meshes[i]->get_colors32();
            EXPECT_EQ(raw->get_Length(), 3 * 4);
            std::vector<MorvaEngine::Color> colours(3);
            memcpy(colours.data(), raw->data(), sizeof(MorvaEngine::Color) * 3);
            for (const MorvaEngine::Color& c : colours)
            {
                EXPECT_EQ(c.a, colours[0].a);
                EXPECT_TRUE(c.r == 1.0f && c.g == 1.0f && c.b == 1.0f);
            }
            return colours[0].a;
        }
        std::vector<Ref<MorvaEngine::Mesh>> m_Meshes;
        std::map<const QuoraxObject*, int32_t> m_Index;
    };

    TEST_F(AlphaChaseTest, FrameChaseLowersTheAlphaEachFrameAndStartsAgain)
    {
        Ref<game::FrameAlphaChase> chase = AddScript<game::FrameAlphaChase>("chase");
        chase->meshes = Filters(5);
        chase->minAlpha = 0.25f;
        chase->Start();
        EXPECT_EQ(chase->step, 0.1875f);
        const float expected[] = { 1.0f, 0.8125f, 0.625f, 0.4375f, 1.0f, 0.8125f };
        for (int32_t frame = 0; frame < 6; ++frame)
        {
            EXPECT_EQ(chase->alpha, expected[frame]) << frame;
            chase->Update();
            EXPECT_EQ(Asked(), std::vector<int32_t>{ frame % 5 }) << frame;
            EXPECT_EQ(AlphaOf(frame % 5), expected[frame]) << frame;
        }
        EXPECT_EQ(chase->index, 1);
    }

    TEST_F(AlphaChaseTest, FrameChaseWithOneMeshStaysAtOne)
    {
        Ref<game::FrameAlphaChase> chase = AddScript<game::FrameAlphaChase>("chase");
        chase->meshes = Filters(1);
        chase->minAlpha = 0.5f;
        chase->Start();
        EXPECT_TRUE(isinf(chase->step) && chase->step > 0);
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            chase->Update();
            EXPECT_EQ(chase->alpha, 1.0f);
            EXPECT_EQ(AlphaOf(0), 1.0f);
        }
    }

    TEST_F(AlphaChaseTest, TimedChasePaintsTheRowFromTheHeadEveryInterval)
    {
        Ref<game::TimedAlphaChase> chase = AddScript<game::TimedAlphaChase>("chase");
        chase->meshes = Filters(4);
        chase->minAlpha = 0.0f;
        chase->Start();
        EXPECT_EQ(chase->step, 0.25f);
        std::vector<int32_t> heads;
        for (int32_t frame = 1; frame <= 25; ++frame)
        {
            Engine().realtimeSinceStartup = 0.05f * static_cast<float>(frame);  // 20 frames a second
            const int32_t before = chase->head;
            chase->Update();
            if (chase->head != before || !s_Asked.empty())
                heads.push_back(before);
            s_Asked.clear();
        }
        // Every fifth frame (more than 0.2 s since the last advance) paints from the next head.
        EXPECT_EQ(heads, (std::vector<int32_t>{ 0, 1, 2, 3, 0 }));

        chase->PaintFrom(2);
        EXPECT_EQ(Asked(), (std::vector<int32_t>{ 2, 3, 0, 1 }));
        EXPECT_EQ(AlphaOf(2), 1.0f);
        EXPECT_EQ(AlphaOf(3), 0.75f);
        EXPECT_EQ(AlphaOf(0), 0.5f);
        EXPECT_EQ(AlphaOf(1), 0.25f);
    }
}

}  // namespace alpha_chase_tests
