/*
 * Logs each forwarded pair and turns one particular pair into a request for the records.
 */
#include "Game/UI/RecordPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Requests/HttpApi.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void RecordPanel::Forward(Ref<String> text, int32_t number)
    {
        MorvaEngine::Debug::Log(String::Concat(Text(kForwardLog), text, QUORAX_STR(" "), System::ToString(number)));
        // Both conditions must hold: the request text with number 2 is logged but sends nothing.
        if (number == 1 && String::op_Equality(text, Text(kRequestText)))
            HttpApi::get_Instance()->SendCode(kRecordsId, nullptr, false);
    }

    // The base close runs only when a Record is set; without one the panel is just hidden.
    void RecordPanel::Close()
    {
        if (Record.Get() != nullptr)
            PanelBase::Close();
        else
            Hide();
    }
}

QUORAX_REGISTER(game::RecordPanel, game::kGameImage)
{
    QUORAX_METHOD(Close);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Forward);
}
