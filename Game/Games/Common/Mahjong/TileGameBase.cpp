/*
 * Keeps the current tile game reachable through GameBase and passes incoming table data to the
 * listener. A queued message goes through HandleQueuedMessage to OnTableData, which decodes its
 * text and invokes onTableData. Releasing the game clears the current one and then the table's
 * shared state.
 */
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/ResumeState.h"

#include "Game/Common/GameUtil.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"

namespace game
{
    // Gives null when no game is registered or the current one is of another type, so callers must
    // check.
    Ref<TileGameBase> TileGameBase::get_Current() { return quorax::As<TileGameBase>(GameBase::current); }

    Ref<TileGameVariant> TileGameBase::get_CurrentVariant() { return quorax::As<TileGameVariant>(get_Current()); }

    void TileGameBase::Register(Ref<TileGameBase> game) { GameBase::SetCurrent(game); }

    void TileGameBase::OnRelease()
    {
        // Cleared before Release, so get_Current already gives null while the table is torn down.
        GameBase::SetCurrent(Ref<GameBase>());
        Release();
    }

    void TileGameBase::Release()
    {
        GameBase::ReleaseTable();
        MahjongTable::s_WallCells = nullptr;  // the next table starts its own
    }

    void TileGameBase::OnTableData(StringRef text)
    {
        // Decoding comes before the listener test, so malformed Base64 throws even when nobody
        // listens.
        Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
        if (onTableData.Get() != nullptr)
            onTableData->Invoke(bytes, 0);
    }

    void TileGameBase::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        // Messages without a body are dropped silently.
        if (message.Get() != nullptr && message->Body.Get() != nullptr)
            OnTableData(message->Body);
    }

    void TileGameBase::LogNotice() { LevelLog::Info(QUORAX_STR("The tile game's rules object is ready.")); }

    void TileGameBase::Unsupported()
    {
        MorvaEngine::Debug::LogError(QUORAX_STR("The tile game does not support this call."));
        // Throws after logging, so code after a call to this method does not run.
        System::detail::ThrowArgument("The tile game does not support this call.", nullptr);
    }

    void TileGameBase::TryExit()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api->get_Players();
        for (int32_t i = 0; i < players->get_Count(); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            // One player in State 4 is enough: the prompt is shown and the method returns without
            // GoBack. An empty list goes straight back.
            if (player.Get() != nullptr && player->State == 4)
            {
                GameUtil::ShowPrompt();
                return;
            }
        }
        api->GoBack();
    }
}

QUORAX_REGISTER(game::TileGameBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(get_CurrentVariant);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(OnRelease);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(LogNotice);
    QUORAX_METHOD(StartTable);
    QUORAX_METHOD(TakesTableData);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_FIELD(onTableData);
    QUORAX_FIELD(onSnapshot);
    QUORAX_FIELD(onRecordAtEnd);
    QUORAX_FIELD(onTableText);
    QUORAX_FIELD(onTableLeft);
    QUORAX_METHOD(Unsupported);
    QUORAX_METHOD(TryExit);
}

QUORAX_REGISTER(game::TileGameVariant, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
