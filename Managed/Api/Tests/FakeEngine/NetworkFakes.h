#pragma once
// [SECTION] Fakes of the engine's web-request subsystem for the API's tests: native requests
// that keep their unsent or sent state, method, URL, headers, limits and handler links as
// the engine's bindings describe them; native download and upload handlers bound to their
// managed objects; the legacy WWW request with scripted results. FakeEngine::Install
// registers them; Reset forgets the records (the natives stay valid: a finaliser may still
// reach one). Calls are recorded (CallRecorder) on the main thread only, so that a
// finaliser's release does not show in another test's record.
//
//   NetworkFakes& net = NetworkFakes::Get();
//   Ref<MorvaWebRequest> r = MorvaWebRequest::Get(Str("http://h/x"));
//   net.RequestOf(r.GetObject())->url == "http://h/x"
//   net.Complete(r.GetObject(), 200, "body");           // done, the body in its download handler
//
// Requests, handlers and WWW requests are read under one lock, so a carrier
// (Tests/WebTransport) may complete them from its transport's threads.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Quorax/Quorax.h"

namespace fake_engine
{
    struct FakeHandler
    {
        enum class Kind { Buffer, AudioClip, Raw };
        Kind kind = Kind::Buffer;
        QuoraxGCHandle wrapper = kQuoraxGCHandleNone;  // strong, freed when the managed side destroys it
        std::vector<uint8_t> data;
        bool done = false, aborted = false;
        int32_t references = 1;  // the managed object's, and one per request holding it
        bool released = false;   // no reference is left
        std::string url;
        int32_t audioType = 0;
    };

    struct FakeRequest
    {
        enum class State { Unsent, Running, Done, Error };
        State state = State::Unsent;
        int32_t method = 0;
        std::string customMethod, url;
        std::vector<std::pair<std::string, std::string>> headers;  // in order of first setting
        int32_t redirectLimit = 32;
        int64_t timeoutMilliseconds = 0;
        FakeHandler* download = nullptr;
        FakeHandler* upload = nullptr;
        bool aborted = false, destroyed = false;
        int64_t responseCode = 0;
        float progress = 0.0f;
        uint64_t receivedBytes = 0;  // body bytes a carrier reported while it runs
        std::string error;
    };

    struct FakeWWW
    {
        std::string url;
        bool hasPostData = false;
        std::vector<uint8_t> postData;
        std::vector<std::string> headers;  // name, value, ... as the engine kept them
        bool isPost = false;               // a non-empty body
        bool done = false;
        bool hasHeaders = true;            // false: the header text is null
        std::string responseHeaders;
        std::vector<uint8_t> bytes;
        bool cachedForBundlesOnly = false;
        QuoraxGCHandle assetBundle = kQuoraxGCHandleNone;  // what get_assetBundle answers (a strong handle the test made)
        std::string error;
        int32_t destroyCalls = 0;
        bool destroyedWithAbort = false;
        bool detached = false;
    };

    // Carries sent requests to a transport in place of the test's own hands (Complete). Begin
    // runs on the main thread at the request's send; the carrier ends it with CompleteCarried
    // from any thread. BeginWWW likewise when a WWW request is made (CompleteCarriedWWW); a
    // carrier that leaves it alone leaves the WWW request to the test.
    class RequestCarrier
    {
    public:
        virtual ~RequestCarrier() {}
        virtual void Begin(FakeRequest* request) = 0;
        virtual void BeginWWW(FakeWWW*) {}
    };

    class NetworkFakes
    {
    public:
        static NetworkFakes& Get();

        // The native object behind a managed one (null when it has none).
        FakeRequest* RequestOf(QuoraxObject* request);
        FakeHandler* HandlerOf(QuoraxObject* handler);
        FakeWWW* WWWOf(QuoraxObject* www);
        // The WWW request most recently made (kept after the object let go of it).
        FakeWWW* LastWWW();

        // The web request most recently made (kept after the object let go of it).
        FakeRequest* LastRequest();
        // The number of web requests made so far (Reset keeps them).
        int32_t RequestCount();

        // Ends a request: done (error empty) or in error, the body in its download handler.
        void Complete(QuoraxObject* request, int64_t responseCode, const std::string& body, const std::string& error = "");
        void Complete(FakeRequest* request, int64_t responseCode, const std::string& body, const std::string& error = "");
        // Complete, unless the request was aborted or destroyed meanwhile (false then).
        bool CompleteCarried(FakeRequest* request, int64_t responseCode, const std::string& body, const std::string& error);
        // A carried request's response code, download progress and body bytes so far while it runs.
        bool ProgressCarried(FakeRequest* request, int64_t responseCode, float progress, uint64_t receivedBytes = 0);
        // Ends a carried WWW request: done, its body, response headers and error text (the
        // body is dropped with an error, as the engine drops it).
        void CompleteCarriedWWW(FakeWWW* www, const std::string& headers, const std::string& body, const std::string& error);

        bool failCreate = false;  // the next InternalCreate fails (logged, no native request)
        RequestCarrier* carrier = nullptr;  // null: requests wait for Complete

        // The handlers released (their last reference gone) since the last Reset.
        int32_t releasedHandlers = 0;

    private:
        friend void InstallNetworkFakes();
        friend void ResetNetworkFakes();
        friend struct NetworkCalls;
        std::recursive_mutex m_Mutex;
        std::vector<FakeRequest*> m_Requests;
        std::vector<FakeHandler*> m_Handlers;
        std::vector<FakeWWW*> m_WWWs;
    };

    void InstallNetworkFakes();
    void ResetNetworkFakes();
}
