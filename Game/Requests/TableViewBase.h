#pragma once
// [SECTION] TableViewBase: the base behaviour of every game's table view.
//   - OnClick: the clicks every table shares (the click sound, the shared menu first, the
//     two sound switches, the rules switch, two item actions of the games, the one-time tip);
//     a game's click handler calls it first.
//   - The per-seat arrays and SeatGrid are made on first read with that moment's SeatCount
//     and never resized; SeatGrid is SeatCount rows of 4 (the runtime has no rectangular
//     arrays). The talk materials (one per player) and the talk frames (PlayerCount rows of
//     4 textures) are made on first read with that moment's PlayerCount; their entries are
//     the scene's or a game's.
//   - SetVariantState is the talk step: it stores the flag and seat + 1 (variantFlag,
//     variantCounter); a game whose seats animate while they talk overrides it.
//   - Cards are placed at a depth that steps down by 0.1 (single precision) from the
//     default and starts again at DefaultCardDepth below -2. CreateCard keeps the home place
//     in the card's CardItem when it has one and returns it either way.
//   - InitView reads the table views' settings file (the tip switch) and registers four
//     handlers; ReleaseView removes them, registered or not.
// The router's calls are virtual; the base redraws the seat views from the table's records
// (RequestApi's players; the list index is the seat):
//   - RefreshSeat (seat): that seat's view (SeatViewGroup.ShowPlayer), or every view for -1;
//     nothing without a seat group.
//   - OnPlayerState (key): the seat of the record whose player key (Slots[4]) is the key, as
//     RefreshSeat; no such record is logged and changes nothing.
//   - OnRoundEnd: the round-end refresh, every seat as RefreshSeat (-1); a view with its own
//     round-end display overrides it.
// Main thread only.

#include "Game/Common/PanelBase.h"
#include "Managed/Api/Math/Vector.h"

namespace System::Collections
{
    class IEnumerator;
    class Hashtable;
}

namespace MorvaEngine
{
    class Material;
    class Renderer;
    class Texture;
    class Transform;
}

namespace game
{
    class ConfigTable;
    class MaterialColorUtil;
    class ListComponent;
    class ListView;
    class PlayerInfo;
    class SeatViewGroup;
    class SettingsMenu;
    class TimedSignalComponent;
    class UiItem;

