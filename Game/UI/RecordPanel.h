#pragma once
// [SECTION] RecordPanel: the hall's records panel (sub-panel 6). Forward (text, number) logs
// the pair; the forward text kRequestText with number 1 asks for the records over HTTP
// (60019, header only, no retry). Closing hides it, as the hall keeps it (a registry record
// closes it there). Main thread only.

#include "Game/Common/PanelBase.h"

namespace game
{
    class RecordPanel : public PanelBase
    {
        QUORAX_CLASS(RecordPanel, "", "RecordPanel", PanelBase)

    public:
        static constexpr int32_t kRecordsId = 60019;
        static constexpr const char* kRequestText = "records";
        static constexpr const char* kForwardLog = "RecordPanel: forwarded ";

        RecordPanel() {}
        void Forward(Ref<System::String> text, int32_t number);
        void Close() override;
    };
}
