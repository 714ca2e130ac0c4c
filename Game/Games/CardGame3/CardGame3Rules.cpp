/*
 * Keeps the rules object of the card table, resets the table's display, and turns card values into
 * mesh faces, sprites, textures or material cells. StaticConstructor builds the lookup tables and
 * registers an instance through TableRulesBase, and EnsureCurrent returns that instance or makes
 * one when none is found. Start creates the pools, binds and starts the table, and ends with
 * ResetTable, which hides objects and clears counters. The card display methods parse a text into
 * a number and pass it through CardIndex or CardSpriteNumber before touching the object. Hand and
 * seat numbers are mostly one-based while arrays are zero-based, so look for the subtraction at
 * the point of use.
 */
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <iterator>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;

    namespace
    {
        // N is deduced from the array argument, so a text table can grow or shrink without a count
        // to update here.
        template<size_t N> Ref<Array<StringRef>> TextsOf(const char* const (&values)[N])
        {
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)N);
            for (size_t i = 0; i < N; ++i)
                all->at((int32_t)i) = Text(values[i]);
            return all;
        }

        // The values are copied into a new managed array, so later writes to that array leave the
        // constant table as it was.
        template<size_t N> Ref<Array<int32_t>> IntsOf(const int32_t (&values)[N])
        {
            Ref<Array<int32_t>> all = Array<int32_t>::New((int32_t)N);
            for (size_t i = 0; i < N; ++i)
                all->at((int32_t)i) = values[i];
            return all;
        }

        // Decodes a new byte array of the record's full layout size instead of assigning an empty
        // record. That way the record also gets its array fields: ResetTable writes into
        // roundReview.cards and would have nothing to write to after a plain {} initialisation.
        template<class R> void ZeroRecord(R& record)
        {
            record = GameUtil::BytesToStruct<R>(Array<uint8_t>::New(records::LayoutOf<R>::kSize));
        }

        // Objects that fail the engine's own truth test are skipped, so callers can pass scene
        // references that were not assigned.
        void Show(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(visible);
        }

        // A null array counts as empty, because the loop condition tests it before asking for its
        // length. The from argument leaves leading slots as they are: with from = 1, slot 0 keeps
        // its current visibility.
        void ShowAll(Ref<Array<Ref<MorvaEngine::GameObject>>> objects, bool visible, int32_t from = 0)
        {
            for (int32_t i = from; objects.Get() != nullptr && i < objects->get_Length(); ++i)
                Show(objects->at(i), visible);
        }

        // Creating the outer array does not create its rows, so they are allocated one by one and
        // can be indexed straight away.
        Ref<Array<Ref<Array<int32_t>>>> IntGrid(int32_t rows, int32_t columns)
        {
            Ref<Array<Ref<Array<int32_t>>>> grid = Array<Ref<Array<int32_t>>>::New(rows);
            for (int32_t i = 0; i < rows; ++i)
                grid->at(i) = Array<int32_t>::New(columns);
            return grid;
        }
    }

    void CardGame3Rules::StaticConstructor()
    {
        chipButtonNames = TextsOf(texts::kChipButtonNames);
        textsB = TextsOf(texts::kTextsB);
        textsC = TextsOf(texts::kTextsC);
        textsD = TextsOf(texts::kTextsD);
        // The table is built as rows of separate arrays, one for each of the kHandCount rows of
        // kDealOrder.
        dealOrderTable = Array<Ints>::New(kHandCount);
        for (int32_t row = 0; row < kHandCount; ++row)
            dealOrderTable->at(row) = IntsOf(texts::kDealOrder[row]);
        // Registers an instance just when get_Current finds none. That lookup casts to
        // CardGame3Rules, so a current table of another type also reads as null here and is
        // replaced.
        if (get_Current().Get() == nullptr)
            TableRulesBase::SetCurrent(New<CardGame3Rules>());
    }

    // Tick and round counters such as hideTicksA, hideTicksB and autoBetRounds start at -1, not 0,
    // and ResetTable writes -1 back to the last two. The entries of betErrorTimers get their -1 in
    // ResetTable, not here. handScores and the two chip pools are not created here either; Start
    // does that.
    CardGame3Rules::CardGame3Rules()
        : chipAmounts(IntsOf(texts::kChipAmounts)), bankerCoinThresholds(IntsOf(kBankerThresholds)), betCaps(IntsOf(texts::kBetCaps)),
          coinLevels(IntsOf(kCoinLevels)), nameTable(TextsOf(texts::kNameTable)), betLimit(kBetLimit), roundFlag(1),
          areaBetFlags(Array<int32_t>::New(kAreaCount)), pageIndex(1), hideTicksA(-1), autoBetRounds(-1), autoPlayOffTicks(-1),
          noticeClearTicks(-1), dealDoneTicks(-1), betError(-1), seatNoticeGuard(kNoticeGuardStart), amountThreshold(kAmountThreshold),
          handCardValues(IntGrid(kHandCount, kHandCount)), playerNames(Array<StringRef>::New(kSeatCount)), playerNameCount(0),
          betErrorTimers(Array<int32_t>::New(kBetErrorSlots)), handFlags(Array<int32_t>::New(kHandCount)),
          countdowns(Array<Countdown>::New(kCountdowns)), bankerDisplay{}, liveTable{}, lastSnapshot{}, seatNotice{}, lastBet{},
          lastMultiBet(MultiBetRecord::Create()), betTotals{}, winnerList{}, nameList{}, seatTriple{}, seatAmounts{}, seatPair{},
          namedCounter{}, roundReview{}, lastFive(Array<int32_t>::New(5)), selectedChipKind(1), dealStartRow(0), dealStep(0),
          dealCardNo(0), dealingActive(false), dealPause(false), betSendCount(0), autoPlayOn(false), autoPlayPending(false),
          autoBetOn(false), selectedTab(0), tabCycleOn(false), tabCycleIndex(0), tabCycleStopped(false), hideTicksB(-1), periodicTicks(0),
          betHintOn(false), betHintTicks(0), noBetHintCount(0), noBetHintTicks(0), noBetHintArmed(false), snapshotApplied(false),
          phaseDisplayMode(0), snapshotCounter(0), offerDismissed(0), roundFlagB(false), viewSetValue(0), viewStamp(0), chipCount(0),
          chipCount2(0), noticeClearPair(0)
    {
        TypeInit<CardGame3Rules>();
        // The rows hold references, so this grid cannot come from IntGrid and is built by hand in
        // the same way: first the outer array, then a row for each slot.
        cardGrid = Array<Ref<Array<Ref<System::Object>>>>::New(kHandCount);
        for (int32_t i = 0; i < kHandCount; ++i)
            cardGrid->at(i) = Array<Ref<System::Object>>::New(kHandCount);
        // Gives each seat slot its own object, so later code can write to a seat without creating
        // it first. Seat data already in the array is dropped when an instance is constructed.
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
        // The live table exists before the first snapshot, so that the display reset at start
        // finds its arrays; the snapshot stays unreceived until one arrives.
        ZeroRecord(liveTable);
        // ResetTable writes to roundReview.cards at index 0, so this record needs its arrays
        // before Start runs.
        ZeroRecord(roundReview);
    }

    // [SECTION] Registration and the view
    Ref<CardGame3Rules> CardGame3Rules::get_Current() { return As<CardGame3Rules>(TableRulesBase::get_Current()); }

    Ref<CardGame3Rules> CardGame3Rules::EnsureCurrent()
    {
        // Type initialisation comes before the lookup because StaticConstructor may itself
        // register an instance. With the order reversed, the lookup could miss that instance and a
        // second one would take its place.
        TypeInit<CardGame3Rules>();
        if (Ref<CardGame3Rules> current = get_Current(); current.Get() != nullptr)
            return current;
        Ref<CardGame3Rules> created = New<CardGame3Rules>();
        TableRulesBase::SetCurrent(created);
        return created;
    }

    void CardGame3Rules::Release()
    {
        // The registration is dropped before the base releases the table, so code that asks for
        // the current table during the release no longer gets this object.
        TableRulesBase::SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    Ref<CardGame3View> CardGame3Rules::get_View()
    {
        // The cast result is reused for as long as the engine's truth test accepts it; after that
        // the base's view is cast again. The result can still be null when the base has no view of
        // this type, which is why callers test it.
        if (MorvaEngine::Object::op_Implicit(typedView))
            return typedView;
        typedView = As<CardGame3View>(TableRulesBase::get_View());
        return typedView;
    }

    void CardGame3Rules::set_View(Ref<System::Object> view)
    {
        // The cached reference must be cleared along with the change. Otherwise get_View would go
        // on returning the old view for as long as that object stays valid.
        typedView = nullptr;
        TableRulesBase::set_View(view);
    }

    // Seats are one-based here and 0 means that my seat is not known. The refresh is repeated on
    // each call until a positive value arrives. Callers that subtract one therefore get -1 for an
    // unknown seat.
    int32_t CardGame3Rules::MyIndex()
    {
        if (mySeatValue <= 0)
            RefreshMySeat();
        return mySeatValue > 0 ? mySeatValue : 0;
    }

    // [SECTION] Start, the display reset and the small operations
    void CardGame3Rules::Start()
    {
        SetLabelMode(Text(texts::kStartText));
        handScores = Array<int32_t>::New(kHandCount);
        // The pools start with empty slots. ResetTable passes over them through ShowAll, which
        // skips slots that hold no object.
        chipPool = Array<ObjectRef>::New(kPoolSize);
        chipPool2 = Array<ObjectRef>::New(kPoolSize);
        BindTable(Ref<GameBase>(this));
        StartTable();
        // The reset runs last, so the hidden objects and cleared counters it leaves are the state
        // in which play begins.
        ResetTable();
    }

    // Maps a one-based hand number to its own field. Numbers outside 1 to 5 give null, which
    // callers have to check before indexing.
    CardGame3Rules::Objects CardGame3Rules::HandCards(int32_t hand)
    {
        switch (hand)
        {
        case 1: return handCards1;
        case 2: return handCards2;
        case 3: return handCards3;
        case 4: return handCards4;
        case 5: return handCards5;
        default: return nullptr;
        }
    }

    // The open flag chooses between two sets of anchors for the same hand; LayOutHand picks the
    // matching depths from the same flag. As in HandCards, other hand numbers give null.
    CardGame3Rules::Transforms CardGame3Rules::HandAnchors(int32_t hand, bool open)
    {
        switch (hand)
        {
        case 1: return open ? cardAnchorsOpen1 : cardAnchorsClosed1;
        case 2: return open ? cardAnchorsOpen2 : cardAnchorsClosed2;
        case 3: return open ? cardAnchorsOpen3 : cardAnchorsClosed3;
        case 4: return open ? cardAnchorsOpen4 : cardAnchorsClosed4;
        case 5: return open ? cardAnchorsOpen5 : cardAnchorsClosed5;
        default: return nullptr;
        }
    }

    // The card loop goes by card index first and takes its length from handCards1, so the other
    // hands need at least as many cards. When it returns early, the rest of the reset does not
    // run: counters, timers, chip pools and hand layout keep their values. A null handCards1 skips
    // the loop and lets the reset go on.
    void CardGame3Rules::ResetTable()
    {
        // A missing card object stops the reset there, as every missing reference does.
        for (int32_t i = 0; handCards1.Get() != nullptr && i < handCards1->get_Length(); ++i)
            for (int32_t hand = 1; hand <= kHandCount; ++hand)
            {
                Objects cards = HandCards(hand);
                if (cards.Get() == nullptr || i >= cards->get_Length() || !MorvaEngine::Object::op_Implicit(cards->at(i)))
                    return;
                cards->at(i)->SetActive(false);
            }
        Ref<CardGame3View> view = get_View();
        // The view can be null, so it is fetched once and tested before each use; the rest of the
        // reset works without it.
        if (view.Get() != nullptr)
            view->HideRevealObjects();
        ShowAll(countdownViews, false);
        Show(resetObjectA, false);
        // Starts at index 1, so the marker in slot 0 is left as it is.
        ShowAll(areaMarkers, false, 1);
        for (int32_t i = 0; i < kAreaCount; ++i)
        {
            // The label list may be shorter than kAreaCount or have gaps. The stored total below
            // is cleared either way, so it does not depend on the label being there.
            if (areaTotalLabels.Get() != nullptr && i < areaTotalLabels->get_Length() && MorvaEngine::Object::op_Implicit(areaTotalLabels->at(i)))
                areaTotalLabels->at(i)->SetText(Text(texts::kAreaTotalReset));
            State().areaTotals2->at(i) = 0;
        }
        ShowAll(resetObjectList, false);
        ShowAll(resultObjects, false);
        ShowAll(betAreaObjects, false);
        Show(offerPanel, false);
        LevelLog::Info(Text(texts::kOfferHiddenLog));
        Show(resultPanel, false);
        Show(resetObjectC, false);
        Show(resetObjectD, false);
        ShowAll(diceObjects, false);
        chipCount = 0;
        chipCount2 = 0;
        ShowAll(chipPool, false);
        ShowAll(chipPool2, false);
        // Hands are counted from 1 and handPanels from 0: hand 1 uses panel 0. The 0 passed to
        // LayOutHand moves the cards back to the closed anchors while they are hidden.
        for (int32_t hand = 1; hand <= kHandCount; ++hand)
        {
            LayOutHand(hand, 0);
            if (handPanels.Get() != nullptr && hand - 1 < handPanels->get_Length())
                Show(handPanels->at(hand - 1), false);
        }
        offerDismissed = 0;
        if (view.Get() != nullptr)
            view->revealCounter = 0;
        ShowChipBar(false);
        if (view.Get() != nullptr)
            view->ResetTabs();
        Show(dealFlyCard, false);
        dealPause = false;
        if (view.Get() != nullptr)
        {
            view->ResetHandCards();
            Show(view->viewMarker, false);
        }
        // The timers go to -1 here and not to 0, the value a new integer array starts with.
        for (int32_t i = 0; i < betErrorTimers->get_Length(); ++i)
            betErrorTimers->at(i) = -1;
        roundFlagB = false;
        // Just the first card byte is overwritten with the mark; the other fields of the record
        // keep what the last round left.
        roundReview.cards->at(0) = kReviewNoneByte;
        hideTicksB = -1;
        tabCycleIndex = 0;
        tabCycleStopped = false;
        autoPlayOn = false;
        Show(resetObjectE, false);
        Show(timedObjectA, false);
        Show(countdownPanelB, false);
        for (int32_t i = 0; i < handFlags->get_Length(); ++i)
            handFlags->at(i) = 0;
        autoBetRounds = -1;
    }

    // Takes x and y from the anchor, but sets the depth itself: from kOpenDepths for an open hand,
    // or as i * kClosedDepthStep for a closed one, so the third closed card lies at 2 *
    // kClosedDepthStep. Without the depth step, closed cards with overlapping anchors would share
    // one plane. A null card or anchor list makes this a no-op.
    void CardGame3Rules::LayOutHand(int32_t hand, int32_t open)
    {
        Objects cards = HandCards(hand);
        Transforms anchors = HandAnchors(hand, open > 0);
        if (cards.Get() == nullptr || anchors.Get() == nullptr)
            return;
        for (int32_t i = 0; i < kHandCount && i < cards->get_Length() && i < anchors->get_Length(); ++i)
        {
            // Stops at the first gap; cards before it have moved and those after it keep their old
            // positions.
            if (!MorvaEngine::Object::op_Implicit(cards->at(i)) || !MorvaEngine::Object::op_Implicit(anchors->at(i)))
                return;
            // Local positions are copied from anchor to card, so the two coincide on screen just
            // when their parents share the same space.
            const MorvaEngine::Vector3 at = anchors->at(i)->get_localPosition();
            const float depth = open > 0 ? kOpenDepths[i] : i * kClosedDepthStep;
            cards->at(i)->get_transform()->set_localPosition(MorvaEngine::Vector3(at.x, at.y, depth));
        }
    }

    // The seat is one-based and the base wants it zero-based, with the two amounts in the opposite
    // order: seat 3 with x and y becomes ApplyScore(2, y, x).
    void CardGame3Rules::ApplyScoreChange(int32_t seat, int32_t x, int32_t y, bool silent)
    {
        GameBase::ApplyScore(seat - 1, y, x);
        // My coins are read after the score was applied and stored in the last of the kPositions
        // entries, whichever seat the change was for. A silent call leaves that entry alone.
        if (!silent)
            get_SeatStates()->at(kPositions - 1).score = GetSeatAttribute(MyIndex() - 1, kCoinsOfSeat);
    }

    // Marks are hidden first so that at most one stays visible. The index is one-based; 0 or a
    // number past the end hides them all, and it is still stored in selectedTab.
    void CardGame3Rules::SelectTab(int32_t index)
    {
        ShowAll(tabMarks, false);
        if (tabMarks.Get() != nullptr && index >= 1 && index <= tabMarks->get_Length())
            Show(tabMarks->at(index - 1), true);
        selectedTab = index;
    }

    // The code is first turned into text by GetName, and it is that text which is parsed. The
    // fallback is handed on for text that is not a number.
    int32_t CardGame3Rules::ParseCodeNumber(int32_t code, int32_t fallback) { return GameUtil::ParseIntOr(GetName(code), fallback); }

    // Kinds other than the two listed leave the panels as they are.
    void CardGame3Rules::HidePanelsFor(int32_t kind)
    {
        if (kind == kHidePanelKinds[0] || kind == kHidePanelKinds[1])
            GameBase::HidePanels2(nullptr, nullptr);
    }

    // The card is switched on before its mesh is looked up. An object without a CardMesh therefore
    // becomes visible but keeps the face it had.
    void CardGame3Rules::ShowCardOnMesh(StringRef text, Ref<MorvaEngine::GameObject> card)
    {
        if (!MorvaEngine::Object::op_Implicit(card))
            return;
        card->SetActive(true);
        Ref<CardMesh> mesh = card->GetComponent<CardMesh>();
        if (MorvaEngine::Object::op_Implicit(mesh))
            mesh->SetCard(CardIndex(GameUtil::ParseIntOr(text, 0)));
    }

    void CardGame3Rules::ShowCardSprite(StringRef text, Ref<MorvaEngine::GameObject> card)
    {
        if (!MorvaEngine::Object::op_Implicit(card))
            return;
        card->SetActive(true);
        // Sprite names count from 1, unlike the mesh's face index, so this uses CardSpriteNumber
        // and not CardIndex.
        const int32_t number = CardSpriteNumber(GameUtil::ParseIntOr(text, 0));
        GameUi::SetRendererSprite(card->GetComponent<MorvaEngine::SpriteRenderer>(),
                                  String::Concat(Text(texts::kCardSpritePrefix), System::ToString(number)), false, nullptr, kSpriteKind);
    }

    void CardGame3Rules::ShowCardTexture(StringRef text, Ref<MorvaEngine::GameObject> card)
    {
        if (!MorvaEngine::Object::op_Implicit(card))
            return;
        const int32_t number = CardSpriteNumber(GameUtil::ParseIntOr(text, 0));
        StringRef name = String::Concat(Text(texts::kCardTexturePrefix), System::ToString(number), Text(texts::kCardTextureSuffix));
        // Unlike the mesh and sprite variants, this method does not activate the card itself; the
        // true passed here makes SetRendererTexture do it.
        SetRendererTexture(card, name, true);
    }

    void CardGame3Rules::ShowCardCell(StringRef text, Ref<MorvaEngine::GameObject> card)
    {
        if (!MorvaEngine::Object::op_Implicit(card))
            return;
        // A face card that is a card mesh takes the face through its mesh's UVs; the cell
        // material is for the others.
        if (MorvaEngine::Object::op_Implicit(card->GetComponent<CardMesh>()))
            return ShowCardOnMesh(text, card);
        Ref<MorvaEngine::Renderer> renderer = card->GetComponent<MorvaEngine::Renderer>();
        Ref<CardGame3View> view = get_View();
        Ref<MorvaEngine::Material> cardMaterial = view.Get() != nullptr ? view->cardMaterial : Ref<MorvaEngine::Material>();
        if (MorvaEngine::Object::op_Implicit(renderer) && MorvaEngine::Object::op_Implicit(cardMaterial))
        {
            Ref<MorvaEngine::Material> current = renderer->get_material();
            // The material is replaced just when the shader differs. A renderer already on the
            // card shader keeps its material and render queue, and below it gets a new cell value.
            if (!MorvaEngine::Object::op_Implicit(current) || !MorvaEngine::Object::op_Equality(current->get_shader(), cardMaterial->get_shader()))
            {
                renderer->set_material(cardMaterial);
                // The queue is set on the material read back after the swap; set earlier, it would
                // go to the material that is being replaced.
                renderer->get_material()->set_renderQueue(CellRenderQueue(card->get_name()));
            }
            // The text goes through three steps: parsed number, zero-based face index, then the
            // cell that ToGrid16 gives for that index. The shader takes the cell as a float.
            const int32_t cell = game::CardIndex::ToGrid16(CardIndex(GameUtil::ParseIntOr(text, 0)));
            renderer->get_material()->SetFloat(Text(texts::kCellProperty), (float)cell);
        }
        // Activation comes last, so the cell is in place before the card shows. It also happens
        // when the renderer or card material is missing, and the card then appears with its old
        // look.
        card->SetActive(true);
    }

    // Names and queues are parallel tables: position i in one belongs to position i in the other,
    // so entries must be added to both in the same order. The first match wins.
    int32_t CardGame3Rules::CellRenderQueue(StringRef rendererName)
    {
        for (int32_t i = 0; i < (int32_t)std::size(texts::kCellRendererNames); ++i)
            if (String::op_Equality(rendererName, Text(texts::kCellRendererNames[i])))
                return texts::kCellQueues[i];
        return texts::kOtherCellQueue;
    }

    void CardGame3Rules::SetRendererTexture(Ref<MorvaEngine::GameObject> target, StringRef name, bool visible)
    {
        if (!MorvaEngine::Object::op_Implicit(target))
            return;
        // The cast gives null when the loaded asset is not a texture, and that result is passed to
        // the material as it is.
        Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(name, nullptr, kSpriteKind, false));
        Ref<MorvaEngine::Renderer> renderer = target->GetComponent<MorvaEngine::Renderer>();
        if (MorvaEngine::Object::op_Implicit(renderer))
            renderer->get_material()->SetTexture(Text(texts::kTextureProperty), texture);
        // The visible flag is applied even without a renderer, so passing false can also be used
        // to hide the object.
        target->SetActive(visible);
    }

    // [SECTION] Records and card faces
    void CardGame3Rules::ResetRecords()
    {
        // The seat is refreshed first, then the records below are replaced as a whole.
        // bankerDisplay and lastFive are not in the list and keep their contents. Code that adds a
        // record to this class has to add it here too if it should start empty.
        RefreshMySeat();
        ZeroRecord(liveTable);
        ZeroRecord(lastSnapshot);
        ZeroRecord(seatNotice);
        ZeroRecord(lastBet);
        ZeroRecord(lastMultiBet);
        ZeroRecord(betTotals);
        ZeroRecord(winnerList);
        ZeroRecord(nameList);
        ZeroRecord(seatTriple);
        ZeroRecord(seatAmounts);
        ZeroRecord(seatPair);
        ZeroRecord(namedCounter);
        ZeroRecord(roundReview);
    }

    // Gives a zero-based face index. Special faces are tested first, because the remainder would
    // otherwise fold them onto ordinary cards. Other values wrap by kDeckFaces: kDeckFaces + 5
    // leaves 5 and gives index 4, while an exact multiple leaves 0 and gives kLastFaceIndex.
    // Values must not be negative, since C++ keeps the sign of the remainder: -1 would give -2.
    int32_t CardGame3Rules::CardIndex(int32_t value)
    {
        if (value >= kFaceDown && value <= kFaceB)
            return value - kSpecialFaceBase;
        const int32_t r = value % kDeckFaces;
        return r == 0 ? kLastFaceIndex : r - 1;
    }

    // Wraps like CardIndex but counts from 1: a remainder of 5 stays 5, where CardIndex gives 4,
    // and a remainder of 0 becomes kDeckFaces. Special faces have their own base here, so the two
    // methods must not be swapped.
    int32_t CardGame3Rules::CardSpriteNumber(int32_t value)
    {
        if (value >= kFaceDown && value <= kFaceB)
            return value - kSpecialSpriteBase;
        const int32_t r = value % kDeckFaces;
        return r == 0 ? kDeckFaces : r;
    }

    int32_t CardGame3Rules::RenderQueueFor(StringRef rendererName)
    {
        // A null name skips the search and gets the default queue, as an unlisted name does.
        if (rendererName.Get() != nullptr)
            for (size_t i = 0; i < std::size(texts::kRendererNames); ++i)
                if (String::op_Equality(rendererName, Text(texts::kRendererNames[i])))
                    return texts::kRenderQueues[i];
        return texts::kOtherRenderQueue;
    }

    // A negative id means not known yet. It is not kept as an answer: the next call asks again,
    // and the first id that is not negative is then reused.
    int32_t CardGame3Rules::CachedPlayerId()
    {
        // The first snapshot reads my values before anything filled the cache: without this my
        // coins read -1 and no bet could go out until a later snapshot.
        if (myPlayerId < 0)
            myPlayerId = MyPlayerId();
        return myPlayerId;
    }

    int32_t CardGame3Rules::GetSeatAttribute(int32_t seatIndex, int32_t kind)
    {
        // My own seat takes its id from the cache, other seats from the seat lookup. While my seat
        // is unknown, MyIndex() is 0, so a caller passing MyIndex() - 1 sends -1, which matches
        // here and still reaches my own id.
        const int32_t id = seatIndex == MyIndex() - 1 ? CachedPlayerId() : GetPlayerIdAt(seatIndex);
        // For kIdKind the id itself is the answer, so no player number is looked up.
        return kind == kIdKind ? id : GetPlayerNumber(id, kind);
    }

    // The first part is the whole quotient, not a single digit: 47 gives 4 and 7, but 123 gives 12
    // and 3. Callers that show one digit per part must keep n within 0 to 99.
    void CardGame3Rules::SplitTens(int32_t n, int32_t& tens, int32_t& ones)
    {
        tens = n / 10;
        ones = n % 10;
    }

    // Adds the values themselves, so the result equals the number of flagged areas just as long as
    // the flags are 0 or 1.
    int32_t CardGame3Rules::SumAreaBetFlags()
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < areaBetFlags->get_Length(); ++i)
            sum += areaBetFlags->at(i);
        return sum;
    }
}

