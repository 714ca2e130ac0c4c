// The avatar stage on the fake engine: its skeleton and parts come from the bundle manager's
// resource loader by name; the clones of the six figures are answered in build order.
#include "Game/Tests/GameTestSupport.h"

#include <map>
#include <string>
#include <vector>

#include "Game/Common/SkinnedAvatarBuilder.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Requests/AvatarStage.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace avatar_stage_tests
{

using namespace game_test;
using game::AvatarStage;

namespace
{
    using fake_engine::Recorder;
    using MorvaEngine::GameObject;
    using MorvaEngine::Transform;
    // The recorder's keys for the engine calls. The first three have their results queued in
    // SetUp; the last two are only counted or read back after Start.
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kSharedMesh = "MorvaEngine.SkinnedMeshRenderer::get_sharedMesh()";
    constexpr const char* kBones = "MorvaEngine.SkinnedMeshRenderer::get_bones()";
    constexpr const char* kSetController = "MorvaEngine.Animator::set_runtimeAnimatorController(MorvaEngine.RuntimeAnimatorController)";
    constexpr const char* kSetName = "MorvaEngine.Object::set_name(System.String)";
    // Figure numbers in the order Start builds them: entry k belongs to built[k], so the first
    // clone becomes figure 2 and the third becomes figure 1.
    constexpr int32_t kBuildOrder[6] = { 2, 3, 1, 4, 5, 6 };

    // Prepares a stage with six anchors and enough queued clone results for six complete builds,
    // but doesn't call Start, so that a test can still change the conditions first.
    class AvatarStageTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // The list is static and would otherwise still hold the names asked for in the test
            // before.
            s_Asked.clear();
            game::BundleManager::loadMode = 0;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    // Keeps the names in the order of the calls, which the build test compares
                    // with the expected sequence.
                    s_Asked.push_back(Utf8(name));
                    // Just the controller needs its own type here. The skeleton and the meshes are
                    // answered with a Material too, because the objects that get built come from
                    // the queued clone results and not from these assets.
                    const QuoraxClass* kind = Utf8(name) == AvatarStage::kControllerName ? ClassOf<MorvaEngine::RuntimeAnimatorController>()
                                                                                          : ClassOf<MorvaEngine::Material>();
                    return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(kind, "asset"));
                });
            stage = AddScript<AvatarStage>("stage");
            // Pointers to the stage's fields, so that the loop can assign them; entry a is the
            // field numbered a + 1.
            Ref<Transform>* anchors[] = { &stage->anchor1, &stage->anchor2, &stage->anchor3, &stage->anchor4, &stage->anchor5, &stage->anchor6 };
            for (int32_t a = 0; a < 6; ++a)
                *anchors[a] = Engine().CreateGameObject(("anchor" + std::to_string(a + 1)).c_str())->get_transform();
            // The skeleton clones "built 1" to "built 6" in build order, each with an animator,
            // and three part clones after each.
            for (int32_t k = 0; k < 6; ++k)
            {
                Ref<GameObject> clone = Engine().CreateGameObject(("built " + std::to_string(k + 1)).c_str());
                Engine().CreateGameObject("hips", clone);
                Engine().AddComponent(clone, ClassOf<MorvaEngine::Animator>());
                built.push_back(clone);
                // Results are handed out in the order they are queued, so the clone queue has to
                // run skeleton, part, part, part for each figure: 4 entries a figure, 24 in all.
                // One entry too many or too few would shift the clones of each later figure.
                Recorder().QueueObjectResult(kClone, clone.GetObject());
                for (int32_t part = 0; part < 3; ++part)
                {
                    Ref<GameObject> partClone = Engine().CreateGameObject("part clone");
                    Engine().AddComponent(partClone, ClassOf<MorvaEngine::SkinnedMeshRenderer>());
                    Ref<Array<Ref<Transform>>> bones = Array<Ref<Transform>>::New(1);
                    // Has the same name as the child of the skeleton clone but is a separate
                    // object, as a part brings its own bone.
                    bones->at(0) = Engine().CreateGameObject("hips")->get_transform();
                    Recorder().QueueObjectResult(kClone, partClone.GetObject());
                    // Mesh and bones are queued once for each part clone, 18 of each, so that the
                    // three queues stay in step.
                    Recorder().QueueObjectResult(kSharedMesh, New<MorvaEngine::Mesh>().GetObject());
                    Recorder().QueueObjectResult(kBones, bones.GetObject());
                }
            }
        }
        // The loader is static and goes first. The references to the stage and the clones are
        // dropped before the base class takes its own set-up down.
        void TearDown() override
        {
            game::BundleManager::resourceLoader = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            stage = nullptr;
            built.clear();
            GameTest::TearDown();
        }
        // Takes the number in the field's name, 1 to 6. The array is filled from the fields at
        // each call, so a figure can be read only after Start has set it.
        Ref<GameObject> Figure(int32_t i)
        {
            Ref<GameObject> figures[] = { stage->figure1, stage->figure2, stage->figure3, stage->figure4, stage->figure5, stage->figure6 };
            return figures[i - 1];
        }
        // Numbered from 1 to 6 like the fields. An anchor's number is the slot a figure stands in,
        // not the figure's number.
        Ref<Transform> Anchor(int32_t a)
        {
            Ref<Transform> anchors[] = { stage->anchor1, stage->anchor2, stage->anchor3, stage->anchor4, stage->anchor5, stage->anchor6 };
            return anchors[a - 1];
        }
        // Builders go by slot as anchors do: builder 4 holds figure 1.
        Ref<game::SkinnedAvatarBuilder> Builder(int32_t b)
        {
            Ref<game::SkinnedAvatarBuilder> builders[] = { stage->builder1, stage->builder2, stage->builder3,
                                                          stage->builder4, stage->builder5, stage->builder6 };
            return builders[b - 1];
        }

        Ref<AvatarStage> stage;
        // The skeleton clones in build order; index with k from kBuildOrder, not with the figure's
        // number.
        std::vector<Ref<GameObject>> built;
        // Static because the loader's lambda captures nothing and so can't reach the fixture.
        static inline std::vector<std::string> s_Asked;
    };

    TEST_F(AvatarStageTest, FiguresAreBuiltInOrderUnderTheirAnchors)
    {
        // Has to exist before Start, as the messages checked at the end are written during the
        // build.
        GameLogCapture log;
        stage->Start();
        for (int32_t k = 0; k < 6; ++k)
        {
            // Figures and slots are shifted by three: figure 1 gives (1 + 2) % 6 + 1 = 4, figure 3
            // gives 6, and figure 4 wraps round to (4 + 2) % 6 + 1 = 1.
            const int32_t i = kBuildOrder[k], slot = (i + 2) % 6 + 1;
            Ref<GameObject> figure = Figure(i);
            // Fatal, because the checks below use the figure and a null one would end the whole
            // run instead of this test.
            ASSERT_EQ(built[(size_t)k].Get(), figure.Get()) << "figure " << i;
            EXPECT_EQ(Anchor(slot).Get(), figure->get_transform()->get_parent().Get()) << "figure " << i;
            EXPECT_EQ(figure.Get(), Builder(slot)->get_Root().Get()) << "figure " << i;
            EXPECT_EQ(8, figure->get_layer()) << "figure " << i;
            const MorvaEngine::Vector3 scale = figure->get_transform()->get_localScale();
            EXPECT_EQ(38.0f, scale.x);
            EXPECT_EQ(38.0f, scale.y);
            EXPECT_EQ(38.0f, scale.z);
        }
        // States one pair outright, so that the test doesn't rest on the slot formula alone.
        EXPECT_EQ(stage->figure1->get_transform()->get_parent().Get(), stage->anchor4.Get());
        // Each figure: the skeleton, then the three parts' mesh and material, then the controller.
        const std::vector<std::string> first = { "stage_skeleton", "stage_body", "stage_body_mat", "stage_hair", "stage_hair_mat",
                                                 "stage_legs", "stage_legs_mat", "stage_controller" };
        // 6 figures with 8 names each. Only the first figure's names are compared in full.
        ASSERT_EQ(48u, s_Asked.size());
        EXPECT_EQ(first, std::vector<std::string>(s_Asked.begin(), s_Asked.begin() + 8));
        EXPECT_EQ(6u, Recorder().Count(kSetController));
        // Figure 6 is built last, so the last name set is the guest's.
        EXPECT_EQ("<GameObject>, \"stage_guest\"", Recorder().Last(kSetName)->args);

        // animatorA is figure 4's, the last of the four that share it.
        EXPECT_EQ(stage->figure4->GetComponent<MorvaEngine::Animator>().Get(), stage->animatorA.Get());
        EXPECT_EQ(stage->figure5->GetComponent<MorvaEngine::Animator>().Get(), stage->animatorB.Get());
        EXPECT_EQ(stage->figure6->GetComponent<MorvaEngine::Animator>().Get(), stage->animatorC.Get());
        // The marker and the link sit on figure 4 alone, while figures 5 and 6 share with it only
        // the drivers checked below.
        ASSERT_NE(nullptr, stage->marker.Get());
        EXPECT_TRUE(stage->marker->flag);
        EXPECT_EQ(stage->figure4.Get(), stage->marker->get_gameObject().Get());
        Ref<game::StageFigureLink> link = stage->figure4->GetComponent<game::StageFigureLink>();
        ASSERT_NE(nullptr, link.Get());
        EXPECT_EQ(stage.Get(), link->owner.Get());
        // Paired by position with the figures below: A with 4, B with 5 and C with 6. Each driver
        // also has to point back to the stage.
        Ref<game::StageFigureDriver> drivers[] = { stage->driverA, stage->driverB, stage->driverC };
        Ref<GameObject> driven[] = { stage->figure4, stage->figure5, stage->figure6 };
        for (int32_t d = 0; d < 3; ++d)
        {
            ASSERT_NE(nullptr, drivers[d].Get());
            EXPECT_EQ(driven[d].Get(), drivers[d]->get_gameObject().Get());
            EXPECT_EQ(stage.Get(), drivers[d]->owner.Get());
        }
        EXPECT_TRUE(log.Contains("stage_player is driven"));
        EXPECT_TRUE(log.Contains("stage_guest is driven"));
    }

    TEST_F(AvatarStageTest, AFigureWhoseBuildFailsIsSkippedAndTheNextIsBuilt)
    {
        GameLogCapture log;
        // Set only now because SetUp itself adds an animator to this object.
        Engine().refusingComponents = { "built 1" };  // figure 2, the first one built
        stage->Start();
        EXPECT_EQ(nullptr, stage->figure2.Get());
        EXPECT_TRUE(log.Contains(game::SkinnedAvatarBuilder::kNoRendererText));
        // Neither parent nor layer has changed, which shows that a failed build leaves before the
        // figure is set up and not halfway through.
        EXPECT_EQ(nullptr, built[0]->get_transform()->get_parent().Get());  // not set up
        EXPECT_NE(8, built[0]->get_layer());
        // Figure 3 still gets the second skeleton clone, so the failed build has used up its own
        // share of the queued clones and the later figures don't shift.
        EXPECT_EQ(built[1].Get(), stage->figure3.Get());
        EXPECT_EQ(stage->anchor6.Get(), stage->figure3->get_transform()->get_parent().Get());
        EXPECT_EQ(8, stage->figure3->get_layer());
        // One controller for each figure that was built; the failed one gets none.
        EXPECT_EQ(5u, Recorder().Count(kSetController));
    }

    TEST_F(AvatarStageTest, PartTableAndSetUpWithoutAFigure)
    {
        const char* expected[3][2] = { { "stage_body", "stage_body_mat" }, { "stage_hair", "stage_hair_mat" }, { "stage_legs", "stage_legs_mat" } };
        // Runs one step past each end of the table: -1 and 3 are unknown parts, 0 to 2 are known.
        for (int32_t index = -1; index <= 3; ++index)
        {
            // A preset text that is no part name, so that an unknown index can be seen to leave
            // both arguments untouched.
            Ref<System::String> mesh = QUORAX_STR("kept"), material = QUORAX_STR("kept");
            AvatarStage::GetPart(index, mesh, material);
            const bool known = index >= 0 && index <= 2;
            // The table is read only for a known index; the conditional doesn't evaluate the other
            // branch.
            EXPECT_EQ(known ? expected[index][0] : "kept", Utf8(mesh)) << index;
            EXPECT_EQ(known ? expected[index][1] : "kept", Utf8(material)) << index;
        }
        Ref<MorvaEngine::Animator> animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(Engine().CreateGameObject("a"), ClassOf<MorvaEngine::Animator>()));
        // A second reference to the same animator. If the call put another one, or null, into its
        // argument, the comparison below would fail.
        Ref<MorvaEngine::Animator> kept = animator;
        AvatarStage::SetUpFigure(nullptr, animator, stage->anchor1, QUORAX_STR("nobody"), MorvaEngine::Vector3(0, 0, 0), MorvaEngine::Vector3(0, 0, 0));
        EXPECT_EQ(kept.Get(), animator.Get());
        // Start was not called, so a name in the list could only come from GetPart or SetUpFigure;
        // neither loads anything here.
        EXPECT_TRUE(s_Asked.empty());
    }
}

}  // namespace avatar_stage_tests
