/*
 * Routes incoming messages by numeric id to one registered function per kind, or deals with them
 * on the spot. Install hooks OnMessage to the socket client's event; OnMessage picks the branch,
 * and Hand looks up the function in the static table that SetHandler fills. Hand's result travels
 * back through OnMessage's local flag, which decides whether the panels are hidden at the end.
 * Handlers must be set before their messages arrive, because a skipped message is not kept for
 * later.
 */
#include "Game/Session/MessageRouter.h"

#include "Game/Common/GameUi.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;
    namespace
    {
        // Both ends of each range are inclusive. The club range holds exactly 32 ids, so each one
        // has its own bit in a 32-bit mask; a wider range would no longer fit kClubMask and
        // kGameMask.
        constexpr int32_t kFirstClubId = 70001;
        constexpr int32_t kLastClubId = 70032;
        constexpr int32_t kFirstServerId = 1;
        constexpr int32_t kLastServerId = 9;
        constexpr int32_t kFirstRecordId = 80001;
        constexpr int32_t kLastRecordId = 80007;
        constexpr int32_t kSessionReplyId = wire::kSessionStartId;
        constexpr int32_t kHeartbeatReplyId = wire::kHeartbeatId;
        constexpr int32_t kRouterSessionCheckId = wire::kSessionCheckId;
        constexpr int32_t kServerLogId = 30011;

        // Used for the log text in Hand. The default case also covers Count and values outside the
        // enum.
        Ref<String> RouterKindName(MessageRouter::Kind kind)
        {
            switch (kind)
            {
                case MessageRouter::Kind::Club: return QUORAX_STR("club");
                case MessageRouter::Kind::Server: return QUORAX_STR("server");
                case MessageRouter::Kind::SessionReply: return QUORAX_STR("session reply");
                case MessageRouter::Kind::SessionCheck: return QUORAX_STR("session check");
                case MessageRouter::Kind::Game: return QUORAX_STR("game");
                default: return QUORAX_STR("unknown");
            }
        }

        // Count is the length of s_Handlers, so this check keeps the array index within 0 to 4 for
        // the present five kinds.
        bool RouterKindInRange(MessageRouter::Kind kind)
        {
            return static_cast<int32_t>(kind) >= 0 && kind < MessageRouter::Kind::Count;
        }
    }

    // A kind out of range is ignored without a log line.
    void MessageRouter::SetHandler(Kind kind, Handler handler)
    {
        if (!RouterKindInRange(kind))
            return;
        s_Handlers[static_cast<int32_t>(kind)] = handler;
    }

    // An out-of-range kind gives nullptr, the same answer as a kind with no handler, so Hand needs
    // just one test.
    MessageRouter::Handler MessageRouter::GetHandler(Kind kind)
    {
        return RouterKindInRange(kind) ? s_Handlers[static_cast<int32_t>(kind)] : nullptr;
    }

    // The header must not be null, since the failure path reads its MsgId; OnMessage checks that
    // first. True means a handler was called, not that it succeeded, as handlers return nothing.
    bool MessageRouter::Hand(Kind kind, Ref<MsgHead> header, Ref<String> body)
    {
        Handler handler = GetHandler(kind);
        if (handler == nullptr)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("No "), RouterKindName(kind), QUORAX_STR(" handler; message skipped: "),
                                           System::ToString(header->MsgId)));
            return false;
        }
        handler(header, body);
        return true;
    }

    void MessageRouter::Install()
    {
        // Without this guard a second call would subscribe again and every message would be
        // dispatched twice.
        if (s_Registered)
            return;
        s_Registered = true;
        s_Handler = SocketClient::MessageHandler::Create(&MessageRouter::OnMessage);
        SocketClient::get_Instance()->add_MessageReceived(s_Handler);
    }

    void MessageRouter::OnMessage(Ref<MsgHead> header, Ref<String> body)
    {
        if (header.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("A message without a header was dropped."));
            return;
        }
        // Stamped before the dispatch, so a message that is later skipped for want of a handler
        // still counts as received.
        SocketClient::LastReceiveTime = MorvaEngine::Time::get_time();
        const int32_t id = header->MsgId;
        // Starts as true so that the branches that do not go through Hand still reach the panel
        // action below.
        bool handled = true;
        if (id >= kFirstClubId && id <= kLastClubId)
        {
            // The range test above keeps the shift within 0 to 31. For example, 70002 gives bit 1,
            // value 0x2, which is set in kGameMask, while 70032 gives bit 31, which is not.
            const uint32_t bit = 1u << (uint32_t)(id - kFirstClubId);
            // The club mask is tested first, so an id present in both masks would go to the club
            // handler.
            if ((kClubMask & bit) != 0)
            {
                handled = Hand(Kind::Club, header, body);
            }
            else if ((kGameMask & bit) != 0)
            {
                handled = Hand(Kind::Game, header, body);
            }
            else
            {
                // A null body is treated like one that does not parse: no box is shown, and the
                // return also skips the panel action.
                Ref<ValuePair> pair = body.Get() != nullptr ? PackUtil::FromJson<ValuePair>(body) : Ref<ValuePair>();
                if (pair.Get() == nullptr)
                    return;
                GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(),
                                       String::Format(session_texts::ClubResultFormat(), Box(pair->First), Box(pair->Second)), -1, 1, nullptr);
            }
        }
        else if (id >= kFirstServerId && id <= kLastServerId)
        {
            handled = Hand(Kind::Server, header, body);
        }
        else if (id >= kFirstRecordId && id <= kLastRecordId)
        {
            // With no record screen the message is just logged; it still counts as handled.
            if (Ref<RecordScreen> records = RecordScreen::get_Instance(); records.Get() != nullptr)
                records->HandleMessage(header, body);
            else
                LevelLog::Info(String::Concat(QUORAX_STR("No mall open for message "), System::ToString(id)));
        }
        else if (id == kSessionReplyId)
        {
            handled = Hand(Kind::SessionReply, header, body);
        }
        else if (id == kHeartbeatReplyId)
        {
        }
        else if (id == kRouterSessionCheckId)
        {
            // Logged whether or not a session check handler is registered.
            LevelLog::Error(QUORAX_STR("The server asks for the session."));
            handled = Hand(Kind::SessionCheck, header, body);
        }
        else if (id == kServerLogId)
        {
            Ref<ServerText> text = PackUtil::FromJson<ServerText>(body);
            if (text.Get() != nullptr)
                LevelLog::Info(text->Text);
            else
                LevelLog::Error(String::Concat(QUORAX_STR("Unreadable message body: "), System::ToString(id)));
        }
        else
        {
            handled = Hand(Kind::Game, header, body);
        }
        // False here means that Hand found no handler for the kind.
        if (handled)
            GameUi::HideAllPanels();
    }
}

QUORAX_REGISTER(game::MessageRouter, game::kGameImage)
{
    QUORAX_FIELD(s_Registered, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Handler, QUORAX_PRIVATE);
    QUORAX_FIELD(dispatchFlag, QUORAX_PRIVATE);
    QUORAX_METHOD(Install);
    QUORAX_METHOD(get_DispatchFlag);
    QUORAX_METHOD(Unused);
    QUORAX_METHOD(OnMessage);
}
