#pragma once
// [SECTION] WildCardRouter: the landlord table's game object. Every 5004 text of the table
// is parsed into a TableMessage and handed to the view's delegates: onAnyMessage first, then
// the handler of its type (1005, 1007 and unknown types stop after onAnyMessage). A text that
// does not parse logs one line and runs nothing. The view sets all nine delegates before it
// starts the router and clears them when it stops it, so the router does not test them.
// The game base's player text (an event of the table) hides all panels and goes to onEvent.
// Main thread only.

#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Requests/RouterGameBase.h"
#include "Platform/ClassLibrary/Action.h"

namespace game::landlord
{
    class WildCardRouter : public RouterGameBase
    {
        QUORAX_CLASS(WildCardRouter, "", "WildCardRouter", RouterGameBase)

    public:
        using MessageHandler = System::Action<Ref<TableMessage>>;
        static constexpr int32_t kLoggedCodes = 3;  // codes 0..2 each log a line
        static constexpr int32_t kDetailedCode = 100;

        WildCardRouter() {}

        static Ref<WildCardRouter> get_Current();
        void Dispatch(StringRef text);
        void OnEvent(Ref<System::Object> source, int32_t value);
        void RefreshSeatedState();
        void HidePanels2(int32_t code);

        // The game base's notices.
        void OnTableData(StringRef text) override { Dispatch(text); }
        void OnPlayerText(Ref<System::Object> source, int32_t value) override { OnEvent(source, value); }
        void OnCode(int32_t value) override { HidePanels2(value); }
        void OnSeatedChanged() override { RefreshSeatedState(); }
        using CardTableGameBase::BindTable;
        void BindTable() override;

        Ref<MessageHandler> onAnyMessage;
        Ref<System::Action<Ref<System::Object>, int32_t>> onEvent;
        Ref<MessageHandler> onDeal;
        Ref<MessageHandler> onBid;
        Ref<MessageHandler> onRedeal;
        Ref<MessageHandler> onPlay;
        Ref<MessageHandler> onPass;
        Ref<MessageHandler> onResume;
        Ref<MessageHandler> onAnswer;
    };
}
