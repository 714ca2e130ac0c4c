// The skinned part combiner on the fake engine: clones, shared meshes, bones and the packer's
// rectangles are answered as the test scripts them; the mesh copies keep their UV channel.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/baseFun/SkinnedPartCombiner.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace skinned_part_combiner_tests
{

using namespace game_test;
using game::SkinnedPartCombiner;
using MorvaEngine::Vector2;

namespace
{
    using fake_engine::Recorder;
    using UVList = System::Collections::Generic::List<Vector2>;
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kSharedMesh = "MorvaEngine.SkinnedMeshRenderer::get_sharedMesh()";
    constexpr const char* kBones = "MorvaEngine.SkinnedMeshRenderer::get_bones()";
    constexpr const char* kSetBones = "MorvaEngine.SkinnedMeshRenderer::set_bones(MorvaEngine.Transform[])";
    constexpr const char* kPack = "MorvaEngine.Texture2D::PackTextures(MorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)";
    constexpr const char* kCombine = "MorvaEngine.Mesh::CombineMeshes(MorvaEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)";

    std::vector<Vector2> UVsOf(Ref<MorvaEngine::Mesh> mesh)
    {
        Ref<UVList> list = New<UVList>();
        mesh->GetUVs(0, list);
        std::vector<Vector2> out;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            out.push_back(list->get_Item(i));
        return out;
    }

    class SkinnedPartCombinerTest : public GameTest
    {
    protected:
        // A skeleton whose clone holds the transforms "hips" and "spine".
        Ref<SkinnedPartCombiner> WithSkeleton(Ref<MorvaEngine::GameObject>& skeleton)
        {
            Ref<SkinnedPartCombiner> combiner = New<SkinnedPartCombiner>();
            skeleton = Engine().CreateGameObject("skeleton");
            Engine().CreateGameObject("hips", skeleton);
            Engine().CreateGameObject("spine", skeleton)->SetActive(false);  // inactive ones count
            Recorder().QueueObjectResult(kClone, skeleton.GetObject());
            EXPECT_EQ(3, combiner->SetSkeleton(Engine().CreateGameObject("skeleton prefab"))->get_Length());
            return combiner;
        }
        // Queues the answers of one AddPart: the part's clone (with a skinned mesh renderer on
        // a child), then its mesh's clone with these UVs; the renderer's bones have these names.
        Ref<MorvaEngine::Mesh> QueuePart(std::vector<Vector2> uvs, std::vector<const char*> boneNames)
        {
            Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("part clone");
            Engine().AddComponent(Engine().CreateGameObject("body", clone), ClassOf<MorvaEngine::SkinnedMeshRenderer>());
            Ref<MorvaEngine::Mesh> copy = New<MorvaEngine::Mesh>();
            Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> vertices = New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
            Ref<UVList> list = New<UVList>();
            for (const Vector2& uv : uvs)
            {
                vertices->Add(MorvaEngine::Vector3(0, 0, 0));
                list->Add(uv);
            }
            copy->SetVertices(vertices);
            copy->SetUVs(0, list);
            Ref<Array<Ref<MorvaEngine::Transform>>> bones = Array<Ref<MorvaEngine::Transform>>::New((int32_t)boneNames.size());
            for (size_t i = 0; i < boneNames.size(); ++i)
                bones->at((int32_t)i) = Engine().CreateGameObject(boneNames[i])->get_transform();
            Recorder().QueueObjectResult(kClone, clone.GetObject());
            Recorder().QueueObjectResult(kSharedMesh, New<MorvaEngine::Mesh>().GetObject());
            Recorder().QueueObjectResult(kClone, copy.GetObject());
            Recorder().QueueObjectResult(kBones, bones.GetObject());
            return copy;
        }
        static void ScriptAtlas(std::vector<MorvaEngine::Rect> rects)
        {
            Ref<Array<MorvaEngine::Rect>> answer = Array<MorvaEngine::Rect>::New((int32_t)rects.size());
            for (size_t i = 0; i < rects.size(); ++i)
                answer->at((int32_t)i) = rects[i];
            Recorder().SetObjectResult(kPack, answer.GetObject());
        }
    };

    TEST_F(SkinnedPartCombinerTest, CoordinatesOutsideTheUnitSquareWrapBeforeRemapping)
    {
        const Vector2 wrapped = SkinnedPartCombiner::WrapCoordinates(Vector2(1.25f, 0.5f));
        EXPECT_EQ(0.25f, wrapped.x);
        EXPECT_EQ(0.5f, wrapped.y);
        const Vector2 edge = SkinnedPartCombiner::WrapCoordinates(Vector2(1.0f, 1.0f));
        EXPECT_EQ(1.0f, edge.x);
        EXPECT_EQ(1.0f, edge.y);
        const Vector2 below = SkinnedPartCombiner::WrapCoordinates(Vector2(0.5f, -0.25f));
        EXPECT_EQ(0.5f, below.x);
        EXPECT_EQ(0.75f, below.y);
        Ref<UVList> uvs = New<UVList>();
        uvs->Add(Vector2(1.25f, 0.5f));
        uvs->Add(Vector2(1.0f, 1.0f));
        SkinnedPartCombiner::RemapCoordinates(uvs, MorvaEngine::Rect(0.5f, 0.25f, 0.5f, 0.25f));
        EXPECT_EQ(0.625f, uvs->get_Item(0).x);
        EXPECT_EQ(0.375f, uvs->get_Item(0).y);
        EXPECT_EQ(1.0f, uvs->get_Item(1).x);
        EXPECT_EQ(0.5f, uvs->get_Item(1).y);
    }

    TEST_F(SkinnedPartCombinerTest, AddTexturePadsWithOneByOneTextures)
    {
        Ref<SkinnedPartCombiner> combiner = New<SkinnedPartCombiner>();
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(16, 8);
        combiner->AddTexture(texture, 3);
        combiner->AddTexture(nullptr, 0);  // absent: a 1 x 1 one
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::Texture2D>>> list = combiner->get_TextureList();
        ASSERT_EQ(5, list->get_Count());
        for (int32_t i : { 0, 1, 2, 4 })
        {
            EXPECT_EQ(1, list->get_Item(i)->get_width()) << i;
            EXPECT_EQ(1, list->get_Item(i)->get_height()) << i;
        }
        EXPECT_EQ(texture.Get(), list->get_Item(3).Get());
    }

    TEST_F(SkinnedPartCombinerTest, PartsLandInTheirAtlasRectanglesAndBonesMapByName)
    {
        Ref<MorvaEngine::GameObject> skeleton;
        Ref<SkinnedPartCombiner> combiner = WithSkeleton(skeleton);
        combiner->AddTexture(New<MorvaEngine::Texture2D>(4, 4), 0);
        combiner->AddTexture(New<MorvaEngine::Texture2D>(4, 4), 1);
        ScriptAtlas({ MorvaEngine::Rect(0, 0, 0.5f, 1), MorvaEngine::Rect(0.5f, 0, 0.5f, 0.5f) });
        Ref<MorvaEngine::Texture2D> atlas = combiner->BuildAtlas(256, 256, MorvaEngine::TextureFormat::RGBA32, false, false);
        EXPECT_EQ(256, atlas->get_width());
        EXPECT_EQ("<Texture2D>, <Texture2D[]>, 0, 2048, false", Recorder().Last(kPack)->args);

        Ref<MorvaEngine::Mesh> first = QueuePart({ Vector2(0, 0), Vector2(1, 1) }, { "hips", "tail" });
        ASSERT_TRUE(combiner->AddPart(Engine().CreateGameObject("prefab"), 0));
        Ref<MorvaEngine::Mesh> second = QueuePart({ Vector2(1.5f, 0.5f) }, { "spine" });
        ASSERT_TRUE(combiner->AddPart(Engine().CreateGameObject("prefab"), 1));
        EXPECT_FALSE(combiner->AddPart(nullptr, 0));

        const std::vector<Vector2> a = UVsOf(first), b = UVsOf(second);
        ASSERT_EQ(2u, a.size());
        EXPECT_EQ(0.0f, a[0].x);
        EXPECT_EQ(0.5f, a[1].x);
        EXPECT_EQ(1.0f, a[1].y);
        ASSERT_EQ(1u, b.size());
        EXPECT_EQ(0.75f, b[0].x);  // 1.5 wrapped to 0.5, into (0.5, 0, 0.5, 0.5)
        EXPECT_EQ(0.25f, b[0].y);

        // "tail" has no namesake in the skeleton.
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::Transform>>> bones = combiner->get_BoneList();
        ASSERT_EQ(2, bones->get_Count());
        EXPECT_EQ("hips", Utf8(bones->get_Item(0)->get_name()));
        EXPECT_EQ("spine", Utf8(bones->get_Item(1)->get_name()));
        EXPECT_EQ(skeleton->get_transform().Get(), bones->get_Item(0)->get_parent().Get());
        EXPECT_EQ(2, combiner->get_CombineCount());
    }

    TEST_F(SkinnedPartCombinerTest, BuildMergesIntoTheSkeletonAndEmptiesTheLists)
    {
        Ref<MorvaEngine::GameObject> skeleton;
        Ref<SkinnedPartCombiner> combiner = WithSkeleton(skeleton);
        combiner->AddTexture(New<MorvaEngine::Texture2D>(4, 4), 0);
        ScriptAtlas({ MorvaEngine::Rect(0, 0, 1, 1) });
        combiner->BuildAtlas(256, 256, MorvaEngine::TextureFormat::RGBA32, false, false);
        QueuePart({ Vector2(0, 0) }, { "hips" });
        combiner->AddPart(Engine().CreateGameObject("prefab"), 0);
        Ref<MorvaEngine::GameObject> built = combiner->Build(nullptr);
        EXPECT_EQ(skeleton.Get(), built.Get());
        EXPECT_NE(nullptr, skeleton->GetComponent<MorvaEngine::SkinnedMeshRenderer>().Get());
        // Merged into one sub-mesh, transforms not applied.
        EXPECT_EQ("<Mesh>, <CombineInstance[]>, true, false, false", Recorder().Last(kCombine)->args);
        EXPECT_EQ(1u, Recorder().Count(kSetBones));
        EXPECT_EQ(0, combiner->get_CombineCount());
        EXPECT_EQ(0, combiner->get_BoneList()->get_Count());
        EXPECT_EQ(0, combiner->get_TextureList()->get_Count());
        // The same combiner takes a second figure on another skeleton.
        Ref<MorvaEngine::GameObject> other = Engine().CreateGameObject("second skeleton");
        Engine().CreateGameObject("hips", other);
        Recorder().QueueObjectResult(kClone, other.GetObject());
        combiner->SetSkeleton(Engine().CreateGameObject("skeleton prefab"));
        QueuePart({ Vector2(0, 0) }, { "hips" });
        combiner->AddPart(Engine().CreateGameObject("prefab"), 0);
        ASSERT_EQ(1, combiner->get_BoneList()->get_Count());
        EXPECT_EQ(other->get_transform().Get(), combiner->get_BoneList()->get_Item(0)->get_parent().Get());
        EXPECT_EQ(other.Get(), combiner->Build(nullptr).Get());
    }

    TEST_F(SkinnedPartCombinerTest, AnAtlasIndexOutsideTheRectanglesRaises)
    {
        Ref<MorvaEngine::GameObject> skeleton;
        Ref<SkinnedPartCombiner> combiner = WithSkeleton(skeleton);
        ScriptAtlas({ MorvaEngine::Rect(0, 0, 1, 1) });
        combiner->BuildAtlas(256, 256, MorvaEngine::TextureFormat::RGBA32, false, false);
        QueuePart({ Vector2(0, 0) }, {});
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { combiner->AddPart(Engine().CreateGameObject("prefab"), 1); }));
    }
}

}  // namespace skinned_part_combiner_tests
