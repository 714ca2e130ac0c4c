/*
 * Builds one skinned figure by gathering parts in lists and merging them in a single step.
 * Textures are packed into an atlas first, because the rectangles from that packing decide where
 * each part's UVs go. Meshes and bones then collect side by side, with bones swapped for the
 * skeleton's own transforms by name. All of this is held in fields between calls, so one instance
 * works on one figure at a time.
 */
#include "Game/Common/baseFun/SkinnedPartCombiner.h"

#include <math.h>

#include "Game/Common/baseFun/BaseFun.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::SkinnedMeshRenderer;
    using MorvaEngine::Texture2D;
    using MorvaEngine::Transform;
    using MorvaEngine::Vector2;

    SkinnedPartCombiner::SkinnedPartCombiner()
    {
        combineList = New<ListOf<MorvaEngine::CombineInstance>>();
        boneList = New<ListOf<Ref<Transform>>>();
        textureList = New<ListOf<Ref<Texture2D>>>();
    }

    Ref<Array<Ref<Transform>>> SkinnedPartCombiner::SetSkeleton(Ref<MorvaEngine::Object> prefab)
    {
        skeleton = As<GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<Array<Ref<MorvaEngine::Component>>> found = skeleton->GetComponentsInChildren(TypeOf<Transform>(), true);
        // The engine hands back an array of components, so each entry is cast into a transform
        // array, the type AddNamesakes matches against.
        skeletonTransforms = Array<Ref<Transform>>::New(found->get_Length());
        for (int32_t i = 0; i < found->get_Length(); ++i)
            skeletonTransforms->at(i) = Cast<Transform>(found->at(i));
        return skeletonTransforms;
    }

    void SkinnedPartCombiner::AddTexture(Ref<MorvaEngine::Texture> texture, int32_t index)
    {
        // With one texture in the list and index 3, two fillers go in and the texture lands at 3.
        // An index below the count replaces nothing: the texture still goes to the end, so indices
        // should be passed in ascending order.
        while (textureList->get_Count() < index)
            textureList->Add(New<Texture2D>(1, 1));
        Ref<Texture2D> plain = As<Texture2D>(texture);
        textureList->Add(MorvaEngine::Object::op_Implicit(plain) ? plain : New<Texture2D>(1, 1));
    }

    Ref<Texture2D> SkinnedPartCombiner::BuildAtlas(int32_t width, int32_t height, MorvaEngine::TextureFormat format, bool mipmaps, bool linear)
    {
        Ref<Texture2D> atlas = New<Texture2D>(width, height, format, mipmaps, linear);
        // The rectangles follow textureList's order, so the index given to AddTexture is the one
        // AddPart needs.
        atlasRects = atlas->PackTextures(textureList->ToArray(), 0, kMostAtlasSize, false);
        return atlas;
    }

    Vector2 SkinnedPartCombiner::WrapCoordinates(Vector2 uv)
    {
        // One coordinate out of range wraps both: (1.25, -0.25) becomes (0.25, 0.75), and (1.0,
        // 1.5) becomes (0.0, 0.5), though 1.0 alone would have stayed.
        if (uv.x > 1.0f || uv.x < 0.0f || uv.y > 1.0f || uv.y < 0.0f)
            return Vector2(uv.x - floorf(uv.x), uv.y - floorf(uv.y));
        return uv;
    }

    void SkinnedPartCombiner::RemapCoordinates(Ref<ListOf<Vector2>> uvs, MorvaEngine::Rect rect)
    {
        for (int32_t i = 0; i < uvs->get_Count(); ++i)
        {
            const Vector2 uv = WrapCoordinates(uvs->get_Item(i));
            // A rectangle at (0.5, 0) of size 0.5 x 0.25 takes the pair (0.5, 1.0) to (0.75,
            // 0.25). The result replaces the pair in place, so vertex order holds; a second pass
            // over the same list would shrink it again.
            uvs->set_Item(i, Vector2(rect.get_x() + uv.x * rect.get_width(), rect.get_y() + uv.y * rect.get_height()));
        }
    }

    bool SkinnedPartCombiner::AddPart(Ref<MorvaEngine::Object> prefab, int32_t atlasIndex)
    {
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return false;
        Ref<GameObject> instance = As<GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<SkinnedMeshRenderer> renderer = instance->GetComponentInChildren<SkinnedMeshRenderer>();
        // The renderer's mesh and bones are still read below, so this relies on the engine
        // removing the instance later, not at once.
        MorvaEngine::Object::Destroy(instance);
        // The UVs are rewritten, so the work is done on a copy; writing to the shared mesh would
        // change it for every other user of the prefab.
        Ref<MorvaEngine::Mesh> mesh = Cast<MorvaEngine::Mesh>(MorvaEngine::Object::Instantiate(renderer->get_sharedMesh()));
        Ref<ListOf<Vector2>> uvs = New<ListOf<Vector2>>();
        mesh->GetUVs(0, uvs);
        RemapCoordinates(uvs, atlasRects->at(atlasIndex));
        mesh->SetUVs(0, uvs);
        MorvaEngine::CombineInstance instanceOfPart{};
        instanceOfPart.set_mesh(mesh);
        instanceOfPart.set_subMeshIndex(0);
        combineList->Add(instanceOfPart);
        // Runs once per mesh added, so boneList follows combineList's part order. A bone used by
        // two parts is listed once for each, with no merging of duplicates.
        AddNamesakes(renderer->get_bones(), skeletonTransforms, boneList);
        return true;
    }

    void SkinnedPartCombiner::AddNamesakes(Ref<Array<Ref<Transform>>> bones, Ref<Array<Ref<Transform>>> candidates,
                                           Ref<ListOf<Ref<Transform>>> into)
    {
        for (int32_t b = 0; bones.Get() != nullptr && b < bones->get_Length(); ++b)
        {
            if (!MorvaEngine::Object::op_Implicit(bones->at(b)))
                continue;
            Ref<System::String> name = bones->at(b)->get_name();
            for (int32_t t = 0; t < candidates->get_Length(); ++t)
            {
                if (System::String::Equals(candidates->at(t)->get_name(), name))
                {
                    into->Add(candidates->at(t));
                    // Without this, two skeleton transforms of one name would both be added and
                    // push every later bone one place along.
                    break;
                }
            }
        }
    }

    Ref<GameObject> SkinnedPartCombiner::Build(Ref<MorvaEngine::Material> material)
    {
        BaseFun::EnsureInitialized();
        Ref<SkinnedMeshRenderer> renderer = skeleton->AddComponent<SkinnedMeshRenderer>();
        Ref<MorvaEngine::Mesh> merged = New<MorvaEngine::Mesh>();
        renderer->set_sharedMesh(merged);
        // The entries carry just a mesh and a sub-mesh index, no matrix, so the last argument has
        // to stay false.
        merged->CombineMeshes(combineList->ToArray(), true, false);
        renderer->set_material(material);
        renderer->set_bones(boneList->ToArray());
        // The mesh and renderer were given arrays made by ToArray, so clearing the lists leaves
        // them intact. The skeleton, its transforms and atlasRects are kept: until SetSkeleton and
        // BuildAtlas run again, AddPart works with the previous figure's.
        combineList->Clear();
        boneList->Clear();
        textureList->Clear();
        return skeleton;
    }

    int32_t SkinnedPartCombiner::get_CombineCount() { return combineList->get_Count(); }
}

QUORAX_REGISTER(game::SkinnedPartCombiner, game::kBaseFunImage)
{
    QUORAX_FIELD(skeleton, QUORAX_PRIVATE);
    QUORAX_FIELD(skeletonTransforms, QUORAX_PRIVATE);
    QUORAX_FIELD(combineList, QUORAX_PRIVATE);
    QUORAX_FIELD(boneList, QUORAX_PRIVATE);
    QUORAX_FIELD(textureList, QUORAX_PRIVATE);
    QUORAX_FIELD(atlasRects, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetSkeleton);
    QUORAX_METHOD(AddTexture);
    QUORAX_METHOD(BuildAtlas);
    QUORAX_METHOD(AddPart);
    QUORAX_METHOD(Build);
    QUORAX_METHOD(AddNamesakes);
    QUORAX_METHOD(WrapCoordinates);
    QUORAX_METHOD(RemapCoordinates);
}
