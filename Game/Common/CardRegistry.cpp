/*
 * Keeps one shared pair of card lists behind static calls. Add and Clear both go through
 * get_Instance, so whichever runs first creates the object, and its constructor makes both lists
 * before either is touched.
 */
#include "Game/Common/CardRegistry.h"

#include "Game/Common/CardItem.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    CardRegistry::CardRegistry()
    {
        cards = New<CardList>();
        otherCards = New<CardList>();
    }

    Ref<CardRegistry> CardRegistry::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<CardRegistry>();
        return s_Instance;
    }

    // Nothing is checked for duplicates: a card added twice stands in the list twice.
    void CardRegistry::Add(Ref<CardItem> card) { get_Instance()->cards->Add(card); }

    void CardRegistry::Clear()
    {
        Ref<CardRegistry> registry = get_Instance();
        registry->cards->Clear();
        registry->otherCards->Clear();
    }
}

QUORAX_REGISTER(game::CardRegistry, game::kGameImage)
{
    QUORAX_FIELD(cards);
    QUORAX_FIELD(otherCards);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Clear);
}
