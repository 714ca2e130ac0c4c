/*
 * Runs the plug-ins of the table's UI hub: the settings panel, the quick bar, and the seat
 * effects, banners, particles and score labels. Clicks and toggles arrive as UI items, are matched
 * by name to an action number, and then act on the table, its settings or GameSound; the boolean
 * result tells whether the item was recognised. Effects start with a call and end by polling:
 * Update checks the animator's progress and switches the object off. The two seat effect classes
 * share one pair of templates for this. Voice lines go from TableEffects through the table to its
 * controller.
 */
#include "Game/Games/Common/Mahjong/TablePlugins.h"

#include <iterator>

#include "Game/Common/GameSound.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ValueMarker.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/UI/NameDispatch.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using namespace table_texts;
    using MorvaEngine::Object;
    using System::String;

    namespace table_plugins
    {
        Ref<String> PluginText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // Gives null for a missing array or an index past its end, so callers test the result
        // instead of the array. A negative index is not filtered; callers pass the ToggleIndex
        // values 0 to 2.
        Ref<MorvaEngine::UI::Toggle> ToggleAt(Ref<Array<Ref<MorvaEngine::UI::Toggle>>> toggles, int32_t index)
        {
            if (toggles.Get() == nullptr || index >= toggles->get_Length())
                return nullptr;
            return toggles->at(index);
        }

        void SetPluginToggle(Ref<Array<Ref<MorvaEngine::UI::Toggle>>> toggles, int32_t index, bool on)
        {
            Ref<MorvaEngine::UI::Toggle> toggle = ToggleAt(toggles, index);
            if (Object::op_Implicit(toggle))
                toggle->set_isOn(on);
        }

        // Sprite number kind on every image, the animation shown.
        template<class Effect>
        void PlayEffect(Effect& effect, int32_t kind)
        {
            // Stays null when kind has no sprite, and that null is still written to the images, so
            // an old picture does not remain. With four sprites, kinds -1 and 4 both clear the
            // images.
            Ref<MorvaEngine::Sprite> sprite;
            if (effect.sprites.Get() != nullptr && kind >= 0 && kind < effect.sprites->get_Length())
                sprite = effect.sprites->at(kind);
            if (effect.images.Get() != nullptr)
                for (int32_t i = 0; i < effect.images->get_Count(); ++i)
                    if (Object::op_Implicit(effect.images->get_Item(i)))
                        effect.images->get_Item(i)->set_sprite(sprite);
            // The sprites are set before the object is switched on, so the animation does not
            // start with the picture of the previous kind.
            if (Object::op_Implicit(effect.animator))
                effect.animator->get_gameObject()->SetActive(true);
            // FinishWhenDone does nothing until this flag is set, so an animator object activated
            // by other means is not switched off by it.
            effect.playing = true;
        }

        // Called from Update in both effect classes. Effect needs members named animator and
        // playing, and PlayEffect also needs sprites and images; renaming one in either class
        // breaks the shared templates.
        template<class Effect>
        void FinishWhenDone(Effect& effect)
        {
            if (!effect.playing || !Object::op_Implicit(effect.animator))
                return;
            // Normalised time counts passes of the current state on layer 0: 0.5 is halfway, 1.0
            // is one full pass. Comparing with >= matters because a frame may jump from 0.98 to
            // 1.03.
            if (effect.animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() >= 1.0f)
            {
                effect.animator->get_gameObject()->SetActive(false);
                effect.playing = false;
            }
        }

        // Polled for both banners from TableEffects::Update; a banner that is missing or already
        // off costs no animator query.
        void HideBannerAtEnd(Ref<MorvaEngine::Animator> banner, int32_t state)
        {
            if (!Object::op_Implicit(banner) || !banner->get_gameObject()->get_activeSelf())
                return;
            MorvaEngine::AnimatorStateInfo info = banner->GetCurrentAnimatorStateInfo(0);
            // Both tests are needed. An earlier state that has reached 1.2 must not close the
            // banner, and the end state at 0.4 is still playing; the end state at 1.0 closes it.
            if (info.get_fullPathHash() == state && info.get_normalizedTime() >= 1.0f)
                banner->get_gameObject()->SetActive(false);
        }

        // The second row's voice lines by kind: category, name.
        struct AltVoice
        {
            int32_t category;
            const char* name;
        };
        // The row index is the kind, so the order matters. PlaySeatEffectAlt takes its limit from
        // the size of this table, so a fifth row would make kind 4 speak without another change.
        constexpr AltVoice kAltVoices[] = {
            { 1, kAltVoiceNames[0] },
            { 1, kAltVoiceNames[1] },
            { 2, kAltVoiceNames[2] },
            { 9, kAltVoiceNames[3] },
        };

        // One table per name list, shared by all instances of the panels and handed to
        // ItemActionOf together with its list.
        Ref<NameActionTable> s_SettingsValueTable, s_SettingsClickTable, s_SoundItemTable, s_QuickBarTable;
    }

    using namespace table_plugins;

    // [SECTION] TableSettingsPanel

    void TableSettingsPanel::Show()
    {
        // The toggles are filled from the settings before the panel appears. Without a table
        // Refresh leaves them as they were, and the panel is shown all the same.
        Refresh();
        get_gameObject()->SetActive(true);
    }

    void TableSettingsPanel::Refresh()
    {
        Ref<MahjongTable> table = get_Table();
        if (table.Get() == nullptr)
            return;
        Ref<TableSettings> settings = table->GetSettings();
        // The toggle order differs from the order of the settings' names, so the ToggleIndex names
        // are used: firstSwitch goes to element 1 and secondSwitch to element 0.
        SetPluginToggle(toggles, kToggleFirst, settings->firstSwitch);
        SetPluginToggle(toggles, kToggleThird, settings->thirdSwitch);
        SetPluginToggle(toggles, kToggleSecond, settings->secondSwitch);
    }

    void TableSettingsPanel::Hide()
    {
        // A panel that is already off must not reload the settings, or a stray Hide would discard
        // changes made elsewhere since the last save.
        if (!get_gameObject()->get_activeSelf())
            return;
        get_gameObject()->SetActive(false);
        Ref<MahjongTable> table = get_Table();
        // Switches write straight into the table's settings, so leaving without confirming needs
        // this reload to drop them.
        if (table.Get() != nullptr)
            table->LoadSettings();
    }

    bool TableSettingsPanel::OnItemToggled(Ref<UiItem> item, bool on)
    {
        // The result is read as a ValueAction, so the name list and the enum have to stay in step.
        // A negative result means the item is not one of this panel's switches.
        int32_t action = ItemActionOf(item, s_SettingsValueTable, kSettingsValueNames, static_cast<int32_t>(std::size(kSettingsValueNames)));
        if (action < 0)
            return false;
        Ref<MahjongTable> table = get_Table();
        // The item was recognised, so it is reported as handled even though there is no table to
        // change.
        if (table.Get() == nullptr)
            return true;
        Ref<TableSettings> settings = table->GetSettings();
        switch (action)
        {
            case kSwitchA:
                settings->secondSwitch = on;
                break;
            case kSwitchB:
            {
                settings->firstSwitch = on;
                Ref<TableUiHub> owner = get_Hub();
                // Numbers already on display would otherwise stay after the switch goes off.
                // Switching it on draws nothing here.
                if (!on && owner.Get() != nullptr && Object::op_Implicit(owner->seatNumbers))
                    owner->seatNumbers->ShowAt(NumberRow::kHideAll, NumberRow::kHideAll);
                break;
            }
            case kSwitchC:
                settings->thirdSwitch = on;
                break;
        }
        return true;
    }

    // Each recognised click returns true, and an unknown item falls to the default and returns
    // false. As with the switches, the name list has to keep the order of ClickAction.
    bool TableSettingsPanel::OnItemClick(Ref<UiItem> item)
    {
        int32_t action = ItemActionOf(item, s_SettingsClickTable, kSettingsClickNames, static_cast<int32_t>(std::size(kSettingsClickNames)));
        switch (action)
        {
            case kClose:
                // Goes through the virtual hook, so a derived panel can change what closing does;
                // the first part of the item's name is passed along.
                OnCloseItem(item->get_NameParts()->at(0));
                return true;
            case kConfirm:
                // Saving comes first, and the panel is then switched off directly. Going through
                // Hide would add a reload of the settings that were just saved.
                if (get_Table().Get() != nullptr)
                    get_Table()->SaveSettings();
                get_gameObject()->SetActive(false);
                return true;
            case kMusic:
            {
                Ref<GameSound> sound = GameSound::get_Instance();
                sound->SetMusicMuted(!sound->get_MusicMuted());
                return true;
            }
            case kEffects:
            {
                Ref<GameSound> sound = GameSound::get_Instance();
                sound->SetEffectsMuted(!sound->get_EffectsMuted());
                return true;
            }
            case kSwitchCButton:
            {
                Ref<MorvaEngine::UI::Toggle> toggle = ToggleAt(toggles, kToggleThird);
                // Flips just the toggle widget. The setting itself is written by the kSwitchC case
                // of OnItemToggled, not here.
                if (Object::op_Implicit(toggle))
                    toggle->set_isOn(!toggle->get_isOn());
                return true;
            }
            default:
                return false;
        }
    }

    void TableSettingsPanel::OnCloseItem(StringRef name)
    {
        (void)name;
        Hide();
    }

    // Returns false for an item that is neither the music nor the effects item and leaves its look
    // alone, so the caller can try another binder.
    bool TableSettingsPanel::BindSoundItem(Ref<UiItem> item)
    {
        int32_t which = ItemActionOf(item, s_SoundItemTable, kSoundItemNames, static_cast<int32_t>(std::size(kSoundItemNames)));
        if (which < 0)
            return false;
        Ref<GameSound> sound = GameSound::get_Instance();
        // Any match other than kMusicItem is taken as the effects item, so a third name in the
        // list would need its own branch here.
        bool muted = which == kMusicItem ? sound->get_MusicMuted() : sound->get_EffectsMuted();
        GameUi::SetItemVisual(item, PluginText(muted ? kSoundOffSprite : kSoundOnSprite), nullptr, false, nullptr, kVisualMode);
        return true;
    }

    // [SECTION] TableQuickBar

    bool TableQuickBar::OnItemClick(Ref<UiItem> item)
    {
        int32_t action = ItemActionOf(item, s_QuickBarTable, kQuickBarNames, static_cast<int32_t>(std::size(kQuickBarNames)));
        if (action < 0)
            return false;
        Ref<MahjongTable> table = get_Table();
        // The click still counts as handled without a table, so it is not offered on as an unknown
        // item.
        if (table.Get() == nullptr)
            return true;
        switch (action)
        {
            case kActionA:
            {
                Ref<Array<int32_t>> values = Array<int32_t>::New(3);
                values->at(0) = MahjongTable::kEventQuickBar;
                // The seat is the table's view seat passed through SeatUtil::ScaleForMode, not the
                // raw index.
                values->at(1) = SeatUtil::ScaleForMode(table->viewSeat);
                values->at(2) = 0;
                table->SendAction(values);
                break;
            }
            case kActionB:
                table->OnQuickAction();
                break;
            case kActionC:
                table->OnReset();
                break;
        }
        return true;
    }

    // Acts on quickRoot and not on the bar's own object, so the plug-in itself stays as it is
    // while its buttons are hidden.
    void TableQuickBar::SetVisible(bool visible)
    {
        if (Object::op_Implicit(quickRoot))
            quickRoot->SetActive(visible);
    }

    // [SECTION] SeatEffect, SeatEffectAlt, ParticleAnchor

    void SeatEffect::Play(int32_t kind) { PlayEffect(*this, kind); }
    void SeatEffect::Update() { FinishWhenDone(*this); }
    void SeatEffectAlt::Play(int32_t kind) { PlayEffect(*this, kind); }
    void SeatEffectAlt::Update() { FinishWhenDone(*this); }

    void ParticleAnchor::PlayAt(float x, float y, float z)
    {
        // Moved before playing, so the particles start at the new place and not where the last
        // effect was.
        get_transform()->set_position(MorvaEngine::Vector3(x, y, z));
        if (Object::op_Implicit(effect))
            effect->Play(true);
    }

    // [SECTION] TableEffects

    TableEffects::TableEffects()
    {
        // The state names are hashed once here, so the check in Update compares two integers each
        // frame instead of text.
        bannerAState = MorvaEngine::Animator::StringToHash(PluginText(kBannerAState));
        bannerBState = MorvaEngine::Animator::StringToHash(PluginText(kBannerBState));
    }

    void TableEffects::ShowNotice(StringRef text) { NoticeService::get_Instance()->Show(text); }

    // Silent when there is no table or the table has no controller yet, so effects can be played
    // without either.
    void TableEffects::PlayVoice(int32_t category, int32_t slot, StringRef name)
    {
        Ref<MahjongTable> table = get_Table();
        Ref<TableController> controller = table.Get() != nullptr ? table->GetController() : Ref<TableController>();
        if (Object::op_Implicit(controller))
            controller->PlayVoice(category, slot, name);
    }

    // The voice does not depend on the picture: a valid slot with an empty entry still speaks. A
    // slot outside the list gives neither. Slot 1 with kind 2 plays effect 2 and asks for category
    // 1, slot 1, name "2".
    void TableEffects::PlaySeatEffect(int32_t slot, int32_t kind)
    {
        if (seatEffects.Get() == nullptr || slot < 0 || slot >= seatEffects->get_Count())
            return;
        Ref<SeatEffect> effect = seatEffects->get_Item(slot);
        if (Object::op_Implicit(effect))
            effect->Play(kind);
        if (kind >= 0 && kind < kVoiceKinds)
            PlayVoice(kSeatVoiceCategory, slot, System::ToString(kind));
    }

    // Follows the same rules as the first row, but the category and name come from kAltVoices:
    // kind 2 speaks in category 2 and kind 3 in category 9, while kind 4 can show a picture but
    // has no voice.
    void TableEffects::PlaySeatEffectAlt(int32_t slot, int32_t kind)
    {
        if (seatEffectsAlt.Get() == nullptr || slot < 0 || slot >= seatEffectsAlt->get_Length())
            return;
        Ref<SeatEffectAlt> effect = seatEffectsAlt->at(slot);
        if (Object::op_Implicit(effect))
            effect->Play(kind);
        if (kind >= 0 && kind < static_cast<int32_t>(std::size(kAltVoices)))
            PlayVoice(kAltVoices[kind].category, slot, PluginText(kAltVoices[kind].name));
    }

    // Only switches the banner on; Update takes it off again once its end state has played
    // through.
    void TableEffects::ShowBannerA()
    {
        if (Object::op_Implicit(bannerA))
            bannerA->get_gameObject()->SetActive(true);
    }

    void TableEffects::ShowBannerB()
    {
        if (Object::op_Implicit(bannerB))
            bannerB->get_gameObject()->SetActive(true);
    }

    void TableEffects::SetMarker(int32_t value)
    {
        if (Object::op_Implicit(marker))
            marker->SetValue(value);
    }

    void TableEffects::PlayParticles(Ref<Array<int32_t>> counts)
    {
        if (counts.Get() == nullptr || particles.Get() == nullptr)
            return;
        // Only the sign of a count matters, not its size: {2, 0, 1} plays systems 0 and 2 once
        // each. The shorter array sets the limit, so surplus counts or systems are ignored.
        for (int32_t i = 0; i < counts->get_Length() && i < particles->get_Length(); ++i)
            if (counts->at(i) > 0 && Object::op_Implicit(particles->at(i)))
                particles->at(i)->Play(true);
    }

    void TableEffects::SetOverlay(bool on)
    {
        if (Object::op_Implicit(overlay))
            overlay->SetActive(on);
    }

    // Unlike the seat effects, the label calls do not check their slot: it has to lie inside
    // scoreLabels, and the entry must be set.
    void TableEffects::ShowScoreLabel(int32_t slot, int32_t imageA, int32_t imageB, int32_t amount)
    {
        scoreLabels->at(slot)->Show(imageA, imageB, amount);
    }

    void TableEffects::HideScoreLabel(int32_t slot) { scoreLabels->at(slot)->Hide(); }

    void SeatScoreLabel::Show(int32_t imageA, int32_t imageB, int32_t amount)
    {
        get_gameObject()->SetActive(true);
        // Both indexes pick from the same sprites array and must lie inside it; images needs its
        // two elements.
        images->at(0)->set_sprite(sprites->at(imageA));
        images->at(1)->set_sprite(sprites->at(imageB));
        // Both numbers are set on every call, so a reused label does not keep the other sign's
        // value. An amount of 1500 shows 1500 here and hides the negative number; -300 hides this
        // one and shows 300 there; 0 counts as positive.
        number->Show(amount >= 0 ? amount : SpriteNumber::kHidden);
        negativeNumber->Show(amount < 0 ? -amount : SpriteNumber::kHidden);
    }

    void SeatScoreLabel::Hide() { get_gameObject()->SetActive(false); }

    void TableEffects::Update()
    {
        HideBannerAtEnd(bannerA, bannerAState);
        HideBannerAtEnd(bannerB, bannerBState);
    }
}

