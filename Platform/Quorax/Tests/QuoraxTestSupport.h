#pragma once
// Helpers of the managed runtime's tests: the collector's mode, attached worker threads,
// objects no main-thread frame ever saw, text conversion, log capture.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace quorax_test
{
    using namespace quorax;

    // False in no-collect mode (and always in sanitizer builds).
    inline bool Collects() { return QuoraxGetGCMode() != kQuoraxGCNoCollect; }

    // Zeroes the stack below the caller. glibc hands a new thread the cached stack of one
    // that ended, and slots of its frames that it never writes would still hold the old
    // thread's pointers, which conservative scanning takes for live references.
    [[gnu::noinline]] inline void ScrubStack()
    {
        volatile unsigned char area[64 * 1024];
        for (unsigned char& byte : const_cast<unsigned char(&)[sizeof(area)]>(area))
            byte = 0;
        asm volatile("" : : "r"(area) : "memory");
    }

    // Runs body on a new thread attached to the runtime for its whole life, and joins it.
    inline void RunAttached(const std::function<void()>& body)
    {
        std::thread worker([&] {
            QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
            body();
            ScrubStack();
            QuoraxThreadDetach(thread);
        });
        worker.join();
    }

    // A weak handle on an object that make() creates on a worker thread: no frame of the
    // calling thread ever holds the object, so conservative scanning of our stack cannot
    // keep it alive.
    inline QuoraxGCHandle WeakOnWorker(const std::function<QuoraxObject*()>& make, bool trackResurrection = false)
    {
        QuoraxGCHandle handle = kQuoraxGCHandleNone;
        RunAttached([&] { handle = QuoraxGCHandleNewWeak(make(), trackResurrection); });
        return handle;
    }

    // Whether the handle's target is alive, read on a worker: a read here would leave the
    // pointer in this thread's registers and stack, where conservative scanning finds it.
    inline bool Alive(QuoraxGCHandle handle)
    {
        bool alive = false;
        RunAttached([&] { alive = QuoraxGCHandleGetTarget(handle) != nullptr; });
        return alive;
    }

    // A stack scanned conservatively keeps whatever its stale slots point to, and a new
    // object may reuse an address such a slot still holds. So "it goes" is checked over
    // many objects: nearly all must go.
    constexpr int kManyObjects = 32;
    inline int CountAlive(const std::vector<QuoraxGCHandle>& handles)
    {
        int alive = 0;
        RunAttached([&] {
            for (QuoraxGCHandle handle : handles)
                alive += QuoraxGCHandleGetTarget(handle) != nullptr ? 1 : 0;
        });
        return alive;
    }
    // In no-collect mode every object stays; otherwise at most a quarter may linger (half
    // in stress mode, whose extra collections also run while stale copies sit in fresh
    // threads' frames: glibc hands a new thread the stack of one that ended).
    inline void ExpectNearlyAllGone(const std::vector<QuoraxGCHandle>& handles)
    {
        const int alive = CountAlive(handles);
        const int size = (int)handles.size();
        if (QuoraxGetGCMode() == kQuoraxGCNoCollect)
            EXPECT_EQ(alive, size) << "no-collect mode frees nothing";
        else
            EXPECT_LE(alive, QuoraxGetGCMode() == kQuoraxGCStress ? size / 2 : size / 4) << alive << " of " << size << " stayed";
    }
    inline void FreeAll(std::vector<QuoraxGCHandle>& handles)
    {
        for (QuoraxGCHandle handle : handles)
            QuoraxGCHandleFree(handle);
        handles.clear();
    }

    // Collects twice with garbage in between (a second cycle finishes what finalization
    // kept for one more), then lets the finalizer thread catch up.
    inline void CollectAll()
    {
        for (int i = 0; i < 2; ++i)
        {
            QuoraxGCCollect();
            QuoraxGCWaitForPendingFinalizers();
        }
    }

    inline std::string Utf8(const QuoraxString* text)
    {
        if (text == nullptr)
            return "<null>";
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }
    inline std::string Utf8(const Ref<QuoraxString>& text) { return Utf8(text.Get()); }

    inline Ref<QuoraxString> Str(const char* utf8) { return Ref<QuoraxString>(QuoraxStringNew(utf8)); }

    inline std::string FullName(const QuoraxClass* klass)
    {
        char name[256];
        QuoraxClassGetFullName(klass, name, sizeof(name));
        return name;
    }

    // Runs body, which must raise a managed exception of class E; answers it.
    template<class E, class Body>
    Ref<E> Raised(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            Ref<E> e = As<E>(wrapper.Exception());
            EXPECT_TRUE(e.Get() != nullptr) << "raised " << FullName(wrapper.Exception()->QuoraxGetClass())
                                            << " instead";
            return e;
        }
        ADD_FAILURE() << "no managed exception was raised";
        return Ref<E>();
    }

    template<class E, class Body>
    std::string RaisedMessage(Body&& body)
    {
        Ref<E> e = Raised<E>(static_cast<Body&&>(body));
        return e.Get() != nullptr ? Utf8(e->get_Message()) : std::string();
    }

    // Keeps engine log entries while alive (and off the console).
    class LogCapture
    {
    public:
        LogCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(Quiet);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        std::vector<std::string> messages;

    private:
        static bool Quiet(int, const char*, va_list) { return false; }
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            if (s_Current != nullptr)
                s_Current->messages.push_back(message.c_str());
        }
        static inline LogCapture* s_Current = nullptr;
    };
}
