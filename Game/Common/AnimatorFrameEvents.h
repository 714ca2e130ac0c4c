#pragma once
// [SECTION] AnimatorFrameEvents, FrameRunState and TransformStep: animator progress as game
// callbacks without animation-event assets. After Begin and its real-time delay the start
// state plays on every watched layer; from then on, each frame and layer, a state with an
// event table reports StateEntered once, FrameReached for each listed frame its normalized
// time has passed (once each), and StateLeft once when the table's layer starts a
// transition. An event table is (transition layer, length in frames, frame numbers in
// ascending order...), keyed by the state's full-path hash. ApplyStep sets, moves or turns
// this object or the animator's. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class Hashtable;
    }
}

namespace MorvaEngine
{
    class Animator;
    struct AnimatorStateInfo;
}

namespace game
{
    class FrameRunState final : public System::Object
    {
        QUORAX_CLASS(FrameRunState, "", "FrameRunState", System::Object)

    public:
        static constexpr int32_t kLeft = 100;  // Progress of a state that was left

        FrameRunState() {}
        FrameRunState(int32_t startHash, float delay);

        int32_t StartHash;
        float Delay;
        float StartTime;
        bool Started;
        bool Armed;
        Ref<System::Collections::Hashtable> Progress;
    };

    class TransformStep final : public System::Object
    {
        QUORAX_CLASS(TransformStep, "", "TransformStep", System::Object)

    public:
        enum StepKind : int32_t { kSetPosition = 0, kMoveBy = 1, kSetRotation = 2 };

        TransformStep() {}
        TransformStep(int32_t kind, float x, float y, float z) : TransformStep(kind, true, false, x, y, z) {}
        TransformStep(int32_t kind, bool local, bool onAnimator, float x, float y, float z);

        int32_t Kind;
        MorvaEngine::Vector3 Vector;
        bool Local;
        bool OnAnimator;
    };

    class AnimatorFrameEvents final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AnimatorFrameEvents, "", "AnimatorFrameEvents", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kTransitionLayerEntry = 0;
        static constexpr int32_t kLengthEntry = 1;
        static constexpr int32_t kFirstFrameEntry = 2;

        AnimatorFrameEvents();
        void Begin(int32_t startHash, float delay, MorvaEngine::Vector3 position);
        Ref<Array<int32_t>> GetTable(MorvaEngine::AnimatorStateInfo info);
        void ApplyStep(Ref<TransformStep> step);
        void Update();

        Ref<MorvaEngine::Animator> Animator;
        int32_t LayerCount;
        Ref<System::Action<int32_t>> StateEntered;
        Ref<System::Action<int32_t, int32_t>> FrameReached;
        Ref<System::Action<int32_t>> StateLeft;
        Ref<System::Collections::Hashtable> EventTables;
        Ref<System::Collections::Hashtable> spareTables;
        Ref<FrameRunState> Run;
        Ref<Array<float>> spareA;
        Ref<Array<float>> spareB;

    private:
        void WatchLayer(int32_t layer);
    };
}
