/*
 * Passes playback notifications on to the events of one player and registers the class with its
 * three delegate types. Control enters at a static callback, which picks the slot from the player
 * it is given and hands that same player to the handlers, so one handler can serve several
 * players. The callbacks keep no state and do no filtering.
 */
#include "Managed/Api/Video/VideoPlayer.h"

namespace MorvaEngine::Video
{
    // The slot is a field of source, so source must exist even when nobody has subscribed.
    void VideoPlayer::InvokePrepareCompletedCallback_Internal(Ref<VideoPlayer> source) { source->prepareCompleted.Invoke(source); }

    void VideoPlayer::InvokeFrameReadyCallback_Internal(Ref<VideoPlayer> source, int64_t frameIdx)
    {
        // The frame index stays 64 bits wide all the way to the handler.
        source->frameReady.Invoke(source, frameIdx);
    }

    void VideoPlayer::InvokeLoopPointReachedCallback_Internal(Ref<VideoPlayer> source) { source->loopPointReached.Invoke(source); }

    void VideoPlayer::InvokeStartedCallback_Internal(Ref<VideoPlayer> source) { source->started.Invoke(source); }

    void VideoPlayer::InvokeFrameDroppedCallback_Internal(Ref<VideoPlayer> source) { source->frameDropped.Invoke(source); }

    void VideoPlayer::InvokeErrorReceivedCallback_Internal(Ref<VideoPlayer> source, Ref<System::String> errorStr)
    {
        // The error text is handed on as received, without a check for null or empty.
        source->errorReceived.Invoke(source, errorStr);
    }

    void VideoPlayer::InvokeSeekCompletedCallback_Internal(Ref<VideoPlayer> source) { source->seekCompleted.Invoke(source); }
}

QUORAX_REGISTER(MorvaEngine::Video::VideoPlayer, MorvaEngine::kImage)
{
    QUORAX_FIELD(prepareCompleted, QUORAX_PRIVATE);
    QUORAX_FIELD(frameReady, QUORAX_PRIVATE);
    QUORAX_FIELD(loopPointReached, QUORAX_PRIVATE);
    QUORAX_FIELD(started, QUORAX_PRIVATE);
    QUORAX_FIELD(frameDropped, QUORAX_PRIVATE);
    QUORAX_FIELD(errorReceived, QUORAX_PRIVATE);
    QUORAX_FIELD(seekCompleted, QUORAX_PRIVATE);
    // The engine looks these callbacks up by name, so renaming one here and in the class would cut
    // off its event.
    QUORAX_METHOD(InvokePrepareCompletedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeFrameReadyCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeLoopPointReachedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeStartedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeFrameDroppedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeErrorReceivedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeSeekCompletedCallback_Internal, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::Video::VideoPlayer::PlayerEventHandler);
    QUORAX_NESTED(MorvaEngine::Video::VideoPlayer::PlayerErrorHandler);
    QUORAX_NESTED(MorvaEngine::Video::VideoPlayer::PlayerFrameHandler);
}

// This type takes only the player and serves five of the seven events; the error and frame
// handlers below each add one argument and serve one event.
QUORAX_REGISTER(MorvaEngine::Video::VideoPlayer::PlayerEventHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}
QUORAX_REGISTER(MorvaEngine::Video::VideoPlayer::PlayerErrorHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}
QUORAX_REGISTER(MorvaEngine::Video::VideoPlayer::PlayerFrameHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}
