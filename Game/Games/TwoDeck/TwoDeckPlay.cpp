// The 108-card rules' play update: the table put in line with a type-5 record (the trick laid
// out per view position, the declarer's line, the played cards' voice, trump counts, finished
// tricks into the history, the turn), the trick markers, the kitty display and the suggested
// play.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> PlayText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        Ref<System::String> FaceText(Card card) { return System::ToString(TwoDeckTableView::CardImageIndex(card) + 1); }
    }

    // [SECTION] The kitty
    void TwoDeckRules::RefreshKitty(bool keepFlag)
    {
        LevelLog::Info(PlayText(texts::kKittyInfo));
        if (!keepFlag)
            kittyFlag = false;
        const int32_t type = record.recordType;
        const bool visible = mySeatValue == record.declarerSeat || type == kTrumpChoice || type == kBurial;
        const CardList& kitty = record.kitty;
        if (visible && kitty.count != kKittySize)
            LevelLog::Error(System::String::Concat(PlayText(texts::kKittyCountError), System::ToString(kitty.count)));
        const Ref<TwoDeckTableView> view = get_View108();
        LevelLog::Info(System::String::Concat(PlayText(texts::kKittyViewInfo), System::ToString(visible && view->topView)));
        kittyPanel->get_gameObject()->SetActive(visible);
        for (int32_t i = 0; i < kittySlots->get_Length(); ++i)
        {
            const Card card = visible && i < kitty.count ? kitty.cards->at(i) : Card{};
            TwoDeckTableView::SetCardFace(FaceText(card), kittySlots->at(i), type != kPlay);
        }
    }
}
