#pragma once
// [SECTION] SavedLogin: the client-wide sign-in service. It takes the result texts of the two
// sign-in paths from the platform bridge into the request API's login values, keeps them as the
// saved sign-in record so that the next start signs in again on its own for about a week, and
// continues the start-up with the connection request. One instance, made by the type's
// initialiser, which also notes whether the test-mode marker file existed when the client started.
//   - OnSignInResult (kind, text): kind 100 needs 8 parts, kind 200 needs 4 (split on the
//     bridge's sign-in separator): login id (part 0) and key (part 1) into the request API's
//     external id and name, the number (part 2, a managed FormatException when it is no
//     number), the text (part 3, or 7 for kind 100, trimmed). Too few parts change nothing.
//     Without a login id or text: one message box. Then the login kind and the record; with
//     useCallback the callback hears the kind, otherwise SignedIn is raised and the sign-in starts.
//   - The record: kind|id|key|number|text|day of the month, in the credential store under
//     kRecordItem (the platform natives' credential entries), never in a plain file. A record
//     still in the old plain file (kPlainRecordFile under the persistent data path) is moved:
//     put into the store, the file deleted only once the store has it.
//   - TryAutoSignIn (kind): no record: the platform's sign-in for the kind, answer 0. Fewer
//     than 6 parts: deleted, answer 0. A record saved more than 6 days ago (across a month's
//     end counted as 30 days, 2 more in March) or of another kind is stale, and so is one whose
//     numbers do not read (then it is also deleted): the platform's sign-in, answer 1. Otherwise
//     its values go into the request API and the sign-in starts (or the callback hears the
//     kind), answer 0.
//   - resultCallback is also the sign-in's error handler (RequestApi.ReportError).
//   - savedNumber comes from kNumberFile under the persistent data path (-1 without one or
//     when it does not read); tag, requested and fixedNames are kept for the lobby.
//   Logs carry kinds, counts, lengths and flags, never the texts or the record. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class SavedLogin final : public System::Object
    {
        QUORAX_CLASS(SavedLogin, "", "SavedLogin", System::Object)
        QUORAX_CCTOR(SavedLogin)

    public:
        using StringRef = Ref<System::String>;

        static constexpr const char* kRecordItem = "saved_login";
        static constexpr const char* kPlainRecordFile = "/saved_login.txt";
        static constexpr const char* kNumberFile = "/login_number.txt";
        static constexpr int32_t kRecordParts = 6;
        static constexpr int32_t kFreshDays = 6;       // a record older than this is stale
        static constexpr int32_t kMonthDays = 30;      // a month's end is counted as 30 days
        static constexpr int32_t kMarchExtraDays = 2;  // March follows a short month
        static constexpr int32_t kMarch = 3;

        SavedLogin();
        static Ref<SavedLogin> get_Instance();
        static bool get_MarkerExists() { TypeInit<SavedLogin>(); return markerExists; }
        static StringRef get_MarkerPath() { TypeInit<SavedLogin>(); return markerPath; }

        void OnSignInResult(int32_t kind, StringRef text);
        // 1 when a fresh sign-in was started from a saved one; 0 otherwise.
        int32_t TryAutoSignIn(int32_t kind);
        void StartSignIn();
        void LoadNumber();
        void SaveNumber();
        int32_t get_Tag() { return tag; }
        void set_Tag(int32_t value) { tag = value; }
        void MarkRequested() { requested = true; }
        // Whether a record saved on day `saved` of the month is stale on `today` of `month`.
        static bool IsExpired(int32_t saved, int32_t today, int32_t month);
        void add_SignedIn(Ref<System::Action<>> handler);
        void remove_SignedIn(Ref<System::Action<>> handler);

        static inline Ref<SavedLogin> instance;
        static inline bool markerExists;
        static inline StringRef markerPath;

        int32_t savedNumber;
        Ref<System::Action<int32_t>> resultCallback;
        Ref<System::Collections::Generic::List<StringRef>> fixedNames;
        int32_t tag;
        bool signInStarted;
        bool requested;
        int32_t loginNumber;
        StringRef loginText;
        bool useCallback;
        Event<System::Action<>> SignedIn;

    private:
        void StartPlatformSignIn(int32_t kind);
        StringRef ReadRecord();
        void DeleteRecord();
    };
}
