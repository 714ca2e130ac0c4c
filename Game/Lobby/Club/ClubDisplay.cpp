// ClubScreen: what the club screen's UI items show, by the item's first name part.
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Lobby/Club/ClubListModel.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubScreenParts.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    using namespace club_screen;

    namespace
    {
        // The values are positions in club::kDisplayKeys: KeysOf stores each name's index and
        // DisplayItem switches on it. A new key must therefore go to the same place in both lists.
        // The assert below compares only their lengths, so two swapped entries would still compile
        // and show the wrong data.
        enum DisplayKey : int32_t
        {
            kLogSwitch, kFirstCount, kMenuDot, kFlagDot, kSecondCount, kPlain, kNotOwner, kTableCount, kGameIcon, kMemberPage,
            kTableGame, kTableRules, kTableSeats, kMemberName, kMemberId, kMemberState, kMemberValue, kMemberCount, kApplyText,
            kMemberTextA, kMemberImageA, kMemberImageB, kMemberTextB, kMyBalance, kClubBalance, kSlotTitle, kSlotId, kSlotCount,
            kTransferAmount, kMessageText,
        };
        static_assert(kMessageText + 1 == club::kDisplayKeyCount);

        // Positions in club::kClubKeys, under the same order rule as DisplayKey; DisplayClubItem
        // switches on them.
        enum ClubKey : int32_t
        {
            kClubName, kClubNotice, kClubId, kClubNumber, kClubCards, kClubMembers, kClubSecond,
        };
        static_assert(kClubSecond + 1 == club::kClubKeyCount);

        constexpr int32_t kVisualKind = 3;

        // Builds the name-to-index table on the first call and keeps it in the caller's field, so
        // later lookups skip the loop. Names and count are read only on that first call. If a name
        // occurred twice, set_Item would keep the later index.
        Ref<ClubScreen::NameTable> KeysOf(Ref<ClubScreen::NameTable>& table, const char* const* names, int32_t count)
        {
            if (table.Get() == nullptr)
            {
                Ref<ClubScreen::NameTable> made = New<ClubScreen::NameTable>();
                for (int32_t i = 0; i < count; ++i)
                    made->set_Item(game::Text(names[i]), i);
                table = made;
            }
            return table;
        }

        void ShowText(const Ref<UiItem>& item, Ref<String> text) { GameUi::SetItemVisual(item, nullptr, ScreenOrEmpty(text), false, nullptr, kVisualKind); }
        void ShowSprite(const Ref<UiItem>& item, Ref<String> sprite) { GameUi::SetItemVisual(item, sprite, nullptr, false, nullptr, kVisualKind); }
        // An item without an image is passed over; EnableText does the same for a missing label.
        void EnableImage(const Ref<UiItem>& item, bool on)
        {
            if (MorvaEngine::Object::op_Implicit(item->image))
                item->image->set_enabled(on);
        }
        void EnableText(const Ref<UiItem>& item, bool on)
        {
            if (MorvaEngine::Object::op_Implicit(item->label))
                item->label->set_enabled(on);
        }
        // A list that has not arrived counts as 0, so callers need no null check of their own.
        int32_t CountOf(const Ref<System::Collections::Generic::List<Ref<ClubCountEntry>>>& list) { return list.Get() != nullptr ? list->get_Count() : 0; }
        Ref<String> MemberCountText(const Ref<String>& prefix, int32_t count)
        {
            return String::Concat(prefix, ScreenNumber(count), game::Text(club::kCountSeparator), ScreenNumber(club::kMemberLimit));
        }
    }

    // Writes into the screen's one shared builder and returns that same object, so the next call
    // overwrites the result. Callers take ToString() at once. The pieces are opening, label,
    // middle, count, separator and limit, so count 3 and limit 20 end in 3, the separator and 20.
    Ref<System::Text::StringBuilder> ClubScreen::FormatCountText(int32_t count, int32_t limit)
    {
        textBuilder->Clear();
        textBuilder->Append(game::Text(club::kCountOpen));
        textBuilder->Append(ScreenOrEmpty(get_Controller()->countLabel));
        textBuilder->Append(game::Text(club::kCountMiddle));
        textBuilder->Append(count);
        textBuilder->Append(game::Text(club::kCountSeparator));
        textBuilder->Append(limit);
        return textBuilder;
    }

    // Handles items whose data is a ClubInfo and whose first name part is a club key. True means
    // the item was shown and DisplayItem stops; false leaves it untouched, so DisplayItem can try
    // its own keys.
    bool ClubScreen::DisplayClubItem(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> parts = item->get_NameParts();
        // The length is tested first because at(0) needs at least one part, and the holder is
        // tested before GetData is called below.
        if (parts->get_Length() == 0 || !MorvaEngine::Object::op_Implicit(item->valueHolder) || parts->at(0).Get() == nullptr)
            return false;
        Ref<ClubInfo> club = As<ClubInfo>(item->GetData());
        int32_t key = -1;
        if (club.Get() == nullptr || !KeysOf(clubKeys, club::kClubKeys, club::kClubKeyCount)->TryGetValue(parts->at(0), key))
            return false;
        switch (key)
        {
        case kClubName: ShowText(item, club->Name); break;
        case kClubNotice: ShowText(item, club->TextC); break;
        case kClubId: ShowText(item, ScreenNumber(club->ClubId)); break;
        // Shows the same ClubId as the case above, with a prefix in front.
        case kClubNumber: ShowText(item, String::Concat(game::Text(club::kClubNumberPrefix), ScreenNumber(club->ClubId))); break;
        case kClubCards: ShowText(item, ScreenNumber(club->ValueA)); break;
        case kClubMembers: ShowText(item, MemberCountText(game::Text(club::kMembersPrefix), club->ValueB)); break;
        // Stands for kClubSecond, the one key without its own case. A key added later would also
        // land here and show TextB until it gets a case.
        default: ShowText(item, club->TextB); break;
        }
        return true;
    }

    // Offers the item to three handlers in turn: the settings menu, the club keys, then the
    // display keys below. The first that claims it ends the call, so a name known to an earlier
    // handler never reaches a later one.
    void ClubScreen::DisplayItem(Ref<UiItem> item)
    {
        Ref<SettingsMenu> menu = get_Controller()->settingsMenu;
        if (MorvaEngine::Object::op_Implicit(menu) && menu->UpdateItemVisual(item))
            return;
        if (DisplayClubItem(item))
            return;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        int32_t key = -1;
        // The null test comes before the lookup because a dictionary lookup throws on a null key.
        // An item with an unknown name keeps what it already shows.
        if (parts->get_Length() == 0 || parts->at(0).Get() == nullptr ||
            !KeysOf(displayKeys, club::kDisplayKeys, club::kDisplayKeyCount)->TryGetValue(parts->at(0), key))
            return;
        Ref<ClubController> c = get_Controller();
        Ref<ClubService> service = ClubService::get_Instance();
        Ref<ClubEntry> club = get_SelectedClub();
        // Stays null for an item without a holder. The row cases below then find nothing to cast
        // and leave the item as it is.
        Ref<System::Object> value = MorvaEngine::Object::op_Implicit(item->valueHolder) ? item->GetData() : Ref<System::Object>();
        // Null until a counts reply is stored; the two count cases then show 0.
        Ref<ClubCountsReply> counts = service->clubModel->counts;
        switch (key)
        {
        // The first text is used while the tab control is live, the second while it is hidden.
        case kLogSwitch: ShowText(item, game::Text(club::kLogSwitchTexts[IsLive(c->clubTabControl) ? 0 : 1])); return;
        case kFirstCount: ShowText(item, FormatCountText(counts.Get() != nullptr ? CountOf(counts->First) : 0, club::kCountLimit)->ToString()); return;
        case kMenuDot:
        {
            Ref<Array<GameObjectRef>> variants = c->menuVariants;
            // The dot disappears while the first menu variant is open, even with a flag still set.
            // The length check keeps at(0) valid for an empty array.
            const bool firstShown = variants.Get() != nullptr && variants->get_Length() > 0 && IsLive(variants->at(0));
            EnableImage(item, service->HasAnyFlag() && !firstShown);
            return;
        }
        case kFlagDot: EnableImage(item, service->flags->at(1)); return;
        case kSecondCount: ShowText(item, FormatCountText(counts.Get() != nullptr ? CountOf(counts->Second) : 0, club::kCountLimit)->ToString()); return;
        // The name is known but nothing is drawn, so the item keeps its look.
        case kPlain: return;
        case kNotOwner:
            // Compares the role stored in the row's own club, not in the selected club, so each
            // row of the club list decides for itself.
            if (Ref<ClubEntry> row = As<ClubEntry>(value); row.Get() != nullptr)
                EnableText(item, row->myRole > club::kOwnerRole);
            return;
        case kTableCount:
            if (club.Get() != nullptr)
                ShowText(item, String::Concat(game::Text(club::kTablesPrefix), ScreenNumber(club->tables->get_Count()), game::Text(club::kCountSeparator),
                                              ScreenNumber(club::kTableLimit)));
            return;
        case kGameIcon:
        {
            Ref<RoomEntry> entry = As<RoomEntry>(value);
            if (entry.Get() == nullptr)
                return;
            // A non-zero banner number wins and only 0 falls back to the icon number. With icon 3,
            // banner 7 gives 7 and banner 0 gives 3, but banner -1 gives 0, not 3.
            int32_t n = entry->bannerNumber != 0 ? (entry->bannerNumber < 0 ? 0 : entry->bannerNumber) : entry->iconNumber;
            // The error is only logged; the sprite name is still built below, with n as it stands.
            if (n <= 0)
                LevelLog::Error(String::Concat(QUORAX_STR("Club game icon without a number: "), ScreenNumber(entry->Id)));
            ShowSprite(item, String::Concat(game::Text(club::kGameIconPrefix), game::Text(club::kGameIconText), ScreenNumber(n), game::Text(club::kGameIconSuffix)));
            return;
        }
        case kMemberPage:
            // The page number goes into the item's input field instead of its label, so an item
            // without that component is skipped.
            if (club.Get() != nullptr)
                if (Ref<MorvaEngine::UI::InputField> input = item->GetComponent<MorvaEngine::UI::InputField>(); MorvaEngine::Object::op_Implicit(input))
                    input->set_text(ScreenNumber(club->memberPage));
            return;
        case kTableGame:
            if (Ref<ClubTable> table = As<ClubTable>(value); table.Get() != nullptr)
                ShowText(item, table->get_GameName());
            return;
        case kTableRules:
            if (Ref<ClubTable> table = As<ClubTable>(value); table.Get() != nullptr)
                ShowText(item, table->get_RulesText());
            return;
        case kTableSeats:
            // A table without rules shows 0 as its limit: two seated players give 2, the separator
            // and 0.
            if (Ref<ClubTable> table = As<ClubTable>(value); table.Get() != nullptr)
                ShowText(item, String::Concat(ScreenNumber(table->Count), game::Text(club::kCountSeparator),
                                              ScreenNumber(table->Rules.Get() != nullptr ? table->Rules->LimitValue : 0)));
            return;
        case kMemberName:
        case kMemberId:
        case kMemberState:
        case kMemberValue:
        {
            Ref<ClubMember> member = As<ClubMember>(value);
            if (member.Get() == nullptr)
                return;
            // Four keys share the cast above. For the state, flag 0 picks the first text and any
            // other value the second, so an unexpected flag cannot index past the two entries used
            // here.
            if (key == kMemberName)
                ShowText(item, member->displayName);
            else if (key == kMemberId)
                ShowText(item, ScreenNumber(member->userId));
            else if (key == kMemberState)
                ShowText(item, game::Text(club::kMemberStates[member->flag == 0 ? 0 : 1]));
            else
                ShowText(item, System::ToString(member->valueA, game::Text(club::kMemberValueFormat)));
            return;
        }
        case kMemberCount:
            if (club.Get() != nullptr)
                ShowText(item, FormatCountText(club->ValueB, club::kMemberLimit)->ToString());
            return;
        case kApplyText:
            if (Ref<PackRecordA> application = As<PackRecordA>(value); application.Get() != nullptr)
                ShowText(item, application->Text1);
            return;
        case kMemberTextA:
        case kMemberTextB:
        case kMemberImageA:
        case kMemberImageB:
        {
            Ref<ClubMember> member = As<ClubMember>(value);
            if (club.Get() == nullptr || member.Get() == nullptr)
                return;
            // True when the member's role number is larger than the user's own: own role 1 against
            // member role 3 enables the item, while equal roles disable it.
            const bool below = club->myRole < (int32_t)member->role;
            if (key == kMemberTextA || key == kMemberTextB)
                EnableText(item, below);
            else
                EnableImage(item, below);
            return;
        }
        case kMyBalance: ShowText(item, ScreenNumber(get_Balance())); return;
        case kClubBalance:
            if (club.Get() != nullptr)
                ShowText(item, ScreenNumber(club->ValueA));
            return;
        case kSlotTitle:
        {
            // Without a holder the item keeps its text, while a holder without a slot record is
            // blanked below.
            if (!MorvaEngine::Object::op_Implicit(item->valueHolder))
                return;
            Ref<ClubSlotRecord> slot = As<ClubSlotRecord>(value);
            if (slot.Get() == nullptr)
                ShowText(item, String::Empty());
            else if (!String::IsNullOrEmpty(slot->Text2))
                ShowText(item, String::Concat(ScreenOrEmpty(slot->Text1), game::Text(club::kSlotOpen), slot->Text2, game::Text(club::kSlotClose)));
            else
                ShowText(item, slot->Text1);
            return;
        }
        case kSlotId:
        case kSlotCount:
            if (Ref<ClubSlotRecord> slot = As<ClubSlotRecord>(value); slot.Get() != nullptr)
                ShowText(item, ScreenNumber(key == kSlotId ? slot->Id : slot->Count));
            return;
        case kTransferAmount:
            // Shows the amount last stored by UpdateTransferAmount, so that must run before this
            // item is refreshed.
            if (Ref<TextLabel> label = item->GetComponent<TextLabel>(); MorvaEngine::Object::op_Implicit(label))
                label->SetText(ScreenNumber(transferAmount));
            return;
        case kMessageText:
            // A row of the message log shows the message's text.
            if (Ref<ClubMessage> message = As<ClubMessage>(value); message.Get() != nullptr)
                ShowText(item, message->Text1);
            return;
        default: return;
        }
    }
}
