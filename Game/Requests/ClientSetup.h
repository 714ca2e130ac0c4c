#pragma once
// [SECTION] ClientSetup: the scene component that carries the client's game id (the base of
// its message ids, gameId x 10000) and its start-up texts, through a single-instance slot the
// scene code sets.
//   - OnIdentityReply: a JSON reply {"number", "text"} hands the identity text and the fixed
//     mode text to the request API and keeps the number as the user number; a reply that does
//     not read changes nothing and logs the current user number.
//   - Begin: the application services' one-time set-up, then the start-up routine on this
//     component, which starts five wait routines at once and yields 1111; each wait routine
//     yields three empty steps and then 222.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class ClientSetup final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ClientSetup, "", "ClientSetup", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(ClientSetup)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kDefaultGameId = 11;
        static constexpr int32_t kWaitRoutines = 5;
        static constexpr const char* kModeText = "client";
        static constexpr const char* kIdentityLog = "identity ";
        static constexpr const char* kIdentitySeparator = " : ";
        static constexpr const char* kBadReply = "identity reply does not read; user ";
        static constexpr const char* kStartupLog = "client start-up";

        // The reply record: the user number and the identity text.
        class IdentityReply final : public System::Object
        {
            QUORAX_CLASS(IdentityReply, "", "IdentityReply", System::Object)

        public:
            IdentityReply() {}
            int32_t number;
            StringRef text;
        };

        ClientSetup();

        static Ref<ClientSetup> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<ClientSetup> value) { s_Instance = value; }

        int32_t get_IdBase();
        int32_t GetUserNumber();
        void OnIdentityReply(StringRef reply);
        void Begin();
        Ref<System::Collections::IEnumerator> CreateStartupRoutine();
        static Ref<System::Collections::IEnumerator> CreateWaitRoutine();
        void Start() {}
        void OnEnable() {}

        Ref<System::Object> options;
        int32_t gameId;
        StringRef userNumberText;
        Ref<Array<StringRef>> startupTexts;  // the ten further fixed texts

    private:
        static inline StringRef s_Tag;
        static inline Ref<ClientSetup> s_Instance;
    };
}
