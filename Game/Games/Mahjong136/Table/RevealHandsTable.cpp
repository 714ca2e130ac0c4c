/*
 * Plays the end-of-hand opening in stages, each one a coroutine that the next waits for.
 * RunOpeningReveal drives them: the parent's opening comes first, then RunBonusFlow if its rule
 * byte asks for it, then either a plain hold or the reveal. The reveal works by replacing the seat
 * tiles in the shared round state with hands that OpeningHand rebuilds from the wall cells, and
 * redrawing the board. The saved tiles must therefore go back into the round before the last
 * redraw.
 */
#include "Game/Games/Mahjong136/Table/RevealHandsTable.h"

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using namespace table_texts;
    using System::Collections::IEnumerator;
    using System::String;

    namespace
    {
        // Marks the caller's flag when the reveal ends: finished, or disposed before that.
        struct RevealDoneOnExit
        {
            // May be null when the caller does not wait for the end.
            Ref<DoneFlag> flag;
            ~RevealDoneOnExit()
            {
                if (flag.Get() != nullptr)
                    flag->done = true;
            }
        };
    }

    RevealHandsTable::RevealHandsTable() { handSize = kOpeningHandSize; }

    Ref<VariantViewController> RevealHandsTable::GetVariantController()
    {
        // The cast is kept and repeated only while there is no usable controller; a view of
        // another type gives null.
        if (!Object::op_Implicit(typedController))
            typedController = As<VariantViewController>(view);
        return typedController;
    }

    void RevealHandsTable::Awake()
    {
        Ref<SeatUtil::Texts> texts = SeatUtil::Texts::New(1);
        texts->at(0) = TableText(kRevealVariantText);
        SeatUtil::set_variantTexts(texts);
        // The qualified call runs MahjongTable's Awake directly, so an override in TallyTable
        // would be passed over. The variant text is already set by then.
        MahjongTable::Awake();
        TileGameBase::Register(New<TileGameVariant>());
    }

    void RevealHandsTable::Start()
    {
        // As the lettered variants: the seat set a scene does not bring (the hand's end reads it).
        if (seatPanels.Get() == nullptr)
            InitSeatPanels(false);
        MahjongTable::Start();
    }

    uint8_t RevealHandsTable::RuleOption(int32_t index)
    {
        Ref<Array<uint8_t>> bytes = config.ruleBytes;
        // A missing or short configuration gives 0, which is neither kRevealOption (2) nor
        // kBonusOption (1), so both optional stages stay off. Only the upper end is checked, so
        // the index must not be negative.
        return bytes.Get() != nullptr && index < bytes->get_Length() ? bytes->at(index) : 0;
    }

    Ref<System::Collections::Generic::List<int32_t>> RevealHandsTable::OpeningHand(int32_t slot)
    {
        Ref<System::Collections::Generic::List<int32_t>> hand = New<System::Collections::Generic::List<int32_t>>();
        Ref<Array<uint8_t>> cells = GetRoundData()->get_WallTiles();
        // handSize is both the length of a hand and the distance between slots: with 13, slot 2
        // reads cells 426 to 438 and slot 3 ends at 451, below the dealer's extra cell.
        for (int32_t i = 0; i < handSize; ++i)
            hand->Add(cells->at(kOpeningStart + slot * handSize + i));
        // Selection order, so equal codes move as the first of the maxima found.
        for (int32_t j = 0; j < hand->get_Count(); ++j)
        {
            // Strict comparison keeps the first of equal codes: 3, 7, 7 becomes 7, 3, 7 after the
            // first swap and 7, 7, 3 after the second.
            int32_t best = j;
            for (int32_t k = j + 1; k < hand->get_Count(); ++k)
                if (hand->get_Item(k) > hand->get_Item(best))
                    best = k;
            const int32_t value = hand->get_Item(best);
            hand->set_Item(best, hand->get_Item(j));
            hand->set_Item(j, value);
        }
        return hand;
    }

    Ref<String> RevealHandsTable::BuildItemText(int32_t position, int32_t& total)
    {
        // A plain result has no item text: the caller gets null and total keeps its value.
        if (result.plainResult == 1)
            return nullptr;
        return SectionItemsText(position, total, false);
    }

    Ref<String> RevealHandsTable::GetExtraItemText(int32_t slot, int32_t& total)
    {
        (void)slot, (void)total;
        // The base adds no items and leaves total as it was; an override may change it through the
        // reference.
        return String::Empty();
    }

    Ref<IEnumerator> RevealHandsTable::RunAfterReveal(int32_t value)
    {
        (void)value;
        // Makes this a coroutine that ends at its first step, so the caller can wait for it just
        // as it waits for an override.
        co_return;
    }

    Ref<IEnumerator> RevealHandsTable::RunOpeningReveal(Ref<DoneFlag> done)
    {
        // A coroutine's frame keeps only the raw this pointer, so it holds a reference of its own
        // across the waits.
        Ref<RevealHandsTable> self(this);
        // Declared before the first wait, so its destructor runs on the early co_return, at the
        // normal end and when a suspended frame is destroyed.
        RevealDoneOnExit onExit{ done };
        // A separate flag, because the caller's must stay unset until the later stages are over
        // too.
        Ref<DoneFlag> opening = New<DoneFlag>();
        GetCoroutineHost()->StartCoroutine(PlayOpening(opening));
        while (!opening->done)
            co_yield nullptr;
        if (RuleOption(kBonusRule) == kBonusOption)
            co_yield StartCoroutine(RunBonusFlow(0));
        // Without the reveal the result panel is held as every variant holds it (it closed as it
        // opened, before the picture of the hand could be read).
        if (RuleOption(kRevealRule) != kRevealOption)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kResultHoldSeconds);
            co_return;
        }

        Ref<MahjongRoundState> round = GetRoundData();
        // Taken before the round is changed, since this is the reference the restore below uses.
        savedSeatTiles = round->get_SeatTiles();
        Ref<Array<Ref<SeatTiles>>> shown = Array<Ref<SeatTiles>>::New(kPositions);
        for (int32_t position = 0; position < kPositions; ++position)
        {
            Ref<SeatTiles> tiles = New<SeatTiles>();
            // ResultSlot maps the table position to the slot whose wall cells hold that seat's
            // hand.
            for (int32_t code : *OpeningHand(ResultSlot(position)))
                tiles->hand->Add(static_cast<int8_t>(code));
            tiles->drawnTile = position == round->get_BasePosition() ? round->get_WallTiles()->at(kDealerExtraCell) : SeatTiles::kNoTile;
            shown->at(position) = tiles;
        }
        // The whole array is replaced rather than edited, so the saved SeatTiles objects are
        // untouched and can simply be put back.
        round->set_SeatTiles(shown);
        NoticeService::get_Instance()->ShowTimed(TableText(kRevealNotice), kRevealSeconds);
        RefreshBoard();
        co_yield New<MorvaEngine::WaitForSeconds>(kRevealSeconds);
        // Waited for before the restore, so an override runs while the opened hands are still in
        // the round.
        co_yield StartCoroutine(RunAfterReveal(0));

        // Restore first, then redraw: the other way round the board would be drawn from the opened
        // hands again.
        round->set_SeatTiles(As<Array<Ref<SeatTiles>>>(savedSeatTiles));
        RefreshBoard();
        savedSeatTiles = nullptr;
    }

    Ref<HandRecord> RevealHandsTable::MarkerRecord(int32_t code)
    {
        Ref<HandRecord> record = New<HandRecord>();
        // The code is cut to a byte here, and the banner's sprite is later looked up by that byte.
        record->indicator = static_cast<uint8_t>(code);
        return record;
    }

    Ref<IEnumerator> RevealHandsTable::RunBonusFlow(int32_t start)
    {
        Ref<RevealHandsTable> self(this);
        // Codes are taken in table order and one at a time, as each pass waits for its banner and
        // settlement before the next begins.
        for (int32_t i = start; i < kindTable->get_Length(); ++i)
        {
            const int32_t code = kindTable->at(i);
            if (!HasHeavyTile(code, false))
                continue;
            Ref<HandRecord> record = MarkerRecord(code);
            Ref<TableUiHub> hud = GetHud();
            Ref<MarkerBonusSettlement> settlement = hud->bonusSettlement;
            // Bound before the settlement starts, so the totals it reports find their handler.
            if (Object::op_Implicit(settlement))
                settlement->onSeatTotal = System::Action<int32_t, int32_t>::Bind<&RevealHandsTable::OnBonusSeatTotal>(self);
            if (Ref<TableSound> sound = GetSound(); sound.Get() != nullptr)
                sound->PlayEffect(TableText(kMarkerRevealSound));
            co_yield StartCoroutine(hud->markerBanner->Show(record, LoadNamedSprite(record->indicator), true, false));
            // Tested again because the coroutine was suspended while the banner showed, and the
            // settlement may be gone by now. Without one, the banner is all that is shown for this
            // code.
            if (Object::op_Implicit(settlement))
            {
                // The settlement's object is active only while its own coroutine runs, and is
                // switched off before the next code's banner.
                settlement->get_gameObject()->SetActive(true);
                co_yield StartCoroutine(settlement->SettleFromTile(seatPanels, record, GetRoundData(), true));
                settlement->get_gameObject()->SetActive(false);
            }
        }
    }
}

QUORAX_REGISTER(game::RevealHandsTable, game::kGameImage)
{
    QUORAX_FIELD(typedController);
    QUORAX_FIELD(handSize);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetVariantController);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(BuildItemText);
    QUORAX_METHOD(GetExtraItemText);
    QUORAX_METHOD(RunOpeningReveal);
    QUORAX_METHOD(RunAfterReveal);
    QUORAX_METHOD(OpeningHand);
    QUORAX_METHOD(RunBonusFlow);
    QUORAX_METHOD(MarkerRecord);
    QUORAX_METHOD(OnBonusSeatTotal);
}
