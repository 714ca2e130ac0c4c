// The 108-card rules' trump choice and burial updates: the phase objects, the declarer's mark,
// the declarer's trump panel, concede and bury buttons, and the step's voice line.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> TrumpText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kDeclarerValue = 40;  // the player record's value for the declarer's seat
        constexpr int32_t kHideNow = 0;
        // The values index phaseObjects, so their order must match that array. Each step turns off
        // just the object of the step before it and turns on its own.
        enum Phase : int32_t
        {
            kBiddingPhase = 0,
            kTrumpPhase = 1,
            kBurialPhase = 2,
        };
    }

    // Puts the tween target back at its home by copying the world position, so both steps start
    // from the same place wherever the last tween left it.
    void TwoDeckRules::PlaceKittyMarker()
    {
        const Ref<TwoDeckTableView> view = get_View108();
        view->tweenTarget->get_transform()->set_position(view->tweenHome->get_transform()->get_position());
    }

    // Hides what bidding left on screen for everyone, then marks the choosing seat and opens the
    // trump panel only if that seat is the user's.
    void TwoDeckRules::OnTrumpChoice()
    {
        // A negative value means the own seat is not known yet. SeatToView below counts from that
        // seat, so it has to be settled first.
        if (mySeatValue < 0)
            RefreshMySeat();
        LayoutHand(1, true, CardList::Create());
        RefreshKitty(true);
        bidPanel->SetActive(false);
        trumpPanel->SetActive(false);
        buryButton->get_gameObject()->SetActive(false);
        phaseObjects->at(kBiddingPhase)->SetActive(false);
        phaseObjects->at(kTrumpPhase)->SetActive(true);
        HideEffect(bidEffects->at(0), kHideNow);
        HideEffect(bidEffects->at(1), kHideNow);
        // All marks go off before one is set below; otherwise an earlier declarer's mark could
        // stay lit beside the new one.
        SetAllActive(declarerMarks, false);
        // The length of passMarkers bounds both arrays, so bidValueMarkers must be at least as
        // long.
        for (int32_t i = 0; i < passMarkers->get_Length(); ++i)
        {
            passMarkers->at(i)->get_gameObject()->SetActive(false);
            bidValueMarkers->at(i)->SetActive(false);
        }
        // View positions start at 1 with the user's own seat, the arrays at 0: position 3 lights
        // declarerMarks entry 2.
        const int32_t v = SeatToView(record.turnSeat);
        PlaceKittyMarker();
        declarerMarks->at(v - 1)->get_gameObject()->SetActive(true);
        if (v == 1)
        {
            trumpPanel->SetActive(true);
            // The second argument means disabled, so conceding is open only while IsHighBid holds.
            SetSeatReady(concedeButton->get_gameObject(), !IsHighBid(), 1, true);
        }
        // Without a player record only the voice is skipped; the seat value below is still set.
        if (const Ref<PlayerInfo> declarer = PlayerAtView(v); declarer.Get() != nullptr)
            PlayLine(VoiceName(texts::kPlayVoicePrefix, declarer->Attr5, TrumpText(texts::kTrumpChoiceLine)));
        RequestApi::get_Instance()->SetPlayerValueAtView(PlayerPosition(v), kDeclarerValue, ViewSeatCount());
    }

    // Expects OnTrumpChoice to have run: it turns off the trump phase object but neither the
    // bidding one nor older declarer marks.
    void TwoDeckRules::OnBurial()
    {
        if (mySeatValue < 0)
            RefreshMySeat();
        bidPanel->SetActive(false);
        trumpPanel->SetActive(false);
        buryButton->get_gameObject()->SetActive(false);
        phaseObjects->at(kTrumpPhase)->SetActive(false);
        phaseObjects->at(kBurialPhase)->SetActive(true);
        LayoutHand(1, false, CardList::Create());
        const int32_t v = SeatToView(record.turnSeat);
        PlaceKittyMarker();
        RefreshKitty(true);
        declarerMarks->at(v - 1)->get_gameObject()->SetActive(true);
        if (const Ref<PlayerInfo> declarer = PlayerAtView(v); declarer.Get() != nullptr)
        {
            // The cast selects the integer overload, so suit 2 gives "_trump_2_n".
            const Ref<System::String> line = System::String::Concat(TrumpText(texts::kTrumpMiddle), System::ToString((int32_t)record.trumpSuit), TrumpText(texts::kNumberEnd));
            PlayLine(VoiceName(texts::kPlayVoicePrefix, declarer->Attr5, line));
        }
        get_View108()->ShowSeatPopup(record.trumpSuit);
        if (v == 1)
        {
            SetSeatReady(concedeButton->get_gameObject(), !IsHighBid(), 1, true);
            // Burying stays disabled until exactly the state HasEightRaised accepts is reached;
            // the same flag also picks the third argument, 1 when disabled and 0 when open.
            const bool disabled = !HasEightRaised();
            SetSeatReady(buryButton->get_gameObject(), disabled, disabled ? 1 : 0, true);
        }
        LevelLog::Info(System::String::Concat(TrumpText(texts::kBurialInfo), System::ToString(v)));
        RequestApi::get_Instance()->SetPlayerValueAtView(PlayerPosition(v), kDeclarerValue, ViewSeatCount());
    }
}
