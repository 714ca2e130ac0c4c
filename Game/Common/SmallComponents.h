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
//   - PrefabRowSpawner: a layout test aid; key A clones its prefab 30 times in a row under
//     its parent, step units apart from (start x, start y).
//   - ScoreRowView: one row of a score list: badge, icon (by index, from the icon atlas;
//     index 0 none), the score with the style of its sign (a plus sign before a positive
//     one), the name and the number.
//   - MarkerComponent: carries no behaviour; scenes put it on objects to tag them.
//   - PlainEvent: an event without arguments, for fields the scene data wires up.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/Api/Math/Vector.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Animator;
    class Behaviour;
    class Sprite;
    namespace UI
    {
        class Image;
        class Text;
    }
}

namespace game
{
    class TextLabel;
    class TextLabelSprites;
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

    class PrefabRowSpawner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PrefabRowSpawner, "", "PrefabRowSpawner", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kRowLength = 30;
        static constexpr int32_t kDefaultStep = 25;
        static constexpr int32_t kSpawnKey = 97;  // the key code of A

        PrefabRowSpawner() {}
        void Reset();
        void Update();
        void SpawnRow();

        Ref<MorvaEngine::GameObject> prefab;
        Ref<MorvaEngine::Transform> parent;
        Ref<MorvaEngine::GameObject> lastClone;
        int32_t startX;
        int32_t startY;
        int32_t step;
    };

    // What a score row shows.
    class ScoreRow final : public System::Object
    {
        QUORAX_CLASS(ScoreRow, "", "ScoreRow", System::Object)

    public:
        ScoreRow() {}
        bool badge;
        uint8_t icon;
        int32_t score;
        Ref<System::String> name;
        int32_t number;
    };

    class ScoreRowView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScoreRowView, "", "ScoreRowView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kPositiveStyle = 0;
        static constexpr int32_t kNegativeStyle = 1;  // scores of 0 and below
        static constexpr int32_t kSpriteKind = 3;

        ScoreRowView() {}
        // styles: the positive and the negative style; without them the score is left as it is.
        void Show(Ref<ScoreRow> row, Ref<Array<Ref<TextLabelSprites>>> styles);
        static Ref<MorvaEngine::Sprite> IconSprite(int32_t index);
        static Ref<System::String> IconName(int32_t index);

        Ref<MorvaEngine::Behaviour> badgeSwitch;
        Ref<MorvaEngine::UI::Image> iconImage;
        Ref<TextLabel> scoreLabel;
        Ref<MorvaEngine::UI::Text> nameText;
        Ref<MorvaEngine::UI::Text> numberText;
    };

    class MarkerComponent final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MarkerComponent, "", "MarkerComponent", MorvaEngine::ManagedBehaviour)

    public:
        MarkerComponent() {}
    };

    class PlainEvent final : public MorvaEngine::Events::MorvaEvent<>
    {
        QUORAX_CLASS(PlainEvent, "", "PlainEvent", MorvaEngine::Events::MorvaEvent<>)

    public:
        PlainEvent() {}
    };
}
