/*
 * Connects a card table to the current-game slot that GameBase keeps. BindTable binds the object
 * and then replays waiting messages, which come back through HandleQueuedMessage as plain bodies
 * for OnTableData. StopGame gives up the slot and the table. Leave is static and works on whatever
 * game is current, asking the request API's player list whether leaving is allowed.
 */
#include "Game/Requests/RouterGameBase.h"

#include "Game/Common/GameUtil.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    namespace
    {
        constexpr int32_t kRouterGameRunningState = 4;

        // One player in state 4 is enough. A missing list counts as nobody running, and empty
        // entries are passed over.
        bool RouterGameAnyoneRunning(Ref<RequestApi> api)
        {
            Ref<RequestApi::PlayerList> players = api->get_Players();
            if (players.Get() == nullptr)
                return false;
            for (int32_t i = 0; i < players->get_Count(); ++i)
            {
                Ref<PlayerInfo> player = players->get_Item(i);
                if (player.Get() != nullptr && player->State == kRouterGameRunningState)
                    return true;
            }
            return false;
        }
    }

    Ref<CardTableGameBase> CardTableGameBase::get_Current() { return quorax::As<CardTableGameBase>(GameBase::current); }

    void CardTableGameBase::BindTable()
    {
        // The bind comes first, so the table is already bound when the first replayed message
        // reaches OnTableData.
        GameBase::BindTable(Ref<GameBase>(this));
        ReplayQueuedIfPlaying();
    }

    void CardTableGameBase::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableData(message->Body);
    }

    void CardTableGameBase::StopGame()
    {
        // The slot may already belong to another game, whose registration has to survive this
        // stop. The table is released in either case.
        if (GameBase::current.Get() == this)
            GameBase::SetCurrent(Ref<GameBase>());
        GameBase::ReleaseTable();
    }

    Ref<RouterGameBase> RouterGameBase::get_Current() { return quorax::As<RouterGameBase>(GameBase::current); }

    void RouterGameBase::Leave()
    {
        // Also covers a current game of another class, since the cast then yields null.
        if (get_Current().Get() == nullptr)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (RouterGameAnyoneRunning(api))
            GameUtil::ShowPrompt();
        else
            api->GoBack();
    }
}

QUORAX_REGISTER(game::CardTableGameBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(StartGame);
    // The base has a BindTable taking a game, so the signature picks the one without parameters.
    QUORAX_OVERLOAD(BindTable, void());
    QUORAX_METHOD(RestartGame);
    QUORAX_METHOD(StopGame);
}

QUORAX_REGISTER(game::RouterGameBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Leave);
}
