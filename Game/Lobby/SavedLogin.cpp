#include "Game/Lobby/SavedLogin.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Common/NativeText.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace texts = lobby_texts;

    namespace
    {
        constexpr int32_t kWxParts = 8;
        constexpr int32_t kSecondParts = 4;
        constexpr int32_t kWxTextPart = 7;
        constexpr int32_t kSecondTextPart = 3;

        constexpr int32_t kRecordKindPart = 0, kRecordIdPart = 1, kRecordKeyPart = 2, kRecordNumberPart = 3, kRecordTextPart = 4,
                          kRecordDayPart = 5;

        Ref<String> SavedText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        bool SavedLoginEmpty(const Ref<String>& text) { return text.Get() == nullptr || text->get_Length() == 0; }
        Ref<String> SavedDataPath(const char* name) { return String::Concat(MorvaEngine::Application::get_persistentDataPath(), SavedText(name)); }
        Ref<Array<Ref<String>>> SplitSignInText(const Ref<String>& text) { return text->Split(SavedText(texts::kSignInSeparator)->ToCharArray()); }

        // [SECTION] The credential store, through the shell's entries
        Ref<String> GetStoredRecord()
        {
            const PlatformNatives& natives = GetPlatformNatives();
            if (natives.credentialGet == nullptr)
                return nullptr;
            char* value = natives.credentialGet(SavedLogin::kRecordItem);
            if (value == nullptr)
                return nullptr;
            Ref<String> record(QuoraxStringNew(value));
            if (natives.freeText != nullptr)
                natives.freeText(value);
            return record;
        }
        bool PutStoredRecord(const Ref<String>& record)
        {
            const PlatformNatives& natives = GetPlatformNatives();
            if (natives.credentialPut == nullptr)
                return false;
            const NativeText value(record);
            return natives.credentialPut(SavedLogin::kRecordItem, value.get()) != 0;
        }
        void DeleteStoredRecord()
        {
            if (GetPlatformNatives().credentialDelete != nullptr)
                GetPlatformNatives().credentialDelete(SavedLogin::kRecordItem);
        }
    }

    void SavedLogin::StaticConstructor()
    {
        instance = nullptr;
        markerExists = false;
        markerPath = SavedDataPath(texts::kTestModeMarker);
        instance = New<SavedLogin>();
        markerExists = System::IO::File::Exists(markerPath);
    }

    SavedLogin::SavedLogin()
    {
        TypeInit<SavedLogin>();
        savedNumber = -1;
        fixedNames = New<System::Collections::Generic::List<StringRef>>();
        tag = -1;
        loginNumber = -1;
        loginText = String::Empty();
        LoadNumber();
        fixedNames->Add(SavedText(texts::kWxModeText));
        fixedNames->Add(SavedText(texts::kSecondModeText));
    }

    void SavedLogin::LoadNumber()
    {
        Ref<LoadResult> read = BaseFun::ReadFile(SavedDataPath(kNumberFile), 1);
        if (read.Get() == nullptr || SavedLoginEmpty(read->text))
            return;
        // A file that does not read as a number leaves the number unknown rather than the service unmade.
        int32_t number = 0;
        if (System::TryParse<int32_t>(read->text->Trim(), number))
            savedNumber = number;
        else
            LevelLog::Error(QUORAX_STR("Saved sign-in: the number file does not read."));
    }

    void SavedLogin::SaveNumber()
    {
        if (savedNumber >= 0)
            BaseFun::WriteFile(SavedDataPath(kNumberFile), System::ToString(savedNumber));
    }

    bool SavedLogin::IsExpired(int32_t saved, int32_t today, int32_t month)
    {
        bool expired = today - saved > kFreshDays;
        // Only a day before the saving day means the month turned (the day after the 27th of
        // March is no wrap, though it lies before the 27th + 2).
        if (today < saved)
        {
            const int32_t counted = month == kMarch ? saved + kMarchExtraDays : saved;
            expired = expired || kMonthDays - counted + today > kFreshDays + 1;
        }
        return expired;
    }

    Ref<SavedLogin> SavedLogin::get_Instance()
    {
        TypeInit<SavedLogin>();
        return instance;
    }

    void SavedLogin::OnSignInResult(int32_t kind, StringRef text)
    {
        if (SavedLoginEmpty(text))
            return;
        Ref<Array<StringRef>> parts = SplitSignInText(text);
        Ref<Array<Ref<System::Object>>> facts = Array<Ref<System::Object>>::New(2);
        facts->at(0) = Box(kind);
        facts->at(1) = Box(parts->get_Length());
        LevelLog::Error(String::Format(QUORAX_STR("Sign-in result of kind {0}: {1} parts"), facts));
        Ref<RequestApi> api = RequestApi::get_Instance();
        const bool wx = kind == texts::kWxSignIn && parts->get_Length() >= kWxParts;
        const bool second = kind == texts::kSecondSignIn && parts->get_Length() >= kSecondParts;
        if (wx || second)
        {
            api->set_ExternalId(parts->at(0));
            api->set_ExternalName(parts->at(1));
            loginNumber = System::Parse<int32_t>(parts->at(2));
            loginText = parts->at(wx ? kWxTextPart : kSecondTextPart)->Trim();
            api->set_ModeText(SavedText(wx ? texts::kWxModeText : texts::kSecondModeText));
            api->set_IdentityText(SavedText(texts::kSourceText));
        }
        if (SavedLoginEmpty(api->externalId) || SavedLoginEmpty(loginText))
        {
            GameUtil::ShowMessageBox(SavedText(texts::kSignInFailureBox), SavedText(texts::kBoxTitle), SavedText(texts::kSignInMissingText), 1,
                                     -1, nullptr);
            return;
        }
        api->externalKind = kind;
        facts->at(1) = Box(loginText->get_Length());
        LevelLog::Error(String::Format(QUORAX_STR("Sign-in of kind {0} taken, its text {1} characters"), facts));
        const int32_t today = System::DateTime::get_Now().get_Day();
        const StringRef values[kRecordParts] = { System::ToString(kind), api->externalId,    api->get_ExternalName(),
                                                 System::ToString(loginNumber), loginText, System::ToString(today) };
        Ref<Array<StringRef>> record = Array<StringRef>::New(2 * kRecordParts - 1);
        for (int32_t i = 0; i < kRecordParts; ++i)
        {
            if (i > 0)
                record->at(2 * i - 1) = SavedText(texts::kSignInSeparator);
            record->at(2 * i) = values[i];
        }
        if (!PutStoredRecord(String::Concat(record)))
            LevelLog::Error(QUORAX_STR("Saved sign-in: the credential store did not keep the record."));
        if (useCallback)
        {
            if (resultCallback.Get() != nullptr)
                resultCallback->Invoke(kind);
            return;
        }
        MorvaEngine::Debug::Log(QUORAX_STR("Sign-in continues with the connection."));
        SignedIn.Invoke();
        StartSignIn();
    }

    int32_t SavedLogin::TryAutoSignIn(int32_t kind)
    {
        MorvaEngine::Debug::LogError(String::Concat(QUORAX_STR("Sign-in of kind "), System::ToString(kind), QUORAX_STR(" looks for a saved one.")));
        const StringRef text = ReadRecord();
        if (SavedLoginEmpty(text))
        {
            StartPlatformSignIn(kind);
            return 0;
        }
        Ref<Array<StringRef>> parts = SplitSignInText(text);
        if (parts->get_Length() < kRecordParts)
        {
            DeleteRecord();
            return 0;
        }
        int32_t savedKind = 0, number = 0, savedDay = 0;
        const bool reads = System::TryParse<int32_t>(parts->at(kRecordKindPart), savedKind) &&
                           System::TryParse<int32_t>(parts->at(kRecordNumberPart), number) &&
                           System::TryParse<int32_t>(parts->at(kRecordDayPart), savedDay);
        const System::DateTime now = System::DateTime::get_Now();
        // A record whose numbers do not read came from outside the process: it is dropped and
        // counts as stale rather than ending the start-up.
        if (!reads)
            DeleteRecord();
        const bool stale = !reads || IsExpired(savedDay, now.get_Day(), now.get_Month()) || savedKind != kind;
        LevelLog::Error(String::Concat(QUORAX_STR("Saved sign-in stale: "), stale ? QUORAX_STR("True") : QUORAX_STR("False")));
        if (stale)
        {
            StartPlatformSignIn(kind);
            return 1;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        api->externalKind = savedKind;
        api->set_ExternalId(parts->at(kRecordIdPart));
        api->set_ExternalName(parts->at(kRecordKeyPart));
        loginNumber = number;
        loginText = parts->at(kRecordTextPart)->Trim();
        if (useCallback)
        {
            if (resultCallback.Get() != nullptr)
                resultCallback->Invoke(kind);
        }
        else
        {
            StartSignIn();
        }
        return 0;
    }

    SavedLogin::StringRef SavedLogin::ReadRecord()
    {
        const StringRef stored = GetStoredRecord();
        if (!SavedLoginEmpty(stored))
            return stored;
        // A record from before the credential store: moved into it, the file deleted only once the store has it.
        const StringRef plainPath = SavedDataPath(kPlainRecordFile);
        if (!System::IO::File::Exists(plainPath))
            return stored;
        const StringRef plain = System::IO::File::ReadAllText(plainPath);
        if (PutStoredRecord(plain))
            System::IO::File::Delete(plainPath);
        else
            LevelLog::Error(QUORAX_STR("Saved sign-in: the credential store did not take the plain record; the file stays."));
        return plain;
    }

    void SavedLogin::DeleteRecord()
    {
        DeleteStoredRecord();
        System::IO::File::Delete(SavedDataPath(kPlainRecordFile));
    }

    void SavedLogin::StartPlatformSignIn(int32_t kind)
    {
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        if (kind == texts::kSecondSignIn)
            bridge->SecondLogin(true);
        else if (kind == texts::kWxSignIn)
            bridge->WxLogin();
    }

    void SavedLogin::add_SignedIn(Ref<System::Action<>> handler) { SignedIn.Add(handler); }
    void SavedLogin::remove_SignedIn(Ref<System::Action<>> handler) { SignedIn.Remove(handler); }

    void SavedLogin::StartSignIn()
    {
        signInStarted = true;
        RequestApi::get_Instance()->Connect();
    }
}

