/*
 * Keeps one TCP connection to the game server and turns its byte stream into messages for
 * main-thread handlers. A pool thread completes each receive, collects the bytes in StreamBuffer,
 * cuts whole frames out of them and queues the decoded messages; DispatchReceived later takes them
 * over and raises MessageReceived. Sending stamps a header, encodes it and writes to the socket
 * directly. m_CompletionLock guards the stream and the change of connection, ReceiveLock the queue
 * and its counters, CloseLock the closing. The socket reference and the connection number tell
 * late work of an old connection from that of the current one.
 */
#include "Game/Session/SocketClient.h"
#include "Game/Common/GameText.h"

#include <string.h>

#include "Game/Common/GameRoot.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/TickRelay.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/Net/Sockets/Socket.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Threading/Interlocked.h"
#include "Platform/ClassLibrary/Threading/WaitHandle.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    using System::Threading::Volatile;
    using System::Net::Sockets::Socket;
    using SocketRef = SocketClient::SocketRef;

    namespace
    {
        constexpr int32_t kStreamBufferStart = 64 * 1024;
        constexpr int32_t kIgnoredActivityCode = 5037;

        Ref<String> MessageOf(const QuoraxExceptionWrapper& w) { return w.Exception()->get_Message(); }

        // Where the terminator's first byte sits in [from, end), or -1.
        int32_t FindTerminator(const uint8_t* bytes, int32_t from, int32_t end)
        {
            // The last index at which a whole terminator still fits. With a two-byte terminator
            // and end 10 this is 8; when fewer bytes than a terminator remain, the loop does not
            // run and the result is -1.
            const int32_t last = end - wire::kTerminatorLength;
            for (int32_t i = from; i <= last; ++i)
            {
                const void* hit = memchr(bytes + i, (unsigned char)wire::kTerminator[0], (size_t)(last - i + 1));
                if (hit == nullptr)
                    return -1;
                // Jumps to the candidate memchr found. If the full comparison fails, the loop's
                // ++i resumes one byte after it, so a repeated first byte is not skipped.
                i = (int32_t)(static_cast<const uint8_t*>(hit) - bytes);
                if (memcmp(bytes + i, wire::kTerminator, (size_t)wire::kTerminatorLength) == 0)
                    return i;
            }
            return -1;
        }
    }

    // [SECTION] The instance
    void SocketClient::StaticConstructor()
    {
        // Assigned before HookTicks, which reads s_Instance and returns without hooking anything
        // when it is null.
        s_Instance = New<SocketClient>();
        HookTicks();
    }

    // Sets the defaults that hold across connections. LastActivity starts at the minimum date, so
    // IsIdle is true until the first MarkActivity that counts. The receive callback is bound once
    // here and reused by every BeginReceive.
    SocketClient::SocketClient()
    {
        BinaryFrames = true;
        ReceiveBuffer = Array<uint8_t>::New(kReceiveBufferSize);
        ReceiveLock = New<System::Object>();
        ReceiveQueue = New<MessageQueue>();
        Codec = New<FrameCodec>(true, Ref<Array<uint8_t>>());
        LastActivity = System::DateTime::MinValue;
        IdleLimit = 30;
        HeartbeatEnabled = true;
        CloseLock = New<System::Object>();
        m_CompletionLock = New<System::Object>();
        m_ReceiveCallback = System::AsyncCallback::Bind<&SocketClient::OnReceive>(Ref<SocketClient>(this));
    }

    Ref<SocketClient> SocketClient::get_Instance()
    {
        TypeInit<SocketClient>();
        return s_Instance;
    }

    Ref<String> SocketClient::get_Terminator() { return QUORAX_STR("\r\n"); }

    // Can be called repeatedly: m_HookedRelay remembers which relay already has the handlers, so
    // the same relay does not get them twice, while a different relay object is hooked again. With
    // two registrations on one relay, each tick would dispatch and check the timeouts twice.
    void SocketClient::HookTicks()
    {
        TypeInit<SocketClient>();
        Ref<SocketClient> client = s_Instance;
        Ref<TickRelay> relay = TickRelay::get_Instance();
        if (client.Get() == nullptr || relay.Get() == nullptr || ReferenceEquals(client->m_HookedRelay, relay))
            return;
        relay->add_TickA(System::Action<>::Bind<&SocketClient::DispatchReceived>(client));
        relay->add_TickB(System::Action<>::Bind<&SocketClient::Tick>(client));
        client->m_HookedRelay = relay;
    }

    void SocketClient::add_Disconnected(Ref<System::Action<>> handler) { Disconnected.Add(handler); }
    void SocketClient::remove_Disconnected(Ref<System::Action<>> handler) { Disconnected.Remove(handler); }
    void SocketClient::add_MessageReceived(Ref<MessageHandler> handler) { MessageReceived.Add(handler); }
    void SocketClient::remove_MessageReceived(Ref<MessageHandler> handler) { MessageReceived.Remove(handler); }

    bool SocketClient::get_IsConnected()
    {
        // Reads the shared reference once into a local, since a close on another thread may clear
        // m_Socket between the null test and the call.
        SocketRef socket = Volatile::Read(m_Socket);
        return socket.Get() != nullptr && socket->get_Connected();
    }

    // [SECTION] Connecting
    void SocketClient::Connect()
    {
        SocketRef current = Volatile::Read(m_Socket);
        if (current.Get() != nullptr && current->get_Connected())
        {
            Debug::Log(QUORAX_STR("Already connected to the game server."));
            return;
        }
        // Passing false keeps ConnectionLost unset, but the Disconnected handlers are still
        // posted.
        if (current.Get() != nullptr)
            CloseSocket(current, false);  // a socket that is no longer connected
        SocketRef socket;
        try
        {
            socket = New<Socket>(System::Net::Sockets::AddressFamily::InterNetwork, System::Net::Sockets::SocketType::Stream,
                                 System::Net::Sockets::ProtocolType::Tcp);
            // The new socket stays local until it is connected, so during the wait other methods
            // see no connection instead of a half-open one.
            socket->Connect(SessionState::get_Instance()->GetServerEndPoint(), WireSettings::get_ConnectTimeoutMilliseconds());
            {
                // Holds off completions while the connection is swapped. A late one of the old
                // socket cannot touch the stream during the reset, and the first one of the new
                // socket waits until m_Socket is published; otherwise OnReceive would take it for
                // a foreign socket and drop it without starting another receive.
                Lock lock(m_CompletionLock);
                ResetReceived();
                {
                    Lock queued(ReceiveLock);
                    // Messages of the previous connection may still sit in the queues, yet the
                    // counters restart at zero. That works because DispatchReceived subtracts only
                    // for messages that carry the current connection number.
                    m_QueuedCount = 0;
                    m_QueuedBytes = 0;
                }
                // The number changes before the new socket can deliver anything, so Enqueue stamps
                // each new message with it and older ones no longer match.
                Volatile::Write(m_Connection, m_Connection + 1);
                Volatile::Write(m_Socket, socket);
                BeginReceive(socket);
            }
            // The receive timeout in Tick counts from this moment, not from a time left over from
            // the previous connection.
            LastReceiveTime = MorvaEngine::Time::get_time();
            SessionState::get_Instance()->pendingMessages->Clear();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Moves on at once, so the next call to Connect asks for another end point. Nothing
            // here retries by itself.
            SessionState::get_Instance()->NextServer();
            Debug::LogError(String::Concat(QUORAX_STR("Could not connect to the game server: "), MessageOf(w)));
            NoticeService::get_Instance()->Show(QUORAX_STR("Could not reach the game server."));
            // The socket is null if creating it failed. It is closed directly and not through
            // CloseSocket, so a failed attempt posts no Disconnected and leaves ConnectionLost as
            // it was.
            if (socket.Get() != nullptr)
                socket->Close();
            // Also covers a failure in BeginReceive, which happens after the socket was already
            // published.
            Volatile::Write(m_Socket, SocketRef());
        }
    }

    // All receives share ReceiveBuffer, so only one may be outstanding. The socket travels as the
    // state object, which lets OnReceive tell whose completion it has.
    void SocketClient::BeginReceive(const SocketRef& socket)
    {
        socket->BeginReceive(ReceiveBuffer, 0, kReceiveBufferSize, System::Net::Sockets::SocketFlags::None, m_ReceiveCallback, socket);
    }

    // [SECTION] Receiving (pool thread)
    void SocketClient::OnReceive(Ref<System::IAsyncResult> result)
    {
        SocketRef socket = Cast<Socket>(result->get_AsyncState());
        Ref<String> error;
        bool peerClosed = false;
        {
            Lock lock(m_CompletionLock);
            // A receive of a connection closed since (every close ends one) is nobody's.
            if (ReferenceEquals(socket, Volatile::Read(m_Socket)))
            {
                try
                {
                    // In the .NET socket model a count of zero means the peer has shut down its
                    // sending side. The outcome is only noted here and acted on after the lock is
                    // released, so CloseLock is not taken inside m_CompletionLock.
                    const int32_t count = socket->EndReceive(result);
                    if (count <= 0)
                    {
                        peerClosed = true;
                    }
                    else
                    {
                        // The bytes must be copied out before the next receive starts, because
                        // that receive writes into the same ReceiveBuffer. Exceptions from
                        // cutting, decoding or queueing land in the catch below too, so a bad
                        // frame ends the connection the same way a socket error does.
                        Received(count);
                        BeginReceive(socket);
                    }
                }
                catch (const QuoraxExceptionWrapper& w)
                {
                    error = MessageOf(w);
                }
            }
        }
        // The lock is free again, so another thread may have closed or replaced the socket.
        // CloseSocket repeats the comparison under CloseLock, which settles the remaining race.
        if (peerClosed && ReferenceEquals(socket, Volatile::Read(m_Socket)))
        {
            Debug::LogWarning(QUORAX_STR("The game server closed the connection."));
            CloseSocket(socket, true);
        }
        if (error.Get() != nullptr)
            PostReceiveError(socket, error);
        // Runs for stale completions as well, since each result brings its own wait handle.
        try
        {
            result->get_AsyncWaitHandle()->Close();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // Closed already.
        }
    }

    // Forgets the bytes but keeps StreamBuffer allocated for the next connection.
    void SocketClient::ResetReceived() { m_StreamCursor = m_StreamCount = m_ScanFrom = 0; }

    void SocketClient::Received(int32_t count)
    {
        Append(count);
        if (BinaryFrames)
            CutBinaryFrames();
        else
            CutTextFrames();
    }

    // Adds the newly received bytes behind the unread ones. Unread data lies between
    // m_StreamCursor and m_StreamCount, and after this call the cursor is 0. Example: cursor 100,
    // count 130 and scan position 129 leave 30 kept bytes and scan position 29; 50 new bytes then
    // bring the count to 80.
    void SocketClient::Append(int32_t count)
    {
        // One compaction per completion: what is left moves to the front.
        int32_t kept = m_StreamCount - m_StreamCursor;
        // The two ranges can overlap, hence memmove and not memcpy.
        if (m_StreamCursor > 0 && kept > 0)
            memmove(StreamBuffer->data(), StreamBuffer->data() + m_StreamCursor, (size_t)kept);
        m_ScanFrom -= m_StreamCursor;
        // In binary mode the scan position is not advanced, so subtracting the cursor takes it
        // below zero.
        if (m_ScanFrom < 0)
            m_ScanFrom = 0;
        m_StreamCursor = 0;
        m_StreamCount = kept;
        // Added in 64 bits so that the sum cannot overflow before it is compared.
        const int64_t needed = (int64_t)kept + count;
        if (StreamBuffer.Get() == nullptr || needed > StreamBuffer->get_Length())
        {
            // Doubling keeps repeated growth rare. With a full length of 65536, 65000 kept and
            // 1000 new bytes need 66000, so the buffer grows to 131072; a need above the doubled
            // size is used as it is.
            int64_t capacity = StreamBuffer.Get() != nullptr ? (int64_t)StreamBuffer->get_Length() * 2 : kStreamBufferStart;
            if (capacity < needed)
                capacity = needed;
            Ref<Array<uint8_t>> grown = Array<uint8_t>::New((int32_t)capacity);
            if (kept > 0)
                memcpy(grown->data(), StreamBuffer->data(), (size_t)kept);
            StreamBuffer = grown;
        }
        memcpy(StreamBuffer->data() + kept, ReceiveBuffer->data(), (size_t)count);
        m_StreamCount = kept + count;
    }

    // Takes frames off the front until TryDecode refuses; whatever is left stays in StreamBuffer
    // for the next completion. One receive can therefore yield no message or several.
    void SocketClient::CutBinaryFrames()
    {
        for (;;)
        {
            Ref<FrameRecord> record;
            int32_t used = 0;
            if (!FrameCodec::TryDecode(StreamBuffer, m_StreamCursor, m_StreamCount - m_StreamCursor, &record, &used))
                return;
            // Advanced before the payload is decoded, so the frame counts as consumed even if
            // decoding or queueing throws.
            m_StreamCursor += used;
            int32_t length = 0;
            Ref<Array<uint8_t>> wireText = Codec->DecodePayloadBytes(record, &length);
            Enqueue(wireText, 0, length);
        }
    }

    void SocketClient::CutTextFrames()
    {
        // Stays valid for the whole loop: Append is what replaces StreamBuffer, and it ran before
        // this.
        const uint8_t* bytes = StreamBuffer->data();
        for (;;)
        {
            const int32_t from = m_ScanFrom > m_StreamCursor ? m_ScanFrom : m_StreamCursor;
            const int32_t at = FindTerminator(bytes, from, m_StreamCount);
            if (at < 0)
            {
                // The limit applies only to unread bytes in which no terminator was found. Without
                // it, a stream that never ends a frame would make StreamBuffer grow on and on.
                if (m_StreamCount - m_StreamCursor > WireSettings::get_MaxTextFrameBytes())
                    Throw(New<System::IO::InvalidDataException>(QUORAX_STR("Too much text arrived without a frame terminator.")));
                // The terminator may begin in the last bytes: search them again next time.
                m_ScanFrom = m_StreamCount - (wire::kTerminatorLength - 1);
                // With a two-byte terminator and everything read, cursor and count both 10, the
                // step back gives 9, which lies inside a finished frame; the clamp returns it to
                // 10.
                if (m_ScanFrom < m_StreamCursor)
                    m_ScanFrom = m_StreamCursor;
                return;
            }
            const int32_t start = m_StreamCursor;
            m_StreamCursor = at + wire::kTerminatorLength;
            m_ScanFrom = m_StreamCursor;
            // The length leaves the terminator out. A frame from 0 with a two-byte terminator at
            // 40 passes 40 bytes on and leaves the cursor at 42.
            Enqueue(StreamBuffer, start, at - start);
        }
    }

    // Decodes one frame's text into a message and queues it, on the pool thread with
    // m_CompletionLock held by OnReceive. The text starts with two hexadecimal lengths, header
    // first, counted in characters of the decoded string. If kLengthDigits were 4, the lengths
    // 001E and 0010 would mean a header of 30 characters at 8 and a body of 16 at 38.
    void SocketClient::Enqueue(const Ref<Array<uint8_t>>& wireText, int32_t offset, int32_t length)
    {
        // The body is the announced number of characters after the header; what follows
        // (the checksum) is not read. The Base64 is read from the bytes as they came, as
        // PackUtil::FromBase64 reads the same text as a string.
        Ref<String> text = System::Text::Encoding::get_UTF8()->GetString(System::detail::FromBase64Ascii(wireText->data() + offset, length));
        const int32_t headerLength = PackUtil::ParseHex(text->Substring(0, wire::kLengthDigits));
        const int32_t bodyLength = PackUtil::ParseHex(text->Substring(wire::kLengthDigits, wire::kLengthDigits));
        const int32_t start = 2 * wire::kLengthDigits;
        Ref<MsgHead> header = PackUtil::ParseJson<MsgHead>(text->Substring(start, headerLength));
        Ref<String> body = text->Substring(start + headerLength, bodyLength);
        Ref<ReceivedMessage> message = New<ReceivedMessage>(header, body);
        // m_Connection changes only under the completion lock held here, so the stamp belongs to
        // the connection the bytes came from.
        message->Connection = m_Connection;
        // The encoded length, not the decoded one. DispatchReceived subtracts the same figure,
        // which keeps m_QueuedBytes balanced.
        message->Bytes = length;
        {
            Lock lock(ReceiveLock);
            // The counters cover ReceiveQueue and MainQueue together, because they drop only when
            // a message is taken for dispatch. Moving messages between the queues therefore frees
            // no room.
            if (m_QueuedCount < kMaxQueuedMessages && m_QueuedBytes + length <= kMaxQueuedBytes)
            {
                ++m_QueuedCount;
                m_QueuedBytes += length;
                ReceiveQueue->Enqueue(message);
                return;
            }
        }
        const Ref<String> counts = String::Concat(String::Concat(QUORAX_STR("more than "), System::ToString(kMaxQueuedMessages),
                                                                 QUORAX_STR(" messages or "), System::ToString(kMaxQueuedBytes)),
                                                  QUORAX_STR(" bytes would wait."));
        // OnReceive catches this and reports it as a receive error, so an overfull queue ends the
        // connection instead of silently losing a message.
        Throw(New<System::IO::InvalidDataException>(
            String::Concat(QUORAX_STR("The game server sends faster than the client handles its messages: "), counts)));
    }

    void SocketClient::PostReceiveError(const SocketRef& socket, Ref<String> message)
    {
        Ref<GameRoot> root = GameRoot::get_Instance();
        if (root.Get() == nullptr)
        {
            // Without the root nothing reaches the main thread: close here (Close may run on
            // any thread) and leave the server choice as it is.
            Debug::LogError(String::Concat(QUORAX_STR("Receive from the game server failed: "), message));
            CloseSocket(socket, true);
            return;
        }
        // The lambda holds its own references, so the client and the failed socket outlive this
        // call until the main thread runs it.
        Ref<SocketClient> self(this);
        SocketRef failed = socket;
        root->RunOnMainThread(System::Action<>::Create([self, failed, message] { self->OnReceiveError(failed, message); }));
    }

    void SocketClient::OnReceiveError(SocketRef socket, Ref<String> message)
    {
        // Time has passed since the error was posted. If the socket was closed or replaced
        // meanwhile, the error must not bring down the present connection or change the server.
        if (!ReferenceEquals(socket, Volatile::Read(m_Socket)))
        {
            Debug::Log(String::Concat(QUORAX_STR("A closed game connection reported: "), message));
            return;
        }
        Ref<SessionState> api = SessionState::get_Instance();
        // The server id is read before NextServer forgets the current server.
        const int32_t serverId = api->GetCurrentServerId();
        // A socket that already reports itself disconnected leaves the server choice alone; only
        // an error on a socket that still counts as connected moves on to the next one.
        if (socket->get_Connected())
            api->NextServer();
        Debug::LogError(String::Concat(QUORAX_STR("Receive from the game server failed: "), message));
        const int32_t scene = api->get_SceneIndex();
        // In scenes 5 and 6 the marker has no effect, and the error is handled as a lost
        // connection like any other.
        if (message->Contains(Text(kSignInAgainMarker)) && scene != 5 && scene != 6)
        {
            // Signing in again needs a connection that somebody reads: close this one and
            // restart once the Disconnected handlers have run.
            Volatile::Write(ReconnectRequested, true);
            CloseSocket(socket, false);
            Ref<SocketClient> self(this);
            GameRoot::get_Instance()->RunOnMainThread(System::Action<>::Create([self, serverId] { self->RestartSignIn(serverId); }));
            return;
        }
        // CloseSocket gives true only to the caller that really closed, so the end is not marked
        // again when another close came first.
        if (CloseSocket(socket, true))
            GameRoot::get_Instance()->MarkConnectionEnded();
    }

    void SocketClient::RestartSignIn(int32_t serverId)
    {
        // Cleared before the early returns, so the request does not stay set when the sign-in
        // cannot restart.
        Volatile::Write(ReconnectRequested, false);
        if (serverId < 0)
        {
            Debug::LogError(QUORAX_STR("Sign-in cannot restart: no game server was chosen."));
            return;
        }
        if (restartSignIn == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Nothing registered restarts the sign-in."));
            return;
        }
        restartSignIn(System::ToString(serverId));
    }

    // [SECTION] Sending (main thread)
    void SocketClient::SendMessage(Ref<PackHead> header, Ref<System::Object> body)
    {
        // Tests for a socket only, to tell the user; Send checks whether it is still connected and
        // drops the frame without a notice if not.
        if (Volatile::Read(m_Socket).Get() == nullptr)
        {
            NoticeService::get_Instance()->Show(QUORAX_STR("Not connected to the game server; the request was not sent."));
            return;
        }
        MarkActivity(header);
        Ref<SessionState> api = SessionState::get_Instance();
        // Writes into the caller's header object. Without an own player record, UserId keeps the
        // value the caller gave it.
        if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
            header->UserId = me->UserId;
        header->Session = api->sessionText;
        header->Version = wire::kProtocolVersion;
        Send(PackUtil::EncodeObjectText(header, body, true));
    }

    // The counterpart of SendMessage for a body that is already text. Tick sends its heartbeat
    // through here with a null body, so heartbeats carry the user id and session text too.
    void SocketClient::SendText(Ref<PackHead> header, Ref<String> body)
    {
        if (Volatile::Read(m_Socket).Get() == nullptr)
        {
            NoticeService::get_Instance()->Show(QUORAX_STR("Not connected to the game server; the message was not sent."));
            return;
        }
        MarkActivity(header);
        Ref<SessionState> api = SessionState::get_Instance();
        if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
            header->UserId = me->UserId;
        header->Session = api->sessionText;
        header->Version = wire::kProtocolVersion;
        Send(PackUtil::EncodeText(header, body, true));
    }

    void SocketClient::Send(Ref<String> frameText)
    {
        SocketRef socket = Volatile::Read(m_Socket);
        if (socket.Get() == nullptr || !socket->get_Connected())
            return;
        try
        {
            Ref<Array<uint8_t>> bytes;
            // The same switch selects how Received cuts the incoming bytes, so it decides the
            // framing in both directions.
            if (BinaryFrames)
            {
                int32_t sequence = 0;
                bytes = Codec->Encode(frameText, &sequence, false, 0);
            }
            else
            {
                bytes = System::Text::Encoding::get_UTF8()->GetBytes(String::Concat(frameText, get_Terminator()));
            }
            socket->Send(bytes);
            // Set after a successful send of whatever kind, so ordinary traffic postpones the next
            // heartbeat.
            LastSendTime = MorvaEngine::Time::get_time();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            Debug::LogError(String::Concat(QUORAX_STR("Send to the game server failed: "), MessageOf(w)));
            // Naming the socket keeps a failed send from closing a newer connection.
            CloseSocket(socket, true);
        }
    }

    void SocketClient::MarkActivity(Ref<PackHead> header)
    {
        // The remainder drops the game's part of the id. If the factor is 10000, as in
        // SessionState::get_IdBase, the id 35037 leaves 5037 and does not count as activity. The
        // heartbeat is compared by its whole id.
        if (Rem(header->MsgId, wire::kGameIdFactor) != kIgnoredActivityCode && header->MsgId != wire::kHeartbeatId)
            LastActivity = System::DateTime::get_Now();
    }

    bool SocketClient::IsIdle()
    {
        // The limit is in seconds and inclusive: with IdleLimit 30, exactly 30 seconds without
        // activity is idle.
        return (System::DateTime::get_Now() - LastActivity).get_TotalSeconds() >= (double)IdleLimit;
    }

    void SocketClient::RunPendingCallback()
    {
        Ref<System::Action<>> callback = PendingCallback;
        PendingCallback = nullptr;  // cleared first: the callback may leave a new one
        if (callback.Get() != nullptr)
            callback->Invoke();
    }

    // [SECTION] The main-thread steps
    void SocketClient::DispatchReceived()
    {
        {
            // Held only while messages change queues, so the pool thread is not kept waiting while
            // handlers run.
            Lock lock(ReceiveLock);
            if (ReceiveQueue->get_Count() > 0)
            {
                if (MainQueue.Get() != nullptr)
                {
                    // Older messages stay in front, which preserves the order of arrival across
                    // ticks.
                    while (ReceiveQueue->get_Count() > 0)
                        MainQueue->Enqueue(ReceiveQueue->Dequeue());
                }
                else
                {
                    MainQueue = ReceiveQueue;
                }
                // After the handover above, both names refer to one queue; without a new one the
                // pool thread would add to the queue the main thread reads without a lock.
                ReceiveQueue = New<MessageQueue>();
            }
        }
        // Bounds the work of one tick; the remaining messages wait in MainQueue and still count
        // against the limits.
        for (int32_t i = 0; i < kMessagesPerTick && MainQueue.Get() != nullptr && MainQueue->get_Count() > 0; ++i)
        {
            Ref<ReceivedMessage> message = MainQueue->Dequeue();
            // Messages of an earlier connection were already written off when Connect zeroed the
            // counters; subtracting them again would push the counters below zero.
            if (message->Connection == Volatile::Read(m_Connection))
            {
                Lock lock(ReceiveLock);
                --m_QueuedCount;
                m_QueuedBytes -= message->Bytes;
            }
            // Checked for each message, since a handler may have closed the connection. The
            // cleared messages are not subtracted here; the next successful Connect resets the
            // counters.
            if (!get_IsConnected())
            {
                Debug::Log(QUORAX_STR("Messages that arrived after the connection dropped are discarded."));
                MainQueue->Clear();
                return;
            }
            if (message->Connection != Volatile::Read(m_Connection))
                continue;  // a completion of a closed connection that finished after the close
            // Called without a lock held, so a handler may send, close or connect again; the next
            // turn of the loop re-reads the connection.
            MessageReceived.Invoke(message->Header, message->Body);
            Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
            if (me.Get() != nullptr && me->Experience <= 0)
            {
                const int32_t id = message->Header.Get() != nullptr ? message->Header->MsgId : 0;
                Debug::LogError(String::Concat(QUORAX_STR("A message arrived while the player's record has no experience: "),
                                               System::ToString(id)));
            }
        }
    }

    void SocketClient::Tick()
    {
        if (Volatile::Read(m_Socket).Get() == nullptr)
            return;
        const float now = MorvaEngine::Time::get_time();
        // Tested before the heartbeat, so nothing is sent on a connection that is about to be
        // given up.
        if (now - LastReceiveTime >= kReceiveTimeoutSeconds)
        {
            Close(true);
            return;
        }
        if (now - LastSendTime >= kHeartbeatSeconds)
        {
            // One header object serves all heartbeats; SendText refreshes its user id and session
            // text each time.
            if (Heartbeat.Get() == nullptr)
                Heartbeat = New<MsgHead>(wire::kHeartbeatId);
            if (HeartbeatEnabled)
                SendText(Heartbeat, Ref<String>());
        }
    }

    // [SECTION] Closing (either thread)
    bool SocketClient::Close(bool lost) { return CloseSocket(SocketRef(), lost); }

    // Closes the current socket once, whichever thread asks. A null expected socket means whatever
    // is current; otherwise the call does nothing when another socket has taken its place. Of
    // several callers racing for one socket, CloseLock lets the first close it and get true, and
    // the others get false.
    bool SocketClient::CloseSocket(const SocketRef& expected, bool lost)
    {
        Lock lock(CloseLock);
        SocketRef socket = Volatile::Read(m_Socket);
        if (socket.Get() == nullptr || (expected.Get() != nullptr && !ReferenceEquals(socket, expected)))
        {
            Debug::Log(QUORAX_STR("The game connection is closed already."));
            return false;
        }
        Debug::LogError(String::Concat(QUORAX_STR("Closing the game connection; lost: "), System::ToString(lost)));
        if (lost)
        {
            // Set before the Disconnected handlers are posted, so they can read whether the
            // connection was lost or closed on purpose.
            Volatile::Write(ConnectionLost, true);
            if (Ref<GameRoot> root = GameRoot::get_Instance(); root.Get() != nullptr)
                root->MarkConnectionLost();
        }
        try
        {
            socket->Disconnect(true);
            socket->Close();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            Debug::LogError(String::Concat(QUORAX_STR("Closing the game connection failed: "), MessageOf(w)));
            // Disconnect can throw on a connection that has already dropped; the socket still has
            // to be closed to release it.
            socket->Close();
        }
        // Clearing the reference makes stale completions and later closes recognisable, and it
        // happens before Disconnected is posted, so the handlers do not find the old socket here.
        Volatile::Write(m_Socket, SocketRef());
        Debug::Log(QUORAX_STR("The game connection is closed."));
        RaiseDisconnected();
        return true;
    }

    void SocketClient::RaiseDisconnected()
    {
        // Takes the handlers as they stand at the close; one added before the main thread gets to
        // run them is not called for this close. They are posted, not invoked, because the close
        // may come from the pool thread and CloseLock is still held.
        Ref<System::Action<>> handlers = Disconnected.Get();
        if (handlers.Get() == nullptr)
            return;
        Debug::Log(QUORAX_STR("Disconnected goes to the main thread."));
        Ref<GameRoot> root = GameRoot::get_Instance();
        if (root.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("No root object: the Disconnected handlers cannot run."));
            return;
        }
        root->RunOnMainThread(handlers);
    }
}

