/*
 * Coroutines that wait on a timer or a network transfer and then act on the screen or service they
 * belong to. Code before a co_yield starts the wait, and code after it runs once the host resumes
 * the routine. Results go to shared places: the avatar to AvatarHolder and the hall's image, the
 * form's outcome to a message box. User data comes from RequestApi, which must hold the player
 * before the avatar routine runs.
 */
#include "Game/Lobby/LobbyRoutines.h"
#include "Game/Common/GameText.h"

#include "Game/Requests/AvatarHolder.h"

#include "Game/Common/GameImage.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/UI/PresenceService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/LobbyMainScreen.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/HallScreenBase.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using System::String;
    using StringRef = LobbyRoutines::StringRef;
    using Routine = LobbyRoutines::Routine;

    namespace
    {
        // Every box of the form post goes through here, so they share one id and title and differ
        // only in the text.
        void ShowBox(const char* text)
        {
            GameUtil::ShowMessageBox(Text(LobbyRoutines::kBoxId), Text(LobbyRoutines::kBoxTitle), Text(text), 1, 0, nullptr);
        }
    }

    // The owner is passed by value, so the coroutine keeps its own reference to it across the
    // wait.
    Routine LobbyRoutines::ClickLockRoutine(Ref<LobbyMainScreen> owner)
    {
        owner->ready = false;
        co_yield New<MorvaEngine::WaitForSeconds>(kClickLockSeconds);
        owner->ready = true;
    }

    Routine LobbyRoutines::OwnAvatarRoutine(Ref<HallScreenBase> owner)
    {
        using MorvaEngine::Networking::MorvaWebRequest;
        Ref<MorvaWebRequest> request = MorvaWebRequest::Get(RequestApi::get_Instance()->myPlayer->AvatarUrl);
        request->set_downloadHandler(New<MorvaEngine::Networking::DownloadHandlerBuffer>());
        co_yield request->Send();
        // From here on the request is disposed on both ways out: in the handler before the
        // exception goes on, and after the block otherwise. A new early exit inside the block
        // would have to dispose it as well.
        try
        {
            if (request->get_isError())
                MorvaEngine::Debug::Log(request->get_error());
            else
            {
                Ref<Array<uint8_t>> bytes = request->get_downloadHandler()->get_data();
                Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kAvatarSize, kAvatarSize);
                if (texture->LoadImage(bytes))
                {
                    // Measured after LoadImage, so the sprite covers the whole texture at whatever
                    // size it has by then; the pivot is its centre.
                    const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
                    Ref<MorvaEngine::Sprite> sprite = MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f));
                    // The holder gets the sprite before the view is touched, so it keeps the
                    // picture even if the controller or image access raises.
                    AvatarHolder::SetSprite(sprite);
                    owner->get_Controller()->avatarImage->set_sprite(sprite);
                }
            }
        }
        catch (...)
        {
            request->Dispose();
            throw;
        }
        request->Dispose();
    }

    Routine LobbyRoutines::PresenceLoop()
    {
        // The loop has no exit of its own and runs until its host drops it. It checks before the
        // first wait, so a report that is already due goes out at once.
        for (;;)
        {
            // The comparison is strict: with the last report at 100 s, a check at 400 s sends
            // nothing and the one at 410 s does. The loop keeps no time itself and depends on
            // LastReportTime moving on.
            if (MorvaEngine::Time::get_realtimeSinceStartup() - PresenceService::LastReportTime() > kPresencePeriodSeconds)
                PresenceService::SendPresence();
            co_yield New<MorvaEngine::WaitForSeconds>(kPresenceCheckSeconds);
        }
    }

    StringRef LobbyRoutines::CutName(StringRef name)
    {
        Ref<System::Text::Encoding> utf8 = System::Text::Encoding::get_UTF8();
        Ref<Array<uint8_t>> bytes = utf8->GetBytes(name);
        // Exactly 16 bytes take the decoding path too, which gives the same text back. Six
        // characters of three bytes make 18: the cut keeps five whole and one byte of the sixth.
        if (bytes->get_Length() < kNameBytes)
            return name;
        return utf8->GetString(bytes, 0, kNameBytes);
    }

    Routine LobbyRoutines::ExternalFormPost(StringRef t1, StringRef t2, StringRef t3)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        const StringRef address = Text(kFormAddresses[SupportFiles::get_AlternateHost() ? 1 : 0]);
        // Used for the form's texts and for decoding the reply. CutName counts in UTF-8 regardless
        // of it, so its limit is not the length of the posted field in another encoding.
        Ref<System::Text::Encoding> encoding = BaseFun::GetTextEncoding();
        Ref<MorvaEngine::WWWForm> form = New<MorvaEngine::WWWForm>();
        form->AddField(Text(kKindField), 1);
        form->AddField(Text(kUserIdField), api->get_UserId());
        form->AddField(Text(kNameField), CutName(api->get_ExternalName()), encoding);
        form->AddField(Text(kIdField), api->externalId, encoding);
        // Paired with kTextFields by position, so the two arrays must keep the same order and
        // length.
        const StringRef texts[3] = { t1, t2, t3 };
        for (int32_t i = 0; i < 3; ++i)
            form->AddField(Text(kTextFields[i]), texts[i], encoding);
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(address, form);
        co_yield request;
        if (!String::IsNullOrEmpty(request->get_error()))
        {
            ShowBox(kErrorText);
            co_return;
        }
        Ref<Array<uint8_t>> bytes = request->get_bytes();
        // A missing body becomes the empty string. The comparison below is exact, so a reply with
        // a trailing line break, or any other text, ends the routine without a box.
        const StringRef reply = bytes.Get() != nullptr ? encoding->GetString(bytes) : String::Empty();
        if (String::op_Equality(reply, Text(kReplyOne)))
            ShowBox(kReplyOneText);
        else if (String::op_Equality(reply, Text(kReplyTwo)))
            ShowBox(kReplyTwoText);
    }
}

QUORAX_REGISTER(game::LobbyRoutines, game::kGameImage)
{
    QUORAX_METHOD(ClickLockRoutine);
    QUORAX_METHOD(OwnAvatarRoutine);
    QUORAX_METHOD(PresenceLoop);
    QUORAX_METHOD(ExternalFormPost);
    QUORAX_METHOD(CutName);
}
