#pragma once
// [SECTION] SkinnedPartCombiner: one skeleton and several skinned part prefabs become a single
// skinned mesh with one material. Calling order: SetSkeleton, AddTexture per part, BuildAtlas,
// AddPart per part (with its texture's atlas index), Build.
//   - AddTexture pads the list with 1 x 1 textures up to the index (an absent texture or one
//     that is not a plain 2D texture is a 1 x 1 one too).
//   - AddPart clones the part's mesh and moves its first UV channel into the atlas rectangle:
//     a pair outside [0, 1] wraps to its fractional parts first (1.0 stays 1.0). Part bones
//     map by name onto the skeleton's transforms (inactive ones included); a bone without a
//     namesake, or one that is not there, adds nothing.
//   - Build merges everything into one sub-mesh (transforms not applied), sets the material
//     and the bones and empties the lists, so another figure can follow on another skeleton.
// A skeleton that is no game object, a part without a skinned mesh renderer: the null-reference
// error; an atlas index outside the rectangles: the index error. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Mesh.h"

namespace MorvaEngine
{
    class GameObject;
    class Material;
    class Texture;
    class Texture2D;
    class Transform;
    enum class TextureFormat : int32_t;
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    class SkinnedPartCombiner final : public System::Object
    {
        QUORAX_CLASS(SkinnedPartCombiner, "", "SkinnedPartCombiner", System::Object)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;
        static constexpr int32_t kMostAtlasSize = 2048;

        SkinnedPartCombiner();

        Ref<Array<Ref<MorvaEngine::Transform>>> SetSkeleton(Ref<MorvaEngine::Object> prefab);
        void AddTexture(Ref<MorvaEngine::Texture> texture, int32_t index);
        Ref<MorvaEngine::Texture2D> BuildAtlas(int32_t width, int32_t height, MorvaEngine::TextureFormat format, bool mipmaps, bool linear);
        bool AddPart(Ref<MorvaEngine::Object> prefab, int32_t atlasIndex);
        Ref<MorvaEngine::GameObject> Build(Ref<MorvaEngine::Material> material);

        // Appends, for each bone in order, the first candidate of the same name (ordinal); a
        // bone without a namesake, or one that is not there, adds nothing.
        static void AddNamesakes(Ref<Array<Ref<MorvaEngine::Transform>>> bones, Ref<Array<Ref<MorvaEngine::Transform>>> candidates,
                                 Ref<ListOf<Ref<MorvaEngine::Transform>>> into);
        static MorvaEngine::Vector2 WrapCoordinates(MorvaEngine::Vector2 uv);
        static void RemapCoordinates(Ref<ListOf<MorvaEngine::Vector2>> uvs, MorvaEngine::Rect rect);

        int32_t get_CombineCount();
        Ref<ListOf<Ref<MorvaEngine::Transform>>> get_BoneList() { return boneList; }
        Ref<ListOf<Ref<MorvaEngine::Texture2D>>> get_TextureList() { return textureList; }

    private:
        Ref<MorvaEngine::GameObject> skeleton;
        Ref<Array<Ref<MorvaEngine::Transform>>> skeletonTransforms;
        Ref<ListOf<MorvaEngine::CombineInstance>> combineList;
        Ref<ListOf<Ref<MorvaEngine::Transform>>> boneList;
        Ref<ListOf<Ref<MorvaEngine::Texture2D>>> textureList;
        Ref<Array<MorvaEngine::Rect>> atlasRects;
    };
}