    // The tip's objects: element 1 is the tip that shows and hides.
    class TipComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TipComponent, "", "TipComponent", MorvaEngine::ManagedBehaviour)

    public:
        TipComponent() {}
        Ref<Array<Ref<MorvaEngine::GameObject>>> elements;
    };

    class TableViewBase : public ScreenBase
    {
        QUORAX_CLASS(TableViewBase, "", "TableViewBase", ScreenBase)

    public:
        using StringRef = Ref<System::String>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        static constexpr const char* kClickSound = "snd_click";
        static constexpr const char* kEffectsKey = "tbl_effects";
        static constexpr const char* kMusicKey = "tbl_music";
        static constexpr const char* kRulesSwitchKey = "tbl_rules";
        static constexpr const char* kActionAKey = "tbl_action_a";
        static constexpr const char* kActionBKey = "tbl_action_b";
        static constexpr const char* kEffectsMutedSprite = "btn_effects_off";
        static constexpr const char* kEffectsUnmutedSprite = "btn_effects_on";
        static constexpr const char* kMusicMutedSprite = "btn_music_off";
        static constexpr const char* kMusicUnmutedSprite = "btn_music_on";
        static constexpr const char* kSwitchOnSprite = "btn_switch_on";
        static constexpr const char* kSwitchOffSprite = "btn_switch_off";
        static constexpr const char* kStateSprites[2] = { "state_set", "state_clear" };
        static constexpr const char* kTipDismiss = "tip_dismiss";
        static constexpr const char* kTipKey = "table_tip";
        static constexpr const char* kSettingsFile = "/table_settings.txt";
        static constexpr const char* kStateText0 = "0";
        static constexpr const char* kStateText1 = "1";
        static constexpr const char* kSeatAnimParameter = "seat_anim";
        static constexpr const char* kPlayAnimParameter = "play";  // the play animators' variant
        static constexpr const char* kVariantError = "TableViewBase: no seat group for the variant";
        static constexpr const char* kEffectBase = "fx_banner";
        static constexpr const char* kEffectSuffixes[7] = { "_1", "_2", "_3", "_4", "_5", "_6", "_7" };
        static constexpr float kDefaultCardDepth = 3.5f;
        static constexpr const char* kShownMethod = "OnShown";
        static constexpr const char* kShownMethod2 = "OnShown2";
        static constexpr const char* kPulseObjectKey = "object";
        static constexpr const char* kPulseScaleKey = "scale";
        static constexpr const char* kSideOpenSprite = "side_open";
        static constexpr const char* kSideClosedSprite = "side_closed";
        static constexpr const char* kSeatGroupFirst = "pnl_seats";
        static constexpr const char* kSeatGroupSecond = "pnl_seats_alt";
        static constexpr const char* kSeatGroupFirstError = "TableViewBase: no seat group pnl_seats";
        static constexpr const char* kSeatGroupSecondError = "TableViewBase: no seat group at all for ";
        static constexpr const char* kSeatGroupLast = "p";
        static constexpr const char* kSeatGroupNoComponent = "TableViewBase: the seat group prefab has no seat views";
        static constexpr const char* kNoRoomSeatCount = "TableViewBase: no seat count in the room record or the user's level entry";
        static constexpr const char* kGoBackLog = "GoBack: table value ";
        static constexpr const char* kGoBackOtherScene = "GoBack: leaving the table from another scene";
        static constexpr int32_t kPlayerKeySlot = 4;  // the Slots element a player-state message names
        static constexpr const char* kNoPlayerForStateLog = "TableViewBase: no player record for the player state of ";

        TableViewBase();

        // [SECTION] What the games supply (the base bodies do nothing)
        virtual int32_t SeatCount() { return GetRoomSeatCount(); }
        virtual int32_t PlayerCount() { return SeatCount(); }
        virtual float DefaultCardDepth() { return kDefaultCardDepth; }
        virtual float get_CardDepth() { return cardDepth; }
        virtual void set_CardDepth(float value) { cardDepth = value; }
        virtual MorvaEngine::Vector3 CardScale() { return MorvaEngine::Vector3(1.0f, 1.0f, 1.0f); }
        virtual void TextHook(StringRef) {}
        virtual void OnRecordReceived() {}  // after each table record the rules take in
        virtual void RefreshSeatViews() {}  // the seat views once a round is settled or starts
        virtual void NumberAction(int32_t) {}
        virtual Ref<System::Collections::IEnumerator> BannerRoutine(int32_t, int32_t, float) { return nullptr; }
        virtual void LeaveFromMenu() {}
        virtual void ItemActionB(Ref<UiItem>) {}
        virtual void ItemActionA(Ref<UiItem>) {}
        // The router's table traffic: a table message (5004) and a rebuilt coded text (5030).
        virtual void OnTableMessage(StringRef) {}
        virtual void OnCodedText(StringRef, int32_t) {}
        virtual void RefreshSeat(int32_t seat);
        virtual void OnPlayerState(int32_t key);
        virtual void OnRoundEnd();

        // [SECTION] Clicks and items
        void OnClick(Ref<UiItem> item, StringRef clickText);
        bool UpdateItem(Ref<UiItem> item);
        void SetStateSprite(Ref<UiItem> item);

        // [SECTION] Seats
        static int32_t GetRoomSeatCount();
        static Ref<PlayerInfo> GetMyPlayer();
        Ref<Array<int32_t>> GetSeatArrayA();
        Ref<Array<int32_t>> GetSeatArrayB();
        Ref<Array<Ref<Array<int32_t>>>> get_SeatGrid();
        void ResetSeatAnims();
        void ResetFirstSeatAnim();
        void SetSeatAnim(int32_t n, int32_t value);
        void PlaySeatVariant(int32_t n, int32_t kind, int32_t value);
        virtual void SetVariantState(int32_t a, bool flag);
        Ref<Array<Ref<MorvaEngine::Material>>> get_TalkMaterials();
        Ref<Array<Ref<Array<Ref<MorvaEngine::Texture>>>>> get_TalkFrames();
        void ApplySeatFlags(bool flag);
        // The seat set-up: the seat views of the seat count (a view with a seat-view prefab of
        // its own overrides it).
        virtual void LoadSeatGroup(int32_t n);

        // [SECTION] Cards and objects
        MorvaEngine::Vector3 CreateCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, float y, ObjectRef& card);
        static void DestroyIfAlive(Ref<MorvaEngine::Object> object);
        void HideObject(ObjectRef object);
        // Activates singleEntryObject, then singleEntryValue becomes the list's only entry.
        void ShowSingleEntry();
        void ShowEffectBanner(int32_t type);
        static StringRef EffectName(int32_t type);

        // [SECTION] Tweens with fixed settings
        void QuickMove(ObjectRef object, float x, float y, float z);
        void MoveToShow(ObjectRef object, float x, float y, float z);
        void MoveToShow2(ObjectRef object, float x, float y, float z);
        void PulseScale(ObjectRef object, MorvaEngine::Vector3 first, MorvaEngine::Vector3 second);
        void PulseScaleBack(Ref<System::Collections::Hashtable> table);
        void EmptyHook() {}  // the last step of some games' per-frame updates
        void OnShown(ObjectRef) {}
        void OnShown2(ObjectRef) {}

        // [SECTION] Navigation and the side panel
        static void GoBack();
        void ToggleSidePanel(Ref<UiItem> item);

        // [SECTION] Lifecycle and the tip
        void InitView();
        // The view's start hook, run by the views as their start ends; nothing in the base.
        virtual void OnViewStarted() {}
        void ReleaseView();
        static StringRef GetSettingsPath();
        Ref<Array<ObjectRef>> GetTipElements();
        void HideTip();
        void ShowTipIfEnabled();
        Ref<TimedSignalComponent> GetSignalComponent();
        void SignalHookA();
        void SignalHookB();
        // The current table rules object's game key (each game's own), for its side effects.
        static void RulesHook();

        ObjectRef bannerObject;
        ObjectRef bannerAnchor;
        Ref<SettingsMenu> sharedMenu;
        ObjectRef singleEntryObject;
        Ref<System::Object> singleEntryValue;
        Ref<ListComponent> singleEntryList;
        ObjectRef cardPrefab;
        ObjectRef sidePanel;
        ObjectRef sidePanelSlider;
        ObjectRef sidePanelOpenMark;
        ObjectRef sidePanelClosedMark;
        ObjectRef tipHost;
        ObjectRef sidePanelOpener;
        bool stateFlag;
        Ref<MorvaEngine::Transform> seatGroupParent;
        Ref<SeatViewGroup> seatGroup;
        bool variantFlag;
        int32_t variantCounter;
        int32_t seatAnimHash;
        Ref<Array<int32_t>> seatArrayA;
        float cardDepth;
        Ref<Array<int32_t>> seatArrayB;
        Ref<Array<Ref<Array<int32_t>>>> SeatGrid;
        bool tipEnabled;
        Ref<ConfigTable> settings;
        // Scene data the views share: the list the side panel holds (filled with the shared
        // phrases at the start), and the two option objects of the side panel: the first one
        // a toggled option, the second the item that opened the panel.
        Ref<ListView> sharedList;
        ObjectRef firstOptionObject;
        ObjectRef secondOptionObject;
        // The table colour: the panel with the colour picker, the renderers it recolours.
        ObjectRef colorPanel;
        Ref<Array<Ref<MorvaEngine::Renderer>>> tableRenderers;
        Ref<MaterialColorUtil> colorPicker;
        // The talk animation: its step count, the per-seat materials and their frames.
        int32_t talkCounter;
        Ref<Array<Ref<MorvaEngine::Material>>> talkMaterials;
        Ref<Array<Ref<Array<Ref<MorvaEngine::Texture>>>>> talkFrames;
    };
}
