#pragma once
// [SECTION] Tween: the tween engine's entry points. First cut: MoveTo, MoveToPosition, MoveBy
// and ScaleTo keep each call (its kind, object and argument table) in `started`, oldest
// first, until the engine lands. Argument tables are keyed by the k... texts (Hash builds one
// from key, value, key, value ...); ease and loop types are the engine's numbers.

#include "Game/GameImages.h"

namespace System::Collections
{
    class Hashtable;
    class ArrayList;
}

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class TweenCall final : public System::Object
    {
        QUORAX_CLASS(TweenCall, "", "TweenCall", System::Object)

    public:
        TweenCall() {}
        Ref<System::String> kind;
        Ref<MorvaEngine::GameObject> target;
        Ref<System::Collections::Hashtable> arguments;
    };

    class Tween final : public System::Object
    {
        QUORAX_CLASS(Tween, "", "Tween", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Table = Ref<System::Collections::Hashtable>;
        static constexpr const char* kPosition = "position";
        static constexpr const char* kX = "x";
        static constexpr const char* kScale = "scale";
        static constexpr const char* kTime = "time";
        static constexpr const char* kDelay = "delay";
        static constexpr const char* kEase = "ease";
        static constexpr const char* kLoop = "loop";
        static constexpr const char* kComplete = "complete";
        static constexpr const char* kCompleteArgument = "completeArgument";
        static constexpr const char* kCompleteTarget = "completeTarget";

        static void MoveTo(Ref<MorvaEngine::GameObject> target, Table arguments);
        static void MoveToPosition(Ref<MorvaEngine::GameObject> target, Table arguments);
        static void ScaleTo(Ref<MorvaEngine::GameObject> target, Table arguments);
        static void MoveBy(Ref<MorvaEngine::GameObject> target, Table arguments);
        // A table of the pairs (an odd count raises ArgumentException).
        static Table Hash(Ref<Array<Ref<System::Object>>> pairs);
        static Ref<System::Collections::ArrayList> get_Started();

        static inline Ref<System::Collections::ArrayList> started;
    };
}
