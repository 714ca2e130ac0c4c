#pragma once
// [SECTION] Table motion and pick components.
//   AreaFlyerFour / AreaFlyerThree: pick a random point of one of their table areas (A.x..B.x,
//     A.y, A.z..B.z), raised by LevelStep x a random level 1..5, and glide there (exponential
//     approach at Speed; straightened and stopped on the frame after it comes within the
//     arrival distance). A kind outside the pairs keeps the old target but still rises.
//   TweenFlyerA / TweenFlyerB: kinds 1..5 jump to Points[kind - 1] and tween to a random point
//     of area kind; kinds 6..10 tween to Points[kind - 6]; PendingMove asks for a new move.
//   PileDropper: drops a random one of five prefabs where the pointer's ray hits, each drop
//     0.002 higher than the one before.
//   FrameRateMeter: frames over real time, every half second.
//   AnimatorStateReset: on leaving its state, the integer parameter to 0 and the flag to false.
//   SlotNameButton: its object's name picks chip kind 1..6 at the bull table (its view's SelectChip); another
//     name does nothing.
//   SpriteFrameForwarder: SetFrame hands the index to its sprite-frame component, when set.
//   PieceRow: its pieces show the record's values in order, -1 past the record's end (a
//     record of another kind: the cast error).

#include "Game/GameImages.h"
#include "Game/Common/PieceGroup.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Camera;
}

namespace game
{
    class TableViewBase;
    class SpriteFrame;

    class AreaFlyer : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AreaFlyer, "", "AreaFlyer", MorvaEngine::ManagedBehaviour)

    public:
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        void Start();
        void Update();
        void Pick();
        Ref<System::Collections::IEnumerator> Glide();

        // Per pair k (kinds 1..n): AreaA[k - 1] and AreaB[k - 1].
        Transforms AreaA;
        Transforms AreaB;
        float Speed;
        float LevelStep;
        float ArrivalDistance;
        bool Frozen;
        int32_t AreaKind;
        bool RepickRequested;
        MorvaEngine::Vector3 TargetPoint;
        float TargetDistance;
        bool Moving;
        int32_t Level;
        int32_t PairCount;

        AreaFlyer() {}

    protected:
        void Init(int32_t pairs, float speed, float levelStep, float arrival);
    };

    class AreaFlyerFour final : public AreaFlyer
    {
        QUORAX_CLASS(AreaFlyerFour, "", "AreaFlyerFour", AreaFlyer)

    public:
        AreaFlyerFour() { Init(4, 1.0f, 0.004f, 0.05f); }
    };

    class AreaFlyerThree final : public AreaFlyer
    {
        QUORAX_CLASS(AreaFlyerThree, "", "AreaFlyerThree", AreaFlyer)

    public:
        AreaFlyerThree() { Init(3, 10.0f, 0.01f, 0.01f); }
    };

    class TweenFlyer : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TweenFlyer, "", "TweenFlyer", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kAreas = 5;
        void Start();
        void Update();
        void Choose();

        Ref<Array<Ref<MorvaEngine::Transform>>> AreaA;  // kinds 1..5
        Ref<Array<Ref<MorvaEngine::Transform>>> AreaB;
        Ref<Array<Ref<MorvaEngine::Transform>>> Points;
        bool PendingMove;
        float TweenTime;
        int32_t Kind;
        MorvaEngine::Vector3 TargetPoint;

        TweenFlyer();

    private:
        void StartTween();
    };

    class TweenFlyerA final : public TweenFlyer
    {
        QUORAX_CLASS(TweenFlyerA, "", "TweenFlyerA", TweenFlyer)

    public:
        TweenFlyerA() {}
    };

    class TweenFlyerB final : public TweenFlyer
    {
        QUORAX_CLASS(TweenFlyerB, "", "TweenFlyerB", TweenFlyer)

    public:
        TweenFlyerB() {}
    };

    class PileDropper : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PileDropper, "", "PileDropper", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDropRise = 0.002f;
        PileDropper() {}
        void Drop();

        Ref<MorvaEngine::Camera> PickCamera;
        MorvaEngine::Ray LastRay;
        Ref<Array<Ref<MorvaEngine::GameObject>>> Prefabs;
        float PileHeight;
        int32_t DropCount;
    };

    class FrameRateMeter : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FrameRateMeter, "", "FrameRateMeter", MorvaEngine::ManagedBehaviour)

    public:
        FrameRateMeter() { Unused = 0.01f; }
        void Start();
        void Update();

        int32_t Frames;
        float Now;
        float Last;
        float FramesPerSecond;
        float Unused;
    };

    class AnimatorStateReset : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(AnimatorStateReset, "", "AnimatorStateReset", MorvaEngine::StateMachineBehaviour)

    public:
        AnimatorStateReset();
        void OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo info, int32_t layer) override;
        using MorvaEngine::StateMachineBehaviour::OnStateExit;

        int32_t IntId;
        int32_t FlagId;
    };

    class SlotNameButton : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SlotNameButton, "", "SlotNameButton", MorvaEngine::ManagedBehaviour)

    public:
        SlotNameButton() {}
        void OnClick();
        // 1..6 for the six slot names, else 0.
        static int32_t SlotOf(Ref<System::String> name);
        static bool IsSlotName(Ref<MorvaEngine::Component> component);
        // The chip choice of the live table (card game 3's view fills it at start-up, the UI
        // names no game); null: a click is logged and skipped.
        static inline void (*selectChip)(int32_t slot) = nullptr;

        Ref<TableViewBase> Table;  // the scene's table view (card game 3's); only bound, never read
    };

    class SpriteFrameForwarder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SpriteFrameForwarder, "", "SpriteFrameForwarder", MorvaEngine::ManagedBehaviour)

    public:
        SpriteFrameForwarder() {}
        void SetFrame(int32_t index);

        Ref<SpriteFrame> Frames;
    };

    class PieceRow : public PieceGroup
    {
        QUORAX_CLASS(PieceRow, "", "PieceRow", PieceGroup)

    public:
        PieceRow() {}
        void SetPieces(Ref<System::Object> record) override;

        Ref<Array<Ref<PieceView>>> PieceViews;
    };
}
