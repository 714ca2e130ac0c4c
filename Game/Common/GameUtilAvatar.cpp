// GameUtil's avatar helpers: the asset names of the parts, the assembly and its finish.
#include "Game/Common/GameUtil.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/AvatarRequest.h"
#include "Game/Common/SkinnedAvatarBuilder.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        using StringRef = GameUtil::StringRef;

        struct PartNames
        {
            int32_t id;
            const char* mesh;
            const char* material;
        };
        // The parts of slots 2, 3, 12 and 13 by id.
        constexpr PartNames kSlot2[] = {
            { 1, "hair_a", "hair_a_1" }, { 2, "hair_a", "hair_a_2" }, { 3, "hair_b", "hair_b_3" }, { -1, "hair_b", "hair_b_0" },
        };
        constexpr PartNames kSlot3[] = {
            { 1, "legs_1", "legs_1" }, { 2, "legs_2", "legs_2" }, { 3, "legs_3", "legs_3" }, { 4, "legs_4", "legs_4" },
            { 5, "legs_5", "legs_5" }, { 6, "legs_6", "legs_6" }, { -1, "legs_0", "legs_0" },
        };
        constexpr PartNames kSlot12[] = {
            { 1, "hair_c", "hair_c_1" }, { 2, "hair_c", "hair_c_2" }, { 3, "hair_c", "hair_c_3" }, { -1, "hair_c", "hair_c_0" },
            { 4, "hair_d", "hair_d_4" }, { 5, "hair_d", "hair_d_5" }, { 6, "hair_d", "hair_d_6" },
        };
        constexpr PartNames kSlot13[] = {
            { 1, "legs_b1", "legs_b1" }, { 2, "legs_b2", "legs_b2" }, { 3, "legs_b3", "legs_b3" }, { 4, "legs_b4", "legs_b4" },
            { -1, "legs_b0", "legs_b0" },
        };

        // One kind-3 load through the asset loader; the caller waits for done frame by frame.
        Ref<AssetRequest> StartLoad(StringRef name)
        {
            Ref<AssetRequest> request = New<AssetRequest>();
            AssetLoader::LoadAsync(name, request, 3);
            return request;
        }

        template<size_t N>
        void FromTable(const PartNames (&table)[N], int32_t id, StringRef& mesh, StringRef& material)
        {
            for (const PartNames& p : table)
            {
                if (p.id == id)
                {
                    mesh = Text(p.mesh);
                    material = Text(p.material);
                    return;
                }
            }
        }
    }

    void GameUtil::PartAssetNames(int32_t slot, StringRef& mesh, StringRef& material, int32_t id)
    {
        switch (slot)
        {
            case 1:
            {
                const Ref<System::Object> n = Box(id == -1 ? 8 : id);
                mesh = System::String::Format(Text(kBodyMeshFormat), n);
                material = System::String::Format(Text(kBodyMaterialFormat), n);
                break;
            }
            case 11:
            {
                if (id == -1)
                {
                    mesh = Text(kSecondBodyMesh);
                    material = Text(kSecondBodyMaterial);
                    break;
                }
                const Ref<System::Object> n = Box(id == 8 ? 9 : id);
                mesh = System::String::Format(Text(kSecondBodyMeshFormat), n);
                material = System::String::Format(Text(kSecondBodyMaterialFormat), n);
                break;
            }
            case 2: FromTable(kSlot2, id, mesh, material); break;
            case 3: FromTable(kSlot3, id, mesh, material); break;
            case 12: FromTable(kSlot12, id, mesh, material); break;
            case 13: FromTable(kSlot13, id, mesh, material); break;
            default: break;
        }
    }

    Ref<System::Collections::IEnumerator> GameUtil::AssembleAvatar(Ref<AvatarRequest> request)
    {
        using MorvaEngine::Debug;
        if (request.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("GameUtil: no avatar request"));
            co_return;
        }
        if (request->avatar.Get() != nullptr)
        {
            MorvaEngine::Object::Destroy(request->avatar);
            request->avatar = nullptr;
            Debug::Log(QUORAX_STR("GameUtil: the previous avatar is destroyed"));
        }
        request->ClampBaseKind();
        const int32_t partIds[] = { request->partId1, request->partId2, request->partId3 };

        Ref<AssetRequest> baseLoad = StartLoad(System::String::Format(Text(kAvatarBaseFormat), Box(request->baseKind)));
        while (!baseLoad->done)
            co_yield Ref<System::Object>();
        if (!MorvaEngine::Object::op_Implicit(baseLoad->asset))
            co_return;
        Ref<SkinnedAvatarBuilder> builder = New<SkinnedAvatarBuilder>(baseLoad->asset);

        for (int32_t i = 0; i < 3; ++i)
        {
            StringRef meshName = System::String::Empty(), materialName = System::String::Empty();
            PartAssetNames(i + 1 + 10 * request->baseKind, meshName, materialName, partIds[i]);
            Ref<AssetRequest> meshLoad = StartLoad(meshName);
            while (!meshLoad->done)
                co_yield Ref<System::Object>();
            Ref<AssetRequest> materialLoad = StartLoad(materialName);
            while (!materialLoad->done)
                co_yield Ref<System::Object>();
            if (MorvaEngine::Object::op_Implicit(meshLoad->asset))
                builder->AddPart(meshLoad->asset);
            else
                LevelLog::Error(System::String::Concat(QUORAX_STR("GameUtil: no avatar part "), meshName));
            if (MorvaEngine::Object::op_Implicit(materialLoad->asset))
                builder->AddMaterial(materialLoad->asset);
            else
                LevelLog::Error(System::String::Concat(QUORAX_STR("GameUtil: no avatar material "), materialName));
        }

        if (request->avatar.Get() != nullptr)
            MorvaEngine::Object::Destroy(request->avatar);
        request->avatar = builder->Build();
        co_yield Ref<System::Object>();
        FinishAvatar(request);
    }

    void GameUtil::FinishAvatar(Ref<AvatarRequest> request)
    {
        Ref<MorvaEngine::GameObject> avatar = request->avatar;
        avatar->set_name(request->name);
        Ref<MorvaEngine::Animator> animator = avatar->GetComponent<MorvaEngine::Animator>();
        if (!MorvaEngine::Object::op_Implicit(animator))
            MorvaEngine::Debug::LogError(QUORAX_STR("GameUtil: the avatar has no animator"));
        BaseFun::StartCoroutine(LoadAnimatorController(animator, request->baseKind));
        request->animator = animator;
        animator->set_applyRootMotion(false);
        Ref<MorvaEngine::Transform> transform = avatar->get_transform();
        transform->SetParent(request->parent, true);
        transform->set_localScale(MorvaEngine::Vector3(request->scaleX, request->scaleY, request->scaleZ));
        transform->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        avatar->set_layer(request->layer);
    }

    Ref<System::Collections::IEnumerator> GameUtil::LoadAnimatorController(Ref<MorvaEngine::Animator> animator, int32_t kind)
    {
        using MorvaEngine::Debug;
        if (!MorvaEngine::Object::op_Implicit(animator))
        {
            Debug::LogError(QUORAX_STR("GameUtil: no animator for the controller"));
            co_return;
        }
        Ref<AssetRequest> load = StartLoad(System::String::Format(Text(kAnimatorControllerFormat), Box(kind)));
        while (!load->done)
            co_yield Ref<System::Object>();
        if (!MorvaEngine::Object::op_Implicit(load->asset))
        {
            Debug::LogError(QUORAX_STR("GameUtil: no animator controller prefab"));
            co_return;
        }
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(load->asset));
        Ref<MorvaEngine::Animator> source = clone->GetComponent<MorvaEngine::Animator>();
        Ref<MorvaEngine::RuntimeAnimatorController> controller = source->get_runtimeAnimatorController();
        if (!MorvaEngine::Object::op_Implicit(controller))
            Debug::LogError(QUORAX_STR("GameUtil: the controller prefab has no controller"));
        Ref<MorvaEngine::Avatar> definition = source->get_avatar();
        if (MorvaEngine::Object::op_Implicit(animator))
        {
            animator->set_runtimeAnimatorController(controller);
            animator->set_avatar(definition);
        }
        MorvaEngine::Object::Destroy(clone);
    }
}
