#include "Game/Common/ValuePieceGroup.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void ValuePieceGroup::SetValues(Ref<PieceRecord> record)
    {
        PieceGroup::SetPieces(record);
        if (record.Get() == nullptr || pieces.Get() == nullptr || record->values.Get() == nullptr)
            return;
        for (int32_t i = 0; i < record->values->get_Count() && i < pieces->get_Count(); ++i)
            pieces->get_Item(i)->SetValue(record->values->get_Item(i));
    }

    void ValuePieceGroup::ClearValues()
    {
        if (pieces.Get() == nullptr)
            return;
        for (int32_t i = 0; i < pieces->get_Count(); ++i)
            pieces->get_Item(i)->SetValue(-1);
    }
}

QUORAX_REGISTER(game::ValuePieceGroup, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValues);
    QUORAX_METHOD(ClearValues);
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(AfterLayout);
}
