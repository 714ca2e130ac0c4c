#include "Game/Requests/AvatarStage.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/SkinnedAvatarBuilder.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Material.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Vector3;

    namespace
    {
        Ref<MorvaEngine::Object> LoadAsset(const Ref<System::String>& name) { return AssetLoader::Load(name, nullptr, 3, false); }

        constexpr const char* kParts[3][2] = {
            { "stage_body", "stage_body_mat" },
            { "stage_hair", "stage_hair_mat" },
            { "stage_legs", "stage_legs_mat" },
        };
    }

    void AvatarStage::GetPart(int32_t index, StringRef& meshName, StringRef& materialName)
    {
        if (index < 0 || index > 2)
            return;
        meshName = Text(kParts[index][0]);
        materialName = Text(kParts[index][1]);
    }

    void AvatarStage::SetUpFigure(Ref<GameObject> figure, Ref<MorvaEngine::Animator>& animator, Ref<MorvaEngine::Transform> anchor, StringRef name,
                                  Vector3 position, Vector3 rotation)
    {
        if (figure.Get() == nullptr)
            return;
        figure->set_name(name);
        animator = figure->GetComponent<MorvaEngine::Animator>();
        animator->set_runtimeAnimatorController(As<MorvaEngine::RuntimeAnimatorController>(LoadAsset(Text(kControllerName))));
        Ref<MorvaEngine::Transform> transform = figure->get_transform();
        if (anchor.Get() != nullptr)
            transform->SetParent(anchor, true);
        transform->set_localPosition(position);
        transform->set_localRotation(MorvaEngine::Quaternion::Euler(rotation));
        transform->set_localScale(Vector3(kFigureScale, kFigureScale, kFigureScale));
        figure->set_layer(kFigureLayer);
    }

    void AvatarStage::BuildFigure(int32_t i)
    {
        const int32_t slot = (i + 2) % 6 + 1;
        Ref<MorvaEngine::Transform>* const anchors[] = { &anchor1, &anchor2, &anchor3, &anchor4, &anchor5, &anchor6 };
        Ref<SkinnedAvatarBuilder>* const builders[] = { &builder1, &builder2, &builder3, &builder4, &builder5, &builder6 };
        Ref<GameObject>* const figures[] = { &figure1, &figure2, &figure3, &figure4, &figure5, &figure6 };

        Ref<SkinnedAvatarBuilder>& builder = *builders[slot - 1];
        builder = New<SkinnedAvatarBuilder>(LoadAsset(Text(kSkeletonName)));
        for (int32_t part = 0; part < 3; ++part)
        {
            StringRef meshName, materialName;
            GetPart(part, meshName, materialName);
            Ref<MorvaEngine::Object> mesh = LoadAsset(meshName);
            Ref<MorvaEngine::Object> material = LoadAsset(materialName);
            builder->AddPartWithMaterial(mesh, As<MorvaEngine::Material>(material));
        }
        Ref<GameObject>& figure = *figures[i - 1];
        figure = builder->Build();
        Ref<MorvaEngine::Animator>& animator = i <= 4 ? animatorA : (i == 5 ? animatorB : animatorC);
        const char* name = i <= 4 ? kPlayerFigureName : (i == 5 ? kDealerFigureName : kGuestFigureName);
        SetUpFigure(figure, animator, *anchors[slot - 1], Text(name), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    }

    Ref<StageFigureDriver> AvatarStage::AddDriver(Ref<MorvaEngine::Animator> animator)
    {
        Ref<GameObject> target = animator->get_gameObject();
        Ref<StageFigureDriver> driver = target->AddComponent<StageFigureDriver>();
        driver->owner = Ref<AvatarStage>(this);
        MorvaEngine::Debug::Log(System::String::Concat(target->get_name(), Text(kDrivenSuffix)));
        return driver;
    }

    void AvatarStage::Start()
    {
        for (int32_t i : { 2, 3, 1, 4 })
            BuildFigure(i);
        marker = figure4->AddComponent<StageFigureMarker>();
        marker->flag = true;
        figure4->AddComponent<StageFigureLink>()->owner = Ref<AvatarStage>(this);
        for (int32_t i : { 5, 6 })
            BuildFigure(i);
        driverA = AddDriver(animatorA);
        driverB = AddDriver(animatorB);
        driverC = AddDriver(animatorC);
    }
}

QUORAX_REGISTER(game::StageFigureMarker, game::kGameImage)
{
    QUORAX_FIELD(flag);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::StageFigureLink, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::StageFigureDriver, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::AvatarStage, game::kGameImage)
{
    QUORAX_FIELD(driverA);
    QUORAX_FIELD(driverB);
    QUORAX_FIELD(driverC);
    QUORAX_FIELD(anchor1);
    QUORAX_FIELD(anchor2);
    QUORAX_FIELD(anchor3);
    QUORAX_FIELD(anchor4);
    QUORAX_FIELD(anchor5);
    QUORAX_FIELD(anchor6);
    QUORAX_FIELD(figure1);
    QUORAX_FIELD(figure2);
    QUORAX_FIELD(figure3);
    QUORAX_FIELD(figure4);
    QUORAX_FIELD(figure5);
    QUORAX_FIELD(figure6);
    QUORAX_FIELD(builder1);
    QUORAX_FIELD(builder2);
    QUORAX_FIELD(builder3);
    QUORAX_FIELD(builder4);
    QUORAX_FIELD(builder5);
    QUORAX_FIELD(builder6);
    QUORAX_FIELD(animatorA);
    QUORAX_FIELD(animatorB);
    QUORAX_FIELD(animatorC);
    QUORAX_FIELD(marker);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(GetPart);
    QUORAX_METHOD(SetUpFigure);
}
