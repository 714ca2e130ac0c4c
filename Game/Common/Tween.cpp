#include "Game/Common/Tween.h"

#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    namespace
    {
        void Keep(const char* kind, Ref<MorvaEngine::GameObject> target, Tween::Table arguments)
        {
            Ref<TweenCall> call = New<TweenCall>();
            call->kind = Ref<System::String>(QuoraxStringNew(kind));
            call->target = target;
            call->arguments = arguments;
            Tween::get_Started()->Add(call);
        }
    }

    void Tween::MoveTo(Ref<MorvaEngine::GameObject> target, Table arguments) { Keep("MoveTo", target, arguments); }
    void Tween::MoveToPosition(Ref<MorvaEngine::GameObject> target, Table arguments) { Keep("MoveToPosition", target, arguments); }
    void Tween::ScaleTo(Ref<MorvaEngine::GameObject> target, Table arguments) { Keep("ScaleTo", target, arguments); }
    void Tween::MoveBy(Ref<MorvaEngine::GameObject> target, Table arguments) { Keep("MoveBy", target, arguments); }

    Tween::Table Tween::Hash(Ref<Array<Ref<System::Object>>> pairs)
    {
        if (pairs->get_Length() % 2 != 0)
            quorax::ThrowArgument("Hash needs key and value pairs.");
        Table table = New<System::Collections::Hashtable>();
        for (int32_t i = 0; i < pairs->get_Length(); i += 2)
            table->set_Item(pairs->at(i), pairs->at(i + 1));
        return table;
    }

    Ref<System::Collections::ArrayList> Tween::get_Started()
    {
        if (started.Get() == nullptr)
            started = New<System::Collections::ArrayList>();
        return started;
    }
}

QUORAX_REGISTER(game::TweenCall, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(target);
    QUORAX_FIELD(arguments);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::Tween, game::kGameImage)
{
    QUORAX_FIELD(started);
    QUORAX_METHOD(MoveTo);
    QUORAX_METHOD(MoveToPosition);
    QUORAX_METHOD(ScaleTo);
    QUORAX_METHOD(MoveBy);
    QUORAX_METHOD(Hash);
    QUORAX_METHOD(get_Started);
}
