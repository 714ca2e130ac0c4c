#pragma once
// The tweens the game code launched, as the tween registry holds them, oldest first: each one's
// kind (its type and method, "MoveTo", "ScaleTo", "MoveBy"), object and normalised table (keys
// lower-cased, numbers as floats). The game's tests read them instead of running the tweens;
// GameTest forgets them before every test.

#include <string>

#include "Game/Common/Tween.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace game_test
{
    using namespace quorax;

    class TweenCall final : public System::Object
    {
        QUORAX_CLASS(TweenCall, "GameTests", "TweenCall", System::Object)

    public:
        TweenCall() {}
        Ref<System::String> kind;
        Ref<MorvaEngine::GameObject> target;
        Ref<System::Collections::Hashtable> arguments;
    };

    inline Ref<System::Collections::ArrayList> TweenRegistry()
    {
        TypeInit<game::Tween>();
        return game::Tween::registry;
    }

    inline void ForgetTweens() { TweenRegistry()->Clear(); }

    inline int32_t LaunchedTweens() { return TweenRegistry()->get_Count(); }

    // "move" and "to" as "MoveTo".
    inline std::string TweenKindOf(const Ref<System::Collections::Hashtable>& table)
    {
        std::string kind;
        for (const char* key : { game::Tween::kType, game::Tween::kMethod })
        {
            Ref<System::String> part = Cast<System::String>(table->get_Item(Ref<System::String>(QuoraxStringNew(key))));
            std::string text = part.Get() != nullptr ? quorax_test::Utf8(part) : std::string();
            if (!text.empty())
                text[0] = (char)toupper((unsigned char)text[0]);
            kind += text;
        }
        return kind;
    }

    // The index-th launched tween, oldest first; null past the end.
    inline Ref<TweenCall> LaunchedTween(int32_t index)
    {
        Ref<System::Collections::ArrayList> tables = TweenRegistry();
        const int32_t count = tables->get_Count();
        if (index < 0 || index >= count)
            return nullptr;
        Ref<System::Collections::Hashtable> table = Cast<System::Collections::Hashtable>(tables->get_Item(count - 1 - index));
        Ref<TweenCall> call = New<TweenCall>();
        call->kind = Ref<System::String>(QuoraxStringNew(TweenKindOf(table).c_str()));
        call->target = Cast<MorvaEngine::GameObject>(table->get_Item(Ref<System::String>(QuoraxStringNew(game::Tween::kTarget))));
        call->arguments = table;
        return call;
    }

    inline Ref<TweenCall> LastLaunchedTween() { return LaunchedTween(LaunchedTweens() - 1); }
}
