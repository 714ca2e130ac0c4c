#include "Game/Common/Panels/CardEffectViews.h"
#include "Game/Common/GameText.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/Tween.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Vector3;

    namespace card_effect_views
    {
        // The card backs 10000 to 10002 show faces 54 to 56 in both views.
        constexpr int32_t kFirstBack = 10000;
        constexpr int32_t kBackCount = 3;

        bool IsBack(int32_t value) { return value >= kFirstBack && value < kFirstBack + kBackCount; }
        int32_t BackIndex(int32_t value) { return CardIndex::kBackIndex + (value - kFirstBack); }

        void ShowIndex(Ref<System::String> value, Ref<CardMesh> mesh, int32_t (*indexOf)(int32_t))
        {
            mesh->get_gameObject()->SetActive(true);
            mesh->SetCard(indexOf(System::Parse<int32_t>(value)));
        }

        void ShowSprite(Ref<System::String> value, Ref<MorvaEngine::SpriteRenderer> renderer, int32_t (*numberOf)(int32_t))
        {
            renderer->get_gameObject()->SetActive(true);
            Ref<System::String> name = System::String::Concat(Text(CardDropMover::kSpritePrefix), System::ToString(numberOf(System::Parse<int32_t>(value))));
            GameUi::SetRendererSprite(renderer, name, false, Text(CardDropMover::kSpriteAtlas), CardDropMover::kSpriteKind);
        }
    }

    using namespace card_effect_views;

    // [SECTION] CardDropMover
    void CardDropMover::Update()
    {
        if (!pending)
            return;
        const float step = (float)(stackIndex - 1);
        const Vector3 slot = targets->at(targetIndex - 1)->get_position();
        MoveCard(get_gameObject(), Vector3(slot.x + step * kStackStepX, slot.y + step * kStackStepY, slot.z), moveTime, kMoveDelay);
        pending = false;
    }

    void CardDropMover::MoveCard(Ref<MorvaEngine::GameObject> card, Vector3 position, float time, float delay)
    {
        if (!card->get_activeSelf())
            card->SetActive(true);
        Tween::Table table = New<System::Collections::Hashtable>();
        table->set_Item(Text(Tween::kPosition), quorax::Box(position));
        table->set_Item(Text(Tween::kTime), quorax::Box(time));
        table->set_Item(Text(Tween::kDelay), quorax::Box(delay));
        table->set_Item(Text(Tween::kEase), quorax::Box(Tween::EaseKind::ExpoIn));
        table->set_Item(Text(Tween::kLoop), quorax::Box(Tween::LoopKind::None));
        table->set_Item(Text(Tween::kComplete), Text(kArrivedMethod));
        table->set_Item(Text(Tween::kCompleteArgument), card);
        table->set_Item(Text(Tween::kCompleteTarget), get_gameObject());
        Tween::MoveTo(card, table);
    }

    void CardDropMover::OnArrived(Ref<MorvaEngine::GameObject> card)
    {
        card->SetActive(false);
        ShowCard(cardValue, cardMesh);
    }

    void CardDropMover::ShowCard(Ref<System::String> value, Ref<CardMesh> mesh) { ShowIndex(value, mesh, &CardDropMover::CardIndex); }

    void CardDropMover::ShowCardTinted(Ref<System::String> value, Ref<CardMesh> mesh, bool dim)
    {
        const float shade = dim ? kDimShade : 1.0f;
        mesh->SetColor(false, MorvaEngine::Color(shade, shade, shade, 1.0f));
        ShowCard(value, mesh);
    }

    void CardDropMover::ShowCardSprite(Ref<System::String> value, Ref<MorvaEngine::SpriteRenderer> renderer)
    {
        ShowSprite(value, renderer, &CardDropMover::SpriteNumber);
    }

    int32_t CardDropMover::CardIndex(int32_t value)
    {
        if (IsBack(value))
            return BackIndex(value);
        return value == kTenPointFace ? kTenPointIndex : game::CardIndex::FromValueMod54(value);
    }

    // [SECTION] CardFlight
    float CardFlight::DistanceToTarget() { return Vector3::Distance(get_transform()->get_position(), target->get_position()); }

    void CardFlight::Start()
    {
        distance = DistanceToTarget();
        if (distance > kLandingDistance)
        {
            speed = distance / duration;
            flying = false;
        }
    }

    void CardFlight::LateUpdate()
    {
        if (!startRequested)
            return;
        startRequested = false;
        firstFlight = false;
        get_transform()->set_position(start->get_position());
        elapsed = 0.0f;
        distance = DistanceToTarget();
        if (distance > kLandingDistance)
        {
            speed = distance / duration;
            flying = true;
        }
    }

    void CardFlight::Update()
    {
        if (flying)
            FlightStep(duration, kTurnDegrees, speed);
    }

    void CardFlight::FlightStep(float time, float degrees, float stepSpeed)
    {
        const float dt = MorvaEngine::Time::get_deltaTime();
        if (elapsed <= time)
            elapsed += dt;
        Ref<MorvaEngine::Transform> self = get_transform();
        self->Rotate(0.0f, 0.0f, degrees / time * dt, MorvaEngine::Space::Self);
        self->set_position(Vector3::MoveTowards(self->get_position(), target->get_position(), dt * stepSpeed));
        distance = DistanceToTarget();
        if (distance > kLandingDistance)
            return;
        flying = false;
        elapsed = stopValue;
        self->set_position(target->get_position());
        get_gameObject()->SetActive(false);
        self->set_position(start->get_position());
        ShowCard(cardValue, cardMesh);
    }

    void CardFlight::ShowCard(Ref<System::String> value, Ref<CardMesh> mesh) { ShowIndex(value, mesh, &CardFlight::CardIndex); }

    void CardFlight::ShowCardSprite(Ref<System::String> value, Ref<MorvaEngine::SpriteRenderer> renderer)
    {
        ShowSprite(value, renderer, &CardFlight::SpriteNumber);
    }

    int32_t CardFlight::CardIndex(int32_t value) { return IsBack(value) ? BackIndex(value) : game::CardIndex::FromValueMod54(value); }
}

QUORAX_REGISTER(game::CardDropMover, game::kGameImage)
{
    QUORAX_FIELD(targets);
    QUORAX_FIELD(moveTime);
    QUORAX_FIELD(targetIndex);
    QUORAX_FIELD(pending);
    QUORAX_FIELD(stackIndex);
    QUORAX_FIELD(cardValue);
    QUORAX_FIELD(cardMesh);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
    QUORAX_METHOD(MoveCard);
    QUORAX_METHOD(OnArrived);
    QUORAX_METHOD(ShowCard);
    QUORAX_METHOD(ShowCardTinted);
    QUORAX_METHOD(ShowCardSprite);
    QUORAX_METHOD(CardIndex);
    QUORAX_METHOD(SpriteNumber);
}

QUORAX_REGISTER(game::CardFlight, game::kGameImage)
{
    QUORAX_FIELD(elapsed, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(distance, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(speed, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(target);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(stopValue);
    QUORAX_FIELD(startRequested);
    QUORAX_FIELD(flying, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(cardValue);
    QUORAX_FIELD(start);
    QUORAX_FIELD(firstFlight, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(FlightStep);
    QUORAX_METHOD(ShowCard);
    QUORAX_METHOD(ShowCardSprite);
    QUORAX_METHOD(CardIndex);
    QUORAX_METHOD(SpriteNumber);
}
