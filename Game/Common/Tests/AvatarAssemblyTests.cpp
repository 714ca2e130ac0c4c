// The avatar assembly: the part asset names by slot and id, the request's base kind clamp,
// the skinned avatar builder and the assembly coroutine on the fake engine, whose clones,
// shared meshes and bones are answered as the test scripts them and whose assets come from
// the bundle manager's resource loader by name.
#include "Game/Tests/GameTestSupport.h"

#include <map>
#include <string>
#include <vector>

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SkinnedAvatarBuilder.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace avatar_assembly_tests
{

using namespace game_test;
using game::GameUtil;
using game::SkinnedAvatarBuilder;

namespace avatar_assembly_test
{
    // A behaviour with no code of its own. SetUp puts one on a game object and makes it
    // BaseFun::coroutineRunner before a test starts coroutines through BaseFun.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "AvatarAssemblyTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(avatar_assembly_test::Runner, "AvatarAssemblyTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    // One row gives the slot and id passed to PartAssetNames and the two names expected back. An
    // empty string does not mean that an empty name is expected: it means the caller's string must
    // come back unchanged.
    struct NamesCase
    {
        int32_t slot, id;
        const char* mesh;      // "" : left as it was
        const char* material;
    };

    class PartAssetNamesTest : public GameTest, public ::testing::WithParamInterface<NamesCase>
    {
    };

    TEST_P(PartAssetNamesTest, NamesOfTheSlotsParts)
    {
        const NamesCase c = GetParam();
        // Both strings start with recognisable text, so a name the call left alone can be told
        // from one it cleared or replaced.
        Ref<System::String> mesh = QUORAX_STR("kept mesh"), material = QUORAX_STR("kept material");
        GameUtil::PartAssetNames(c.slot, mesh, material, c.id);
        // The first character picks the expectation. For { 2, 4, "", "" } it is the terminator, so
        // "kept mesh" must still be there; for { 1, 3, ... } it is 'b', so "body_3" must have
        // replaced it.
        EXPECT_EQ(*c.mesh != 0 ? c.mesh : "kept mesh", Utf8(mesh));
        EXPECT_EQ(*c.material != 0 ? c.material : "kept material", Utf8(material));
    }

    // Id -1 means something different in each slot: slot 1 takes part 8 and slot 11 part 0, while
    // slots 2 and 12 switch to another mesh, hair_b and hair_c. Slots 3 and 13 give the mesh and
    // the material the same name. The rows also pin the upper ends: slot 3 knows 6 but not 7, slot
    // 13 knows 4 but not 5.
    INSTANTIATE_TEST_SUITE_P(
        Slots, PartAssetNamesTest,
        ::testing::Values(NamesCase{ 1, -1, "body_8", "body_8_mat" },  // -1 is part 8
                          NamesCase{ 1, 3, "body_3", "body_3_mat" }, NamesCase{ 11, 8, "body_b9", "body_b9_mat" },  // 8 is part 9
                          NamesCase{ 11, 4, "body_b4", "body_b4_mat" }, NamesCase{ 11, -1, "body_b0", "body_b0_mat" },
                          NamesCase{ 2, 1, "hair_a", "hair_a_1" }, NamesCase{ 2, 2, "hair_a", "hair_a_2" },
                          NamesCase{ 2, -1, "hair_b", "hair_b_0" }, NamesCase{ 3, 6, "legs_6", "legs_6" },
                          NamesCase{ 12, -1, "hair_c", "hair_c_0" }, NamesCase{ 12, 5, "hair_d", "hair_d_5" },
                          NamesCase{ 13, 4, "legs_b4", "legs_b4" },
                          // unknown ids and slots leave both names
                          NamesCase{ 2, 4, "", "" }, NamesCase{ 3, 7, "", "" }, NamesCase{ 13, 5, "", "" }, NamesCase{ 4, 1, "", "" },
                          NamesCase{ 0, -1, "", "" }));

    TEST_F(GameTest, AvatarBaseKindAboveOneCountsAsZero)
    {
        Ref<game::AvatarRequest> request = New<game::AvatarRequest>();
        // 0 and 1 must survive the clamp. 2 is the first value beyond it and 7 one further out,
        // and both must become 0 rather than the nearest allowed kind, 1.
        for (int32_t kind : { 0, 1, 2, 7 })
        {
            request->baseKind = kind;
            request->ClampBaseKind();
            EXPECT_EQ(kind > 1 ? 0 : kind, request->baseKind);
        }
    }
}

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    using MorvaEngine::GameObject;
    using MorvaEngine::Transform;
    // These strings are the keys under which the recorder counts calls, keeps their arguments and
    // hands out queued answers. Each must equal the full signature of the engine call, parameter
    // types included, or a check or a queued answer no longer meets its call.
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    constexpr const char* kSetName = "MorvaEngine.Object::set_name(System.String)";
    constexpr const char* kSharedMesh = "MorvaEngine.SkinnedMeshRenderer::get_sharedMesh()";
    constexpr const char* kBones = "MorvaEngine.SkinnedMeshRenderer::get_bones()";
    constexpr const char* kSetBones = "MorvaEngine.SkinnedMeshRenderer::set_bones(MorvaEngine.Transform[])";
    constexpr const char* kSetMaterials = "MorvaEngine.Renderer::set_materials(MorvaEngine.Material[])";
    constexpr const char* kCombine = "MorvaEngine.Mesh::CombineMeshes(MorvaEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)";
    constexpr const char* kAngleAxis = "MorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    constexpr const char* kRootMotion = "MorvaEngine.Animator::set_applyRootMotion(System.Boolean)";
    constexpr const char* kGetController = "MorvaEngine.Animator::get_runtimeAnimatorController()";
    constexpr const char* kSetController = "MorvaEngine.Animator::set_runtimeAnimatorController(MorvaEngine.RuntimeAnimatorController)";
    constexpr const char* kSetAvatar = "MorvaEngine.Animator::set_avatar(MorvaEngine.Avatar)";

    // Fixture for the builder and the assembly. Loads are answered by name from s_Served and noted
    // in s_Asked, while clones, shared meshes and bones come from queues in the recorder. Names
    // can therefore be served in any order, but queued answers must be lined up in the order the
    // tested code asks for them.
    class AvatarBuildTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();  // placements, rotations and children
            CoroutineDriver::Install();
            // The fixture's records are static, so they outlive the test object. Without this,
            // names asked for and errors logged in one test would still be there in the next.
            s_Served.clear();
            s_Asked.clear();
            s_Errors.clear();
            s_OnBaseLoad = nullptr;
            // Only messages of level 2 are kept; other levels are dropped. The lambda captures
            // nothing and reaches the list because it is static.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Errors.push_back(Utf8(text));
            });
            game::BundleManager::loadMode = 0;
            // The name is the only argument used. It is noted before the lookup, so s_Asked also
            // shows the loads that find nothing, in the order they were made.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    const std::string asked = Utf8(name);
                    s_Asked.push_back(asked);
                    // rfind with position 0 is a "starts with" test: "avatar_base_0" passes,
                    // "avatar_controller_0" does not. The hook runs while the load is still being
                    // answered, so a test can look at the state at that very moment.
                    if (asked.rfind("avatar_base_", 0) == 0 && s_OnBaseLoad != nullptr)
                        s_OnBaseLoad();
                    auto found = s_Served.find(asked);
                    // A name that was not served gives null. That is how a test makes a load fail:
                    // it simply leaves the name out.
                    return found != s_Served.end() ? found->second : Ref<MorvaEngine::Object>();
                });
            game::BaseFun::coroutineRunner = AddScript<avatar_assembly_test::Runner>("runner");
        }
        void TearDown() override
        {
            // Coroutines stop first, so that none left over from a test can step on once the
            // runner and the loader are null.
            CoroutineDriver::StopAll();
            game::BaseFun::coroutineRunner = nullptr;
            // The loader, the sink and the runner are statics of the tested code, so they would
            // stay set after this test unless they are cleared here.
            game::BundleManager::resourceLoader = nullptr;
            game::LevelLog::sink = nullptr;
            s_Served.clear();
            s_OnBaseLoad = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }

        // A base model's clone: "base" with the bones "hips" and "spine" (and an inactive
        // "cape", which bones cannot find), and an animator.
        Ref<GameObject> QueueBaseClone()
        {
            Ref<GameObject> clone = Engine().CreateGameObject("base");
            Engine().CreateGameObject("spine", Engine().CreateGameObject("hips", clone));
            Engine().CreateGameObject("cape", clone)->SetActive(false);
            Engine().AddComponent(clone, ClassOf<MorvaEngine::Animator>());
            // The builder's constructor takes this answer when it clones the base prefab. The call
            // must therefore come before the builder is made and before any part's clone is
            // queued, or the builder would get a part's clone as its root.
            Recorder().QueueObjectResult(kClone, clone.GetObject());
            return clone;
        }
        // The answers of one AddPart: its clone with a skinned mesh renderer on a child, the
        // renderer's shared mesh and its bones by these names.
        Ref<MorvaEngine::Mesh> QueuePart(std::vector<const char*> boneNames)
        {
            Ref<GameObject> clone = Engine().CreateGameObject("part clone");
            // The renderer sits on a child and not on the clone's root, so a part is only accepted
            // if the children are searched too.
            Engine().AddComponent(Engine().CreateGameObject("skin", clone), ClassOf<MorvaEngine::SkinnedMeshRenderer>());
            Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
            Ref<Array<Ref<Transform>>> bones = Array<Ref<Transform>>::New((int32_t)boneNames.size());
            for (size_t i = 0; i < boneNames.size(); ++i)  // a null name: a bone that is not there
                if (boneNames[i] != nullptr)
                    bones->at((int32_t)i) = Engine().CreateGameObject(boneNames[i])->get_transform();
            // One AddPart uses up one answer from each of the three queues. Queue exactly as many
            // parts as will really load: a part clone left over would be handed out next, for
            // example in place of the controller prefab's clone.
            Recorder().QueueObjectResult(kClone, clone.GetObject());
            Recorder().QueueObjectResult(kSharedMesh, mesh.GetObject());
            Recorder().QueueObjectResult(kBones, bones.GetObject());
            return mesh;
        }
        // A controller prefab's clone whose animator holds a controller.
        void QueueControllerClone()
        {
            Ref<GameObject> clone = Engine().CreateGameObject("controller clone");
            Engine().AddComponent(clone, ClassOf<MorvaEngine::Animator>());
            Recorder().QueueObjectResult(kClone, clone.GetObject());
            // The clone's animator holds no controller itself. The controller is what the recorder
            // answers when the tested code reads it from that animator.
            Recorder().QueueObjectResult(kGetController, fake_engine::NewEngineObject(ClassOf<MorvaEngine::RuntimeAnimatorController>(), "controller"));
        }
        static Ref<MorvaEngine::Material> NewMaterial()
        {
            return Ref<MorvaEngine::Material>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Material>(), "material"));
        }
        static void Serve(const std::string& name)
        {
            // Every asset is a material object, models and prefabs included. That is enough
            // because what a prefab's clone contains comes from the queued clone and not from the
            // served object. Serving a name twice keeps one entry.
            s_Served[name] = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Material>(), name.c_str()));
        }

        static inline std::map<std::string, Ref<MorvaEngine::Object>> s_Served;
        static inline std::vector<std::string> s_Asked;
        static inline std::vector<std::string> s_Errors;
        // A plain function pointer, so only a lambda without captures fits. Whatever it reads or
        // writes has to be static.
        static inline void (*s_OnBaseLoad)() = nullptr;
    };

    // [SECTION] The builder

    TEST_F(AvatarBuildTest, BonesMatchTheBaseModelsActiveTransformsByName)
    {
        QueueBaseClone();
        Ref<SkinnedAvatarBuilder> builder = New<SkinnedAvatarBuilder>(Engine().CreateGameObject("base prefab"));
        QueuePart({ "hips", "spine" });
        // Both names exist under the base clone, so this part brings two bones. The next part
        // brings none: "Hips" differs in case, "tail" does not exist, one bone is null and "cape"
        // is inactive. The result is two meshes to combine but still two bones.
        EXPECT_TRUE(builder->AddPart(Engine().CreateGameObject("body")));
        // Other names, a bone that is not there and one whose namesake is inactive: a mesh
        // but no bones.
        QueuePart({ "Hips", "tail", nullptr, "cape" });
        EXPECT_TRUE(builder->AddPart(Engine().CreateGameObject("hair")));
        EXPECT_EQ(2, builder->get_CombineCount());
        Ref<System::Collections::Generic::List<Ref<Transform>>> bones = builder->get_BoneList();
        ASSERT_EQ(2, bones->get_Count());
        EXPECT_EQ("hips", Utf8(bones->get_Item(0)->get_name()));
        EXPECT_EQ("spine", Utf8(bones->get_Item(1)->get_name()));
        // The listed bones are the base clone's own transforms and not the part's. Its "hips" has
        // the root as parent, whereas the bone of the same name made by QueuePart was given no
        // parent.
        EXPECT_EQ(builder->get_Root()->get_transform().Get(), bones->get_Item(0)->get_parent().Get());
        EXPECT_EQ(2u, Recorder().Count(kDestroy));  // both used clones go
    }

    TEST_F(AvatarBuildTest, PartsAndMaterialsThatCannotBeAdded)
    {
        QueueBaseClone();
        Ref<SkinnedAvatarBuilder> builder = New<SkinnedAvatarBuilder>(Engine().CreateGameObject("base prefab"));
        EXPECT_FALSE(builder->AddPart(nullptr));
        // A part without a skinned mesh renderer: false, and its clone does not stay.
        Recorder().QueueObjectResult(kClone, Engine().CreateGameObject("plain clone").GetObject());
        // Only a clone is queued, with no mesh and no bones, because without a renderer there is
        // nothing to read them from.
        EXPECT_FALSE(builder->AddPart(Engine().CreateGameObject("plain")));
        EXPECT_EQ(1u, Recorder().Count(kDestroy));
        EXPECT_EQ(0, builder->get_CombineCount());

        EXPECT_FALSE(builder->AddMaterial(nullptr));
        EXPECT_TRUE(builder->AddMaterial(NewMaterial()));
        // Only a null argument is refused. An object of another type is accepted, and the list
        // grows by an entry that is null.
        EXPECT_TRUE(builder->AddMaterial(Engine().CreateGameObject("not a material")));  // a null entry
        ASSERT_EQ(2, builder->get_MaterialList()->get_Count());
        EXPECT_NE(nullptr, builder->get_MaterialList()->get_Item(0).Get());
        EXPECT_EQ(nullptr, builder->get_MaterialList()->get_Item(1).Get());

        // Both halves are needed. With either one missing nothing is added, not even the half that
        // was given.
        EXPECT_FALSE(builder->AddPartWithMaterial(Engine().CreateGameObject("body"), nullptr));
        EXPECT_FALSE(builder->AddPartWithMaterial(nullptr, NewMaterial()));
        QueuePart({ "hips" });
        EXPECT_TRUE(builder->AddPartWithMaterial(Engine().CreateGameObject("body"), NewMaterial()));
        EXPECT_EQ(1, builder->get_CombineCount());
        // The two entries from the AddMaterial calls plus the one from the pair that succeeded.
        // The material passed with a null part would have made it four.
        EXPECT_EQ(3, builder->get_MaterialList()->get_Count());
    }

    TEST_F(AvatarBuildTest, BuildMergesOneSubMeshPerPartAndEmptiesTheLists)
    {
        Ref<GameObject> base = QueueBaseClone();
        Ref<SkinnedAvatarBuilder> builder = New<SkinnedAvatarBuilder>(Engine().CreateGameObject("base prefab"));
        QueuePart({ "hips" });
        builder->AddPartWithMaterial(Engine().CreateGameObject("body"), NewMaterial());
        QueuePart({ "spine" });
        builder->AddPartWithMaterial(Engine().CreateGameObject("hair"), NewMaterial());
        // Build returns the base clone itself, not a new object. QueueBaseClone gave it only an
        // animator, so the skinned mesh renderer checked next was put there by the builder.
        EXPECT_EQ(base.Get(), builder->Build().Get());
        EXPECT_NE(nullptr, base->GetComponent<MorvaEngine::SkinnedMeshRenderer>().Get());
        // Sub-meshes kept apart, transforms not applied.
        EXPECT_EQ("<Mesh>, <CombineInstance[]>, false, false, false", Recorder().Last(kCombine)->args);
        EXPECT_EQ(1u, Recorder().Count(kSetMaterials));
        EXPECT_EQ(1u, Recorder().Count(kSetBones));
        // Emptying the lists is what lets one builder be used again. If the first bones stayed,
        // the "legs" part below would bring the count to three instead of one.
        EXPECT_EQ(0, builder->get_CombineCount());
        EXPECT_EQ(0, builder->get_BoneList()->get_Count());
        EXPECT_EQ(0, builder->get_MaterialList()->get_Count());
        // The same root takes another set of parts.
        QueuePart({ "hips" });
        EXPECT_TRUE(builder->AddPart(Engine().CreateGameObject("legs")));
        EXPECT_EQ(1, builder->get_BoneList()->get_Count());
        EXPECT_EQ(base.Get(), builder->Build().Get());
    }

    TEST_F(AvatarBuildTest, TurnsAreHalfTheStepAndUndoEachOther)
    {
        QueueBaseClone();
        Ref<SkinnedAvatarBuilder> builder = New<SkinnedAvatarBuilder>(Engine().CreateGameObject("base prefab"));
        Ref<GameObject> figure = Engine().CreateGameObject("figure");
        // The figure starts tilted by 30 degrees about x, so a turn that replaced the rotation
        // instead of combining with it would lose the x part and fail.
        const MorvaEngine::Quaternion start = MorvaEngine::Quaternion::AngleAxis(30.0f, MorvaEngine::Vector3(1.0f, 0.0f, 0.0f));
        figure->get_transform()->set_localRotation(start);
        builder->TurnLeft(figure);
        // Read this before the expected rotation is computed below: that computation calls
        // AngleAxis with -8.5 as well and could otherwise be the call seen here.
        EXPECT_EQ("-8.5, &, &", Recorder().Last(kAngleAxis)->args);
        const MorvaEngine::Quaternion left = figure->get_transform()->get_localRotation();
        const MorvaEngine::Quaternion expected = MorvaEngine::Quaternion::AngleAxis(-8.5f, MorvaEngine::Vector3(0.0f, 1.0f, 0.0f)) * start;
        EXPECT_NEAR(expected.x, left.x, 1e-6f);
        EXPECT_NEAR(expected.y, left.y, 1e-6f);
        EXPECT_NEAR(expected.w, left.w, 1e-6f);
        builder->TurnRight(figure);
        EXPECT_EQ("8.5, &, &", Recorder().Last(kAngleAxis)->args);
        const MorvaEngine::Quaternion back = figure->get_transform()->get_localRotation();
        // Turns of -8.5 and 8.5 degrees about the same axis cancel out. The tolerance covers the
        // rounding of two float multiplications.
        EXPECT_NEAR(start.x, back.x, 1e-6f);
        EXPECT_NEAR(start.y, back.y, 1e-6f);
        EXPECT_NEAR(start.z, back.z, 1e-6f);
        EXPECT_NEAR(start.w, back.w, 1e-6f);
    }

    // [SECTION] The assembly

    class AvatarAssemblyTest : public AvatarBuildTest
    {
    protected:
        // The three ids are for body, hair and legs, in that order. The scale differs on each axis
        // so that mixed-up axes would show, and layer 9 differs from the 0 that the finish test
        // finds on a child.
        Ref<game::AvatarRequest> Request(int32_t baseKind, int32_t part1, int32_t part2, int32_t part3)
        {
            Ref<game::AvatarRequest> request = New<game::AvatarRequest>();
            request->baseKind = baseKind;
            request->partId1 = part1;
            request->partId2 = part2;
            request->partId3 = part3;
            request->name = QUORAX_STR("player avatar");
            request->parent = Engine().CreateGameObject("stage")->get_transform();
            request->scaleX = 2.0f;
            request->scaleY = 3.0f;
            request->scaleZ = 4.0f;
            request->layer = 9;
            return request;
        }
        // Serves the base model, its controller and these part assets, and queues the clones
        // of the base, of that many parts (one per served pair unless told) and of the
        // controller prefab.
        Ref<GameObject> ServeAll(int32_t kind, std::vector<std::string> assets, int32_t parts = -1)
        {
            Serve("avatar_base_" + std::to_string(kind));
            Serve("avatar_controller_" + std::to_string(kind));
            for (const std::string& a : assets)
                Serve(a);
            // The clones are queued in the order the assembly makes them: the base, then each part
            // that loads, then the controller prefab.
            Ref<GameObject> base = QueueBaseClone();
            // Names come in pairs of mesh and material, so six names queue three parts and an
            // empty list queues none. Pass the number when the names do not pair up: { "body_1",
            // "body_1_mat", "legs_2" } serves two parts, but 3 / 2 would queue only one.
            for (int32_t part = 0; part < (parts >= 0 ? parts : (int32_t)assets.size() / 2); ++part)
                QueuePart({ "hips" });
            QueueControllerClone();
            return base;
        }
        void Run(Ref<game::AvatarRequest> request)
        {
            game::BaseFun::StartCoroutine(GameUtil::AssembleAvatar(request));
            // The assembly is a coroutine and moves on only as frames pass. Five frames are enough
            // for it to end here, which tests confirm by checking that no coroutine is running.
            for (int32_t frame = 0; frame < 5; ++frame)
                CoroutineDriver::Frame(0.02f);
        }
    };

    TEST_F(AvatarAssemblyTest, KindZeroLoadsTheBaseThenEachPartsMeshAndMaterial)
    {
        Ref<game::AvatarRequest> request = Request(0, -1, 1, 6);
        Ref<GameObject> base = ServeAll(0, { "body_8", "body_8_mat", "hair_a", "hair_a_1", "legs_6", "legs_6" });
        Run(request);
        // Each part's mesh is followed by its material, and the controller comes last. "legs_6" is
        // asked for twice because slot 3 uses one name for both.
        const std::vector<std::string> expected = { "avatar_base_0", "body_8", "body_8_mat", "hair_a", "hair_a_1", "legs_6", "legs_6",
                                                    "avatar_controller_0" };
        EXPECT_EQ(expected, s_Asked);
        EXPECT_TRUE(s_Errors.empty());
        EXPECT_EQ(base.Get(), request->avatar.Get());
        EXPECT_EQ(1u, Recorder().Count(kCombine));
        EXPECT_EQ(0, CoroutineDriver::Running());
    }

    TEST_F(AvatarAssemblyTest, KindsAboveOneCountAsZeroAndKindOneTakesPartEightAsNine)
    {
        // The request says kind 2 but the assets are served for kind 0. The clamp must happen
        // before names are made, giving "avatar_base_0" and the slot 1 name "body_3" rather than
        // "body_b3".
        Ref<game::AvatarRequest> kindTwo = Request(2, 3, 1, 1);
        ServeAll(0, {});
        Run(kindTwo);
        ASSERT_GE(s_Asked.size(), 2u);
        EXPECT_EQ("avatar_base_0", s_Asked[0]);
        EXPECT_EQ("body_3", s_Asked[1]);

        // The list grows across runs within a test. Without clearing it, index 0 would still be
        // the first run's base model.
        s_Asked.clear();
        Ref<game::AvatarRequest> kindOne = Request(1, 8, 4, 1);
        ServeAll(1, {});
        Run(kindOne);
        ASSERT_GE(s_Asked.size(), 7u);
        const std::vector<std::string> expected = { "avatar_base_1", "body_b9", "body_b9_mat", "hair_d", "hair_d_4", "legs_b1", "legs_b1" };
        // Kind 1 takes its parts from slots 11, 12 and 13. Only the first seven names are
        // compared: the base and three pairs. No part is served, yet all the names are asked for,
        // so a failed part does not stop the ones after it.
        EXPECT_EQ(expected, std::vector<std::string>(s_Asked.begin(), s_Asked.begin() + 7));
    }

    TEST_F(AvatarAssemblyTest, AMissingPartIsLoggedTwiceAndSkipped)
    {
        // Slot 2 knows no id 9: both names stay empty, so both loads fail.
        Ref<game::AvatarRequest> request = Request(0, 1, 9, 2);
        ServeAll(0, { "body_1", "body_1_mat", "legs_2" }, 2);
        Run(request);
        // Both errors belong to the hair, one for the mesh and one for the material. Ids 1 and 2
        // of the body and the legs load without any.
        ASSERT_EQ(2u, s_Errors.size());
        EXPECT_EQ("GameUtil: no avatar part ", s_Errors[0]);
        EXPECT_EQ("GameUtil: no avatar material ", s_Errors[1]);
        EXPECT_NE(nullptr, request->avatar.Get());
        // The shared mesh is read once for each part added, so a count of 2 shows that the legs
        // were still added after the hair failed.
        EXPECT_EQ(2u, Recorder().Count(kSharedMesh));  // the parts that loaded
    }

    TEST_F(AvatarAssemblyTest, AMissingBaseModelEndsSilently)
    {
        GameLogCapture log;
        Ref<game::AvatarRequest> request = Request(0, 1, 1, 1);
        // Nothing is served, so the first load gives null and the coroutine ends there. No part
        // name is asked for, and neither the error sink nor the game log gets a message.
        Run(request);
        EXPECT_EQ(std::vector<std::string>{ "avatar_base_0" }, s_Asked);
        EXPECT_EQ(nullptr, request->avatar.Get());
        EXPECT_TRUE(s_Errors.empty());
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(0, CoroutineDriver::Running());
    }

    TEST_F(AvatarAssemblyTest, ASecondAssemblyDestroysTheFirstAvatarBeforeLoading)
    {
        GameLogCapture log;
        Ref<game::AvatarRequest> request = Request(0, 1, 1, 1);
        ServeAll(0, {});
        Run(request);
        Ref<GameObject> first = request->avatar;
        ASSERT_NE(nullptr, first.Get());
        // The first run may already have destroyed clones of its own, so the check is on the
        // difference from this count and not on the total.
        const size_t destroyedBefore = Recorder().Count(kDestroy);
        // Static because the hook cannot capture. It writes what it sees here, and the checks read
        // it after the run.
        static size_t s_DestroyedAtLoad;
        static bool s_ClearedAtLoad;
        static Ref<game::AvatarRequest> s_Request;
        s_Request = request;
        // Set only after the first run, so what it records belongs to the second base load.
        s_OnBaseLoad = [] {
            s_DestroyedAtLoad = Recorder().Count(kDestroy);
            s_ClearedAtLoad = s_Request->avatar.Get() == nullptr;
        };
        // The first run used up its queued clones, so the second needs its own set.
        Ref<GameObject> second = ServeAll(0, {});
        Run(request);
        // Drops the static's hold on the request. The hook reads through s_Request, so no base
        // model may be loaded after this while the hook is set.
        s_Request = nullptr;
        // Exactly one more object was destroyed by the time the new base was asked for. Destroying
        // the old avatar only after the load would leave the count unchanged here.
        EXPECT_EQ(destroyedBefore + 1, s_DestroyedAtLoad);
        EXPECT_TRUE(s_ClearedAtLoad);
        EXPECT_TRUE(log.Contains("GameUtil: the previous avatar is destroyed"));
        EXPECT_EQ(second.Get(), request->avatar.Get());
    }

    TEST_F(AvatarAssemblyTest, TheFinishNamesAnimatesAndPlacesTheAvatar)
    {
        Ref<game::AvatarRequest> request = Request(0, 1, 1, 1);
        Ref<GameObject> base = ServeAll(0, {});
        // Moved away from the origin first, so that the zeros checked below come from the finish
        // and are not simply the starting values.
        base->get_transform()->set_localPosition(MorvaEngine::Vector3(5.0f, 6.0f, 7.0f));
        Run(request);
        EXPECT_EQ("<GameObject>, \"player avatar\"", Recorder().Last(kSetName)->args);
        EXPECT_EQ(request->parent.Get(), base->get_transform()->get_parent().Get());
        const MorvaEngine::Vector3 scale = base->get_transform()->get_localScale();
        EXPECT_EQ(2.0f, scale.x);
        EXPECT_EQ(3.0f, scale.y);
        EXPECT_EQ(4.0f, scale.z);
        const MorvaEngine::Vector3 position = base->get_transform()->get_localPosition();
        EXPECT_EQ(0.0f, position.x);
        EXPECT_EQ(0.0f, position.z);
        EXPECT_EQ(9, base->get_layer());
        // Child 0 is "hips", the first one QueueBaseClone creates. It keeps layer 0 while the root
        // goes to 9.
        EXPECT_EQ(0, base->get_transform()->GetChild(0)->get_gameObject()->get_layer());  // the root object only
        ASSERT_NE(nullptr, request->animator.Get());
        EXPECT_EQ(base->GetComponent<MorvaEngine::Animator>().Get(), request->animator.Get());
        EXPECT_EQ("<Animator>, false", Recorder().Last(kRootMotion)->args);
        // The controller prefab's controller and avatar definition reach the avatar's animator.
        EXPECT_EQ("<Animator>, <RuntimeAnimatorController>", Recorder().Last(kSetController)->args);
        EXPECT_EQ(1u, Recorder().Count(kSetAvatar));
    }

    TEST_F(AvatarAssemblyTest, AnAvatarWithoutAnimatorIsLoggedThenFails)
    {
        GameLogCapture log;
        Ref<game::AvatarRequest> request = Request(0, 1, 1, 1);
        // The avatar is put in by hand and FinishAvatar is called directly, because the clones
        // from QueueBaseClone all have an animator.
        request->avatar = Engine().CreateGameObject("bare");
        // A missing animator does not end the finish at once: it is logged, the controller step
        // logs it again, and only then does use of the null animator raise. The parent is still
        // null afterwards, so the raise comes before the avatar is placed.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { GameUtil::FinishAvatar(request); }));
        EXPECT_TRUE(log.Contains("GameUtil: the avatar has no animator"));
        EXPECT_TRUE(log.Contains("GameUtil: no animator for the controller"));
        EXPECT_EQ(nullptr, request->avatar->get_transform()->get_parent().Get());  // not placed
    }

    TEST_F(AvatarAssemblyTest, AControllerLoadThatFindsNothingIsLogged)
    {
        GameLogCapture log;
        Ref<GameObject> target = Engine().CreateGameObject("target");
        Ref<MorvaEngine::Animator> animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(target, ClassOf<MorvaEngine::Animator>()));
        // The controller step runs here without an assembly around it. The animator is there and
        // only the prefab is missing, so the message can only be about the load. The number 1
        // becomes the end of the asset name.
        game::BaseFun::StartCoroutine(GameUtil::LoadAnimatorController(animator, 1));
        CoroutineDriver::Frame(0.02f);
        EXPECT_EQ(std::vector<std::string>{ "avatar_controller_1" }, s_Asked);
        EXPECT_TRUE(log.Contains("GameUtil: no animator controller prefab"));
        // With no prefab there is nothing to copy, and the animator's controller is not even set
        // to null.
        EXPECT_EQ(0u, Recorder().Count(kSetController));
    }
}

}  // namespace avatar_assembly_tests
