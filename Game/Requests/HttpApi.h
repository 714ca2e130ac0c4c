#pragma once
// [SECTION] HttpApi: the messages that do not travel over the game connection (the account
// login, the timing batch, some service requests) go to the web host as one form field
// holding the Base64 text frame of a header and an optional body; the reply is a text frame
// too. All work runs as coroutines on the shared runner (BaseFun.StartCoroutine), main
// thread only.
//   - Base URL: the prefix setting (urlPrefix, "https://" by default: the login posts the
//     password), a host, ":", the port (19666; tests set their loopback server's) and the
//     path. With a platform host in the shell's settings (PlatformNatives.h) that host and
//     its port are the one host and the fallback. goodUrls holds the base URLs that answered
//     the probe (message 40003) with the expected text; without any, the fallback host's.
//     Probes and posts time out after 3 s, GETs after 5 s.
//   - A request with retry is tried 1 + get_UrlCount times; the last failure calls back once
//     with the failure text and adds a kind-2 timing. A reply handled more than 3 s (engine
//     time) after the start adds a kind-0 timing; an unreadable reply or a throwing callback
//     a kind-1 one. An empty reply calls nothing and hides no panel (a warning names it). A request sent without
//     a callback hands its reply (or failure) to AppEvents.OnHttpReply.
//   - Timings: a new record starts at count 1; a report equal in id, text and kind adds 1 to
//     the listed one. FlushTimings sends them all (60042) at most every 300 s.
//   - ToUnixTime converts a date to UTC by its kind and counts from 1970-01-01 UTC.
//   - EncryptText/DecryptText: AES-ECB, PKCS#7, the Base64 key; null or empty input comes
//     back as it is, any error gives null. GenerateKey: 16 random bytes as Base64.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine
{
    class ManagedBehaviour;
}

namespace game
{
    class PackHead;
    class TimingRecord;

    class HttpApi final : public System::Object
    {
        QUORAX_CLASS(HttpApi, "", "HttpApi", System::Object)
        QUORAX_CCTOR(HttpApi)

    public:
        using StringRef = Ref<System::String>;
        using ReplyCallback = System::Action<Ref<PackHead>, StringRef>;
        using TextCallback = System::Action<StringRef>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using TimingList = System::Collections::Generic::List<Ref<TimingRecord>>;

        static constexpr int32_t kPort = 19666;
        static constexpr int32_t kPostTimeoutSeconds = 3;
        static constexpr int32_t kGetTimeoutSeconds = 5;
        static constexpr float kSlowReplySeconds = 3.0f;
        static constexpr float kFlushSeconds = 300.0f;
        static constexpr int32_t kProbeId = 40003;
        static constexpr int32_t kTimingBatchId = 60042;
        static constexpr const char* kDefaultPrefix = "https://";
        static constexpr const char* kSeparator = ":";
        static constexpr const char* kPath = "/service/gate";
        static constexpr const char* kFieldName = "data";
        static constexpr const char* kProbeReply = "gate-ok";
        static constexpr const char* kFailureText = "request failed";
        static constexpr const char* kStampParameter = "t=";

        HttpApi();
        static Ref<HttpApi> get_Instance();
        static void set_Instance(Ref<HttpApi> value) { Instance = value; }

        StringRef get_BaseUrl();
        int32_t get_UrlCount();
        StringRef BaseUrlOf(StringRef host);

        void Send(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, bool retry);
        void SendCode(int32_t code, Ref<ReplyCallback> callback, bool retry);
        Routine SendRoutine(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, int32_t attempts);
        Routine SendCodeRoutine(int32_t code, Ref<ReplyCallback> callback, int32_t attempts);
        void GetText(StringRef url, bool addStamp, Ref<TextCallback> callback);
        Routine ProbeHosts();

        static void AddTiming(int32_t id, StringRef text, int32_t kind);
        static Ref<Array<Ref<TimingRecord>>> FlushTimings();
        static int64_t ToUnixTime(System::DateTime dateTime, bool inSeconds);
        static StringRef GenerateKey();
        static StringRef EncryptText(StringRef plain, StringRef keyBase64);
        static StringRef DecryptText(StringRef cipherBase64, StringRef keyBase64);
        static Ref<MorvaEngine::ManagedBehaviour> get_Runner();

        Ref<Array<StringRef>> hosts;
        Ref<Array<StringRef>> fallbackHosts;
        Ref<System::Collections::Generic::List<StringRef>> goodUrls;
        int32_t urlCount;
        StringRef urlPrefix;
        int32_t port;

        static inline Ref<HttpApi> Instance;
        static inline Ref<TimingList> timings;
        static inline float lastFlush;
        static inline Ref<ReplyCallback> defaultCallback;

    private:
        Routine RequestRoutine(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, int32_t attempt);
        Routine ProbeRoutine(StringRef url);
        Routine GetRoutine(StringRef url, bool addStamp, Ref<TextCallback> callback);
        void FillHeader(const Ref<PackHead>& header);
    };
}