// Connection and Bytes, which Enqueue fills for its own bookkeeping, are not registered.
QUORAX_REGISTER(game::ReceivedMessage, game::kGameImage)
{
    QUORAX_FIELD(Header);
    QUORAX_FIELD(Body);
    QUORAX_CONSTRUCTOR(Ref<game::MsgHead>, Ref<System::String>);
}

// The connection number, the stream positions and the queue counters are left out of this list;
// they serve the receive path inside the class.
QUORAX_REGISTER(game::SocketClient, game::kGameImage)
{
    QUORAX_FIELD(BinaryFrames);
    QUORAX_FIELD(m_Socket, QUORAX_PRIVATE);
    QUORAX_FIELD(ReceiveBuffer, QUORAX_PRIVATE);
    QUORAX_FIELD(ReceiveLock, QUORAX_PRIVATE);
    QUORAX_FIELD(ReceiveQueue, QUORAX_PRIVATE);
    QUORAX_FIELD(PendingCallback);
    QUORAX_FIELD(Disconnected, QUORAX_PRIVATE);
    QUORAX_FIELD(MessageReceived, QUORAX_PRIVATE);
    QUORAX_FIELD(ReconnectRequested);
    QUORAX_FIELD(StreamBuffer, QUORAX_PRIVATE);
    QUORAX_FIELD(Codec);
    QUORAX_FIELD(LastActivity);
    QUORAX_FIELD(IdleLimit);
    QUORAX_FIELD(MainQueue, QUORAX_PRIVATE);
    QUORAX_FIELD(Heartbeat);
    QUORAX_FIELD(HeartbeatEnabled);
    QUORAX_FIELD(ConnectionLost);
    QUORAX_FIELD(CloseLock, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CompletionLock, QUORAX_PRIVATE);
    QUORAX_FIELD(LastSendTime);
    QUORAX_FIELD(LastReceiveTime);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Terminator);
    QUORAX_METHOD(HookTicks);
    QUORAX_METHOD(get_IsConnected);
    QUORAX_METHOD(Connect);
    QUORAX_METHOD(SendMessage);
    QUORAX_METHOD(SendText);
    QUORAX_METHOD(Send);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(IsIdle);
    QUORAX_METHOD(MarkActivity);
    QUORAX_METHOD(RunPendingCallback);
    QUORAX_METHOD(DispatchReceived);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(add_Disconnected);
    QUORAX_METHOD(remove_Disconnected);
    QUORAX_METHOD(add_MessageReceived);
    QUORAX_METHOD(remove_MessageReceived);
    QUORAX_METHOD(OnReceive, QUORAX_PRIVATE);
}
