/*
 * Sends the game's messages as HTTP posts from coroutines, hands each reply to a callback, and
 * also fetches plain texts. A message first makes sure that a host has answered a probe, and is
 * then encoded, posted, awaited and parsed; failures may be retried before the callback gets the
 * failure text. goodUrls links the two halves: probing fills it, get_BaseUrl reads its first
 * entry, and a final failure removes the address used. Slow, unreadable and failed exchanges are
 * gathered in a static list, which FlushTimings sends through the same path. The AES helpers and
 * ToUnixTime stand apart from this flow.
 */
#include "Game/Requests/HttpApi.h"

#include <string>

#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Aes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::Networking::MorvaWebRequest;
    using System::String;
    using StringRef = HttpApi::StringRef;
    using Routine = HttpApi::Routine;
    namespace Crypto = System::Security::Cryptography;

    namespace
    {
        constexpr const char* kHosts[3] = { "gate1.example.net", "gate2.example.net", "gate3.example.net" };
        constexpr const char* kFallbackHost = "gate.example.org";
        constexpr const char* kGetSeparators[2] = { "?", "&" };
        constexpr const char* kSlowText = "slow reply: ";
        constexpr const char* kUnreadableText = "unreadable reply: ";
        constexpr const char* kFailedText = "request failed: ";

        bool IsEmpty(const StringRef& text) { return text.Get() == nullptr || text->get_Length() == 0; }
        StringRef MessageOf(const QuoraxExceptionWrapper& w) { return w.Exception()->get_Message(); }

        // A request sent without a callback hands its reply to the message hub.
        void ToHub(Ref<PackHead> header, StringRef body) { AppEvents::OnHttpReply(header, body); }

        // Runs a nested routine to its end, handing on what it yields.
        Routine Await(Routine inner)
        {
            // The inner routine is stepped here, so whoever runs the outer one needs no support
            // for nested routines.
            while (inner->MoveNext())
                co_yield inner->get_Current();
        }

        // Waits for a sent request without depending on how the runner treats its operation.
        Routine WaitFor(Ref<MorvaWebRequest> request)
        {
            request->Send();
            // Yields an empty step until the request is done. An error also ends the wait, so
            // callers check get_error afterwards.
            while (!request->get_isDone())
                co_yield Ref<System::Object>();
        }

        // The whole encoded frame travels as the value of a single form field, for messages and
        // probes alike.
        Ref<MorvaEngine::WWWForm> FormOf(StringRef frameText)
        {
            Ref<MorvaEngine::WWWForm> form = New<MorvaEngine::WWWForm>();
            form->AddField(Text(HttpApi::kFieldName), frameText);
            return form;
        }

        // Builds the transform for both directions, so mode and padding cannot drift apart between
        // EncryptText and DecryptText. The key must be the Base64 form of 16, 24 or 32 bytes, the
        // sizes AES knows. An exception raised here is caught by those two callers.
        Ref<Crypto::ICryptoTransform> EcbTransform(StringRef keyBase64, bool encrypt)
        {
            Ref<Crypto::Aes> aes = Crypto::Aes::Create();
            aes->set_Mode(Crypto::CipherMode::ECB);
            aes->set_Padding(Crypto::PaddingMode::PKCS7);
            aes->set_Key(System::Convert::FromBase64String(keyBase64));
            return encrypt ? aes->CreateEncryptor() : aes->CreateDecryptor();
        }
    }

    void HttpApi::StaticConstructor()
    {
        // The list has to exist before the first AddTiming or FlushTimings, both of which use it
        // without a null check.
        timings = New<TimingList>();
        lastFlush = 0.0f;
        Instance = New<HttpApi>();
    }

    HttpApi::HttpApi()
    {
        TypeInit<HttpApi>();
        hosts = Array<StringRef>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            hosts->at(i) = Text(kHosts[i]);
        fallbackHosts = Array<StringRef>::New(1);
        fallbackHosts->at(0) = Text(kFallbackHost);
        goodUrls = New<System::Collections::Generic::List<StringRef>>();
        // Minus one means not counted yet. get_UrlCount counts on first use, after the platform
        // host below may have replaced the list.
        urlCount = -1;
        urlPrefix = Text(kDefaultPrefix);
        port = kPort;
        // A platform named by the settings is the one host, over https, on its own port.
        std::string platformHost;
        int32_t platformPort = 0;
        if (SplitPlatformHost(PlatformHost(), &platformHost, &platformPort))
        {
            // The fallback becomes the same host, so no built-in address is left to fall back to.
            // ProbeHosts then has two entries with one address, which gives a silent platform host
            // a second probe.
            hosts = Array<StringRef>::New(1);
            hosts->at(0) = Text(platformHost.c_str());
            fallbackHosts->at(0) = hosts->at(0);
            port = platformPort;
        }
    }

    Ref<HttpApi> HttpApi::get_Instance()
    {
        TypeInit<HttpApi>();
        return Instance;
    }

    // Joins prefix, host, separator, port and path. The result is also the key under which
    // goodUrls keeps a host, so an address to be added or removed must be built the same way.
    StringRef HttpApi::BaseUrlOf(StringRef host)
    {
        return String::Concat(String::Concat(urlPrefix, host, Text(kSeparator)), System::ToString(port), Text(kPath));
    }

    // Before any host has answered, this gives the first fallback address, so callers that do not
    // probe, such as ClientConfig::FetchConfig, still get a usable form.
    StringRef HttpApi::get_BaseUrl() { return goodUrls->get_Count() > 0 ? goodUrls->get_Item(0) : BaseUrlOf(fallbackHosts->at(0)); }

    int32_t HttpApi::get_UrlCount()
    {
        // Counted once and then kept: a later change to hosts does not alter the retry limit.
        if (urlCount < 0)
            urlCount = hosts->get_Length();
        return urlCount;
    }

    Ref<MorvaEngine::ManagedBehaviour> HttpApi::get_Runner() { return BaseFun::coroutineRunner; }

    void HttpApi::FillHeader(const Ref<PackHead>& header)
    {
        header->ClientKind = System::ToString(2);
        header->Version = wire::kProtocolVersion;
        // Without a player, as before a login, the header keeps the user id it already has.
        if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() != nullptr)
            header->UserId = me->UserId;
    }

    // [SECTION] Sending
    void HttpApi::Send(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, bool retry)
    {
        // The last argument opens or shuts the retry path: 0 lets RequestRoutine try again after
        // an error, while -1 fails its attempt >= 0 test, so the first error is final.
        BaseFun::StartCoroutine(RequestRoutine(header, body, callback, retry ? 0 : -1));
    }

    void HttpApi::SendCode(int32_t code, Ref<ReplyCallback> callback, bool retry)
    {
        Send(New<MsgHead>(code), Ref<System::Object>(), callback, retry);
    }

    Routine HttpApi::SendRoutine(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, int32_t attempts)
    {
        return Await(RequestRoutine(header, body, callback, attempts - 1));
    }

    Routine HttpApi::SendCodeRoutine(int32_t code, Ref<ReplyCallback> callback, int32_t attempts)
    {
        Ref<PackHead> header = New<PackHead>();
        header->MsgId = code;
        return SendRoutine(header, Ref<System::Object>(), callback, attempts);
    }

    // One attempt; a failed attempt with attempts left runs the next one and waits for it.
    Routine HttpApi::RequestRoutine(Ref<PackHead> header, Ref<System::Object> body, Ref<ReplyCallback> callback, int32_t attempt)
    {
        // The routine outlives the call that made it, so it holds its own reference to the object
        // across the yields.
        Ref<HttpApi> self(this);
        const int32_t id = header->MsgId;
        if (id == kProbeId)
            Debug::Log(QUORAX_STR("Probe request."));
        // Returns at once when a good address is known. It must run before get_BaseUrl, which
        // would otherwise give the fallback without a probe.
        for (Routine inner = self->ProbeHosts(); inner->MoveNext();)
            co_yield inner->get_Current();
        const StringRef url = self->get_BaseUrl();
        // Filled again on each attempt and after the probe, so the message carries the player
        // known at the time of sending.
        self->FillHeader(header);
        // The encoder is given an object in each case: a message without a body sends an empty
        // string in place of null.
        Ref<System::Object> payload = body.Get() != nullptr ? body : Ref<System::Object>(String::Empty());
        const StringRef frameText = PackUtil::EncodeObjectText(header, payload, true);
        if (callback.Get() == nullptr)
        {
            // One shared callback is made on first use and serves all requests sent without their
            // own. The assignment below also means that a retry receives it and needs no new
            // choice.
            if (defaultCallback.Get() == nullptr)
                defaultCallback = ReplyCallback::Create(&ToHub);
            callback = defaultCallback;
        }
        Ref<MorvaWebRequest> request = MorvaWebRequest::Post(url, FormOf(frameText));
        request->set_timeout(kPostTimeoutSeconds);
        // The clock starts after probing and encoding, so elapsed covers this post alone.
        const float start = MorvaEngine::Time::get_time();
        for (Routine inner = WaitFor(request); inner->MoveNext();)
            co_yield inner->get_Current();
        const float elapsed = MorvaEngine::Time::get_time() - start;
        const StringRef error = request->get_error();
        if (IsEmpty(error))
        {
            // The reply text is taken out before the request is disposed; nothing reads the
            // request after that.
            const StringRef reply = request->get_downloadHandler()->get_text();
            request->Dispose();
            if (IsEmpty(reply))
            {
                // Nothing is called back (a host answers so when it has nothing to say): said
                // here, so a caller left waiting can be told from a reply that never came.
                Debug::LogWarning(String::Format(QUORAX_STR("The reply to {0} was empty; nothing is called back."), Box(id)));
                co_return;
            }
            Ref<MsgHead> replyHeader;
            try
            {
                const StringRef replyBody = PackUtil::ParseText<MsgHead>(reply, &replyHeader, false);
                // The callback gets an empty header, not null, when the parser filled none in.
                if (replyHeader.Get() == nullptr)
                    replyHeader = New<MsgHead>();
                // The callback runs inside the try, so an exception it throws is logged and
                // counted as an unreadable reply, just like one from the parser, and does not end
                // the routine.
                callback->Invoke(replyHeader, replyBody);
                // Timing kinds are 0 for a slow reply, 1 for one that could not be handled and 2
                // for a final failure. A slow reply is noted only after its callback has returned.
                if (elapsed > kSlowReplySeconds)
                    AddTiming(id, String::Concat(Text(kSlowText), System::ToString(elapsed)), 0);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                Debug::LogError(String::Format(QUORAX_STR("The reply to {0} could not be handled: {1}"), Box(id), MessageOf(w)));
                AddTiming(id, String::Concat(Text(kUnreadableText), MessageOf(w)), 1);
            }
        }
        else
        {
            // The error text was copied above, so the request can be released before a retry opens
            // the next one.
            request->Dispose();
            // With three hosts and a start at 0, failures at attempts 0, 1 and 2 each lead to
            // another post and a failure at 3 is final: four posts at most. With a single platform
            // host it is two.
            if (attempt >= 0 && attempt < self->get_UrlCount())
            {
                for (Routine inner = self->RequestRoutine(header, body, callback, attempt + 1); inner->MoveNext();)
                    co_yield inner->get_Current();
            }
            else
            {
                // The address leaves the list only after the last attempt. If that empties the
                // list, the next message probes the hosts again.
                self->goodUrls->Remove(url);
                Debug::LogWarning(String::Concat(QUORAX_STR("Web request failed finally: "), System::ToString(id)));
                AddTiming(id, String::Concat(Text(kFailedText), error), 2);
                // On failure the callback gets the request's own header with the fixed failure
                // text, so the receiver can still tell by MsgId which message it was.
                callback->Invoke(header, Text(kFailureText));
            }
        }
        // Reached after a handled, an unreadable and a failed request. A retried request comes
        // here once for each nested attempt as the routines end, so the call is repeated.
        GameUi::HideAllPanels();
    }

    // [SECTION] Probing
    Routine HttpApi::ProbeHosts()
    {
        Ref<HttpApi> self(this);
        if (self->goodUrls->get_Count() > 0)
            co_return;
        Debug::Log(QUORAX_STR("Probing the web hosts."));
        // The regular hosts come first, then the fallbacks. With three hosts and one fallback the
        // count is 4, and index 3 reads fallback 3 - 3 = 0.
        const int32_t count = self->hosts->get_Length() + self->fallbackHosts->get_Length();
        for (int32_t i = 0; i < count; ++i)
        {
            const StringRef host = i < self->hosts->get_Length() ? self->hosts->at(i) : self->fallbackHosts->at(i - self->hosts->get_Length());
            const StringRef url = self->BaseUrlOf(host);
            // Checked on each turn because the probe just run, or that of another request waiting
            // at the same time, may have found a host. The remaining entries are then skipped
            // without a request.
            if (self->goodUrls->get_Count() > 0)
                continue;
            for (Routine inner = self->ProbeRoutine(url); inner->MoveNext();)
                co_yield inner->get_Current();
        }
    }

    Routine HttpApi::ProbeRoutine(StringRef url)
    {
        Ref<HttpApi> self(this);
        Ref<MsgHead> header = New<MsgHead>(kProbeId);
        self->FillHeader(header);
        Ref<MorvaWebRequest> request = MorvaWebRequest::Post(url, FormOf(PackUtil::EncodeText(header, Ref<String>(), true)));
        // A silent host must not hold every request up: the probe takes the post time-out.
        request->set_timeout(kPostTimeoutSeconds);
        for (Routine inner = WaitFor(request); inner->MoveNext();)
            co_yield inner->get_Current();
        // After an error the reply stays null and is not read from the download handler.
        const StringRef reply = IsEmpty(request->get_error()) ? request->get_downloadHandler()->get_text() : StringRef();
        // Any answer is not enough: the text must equal the expected probe reply, so a host that
        // serves some other page is not taken as good.
        if (!IsEmpty(reply) && String::Equals(reply, Text(kProbeReply)))
        {
            // Two messages sent before any host is known both probe, and both may get an answer
            // from the same address. Without this test it would be listed twice, and a single
            // Remove would leave one entry behind.
            if (!self->goodUrls->Contains(url))
                self->goodUrls->Add(url);
            Debug::Log(String::Concat(QUORAX_STR("Web host answered: "), url));
        }
        else
        {
            Debug::LogError(String::Concat(QUORAX_STR("Web host probe failed: "), request->get_error()));
        }
        request->Dispose();
    }

    // [SECTION] Plain texts
    void HttpApi::GetText(StringRef url, bool addStamp, Ref<TextCallback> callback) { BaseFun::StartCoroutine(GetRoutine(url, addStamp, callback)); }

    // Calls back exactly once if a callback was given: with the text on success, with null on an
    // error. Unlike messages, a plain text is neither probed for nor retried.
    Routine HttpApi::GetRoutine(StringRef url, bool addStamp, Ref<TextCallback> callback)
    {
        if (addStamp)
        {
            // The stamp is the number of milliseconds since the start of 2000 in local time. It
            // needs 64 bits, as a 32-bit count would run out after about 25 days.
            const System::DateTime since(2000, 1, 1, 0, 0, 0, System::DateTimeKind::Local);
            const int64_t stamp = (int64_t)(System::DateTime::get_Now() - since).get_TotalMilliseconds();
            // An address without a query gets "?" before the stamp; one that already has a "?"
            // gets "&", so the existing query is kept.
            url = String::Concat(String::Concat(url, Text(kGetSeparators[url->IndexOf(u'?') < 0 ? 0 : 1]), Text(kStampParameter)),
                                 System::ToString(stamp));
        }
        Debug::Log(String::Concat(QUORAX_STR("Web text: "), url));
        Ref<MorvaWebRequest> request = MorvaWebRequest::Get(url);
        request->set_timeout(kGetTimeoutSeconds);
        for (Routine inner = WaitFor(request); inner->MoveNext();)
            co_yield inner->get_Current();
        const StringRef error = request->get_error();
        if (IsEmpty(error))
        {
            if (callback.Get() != nullptr)
                callback->Invoke(request->get_downloadHandler()->get_text());
        }
        else
        {
            Debug::LogError(String::Concat(QUORAX_STR("Web text failed: "), error));
            if (callback.Get() != nullptr)
                callback->Invoke(StringRef());
        }
        request->Dispose();
    }

    // [SECTION] Timings
    void HttpApi::AddTiming(int32_t id, StringRef text, int32_t kind)
    {
        TypeInit<HttpApi>();
        for (int32_t i = 0; i < timings->get_Count(); ++i)
        {
            Ref<TimingRecord> listed = timings->get_Item(i);
            // Equal means the same id, kind and text. Slow texts include the elapsed time, so two
            // slow replies to one message share a record only if their times print alike.
            if (listed->id == id && listed->kind == kind && String::Equals(listed->text, text))
            {
                listed->count += 1;
                return;
            }
        }
        Ref<TimingRecord> record = New<TimingRecord>();
        record->id = id;
        record->text = text;
        record->count = 1;
        record->kind = kind;
        timings->Add(record);
    }

    Ref<Array<Ref<TimingRecord>>> HttpApi::FlushTimings()
    {
        TypeInit<HttpApi>();
        const float now = MorvaEngine::Time::get_time();
        // Null means that nothing was sent: either too little time has passed since the last batch
        // or no record is waiting. lastFlush changes only when a batch goes out, so an empty list
        // does not restart the wait.
        if (now - lastFlush < kFlushSeconds || timings->get_Count() == 0)
            return Ref<Array<Ref<TimingRecord>>>();
        lastFlush = now;
        // The array is made before the list is cleared, so the batch keeps its records while new
        // ones gather in the emptied list.
        Ref<Array<Ref<TimingRecord>>> batch = timings->ToArray();
        timings->Clear();
        // Sent without retries and without a callback, so a reply goes to the message hub. If this
        // post fails, that failure is itself recorded and goes out with a later batch.
        Instance->Send(New<MsgHead>(kTimingBatchId), batch, Ref<ReplyCallback>(), false);
        Debug::LogError(String::Concat(QUORAX_STR("Timing records sent: "), System::ToString(batch->get_Length())));
        return batch;
    }

    int64_t HttpApi::ToUnixTime(System::DateTime dateTime, bool inSeconds)
    {
        const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
        // The difference is only meaningful between two UTC times, so a date of another kind is
        // converted first.
        const System::DateTime utc = dateTime.get_Kind() == System::DateTimeKind::Utc ? dateTime : dateTime.ToUniversalTime();
        const System::TimeSpan span = utc - epoch;
        const double value = inSeconds ? span.get_TotalSeconds() : span.get_TotalMilliseconds();
        // The cast drops the fraction, so half is added away from zero first to round to the
        // nearest. A span of 1.6 seconds gives 2 in seconds and 1600 in milliseconds; -1.6 seconds
        // gives -2.
        return (int64_t)(value < 0 ? value - 0.5 : value + 0.5);
    }

    // [SECTION] The AES helpers
    StringRef HttpApi::GenerateKey()
    {
        Ref<Crypto::Aes> aes = Crypto::Aes::Create();
        // The size is set before the key is read, because reading it is what generates the key.
        // 128 bits are 16 bytes, which make 24 Base64 characters.
        aes->set_KeySize(128);
        return System::Convert::ToBase64String(aes->get_Key());
    }

    StringRef HttpApi::EncryptText(StringRef plain, StringRef keyBase64)
    {
        // Null and empty texts come back unchanged and the key is not looked at. For any other
        // text a null result means failure.
        if (IsEmpty(plain))
            return plain;
        try
        {
            Ref<Array<uint8_t>> bytes = System::Text::Encoding::get_UTF8()->GetBytes(plain);
            // PKCS7 fills up to the next full 16-byte block and adds a whole block when the text
            // already fits: 5 bytes become 16 and 16 become 32, or 24 and 44 characters in Base64.
            return System::Convert::ToBase64String(EcbTransform(keyBase64, true)->TransformFinalBlock(bytes, 0, bytes->get_Length()));
        }
        catch (const QuoraxExceptionWrapper&)
        {
            return StringRef();
        }
    }

    // Reverses EncryptText under the same key: Base64 to bytes, decryption, then UTF-8 to text.
    // Malformed Base64, a bad key size or wrong padding raises an exception, which the caller sees
    // as null.
    StringRef HttpApi::DecryptText(StringRef cipherBase64, StringRef keyBase64)
    {
        if (IsEmpty(cipherBase64))
            return cipherBase64;
        try
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(cipherBase64);
            return System::Text::Encoding::get_UTF8()->GetString(EcbTransform(keyBase64, false)->TransformFinalBlock(bytes, 0, bytes->get_Length()));
        }
        catch (const QuoraxExceptionWrapper&)
        {
            return StringRef();
        }
    }
}

QUORAX_REGISTER(game::HttpApi, game::kGameImage)
{
    QUORAX_FIELD(hosts);
    QUORAX_FIELD(fallbackHosts);
    QUORAX_FIELD(goodUrls);
    QUORAX_FIELD(urlCount);
    QUORAX_FIELD(urlPrefix);
    QUORAX_FIELD(port);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(timings);
    QUORAX_FIELD(lastFlush);
    QUORAX_FIELD(defaultCallback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(get_BaseUrl);
    QUORAX_METHOD(get_UrlCount);
    QUORAX_METHOD(BaseUrlOf);
    QUORAX_METHOD(Send);
    QUORAX_METHOD(SendCode);
    QUORAX_METHOD(SendRoutine);
    QUORAX_METHOD(SendCodeRoutine);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(ProbeHosts);
    QUORAX_METHOD(AddTiming);
    QUORAX_METHOD(FlushTimings);
    QUORAX_METHOD(ToUnixTime);
    QUORAX_METHOD(GenerateKey);
    QUORAX_METHOD(EncryptText);
    QUORAX_METHOD(DecryptText);
    QUORAX_METHOD(get_Runner);
}
