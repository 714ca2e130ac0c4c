#pragma once
// [SECTION] Two card views of the card tables, both ending on a card face shown on a card
// mesh from a value text (parsed as an integer: a text that is no number ends the call).
//   - CardDropMover: while pending, tweens its own object to slot targetIndex (1-based) of the
//     targets, offset by the stack index (-0.12 x, +0.01 y a card), then hides the object and
//     shows the face. Its card index keeps the four special faces: 10000 to 10002 are 54 to
//     56, 10010 is 58; any other value is its rank (value mod 54, 0 taken as 54) less one.
//     Sprite numbers are the index plus one.
//   - CardFlight: on a launch request flies from start to target, spinning about its own z
//     axis once per duration, at the speed that covers the distance in duration; within 0.07
//     of the target it lands: switches off, goes back to start and shows the face. A start
//     within 0.07 of the target never flies. Only 10000 to 10002 are special here: 10010
//     takes the rank rule like any other value.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class SpriteRenderer;
}

namespace game
{
    class CardMesh;

    class CardDropMover final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardDropMover, "", "CardDropMover", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultMoveTime = 1.0f;
        static constexpr float kMoveDelay = 0.01f;
        static constexpr float kStackStepX = -0.12f;
        static constexpr float kStackStepY = 0.01f;
        static constexpr int32_t kTenPointFace = 10010;
        static constexpr int32_t kTenPointIndex = 58;
        static constexpr const char* kArrivedMethod = "OnArrived";
        static constexpr const char* kSpriteAtlas = "cards";
        static constexpr const char* kSpritePrefix = "card_";
        static constexpr int32_t kSpriteKind = 3;
        static constexpr float kDimShade = 0.71f;  // grey of a dimmed card; a plain card is white

        CardDropMover() : moveTime(kDefaultMoveTime) {}
        void Update();
        void MoveCard(Ref<MorvaEngine::GameObject> card, MorvaEngine::Vector3 position, float time, float delay);
        void OnArrived(Ref<MorvaEngine::GameObject> card);
        static void ShowCard(Ref<System::String> value, Ref<CardMesh> mesh);
        static void ShowCardTinted(Ref<System::String> value, Ref<CardMesh> mesh, bool dim);
        static void ShowCardSprite(Ref<System::String> value, Ref<MorvaEngine::SpriteRenderer> renderer);
        static int32_t CardIndex(int32_t value);
        static int32_t SpriteNumber(int32_t value) { return CardIndex(value) + 1; }

        Ref<Array<Ref<MorvaEngine::Transform>>> targets;
        float moveTime;
        int32_t targetIndex;
        bool pending;
        int32_t stackIndex;
        Ref<System::String> cardValue;
        Ref<CardMesh> cardMesh;
    };

    class CardFlight final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardFlight, "", "CardFlight", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultDuration = 0.4f;
        static constexpr float kDefaultStopValue = 100.0f;
        static constexpr float kLandingDistance = 0.07f;
        static constexpr float kTurnDegrees = 360.0f;

        CardFlight() : duration(kDefaultDuration), stopValue(kDefaultStopValue), firstFlight(true) {}
        void Start();
        void LateUpdate();  // the launch step
        void Update();
        void FlightStep(float time, float degrees, float stepSpeed);
        static void ShowCard(Ref<System::String> value, Ref<CardMesh> mesh);
        static void ShowCardSprite(Ref<System::String> value, Ref<MorvaEngine::SpriteRenderer> renderer);
        static int32_t CardIndex(int32_t value);
        static int32_t SpriteNumber(int32_t value) { return CardIndex(value) + 1; }

        float elapsed;
        float distance;
        float speed;
        Ref<MorvaEngine::Transform> target;
        float duration;
        float stopValue;
        bool startRequested;
        bool flying;
        Ref<CardMesh> cardMesh;
        Ref<System::String> cardValue;
        Ref<MorvaEngine::Transform> start;
        bool firstFlight;

    private:
        float DistanceToTarget();
    };
}
