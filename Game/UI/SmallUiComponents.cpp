#include "Game/UI/SmallUiComponents.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        Ref<String> ComponentNumber(int32_t value) { return System::ToString(value); }
    }

    // [SECTION] SeatResultBadge
    void SeatResultBadge::Show(int32_t seat, bool won, int32_t amount)
    {
        Ref<SessionController> session = SessionController::Instance;
        if (session.Get() != nullptr && session->get_IsSeated())
        {
            ScoreText->set_text(ComponentNumber(SessionController::TotalForSeat(seat)));
            NameText->set_text(SessionController::MemberNameAtSeat(seat));
        }
        Icon->get_gameObject()->SetActive(true);
        Icon->set_sprite(won ? WinSprite : LoseSprite);
        AmountText->set_text(String::Concat(Text(won ? deployment::kBadgeWinPrefix : deployment::kBadgeLosePrefix), ComponentNumber(amount)));
    }

    // [SECTION] LazyPanelHost
    void LazyPanelHost::Awake() { Instance = Ref<LazyPanelHost>(this); }

    void LazyPanelHost::EnsurePanel()
    {
        Ref<LazyPanelHost> host = Instance;
        if (!MorvaEngine::Object::op_Implicit(host) || MorvaEngine::Object::op_Implicit(host->PanelComponent))
            return;
        Ref<MorvaEngine::GameObject> prefab =
            As<MorvaEngine::GameObject>(AssetLoader::Load(Text(deployment::kLazyPanelPrefab), String::Empty(), 3, true));
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return;
        Ref<MorvaEngine::GameObject> panel = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> transform = panel->get_transform();
        transform->SetParent(GameRoot::get_Instance()->uiRoot->get_transform(), false);
        transform->set_localPosition(MorvaEngine::Vector3(deployment::kParkedX, 0.0f, 0.0f));
        host->PanelComponent = panel->GetComponent<PanelBase>();
        Ref<MorvaEngine::Transform> part = transform->Find(Text(deployment::kLazyPanelPart));
        if (MorvaEngine::Object::op_Implicit(part))
            host->PanelPart = part->get_gameObject();
    }

    // [SECTION] CloseParentButton, HideSelfAction
    void CloseParentButton::Awake()
    {
        GetComponent<MorvaEngine::UI::Button>()->get_onClick()->AddListener(
            MorvaEngine::Events::MorvaAction<>::Bind<&CloseParentButton::HideParent>(Ref<CloseParentButton>(this)));
    }

    void CloseParentButton::HideParent() { get_transform()->get_parent()->get_gameObject()->SetActive(false); }

    void HideSelfAction::Hide() { get_gameObject()->SetActive(false); }

    // [SECTION] TextureSpriteSet
    TextureSpriteSet::TextureSpriteSet(Ref<System::Object> owner, Ref<Array<Ref<MorvaEngine::Texture2D>>> textures)
    {
        Owner = owner;
        Textures = textures;
        Sprites = Array<Ref<MorvaEngine::Sprite>>::New(textures->get_Length());
    }

    void TextureSpriteSet::SetTexture(Ref<MorvaEngine::Texture2D> texture, int32_t index)
    {
        Textures->at(index) = texture;
        const MorvaEngine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->get_width()), static_cast<float>(texture->get_height()));
        Sprites->at(index) = MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.0f, 0.0f));
    }

    // [SECTION] NamedRecord, NamedRecordList
    Ref<NamedRecord> NamedRecord::Clone()
    {
        Ref<NamedRecord> copy = New<NamedRecord>();
        copy->Id = Id;
        copy->Title = Title;
        copy->Detail = Detail;
        if (Lines.Get() != nullptr)
        {
            copy->Lines = New<System::Collections::Generic::List<Ref<String>>>();
            for (int32_t i = 0; i < Lines->get_Count(); ++i)
                copy->Lines->Add(Lines->get_Item(i));
        }
        return copy;
    }

    Ref<String> NamedRecord::ToString()
    {
        Ref<String> text = String::Concat(Text(deployment::kRecordIdLabel), ComponentNumber(Id));
        text = String::Concat(text, Text(deployment::kRecordTitleLabel), Title);
        text = String::Concat(text, Text(deployment::kRecordDetailLabel), Detail);
        if (Lines.Get() != nullptr)
            for (int32_t i = 0; i < Lines->get_Count(); ++i)
                text = String::Concat(text, Text(deployment::kRecordLineSeparator), Lines->get_Item(i));
        return text;
    }

    Ref<NamedRecord> NamedRecordList::FindById(int32_t id)
    {
        for (int32_t i = 0; i < Entries->get_Count(); ++i)
        {
            Ref<NamedRecord> record = Entries->get_Item(i);
            LevelLog::Info(String::Concat(Text(deployment::kRecordVisitLogA), ComponentNumber(record->Id), Text(deployment::kRecordVisitLogB),
                                          record->Title));
            if (record->Id == id)
                return record;
        }
        return nullptr;
    }

    Ref<NamedRecordList> NamedRecordList::Clone()
    {
        Ref<NamedRecordList> copy = New<NamedRecordList>();
        copy->Entries = New<System::Collections::Generic::List<Ref<NamedRecord>>>();
        for (int32_t i = 0; i < Entries->get_Count(); ++i)
            copy->Entries->Add(Entries->get_Item(i)->Clone());
        return copy;
    }
}

QUORAX_REGISTER(game::SeatResultBadge, game::kGameImage)
{
    QUORAX_FIELD(Icon);
    QUORAX_FIELD(NameText);
    QUORAX_FIELD(AmountText);
    QUORAX_FIELD(ScoreText);
    QUORAX_FIELD(WinSprite);
    QUORAX_FIELD(LoseSprite);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}
QUORAX_REGISTER(game::SizeHolder, game::kGameImage)
{
    QUORAX_FIELD(Size);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::LazyPanelHost, game::kGameImage)
{
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(PanelComponent);
    QUORAX_FIELD(PanelPart);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(EnsurePanel);
}
QUORAX_REGISTER(game::CloseParentButton, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(HideParent, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::HideSelfAction, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Hide);
}
QUORAX_REGISTER(game::TextureSpriteSet, game::kGameImage)
{
    QUORAX_FIELD(Owner);
    QUORAX_FIELD(Textures);
    QUORAX_FIELD(Sprites);
    QUORAX_CONSTRUCTOR(Ref<System::Object>, Ref<Array<Ref<MorvaEngine::Texture2D>>>);
    QUORAX_METHOD(SetTexture);
}
QUORAX_REGISTER(game::NamedRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Id);
    QUORAX_FIELD(Title);
    QUORAX_FIELD(Detail);
    QUORAX_FIELD(Lines);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Clone);
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(game::NamedRecordList, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Entries);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FindById);
    QUORAX_METHOD(Clone);
}
