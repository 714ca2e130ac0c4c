/*
 * Plays the native side of web requests, their download and upload handlers, and the WWW class.
 * Creating a managed object allocates a record, lists it in NetworkFakes and stores its pointer in
 * the object's native slot; later calls read that slot and raise when it is empty. Nothing here
 * transfers data by itself: a test or an installed carrier supplies the response through Complete,
 * CompleteCarried or CompleteCarriedWWW, and the getters then report it. Destroying an object
 * empties its slot but keeps the record allocated, so pointers held by a carrier or a test stay
 * readable. One recursive mutex guards the shared state, which lets a function that holds it call
 * another that locks again.
 */
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"

#include <string.h>
#include <strings.h>

#include <algorithm>

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

namespace fake_engine
{
    using detail::NativeSlot;
    using detail::Utf8;
    using Q = QuoraxObject*;
    using Lock = std::lock_guard<std::recursive_mutex>;

    // Never destroyed: the natives it lists stay allocated until exit (a finaliser may reach
    // one late), and the leak check at exit finds them through it.
    NetworkFakes& NetworkFakes::Get()
    {
        static NetworkFakes* s_Fakes = new NetworkFakes();
        return *s_Fakes;
    }

    // The functions behind the internal calls. They note the call first, before checks that may
    // raise, so a rejected call shows up in the recorder as well.
    struct NetworkCalls
    {
        static NetworkFakes& N() { return NetworkFakes::Get(); }

        template<class... A>
        static void Note(const char* name, A... arguments)
        {
            // Calls from other threads, such as finalisers, still take effect but leave no record,
            // because their timing would make the recorded sequence vary from run to run.
            if (Thread::CurrentThreadIsMainThread())
                Recorder().Call<void>(name, arguments...);
        }

        // The noreturn mark on these three helpers tells the compiler that code after a failed
        // check is not reached, so callers can go on using the checked pointer without an else
        // branch.
        [[noreturn]] static void RaiseNullReference(const char* message)
        {
            Throw(New<System::NullReferenceException>(Ref<System::String>(QuoraxStringNew(message))));
        }
        [[noreturn]] static void RaiseInvalidOperation(const char* message)
        {
            Throw(New<System::InvalidOperationException>(Ref<System::String>(QuoraxStringNew(message))));
        }
        [[noreturn]] static void RaiseArgument(const char* message)
        {
            Throw(New<System::ArgumentException>(Ref<System::String>(QuoraxStringNew(message))));
        }

