// CardGame4Rules' waiting phase and view reset, the table hooks, the play and quick-chat
// voices and the card sprite and mesh helpers (CardGame4Rules.h).
//   - Voice names: kVoiceHead, the voice set, "/", the speaker's avatar kind, then the part
//     (few cards left, pass, one or two cards by count and rank, triples, bombs).
#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // Upper bounds of the play sizes that PlayPlaySound tells apart: up to 2, exactly 3, then
        // 4 to 6, and anything larger.
        constexpr int32_t kVoicesPairMax = 2, kVoicesTriple = 3, kVoicesBombMax = 6;

        // Accepts the characters 0 to 9 only, so "12" passes while "-1" and an empty text fail.
        bool VoicesAllDigits(const StringRef& text)
        {
            if (System::String::IsNullOrEmpty(text))
                return false;
            for (int32_t i = 0; i < text->get_Length(); ++i)
                if (text->get_Chars(i) < u'0' || text->get_Chars(i) > u'9')
                    return false;
            return true;
        }

        MorvaEngine::Color VoicesTint(bool bright)
        {
            const float c = bright ? 1.0f : CardGame4Rules::kGrey;
            return MorvaEngine::Color(c, c, c, 1.0f);
        }

        // The count badge: shown with the row's count on the last card of a row of several.
        void VoicesBadge(const Ref<MorvaEngine::SpriteRenderer>& badge, int32_t index, int32_t count)
        {
            if (!Live(badge))
                return;
            const bool shown = count > 1 && index == count - 1;
            badge->set_enabled(shown);
            if (shown)
                CardGame4Rules::SetCountSprite(count, badge);
        }

        // Can come back without a usable sprite when the asset is not found, so both callers test
        // it with Live before they assign it.
        Ref<MorvaEngine::Sprite> VoicesCardSprite(const StringRef& name)
        {
            return As<MorvaEngine::Sprite>(AssetLoader::Load(System::String::Concat(T(texts::kFacePrefix), name), T(texts::kCardFolder), 3, true));
        }
    }

    // [SECTION] The waiting phase and the view reset
    void CardGame4Rules::EnterWaiting()
    {
        // Tries once more to find my seat. If that fails too it is only logged, and the waiting
        // phase is still entered.
        if (mySeatValue <= 0)
        {
            RefreshMySeat();
            if (mySeatValue <= 0)
                LevelLog::Error(T(texts::kNoSeat));
        }
        OnWaitingShown();
        ResetView();
    }

    // Puts the table back to its empty look: waiting object, the marks and rows of each seat, hand
    // cards, play controls, and then the view's own effects. Before viewReady is set it does
    // nothing, so callers cannot count on it to have changed any state.
    void CardGame4Rules::ResetView()
    {
        if (!viewReady)
            return;
        Ref<CardGame4View> v = get_View();
        // The effect is hidden only if the waiting object was really on, so repeated resets do not
        // hide it again.
        if (Live(waitingObject) && waitingObject->get_activeSelf())
        {
            Show(waitingObject, false);
            HideEffect(waitingObject, 0);
        }
        if (v.Get() != nullptr)
            v->SetIdle();
        for (int32_t j = 0; j < kSeats; ++j)
        {
            // Each row may be null or shorter than kSeats, so both are checked for every seat.
            for (const Objects& row : { cardsLeftLabels, cardsLeftAlerts, effectIcons, passMarks, readyMarks, rankBadges })
                if (row.Get() != nullptr && j < row->get_Length())
                    Show(row->at(j), false);
            if (seatFrames.Get() != nullptr && j < seatFrames->get_Length())
                Show(seatFrames->at(j), false);
            // Unlike the rows above, these two arrays are not length checked and must hold at
            // least kSeats entries.
            effectTimers->at(j) = -1;
            effectKinds->at(j) = kNoEffect;
            HideRow(j);
        }
        for (int32_t i = 0; handCards.Get() != nullptr && i < handCards->get_Length(); ++i)
            if (Live(handCards->at(i)))
                handCards->at(i)->get_gameObject()->SetActive(false);
        Show(playArea, false);
        Show(playButtons, false);
        RequestApi::get_Instance()->MarkPlayerAtSeat(-1);
        if (v.Get() != nullptr)
        {
            v->HideResultObjects();
            v->HideHandEffects();
            v->DisableSeatEffects();
            v->ShowSeatStateMarks();
            v->ResetTable();
            Show(v->statusObject, false);
        }
    }

    // [SECTION] Table hooks
    void CardGame4Rules::OnRoomEvent(int32_t code)
    {
        // Runs before any of the returns below, so the room options are read again even for events
        // that are otherwise ignored.
        ReadRoomOptions();
        if (settlementShown)
        {
            // With the settlement on screen, codes below kRoomEventSettled are dropped. Higher
            // ones may check the first seat's item, and only kRoomEventAlways goes on to the reset
            // below.
            if (code < kRoomEventSettled)
                return;
            if (state.phase > kPlaying)
                if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
                    v->CheckFirstSeatItem();
            if (code != kRoomEventAlways)
                return;
        }
        if (code < kRoomEventLow || !IsSeatedInRoom())
            return;
        ResetView();
        OnWaitingShown();
    }

    void CardGame4Rules::OnReady()
    {
        LevelLog::Info(T(texts::kReadyLog));
        TableRulesBase::RestartTable(kReadyCode);
        RefreshMySeat();
    }

    void CardGame4Rules::OnExitRequested()
    {
        // A negative id means my player is not known yet, and the play state lookup below needs
        // it.
        if (myPlayerId < 0)
            RefreshMySeat();
        GameBase::HandleExitCode(GameBase::GetPlayerNumber(myPlayerId, kPlayStateKind) == kLeavingPlayState ? kExitLeaving : kExitPlain);
    }

    void CardGame4Rules::OnExitWithVoice()
    {
        LevelLog::Warning(T(texts::kExitWithVoice));
        OnExitRequested();
        // Set before the name is built, so the greeting comes from the default voice set whatever
        // set was in use. Without a player record, avatar kind 0 is spoken.
        set_VoiceSet(T(texts::kDefaultVoiceSet));
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        PlayVoice(Join({ T(texts::kVoiceHead), get_VoiceSet(), T(texts::kVoiceSlash), Num(me.Get() != nullptr ? me->AvatarKind : 0),
                         T(texts::kGreetingEnding) }));
    }

    void CardGame4Rules::OnMyStateChanged()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // The flag goes up before ReplayQueued so that the replay already finds it set. The replay
        // itself runs for every state and for a missing player as well.
        if (me.Get() != nullptr && me->State == kPlayingState)
            pendingLayout = true;
        ReplayQueued();
    }

    void CardGame4Rules::SetActiveIfReady(ObjectRef object, bool active)
    {
        if (!Live(object) || !viewReady)
            return;
        object->SetActive(active);
    }

    // [SECTION] Voices
    StringRef CardGame4Rules::VoiceHead(int32_t avatarKind)
    {
        // Ends at the avatar kind without a slash. PlayPlaySound adds one for play voices but
        // joins the few-cards part straight on.
        return Join({ T(texts::kVoiceHead), get_VoiceSet(), T(texts::kVoiceSlash), Num(avatarKind) });
    }

    void CardGame4Rules::PlayQuickChat(StringRef text, int32_t mode)
    {
        // Only kQuickChatMode is handled here; other modes go to the base class unchanged.
        if (mode != kQuickChatMode)
        {
            TableRulesBase::OnTableText(text, mode);
            return;
        }
        if (text.Get() == nullptr)
            return;
        // The first part is the avatar kind and the second the phrase number; further parts are
        // ignored. Parts "3" and "12" give the head, the current voice set, a slash, 3, the phrase
        // part, 12 and the suffix.
        Ref<Array<StringRef>> parts = text->Split(texts::kCardSeparator);
        if (parts->get_Length() < 2)
            return;
        // Another player's text names the voice: only digits and a phrase number within range.
        int32_t m = -1;
        // The order matters: m is compared only after it has been parsed. Both 0 and
        // kMaxQuickPhrase are accepted. The first part enters the name as raw text, hence the
        // digit test, while the second is printed from the parsed number.
        if (!VoicesAllDigits(parts->at(0)) || !System::TryParse<int32_t>(parts->at(1), m) || m < 0 || m > kMaxQuickPhrase)
        {
            LevelLog::Warning(System::String::Concat(T(texts::kPhraseDropped), text));
            return;
        }
        PlayVoice(Join({ T(texts::kVoiceHead), get_VoiceSet(), T(texts::kVoiceSlash), parts->at(0), T(texts::kPhrasePart), Num(m),
                         T(texts::kVoiceSuffix) }));
    }

    // Speaks one voice for the last play: either the few-cards warning or the voice of the play
    // itself, never both.
    void CardGame4Rules::PlayPlaySound()
    {
        const CardGame4Play& play = state.play;
        const int32_t n = play.count, k = play.rank;
        if (k > kBigJoker)
            return;
        // Two numberings meet here: cardsLeft is indexed by the table seat and announced by the
        // view seat, each counted from 1 and so reduced by one.
        const int32_t p = SeatToView(play.seat);
        Ref<PlayerInfo> player = PlayerAtView(p);
        if (player.Get() == nullptr)
        {
            LevelLog::Error(System::String::Concat(T(texts::kMissingPlayer), Num(p)));
            return;
        }
        const int32_t left = state.cardsLeft->at(play.seat - 1);
        // Spoken once per view seat for as long as announced stays 1. A pass does not trigger it,
        // since n must be above 0, and neither does a hand that is already empty.
        if (left >= 1 && left <= kFewCardsMax && n > 0 && announced->at(p - 1) == 0)
        {
            announced->at(p - 1) = 1;
            PlayVoice(Join({ VoiceHead(player->AvatarKind), T(texts::kFewCardsPart), Num(left), T(texts::kVoiceSuffix) }));
            return;
        }
        // The play's size picks the ending. Two cards of rank 5 give count 2 and rank 5, unless 5
        // lies above kHighRank, where the rank alone is named. Three cards draw a random variant
        // in the default set and have one fixed ending in other sets. Four to six cards use
        // kBombEnding and seven or more kBigBombEnding.
        StringRef name = System::String::Concat(VoiceHead(player->AvatarKind), T(texts::kVoiceSlash));
        if (n == 0)
        {
            if (System::String::IsNullOrEmpty(play.cards))
                name = System::String::Concat(name, T(texts::kPassEnding));
        }
        else if (n <= kVoicesPairMax)
            name = k > kHighRank ? Join({ name, Num(k), T(texts::kVoiceSuffix) })
                                 : Join({ name, Num(n), T(texts::kGroupSeparator), Num(k), T(texts::kCardSuffix) });
        else if (n == kVoicesTriple)
            name = !System::String::op_Equality(get_VoiceSet(), T(texts::kDefaultVoiceSet))
                       ? System::String::Concat(name, T(texts::kTripleEnding))
                       : Join({ name, T(texts::kTriplePart), Num(DrawNumber(0, kTripleVariants - 1)), T(texts::kVoiceSuffix) });
        else
            name = System::String::Concat(name, T(n <= kVoicesBombMax ? texts::kBombEnding : texts::kBigBombEnding));
        PlayVoice(name);
    }

    // [SECTION] Card sprites and meshes
    void CardGame4Rules::ShowMeshCard(StringRef face, Ref<CardMesh> mesh, int32_t index, int32_t count, bool bright)
    {
        mesh->get_gameObject()->SetActive(true);
        // Faces count from 1 and mesh cards from 0, so face "7" shows index 6. A text that is not
        // a number falls back to 0 and gives -1.
        mesh->SetCard(GameUtil::ParseIntOr(face, 0) - 1);
        mesh->SetColor(false, VoicesTint(bright));
        VoicesBadge(mesh->GetComponentInChildren<MorvaEngine::SpriteRenderer>(true), index, count);
    }

    // Takes a card id, mapped by CardAtlasIndex, where ShowMeshCard takes a face number. Colour
    // and count badge are not touched, so a reused mesh keeps those of its last use.
    void CardGame4Rules::ShowMeshCardById(StringRef id, Ref<CardMesh> mesh)
    {
        mesh->get_gameObject()->SetActive(true);
        mesh->SetCard(CardAtlasIndex(GameUtil::ParseIntOr(id, 0)));
    }

    void CardGame4Rules::SetNamedSprite(StringRef name, ObjectRef sprite, int32_t index, int32_t count, bool bright)
    {
        sprite->SetActive(true);
        Ref<MorvaEngine::SpriteRenderer> renderer = sprite->GetComponent<MorvaEngine::SpriteRenderer>();
        if (Live(renderer))
        {
            // If the sprite cannot be loaded, the old picture stays but the tint below is still
            // applied.
            if (Ref<MorvaEngine::Sprite> loaded = VoicesCardSprite(name); Live(loaded))
                renderer->set_sprite(loaded);
            renderer->set_color(VoicesTint(bright));
        }
        Ref<MorvaEngine::Transform> t = sprite->get_transform();
        // The badge is expected as the second child, so objects with fewer than two children have
        // none.
        if (t->get_childCount() > 1)
            VoicesBadge(t->GetChild(1)->GetComponent<MorvaEngine::SpriteRenderer>(), index, count);
    }

    // Converts the id to a face number before loading, and leaves tint and badge as they are. The
    // object is activated even if no sprite is found.
    void CardGame4Rules::SetCardSprite(StringRef id, ObjectRef sprite)
    {
        sprite->SetActive(true);
        Ref<MorvaEngine::SpriteRenderer> renderer = sprite->GetComponent<MorvaEngine::SpriteRenderer>();
        Ref<MorvaEngine::Sprite> loaded = VoicesCardSprite(Num(FaceNumber(GameUtil::ParseIntOr(id, 0))));
        if (Live(renderer) && Live(loaded))
            renderer->set_sprite(loaded);
    }

    void CardGame4Rules::SetCardFace(ObjectRef card, int32_t id)
    {
        // Once the hand is laid out, calls are ignored and the card keeps its face.
        if (handLaidOut)
            return;
        SetObjectSprite(card, System::String::Concat(T(texts::kFacePrefix), Num(FaceNumber(id))), -1, true);
    }

    void CardGame4Rules::SetCountSprite(int32_t count, Ref<MorvaEngine::SpriteRenderer> renderer)
    {
        const StringRef name = Join({ GameUtil::get_Names()->at(3), Num(count), T(texts::kCountSuffix) });
        Ref<MorvaEngine::Texture2D> texture = As<MorvaEngine::Texture2D>(AssetLoader::Load(name, nullptr, 3, true));
        // Checked before the texture's size is read; when either is missing, the renderer keeps
        // its present sprite.
        if (!Live(texture) || !Live(renderer))
            return;
        const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
        // Each call creates a new sprite over the whole texture, with its pivot in the centre.
        renderer->set_sprite(MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f)));
    }

    void CardGame4Rules::SetCardTexture(StringRef value, ObjectRef renderer)
    {
        renderer->SetActive(true);
        const StringRef name = Join({ T(texts::kTexturePrefix), value, T(texts::kTextureSuffix) });
        Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(name, nullptr, 3, true));
        Ref<MorvaEngine::Renderer> r = renderer->GetComponent<MorvaEngine::Renderer>();
        if (Live(texture) && Live(r))
            r->get_material()->set_texture(texture);
    }

    // Integer arithmetic throughout. With a = 0, b = 10, c = 8 and d = 5 it gives 30 - 20 = 10.
    // The product is taken before halving, so d = 2 subtracts 5 and gives 25. The early return
    // matters for even counts: c = d = 8 would otherwise give 30 - 35 = -5 instead of a.
    int32_t CardGame4Rules::RowCentreX(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        if (c == d)
            return a;
        return a + b * ((c + 1) / 2 - 1) - b * (d - 1) / 2;
    }

    // With a = 10 and b = 5 this is 5 - 3 + 1 = 3. The two shortcuts agree with the last formula:
    // equal arguments cancel to 1, and for b = 1 or 2 the last two terms cancel, so a = 9 and b =
    // 2 give 5.
    int32_t CardGame4Rules::SlotOffset(int32_t a, int32_t b)
    {
        if (a == b)
            return 1;
        if (b == 1 || b == 2)
            return (a + 1) / 2;
        return (a + 1) / 2 - (b + 1) / 2 + 1;
    }

    StringRef CardGame4Rules::GetNoticeText(int32_t code)
    {
        // Both ends are valid codes, and kFirstNotice maps to entry 0. The text table must
        // therefore hold kLastNotice - kFirstNotice + 1 entries.
        if (code < kFirstNotice || code > kLastNotice)
            return System::String::Empty();
        return T(texts::kNoticeTexts[code - kFirstNotice]);
    }

    void CardGame4Rules::SetPooledMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer)
    {
        MaterialPool::get_Instance()->SetMaterial(index, renderer);
    }

    bool CardGame4Rules::IsMissing(Ref<MorvaEngine::Object> object) { return MaterialPool::get_Instance()->IsMissing(object); }
}
