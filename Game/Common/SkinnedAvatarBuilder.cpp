/*
 * Collects meshes, bones and materials in three lists and turns them into one skinned renderer on
 * a clone of the base model. Parts and materials pair up by position, so the nth material added
 * draws the nth part and both must arrive in the same order. Bones are matched against the
 * transforms captured in the constructor, so a transform put under root later is not found. A
 * successful Build empties the lists but keeps root for the next set.
 */
#include "Game/Common/SkinnedAvatarBuilder.h"

#include "Game/Common/baseFun/SkinnedPartCombiner.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::SkinnedMeshRenderer;
    using MorvaEngine::Transform;

    SkinnedAvatarBuilder::SkinnedAvatarBuilder(Ref<MorvaEngine::Object> baseModel) : turnStep(17)
    {
        combineList = New<ListOf<MorvaEngine::CombineInstance>>();
        boneList = New<ListOf<Ref<Transform>>>();
        materialList = New<ListOf<Ref<MorvaEngine::Material>>>();
        root = Cast<GameObject>(MorvaEngine::Object::Instantiate(baseModel));
        Ref<Array<Ref<MorvaEngine::Component>>> found = root->GetComponentsInChildren(TypeOf<Transform>(), false);
        rootTransforms = Array<Ref<Transform>>::New(found->get_Length());
        for (int32_t i = 0; i < found->get_Length(); ++i)
            rootTransforms->at(i) = Cast<Transform>(found->at(i));
    }

    bool SkinnedAvatarBuilder::AddPart(Ref<MorvaEngine::Object> part)
    {
        if (!MorvaEngine::Object::op_Implicit(part))
            return false;
        Ref<GameObject> clone = Cast<GameObject>(MorvaEngine::Object::Instantiate(part));
        Ref<SkinnedMeshRenderer> renderer = clone->GetComponentInChildren<SkinnedMeshRenderer>();
        // Placed before the renderer check so that both exits discard the clone; destruction waits
        // for the end of the frame, so renderer can still be read below.
        MorvaEngine::Object::Destroy(clone);
        if (!MorvaEngine::Object::op_Implicit(renderer))
            return false;
        MorvaEngine::CombineInstance entry{};
        entry.set_mesh(renderer->get_sharedMesh());
        combineList->Add(entry);
        // Skinning indexes boneList by position, part after part, so bones have to be appended in
        // the order the meshes join combineList.
        SkinnedPartCombiner::AddNamesakes(renderer->get_bones(), rootTransforms, boneList);
        return true;
    }

    bool SkinnedAvatarBuilder::AddMaterial(Ref<MorvaEngine::Object> material)
    {
        if (!MorvaEngine::Object::op_Implicit(material))
            return false;
        materialList->Add(As<MorvaEngine::Material>(material));
        return true;
    }

    bool SkinnedAvatarBuilder::AddPartWithMaterial(Ref<MorvaEngine::Object> part, Ref<MorvaEngine::Material> material)
    {
        // Both are checked before anything is added, and the material follows only a part that
        // succeeded; otherwise meshes and materials would slip out of step.
        if (!MorvaEngine::Object::op_Implicit(part) || !MorvaEngine::Object::op_Implicit(material))
            return false;
        if (!AddPart(part))
            return false;
        materialList->Add(material);
        return true;
    }

    void SkinnedAvatarBuilder::Turn(Ref<GameObject>& target, float degrees)
    {
        Ref<Transform> transform = target->get_transform();
        // The new turn is the left factor, so it applies about the parent's up axis even when the
        // object itself is tilted.
        transform->set_localRotation(MorvaEngine::Quaternion::AngleAxis(degrees, MorvaEngine::Vector3(0.0f, 1.0f, 0.0f)) *
                                     transform->get_localRotation());
    }

    // With turnStep 17 a call turns by 17 / 2 = 8.5 degrees, left negative and right positive, so
    // one of each cancels out.
    void SkinnedAvatarBuilder::TurnLeft(Ref<GameObject>& target) { Turn(target, -(float)turnStep / 2.0f); }
    void SkinnedAvatarBuilder::TurnRight(Ref<GameObject>& target) { Turn(target, (float)turnStep / 2.0f); }

    Ref<GameObject> SkinnedAvatarBuilder::Build()
    {
        Ref<SkinnedMeshRenderer> renderer = root->AddComponent<SkinnedMeshRenderer>();
        if (!MorvaEngine::Object::op_Implicit(renderer))
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kNoRendererText)));
            return nullptr;
        }
        Ref<MorvaEngine::Mesh> merged = New<MorvaEngine::Mesh>();
        renderer->set_sharedMesh(merged);
        // The first false keeps one sub-mesh per entry, which lets materials match by index; the
        // second ignores the entries' transforms, which AddPart does not set.
        merged->CombineMeshes(combineList->ToArray(), false, false);
        renderer->set_materials(materialList->ToArray());
        renderer->set_bones(boneList->ToArray());
        combineList->Clear();
        boneList->Clear();
        materialList->Clear();
        return root;
    }

    int32_t SkinnedAvatarBuilder::get_CombineCount() { return combineList->get_Count(); }
}

QUORAX_REGISTER(game::SkinnedAvatarBuilder, game::kGameImage)
{
    QUORAX_FIELD(combineList, QUORAX_PRIVATE);
    QUORAX_FIELD(boneList, QUORAX_PRIVATE);
    QUORAX_FIELD(materialList, QUORAX_PRIVATE);
    QUORAX_FIELD(root, QUORAX_PRIVATE);
    QUORAX_FIELD(rootTransforms, QUORAX_PRIVATE);
    QUORAX_FIELD(turnStep, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::Object>);
    QUORAX_METHOD(AddPart);
    QUORAX_METHOD(AddMaterial);
    QUORAX_METHOD(AddPartWithMaterial);
    QUORAX_METHOD(TurnLeft);
    QUORAX_METHOD(TurnRight);
    QUORAX_METHOD(Build);
}
