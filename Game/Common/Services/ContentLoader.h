#pragma once
// [SECTION] ContentLoader: the statics of the game's content loader that its panels read and
// listen to. The loader raises Stage when a new stage begins, Progress as items load and
// Finished (status text, success) at the end; between them it keeps the current item's path
// and progress (0..1) and the remaining and total item counts. ContentLoadTotals holds the
// overall percentage (0..100). Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ContentLoader final : public System::Object
    {
        QUORAX_CLASS(ContentLoader, "", "ContentLoader", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StageHandler = System::Action<Ref<System::Object>>;
        using FinishHandler = System::Action<Ref<System::String>, bool>;
        using ProgressHandler = System::Action<Ref<System::Object>, float>;

        static inline quorax::Event<StageHandler> Stage;
        static inline quorax::Event<FinishHandler> Finished;
        static inline quorax::Event<ProgressHandler> Progress;

        static inline Ref<System::String> currentPath;
        static inline float currentProgress;
        static inline int32_t remainingCount;
        static inline int32_t totalCount;

        // Forgets the handlers and the state (tests, and a loader started again).
        static void Reset();
    };

    class ContentLoadTotals final : public System::Object
    {
        QUORAX_CLASS(ContentLoadTotals, "", "ContentLoadTotals", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static inline float overallPercent;
    };
}
