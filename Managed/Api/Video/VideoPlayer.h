#pragma once
// [SECTION] MorvaEngine.Video.VideoPlayer: the managed side of the engine's video component.
// Its seven events are delegate slots; the engine's video module calls the static
// Invoke...Callback_Internal methods by name, each of which invokes its slot of the given
// player with the same arguments, or does nothing for an empty slot.

#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::Video
{
    class VideoPlayer final : public Behaviour
    {
        QUORAX_CLASS(VideoPlayer, "MorvaEngine.Video", "VideoPlayer", Behaviour)

    public:
        class PlayerEventHandler final : public System::MulticastDelegate,
                                         public quorax::DelegateType<PlayerEventHandler, void(Ref<VideoPlayer>)>
        {
            QUORAX_CLASS(PlayerEventHandler, "MorvaEngine.Video", "PlayerEventHandler", System::MulticastDelegate)
        };
        class PlayerErrorHandler final : public System::MulticastDelegate,
                                         public quorax::DelegateType<PlayerErrorHandler, void(Ref<VideoPlayer>, Ref<System::String>)>
        {
            QUORAX_CLASS(PlayerErrorHandler, "MorvaEngine.Video", "PlayerErrorHandler", System::MulticastDelegate)
        };
        class PlayerFrameHandler final : public System::MulticastDelegate,
                                         public quorax::DelegateType<PlayerFrameHandler, void(Ref<VideoPlayer>, int64_t)>
        {
            QUORAX_CLASS(PlayerFrameHandler, "MorvaEngine.Video", "PlayerFrameHandler", System::MulticastDelegate)
        };

        quorax::Event<PlayerEventHandler> prepareCompleted;
        quorax::Event<PlayerFrameHandler> frameReady;
        quorax::Event<PlayerEventHandler> loopPointReached;
        quorax::Event<PlayerEventHandler> started;
        quorax::Event<PlayerEventHandler> frameDropped;
        quorax::Event<PlayerErrorHandler> errorReceived;
        quorax::Event<PlayerEventHandler> seekCompleted;

        // NullReferenceException for a null source.
        static void InvokePrepareCompletedCallback_Internal(Ref<VideoPlayer> source);
        static void InvokeFrameReadyCallback_Internal(Ref<VideoPlayer> source, int64_t frameIdx);
        static void InvokeLoopPointReachedCallback_Internal(Ref<VideoPlayer> source);
        static void InvokeStartedCallback_Internal(Ref<VideoPlayer> source);
        static void InvokeFrameDroppedCallback_Internal(Ref<VideoPlayer> source);
        static void InvokeErrorReceivedCallback_Internal(Ref<VideoPlayer> source, Ref<System::String> errorStr);
        static void InvokeSeekCompletedCallback_Internal(Ref<VideoPlayer> source);
    };
}
