/*
 * Turns the texts and notices of the game base into delegate calls and log lines. A text is parsed
 * once, and the same message object goes first to the general handler and then through a constant
 * route table to the handler of its type. The other notices first run a step of the base class or
 * hide the panels, then log or notify. Handlers are looked up on the router at the moment of each
 * call, so the view can replace them between messages.
 */
#include "Game/Games/Landlord/WildCardRouter.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackUtil.h"

namespace game::landlord
{
    namespace
    {
        constexpr const char* kWildRouterUnreadable = "Landlord table message does not read; dropped.";
        constexpr const char* kWildRouterReceived = "Landlord table message received.";
        constexpr const char* kWildRouterSeated = "Landlord table: seated state refreshed.";
        constexpr const char* kWildRouterBind = "Landlord table: binding the router.";
        // The index is the code itself. The bound is kLoggedCodes, so a line too many does not
        // compile, while raising the constant without adding a line would leave a null entry.
        constexpr const char* kWildRouterCodeLines[WildCardRouter::kLoggedCodes] = {
            "Landlord table: panels hidden, code 0.",
            "Landlord table: panels hidden, code 1.",
            "Landlord table: panels hidden, code 2.",
        };
        constexpr const char* kWildRouterDetailLines[] = {
            "Landlord table: panels hidden, code 100.",
            "Landlord table: the room is closing.",
        };

        struct WildRouterRoute
        {
            TableMessageType type;
            // A pointer to member lets the table be constant: it names which delegate to use, and
            // Dispatch applies it to its own router.
            Ref<WildCardRouter::MessageHandler> WildCardRouter::*handler;
            const char* line;  // null: no line
        };

        constexpr WildRouterRoute kWildRouterRoutes[] = {
            { kBidMessage, &WildCardRouter::onBid, "Landlord table: bid." },
            { kPlayMessage, &WildCardRouter::onPlay, "Landlord table: play." },
            { kPassMessage, &WildCardRouter::onPass, "Landlord table: pass." },
            { kRedealMessage, &WildCardRouter::onRedeal, nullptr },
            { kDealMessage, &WildCardRouter::onDeal, "Landlord table: deal." },
            { kResumeMessage, &WildCardRouter::onResume, "Landlord table: full state." },
            { kAnswerMessage, &WildCardRouter::onAnswer, "Landlord table: answer." },
        };

        // Builds a managed string from the literal for each call, as LevelLog takes no plain C
        // text.
        void WildRouterLog(const char* line) { LevelLog::Info(Ref<System::String>(QuoraxStringNew(line))); }
    }

    // The cast gives null when the current game is of another type, so callers test the result, as
    // Restart in the view does.
    Ref<WildCardRouter> WildCardRouter::get_Current() { return quorax::As<WildCardRouter>(GameBase::current); }

    void WildCardRouter::Dispatch(StringRef text)
    {
        Ref<TableMessage> message = PackUtil::FromJson<TableMessage>(text);
        if (message.Get() == nullptr)
        {
            WildRouterLog(kWildRouterUnreadable);
            return;
        }
        // Runs before the type is compared, on the same object the route's handler receives, so a
        // change made here is seen by both.
        onAnyMessage->Invoke(message);
        WildRouterLog(kWildRouterReceived);
        for (const WildRouterRoute& route : kWildRouterRoutes)
        {
            // The first match wins and ends the loop, so a second route with the same type would
            // not be reached.
            if (route.type != message->type)
                continue;
            if (route.line != nullptr)
                WildRouterLog(route.line);
            (this->*route.handler)->Invoke(message);
            return;
        }
    }

    void WildCardRouter::OnEvent(Ref<System::Object> source, int32_t value)
    {
        // The panels are hidden before the handler runs, so a panel the handler opens is not
        // closed again by this call.
        GameBase::HideAllPanels();
        onEvent->Invoke(source, value);
    }

    void WildCardRouter::RefreshSeatedState()
    {
        GameBase::RefreshSeatedState();
        WildRouterLog(kWildRouterSeated);
    }

    void WildCardRouter::HidePanels2(int32_t code)
    {
        GameBase::HidePanels2(Ref<System::Object>(), Ref<System::Object>());
        // The range test guards the array index: code 2 logs the third line, while 3 and -1 log
        // nothing. Code 100 logs both detail lines. The panels are hidden for every code.
        if (code >= 0 && code < kLoggedCodes)
            WildRouterLog(kWildRouterCodeLines[code]);
        else if (code == kDetailedCode)
            for (const char* line : kWildRouterDetailLines)
                WildRouterLog(line);
    }

    void WildCardRouter::BindTable()
    {
        WildRouterLog(kWildRouterBind);
        CardTableGameBase::BindTable();
    }
}

QUORAX_REGISTER(game::landlord::TableMessage, game::kGameImage)
{
    QUORAX_FIELD(seat);
    QUORAX_FIELD(type);
    QUORAX_FIELD(players);
    QUORAX_FIELD(text);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(next);
    QUORAX_FIELD(result);
    QUORAX_FIELD(wild);
    QUORAX_FIELD(level);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::landlord::WildCardRouter, game::kGameImage)
{
    QUORAX_FIELD(onAnyMessage);
    QUORAX_FIELD(onEvent);
    QUORAX_FIELD(onDeal);
    QUORAX_FIELD(onBid);
    QUORAX_FIELD(onRedeal);
    QUORAX_FIELD(onPlay);
    QUORAX_FIELD(onPass);
    QUORAX_FIELD(onResume);
    QUORAX_FIELD(onAnswer);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Dispatch);
    QUORAX_METHOD(OnEvent);
    QUORAX_METHOD(RefreshSeatedState);
    QUORAX_METHOD(HidePanels2);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(OnPlayerText);
    QUORAX_METHOD(OnCode);
    QUORAX_METHOD(OnSeatedChanged);
    // The header also brings in the base's BindTable overloads, so the signature picks the one
    // without parameters.
    QUORAX_OVERLOAD(BindTable, void());
}
