#pragma once
// [SECTION] ValuePieceGroup: a piece group whose pieces show a record's values in order, as
// far as both reach (a missing record, piece list or value list: nothing); ClearValues
// hides every piece.

#include "Game/Common/PieceGroup.h"

namespace game
{
    class ValuePieceGroup : public PieceGroup
    {
        QUORAX_CLASS(ValuePieceGroup, "", "ValuePieceGroup", PieceGroup)

    public:
        ValuePieceGroup() {}
        void SetValues(Ref<PieceRecord> record);
        void ClearValues();
        void SetPieces(Ref<System::Object> record) override { SetValues(Cast<PieceRecord>(record)); }
        void AfterLayout() override {}
    };
}
