#pragma once
// TweenArgs: builds a tween argument table pair by pair for the board's and the table's tile
// moves: TweenArgs().Add(TWEEN_KEY(kTime), Box(0.5f)).Table(). Main thread only.

#include "Game/Common/Tween.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    class TweenArgs
    {
    public:
        TweenArgs() : m_Pairs(New<System::Collections::Generic::List<Ref<System::Object>>>()) {}
        TweenArgs& Add(Ref<System::String> key, Ref<System::Object> value)
        {
            m_Pairs->Add(key);
            m_Pairs->Add(value);
            return *this;
        }
        Tween::Table Table() { return Tween::Hash(m_Pairs->ToArray()); }

    private:
        Ref<System::Collections::Generic::List<Ref<System::Object>>> m_Pairs;
    };
}
