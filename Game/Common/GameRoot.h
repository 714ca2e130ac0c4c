#pragma once
// [SECTION] GameRoot: the root behaviour kept across scenes. First cut: the main-thread
// action queue and the connection state code.
//   - RunOnMainThread (any thread) queues an action under the root's lock; Update (main
//     thread, once a frame) runs every action queued before it started, oldest first. An
//     action queued meanwhile, or by an action, runs in the next frame. An action that
//     throws ends Update; the ones behind it run first in the next frame.
//   - The state code: 0 nothing to report, 2 the connection was lost (replaces any code),
//     3 the connection ended (only over 0), back to 0 when a delayed action ends. Written
//     from socket threads without a lock.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class GameRoot : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameRoot, "", "GameRoot", MorvaEngine::ManagedBehaviour)

    public:
        using ActionList = System::Collections::Generic::List<Ref<System::Action<>>>;
        static constexpr int32_t kStateNone = 0;
        static constexpr int32_t kStateLost = 2;
        static constexpr int32_t kStateEnded = 3;

        GameRoot();
        static Ref<GameRoot> get_Instance();

        // Engine messages (called by name).
        void Awake();   // the first root becomes the instance
        void Update();  // runs the queued actions

        void RunOnMainThread(Ref<System::Action<>> action);  // ArgumentNullException for null
        void MarkConnectionLost();
        void MarkConnectionEnded();
        void EndDelayedAction();  // the state code back to 0
        int32_t get_ConnectionState();

    private:
        Ref<System::Object> actionLock;
        Ref<ActionList> incomingActions;
        Ref<ActionList> runningActions;
        bool actionsPending;      // read and written with full barriers
        int32_t connectionState;  // atomic
        bool connectionLost;
        static inline Ref<GameRoot> s_Instance;
    };
}