        // [SECTION] Handlers
        static FakeHandler* Handler(Q self) { return self != nullptr ? static_cast<FakeHandler*>(NativeSlot(self)) : nullptr; }
        // An empty slot means the handler was destroyed; the caller passes the message because its
        // wording differs between handler classes.
        static FakeHandler* LiveHandler(Q self, const char* destroyed)
        {
            FakeHandler* h = Handler(self);
            if (h == nullptr)
                RaiseNullReference(destroyed);
            return h;
        }
        // Drops one reference. At zero the record is marked and counted for the tests but not
        // deleted, so pointers to it remain valid. Callers hold the lock, as the count and the
        // total are shared.
        static void Release(FakeHandler* h)
        {
            if (h != nullptr && --h->references == 0)
            {
                h->released = true;
                ++N().releasedHandlers;
            }
        }
        static void Create(Q self, FakeHandler::Kind kind)
        {
            Lock lock(N().m_Mutex);
            FakeHandler* h = new FakeHandler();
            h->kind = kind;
            // The handle lets a request's getter return this same managed object later, and its
            // absence is how WrapperOrRaise recognises a destroyed one. DestroyHandler frees it.
            h->wrapper = QuoraxGCHandleNew(self, false);
            N().m_Handlers.push_back(h);
            NativeSlot(self) = h;
        }
        static void CreateBuffer(Q self)
        {
            Note("MorvaEngine.Networking.DownloadHandler::InternalCreateBuffer()", self);
            Create(self, FakeHandler::Kind::Buffer);
        }
        static void CreateAudioClip(Q self, Q url, int32_t audioType)
        {
            Note("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip(System.String,MorvaEngine.AudioType)", self, url,
                 audioType);
            // Create has to come first: the two lines after it find the new record through the
            // slot that Create fills.
            Create(self, FakeHandler::Kind::AudioClip);
            Handler(self)->url = Utf8(url);
            Handler(self)->audioType = audioType;
        }
        static void CreateRaw(Q self, Q data)
        {
            Note("MorvaEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])", self, data);
            // A null array is accepted and gives a handler without data, while an array of length
            // zero raises. The check stands before Create, so a rejected call leaves no record
            // behind.
            if (data != nullptr && QuoraxArrayLength(reinterpret_cast<QuoraxArray*>(data)) == 0)
                RaiseArgument("Cannot create a data handler without payload data");
            Create(self, FakeHandler::Kind::Raw);
            if (data != nullptr)
            {
                QuoraxArray* bytes = reinterpret_cast<QuoraxArray*>(data);
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(detail::ArrayData(bytes));
                // The bytes are copied, so later changes to the managed array do not reach the
                // handler.
                Handler(self)->data.assign(begin, begin + QuoraxArrayLength(bytes));
            }
        }
        // Unbinds the managed object, clears its pointer and drops its reference.
        template<const char* Name>
        static void DestroyHandler(Q self)
        {
            // One body serves both the download and the upload handler's destroy call; the
            // template argument supplies the name to record.
            Note(Name, self);
            Lock lock(N().m_Mutex);
            FakeHandler* h = Handler(self);
            // A repeated destroy ends here, so the wrapper gives up its reference once and the
            // handle is not freed twice.
            if (h == nullptr)
                return;
            QuoraxGCHandleFree(h->wrapper);
            // A request may still hold a reference to this record. Marking the handle as gone
            // makes the request's getter raise instead of reading a freed handle.
            h->wrapper = kQuoraxGCHandleNone;
            NativeSlot(self) = nullptr;
            Release(h);
        }
        static bool HandlerIsDone(Q self)
        {
            Note("MorvaEngine.Networking.DownloadHandler::get_isDone()", self);
            Lock lock(N().m_Mutex);
            return LiveHandler(self, "DownloadHandler has already been destroyed")->done;
        }
        static QuoraxArray* Bytes(const std::vector<uint8_t>& data)
        {
            // Builds a new managed array on each call, so callers can't alter the stored data
            // through it. No data gives an array of length zero rather than null, and the copy is
            // skipped because an empty vector's data pointer may be null.
            QuoraxArray* array = QuoraxArrayNew(ClassOf<uint8_t>(), (int32_t)data.size());
            if (!data.empty())
                memcpy(detail::ArrayData(array), data.data(), data.size());
            return array;
        }
        static Q BufferData(Q self)
        {
            Note("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetData()", self);
            Lock lock(N().m_Mutex);
            return reinterpret_cast<Q>(Bytes(LiveHandler(self, "DownloadHandlerBuffer has already been destroyed")->data));
        }
        static QuoraxString* BufferText(Q self)
        {
            Note("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetText()", self);
            Lock lock(N().m_Mutex);
            const std::vector<uint8_t>& data = LiveHandler(self, "DownloadHandlerBuffer has already been destroyed")->data;
            // The length is passed explicitly, so a zero byte within the body does not end the
            // text early. Empty data takes the literal instead, as the vector's pointer may then
            // be null.
            return data.empty() ? QuoraxStringNew("") : QuoraxStringNewLength(reinterpret_cast<const char*>(data.data()), data.size());
        }
        static Q AudioClipData(Q self)
        {
            Note("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalGetData()", self);
            return reinterpret_cast<Q>(Bytes(LiveHandler(self, "DownloadHandlerAudioClip has already been destroyed")->data));
        }

