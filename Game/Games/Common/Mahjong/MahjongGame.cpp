/*
 * Passes the game base's notices on to handlers that the table puts in this object's fields, with
 * a fallback for table data when there is none. Table data arrives through the sink registered at
 * the end, or from the queue through HandleQueuedMessage, and both lead to OnTableData. That
 * method decodes the text and gives the bytes to rawDataHandler, or to StoreRecord when the field
 * is empty. The handler fields may be null and are tested at each use, so notices can come before
 * a table has installed them.
 */
#include "Game/Games/Common/Mahjong/MahjongGame.h"

#include <iterator>

#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Lobby/LobbyMessages.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        constexpr const char* kMahjongGameReleased = "The tile game is released.";
        constexpr const char* kMahjongGameRecordLog = "Tile table record of ";
        constexpr const char* kMahjongGameRecordKind = " bytes, kind ";
        constexpr const char* kMahjongGameBadLength = "Tile table record dropped: bytes ";
        constexpr const char* kMahjongGameResultKind = "The tile table record carries a hand result.";
        constexpr const char* kMahjongGamePlayerText = "Player text from ";
        constexpr const char* kMahjongGamePlayerValue = ", value ";
        constexpr const char* kMahjongGameCodeLog = "Tile table code ";
        constexpr const char* kMahjongGameQueuedUnreadable = "A queued tile table text is not readable; it is dropped.";
        constexpr const char* kMahjongGameSeatedLog = "The tile game's seated state changed.";

        // Kinds 0-3, then kind 10.
        constexpr const char* kMahjongGameKindNames[] = { "table", "deal", "turn", "claim" };
        constexpr const char* kMahjongGameKindTenName = "restore";
        constexpr int32_t kMahjongGameKindTen = 10;
        constexpr int32_t kMahjongGameResultKindA = 4;
        constexpr int32_t kMahjongGameResultKindB = 5;

        Ref<String> MahjongGameText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
    }

    void MahjongGame::SetCurrent(Ref<GameBase> game) { GameBase::SetCurrent(game); }

    void MahjongGame::Bind() { BindTable(Ref<GameBase>(this)); }

    // Lets go of the game in the same order as the end of MahjongTable::OnDestroy: the current
    // game, then the base's table, then the table's static reference.
    void MahjongGame::Release()
    {
        SetCurrent(Ref<GameBase>());
        Debug::Log(MahjongGameText(kMahjongGameReleased));
        GameBase::ReleaseTable();
        MahjongTable::s_ReleasedGame = nullptr;
    }

    void MahjongGame::RequestLeave()
    {
        const int32_t attribute = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kLeaveAttribute);
        GameBase::HandleExitCode(attribute == kLeaveAttributeStay ? kLeaveCodeStay : kLeaveCodeDefault);
    }

    // The counterpart of the decoding in OnTableData. Base64 makes four characters of three bytes,
    // so 168 bytes are sent as 224 characters.
    void MahjongGame::SendBytes(Ref<Array<uint8_t>> bytes) { GameBase::SendText(System::Convert::ToBase64String(bytes)); }

    Ref<String> MahjongGame::PlayerTextAt(int32_t index)
    {
        if (index < 0)
            return String::Empty();
        const int32_t playerId = GameBase::GetPlayerIdAt(index);
        // A negative id means that there is nobody at this index. Both early exits give an empty
        // string, not null.
        if (playerId < 0)
            return String::Empty();
        return GameBase::GetPlayerText(playerId, 0);
    }

    Ref<String> MahjongGame::KindName(int32_t kind)
    {
        // The bound comes from the array itself, so a name added at its end is found without
        // another change. Kinds 4 to 9 and negative kinds fall through to the empty string.
        constexpr int32_t named = static_cast<int32_t>(std::size(kMahjongGameKindNames));
        if (kind >= 0 && kind < named)
            return MahjongGameText(kMahjongGameKindNames[kind]);
        if (kind == kMahjongGameKindTen)
            return MahjongGameText(kMahjongGameKindTenName);
        return String::Empty();
    }

    void MahjongGame::InvokeGameOperation() { ResetState(); }

    // [SECTION] The game base's notices
    void MahjongGame::OnTableData(StringRef text)
    {
        try
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
            // With a handler installed the length check is skipped and the record field keeps its
            // old value; the handler has to check the bytes itself.
            if (rawDataHandler.Get() != nullptr)
                rawDataHandler->Invoke(bytes);
            else
                StoreRecord(bytes);
        }
        catch (...)
        {
            // Reached for a failure inside the handler too, not just for bad Base64. The call
            // stands here and after the block so that both ways out hide the panels.
            GameBase::HidePanels(Ref<System::Object>());
            throw;
        }
        GameBase::HidePanels(Ref<System::Object>());
    }

    void MahjongGame::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        // A message without a body is passed over silently, with no log line.
        if (message.Get() == nullptr || message->Body.Get() == nullptr)
            return;
        // One unreadable text must not keep the ones after it from the table.
        try
        {
            OnTableData(message->Body);
        }
        catch (...)
        {
            // The failure stops here, so the replay can go on with the next text. OnTableData has
            // already hidden the panels by this point.
            Debug::LogError(MahjongGameText(kMahjongGameQueuedUnreadable));
        }
    }

    void MahjongGame::StoreRecord(Ref<Array<uint8_t>> bytes)
    {
        // The record comes from the server: a short or long payload is not converted.
        if (bytes->get_Length() != mahjong136::GameRecord::kSize)
        {
            Debug::LogError(String::Concat(MahjongGameText(kMahjongGameBadLength), System::ToString(bytes->get_Length())));
            // The record stored earlier stays as it was.
            return;
        }
        // The exact length test above is what allows the bytes to be read as the struct: the whole
        // record is replaced at once.
        record = GameUtil::BytesToStruct<mahjong136::GameRecord>(bytes);
        // For a kind without a name the log line ends after the word kind, because KindName
        // returns an empty string.
        Debug::Log(String::Concat(MahjongGameText(kMahjongGameRecordLog), System::ToString(bytes->get_Length()),
                                  MahjongGameText(kMahjongGameRecordKind), KindName(record.kind)));
        if (record.kind == kMahjongGameResultKindA || record.kind == kMahjongGameResultKindB)
            LevelLog::Info(MahjongGameText(kMahjongGameResultKind));
    }

    void MahjongGame::OnPlayerText(Ref<System::Object> source, int32_t value)
    {
        // The casts to Object pick the Concat overload that takes objects, so source may be of
        // whatever type the base sends.
        Debug::Log(String::Concat(Ref<System::Object>(MahjongGameText(kMahjongGamePlayerText)), source,
                                  Ref<System::Object>(String::Concat(MahjongGameText(kMahjongGamePlayerValue), System::ToString(value)))));
        // Hiding comes before the handler here, unlike in OnTableData, so a panel the handler
        // opens stays open.
        GameBase::HideAllPanels();
        if (playerTextHandler.Get() != nullptr)
            playerTextHandler->Invoke(source, value);
    }

    void MahjongGame::OnCode(int32_t value)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The condition affects just the log line; the handler below gets the code whatever its
        // value.
        if (value == kLoggedCode && api.Get() != nullptr && api->codeLogOn)
            LevelLog::Info(String::Concat(MahjongGameText(kMahjongGameCodeLog), System::ToString(value)));
        GameBase::HidePanels2(Ref<System::Object>(), Ref<System::Object>());
        if (codeHandler.Get() != nullptr)
            codeHandler->Invoke(value);
    }

    void MahjongGame::OnSeatedChanged()
    {
        // The handler runs before RefreshSeatedState, so what it reads from the base is the state
        // before that refresh.
        if (seatedHandler.Get() != nullptr)
            seatedHandler->Invoke();
        LevelLog::Info(MahjongGameText(kMahjongGameSeatedLog));
        GameBase::RefreshSeatedState();
    }

    namespace
    {
        // Table data with no table view goes to the current tile game once its table has
        // installed the record handler (a lettered variant's) or its data handler (the
        // revealed-hands table's tile game, bound as the current table).
        bool MahjongGameTakesTableData(Ref<String> body)
        {
            // When the current game is a MahjongGame the answer is settled in this block, and the
            // tile game below is not asked.
            if (Ref<MahjongGame> tileGame = GameBase::CurrentAs<MahjongGame>(); tileGame.Get() != nullptr)
            {
                // Without the handler the text is refused, not decoded into the record field;
                // false tells the caller that it was not taken.
                if (tileGame->rawDataHandler.Get() == nullptr)
                    return false;
                tileGame->OnTableData(body);
                return true;
            }
            Ref<TileGameBase> tableGame = TileGameBase::get_Current();
            // The pointer comparison makes sure that the tile game is the very object bound as the
            // current table, not merely one that exists.
            if (tableGame.Get() == nullptr || !tableGame->TakesTableData() ||
                RequestApi::get_Instance()->get_CurrentTable().Get() != static_cast<GameBase*>(tableGame.Get()))
                return false;
            tableGame->OnTableData(body);
            return true;
        }

        struct MahjongGameSinkRegistration
        {
            // Runs during static initialisation, before main. The order between source files is
            // not fixed there, so SetGameTableSink must not depend on another file's static object
            // having been constructed.
            MahjongGameSinkRegistration() { LobbyMessages::SetGameTableSink(&MahjongGameTakesTableData); }
        } s_MahjongGameSinkRegistration;
    }
}

// HandleQueuedMessage and StoreRecord are not in this list; the first is a C++ override and the
// second a private helper of OnTableData.
QUORAX_REGISTER(game::MahjongGame, game::kGameImage)
{
    QUORAX_FIELD(rawDataHandler);
    QUORAX_FIELD(playerTextHandler);
    QUORAX_FIELD(seatedHandler);
    QUORAX_FIELD(record);
    QUORAX_FIELD(codeHandler);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(RequestLeave);
    QUORAX_METHOD(SendBytes);
    QUORAX_METHOD(PlayerTextAt);
    QUORAX_METHOD(KindName);
    QUORAX_METHOD(InvokeGameOperation);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(OnPlayerText);
    QUORAX_METHOD(OnCode);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(OnHandEnd);
    QUORAX_METHOD(CleanUpHand);
}
