/*
 * Registers CardItem's fields, default constructor and three methods under the game image, so they
 * can be reached by name. The method bodies are inline in the header, which only forward declares
 * CardMesh; this unit adds no logic of its own.
 */
#include "Game/Common/CardItem.h"

#include "Game/Common/CardMesh.h"

QUORAX_REGISTER(game::CardItem, game::kGameImage)
{
    QUORAX_FIELD(Mesh);
    QUORAX_FIELD(IsRaised);
    QUORAX_FIELD(Index);
    QUORAX_FIELD(homeX);
    QUORAX_FIELD(homeY);
    QUORAX_FIELD(homeZ);
    QUORAX_FIELD(Value);
    QUORAX_FIELD(Rank);
    QUORAX_FIELD(SelectionIndex);
    QUORAX_FIELD(DisplayA);
    QUORAX_FIELD(DisplayB);
    QUORAX_FIELD(DisplayC);
    QUORAX_FIELD(Moved);
    QUORAX_FIELD(Suit);
    QUORAX_FIELD(Face);
    QUORAX_FIELD(Group);
    QUORAX_FIELD(Order);
    QUORAX_FIELD(Used);
    QUORAX_FIELD(Shown);
    QUORAX_FIELD(RaiseRequested);
    QUORAX_FIELD(TrumpMark);
    QUORAX_FIELD(Touched);
    QUORAX_FIELD(Locked);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_IsRaised);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(SetDisplayFlags);
}
