#pragma once
// [SECTION] TableUiHub: the UI hub of a 136-tile table: it owns the table's panels and its
// plug-ins (TableUiPlugin, filled in by the variants) and offers each forwarded UI event to
// the plug-ins in list order until one reports it handled (the first true answer is
// returned; none, or no plug-ins: false).
//   - The members the table reads, in declaration order: the plug-ins, the sub-panel, the
//     per-seat number row, the action panel, the seat view list, the object a new-hand reset
//     hides, the panel that carries the quick bar's root and the result roots, the chat and
//     menu panel, the seat plates' bubble areas, the quick bar's root, the effects plug-in,
//     the seat panel, the view-style button's image with its two sprites, the wild tile
//     display, the panel pair, the marker-tile banner and the marker bonus settlement.
//   - Init: the base's (the owner stored, its phase handlers added), then each reference
//     that is found at the hub's path prefix + its child name (TableTexts.h) is taken; one
//     not found stays as it was.
//   - EnsureSeatPanel: a missing seat panel is looked up with the prefix when the variant's
//     settings record asks for it, without it otherwise.
// TableUiPlugin: the base of the plug-ins: a notification hook and six event hooks, all
// answering false (not handled); the hub forwards the first five. get_Hub is the owner as a
// TableUiHub (null for another hub type). Main thread only.

#include "Game/Games/Common/Mahjong/TableUiBase.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ActionPanel;
    class MarkerBonusSettlement;
    class MarkerTileBanner;
    class NumberRow;
    class PanelBase;
    class SeatInfoList;
    class TableChatPanel;
    class TableEffects;
    class TableUiHub;
    class UiItem;
    class VariantTableSettings;
    class WildTileDisplay;

    class TableUiPlugin : public TableUiPluginBase
    {
        QUORAX_CLASS(TableUiPlugin, "", "TableUiPlugin", TableUiPluginBase)

    public:
        using StringRef = Ref<System::String>;

        TableUiPlugin() {}
        Ref<TableUiHub> get_Hub();

        // The hooks, in slot order.
        virtual void OnNotify() {}
        virtual bool OnItemClick(Ref<UiItem> item) { (void)item; return false; }
        virtual bool OnItemToggled(Ref<UiItem> item, bool on) { (void)item, (void)on; return false; }
        virtual bool OnItemValue(Ref<UiItem> item, float value) { (void)item, (void)value; return false; }
        virtual bool OnItemText(Ref<UiItem> item, StringRef text) { (void)item, (void)text; return false; }
        virtual bool OnItemNumber(Ref<UiItem> item, int32_t number) { (void)item, (void)number; return false; }
        virtual bool OnItemHeld(Ref<UiItem> item) { (void)item; return false; }
    };

    class TableUiHub : public TablePanelHost
    {
        QUORAX_CLASS(TableUiHub, "", "TableUiHub", TablePanelHost)

    public:
        using StringRef = Ref<System::String>;
        using PluginList = System::Collections::Generic::List<Ref<TableUiPlugin>>;

        TableUiHub();
        void Init(Ref<MahjongTable> value) override;
        void EnsureSeatPanel(Ref<VariantTableSettings> record);

        bool OnItemClick(Ref<UiItem> item);
        bool OnItemToggled(Ref<UiItem> item, bool on);
        bool OnItemValue(Ref<UiItem> item, float value);
        bool OnItemText(Ref<UiItem> item, StringRef text);
        bool OnItemNumber(Ref<UiItem> item, int32_t number);

        Ref<PluginList> plugins;
        Ref<PanelBase> subPanel;
        Ref<NumberRow> seatNumbers;
        Ref<ActionPanel> actionPanel;
        Ref<SeatInfoList> seatViews;
        Ref<MorvaEngine::GameObject> newHandHidden;
        Ref<TableResultPanel> resultPanel;
        Ref<TableChatPanel> chatPanel;
        Ref<Array<Ref<MorvaEngine::GameObject>>> bubbleFrames;
        Ref<MorvaEngine::GameObject> quickBar;
        Ref<TableEffects> effects;
        Ref<MorvaEngine::GameObject> seatPanel;
        // The view-style button's image and its two sprites (view style 0, 1).
        Ref<MorvaEngine::UI::Image> viewStyleImage;
        Ref<Array<Ref<MorvaEngine::Sprite>>> viewStyleSprites;
        Ref<WildTileDisplay> wildTile;
        Ref<Array<Ref<MorvaEngine::GameObject>>> panelPair;  // shown alternately (SetPanelSwitch)
        Ref<MarkerTileBanner> markerBanner;
        Ref<MarkerBonusSettlement> bonusSettlement;

    private:
        template<class Hook>
        bool Forward(Hook hook);
    };
}
