#include "Game/Games/MahjongVariants/TableUiBase.h"

#include "Game/Games/Mahjong136/SpriteNumber.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"

namespace game
{
    Ref<MahjongTable> TableUiPluginBase::get_Table()
    {
        return hub.Get() != nullptr ? hub->table : Ref<MahjongTable>();
    }

    void NumberRow::ShowAt(int32_t index, int32_t value)
    {
        if (numbers.Get() == nullptr)
            return;
        for (int32_t i = 0; i < numbers->get_Length(); ++i)
        {
            Ref<SpriteNumber> number = numbers->at(i);
            if (!MorvaEngine::Object::op_Implicit(number))
                continue;
            number->Show(i == index - 1 ? value : SpriteNumber::kHidden);
        }
    }
}

QUORAX_REGISTER(game::TableUiHubBase, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
}

QUORAX_REGISTER(game::TableUiPluginBase, game::kGameImage)
{
    QUORAX_FIELD(hub);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Table);
}

QUORAX_REGISTER(game::VariantTableSettings, game::kGameImage)
{
    QUORAX_FIELD(prefixedPaths);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::NumberRow, game::kGameImage)
{
    QUORAX_FIELD(numbers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowAt);
}