QUORAX_REGISTER(game::TableSettingsPanel, game::kGameImage)
{
    QUORAX_FIELD(toggles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(OnItemToggled);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnCloseItem);
    QUORAX_METHOD(BindSoundItem);
}

QUORAX_REGISTER(game::TableQuickBar, game::kGameImage)
{
    QUORAX_FIELD(quickRoot);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(SetVisible);
}

QUORAX_REGISTER(game::SeatEffect, game::kGameImage)
{
    QUORAX_FIELD(animator);
    QUORAX_FIELD(playing);
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(images);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Play);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::SeatEffectAlt, game::kGameImage)
{
    QUORAX_FIELD(animator);
    QUORAX_FIELD(playing);
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(images);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Play);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::SeatScoreLabel, game::kGameImage)
{
    QUORAX_FIELD(images);
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(number);
    QUORAX_FIELD(negativeNumber);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
}

QUORAX_REGISTER(game::TableEffects, game::kGameImage)
{
    QUORAX_FIELD(seatEffects);
    QUORAX_FIELD(seatEffectsAlt);
    QUORAX_FIELD(bannerA);
    QUORAX_FIELD(bannerAState);
    QUORAX_FIELD(bannerB);
    QUORAX_FIELD(bannerBState);
    QUORAX_FIELD(marker);
    QUORAX_FIELD(particles);
    QUORAX_FIELD(overlay);
    QUORAX_FIELD(scoreLabels);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowNotice);
    QUORAX_METHOD(PlaySeatEffect);
    QUORAX_METHOD(PlaySeatEffectAlt);
    QUORAX_METHOD(ShowBannerA);
    QUORAX_METHOD(ShowBannerB);
    QUORAX_METHOD(SetMarker);
    QUORAX_METHOD(PlayParticles);
    QUORAX_METHOD(SetOverlay);
    QUORAX_METHOD(Update);
}

QUORAX_REGISTER(game::ParticleAnchor, game::kGameImage)
{
    QUORAX_FIELD(effect);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PlayAt);
}
