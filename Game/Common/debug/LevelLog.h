#pragma once
// [SECTION] LevelLog: the game's levelled log (the "debug" assembly). Levels 0 information,
// 1 warning, 2 error; a level whose mask character is '0' is silenced. A message reaches
// the sink as its text, converted only when the level is on and a sink is installed, so
// silenced or dropped messages cost no formatting. EngineSink writes levels 0 to 2 to the
// engine's log, warning and error outputs, any other level nowhere.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    inline constexpr const char* kDebugImage = "debug.dll";

    // (level, text).
    class LevelLogSink final : public System::MulticastDelegate, public quorax::DelegateType<LevelLogSink, void(int32_t, Ref<System::String>)>
    {
        QUORAX_CLASS(LevelLogSink, "", "LevelLogSink", System::MulticastDelegate)
    };

    class LevelLog final : public System::Object
    {
        QUORAX_CLASS(LevelLog, "", "LevelLog", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kDefaultMask = "111";

        static void Info(Ref<System::Object> message) { Write(0, message); }
        static void Warning(Ref<System::Object> message) { Write(1, message); }
        static void Error(Ref<System::Object> message) { Write(2, message); }
        // Numbers and other values as their text.
        template<class V>
        static void Info(const V& message) requires(!quorax::detail::IsRefType<V>::value) { Write(0, quorax::Box(message)); }
        template<class V>
        static void Warning(const V& message) requires(!quorax::detail::IsRefType<V>::value) { Write(1, quorax::Box(message)); }
        template<class V>
        static void Error(const V& message) requires(!quorax::detail::IsRefType<V>::value) { Write(2, quorax::Box(message)); }

        static void EngineSink(int32_t level, Ref<System::Object> message);

        static inline Ref<System::String> levelMask;  // null until first use: kDefaultMask
        static inline Ref<LevelLogSink> sink;

    private:
        static void Write(int32_t level, Ref<System::Object> message);
    };
}
