#pragma once
// [SECTION] SkinnedAvatarBuilder: a clone of the base model (root) and the parts added to it
// become one skinned mesh renderer on root, one sub-mesh and one material per part.
//   - The constructor clones the base model (a game object, else the invalid-cast error)
//     and collects every active transform under the clone, itself included, once.
//   - AddPart clones the part and takes its first skinned mesh renderer (the object or a
//     child): its shared mesh joins the merge and each of its bones that has a namesake
//     among root's transforms (ordinal names) adds that transform. The used clone goes at
//     the end of the frame; a clone without a renderer goes too and adds nothing.
//   - Build adds the renderer, merges without applying transforms and empties the lists, so
//     another set of parts can follow on the same root. Without a renderer: logged, null.
//   - TurnLeft and TurnRight turn an object by half of turnStep degrees about the up axis.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Rendering/Mesh.h"

namespace MorvaEngine
{
    class GameObject;
    class Material;
    class Object;
    class Transform;
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    class SkinnedAvatarBuilder final : public System::Object
    {
        QUORAX_CLASS(SkinnedAvatarBuilder, "", "SkinnedAvatarBuilder", System::Object)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;
        static constexpr const char* kNoRendererText = "SkinnedAvatarBuilder: no skinned mesh renderer could be added";

        explicit SkinnedAvatarBuilder(Ref<MorvaEngine::Object> baseModel);

        bool AddPart(Ref<MorvaEngine::Object> part);
        bool AddMaterial(Ref<MorvaEngine::Object> material);
        bool AddPartWithMaterial(Ref<MorvaEngine::Object> part, Ref<MorvaEngine::Material> material);
        void TurnLeft(Ref<MorvaEngine::GameObject>& target);
        void TurnRight(Ref<MorvaEngine::GameObject>& target);
        Ref<MorvaEngine::GameObject> Build();

        Ref<MorvaEngine::GameObject> get_Root() { return root; }
        Ref<ListOf<Ref<MorvaEngine::Transform>>> get_BoneList() { return boneList; }
        Ref<ListOf<Ref<MorvaEngine::Material>>> get_MaterialList() { return materialList; }
        int32_t get_CombineCount();

    private:
        void Turn(Ref<MorvaEngine::GameObject>& target, float degrees);

        Ref<ListOf<MorvaEngine::CombineInstance>> combineList;
        Ref<ListOf<Ref<MorvaEngine::Transform>>> boneList;
        Ref<ListOf<Ref<MorvaEngine::Material>>> materialList;
        Ref<MorvaEngine::GameObject> root;
        Ref<Array<Ref<MorvaEngine::Transform>>> rootTransforms;
        int32_t turnStep;
    };
}
