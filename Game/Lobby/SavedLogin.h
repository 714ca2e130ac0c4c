#pragma once
// [SECTION] SavedLogin: the client-wide sign-in service. It takes the result texts of the two
// sign-in paths from the platform bridge into the request API's login values and continues
// the start-up with the connection request. One instance, made by the type's initialiser,
// which also notes whether the test-mode marker file existed when the client started.
// First cut: no saved sign-in record yet, so TryAutoSignIn always starts a fresh sign-in.
//   - OnSignInResult (kind, text): kind 100 needs 8 parts, kind 200 needs 4 (split on the
//     bridge's sign-in separator): login id (part 0) and key (part 1) into the request API's
//     external id and name, the number (part 2), the text (part 3, or 7 for kind 100, trimmed).
//     A result that does not read (too few parts, a number that is no number) changes nothing.
//     Without a login id or text: one message box. Then the login kind; with useCallback the
//     callback hears the kind, otherwise SignedIn is raised and the sign-in starts.
//   - resultCallback is also the sign-in's error handler (RequestApi.ReportError).
//   Logs carry kinds, counts and lengths, never the texts. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class SavedLogin final : public System::Object
    {
        QUORAX_CLASS(SavedLogin, "", "SavedLogin", System::Object)
        QUORAX_CCTOR(SavedLogin)

    public:
        using StringRef = Ref<System::String>;

        SavedLogin();
        static Ref<SavedLogin> get_Instance();
        static bool get_MarkerExists() { TypeInit<SavedLogin>(); return markerExists; }
        static StringRef get_MarkerPath() { TypeInit<SavedLogin>(); return markerPath; }

        void OnSignInResult(int32_t kind, StringRef text);
        // 1 when a fresh sign-in was started from a saved one; 0 otherwise.
        int32_t TryAutoSignIn(int32_t kind);
        void StartSignIn();
        void add_SignedIn(Ref<System::Action<>> handler);
        void remove_SignedIn(Ref<System::Action<>> handler);

        static inline Ref<SavedLogin> instance;
        static inline bool markerExists;
        static inline StringRef markerPath;

        Ref<System::Action<int32_t>> resultCallback;
        bool signInStarted;
        int32_t loginNumber;
        StringRef loginText;
        bool useCallback;
        Event<System::Action<>> SignedIn;

    private:
        void StartPlatformSignIn(int32_t kind);
    };
}
