/*
 * Runs the effect objects and pictures that announce an outcome or a choice. PlayEffect starts a
 * coroutine that later switches its effect off, and ShowOutcome goes through it before choosing
 * pictures. ShowOutcome then raises popping, which hands the growth of the main picture to Update,
 * frame by frame. ShowChoice bypasses the timer, so nothing here switches its effect off on a
 * schedule.
 */
#include "Game/Common/Panels/OutcomeIndicator.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameSound.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    void OutcomeIndicator::PlayEffect(int32_t index, float seconds)
    {
        // Without this stop, an effect replayed while still on would be cut short by its older
        // timer: started for 1 s at 0 s and again at 0.6 s, it would go off at 1.0 s instead of
        // 1.6 s.
        if (effectRoutine)
            StopCoroutine(effectRoutine);
        Ref<MorvaEngine::GameObject> effect = effects->at(index);
        // Switching off first makes the activation a real change even when the effect is already
        // showing, so it starts over.
        effect->SetActive(false);
        effect->SetActive(true);
        effectRoutine = EffectTimer(index, EffectSeconds(index, seconds));
        StartCoroutine(effectRoutine);
    }

    // Effect 3 asked for 1 s stays on for 2.5 s; effect 5 asked for 1 s gets 1 s.
    float OutcomeIndicator::EffectSeconds(int32_t index, float seconds) { return index >= 2 && index <= 4 ? kLongEffectSeconds : seconds; }

    OutcomeIndicator::Routine OutcomeIndicator::EffectTimer(int32_t index, float seconds)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        effects->at(index)->SetActive(false);
    }

    void OutcomeIndicator::ShowOutcome(int32_t outcome)
    {
        PlayEffect(kOutcomeEffect, kOutcomeEffectSeconds);
        if (outcome != kPlainOutcomeA && outcome != kPlainOutcomeB)
        {
            frameObject->SetActive(true);
            mainRenderer->set_sprite(sprites->at(kFrameSprite));
            if (outcome == kFrameOnlyOutcome)
                return;
            subObject->SetActive(true);
            subRenderer->set_sprite(sprites->at(outcome));
        }
        else
        {
            frameObject->SetActive(false);
            mainRenderer->set_sprite(sprites->at(outcome));
            subObject->SetActive(false);
        }
        popTime = 0.0f;
        popping = true;
        effects->at(0)->SetActive(false);
        effects->at(1)->SetActive(false);
    }

    void OutcomeIndicator::ShowChoice(int32_t choice)
    {
        effects->at(kChoiceEffect)->SetActive(false);
        effects->at(kChoiceEffect)->SetActive(true);
        // Any other choice still restarts the effect but leaves the previous picture in place and
        // plays no sound.
        if (choice != kChoiceYes && choice != kChoiceNo)
            return;
        choiceImage->set_sprite(choice == kChoiceYes ? choiceSpriteYes : choiceSpriteNo);
        GameSound::get_Instance()->Play(Text(choice == kChoiceYes ? kYesSound : kNoSound), kSoundChannel, 1.0f);
    }

    void OutcomeIndicator::Update()
    {
        if (!popping)
            return;
        // Pop time runs at twice the game time, so 0.3 is passed after about 0.15 s. The scale is
        // set before the end check and is not clamped: the last frame leaves it a little above 15,
        // or more after a long frame, and it stays there.
        popTime += kPopSpeed * MorvaEngine::Time::get_deltaTime();
        const float s = popTime * kPopScale;
        mainRenderer->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
        if (popTime > kPopEnd)
            popping = false;
    }
}

QUORAX_REGISTER(game::OutcomeIndicator, game::kGameImage)
{
    QUORAX_FIELD(effects);
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(mainRenderer);
    QUORAX_FIELD(subRenderer);
    QUORAX_FIELD(subObject);
    QUORAX_FIELD(frameObject);
    QUORAX_FIELD(choiceImage);
    QUORAX_FIELD(choiceSpriteYes);
    QUORAX_FIELD(choiceSpriteNo);
    QUORAX_FIELD(effectRoutine, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(popping, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(popTime, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PlayEffect);
    QUORAX_METHOD(ShowOutcome);
    QUORAX_METHOD(ShowChoice);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(EffectTimer);
    QUORAX_METHOD(EffectSeconds);
}
