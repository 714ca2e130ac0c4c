// HallScreen: what the hall's UI items show, in the order the takers are asked.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/HallRecords.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/AmountFormat.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/MatchPanel.h"
#include "Game/Requests/UiShared.h"
#include "Managed/UI/Core/Shadow.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    namespace
    {
        // Each value is the position of the rule's name in hall::kRuleNames, because NamesOf
        // stores the index and CaseOf returns it. kLevelName is 4, so it answers to kRuleNames[4].
        // Inserting or moving an entry must be done in both places.
        enum HallRule : int32_t
        {
            kNoticeCount,
            kNoticeDot,
            kListModeA,
            kListModeB,
            kLevelName,
            kUnusedRule,
            kReliefTint,
            kLevelBar,
            kFoldArrow,
            kHallTitle,
            kAward,
            kHeldText,
            kCountdown,
            kJoinSwitch,
            kJoinName,
        };
        // kJoinName is 14, so the table must hold 15 names. This catches a differing count but not
        // a differing order.
        static_assert(kJoinName + 1 == hall::kRuleCount);

        // Positions in hall::kMode0Names. The count of 5 is passed by hand in DisplayMode0Item and
        // has to grow with this list.
        enum Mode0Name : int32_t
        {
            kHallGameIcon,
            kGameState,
            kGameBanner,
            kGameName,
            kGameDownload,
        };

        // Positions in hall::kMode1Names, with the count passed by hand in DisplayMode1Item.
        // BindLevelRow also indexes the names with kLevelRow directly, in mode 0 as well.
        enum Mode1Name : int32_t
        {
            kHallName,
            kTableNumber,
            kLevelRow,
            kSeatNumber,
            kSeatFlag,
        };

        // The names' table, made on first use (index = the name's rule or case).
        Ref<HallScreen::NameTable> NamesOf(Ref<HallScreen::NameTable>& table, const char* const* names, int32_t count)
        {
            // The table is the caller's own cache, passed by reference, so names and count matter
            // on the first call and are ignored afterwards. Each cache must be used with one name
            // list.
            if (table.Get() == nullptr)
            {
                Ref<HallScreen::NameTable> made = New<HallScreen::NameTable>();
                for (int32_t i = 0; i < count; ++i)
                    made->set_Item(game::Text(names[i]), i);
                // The cache is assigned once the table is complete, so a half-filled table is not
                // left in it.
                table = made;
            }
            return table;
        }

        // The case of the item's first name part, or -1 (also for an item without parts).
        int32_t CaseOf(const Ref<UiItem>& item, const Ref<HallScreen::NameTable>& table, Ref<Array<StringRef>>& parts)
        {
            // The parts are handed back even when no case is found. Callers use the second part as
            // a sub-key or a seat number.
            parts = item->get_NameParts();
            int32_t found = -1;
            // The length is tested first, since an item without parts has no element 0 to look up.
            if (parts->get_Length() == 0 || !table->TryGetValue(parts->at(0), found))
                return -1;
            return found;
        }

        void ShowHallText(const Ref<UiItem>& item, const StringRef& text) { GameUi::SetItemVisual(item, nullptr, text, false, nullptr, hall::kVisualKind); }

        void ShowSprite(const Ref<UiItem>& item, const StringRef& sprite, const StringRef& bundle)
        {
            GameUi::SetItemVisual(item, sprite, nullptr, false, bundle, hall::kVisualKind);
        }

        void EnableHallImage(const Ref<UiItem>& item, bool on)
        {
            // Items without an image are accepted and left alone.
            if (Object::op_Implicit(item->image))
                item->image->set_enabled(on);
        }

        int32_t Abs(int32_t value) { return value < 0 ? -value : value; }

        // A level row's item shows its tier. The hall page lists level rows in either mode,
        // so both modes bind them; false when the item is not a level row.
        bool BindLevelRow(const Ref<UiItem>& item)
        {
            Ref<Array<StringRef>> parts = item->get_NameParts();
            if (parts->get_Length() == 0 || !String::op_Equality(parts->at(0), game::Text(hall::kMode1Names[kLevelRow])))
                return false;
            Ref<tiers::RoomTier> row = As<tiers::RoomTier>(item->GetData());
            Ref<tiers::RoomTierItem> view = item->GetComponent<tiers::RoomTierItem>();
            // A level row without tier data or without the tier view shows nothing new but still
            // counts as taken, so it does not fall through to the name rules.
            if (row.Get() != nullptr && Object::op_Implicit(view))
                view->Show(row);
            return true;
        }
    }

    // HallController::RefreshItems calls DisplayItem directly, so both routes bind an item the
    // same way.
    void HallScreen::OnItem(Ref<UiItem> item) { DisplayItem(item); }

    // Offers the item to one taker after another and stops at the first that accepts it, so the
    // order is the priority. A panel can claim a name that the hall also knows. The name rules
    // come last and their result is ignored: an item nobody knows stays unchanged.
    void HallScreen::DisplayItem(Ref<UiItem> item)
    {
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            // Earlier panels win over later ones, and null or destroyed entries are passed over.
            Ref<PanelBase> panel = panels->get_Item(i);
            if (Object::op_Implicit(panel) && panel->DisplayItem(item))
                return;
        }
        if (LobbyWebService::BindMyInfo(item))
            return;
        Ref<SettingsMenu> menu = get_Controller()->settingsMenu;
        if (Object::op_Implicit(menu) && menu->UpdateItemVisual(item))
            return;
        if (itemDisplay.Get() != nullptr && itemDisplay->DisplayItem(item))
            return;
        // In mode 0 level rows need the extra BindLevelRow call, because their name is not looked
        // up in the mode 0 table. DisplayMode1Item binds them through its own kLevelRow case. Any
        // other mode goes straight to the name rules.
        if ((mode == 0 && (DisplayMode0Item(item) || BindLevelRow(item))) || (mode == 1 && DisplayMode1Item(item)))
            return;
        DisplayByRule(item);
    }

    // Shows an item whose first name part is one of the mode-independent rules. The result tells
    // whether the name is known, not whether anything was drawn: an award without data still
    // returns true.
    bool HallScreen::DisplayByRule(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> parts;
        const int32_t rule = CaseOf(item, NamesOf(ruleNames, hall::kRuleNames, hall::kRuleCount), parts);
        if (rule < 0)
            return false;
        Ref<HallController> controller = get_Controller();
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // Comes before the switch because the cases read static members of UiShared, such as its
        // two colours, directly.
        TypeInit<UiShared>();
        switch (rule)
        {
            case kNoticeCount: ShowHallText(item, System::ToString(MailBoxPanel::get_UnreadCount())); break;
            // This rule switches the controller's unreadDot, not the item itself. The dot is
            // therefore brought up to date when an item of this name is displayed.
            case kNoticeDot: controller->unreadDot->SetActive(MailBoxPanel::get_UnreadCount() > 0); break;
            // These two rules enable opposite images for list modes 0 and 1. The mode comes from
            // RoomOrderStore and is separate from the screen's own mode field used in DisplayItem.
            case kListModeA: EnableHallImage(item, RoomOrderStore::get_Mode() == 0); break;
            case kListModeB: EnableHallImage(item, RoomOrderStore::get_Mode() == 1); break;
            case kLevelName: ShowHallText(item, UiShared::LevelName(me->Experience)); break;
            // The name is taken and nothing is drawn. The entry also holds index 5, so the rules
            // after it keep their positions in the name table.
            case kUnusedRule: break;
            case kReliefTint:
            {
                // Both conditions must hold, and the limits differ in kind: coins equal to the
                // limit already fail, while a daily count equal to its limit still passes.
                const bool low = me->get_Coins() < hall::kReliefCoinLimit && UiShared::get_DailyCount() <= hall::kReliefCountLimit;
                item->GetComponent<MorvaEngine::UI::Shadow>()->set_effectColor(low ? UiShared::availableColor : UiShared::unavailableColor);
                break;
            }
            case kLevelBar: item->GetComponent<MorvaEngine::UI::Slider>()->set_value(UiShared::LevelProgress(me->Experience)); break;
            // The arrow follows the fold panel's own active flag at the moment the item is
            // displayed, so it needs a refresh after the panel is toggled. The folded quaternion
            // is x = sin 90° = 1 and w = cos 90° = 0, since a quaternion holds half the angle.
            case kFoldArrow:
                // (0, 0, 0) open, (180, 0, 0) folded: half a turn about x.
                item->get_transform()->set_localRotation(controller->foldPanel->get_activeSelf() ? MorvaEngine::Quaternion::get_identity()
                                                                                                 : MorvaEngine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
                break;
            case kHallTitle: ShowHallText(item, game::Text(hall::kRuleNineText)); break;
            case kAward:
            {
                Ref<NameAmountRecord> award = As<NameAmountRecord>(item->GetData());
                // The second name part chooses which field of the award is shown, so both the data
                // and that part are needed. Without them the item keeps its content.
                if (award.Get() == nullptr || parts->get_Length() < 2)
                    break;
                // The first sub-key shows the name, the second the amount in short form, and the
                // third the number in full. The third writes to a TextLabel component instead of
                // the item's usual text, so items of that name must carry one.
                if (String::op_Equality(parts->at(1), game::Text(hall::kAwardSubKeys[0])))
                    ShowHallText(item, award->name);
                else if (String::op_Equality(parts->at(1), game::Text(hall::kAwardSubKeys[1])))
                    ShowHallText(item, AmountFormat::ToShortText(award->amount));
                else if (String::op_Equality(parts->at(1), game::Text(hall::kAwardSubKeys[2])))
                    item->get_gameObject()->GetComponent<TextLabel>()->SetText(System::ToString(award->number));
                break;
            }
            case kHeldText:
            {
                Ref<System::Object> held = item->GetData();
                // An item without data gets a null text, which is passed on in place of calling
                // ToString on nothing.
                ShowHallText(item, held.Get() != nullptr ? held->ToString() : StringRef());
                break;
            }
            case kCountdown:
                // switch2 tells whether the countdown is shown. The number fills the format's
                // first slot and the unit its second; while the switch is off, the idle text
                // replaces both.
                ShowHallText(item, switch2 ? String::Format(game::Text(hall::kCountdownFormat), Box(countdown), game::Text(hall::kCountdownUnit))
                                       : game::Text(hall::kCountdownIdle));
                break;
            // The texts are stored with the on state first: switch0 true picks index 0, false
            // picks index 1.
            case kJoinSwitch: ShowHallText(item, game::Text(hall::kJoinSwitchTexts[switch0 ? 0 : 1])); break;
            case kJoinName:
            {
                const StringRef form = GetFormText();
                // Null alone selects the text for no name. An empty string would still be joined
                // to the prefix.
                ShowHallText(item, form.Get() != nullptr ? String::Concat(game::Text(hall::kJoinNamePrefix), form) : game::Text(hall::kJoinNameNone));
                break;
            }
        }
        return true;
    }

    // Shows a room entry's icon, state, banner, name or download mark. False means the name is not
    // one of these five, which lets DisplayItem try the level rows and then the name rules.
    bool HallScreen::DisplayMode0Item(Ref<UiItem> item)
    {
        TypeInit<HallScreen>();
        Ref<Array<StringRef>> parts;
        const int32_t name = CaseOf(item, NamesOf(mode0Names, hall::kMode0Names, 5), parts);
        if (name < 0)
            return false;
        Ref<RoomEntry> entry = As<RoomEntry>(item->GetData());
        if (entry.Get() == nullptr)
            return true;  // taken, left as it is
        TypeInit<UiShared>();
        switch (name)
        {
            case kHallGameIcon:
                // An icon number below 1 means the entry has none of its own, and its Id is used:
                // number 0 with Id 12 gives 12, while number 3 gives 3 whatever the Id.
                ShowSprite(item,
                           String::Concat(UiShared::namePrefixA, game::Text(hall::kIconText),
                                          System::ToString(entry->iconNumber < 1 ? entry->Id : entry->iconNumber), game::Text(hall::kSpriteSuffix)),
                           nullptr);
                break;
            case kGameState:
            {
                // The sign of the state is dropped, so -5 and 5 look the same.
                int32_t s = Abs(entry->state);
                if (Object::op_Implicit(item->image))
                    item->image->set_color(s == hall::kLiveState ? MorvaEngine::Color(30.0f, 255.0f, 0.0f, 1.0f) : MorvaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
                // States 0 to 2 share bundle number 0, while 3 and up keep their own: -2 becomes 2
                // and then 0, and -5 becomes 5. The tint above is chosen first because it compares
                // the state before this folding.
                if (s <= 2)
                    s = 0;
                // The sprite name is the same for every state; the number at the end of the bundle
                // name makes the difference.
                ShowSprite(item, String::Concat(UiShared::namePrefixB, game::Text(hall::kStateText)),
                           String::Concat(game::Text(hall::kStateBundle), System::ToString(s)));
                break;
            }
            case kGameBanner:
                // Unlike the icon, the banner number is used as it is, with no fallback to the Id.
                ShowSprite(item,
                           String::Concat(UiShared::namePrefixB, game::Text(hall::kBannerText), System::ToString(entry->bannerNumber),
                                          game::Text(hall::kSpriteSuffix)),
                           nullptr);
                break;
            case kGameName: ShowHallText(item, entry->Name); break;
            case kGameDownload:
            {
                TypeInit<MatchPanel>();
                Ref<MatchPanel> info = MatchPanel::get_Instance();
                bool marked = false;
                // The order of the tests matters: the panel and its table must exist before the
                // lookup, and marked is read last because TryGetValue fills it. A kind that is
                // absent, or present but false, gives bundle 1, as does any list mode other than
                // 0.
                const bool ready = Object::op_Implicit(info) && info->get_OpenStates().Get() != nullptr &&
                                   info->get_OpenStates()->TryGetValue(entry->kind, marked) && RoomOrderStore::get_Mode() == 0 && marked;
                ShowSprite(item, String::Concat(MatchPanel::stateAtlas, game::Text(hall::kDownloadText)), game::Text(hall::kDownloadBundles[ready ? 0 : 1]));
                break;
            }
        }
        return true;
    }

    // Shows the items of the table page. A known name returns true even when its data is absent,
    // so the name rules are not tried for it.
    bool HallScreen::DisplayMode1Item(Ref<UiItem> item)
    {
        TypeInit<HallScreen>();
        Ref<Array<StringRef>> parts;
        const int32_t name = CaseOf(item, NamesOf(mode1Names, hall::kMode1Names, 5), parts);
        if (name < 0)
            return false;
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The entry comes from the list row that holds the item. Outside a list it is null, and
        // the two seat cases then leave the item alone.
        Ref<ListEntry> entry = Object::op_Implicit(item->listItem) ? item->listItem->entry : Ref<ListEntry>();
        switch (name)
        {
            case kHallName: ShowHallText(item, api->GetTitle()); break;
            case kTableNumber:
                // The table number belongs to the current room, so without a room the item keeps
                // its previous sprite.
                if (api->currentRoom.Get() != nullptr)
                    ShowSprite(item,
                               String::Concat(String::Format(game::Text(hall::kTableNumberFormat), Box(api->GetCurrentTableNumber())),
                                              game::Text(hall::kSpriteSuffix)),
                               nullptr);
                break;
            case kLevelRow: BindLevelRow(item); break;
            case kSeatNumber:
                // Row indexes start at 0 and are shown from 1, so the first row reads 1 between
                // the prefix and the suffix.
                if (entry.Get() != nullptr)
                    ShowHallText(item, String::Concat(game::Text(hall::kSeatPrefix), System::ToString(entry->index + 1), game::Text(hall::kSeatSuffix)));
                break;
            case kSeatFlag:
            {
                if (entry.Get() == nullptr)
                    break;
                // The first row has its flag on whatever the seat data says, so it is settled
                // before the data is read.
                if (entry->index == 0)
                {
                    EnableHallImage(item, true);
                    break;
                }
                Ref<PlaceholderRow> holder = As<PlaceholderRow>(item->GetData());
                int32_t seat = -1;
                // Each test protects the next: the second name part is read after the length
                // check, and the seat is compared with the array after it has parsed. With 4
                // seats, "0" to "3" pass and "4" does not. On failure the image keeps its current
                // state.
                if (holder.Get() == nullptr || parts->get_Length() < 2 || !System::TryParse<int32_t>(parts->at(1), seat) || seat < 0 ||
                    seat >= holder->seats->get_Length())
                    break;
                // A seat value above 0 turns the flag on; 0 or a negative value turns it off.
                EnableHallImage(item, holder->seats->at(seat) > 0);
                break;
            }
        }
        return true;
    }
}
