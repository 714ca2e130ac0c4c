#pragma once
// [SECTION] SocketClient: the one connection to the game server.
//   - One instance, made by the type's initialiser, which also hooks the two main-thread
//     steps to the tick relay (HookTicks; the relay hooks them when it wakes later):
//     DispatchReceived every frame, Tick on the relay's repeated call.
//   - Receiving, on a pool thread: the bytes are cut into frames (binary frames of the
//     codec, or Base64 texts ended by the terminator), each decoded into a header and a
//     body and queued under the receive lock. Nothing else happens there: an error is
//     handed to the main thread (GameRoot.RunOnMainThread) with the socket it came from,
//     and a peer that closed closes the connection as lost.
//   - DispatchReceived (main thread) takes the queue and raises MessageReceived for at
//     most 3 messages a tick; messages that arrive after the connection dropped are
//     dropped too.
//   - Tick (main thread): closes as lost after 30 s without a handled message
//     (LastReceiveTime, stamped by the router), sends the heartbeat after 5 s without a
//     write.
//   - Close may run on either thread; Disconnected always reaches the main thread through
//     the root's action queue.
// Bounds: a binary frame's payload, text without a terminator and an inflated payload are
// capped by WireSettings, and the messages that wait for the main thread by count and bytes
// (kMaxQueuedMessages, kMaxQueuedBytes: a server that sends faster than the client handles);
// past a cap the receive fails as any receive error does: logged, closed as lost.
// Secrets: the salt, the session text, frames and header JSON are never logged.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    class AsyncCallback;
    class IAsyncResult;
    namespace Net::Sockets
    {
        class Socket;
    }
    namespace Collections::Generic
    {
        template<class T> class Queue;
    }
}

namespace game
{
    class MsgHead;
    class PackHead;
    class FrameCodec;
    class TickRelay;

    // A received message: the decoded header and the body text.
    class ReceivedMessage final : public System::Object
    {
        QUORAX_CLASS(ReceivedMessage, "", "ReceivedMessage", System::Object)

    public:
        ReceivedMessage(Ref<MsgHead> header, Ref<System::String> body) : Header(header), Body(body) {}
        Ref<MsgHead> Header;
        Ref<System::String> Body;
        int32_t Connection = 0;  // which connection it came on: an earlier one's is never handed over
        int32_t Bytes = 0;       // its wire text's, as the queue bound counts it
    };

    class SocketClient final : public System::Object
    {
        QUORAX_CLASS(SocketClient, "", "SocketClient", System::Object)
        QUORAX_CCTOR(SocketClient)

    public:
        // The platform's connect-and-sign-in for a server id, lent by the lobby at start-up
        // (RestartSignIn logs and skips while it is unset).
        static inline void (*restartSignIn)(Ref<System::String> serverId) = nullptr;
        using MessageHandler = System::Action<Ref<MsgHead>, Ref<System::String>>;
        using MessageQueue = System::Collections::Generic::Queue<Ref<ReceivedMessage>>;
        using SocketRef = Ref<System::Net::Sockets::Socket>;
        static constexpr int32_t kReceiveBufferSize = 0x100000;
        static constexpr int32_t kMessagesPerTick = 3;
        static constexpr int32_t kMaxQueuedMessages = 10000;
        static constexpr int64_t kMaxQueuedBytes = 16 * 1024 * 1024;
        static constexpr float kReceiveTimeoutSeconds = 30.0f;
        static constexpr float kHeartbeatSeconds = 5.0f;
        // A receive error whose message holds this is worth a fresh sign-in.
        static constexpr const char* kSignInAgainMarker = "Connection reset by peer";

        SocketClient();
        static Ref<SocketClient> get_Instance();
        static Ref<System::String> get_Terminator();
        static void HookTicks();

        bool get_IsConnected();
        void Connect();
        void SendMessage(Ref<PackHead> header, Ref<System::Object> body);
        void SendText(Ref<PackHead> header, Ref<System::String> body);
        void Send(Ref<System::String> frameText);
        bool Close(bool lost);
        bool IsIdle();
        void MarkActivity(Ref<PackHead> header);
        void RunPendingCallback();
        void DispatchReceived();
        void Tick();

        void add_Disconnected(Ref<System::Action<>> handler);
        void remove_Disconnected(Ref<System::Action<>> handler);
        void add_MessageReceived(Ref<MessageHandler> handler);
        void remove_MessageReceived(Ref<MessageHandler> handler);

        // The receive completion (pool thread).
        void OnReceive(Ref<System::IAsyncResult> result);

        bool BinaryFrames;
        Ref<System::Action<>> PendingCallback;
        Event<System::Action<>> Disconnected;
        Event<MessageHandler> MessageReceived;
        bool ReconnectRequested;  // atomic
        Ref<FrameCodec> Codec;
        System::DateTime LastActivity;
        int32_t IdleLimit;
        Ref<MsgHead> Heartbeat;
        bool HeartbeatEnabled;
        bool ConnectionLost;  // atomic

        static inline float LastSendTime;
        static inline float LastReceiveTime;

    private:
        bool CloseSocket(const SocketRef& expected, bool lost);  // expected null: whatever is open
        void RaiseDisconnected();
        void BeginReceive(const SocketRef& socket);
        // Under m_CompletionLock: cut what arrived into messages.
        void ResetReceived();  // a new connection's stream starts empty
        void Received(int32_t count);  // the first count bytes of ReceiveBuffer arrived; raises on a bad frame
        void Append(int32_t count);
        void CutBinaryFrames();
        void CutTextFrames();
        void Enqueue(const Ref<Array<uint8_t>>& wireText, int32_t offset, int32_t length);  // Base64 as bytes
        void PostReceiveError(const SocketRef& socket, Ref<System::String> message);
        void OnReceiveError(SocketRef socket, Ref<System::String> message);  // main thread
        void RestartSignIn(int32_t serverId);

        SocketRef m_Socket;  // atomic
        Ref<Array<uint8_t>> ReceiveBuffer;
        Ref<System::Object> ReceiveLock;
        Ref<MessageQueue> ReceiveQueue;
        Ref<MessageQueue> MainQueue;
        Ref<System::Object> CloseLock;
        // The received bytes not yet cut into frames: [m_StreamCursor, m_StreamCount) of
        // StreamBuffer; moved to the front once per completion.
        Ref<Array<uint8_t>> StreamBuffer;
        int32_t m_StreamCursor;
        int32_t m_StreamCount;
        int32_t m_ScanFrom;  // text mode: where the terminator search goes on
        // Serialises the completions and the reset at connect: a late completion of the last
        // socket never shares the buffers with the next.
        Ref<System::Object> m_CompletionLock;
        // Counts connections; written under m_CompletionLock at connect, so a completion
        // still running for the last socket stamps its messages with the last number.
        int32_t m_Connection = 0;
        // The current connection's messages that wait for the main thread (under ReceiveLock).
        int32_t m_QueuedCount = 0;
        int64_t m_QueuedBytes = 0;
        Ref<System::AsyncCallback> m_ReceiveCallback;
        Ref<TickRelay> m_HookedRelay;

        static inline Ref<SocketClient> s_Instance;

        // The receive fuzz target drives Received with chunks of its own (Tools/Fuzz).
        friend struct SocketClientReceiveSeam;
    };
}