// The countdowns array uses this record directly as its element type, without a Ref around it.
QUORAX_REGISTER(game::cardgame3::Countdown, game::kGameImage)
{
    QUORAX_FIELD(active);
    QUORAX_FIELD(elapsed);
}
QUORAX_REGISTER(game::cardgame3::BankerDisplay, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(value);
    QUORAX_FIELD(value64);
}
// Entries name members by identifier, so renaming a member in the class means renaming its entry
// here as well.
QUORAX_REGISTER(game::cardgame3::CardGame3Rules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    // This entry and the next four are filled by StaticConstructor. The ones from chipAmounts on
    // belong to an instance and, apart from handScores, get their first values in the constructor.
    QUORAX_FIELD(chipButtonNames);
    QUORAX_FIELD(textsB);
    QUORAX_FIELD(textsC);
    QUORAX_FIELD(textsD);
    QUORAX_FIELD(dealOrderTable);
    QUORAX_FIELD(chipAmounts);
    QUORAX_FIELD(bankerCoinThresholds);
    QUORAX_FIELD(betCaps);
    QUORAX_FIELD(coinLevels);
    QUORAX_FIELD(nameTable);
    // Null until Start creates it, so code that runs between construction and Start cannot index
    // it.
    QUORAX_FIELD(handScores);
    QUORAX_FIELD(betLimit);
    QUORAX_FIELD(roundFlag);
    QUORAX_FIELD(areaBetFlags);
    QUORAX_FIELD(pageIndex);
    QUORAX_FIELD(hideTicksA);
    QUORAX_FIELD(autoBetRounds);
    QUORAX_FIELD(autoPlayOffTicks);
    QUORAX_FIELD(noticeClearTicks);
    QUORAX_FIELD(dealDoneTicks);
    QUORAX_FIELD(betError);
    QUORAX_FIELD(seatNoticeGuard);
    QUORAX_FIELD(amountThreshold);
    QUORAX_FIELD(handCardValues);
    QUORAX_FIELD(cardGrid);
    QUORAX_FIELD(playerNames);
    QUORAX_FIELD(playerNameCount);
    QUORAX_FIELD(betErrorTimers);
    QUORAX_FIELD(handFlags);
    QUORAX_FIELD(countdowns);
    QUORAX_FIELD(bankerDisplay);
    QUORAX_FIELD(liveTable);
    QUORAX_FIELD(lastSnapshot);
    QUORAX_FIELD(seatNotice);
    QUORAX_FIELD(lastBet);
    QUORAX_FIELD(lastMultiBet);
    QUORAX_FIELD(betTotals);
    QUORAX_FIELD(winnerList);
    QUORAX_FIELD(nameList);
    QUORAX_FIELD(seatTriple);
    QUORAX_FIELD(seatAmounts);
    QUORAX_FIELD(seatPair);
    QUORAX_FIELD(namedCounter);
    QUORAX_FIELD(roundReview);
    QUORAX_FIELD(lastFive);
    QUORAX_FIELD(selectedChipKind);
    QUORAX_FIELD(dealStartRow);
    QUORAX_FIELD(dealStep);
    QUORAX_FIELD(dealCardNo);
    QUORAX_FIELD(dealingActive);
    QUORAX_FIELD(dealPause);
    QUORAX_FIELD(betSendCount);
    QUORAX_FIELD(autoPlayOn);
    QUORAX_FIELD(autoPlayPending);
    QUORAX_FIELD(autoBetOn);
    QUORAX_FIELD(selectedTab);
    QUORAX_FIELD(tabCycleOn);
    QUORAX_FIELD(tabCycleIndex);
    QUORAX_FIELD(tabCycleStopped);
    QUORAX_FIELD(hideTicksB);
    QUORAX_FIELD(periodicTicks);
    QUORAX_FIELD(betHintOn);
    QUORAX_FIELD(betHintTicks);
    QUORAX_FIELD(noBetHintCount);
    QUORAX_FIELD(noBetHintTicks);
    QUORAX_FIELD(noBetHintArmed);
    QUORAX_FIELD(snapshotApplied);
    QUORAX_FIELD(phaseDisplayMode);
    QUORAX_FIELD(snapshotCounter);
    QUORAX_FIELD(offerDismissed);
    QUORAX_FIELD(roundFlagB);
    QUORAX_FIELD(viewSetValue);
    QUORAX_FIELD(viewStamp);
    QUORAX_FIELD(chipCount);
    QUORAX_FIELD(chipCount2);
    // A cached cast of the base's view. Change the view through set_View, which clears this field;
    // writing to the base alone would leave the old reference in use.
    QUORAX_FIELD(typedView);
    QUORAX_FIELD(betErrorBanners);
    QUORAX_FIELD(autoBetToggle);
    QUORAX_FIELD(autoPlayToggle);
    QUORAX_FIELD(autoBetAmountField);
    QUORAX_METHOD(EnsureCurrent);
    QUORAX_METHOD(ResetRecords);
    QUORAX_METHOD(CardIndex);
    QUORAX_METHOD(CardSpriteNumber);
    QUORAX_METHOD(EvaluateHand);
    QUORAX_METHOD(GetHandBull);
    QUORAX_METHOD(ArrangeHand);
    QUORAX_METHOD(DecodeText);
    QUORAX_METHOD(MaxBet);
    QUORAX_METHOD(CanBet);
    QUORAX_METHOD(SendBet);
    QUORAX_METHOD(SendFixedBet);
    QUORAX_METHOD(SendMultiBet);
    QUORAX_METHOD(AutoBetTick);
    // The hands have one field each instead of a shared array, so code that works by hand number
    // goes through HandCards. A further hand would need a field, an entry here and a case in that
    // switch.
    QUORAX_FIELD(handCards1);
    QUORAX_FIELD(handCards2);
    QUORAX_FIELD(handCards3);
    QUORAX_FIELD(handCards4);
    QUORAX_FIELD(handCards5);
    // The closed and open anchors are paired by hand number through HandAnchors. A list shorter
    // than the hand's cards limits how many of them LayOutHand moves.
    QUORAX_FIELD(cardAnchorsClosed1);
    QUORAX_FIELD(cardAnchorsClosed2);
    QUORAX_FIELD(cardAnchorsClosed3);
    QUORAX_FIELD(cardAnchorsClosed4);
    QUORAX_FIELD(cardAnchorsClosed5);
    QUORAX_FIELD(cardAnchorsOpen1);
    QUORAX_FIELD(cardAnchorsOpen2);
    QUORAX_FIELD(cardAnchorsOpen3);
    QUORAX_FIELD(cardAnchorsOpen4);
    QUORAX_FIELD(cardAnchorsOpen5);
    QUORAX_FIELD(handPanels);
    QUORAX_FIELD(chipButtons);
    QUORAX_FIELD(chipBar);
    QUORAX_FIELD(chipPrefab);
    QUORAX_FIELD(chipButtonParent);
    QUORAX_FIELD(chipParent);
    // Both pools are created by Start with kPoolSize empty slots, and ResetTable hides what they
    // hold without removing it.
    QUORAX_FIELD(chipPool);
    QUORAX_FIELD(chipPool2);
    QUORAX_FIELD(diceObjects);
    QUORAX_FIELD(areaTotalLabels);
    QUORAX_FIELD(areaMarkers);
    QUORAX_FIELD(betAreaObjects);
    QUORAX_FIELD(areaChipMarksA);
    QUORAX_FIELD(areaChipMarksB);
    QUORAX_FIELD(areaChipSlots);
    QUORAX_FIELD(areaChipSlots2);
    QUORAX_FIELD(countdownViews);
    QUORAX_FIELD(countdownPanelB);
    QUORAX_FIELD(noticeLabel);
    QUORAX_FIELD(timedObjectA);
    QUORAX_FIELD(timedObjectB);
    QUORAX_FIELD(dealFlyCard);
    QUORAX_FIELD(tabMarks);
    QUORAX_FIELD(offerPanel);
    QUORAX_FIELD(resultObjects);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(resetObjectA);
    QUORAX_FIELD(resetObjectC);
    QUORAX_FIELD(resetObjectD);
    QUORAX_FIELD(resetObjectE);
    QUORAX_FIELD(resetObjectList);
    QUORAX_FIELD(viewRefA);
    QUORAX_FIELD(viewRefE);
    QUORAX_FIELD(viewRefF);
    QUORAX_FIELD(viewRefG);
    QUORAX_FIELD(viewRefH);
    QUORAX_FIELD(viewRefI);
    QUORAX_FIELD(viewRefT);
    QUORAX_FIELD(viewRefU);
    QUORAX_FIELD(viewRefD);
    QUORAX_FIELD(viewRefW);
    QUORAX_FIELD(viewRefL);
    QUORAX_FIELD(viewRefN);
    QUORAX_FIELD(viewRefO);
    QUORAX_FIELD(countdownDigitsB);
    QUORAX_FIELD(resultImages);
    QUORAX_FIELD(viewRefB);
    QUORAX_FIELD(viewRefC);
    QUORAX_FIELD(viewRefJ);
    QUORAX_FIELD(viewRefP);
    QUORAX_FIELD(viewRefQ);
    QUORAX_FIELD(viewRefR);
    QUORAX_FIELD(viewRefS);
    QUORAX_FIELD(viewRefV);
    QUORAX_FIELD(viewRefX);
    QUORAX_FIELD(trendCells);
    QUORAX_FIELD(noticeClearPair);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(ResetTable);
    QUORAX_METHOD(LayOutHand);
    QUORAX_METHOD(ApplyScoreChange);
    QUORAX_METHOD(SelectTab);
    QUORAX_METHOD(ParseCodeNumber);
    QUORAX_METHOD(HidePanelsFor);
    QUORAX_METHOD(ShowCardOnMesh);
    QUORAX_METHOD(ShowCardSprite);
    QUORAX_METHOD(ShowCardTexture);
    QUORAX_METHOD(ShowCardCell);
    QUORAX_METHOD(CellRenderQueue);
    QUORAX_METHOD(SetRendererTexture);
    QUORAX_METHOD(MarkDealingActive);
    QUORAX_METHOD(CreateChipButtons);
    QUORAX_METHOD(ShowChipBar);
    QUORAX_METHOD(ShowBetMarks);
    QUORAX_METHOD(SelectChipKind);
    QUORAX_METHOD(ThrowChip);
    QUORAX_METHOD(ThrowChips);
    QUORAX_METHOD(SetChipFace);
    QUORAX_METHOD(ToggleReviewPanel);
    QUORAX_METHOD(ToggleReviewPanelAnimated);
    QUORAX_METHOD(ToggleTrendPanel);
    QUORAX_METHOD(ToggleAutoBetPanel);
    QUORAX_METHOD(ToggleAutoBetArea);
    QUORAX_METHOD(StartAutoBet);
    QUORAX_METHOD(StopAutoBet);
    QUORAX_METHOD(RestoreAutoBet);
    QUORAX_METHOD(ShowPlayerList);
    QUORAX_METHOD(RequestExit);
    QUORAX_METHOD(OnExitClicked);
    QUORAX_METHOD(IsSeatTaken);
    QUORAX_METHOD(ApplyMessage);
    QUORAX_METHOD(ApplyTableSnapshot);
    QUORAX_METHOD(ApplySeatFlag);
    QUORAX_METHOD(ApplyBet);
    QUORAX_METHOD(ApplyWinnerList);
    QUORAX_METHOD(ApplyNameList);
    QUORAX_METHOD(ApplySeatAmounts);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(RefreshTable);
    QUORAX_METHOD(RefreshBankerInfo);
    QUORAX_METHOD(ShowDice);
    QUORAX_METHOD(ShowPhaseEight);
    QUORAX_METHOD(ShowViewMarker);
    QUORAX_METHOD(DealStep);
    QUORAX_METHOD(ShowDiceFaces);
    QUORAX_METHOD(ShowIntro);
    QUORAX_METHOD(StartCountdown);
    QUORAX_METHOD(ResetCountdowns);
    QUORAX_METHOD(TimerTick);
    QUORAX_METHOD(SetAutoPlayShown);
    QUORAX_METHOD(HideAllHandCards);
    QUORAX_METHOD(ApplyLiveTable);
    QUORAX_METHOD(ClearHands);
    QUORAX_METHOD(ShowTrendPage);
    QUORAX_METHOD(ShowHandValue);
    QUORAX_METHOD(ShowHandCards);
    QUORAX_METHOD(ShowMyResult);
    QUORAX_METHOD(ToggleAutoPlay);
    QUORAX_METHOD(DecodeName);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(SelectTabOnce);
    QUORAX_METHOD(PrepareBankerInfo);
    QUORAX_METHOD(ClosePanelsAndResume);
    QUORAX_METHOD(ShowHand5Preview);
    QUORAX_METHOD(ShowHandValueByName);
    QUORAX_METHOD(SetImageByName);
    QUORAX_METHOD(ArmBetHint);
}
// Has a constructor entry, as CardGame3Rules does, while Countdown and BankerDisplay list fields
// alone.
QUORAX_REGISTER(game::cardgame3::DealCardMover, game::kGameImage)
{
    QUORAX_FIELD(startRow);
    QUORAX_FIELD(step);
    QUORAX_FIELD(cardNo);
    QUORAX_FIELD(cardText);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(target);
    QUORAX_FIELD(targetTransform);
    QUORAX_CONSTRUCTOR();
}
