#include "Game/Lobby/RoomTiers.h"

#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/RoomTierTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Requests/UiShared.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::tiers
{
    using System::String;

    namespace
    {
        // The room table's row at index, or null when the table has none.
        Ref<LevelRecord> RoomTableRow(int32_t index)
        {
            Ref<TableConfig> table = RequestApi::get_Instance()->get_RoomTable();
            if (table.Get() == nullptr || table->levelRecords.Get() == nullptr || index < 0 || index >= table->levelRecords->get_Length())
                return Ref<LevelRecord>();
            return table->levelRecords->at(index);
        }
    }

    // [SECTION] RoomEntry
    RoomEntry::RoomEntry(int32_t rowIndex) : RowIndex(rowIndex)
    {
        Ref<LevelRecord> row = RoomTableRow(rowIndex);
        if (row.Get() == nullptr)
            return;
        Rate = row->rate;
        MaxCoins = row->maxCoins;
        MinCoins = row->minCoins;
        BaseAmount = row->baseAmount;
        Fee = row->fee;
        VariantIds = row->variantIds;
    }

    // [SECTION] RoomTier
    RoomTier::RoomTier(int32_t index) : Level(index + 1) { Entries = Array<Ref<RoomEntry>>::New(kEntriesPerTier); }

    Ref<RoomTier> RoomTier::FromTable(int32_t index)
    {
        Ref<RoomTier> tier = New<RoomTier>(index);
        for (int32_t i = 0; i < kEntriesPerTier; ++i)
            tier->Entries->at(i) = New<RoomEntry>(kEntriesPerTier * index + i);
        return tier;
    }

    int64_t RoomTier::PlayerCoins() { return RequestApi::get_Instance()->get_MyPlayer()->get_Coins(); }

    bool RoomTier::IsOpen()
    {
        Ref<LevelRecord> third = RoomTableRow(kEntriesPerTier * Level - 1);
        return third.Get() != nullptr && third->openCode == 1;
    }

    int32_t RoomTier::CheckCoins()
    {
        const int64_t coins = PlayerCoins();
        Ref<RoomEntry> top = Entries->at(kEntriesPerTier - 1);
        if (top->HasUpperBound() && coins >= top->MaxCoins)
            return kTooMany;
        if (coins < Entries->at(0)->MinCoins)
            return kTooFew;
        return kInRange;
    }

    int32_t RoomTier::FindEntry()
    {
        if (CheckCoins() != kInRange)
            return -1;
        const int64_t coins = PlayerCoins();
        for (int32_t i = 0; i < kEntriesPerTier; ++i)
            if (Entries->at(i)->Holds(coins))
                return i;
        return -1;
    }

    // [SECTION] RoomTierItem
    void RoomTierItem::StaticConstructor()
    {
        affordableColor = MorvaEngine::Color(0.2f, 0.992f, 0.267f, 1.0f);
        unaffordableColor = MorvaEngine::Color(0.995f, 0.2f, 0.2f, 1.0f);
    }

    void RoomTierItem::Show(Ref<RoomTier> tier)
    {
        namespace texts = room_tier_texts;
        TypeInit<RoomTierItem>();
        if (tier.Get() == nullptr)
            return;
        placeholder->SetActive(tier->Level == 0);
        content->SetActive(tier->Level > 0);
        openSwitch->set_enabled(tier->IsOpen());
        if (tier->Level == 0)
            return;
        TypeInit<UiShared>();  // the hall's sprite prefix
        GameUi::SetItemVisual(picture, String::Concat(UiShared::namePrefixA, Text(texts::kPictureText), System::ToString(tier->Level), Text(texts::kPictureSuffix)),
                              nullptr, false, nullptr, texts::kPictureKind);
        tint->set_color(tier->CheckCoins() == RoomTier::kInRange ? affordableColor : unaffordableColor);
        Ref<RoomEntry> first = tier->Entries->at(0);
        Ref<RoomEntry> top = tier->Entries->at(RoomTier::kEntriesPerTier - 1);
        baseAmountLabel->SetText(System::ToString(first->BaseAmount));
        const Ref<String> from = AmountFormat::ToShortText(first->MinCoins);
        rangeText->set_text(top->HasUpperBound() ? String::Concat(from, Text(texts::kRangeSeparator), AmountFormat::ToShortText(top->MaxCoins))
                                                 : String::Concat(from, Text(texts::kOpenEndedSuffix)));
    }
}

QUORAX_REGISTER(game::tiers::RoomEntry, game::kGameImage)
{
    QUORAX_FIELD(RowIndex);
    QUORAX_FIELD(Rate);
    QUORAX_FIELD(MaxCoins);
    QUORAX_FIELD(MinCoins);
    QUORAX_FIELD(BaseAmount);
    QUORAX_FIELD(Fee);
    QUORAX_FIELD(VariantIds);
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(HasUpperBound);
    QUORAX_METHOD(Holds);
}

QUORAX_REGISTER(game::tiers::RoomTier, game::kGameImage)
{
    QUORAX_FIELD(Entries);
    QUORAX_FIELD(Level);
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(FromTable);
    QUORAX_METHOD(IsOpen);
    QUORAX_METHOD(CheckCoins);
    QUORAX_METHOD(FindEntry);
}

QUORAX_REGISTER(game::tiers::RoomTierItem, game::kGameImage)
{
    QUORAX_FIELD(placeholder);
    QUORAX_FIELD(content);
    QUORAX_FIELD(picture);
    QUORAX_FIELD(tint);
    QUORAX_FIELD(rangeText);
    QUORAX_FIELD(baseAmountLabel);
    QUORAX_FIELD(openSwitch);
    QUORAX_FIELD(affordableColor);
    QUORAX_FIELD(unaffordableColor);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(get_AffordableColor);
    QUORAX_METHOD(get_UnaffordableColor);
}
