/*
 * Holds the client's game id and user number and runs its start-up. Begin sets up the application
 * services and then starts a routine that launches a group of wait routines side by side.
 * Separately, OnIdentityReply passes the server's identity on to the request API and updates the
 * user number. That number is stored as text and parsed on each read, so userNumberText has to
 * stay a decimal number that fits 32 bits.
 */
#include "Game/Requests/ClientSetup.h"
#include "Game/Common/GameText.h"

#include "Game/Session/AppServices.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        using StringRef = ClientSetup::StringRef;
        // The third and sixth texts are the versioned file cache's default and the room
        // information store's flag.
        constexpr const char* kStartupTexts[10] = { "main", "0", "lobby", "hall", "1", "room", "table", "shop", "mail", "help" };
    }

    void ClientSetup::StaticConstructor() { s_Tag = QUORAX_STR("ClientSetup"); }

    ClientSetup::ClientSetup()
    {
        TypeInit<ClientSetup>();
        options = New<System::Object>();
        gameId = kDefaultGameId;
        userNumberText = QUORAX_STR("10000");
        // The size, the loop bound and the length of kStartupTexts are the same ten and have to
        // change together.
        startupTexts = Array<StringRef>::New(10);
        for (int32_t i = 0; i < 10; ++i)
            startupTexts->at(i) = Text(kStartupTexts[i]);
    }

    // The default game id 11 gives 110000. The product is a 32-bit integer, so gameId has to stay
    // at or below 214748.
    int32_t ClientSetup::get_IdBase() { return gameId * 10000; }

    int32_t ClientSetup::GetUserNumber() { return System::Parse<int32_t>(userNumberText); }

    void ClientSetup::OnIdentityReply(StringRef reply)
    {
        Ref<IdentityReply> record = PackUtil::FromJson<IdentityReply>(reply);
        if (record.Get() == nullptr)
        {
            // userNumberText has not been touched yet, so the log names the user from before this
            // reply.
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kBadReply), System::ToString(GetUserNumber())));
            return;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        api->set_IdentityText(record->text);
        api->set_ModeText(Text(kModeText));
        // Converted to text for storage: a number 42 becomes "42", which GetUserNumber turns back
        // into 42. The log line below then shows the new number.
        userNumberText = System::ToString(record->number);
        MorvaEngine::Debug::Log(System::String::Concat(Text(kIdentityLog), userNumberText, Text(kIdentitySeparator), record->text));
    }

    void ClientSetup::Begin()
    {
        // The services come first, because the start-up routine may begin to run as soon as it is
        // started.
        AppServices::Setup();
        StartCoroutine(CreateStartupRoutine());
    }

    Ref<System::Collections::IEnumerator> ClientSetup::CreateStartupRoutine()
    {
        MorvaEngine::Debug::Log(Text(kStartupLog));
        // The wait routines are started but not waited for, so they run beside each other and this
        // routine goes on to its own last step at once.
        for (int32_t i = 0; i < kWaitRoutines; ++i)
            StartCoroutine(CreateWaitRoutine());
        MorvaEngine::Debug::Log(Text(kStartupLog));
        co_yield Box(1111);
    }

    // Static because it uses nothing of the component; each call makes a routine with a loop
    // counter of its own.
    Ref<System::Collections::IEnumerator> ClientSetup::CreateWaitRoutine()
    {
        for (int32_t i = 0; i < 3; ++i)
            co_yield Ref<System::Object>();
        co_yield Box(222);
    }
}

QUORAX_REGISTER(game::ClientSetup::IdentityReply, game::kGameImage)
{
    QUORAX_FIELD(number);
    QUORAX_FIELD(text);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ClientSetup, game::kGameImage)
{
    QUORAX_NESTED(IdentityReply);
    QUORAX_FIELD(options, QUORAX_PRIVATE);
    QUORAX_FIELD(gameId);
    QUORAX_FIELD(userNumberText);
    QUORAX_FIELD(startupTexts, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Tag, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(get_IdBase);
    QUORAX_METHOD(GetUserNumber);
    QUORAX_METHOD(OnIdentityReply);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(CreateStartupRoutine);
    QUORAX_METHOD(CreateWaitRoutine);
    // Start and OnEnable have empty bodies, so start-up does not begin until something calls
    // Begin.
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnEnable);
}