namespace game
{
    namespace
    {
        // The request API's sign-in errors reach the sign-in service's handler.
        struct SavedLoginRequestHooks
        {
            SavedLoginRequestHooks()
            {
                RequestApi::lobbyHooks.reportError = [](int32_t code) {
                    Ref<SavedLogin> service = SavedLogin::get_Instance();
                    if (service.Get() != nullptr && service->resultCallback.Get() != nullptr)
                        service->resultCallback->Invoke(code);
                };
            }
        } s_SavedLoginRequestHooks;
    }
}

QUORAX_REGISTER(game::SavedLogin, game::kGameImage)
{
    QUORAX_FIELD(instance);
    QUORAX_FIELD(markerExists);
    QUORAX_FIELD(markerPath);
    QUORAX_FIELD(savedNumber);
    QUORAX_FIELD(resultCallback);
    QUORAX_FIELD(fixedNames);
    QUORAX_FIELD(tag);
    QUORAX_FIELD(signInStarted);
    QUORAX_FIELD(requested);
    QUORAX_FIELD(loginNumber);
    QUORAX_FIELD(loginText);
    QUORAX_FIELD(useCallback);
    QUORAX_FIELD(SignedIn, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_MarkerExists);
    QUORAX_METHOD(get_MarkerPath);
    QUORAX_METHOD(OnSignInResult);
    QUORAX_METHOD(TryAutoSignIn);
    QUORAX_METHOD(StartSignIn);
    QUORAX_METHOD(LoadNumber);
    QUORAX_METHOD(SaveNumber);
    QUORAX_METHOD(get_Tag);
    QUORAX_METHOD(set_Tag);
    QUORAX_METHOD(MarkRequested);
    QUORAX_METHOD(add_SignedIn);
    QUORAX_METHOD(remove_SignedIn);
}
