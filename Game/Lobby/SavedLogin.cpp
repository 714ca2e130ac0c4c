#include "Game/Lobby/SavedLogin.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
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

        Ref<String> SavedText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        bool SavedLoginEmpty(const Ref<String>& text) { return text.Get() == nullptr || text->get_Length() == 0; }
    }

    void SavedLogin::StaticConstructor()
    {
        instance = nullptr;
        markerExists = false;
        markerPath = String::Concat(MorvaEngine::Application::get_persistentDataPath(), SavedText(texts::kTestModeMarker));
        instance = New<SavedLogin>();
        markerExists = System::IO::File::Exists(markerPath);
    }

    SavedLogin::SavedLogin()
    {
        TypeInit<SavedLogin>();
        loginNumber = -1;
        loginText = String::Empty();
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
        Ref<Array<StringRef>> parts = text->Split(SavedText(texts::kSignInSeparator)->ToCharArray());
        Ref<Array<Ref<System::Object>>> facts = Array<Ref<System::Object>>::New(2);
        facts->at(0) = Box(kind);
        facts->at(1) = Box(parts->get_Length());
        LevelLog::Error(String::Format(QUORAX_STR("Sign-in result of kind {0}: {1} parts"), facts));
        Ref<RequestApi> api = RequestApi::get_Instance();
        const bool wx = kind == texts::kWxSignIn && parts->get_Length() >= kWxParts;
        const bool second = kind == texts::kSecondSignIn && parts->get_Length() >= kSecondParts;
        int32_t number = 0;
        if ((wx || second) && System::TryParse<int32_t>(parts->at(2), number))
        {
            api->set_ExternalId(parts->at(0));
            api->set_ExternalName(parts->at(1));
            loginNumber = number;
            loginText = parts->at(wx ? kWxTextPart : kSecondTextPart)->Trim();
            api->set_ModeText(SavedText(wx ? texts::kWxModeText : texts::kSecondModeText));
            api->set_IdentityText(SavedText(texts::kSourceText));
        }
        else if (wx || second)
        {
            LevelLog::Error(QUORAX_STR("Sign-in result: its number does not read."));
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
        MorvaEngine::Debug::LogError(String::Concat(QUORAX_STR("Sign-in of kind "), System::ToString(kind), QUORAX_STR(" starts fresh.")));
        StartPlatformSignIn(kind);
        return 0;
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

QUORAX_REGISTER(game::SavedLogin, game::kGameImage)
{
    QUORAX_FIELD(instance);
    QUORAX_FIELD(markerExists);
    QUORAX_FIELD(markerPath);
    QUORAX_FIELD(resultCallback);
    QUORAX_FIELD(signInStarted);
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
    QUORAX_METHOD(add_SignedIn);
    QUORAX_METHOD(remove_SignedIn);
}
