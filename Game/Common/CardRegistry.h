#pragma once
// [SECTION] CardRegistry: the card components of the open table, one shared instance (made on
// first use). Add puts a card into the first list; Clear empties both lists (the table view
// clears it when it links its rules and adds its hand cards). Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class CardItem;

    class CardRegistry final : public System::Object
    {
        QUORAX_CLASS(CardRegistry, "", "CardRegistry", System::Object)

    public:
        using CardList = System::Collections::Generic::List<Ref<CardItem>>;

        CardRegistry();
        static Ref<CardRegistry> get_Instance();
        static void Add(Ref<CardItem> card);
        static void Clear();

        Ref<CardList> cards;
        Ref<CardList> otherCards;

    private:
        static inline Ref<CardRegistry> s_Instance;
    };
}