        // [SECTION] Requests
        static FakeRequest* Request(Q self) { return self != nullptr ? static_cast<FakeRequest*>(NativeSlot(self)) : nullptr; }
        static FakeRequest* Live(Q self)
        {
            FakeRequest* r = Request(self);
            if (r == nullptr)
                RaiseNullReference("MorvaWebRequest has already been destroyed");
            return r;
        }
        // Guards the setters and Begin: settings can change only while the request is unsent. A
        // destroyed request raises the null reference from Live before its state is looked at.
        static FakeRequest* Unsent(Q self, const char* sent)
        {
            FakeRequest* r = Live(self);
            if (r->state != FakeRequest::State::Unsent)
                RaiseInvalidOperation(sent);
            return r;
        }
        static void CreateRequest(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalCreate()", self);
            Lock lock(N().m_Mutex);
            // The flag fails one creation and clears itself. The error is logged rather than
            // raised, the slot is not written and no request is added to the list, so RequestCount
            // does not rise.
            if (N().failCreate)
            {
                N().failCreate = false;
                ErrorString("Unable to initialize MorvaWebRequest");
                return;
            }
            FakeRequest* r = new FakeRequest();
            N().m_Requests.push_back(r);
            NativeSlot(self) = r;
        }
        // Sets flags and leaves the state alone, so an aborted request that is running still
        // answers false from get_isDone. The flag on the request is what makes CompleteCarried
        // turn its response away.
        static void Abort(FakeRequest* r)
        {
            r->aborted = true;
            if (r->download != nullptr)
                r->download->aborted = true;
        }
        static void DestroyRequest(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalDestroy()", self);
            Lock lock(N().m_Mutex);
            FakeRequest* r = Request(self);
            if (r == nullptr)
                return;
            // Aborting goes first because it passes the flag on through the download pointer,
            // which is cleared below.
            Abort(r);
            Release(r->download);
            Release(r->upload);
            // Both pointers are cleared after their references are dropped, so this record can't
            // release a handler a second time.
            r->download = r->upload = nullptr;
            // The carrier may still hold this record; the flag tells CompleteCarried and
            // ProgressCarried to refuse it.
            r->destroyed = true;
            NativeSlot(self) = nullptr;
        }
        static Q Begin(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalBegin()", self);
            FakeRequest* r = Unsent(self, "MorvaWebRequest has already been sent; cannot begin sending the request again");
            {
                // The lock covers just the state change and is let go before the carrier runs. The
                // request is already Running by then, which ProgressCarried requires, so a carrier
                // may report progress from inside its Begin.
                Lock lock(N().m_Mutex);
                r->state = FakeRequest::State::Running;
            }
            if (N().carrier != nullptr)
                N().carrier->Begin(r);
            // The operation is a new object with no link to the request here; completion is seen
            // through the request's own getters.
            return NewOperation(ClassOf<MorvaEngine::AsyncOperation>());
        }
        static void AbortCall(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalAbort()", self);
            Lock lock(N().m_Mutex);
            // Live raises for a destroyed request before Abort could follow a null pointer.
            Abort(Live(self));
        }
        static void SetMethod(Q self, int32_t code)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalSetMethod(MorvaEngine.Networking.MorvaWebRequest/MorvaWebRequestMethod)",
                 self, code);
            Unsent(self, "MorvaWebRequest has already been sent and its request method can no longer be altered")->method = code;
        }
        static void SetCustomMethod(Q self, Q text)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalSetCustomMethod(System.String)", self, text);
            FakeRequest* r = Unsent(self, "MorvaWebRequest has already been sent and its request method can no longer be altered");
            r->customMethod = Utf8(text);
            // The code is stored together with the text. A later InternalSetMethod replaces the
            // code but leaves customMethod as it was, so a reader should look at method first.
            r->method = 4;
        }
        static void SetUrl(Q self, Q url)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalSetUrl(System.String)", self, url);
            Unsent(self, "MorvaWebRequest has already been sent and its URL cannot be altered")->url = Utf8(url);
        }
        static bool IsToken(const std::string& s)
        {
            // Accepts printable ASCII, codes 33 to 126, without the listed separators. Reading the
            // characters as unsigned keeps bytes from 128 up out of the negative range, so the
            // upper bound rejects them. "X-Id" passes, "X Id" fails on the space (32), and an
            // empty name fails at the end.
            for (unsigned char c : s)
                if (c <= 32 || c >= 127 || strchr("()<>@,;:\\\"/[]?={}", c) != nullptr)
                    return false;
            return !s.empty();
        }
        static void SetHeader(Q self, Q name, Q value)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::InternalSetRequestHeader(System.String,System.String)", self, name, value);
            // The checks run in the order state, name, value, reserved names, and that order
            // decides which message a doubly wrong call gets. The header list is touched after
            // they have passed, so a rejected call changes nothing.
            FakeRequest* r = Unsent(self, "MorvaWebRequest has already been sent and its request headers cannot be altered");
            const std::string n = Utf8(name), v = Utf8(value);
            if (!IsToken(n))
                RaiseInvalidOperation("Header name contains invalid characters");
            // Control characters are refused, line breaks (10 and 13) among them, with the tab as
            // the one exception. Bytes from 128 up are let through, unlike in the name.
            for (unsigned char c : v)
                if ((c < 32 && c != '\t') || c == 127)
                    RaiseInvalidOperation("Header value contains invalid characters");
            // Compared without regard to case, so "host" is refused just like "Host".
            for (const char* system : { "Content-Length", "Host", "Transfer-Encoding", "X-Morva-Version" })
                if (strcasecmp(n.c_str(), system) == 0)
                    RaiseInvalidOperation("Cannot override system-specified headers");
            // Header names are unique regardless of case. Setting "accept" after "Accept" keeps
            // the first spelling and its place in the list and replaces the value.
            for (auto& header : r->headers)
                if (strcasecmp(header.first.c_str(), n.c_str()) == 0)
                {
                    header.second = v;
                    return;
                }
            r->headers.emplace_back(n, v);
        }
        static void SetRedirectLimit(Q self, int32_t value)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::set_redirectLimit(System.Int32)", self, value);
            FakeRequest* r = Unsent(self, "MorvaWebRequest has already been sent and its redirect limit cannot be altered");
            // The range 0 to 128 is allowed, both ends included. The two sides raise different
            // exception types: 129 gives an ArgumentException, -1 an InvalidOperationException.
            if (value > 128)
                RaiseArgument("Cannot set a redirect limit higher than 128 redirects");
            if (value < 0)
                RaiseInvalidOperation("Cannot set a negative redirect limit");
            r->redirectLimit = value;
        }
        static void SetTimeout(Q self, int32_t value)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::set_timeout(System.Int32)", self, value);
            // Turns seconds into milliseconds: 3 becomes 3000, and a negative value such as -5
            // becomes 0. Widening before the multiplication matters, since 3,000,000 seconds is
            // 3,000,000,000 ms, more than 32 signed bits hold.
            Unsent(self, "MorvaWebRequest has already been sent; cannot modify the timeout")->timeoutMilliseconds =
                (int64_t)std::max(value, 0) * 1000;
        }
        // The new reference is taken before the old one is dropped. Storing the same handler again
        // at a count of 1 goes to 2 and back to 1; the other order would touch 0 and mark it
        // released. A null handler just empties the slot.
        static void Store(FakeHandler*& slot, Q handler)
        {
            FakeHandler* h = Handler(handler);
            if (h != nullptr)
                ++h->references;
            Release(slot);
            slot = h;
        }
        static void SetDownloadHandler(Q self, Q handler)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::set_downloadHandler(MorvaEngine.Networking.DownloadHandler)", self, handler);
            Lock lock(N().m_Mutex);
            // Unsent is evaluated as an argument, before Store runs, so a request already sent
            // raises with its handler and the reference counts unchanged.
            Store(Unsent(self, "MorvaWebRequest has already been sent; cannot modify the download handler")->download, handler);
        }
        static void SetUploadHandler(Q self, Q handler)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::set_uploadHandler(MorvaEngine.Networking.UploadHandler)", self, handler);
            Lock lock(N().m_Mutex);
            Store(Unsent(self, "MorvaWebRequest has already been sent; cannot modify the upload handler")->upload, handler);
        }
        // Tells three cases apart: no handler was set (null), the handler was set but its managed
        // object has since been destroyed (raises), or it is alive (the original wrapper is
        // returned).
        static Q WrapperOrRaise(FakeHandler* h, const char* destroyed)
        {
            if (h == nullptr)
                return nullptr;
            if (h->wrapper == kQuoraxGCHandleNone)
                RaiseNullReference(destroyed);
            return QuoraxGCHandleGetTarget(h->wrapper);
        }
        // Serves both the GetDownloadHandler method and the get_downloadHandler property, each
        // recorded under its own name.
        template<const char* Name>
        static Q DownloadHandlerOf(Q self)
        {
            Note(Name, self);
            Lock lock(N().m_Mutex);
            return WrapperOrRaise(Live(self)->download, "DownloadHandler has already been destroyed");
        }
        static Q UploadHandlerOf(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::GetUploadHandler()", self);
            Lock lock(N().m_Mutex);
            return WrapperOrRaise(Live(self)->upload, "UploadHandler has already been destroyed");
        }
        static QuoraxString* Error(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_error()", self);
            Lock lock(N().m_Mutex);
            FakeRequest* r = Live(self);
            // The text is answered only in the Error state; otherwise the managed side gets null,
            // not an empty string.
            return r->state == FakeRequest::State::Error ? QuoraxStringNew(r->error.c_str()) : nullptr;
        }
        static int64_t ResponseCode(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_responseCode()", self);
            Lock lock(N().m_Mutex);
            return Live(self)->responseCode;
        }
        static bool IsDone(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_isDone()", self);
            Lock lock(N().m_Mutex);
            const FakeRequest::State s = Live(self)->state;
            // A failed request counts as done too, so code that waits for get_isDone has to ask
            // get_isError afterwards.
            return s == FakeRequest::State::Done || s == FakeRequest::State::Error;
        }
        static bool IsError(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_isError()", self);
            Lock lock(N().m_Mutex);
            return Live(self)->state == FakeRequest::State::Error;
        }
        static float Progress(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_downloadProgress()", self);
            Lock lock(N().m_Mutex);
            FakeRequest* r = Live(self);
            // Before sending the answer is -1, which sets an unsent request apart from a running
            // one that stands at 0.
            return r->state == FakeRequest::State::Unsent ? -1.0f : r->progress;
        }
        // Takes the larger of the stored body and the reported count: with 500 bytes reported and
        // no body yet it answers 500, and once a body of 800 has landed, 800. Without a download
        // handler it answers 0, whatever was reported.
        static uint64_t DownloadedBytes(Q self)
        {
            Note("MorvaEngine.Networking.MorvaWebRequest::get_downloadedBytes()", self);
            Lock lock(N().m_Mutex);
            FakeRequest* r = Live(self);
            // The engine counts the bytes as they arrive; a carrier reports them before the body lands.
            return r->download != nullptr ? std::max<uint64_t>(r->download->data.size(), r->receivedBytes) : 0;
        }

        // [SECTION] WWW
        static FakeWWW* WWWOrRaise(Q self)
        {
            // The slot is empty after DestroyWWW, so the getters raise from then on.
            FakeWWW* w = self != nullptr ? static_cast<FakeWWW*>(NativeSlot(self)) : nullptr;
            if (w == nullptr)
                RaiseNullReference("WWW class has already been disposed.");
            return w;
        }
        static void InitWWW(Q self, Q url, Q postData, Q headers)
        {
            Note("MorvaEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])", self, url, postData, headers);
            Lock lock(N().m_Mutex);
            FakeWWW* w = new FakeWWW();
            w->url = Utf8(url);
            if (postData != nullptr)
            {
                QuoraxArray* bytes = reinterpret_cast<QuoraxArray*>(postData);
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(detail::ArrayData(bytes));
                // Kept apart from isPost: an empty array sets hasPostData but leaves isPost false,
                // since that needs at least one byte.
                w->hasPostData = true;
                w->postData.assign(begin, begin + QuoraxArrayLength(bytes));
            }
            w->isPost = !w->postData.empty();
            if (headers != nullptr)
            {
                QuoraxArray* texts = reinterpret_cast<QuoraxArray*>(headers);
                Q* items = reinterpret_cast<Q*>(detail::ArrayData(texts));
                const int32_t pairs = QuoraxArrayLength(texts) / 2;  // a trailing odd element is ignored
                // Copies the texts as one flat list. Five elements make 2 pairs, so four texts are
                // copied.
                for (int32_t i = 0; i < 2 * pairs; ++i)
                    w->headers.push_back(Utf8(items[i]));
            }
            N().m_WWWs.push_back(w);
            NativeSlot(self) = w;
            // A WWW has no separate send step, so creating it starts the transfer. By now the
            // record is listed and the slot filled, so the carrier can find both. It is called
            // with the lock held; as the mutex is recursive, it may complete the transfer at once
            // on this thread.
            if (N().carrier != nullptr)
                N().carrier->BeginWWW(w);
        }
        static void DestroyWWW(Q self, bool cancel)
        {
            Note("MorvaEngine.WWW::DestroyWWW(System.Boolean)", self, cancel);
            Lock lock(N().m_Mutex);
            FakeWWW* w = static_cast<FakeWWW*>(NativeSlot(self));
            if (w == nullptr)
                return;
            // These marks stay readable through a pointer taken before the call, as the record
            // outlives its managed object. A repeated call finds the slot empty and returns above,
            // leaving them unchanged.
            ++w->destroyCalls;
            w->destroyedWithAbort = cancel;
            w->detached = true;
            NativeSlot(self) = nullptr;
        }
        static bool WWWIsDone(Q self)
        {
            Note("MorvaEngine.WWW::get_isDone()", self);
            Lock lock(N().m_Mutex);
            return WWWOrRaise(self)->done;
        }
        static QuoraxString* WWWHeaders(Q self)
        {
            Note("MorvaEngine.WWW::get_responseHeadersString()", self);
            Lock lock(N().m_Mutex);
            FakeWWW* w = WWWOrRaise(self);
            // The flag, not the length, decides about null: with it set, an empty header text
            // comes back as an empty string.
            return w->hasHeaders ? QuoraxStringNewLength(w->responseHeaders.data(), w->responseHeaders.size()) : nullptr;
        }
        static Q WWWBytes(Q self)
        {
            Note("MorvaEngine.WWW::get_bytes()", self);
            Lock lock(N().m_Mutex);
            FakeWWW* w = WWWOrRaise(self);
            // This case logs an error and answers null rather than raising, so the caller
            // continues with no bytes.
            if (w->cachedForBundlesOnly)
            {
                ErrorString("WWWCached data can only be accessed using the assetBundle property!");
                return nullptr;
            }
            return reinterpret_cast<Q>(Bytes(w->bytes));
        }
        static QuoraxString* WWWError(Q self)
        {
            Note("MorvaEngine.WWW::get_error()", self);
            Lock lock(N().m_Mutex);
            FakeWWW* w = WWWOrRaise(self);
            // Null stands for success here; an empty error text is not passed on as a string.
            return w->error.empty() ? nullptr : QuoraxStringNew(w->error.c_str());
        }
        static Q WWWTexture(Q self, bool markNonReadable)
        {
            Note("MorvaEngine.WWW::GetTexture(System.Boolean)", self, markNonReadable);
            // Called for its check alone: a disposed WWW must raise even though the answer is
            // otherwise null.
            WWWOrRaise(self);
            return nullptr;  // the image decoding is the textures' (no texture in these tests)
        }
        static Q WWWAssetBundle(Q self)
        {
            Note("MorvaEngine.WWW::get_assetBundle()", self);
            FakeWWW* w = WWWOrRaise(self);
            // The handle is tested first because no bundle has been set in most transfers' records
            // by the functions here; without one the answer is null.
            return w->assetBundle != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(w->assetBundle) : nullptr;
        }
    };

    namespace
    {
        // Named arrays are needed because a string literal can't be a template argument. Each text
        // has to equal the name its function is registered under in the table below, or the
        // recorder would log a different call from the one made.
        constexpr char kDestroyDownload[] = "MorvaEngine.Networking.DownloadHandler::InternalDestroy()";
        constexpr char kDestroyUpload[] = "MorvaEngine.Networking.UploadHandler::InternalDestroy()";
        constexpr char kGetDownload[] = "MorvaEngine.Networking.MorvaWebRequest::GetDownloadHandler()";
        constexpr char kDownloadProperty[] = "MorvaEngine.Networking.MorvaWebRequest::get_downloadHandler()";

        using C = NetworkCalls;
// The cast removes the function's type, so nothing checks a signature against its name. When
// adding an entry, compare the parameters by hand: the object comes first for instance methods,
// then the arguments in the order of the name.
#define NET(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        const CallRegistration kNetworkCalls[] = {
            NET("MorvaEngine.Networking.DownloadHandler::InternalCreateBuffer()", C::CreateBuffer),
            NET("MorvaEngine.Networking.DownloadHandler::InternalDestroy()", C::DestroyHandler<kDestroyDownload>),
            NET("MorvaEngine.Networking.DownloadHandler::get_isDone()", C::HandlerIsDone),
            NET("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip(System.String,MorvaEngine.AudioType)",
                C::CreateAudioClip),
            NET("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalGetData()", C::AudioClipData),
            NET("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetData()", C::BufferData),
            NET("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetText()", C::BufferText),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalCreate()", C::CreateRequest),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalDestroy()", C::DestroyRequest),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalBegin()", C::Begin),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalAbort()", C::AbortCall),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalSetMethod(MorvaEngine.Networking.MorvaWebRequest/MorvaWebRequestMethod)",
                C::SetMethod),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalSetCustomMethod(System.String)", C::SetCustomMethod),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalSetUrl(System.String)", C::SetUrl),
            NET("MorvaEngine.Networking.MorvaWebRequest::InternalSetRequestHeader(System.String,System.String)", C::SetHeader),
            NET("MorvaEngine.Networking.MorvaWebRequest::set_redirectLimit(System.Int32)", C::SetRedirectLimit),
            NET("MorvaEngine.Networking.MorvaWebRequest::set_timeout(System.Int32)", C::SetTimeout),
            NET("MorvaEngine.Networking.MorvaWebRequest::set_downloadHandler(MorvaEngine.Networking.DownloadHandler)", C::SetDownloadHandler),
            NET("MorvaEngine.Networking.MorvaWebRequest::set_uploadHandler(MorvaEngine.Networking.UploadHandler)", C::SetUploadHandler),
            NET("MorvaEngine.Networking.MorvaWebRequest::GetDownloadHandler()", C::DownloadHandlerOf<kGetDownload>),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_downloadHandler()", C::DownloadHandlerOf<kDownloadProperty>),
            NET("MorvaEngine.Networking.MorvaWebRequest::GetUploadHandler()", C::UploadHandlerOf),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_error()", C::Error),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_responseCode()", C::ResponseCode),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_isDone()", C::IsDone),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_isError()", C::IsError),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_downloadProgress()", C::Progress),
            NET("MorvaEngine.Networking.MorvaWebRequest::get_downloadedBytes()", C::DownloadedBytes),
            NET("MorvaEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])", C::CreateRaw),
            NET("MorvaEngine.Networking.UploadHandler::InternalDestroy()", C::DestroyHandler<kDestroyUpload>),
            NET("MorvaEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])", C::InitWWW),
            NET("MorvaEngine.WWW::DestroyWWW(System.Boolean)", C::DestroyWWW),
            NET("MorvaEngine.WWW::get_isDone()", C::WWWIsDone),
            NET("MorvaEngine.WWW::get_responseHeadersString()", C::WWWHeaders),
            NET("MorvaEngine.WWW::get_bytes()", C::WWWBytes),
            NET("MorvaEngine.WWW::get_error()", C::WWWError),
            NET("MorvaEngine.WWW::GetTexture(System.Boolean)", C::WWWTexture),
            NET("MorvaEngine.WWW::get_assetBundle()", C::WWWAssetBundle),
        };
