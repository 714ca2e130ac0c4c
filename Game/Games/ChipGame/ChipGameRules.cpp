#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/SeatData.h"
#include "Platform/ClassLibrary/Action.h"

namespace game::chipgame
{
    ChipGameRules::ChipGameRules()
    {
        EnsureType();
        Ref<Array<Ref<game::SeatData>>> data = get_SeatData();
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->at(i) = New<game::SeatData>();
    }

    void ChipGameRules::EnsureType()
    {
        if (s_TypeReady)
            return;
        s_TypeReady = true;  // before the calls below, which come back here
        if (get_Instance().Get() == nullptr)
            Register(New<ChipGameRules>());
    }

    Ref<ChipGameRules> ChipGameRules::get_Instance()
    {
        EnsureType();
        return As<ChipGameRules>(TableRulesBase::get_Current());
    }

    void ChipGameRules::Register(Ref<ChipGameRules> rules)
    {
        EnsureType();
        TableRulesBase::SetCurrent(rules);
    }
}

QUORAX_REGISTER(game::chipgame::ChipGameRules, game::kGameImage)
{
    QUORAX_FIELD(s_TypeReady);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Register);
}
