// [SECTION] SessionController: the room-creation request and the two shares (the room
// invitation and the screenshot).

#include "Game/Session/Room/SessionController.h"

#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        constexpr float kShotDelaySeconds = 0.1f;
        // Used as it stands, whereas the ordinary room request adds the session's id base to its
        // number.
        constexpr int32_t kClubRoomRequest = 70003;
        constexpr int32_t kShareLink = 2;     // the platform's share kinds
        constexpr int32_t kSharePicture = 1;
    }

    // Builds the rules from the current entry, lets the room panel complete them, then sends one
    // of two requests: a club room when PlayMode is 1, otherwise an ordinary room.
    void SessionController::SendCreateRoom()
    {
        Ref<SessionState> api = SessionState::get_Instance();
        Ref<GameEntry> entry = api->currentEntry;
        Ref<RoomRule> rules = New<RoomRule>();
        rules->GameId = entry->GameId;
        rules->OptionText = entry->OptionText;
        // The game id and option text are set before this call, so the panel already finds them in
        // the record. When it returns false, neither request goes out.
        if (!GameRoomPanel->FillRules(rules))
        {
            LevelLog::Error(QUORAX_STR("The game's room panel did not fill the room's rules; nothing is sent."));
            return;
        }
        Ref<SocketClient> client = SocketClient::get_Instance();
        if (PlayMode == 1)
        {
            Ref<Array<StringRef>> settings = rules->Settings;
            LevelLog::Info(String::Concat(QUORAX_STR("Club room with the ratio "), settings->at(1)));
            Ref<Req70003> body = New<Req70003>();
            // A QueryValue of -1 gives kind 0, any other value kind 2.
            body->Kind = GameRecord->QueryValue == -1 ? 0 : 2;
            // A club request needs a club id, so a missing hook ends the method before anything is
            // sent and before Close is reached.
            if (lobbyHooks.selectedClubId == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered gives the selected club; no club room is asked for."));
                return;
            }
            body->ClubId = lobbyHooks.selectedClubId();
            body->EntryId = entry->QueryValue;
            body->EntryRef = Box(GameRecord->GameId);
            body->Count = 1;
            body->Rules = rules;
            client->SendMessage(New<MsgHead>(kClubRoomRequest), body);
            // Only the club path closes here; the ordinary request below leaves that undone.
            Close();
            LevelLog::Info(QUORAX_STR("Club room requested."));
            return;
        }
        Ref<RoomInfo> room = New<RoomInfo>();
        room->Rules = rules;
        Ref<ReqG5011> body = New<ReqG5011>();
        // The location is optional, unlike the club id: without the hook an error is logged and
        // the request is still sent.
        if (lobbyHooks.location == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered gives the platform's location; the room is asked for without it."));
        else
            body->Location = lobbyHooks.location();
        body->Room = room;
        client->SendMessage(New<MsgHead>(api->get_IdBase() + 5011), body);
        LevelLog::Info(String::Concat(QUORAX_STR("Room requested with the options "), rules->OptionText));
    }

    void SessionController::ShareRoomInvite()
    {
        // Set before CreateRules, because RoomRulesE writes PageCode into its log line when
        // reading the options fails.
        PageCode = kSharingPageCode;
        Ref<RoomSession> session = RoomSession::get_Instance();
        Ref<RoomInfo> room = session->CurrentRoom;
        // -1 selects the current game type. The description is built afresh from the current room,
        // and its joined lines become the subtitle.
        Ref<RoomRulesDescription> description = RoomSession::CreateRules(room, -1);
        Ref<String> subtitle = description->GetText();
        // Only a room in state 0 is announced with its number; the null argument makes
        // PadRoomNumber take it from CurrentRoom, the same room as above.
        Ref<String> roomText = room->State != 0
                                   ? texts::InviteBegun()
                                   : String::Concat(texts::InvitePrefix(), session->PadRoomNumber(nullptr), texts::InviteSuffix());
        const int32_t kind = (int32_t)room->Rules->OptionText->get_Chars(0);
        Ref<String> headline = String::Concat(GameVariantName(kind, -1), texts::InviteSeparator(), roomText);
        // Both hooks are needed, as one produces the link that the other sends.
        if (lobbyHooks.share == nullptr || lobbyHooks.shareLink == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Nothing registered shares the room's invitation."));
            return;
        }
        lobbyHooks.share(kShareLink, headline, subtitle, lobbyHooks.shareLink());
    }

    // A coroutine: nothing past the first yield runs until the delay is over, so the picture is
    // taken after the wait and not at the call.
    Ref<System::Collections::IEnumerator> SessionController::ShareScreenshot(int32_t kind)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kShotDelaySeconds);
        Ref<String> file = String::Empty();
        // The game's name becomes part of a file name here, so it goes through SafeFileName; the
        // fixed name for kind 0 does not.
        if (kind == 1)
            file = SafeFileName(String::Concat(CurrentGameName(), texts::ShotResultSuffix()));
        else if (kind == 0)
            file = texts::ShotFile();
        ScreenSnapshot::Instance->TakeSnapshot(file);
        // Uses the same file name that was handed to TakeSnapshot, so the two must stay in step
        // for the share to find the picture.
        Ref<String> path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), texts::PathSeparator(), file);
        if (lobbyHooks.share == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Nothing registered shares the screenshot."));
            co_return;
        }
        lobbyHooks.share(kSharePicture, String::Empty(), String::Empty(), path);
    }

    // Replaces both slashes, then a leading run of dots, with underscores, so the name holds no
    // folder separator and does not start with a dot. "a/b" becomes "a_b"; null gives an empty
    // text.
    Ref<String> SessionController::SafeFileName(StringRef name)
    {
        if (name.Get() == nullptr)
            return String::Empty();
        Ref<String> safe = name->Replace(u'/', u'_')->Replace(u'\\', u'_');
        int32_t dots = 0;
        while (dots < safe->get_Length() && safe->get_Chars(dots) == u'.')
            ++dots;
        if (dots == 0)
            return safe;
        // One underscore per dot keeps the length unchanged: "..x" has two leading dots and
        // becomes "__x". A name made only of dots turns into underscores throughout.
        return String::Concat(String::Empty()->PadLeft(dots, u'_'), safe->Substring(dots));
    }
}