#undef NET
    }

    // Answers null for a null object and also after the request was destroyed, since its slot is
    // empty then. Take the pointer beforehand to inspect a record after destruction.
    FakeRequest* NetworkFakes::RequestOf(QuoraxObject* request) { return NetworkCalls::Request(request); }
    FakeHandler* NetworkFakes::HandlerOf(QuoraxObject* handler) { return NetworkCalls::Handler(handler); }
    FakeWWW* NetworkFakes::WWWOf(QuoraxObject* www) { return www != nullptr ? static_cast<FakeWWW*>(NativeSlot(www)) : nullptr; }
    // The newest record by creation, even if its object was destroyed meanwhile. The list is not
    // emptied between tests, so the record may stem from an earlier one; null means that none was
    // ever created.
    FakeWWW* NetworkFakes::LastWWW()
    {
        Lock lock(m_Mutex);
        return m_WWWs.empty() ? nullptr : m_WWWs.back();
    }

    FakeRequest* NetworkFakes::LastRequest()
    {
        Lock lock(m_Mutex);
        return m_Requests.empty() ? nullptr : m_Requests.back();
    }

    // Counts creations since the process started, destroyed requests included, because the reset
    // keeps the list. A test should compare the numbers before and after its own work.
    int32_t NetworkFakes::RequestCount()
    {
        Lock lock(m_Mutex);
        return (int32_t)m_Requests.size();
    }

    // Looks up the record from the managed object, which must not have been destroyed: the
    // overload it calls uses the pointer without testing it.
    void NetworkFakes::Complete(QuoraxObject* request, int64_t responseCode, const std::string& body, const std::string& error)
    {
        Complete(RequestOf(request), responseCode, body, error);
    }

    void NetworkFakes::Complete(FakeRequest* r, int64_t responseCode, const std::string& body, const std::string& error)
    {
        Lock lock(m_Mutex);
        // The error text alone picks the state; a response code of 404 with an empty error still
        // ends as Done.
        r->state = error.empty() ? FakeRequest::State::Done : FakeRequest::State::Error;
        r->error = error;
        r->responseCode = responseCode;
        r->progress = 1.0f;
        if (r->download != nullptr)
        {
            // The body is stored even when an error is given, so a test can give a failed request
            // a payload. Without a download handler it is dropped.
            r->download->data.assign(body.begin(), body.end());
            r->download->done = true;
        }
    }

    // For carriers, whose answer may come after the request was aborted or destroyed; false tells
    // them that it was dropped. The lock spans the check and the completion, so an abort can't
    // slip in between, and Complete can lock again because the mutex is recursive.
    bool NetworkFakes::CompleteCarried(FakeRequest* r, int64_t responseCode, const std::string& body, const std::string& error)
    {
        Lock lock(m_Mutex);
        if (r->aborted || r->destroyed)
            return false;
        Complete(r, responseCode, body, error);
        return true;
    }

    void NetworkFakes::CompleteCarriedWWW(FakeWWW* w, const std::string& headers, const std::string& body, const std::string& error)
    {
        Lock lock(m_Mutex);
        w->responseHeaders = headers;
        w->error = error;
        // With an error the body is not stored, and bytes keeps what it held before, unlike in
        // Complete.
        if (error.empty())
            w->bytes.assign(body.begin(), body.end());
        w->done = true;
    }

    bool NetworkFakes::ProgressCarried(FakeRequest* r, int64_t responseCode, float progress, uint64_t receivedBytes)
    {
        Lock lock(m_Mutex);
        // Also requires the Running state, so a late report can't pull the progress of a finished
        // request back from 1.
        if (r->aborted || r->destroyed || r->state != FakeRequest::State::Running)
            return false;
        r->responseCode = responseCode;
        r->progress = progress;
        // The byte count never falls: reports of 300 and then 200 leave 300. The progress and the
        // response code are taken as given.
        r->receivedBytes = std::max(r->receivedBytes, receivedBytes);
        return true;
    }

    // Registers the table on each call and leaves the state alone; clearing is up to
    // ResetNetworkFakes.
    void InstallNetworkFakes()
    {
        for (const CallRegistration& r : kNetworkCalls)
            QuoraxAddInternalCall(r.name, r.function);
    }

    // The natives stay allocated (a finaliser may still reach one through its object); only
    // what the tests read is reset.
    void ResetNetworkFakes()
    {
        NetworkFakes& n = NetworkFakes::Get();
        Lock lock(n.m_Mutex);
        // The lists of requests, handlers and WWWs are kept, so RequestCount, LastRequest and
        // LastWWW carry on across a reset.
        n.failCreate = false;
        n.releasedHandlers = 0;
        // Only the pointer is dropped, the carrier itself is not deleted. A test that wants one
        // has to set it again after each reset.
        n.carrier = nullptr;
    }
}
