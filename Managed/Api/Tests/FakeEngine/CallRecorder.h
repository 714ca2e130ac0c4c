#pragma once
// [SECTION] The call recorder: one generic native implementation per internal call that
// only keeps what the managed side passed and answers a result the test chose. For the many
// members that forward their arguments unchanged; calls whose behaviour matters to the
// managed side have fakes of their own (FakeForwarders.cpp).
//
//   RECORDED("MorvaEngine.Camera::set_depth(System.Single)", void, QuoraxObject*, float)
//   Recorder().SetResult("MorvaEngine.Camera::get_depth()", 2.5f);
//   camera->set_depth(1.5f);
//   Recorder().Last("MorvaEngine.Camera::set_depth(System.Single)")->args == "<Camera>, 1.5"
//
// Arguments are kept as text: numbers in C form ("-inf" for minus infinity), bools as
// "true"/"false", managed strings quoted, types as "typeof(Namespace.Name)", other objects
// as "<Class>" (or "null"), raw pointers as "&". Safe from any thread.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Quorax/Quorax.h"

namespace fake_engine
{
    struct RecordedCall
    {
        std::string name;
        std::string args;
        bool mainThread = true;
    };

    // Text of one argument.
    std::string ArgumentText(const QuoraxObject* object);
    inline std::string ArgumentText(bool value) { return value ? "true" : "false"; }
    inline std::string ArgumentText(char16_t value) { return "u+" + std::to_string((unsigned)value); }
    std::string ArgumentText(double value);
    inline std::string ArgumentText(float value) { return ArgumentText((double)value); }
    template<class T>
    std::string ArgumentText(T value)
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    {
        if constexpr (std::is_enum_v<T>)
            return std::to_string((long long)value);
        else if constexpr (std::is_signed_v<T>)
            return std::to_string((long long)value);
        else
            return std::to_string((unsigned long long)value);
    }
    template<class T>
    std::string ArgumentText(T* pointer)
        requires(!std::is_base_of_v<QuoraxObject, T>)
    {
        return pointer != nullptr ? "&" : "nullptr";
    }

    class CallRecorder
    {
    public:
        template<class R, class... A>
        R Call(const char* name, A... arguments)
        {
            std::string text;
            ((text += (text.empty() ? "" : ", ") + ArgumentText(arguments)), ...);
            Record(name, text);
            return Result<R>(name);
        }

        // What the next calls of name answer: a value (its bytes), or an object.
        template<class T>
        void SetResult(const char* name, const T& value)
        {
            static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "objects go through SetObjectResult");
            std::vector<unsigned char> bytes(sizeof(T));
            memcpy(bytes.data(), &value, sizeof(T));
            std::lock_guard<std::mutex> lock(m_Mutex);
            Find(name).bytes = bytes;
        }
        void SetObjectResult(const char* name, QuoraxObject* object);
        // Objects the next calls of name answer one each, before the set result (for a call a
        // member makes more than once).
        void QueueObjectResult(const char* name, QuoraxObject* object);

        // The calls of name in order; the last one (null when none).
        std::vector<RecordedCall> Of(const char* name) const;
        std::optional<RecordedCall> Last(const char* name) const;
        size_t Count(const char* name) const { return Of(name).size(); }
        std::vector<RecordedCall> All() const;

        void Reset();

    private:
        struct Answer
        {
            std::string name;
            std::vector<unsigned char> bytes;
            QuoraxGCHandle object = kQuoraxGCHandleNone;
            std::vector<QuoraxGCHandle> queued;  // answered first, in order
        };

        void Record(const char* name, const std::string& args);
        Answer& Find(const char* name);  // under the lock
        QuoraxObject* ObjectResult(const char* name);
        bool ValueResult(const char* name, void* out, size_t size);

        template<class R>
        R Result(const char* name)
        {
            if constexpr (std::is_void_v<R>)
                return;
            else if constexpr (std::is_pointer_v<R>)
                return reinterpret_cast<R>(ObjectResult(name));
            else
            {
                R value{};
                ValueResult(name, &value, sizeof(R));
                return value;
            }
        }

        mutable std::mutex m_Mutex;
        std::vector<RecordedCall> m_Calls;
        std::vector<Answer> m_Answers;
    };

    CallRecorder& Recorder();

    // A compile-time name, so that each recorded internal call is a function of its own.
    template<size_t N>
    struct CallName
    {
        char text[N];
        constexpr CallName(const char (&s)[N])
        {
            for (size_t i = 0; i < N; ++i)
                text[i] = s[i];
        }
    };

    template<CallName Name, class R, class... A>
    R Recorded(A... arguments)
    {
        return Recorder().Call<R, A...>(Name.text, arguments...);
    }

    struct CallRegistration
    {
        const char* name;
        const void* function;
    };
}

// A registration row of a recorded call: its name, result and parameter types.
#define RECORDED(Name, Result, ...) \
    ::fake_engine::CallRegistration { Name, reinterpret_cast<const void*>(&::fake_engine::Recorded<Name, Result __VA_OPT__(, ) __VA_ARGS__>) }
