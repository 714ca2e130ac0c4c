#pragma once
// [SECTION] Small shared components the tables and the lobby put on their objects:
//   - DiceDisplay: three dice items. ShowSorted sorts the first items-count values in place
//     (the caller's array changes) and shows each as the sprite of that number from the dice
//     atlas; ShowSame shows one value on items 0 to 2.
//   - ImageSequence: reveals its frame objects one more per step (step × the frame time),
//     0 shown up to all, then back to none.
//   - PositionDrift: a test mover; drifts its target by (0.1, 0, 0) a frame and snaps it back
//     every interval, three times, then stops.
//   - ObjectToggle: shows and hides one object.
//   - EffectPlayer: plays one of three effect states and hides its object once the animator
//     reaches the end state.
//   - ChildRowLayout: activates one child per item and centres rows of 1 to 3 (others log).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Animator;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class UiItem;

    class DiceDisplay final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DiceDisplay, "", "DiceDisplay", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kSameCount = 3;

        DiceDisplay();
        void ShowSorted(Ref<Array<int32_t>> values, int32_t extra);
        void ShowSame(int32_t value, int32_t extra);

        Ref<System::Collections::Generic::List<Ref<UiItem>>> items;
        bool allSame;
        int32_t extraValue;
        Ref<System::String> atlasName;

    private:
        void ShowValue(Ref<UiItem> item, int32_t value);
    };

    class ImageSequence final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ImageSequence, "", "ImageSequence", MorvaEngine::ManagedBehaviour)

    public:
        ImageSequence();
        void Start() { Init(); }
        void Init();
        void Update();

        float step;
        Ref<MorvaEngine::GameObject> mainObject;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>> frameObjects;
        Ref<MorvaEngine::UI::Image> mainImage;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>> frameImages;
        float lastTime;
        int32_t total;
        int32_t shown;
    };

    class PositionDrift final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PositionDrift, "", "PositionDrift", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kLastCycle = 2;

        PositionDrift() { interval = 3.0f; }
        void Start();
        void Update();

        Ref<MorvaEngine::Component> target;
        MorvaEngine::Vector3 keptPosition;
        float interval;
        float lastTime;
        int32_t cycles;
    };

    class ObjectToggle final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ObjectToggle, "", "ObjectToggle", MorvaEngine::ManagedBehaviour)

    public:
        ObjectToggle() {}
        void Show() { heldObject->SetActive(true); }
        void Hide() { heldObject->SetActive(false); }

        Ref<MorvaEngine::GameObject> heldObject;
    };

    class EffectPlayer final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(EffectPlayer, "", "EffectPlayer", MorvaEngine::ManagedBehaviour)

    public:
        EffectPlayer() {}
        void Awake();
        void Play(int32_t index);
        void Update();
        static Ref<System::String> StateName(int32_t index);

        Ref<MorvaEngine::Animator> animator;
        int32_t endStateHash;
    };

    class ChildRowLayout final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChildRowLayout, "", "ChildRowLayout", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kRowY = 15.0f;

        ChildRowLayout() {}
        void Arrange(Ref<System::Collections::Generic::List<int32_t>> items);

        Ref<Array<Ref<MorvaEngine::GameObject>>> children;

    private:
        void Place(int32_t child, float x);
    };
}
