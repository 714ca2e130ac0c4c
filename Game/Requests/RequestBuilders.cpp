// The request API's request builders: one message per client action the server must hear
// about, over the game connection or (the account login and some service messages) HttpApi.
#include "Game/Requests/RequestApi.h"
#include "Game/Common/GameText.h"

#include <math.h>

#include "Game/Common/GameDefaults.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/ClientData.h"
#include "Game/Common/ClientStatics.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/NativeText.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        constexpr const char* kForbiddenText = "'";
        constexpr const char* kBadAccountText = "The account name holds a character that is not allowed.";
        constexpr const char* kBadPasswordText = "The password holds a character that is not allowed.";
        constexpr const char* kExternalAccount = "external";
        constexpr const char* kExternalPassword = "external";
        // The leading zero makes this octal: 0600 is read and write for the file's owner and
        // nothing for group or others.
        constexpr int32_t kCredentialFileMode = 0600;

        Ref<SocketClient> Connection() { return SocketClient::get_Instance(); }
        // Counts bytes in the base text encoding, which may differ from the character count. It
        // has no null check of its own, so callers with an optional text test it first.
        int32_t ByteCount(const Ref<String>& text) { return BaseFun::GetTextEncoding()->GetByteCount(text); }
        // Null counts as length 0, so optional texts can go into the log without a check at the
        // call.
        int32_t LengthOf(const Ref<String>& text) { return text.Get() != nullptr ? text->get_Length() : 0; }

        // The location requests carry the platform's record: without the lobby's lender they
        // are not sent.
        bool LocationLent()
        {
            // A true result is what allows the callers to invoke lobbyHooks.location(), so this
            // check has to stay ahead of each such call.
            if (RequestApi::lobbyHooks.location != nullptr)
                return true;
            LevelLog::Error(QUORAX_STR("Nothing registered gives the platform's location; the request is not sent."));
            return false;
        }

        // The test-mode marker's path; null (logged) while the lobby lent none.
        Ref<String> TestMarkerPath()
        {
            if (RequestApi::lobbyHooks.testMarkerPath != nullptr)
                return RequestApi::lobbyHooks.testMarkerPath();
            LevelLog::Error(QUORAX_STR("Nothing registered gives the test-mode marker's path."));
            return nullptr;
        }

        // [SECTION] The saved password, in the credential store through the shell's entries
        Ref<String> GetStoredPassword()
        {
            // Null covers both a platform without a credential store entry and a store that holds
            // nothing. LoadSavedPassword takes either as the cue to look for the old file.
            const PlatformNatives& natives = GetPlatformNatives();
            if (natives.credentialGet == nullptr)
                return nullptr;
            char* value = natives.credentialGet(RequestApi::kPasswordItem);
            if (value == nullptr)
                return nullptr;
            // The string is built before the native buffer goes back through freeText. The order
            // matters because value must not be read after that call.
            Ref<String> text(QuoraxStringNew(value));
            if (natives.freeText != nullptr)
                natives.freeText(value);
            return text;
        }
        // Returns true only when the platform has a put entry and that entry reports non-zero.
        // Callers rely on this: LoadSavedPassword deletes the old password file on true and keeps
        // it on false.
        bool PutStoredPassword(const Ref<String>& value)
        {
            const PlatformNatives& natives = GetPlatformNatives();
            if (natives.credentialPut == nullptr)
                return false;
            // The named local keeps the native characters alive until credentialPut has returned;
            // text.get() must not outlive it.
            const NativeText text(value);
            return natives.credentialPut(RequestApi::kPasswordItem, text.get()) != 0;
        }
        void DeleteStoredPassword()
        {
            if (GetPlatformNatives().credentialDelete != nullptr)
                GetPlatformNatives().credentialDelete(RequestApi::kPasswordItem);
        }
        // Concat puts no separator between the two parts, so the folder and the file constant must
        // supply one between them.
        Ref<String> PlainPasswordPath() { return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(RequestApi::kPasswordFile)); }
    }

    // The id is taken as it is. Game messages add get_IdBase() at the call, so a base of 10000
    // would make the login 15000, while service numbers such as 30001 or 50001 go in unchanged.
    Ref<MsgHead> RequestApi::NewHead(int32_t id) { return New<MsgHead>(id); }

    void RequestApi::SendLogin()
    {
        Ref<MsgHead> header = NewHead(get_IdBase() + 5000);
        Debug::Log(String::Concat(QUORAX_STR("Login request sent: "), System::ToString(header->MsgId)));
        // An existing session is reported but does not stop the login.
        if (sessionText.Get() != nullptr)
            Debug::LogError(QUORAX_STR("A login is sent while a session exists."));
        if (!LocationLent())
            return;
        Connection()->SendMessage(header, lobbyHooks.location());
    }

    void RequestApi::JoinRoom(int32_t level, int32_t mode, int32_t extra)
    {
        Ref<ReqG5001> body = New<ReqG5001>();
        body->level = level;
        body->mode = mode;
        body->extra = extra;
        // Marks that a table has been requested. SendGameLogin clears the mark again, so it covers
        // the time since the last game login.
        tableAsked = true;
        Connection()->SendMessage(NewHead(get_IdBase() + 5001), body);
    }

    // The null object stands for a message without a body: the id alone tells the server what is
    // asked.
    void RequestApi::SendLeave() { Connection()->SendMessage(NewHead(get_IdBase() + 5003), Ref<System::Object>()); }

    void RequestApi::SendLeaveLogged()
    {
        Debug::Log(QUORAX_STR("Leaving the table."));
        SendLeave();
    }

    void RequestApi::SendTableText(Ref<String> text) { Connection()->SendText(NewHead(get_IdBase() + 5004), text); }
    void RequestApi::SendTableQuery() { Connection()->SendMessage(NewHead(get_IdBase() + 5007), Ref<System::Object>()); }
    void RequestApi::SendTableRequest(Ref<System::Object> body) { Connection()->SendMessage(NewHead(get_IdBase() + 5030), body); }

    void RequestApi::SendWithReply(int32_t msgId, Ref<System::Action<Ref<PackHead>, StringRef>> handler, bool wantReply)
    {
        // Unlike the table requests above, this goes over HttpApi, and msgId is used without
        // adding the id base. The caller must pass the complete number.
        HttpApi::get_Instance()->Send(New<MsgHead>(msgId), Ref<System::Object>(), handler, wantReply);
    }
    void RequestApi::SendAutoPlay() { Connection()->SendMessage(NewHead(get_IdBase() + 5031), Ref<System::Object>()); }

    void RequestApi::SendOption(int32_t value)
    {
        // The value travels in the header's Args and the body stays null. The array has to be
        // created before its slot can be filled.
        Ref<PackHead> header = New<PackHead>();
        header->MsgId = get_IdBase() + 5041;
        header->Args = Array<int32_t>::New(1);
        header->Args->at(0) = value;
        Connection()->SendMessage(header, Ref<System::Object>());
    }

    void RequestApi::SendService1()
    {
        Debug::Log(QUORAX_STR("Session start sent."));
        Connection()->SendMessage(NewHead(30001), Ref<System::Object>());
    }

    void RequestApi::SendService3() { Connection()->SendMessage(NewHead(30003), Ref<System::Object>()); }

    void RequestApi::SendServiceInt(int32_t value, Ref<System::Object> item)
    {
        // The integer goes into Args and the object into Objects, one slot each, both in the
        // header. No callback is given and no reply is asked for, so the caller learns nothing of
        // the outcome here.
        Ref<MsgHead> header = NewHead(60031);
        header->Args = Array<int32_t>::New(1);
        header->Args->at(0) = value;
        header->Objects = Array<Ref<System::Object>>::New(1);
        header->Objects->at(0) = item;
        HttpApi::get_Instance()->Send(header, Ref<System::Object>(), Ref<HttpApi::ReplyCallback>(), false);
    }

    void RequestApi::SendService39() { HttpApi::get_Instance()->SendCode(60039, Ref<HttpApi::ReplyCallback>(), true); }

    // [SECTION] The game-server login and the location report
    void RequestApi::SendGameLogin()
    {
        // An entry must have been chosen first, because the list login below reads its QueryValue.
        // The check comes before any state changes, so a call without an entry leaves tableAsked
        // as it was.
        if (currentEntry.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("Game login without a game entry: nothing sent."));
            return;
        }
        tableAsked = false;
        // The mode picks the form of login: 0 sends the platform's location through SendLogin, 1
        // sends the chosen entry's QueryValue in the header. Any other mode sends nothing, though
        // tableAsked has been cleared by then.
        const int32_t mode = RoomOrderStore::get_Mode();
        if (mode == 0)
        {
            SendLogin();
            return;
        }
        if (mode != 1)
            return;
        Ref<MsgHead> header = NewHead(lobby_texts::kListLoginId);
        header->Args = Array<int32_t>::New(1);
        header->Args->at(0) = currentEntry->QueryValue;
        Connection()->SendText(header, Ref<String>());
        Debug::Log(String::Concat(QUORAX_STR("List login for entry value "), System::ToString(currentEntry->QueryValue)));
    }

    void RequestApi::SendLocation(int32_t reason)
    {
        // The report is dropped quietly without a connection or without a player whose Kind is
        // above 0. Both checks come before the time stamp, so a dropped call does not use up the
        // interval.
        if (!Connection()->get_IsConnected())
            return;
        if (myPlayer.Get() == nullptr || myPlayer->Kind <= 0)
            return;
        // The unlimited reason skips the interval and also leaves locationSentAt alone, so such a
        // report does not delay the next limited one.
        if (reason != lobby_texts::kLocationUnlimited)
        {
            const System::DateTime now = System::DateTime::get_UtcNow();
            // The absolute difference keeps a clock that was set back from blocking reports for
            // long: once it is off by more than the interval in either direction, the next report
            // passes. A gap exactly equal to the interval is still held back.
            if (fabs((now - locationSentAt).get_TotalMilliseconds()) <= kLocationIntervalMilliseconds)
                return;
            locationSentAt = now;
        }
        Debug::LogWarning(String::Concat(QUORAX_STR("Location report, reason "), System::ToString(reason)));
        if (!LocationLent())
            return;
        Connection()->SendMessage(NewHead(get_IdBase() + lobby_texts::kLocationCode), lobbyHooks.location());
    }

    // [SECTION] Account login
    bool RequestApi::Login(bool remember)
    {
        // The test account is handled before all other sign-in kinds. With the matching test
        // password the marker is written and the method returns false without a login. With any
        // other password an existing marker is deleted and the login goes on as usual.
        const Ref<String> testAccount = SignInSettings::get_TestAccount();
        if (!String::IsNullOrEmpty(testAccount) && String::op_Equality(accountName, testAccount))
        {
            const Ref<String> testPassword = SignInSettings::get_TestPassword();
            if (!String::IsNullOrEmpty(testPassword) && String::op_Equality(password, testPassword))
            {
                // The marker switches test mode on for the next start; nothing is sent.
                if (Ref<String> marker = TestMarkerPath(); marker.Get() != nullptr)
                    System::IO::File::WriteAllText(marker, String::Empty());
                return false;
            }
            if (Ref<String> marker = TestMarkerPath(); marker.Get() != nullptr && System::IO::File::Exists(marker))
                System::IO::File::Delete(marker);
        }
        // A guest login comes before an external one and replaces whatever account and password
        // were set. Neither of these two branches reaches SaveCredentials, so their texts do not
        // overwrite the saved ones.
        if (guestLogin)
        {
            accountName = SignInSettings::get_GuestAccount();
            password = SignInSettings::get_GuestPassword();
            return LoginByAccount() != 0;
        }
        // The fixed texts fill the account and password fields. What identifies the player is
        // externalId and externalName, which LoginByAccount adds to the body.
        if (externalKind != 0)
        {
            accountName = Text(kExternalAccount);
            password = Text(kExternalPassword);
            return LoginByAccount() != 0;
        }
        if (String::IsNullOrEmpty(accountName) || String::IsNullOrEmpty(password))
        {
            NoticeService::get_Instance()->ShowStyled(Text(lobby_texts::kMissingCredentialsNotice), 1);
            return false;
        }
        // Saving comes before LoginByAccount because that method replaces password with the
        // shortened text it sends. In this order the store receives the password as it was
        // entered.
        SaveCredentials(remember);
        return LoginByAccount() != 0;
    }

    // Returns the saved account and also sets accountName. A missing or empty file gives an empty
    // string and leaves accountName unchanged.
    Ref<String> RequestApi::LoadSavedAccount()
    {
        Ref<LoadResult> file = BaseFun::ReadFile(String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kAccountFile)), 1);
        if (file.Get() == nullptr || String::IsNullOrEmpty(file->text))
            return String::Empty();
        accountName = file->text;
        return accountName;
    }

    Ref<String> RequestApi::LoadSavedPassword()
    {
        // Null leads to the old file, but an empty stored text does not: it skips the move and
        // ends at the check below as an empty result.
        Ref<String> plain = GetStoredPassword();
        if (plain.Get() == nullptr)
        {
            // A password from before the credential store sits in the data folder in the old
            // cipher: moved into the store, the file deleted only once the store has it.
            Ref<LoadResult> file = BaseFun::ReadFile(PlainPasswordPath(), 1);
            if (file.Get() == nullptr || String::IsNullOrEmpty(file->text))
                return String::Empty();
            try
            {
                // Text that does not decipher throws. The catch turns that into an empty result,
                // and the file stays where it is.
                plain = GameUtil::DecryptText(file->text);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                Debug::LogError(QUORAX_STR("The saved password does not decipher: it reads as empty."));
                return String::Empty();
            }
            if (String::IsNullOrEmpty(plain))
                return String::Empty();
            // If the store refuses, plain is still used for this session, and the next load that
            // finds no stored password tries the move again.
            if (PutStoredPassword(plain))
                System::IO::File::Delete(PlainPasswordPath());
            else
                Debug::LogError(QUORAX_STR("The credential store did not take the saved password; the old file stays."));
        }
        if (String::IsNullOrEmpty(plain))
            return String::Empty();
        // Reached only with a non-empty password, so an empty result leaves the password member as
        // it was.
        password = plain;
        return password;
    }

    void RequestApi::ForgetSavedPassword()
    {
        // Both places have to be cleared. If the old file were left, the next LoadSavedPassword
        // would find the store empty and move the old password back into it.
        DeleteStoredPassword();
        System::IO::File::Delete(PlainPasswordPath());
    }

    // [SECTION] Account check and registration
    namespace
    {
        bool MatchesAccountPattern(const Ref<String>& text)
        {
            // IsMatch accepts a match anywhere in the text, so whether the whole text is checked
            // depends on the pattern having anchors. Both callers rule out null and empty text
            // first.
            return System::Text::RegularExpressions::Regex::IsMatch(text, Text(lobby_texts::kAccountPattern));
        }

        void ShowRegisterNotice(const char* text, int32_t style) { NoticeService::get_Instance()->ShowStyled(Text(text), style); }
    }

    void RequestApi::SendAccountCheck(Ref<String> account)
    {
        if (String::IsNullOrEmpty(account))
        {
            ShowRegisterNotice(lobby_texts::kNoAccountNotice, 2);
            return;
        }
        if (!MatchesAccountPattern(account))
        {
            NoticeService::get_Instance()->Show(Text(lobby_texts::kBadAccountNotice));
            return;
        }
        Debug::Log(QUORAX_STR("Account check sent."));
        Ref<AccountCheckBody> body = New<AccountCheckBody>();
        body->account = account;
        // The callback is null although a reply is wanted, so the answer has to be picked up
        // elsewhere than at this call.
        HttpApi::get_Instance()->Send(NewHead(lobby_texts::kAccountCheckId), body, Ref<HttpApi::ReplyCallback>(), true);
    }

    void RequestApi::Register(Ref<String> account, Ref<String> secondText, Ref<String> newPassword, int32_t flag, int32_t code)
    {
        // Refused before anything is stored: a flag of 2 is logged and leaves registeredAccount
        // and registeredPassword as they were.
        if (flag > 1)
        {
            Debug::LogError(String::Concat(QUORAX_STR("Registration refused: flag "), System::ToString(flag)));
            return;
        }
        // Kept before the field checks, so these hold the latest attempt, even one turned down
        // below. They do not show that an account exists.
        registeredAccount = account;
        registeredPassword = newPassword;
        // The null test is needed here because the length is logged before the check for empty
        // fields.
        const int32_t secondLength = secondText.Get() != nullptr ? secondText->get_Length() : 0;
        Debug::Log(String::Concat(QUORAX_STR("Registration of a name of "), System::ToString(secondLength), QUORAX_STR(" characters")));
        if (String::IsNullOrEmpty(account) || String::IsNullOrEmpty(secondText) || String::IsNullOrEmpty(newPassword))
        {
            ShowRegisterNotice(lobby_texts::kEmptyFieldsNotice, 1);
            return;
        }
        // The password must fit the same pattern as the account; secondText is not held to it.
        if (!MatchesAccountPattern(account) || !MatchesAccountPattern(newPassword))
        {
            ShowRegisterNotice(lobby_texts::kBadPatternNotice, 1);
            return;
        }
        if (!GameDefaults::IsAllowedText(secondText))
            ShowRegisterNotice(lobby_texts::kNotAllowedNotice, 1);
        // The separator may not occur in any of the three texts. A text that contains it ends the
        // registration without a notice.
        const Ref<String> separator = Text(lobby_texts::kSignInSeparator);
        if (secondText->Contains(separator) || account->Contains(separator) || newPassword->Contains(separator))
            return;
        // Both limits are inclusive: a length equal to kMaxLength or kMinLength passes. secondText
        // has no lower limit here beyond the earlier check that it is not empty. Lengths are
        // counted in characters, not in bytes or display width.
        if (account->get_Length() > lobby_texts::kMaxLength)
            return ReportError(lobby_texts::kAccountTooLong);
        if (account->get_Length() < lobby_texts::kMinLength)
            return ReportError(lobby_texts::kAccountTooShort);
        if (secondText->get_Length() > lobby_texts::kMaxLength)
            return ReportError(lobby_texts::kSecondTextTooLong);
        if (newPassword->get_Length() > lobby_texts::kMaxLength || newPassword->get_Length() < lobby_texts::kMinLength)
            return ReportError(lobby_texts::kBadPasswordLength);
        Ref<RegisterBody> body = New<RegisterBody>();
        body->account = account;
        body->secondText = secondText;
        body->password = newPassword;
        body->code = code;
        body->flag = flag;
        body->clientTag = ClientConfig::clientTag;
        HttpApi::get_Instance()->Send(NewHead(lobby_texts::kRegisterId), body, Ref<HttpApi::ReplyCallback>(), true);
    }

    // The width cut applies only when every character is one byte per width unit in the base
    // encoding (a character outside it would count differently).
    bool RequestApi::TooWideInBaseEncoding(Ref<String> text)
    {
        // With a kNameWidth of 12, say, a text 20 units wide and 20 bytes long is too wide and
        // gets cut. One 20 units wide but 30 bytes long is not, and neither is one exactly 12
        // units wide.
        const int32_t width = DisplayWidth(text);
        return width > kNameWidth && width == ByteCount(text);
    }

    // Returns 0 when the login is refused locally and 1 once the request has been handed to
    // HttpApi. A 1 does not mean that the server accepted the account. Guest, external and typed
    // logins all pass through here, so the checks apply to each of them.
    int32_t RequestApi::LoginByAccount()
    {
        Ref<String> forbidden = Text(kForbiddenText);
        // A null account is refused along with a forbidden character, while a null password passes
        // the next check and goes into the body as it is.
        if (accountName.Get() == nullptr || accountName->Contains(forbidden))
        {
            NoticeService::get_Instance()->Show(Text(kBadAccountText));
            return 0;
        }
        if (password.Get() != nullptr && password->Contains(forbidden))
        {
            NoticeService::get_Instance()->Show(Text(kBadPasswordText));
            return 0;
        }
        Ref<Req50001> body = New<Req50001>();
        body->account = accountName;
        body->password = password;
        body->deviceText = ClientStatics::deviceText;
        LevelLog::Info(String::Concat(QUORAX_STR("Login of the account "), accountName));
        // Only the copy in the body is shortened; accountName keeps the full text, which is also
        // what SaveCredentials writes.
        if (!String::IsNullOrEmpty(accountName) && !String::IsNullOrEmpty(password) && TooWideInBaseEncoding(accountName))
            body->account = CutToWidth(accountName, kNameWidth);
        Ref<ClientData> client = ClientData::get_Instance();
        // The slots must follow the order of the placeholders {0} to {4} in the format text below.
        Ref<Array<Ref<System::Object>>> facts = Array<Ref<System::Object>>::New(5);
        facts->at(0) = Box(externalKind);
        facts->at(1) = Box(LengthOf(externalId));
        facts->at(2) = Box(LengthOf(externalName));
        facts->at(3) = Box(client->platform);
        facts->at(4) = client->clientText;
        // The saved sign-in's id and key are secrets: only their lengths go to the log.
        LevelLog::Info(String::Format(QUORAX_STR("External kind {0}, id of {1} characters, key of {2} characters, platform {3}, client {4}"), facts));
        // The external fields of the body are filled only for a positive kind; an ordinary login
        // leaves them as the constructor set them.
        if (externalKind > 0)
        {
            if (!String::IsNullOrEmpty(externalId))
            {
                LevelLog::Info(QUORAX_STR("External sign-in."));
                // Here the member itself is shortened, so later logins start from the cut name.
                if (TooWideInBaseEncoding(externalName))
                    externalName = CutToWidth(externalName, kNameWidth);
            }
            body->names = Array<Ref<String>>::New(1);
            body->names->at(0) = externalName;
            body->platform = client->platform;
            body->externalKind = externalKind;
            // The limit is in bytes: an id of 30 characters at two bytes each counts as 60. A null
            // id counts as 0 and passes. An id over the limit stops the login and is not cut,
            // unlike the names and the password.
            const int32_t idBytes = externalId.Get() != nullptr ? ByteCount(externalId) : 0;
            if (idBytes > kExternalIdBytes)
            {
                LevelLog::Error(String::Format(QUORAX_STR("The external id of kind {0} is {1} bytes long"), Box(externalKind), Box(idBytes)));
                return 0;
            }
            body->externalId = externalId;
            body->clientText = client->clientText;
        }
        // This second limit counts characters and applies after the width cut, so it also catches
        // long names that TooWideInBaseEncoding let through. The length test must come first,
        // since Substring fails when asked for more characters than the text has.
        if (body->account.Get() != nullptr && body->account->get_Length() > kNameLength)
            body->account = body->account->Substring(0, kNameLength);
        if (body->password.Get() != nullptr && body->password->get_Length() > kNameLength)
            body->password = body->password->Substring(0, kNameLength);
        // Both members take over exactly what is sent, after all cuts. loginName can therefore be
        // shorter than accountName.
        loginName = body->account;
        password = body->password;
        Debug::Log(String::Format(QUORAX_STR("Login on platform {0} as {1}"), Box(client->platform), loginName));
        HttpApi::get_Instance()->Send(NewHead(50001), body, Ref<HttpApi::ReplyCallback>(), false);
        return 1;
    }

    void RequestApi::SaveCredentials(bool save)
    {
        // False means that nothing new is saved; it does not erase what an earlier login stored.
        // ForgetSavedPassword does that for the password.
        if (!save)
            return;
        // The password goes only to the credential store, never into the data folder.
        if (String::IsNullOrEmpty(password))
            DeleteStoredPassword();
        else if (!PutStoredPassword(password))
            Debug::LogError(QUORAX_STR("The credential store did not take the password: it is not kept."));
        // The old file goes whether or not the store took the password. Otherwise
        // LoadSavedPassword could later fall back to it and bring back an outdated password.
        System::IO::File::Delete(PlainPasswordPath());
        Ref<String> namePath = String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kAccountFile));
        BaseFun::WriteFile(namePath, accountName);
        try
        {
            // The mode can be set only once the file exists, hence after the write. A failure is
            // logged and the saved account name stays in place.
            System::IO::File::SetUnixFileMode(namePath, kCredentialFileMode);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            Debug::LogError(QUORAX_STR("The account file could not be made private."));
        }
    }
}
