// CardGame3View's panel tweens, panels, lists, 3D buttons and small entry points (CardGame3View.h).
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListComponent.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Common/GameSound.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using cardgame3::CardGame3Rules;
    using MorvaEngine::Vector3;
    namespace texts = cardgame3::texts;

    namespace card_game3_panels
    {
        constexpr int32_t kTweenEase = 17, kTweenLoop = 0;
        // kZoomTime serves twice in ZoomBack, as its duration and as its delay.
        constexpr float kShowTime = 0.3f, kSettleTime = 0.03f, kZoomTime = 1.5f, kDelay = 0.01f;
        constexpr const char* kZoomBackDone = "ZoomBackDone";
        constexpr const char* kAutoPlayOutDone = "AutoPlayOutDone";
        constexpr float kAutoPlayHiddenY = 35.0f, kAutoPlayNear = 2.0f;

        // The check goes through the engine object's own conversion to bool, not through a null
        // test of the Ref. Arrays and lists are no engine objects, so they are tested with Get()
        // instead.
        bool PanelLive(Ref<MorvaEngine::Object> object) { return MorvaEngine::Object::op_Implicit(object); }

        // The tween functions below differ just in target and in these values. Launch turns them
        // into the table that the tween code reads.
        struct TweenSpec
        {
            // Must be the Tween constant itself, because Launch compares the pointer and not the
            // characters. An equal string from elsewhere would be taken for a move.
            const char* key;  // scale or position
            float time, delay;
            // When true, an inactive object is switched on before the tween starts. The settle
            // steps pass false, so an object that was hidden in the meantime stays hidden.
            bool activates;
            // The name travels as text, so the compiler does not check it. Renaming such a method
            // means changing the string here as well.
            const char* completion;  // a method of the view, or none
        };

        // One member of the tween family.
        void Launch(CardGame3View& view, Ref<MorvaEngine::GameObject> object, Vector3 to, const TweenSpec& spec)
        {
            // With no live object neither the tween nor its completion is set up, so a chain such
            // as PopIn to PopSettle ends here without an error.
            if (!PanelLive(object))
                return;
            if (spec.activates && !object->get_activeSelf())
                object->SetActive(true);
            Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
            table->set_Item(game::Text(spec.key), quorax::Box(to));
            table->set_Item(game::Text(Tween::kTime), quorax::Box(spec.time));
            table->set_Item(game::Text(Tween::kDelay), quorax::Box(spec.delay));
            // The casts make the boxes carry the tween's enum types instead of plain integers.
            table->set_Item(game::Text(Tween::kEase), quorax::Box((Tween::EaseKind)kTweenEase));
            table->set_Item(game::Text(Tween::kLoop), quorax::Box((Tween::LoopKind)kTweenLoop));
            // These three entries belong together: the method's name, the tweened object as its
            // argument, and the view's game object as the receiver. That is why completion methods
            // take one object and must belong to the view.
            if (spec.completion != nullptr)
            {
                table->set_Item(game::Text(Tween::kComplete), game::Text(spec.completion));
                table->set_Item(game::Text(Tween::kCompleteArgument), object);
                table->set_Item(game::Text(Tween::kCompleteTarget), view.get_gameObject());
            }
            if (spec.key == Tween::kScale)
                Tween::ScaleTo(object, table);
            else
                Tween::MoveTo(object, table);
        }

        void PlaceAt(Ref<MorvaEngine::GameObject> object, Vector3 position)
        {
            if (PanelLive(object))
                object->get_transform()->set_position(position);
        }

        void PlaceAt(Ref<MorvaEngine::Transform> transform, Vector3 position)
        {
            if (PanelLive(transform))
                transform->set_position(position);
        }

        // Despite the name it sets either state. ShowObject passes true and the Hide methods pass
        // false.
        void HideIfLive(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (PanelLive(object))
                object->SetActive(visible);
        }

        // World position first, then local position, with the separator between them.
        Ref<System::String> PositionText(Ref<MorvaEngine::Transform> transform)
        {
            return System::String::Concat(transform->get_position().ToString(), game::Text(texts::kPositionSeparator),
                                          transform->get_localPosition().ToString());
        }
    }

    using namespace card_game3_panels;

    // [SECTION] The tween family
    void CardGame3View::ZoomOut(ObjectRef o) { Launch(*this, o, Vector3(3.0f, 3.0f, 3.0f), { Tween::kScale, kZoomTime, kDelay, true, "HideObject" }); }
    // The delay equals the duration, so the shrink starts 1.5 after the call and ends at about
    // 3.0. It does not activate the object.
    void CardGame3View::ZoomBack(ObjectRef o) { Launch(*this, o, Vector3(1.0f, 1.0f, 1.0f), { Tween::kScale, kZoomTime, kZoomTime, false, kZoomBackDone }); }
    // Grows past the usual size to 1.3, then PopSettle brings the object to popScaleTarget. That
    // field has to be set before the tween completes, which OpenPanel does.
    void CardGame3View::PopIn(ObjectRef o) { Launch(*this, o, Vector3(1.3f, 1.3f, 1.0f), { Tween::kScale, kShowTime, kDelay, true, "PopSettle" }); }
    // popScaleTarget is read when this step starts, not when PopIn was called. The field is shared
    // by the whole view, so the last value written wins.
    void CardGame3View::PopSettle(ObjectRef o) { Launch(*this, o, popScaleTarget, { Tween::kScale, kSettleTime, kDelay, false, nullptr }); }
    // The object ends inactive and still at scale 0.1. A later PopIn switches it on again and
    // grows it.
    void CardGame3View::PopOut(ObjectRef o) { Launch(*this, o, Vector3(0.1f, 0.1f, 0.1f), { Tween::kScale, kShowTime, kDelay, true, "HideObjectB" }); }
    // The caller must fill both slideInTo and slideSettleTo first. This call copies the former,
    // and SlideSettle reads the latter once the slide is done.
    void CardGame3View::SlideIn(ObjectRef o) { Launch(*this, o, slideInTo, { Tween::kPosition, kShowTime, kDelay, true, "SlideSettle" }); }
    void CardGame3View::SlideSettle(ObjectRef o) { Launch(*this, o, slideSettleTo, { Tween::kPosition, kSettleTime, kDelay, false, nullptr }); }
    // The completion sets the object active, so after sliding out it stays switched on at
    // slideOutTo.
    void CardGame3View::SlideOut(ObjectRef o) { Launch(*this, o, slideOutTo, { Tween::kPosition, kShowTime, kDelay, true, "ShowObject" }); }
    // Stops at y -9.5, from where DropSettle moves the object the last 1.5 down to -11.0 in a
    // tenth of the time.
    void CardGame3View::DropIn(ObjectRef o) { Launch(*this, o, Vector3(-6.6f, -9.5f, 0.0f), { Tween::kPosition, kShowTime, kDelay, true, "DropSettle" }); }
    void CardGame3View::DropSettle(ObjectRef o) { Launch(*this, o, Vector3(-6.6f, -11.0f, 0.0f), { Tween::kPosition, kSettleTime, kDelay, false, nullptr }); }
    // Ends at y -37.8 and is then switched off by HideObjectC, so the object is not visible after
    // this tween.
    void CardGame3View::DropPanelIn(ObjectRef o) { Launch(*this, o, Vector3(-6.6f, -37.8f, 0.0f), { Tween::kPosition, kShowTime, kDelay, true, "HideObjectC" }); }
    void CardGame3View::AutoPlayIn(ObjectRef o) { Launch(*this, o, autoPlayShowTo, { Tween::kPosition, kShowTime, kDelay, true, "AutoPlaySettle" }); }
    void CardGame3View::AutoPlaySettle(ObjectRef o) { Launch(*this, o, autoPlaySettleTo, { Tween::kPosition, kSettleTime, kDelay, false, nullptr }); }
    void CardGame3View::AutoPlayOut(ObjectRef o) { Launch(*this, o, autoPlayHideTo, { Tween::kPosition, kShowTime, kDelay, true, kAutoPlayOutDone }); }
    void CardGame3View::QuickPlace(ObjectRef o) { QuickMove(o, 11.2f, -13.6f, 0.0f); }

    // The hide methods have the same body but are reached by different names: ZoomOut completes
    // with HideObject, PopOut with HideObjectB and DropPanelIn with HideObjectC. Removing one
    // breaks the tween that names it.
    void CardGame3View::HideObject(ObjectRef o) { HideIfLive(o, false); }
    void CardGame3View::HideObjectB(ObjectRef o) { HideIfLive(o, false); }
    void CardGame3View::HideObjectC(ObjectRef o) { HideIfLive(o, false); }
    void CardGame3View::ShowObject(ObjectRef o) { HideIfLive(o, true); }
    void CardGame3View::HideGameObject(ObjectRef o) { HideIfLive(o, false); }

    // [SECTION] Panels
    void CardGame3View::ShowPlayerListPanel()
    {
        // Starting from a fixed place makes the slide the same wherever the panel was left. It
        // runs from x 56.5 to 37.1, then back to rest at 39.0.
        PlaceAt(playerListPanel, Vector3(56.5f, 9.9f, 0.0f));
        slideInTo = Vector3(37.1f, 9.9f, 0.0f);
        slideSettleTo = Vector3(39.0f, 9.9f, 0.0f);
        SlideIn(playerListPanel);
    }

    void CardGame3View::HidePlayerListPanel()
    {
        // Starts from 37.1, the far point of the slide in, and not from the resting 39.0, so the
        // panel jumps 1.9 before it leaves.
        PlaceAt(playerListPanel, Vector3(37.1f, 9.9f, 0.0f));
        slideOutTo = Vector3(56.5f, 9.9f, 0.0f);
        SlideOut(playerListPanel);
    }

    void CardGame3View::FillPlayerList(Ref<Array<Ref<System::String>>> names)
    {
        // The panel is active while its list is filled and is switched off at the end, even if it
        // was showing before. SlideIn switches it on again.
        HideIfLive(playerListPanel, true);
        // A null array of names counts as empty, so the list is filled with zero items and the
        // loop never touches names.
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(names.Get() != nullptr ? names->get_Length() : 0);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            items->at(i) = names->at(i);
        if (PanelLive(playerList))
            ListViewUtil::Fill(playerList, items, nullptr, 0);
        HideIfLive(playerListPanel, false);
    }

    void CardGame3View::ShowAutoPlaySign()
    {
        PlaceAt(autoPlaySign, Vector3(0.0f, 27.0f, 0.0f));
        // The sign drops from y 27.0 to 17.8 and then settles up at 18.0. Both targets are view
        // fields, because AutoPlaySettle runs later from the tween's completion.
        autoPlayShowTo = Vector3(0.0f, 17.8f, 0.0f);
        autoPlaySettleTo = Vector3(0.0f, 18.0f, 0.0f);
        // The two marks are placed as a pair or not at all. An array with fewer than two entries
        // leaves them alone, while the sign still moves.
        if (autoPlayMarks.Get() != nullptr && autoPlayMarks->get_Length() >= 2)
        {
            PlaceAt(autoPlayMarks->at(0), Vector3(766.1f, 24.3f, 61.7f));
            PlaceAt(autoPlayMarks->at(1), Vector3(610.5f, 23.7f, 20.4f));
        }
        AutoPlayIn(autoPlaySign);
    }

    void CardGame3View::HideAutoPlaySign()
    {
        if (!PanelLive(autoPlaySign))
            return;
        const float y = autoPlaySign->get_transform()->get_position().y;
        // A sign whose world y lies from 33 to 37 counts as hidden already and is left there, so a
        // repeated call does not pull it back to 17.8 to slide out again.
        if (y >= kAutoPlayHiddenY - kAutoPlayNear && y <= kAutoPlayHiddenY + kAutoPlayNear)
            return;
        PlaceAt(autoPlaySign, Vector3(0.0f, 17.8f, 0.0f));
        autoPlayHideTo = Vector3(0.0f, 26.8f, 0.0f);
        if (autoPlayMarks.Get() != nullptr && autoPlayMarks->get_Length() >= 2)
        {
            // Compared with ShowAutoPlaySign just y changes, to 45.0. The marks jump there at once
            // while the sign slides.
            PlaceAt(autoPlayMarks->at(0), Vector3(766.1f, 45.0f, 61.7f));
            PlaceAt(autoPlayMarks->at(1), Vector3(610.5f, 45.0f, 20.4f));
        }
        AutoPlayOut(autoPlaySign);
    }

    void CardGame3View::OpenPanel(ObjectRef panel, Vector3 targetScale)
    {
        // Must come before PopIn, whose completion reads the field.
        popScaleTarget = targetScale;
        PopIn(panel);
    }

    void CardGame3View::PlaceMarker(bool first)
    {
        Ref<MorvaEngine::Transform> spot = first ? markerSpotA : markerSpotB;
        // Both ends must be live before anything is copied. Position and rotation follow the spot,
        // and the marker keeps its own scale.
        if (!PanelLive(markerObject) || !PanelLive(spot))
            return;
        markerObject->get_transform()->set_position(spot->get_position());
        markerObject->get_transform()->set_rotation(spot->get_rotation());
    }

    // [SECTION] Lists
    void CardGame3View::AddChatEntry(Ref<System::String> entry)
    {
        if (chatEntries.Get() == nullptr)
            chatEntries = New<System::Collections::Generic::List<Ref<System::String>>>();
        // The entry is stored even when there is no live list, so the next fill includes it.
        chatEntries->Add(entry);
        if (PanelLive(chatList))
        {
            // The list takes an array of plain objects, so the whole history is copied again for
            // each new entry.
            Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(chatEntries->get_Count());
            for (int32_t i = 0; i < items->get_Length(); ++i)
                items->at(i) = chatEntries->get_Item(i);
            ListViewUtil::Fill(chatList, items, nullptr, 0);
        }
        // Set after the fill, so the scroll value applies to the list with the new entry in it.
        if (PanelLive(chatScroll))
            chatScroll->set_value(0.0f);
    }

    void CardGame3View::AddCodedLine(Ref<System::String> text) { Announce(GameUtil::FormatCodedText(text)); }

    void CardGame3View::Announce(Ref<System::String> text)
    {
        if (!PanelLive(slidePanel))
            return;
        Ref<ListComponent> list = slidePanel->GetComponent<ListComponent>();
        if (!PanelLive(list))
            return;
        // The entry list is created on first use. Without a live panel or component the text is
        // dropped, not kept for later.
        if (list->entries.Get() == nullptr)
            list->entries = New<ListComponent::EntryList>();
        list->entries->Add(text);
    }

    void CardGame3View::HighlightTab(int32_t n)
    {
        // The null test sits in the loop condition, so a missing array simply means no passes.
        for (int32_t i = 0; tabButtons.Get() != nullptr && i < tabButtons->get_Length(); ++i)
        {
            if (!PanelLive(tabButtons->at(i)))
                continue;
            Ref<UiItem> item = tabButtons->at(i)->GetComponent<UiItem>();
            // n counts from 1 while the array counts from 0: n = 2 lights index 1 and gives the
            // others the off sprite. With n = 0 all tabs go off.
            if (PanelLive(item))
                GameUtil::SetItemVisual(item, game::Text(i == n - 1 ? texts::kTabOnSprite : texts::kTabOffSprite), nullptr, true, nullptr);
        }
    }

    // [SECTION] 3D buttons
    void CardGame3View::SelectChip(int32_t kind)
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->SelectChipKind(kind);
    }

    void CardGame3View::BetOnArea(int32_t area)
    {
        Ref<CardGame3Rules> rules = CardGame3Rules::get_Current();
        if (rules.Get() == nullptr)
            return;
        // Done before the checks, so the marker disappears even when the bet is then refused.
        rules->ShowViewMarker(false);
        // The banker test needs a banker: with none (0) and a player id of 0 no bet would go.
        if (rules->selectedChipKind == 0 || rules->State().phase != CardGame3Rules::kBettingPhase || rules->MyIndex() <= 0 ||
            rules->IAmBanker())
            return;
        // The refusals above are silent. This one comes last and tells the player, so the error
        // appears just for someone who could otherwise bet now.
        if (!rules->CanBetSelected())
        {
            rules->ShowBetError();
            return;
        }
        // The bet goes out first. The tab and the hint follow only for a bet that passed all the
        // checks.
        rules->SendBet(area);
        rules->SelectTabOnce(area);
        rules->ArmBetHint();
    }

    // [SECTION] Small entry points
    void CardGame3View::PlayEffectSound() { GameSound::get_Instance()->Play(game::Text(texts::kEffectSound), CardGame3Rules::kEffectChannel, 1.0f); }

    Ref<MorvaEngine::Object> CardGame3View::LoadAssetObject(Ref<System::String> name)
    {
        Ref<MorvaEngine::Object> asset = AssetLoader::Load(name, nullptr, CardGame3Rules::kSpriteKind, false);
        // A failed load gives nullptr. Anything loaded goes through a GameObject cast, so this is
        // meant for prefabs and not for sprites or sounds.
        return asset.Get() != nullptr ? Ref<MorvaEngine::Object>(Cast<MorvaEngine::GameObject>(asset)) : nullptr;
    }

    void CardGame3View::LogSidePanel()
    {
        // Writes the time, then the world and local position, at error level. Without a live panel
        // nothing is logged, since its transform is needed for the text.
        if (PanelLive(sidePanel))
            LevelLog::Error(System::String::Concat(game::Text(texts::kSidePanelLog), System::DateTime::get_Now().ToString(),
                                                   game::Text(texts::kPositionSeparator), PositionText(sidePanel->get_transform())));
    }

    void CardGame3View::LogDropPanel()
    {
        if (PanelLive(dropPanel))
            LevelLog::Error(System::String::Concat(game::Text(texts::kDropPanelLog), System::DateTime::get_Now().ToString(),
                                                   game::Text(texts::kPositionSeparator), PositionText(dropPanel->get_transform())));
    }
}
