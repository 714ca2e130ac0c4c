#pragma once
// [SECTION] TableUiHub: the view set of a 136-tile table. First cut, with the members the
// table controller reads, in declaration order: the action panel, the seat view list, the
// object a new-hand reset hides, the panel that carries the quick bar's root and the result
// roots, the chat and menu panel; then the seat plates' bubble areas, which the table shows
// or hides as it starts, the quick bar's root and the effects plug-in.
// TableEffects: the effects plug-in, first cut with its second banner (shown by activating
// its object).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ActionPanel;
    class TableChatPanel;

    class TableEffects : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableEffects, "", "TableEffects", MorvaEngine::ManagedBehaviour)

    public:
        TableEffects() {}
        void ShowBannerB();

        Ref<MorvaEngine::GameObject> bannerB;
    };

    class TableUiHub : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableUiHub, "", "TableUiHub", MorvaEngine::ManagedBehaviour)

    public:
        TableUiHub() {}

        Ref<ActionPanel> actionPanel;
        Ref<MorvaEngine::Component> seatViews;
        Ref<MorvaEngine::GameObject> newHandHidden;
        Ref<MorvaEngine::Component> resultPanel;
        Ref<TableChatPanel> chatPanel;
        Ref<Array<Ref<MorvaEngine::GameObject>>> bubbleFrames;
        Ref<MorvaEngine::GameObject> quickBar;
        Ref<TableEffects> effects;
    };
}
