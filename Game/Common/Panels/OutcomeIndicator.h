#pragma once
// [SECTION] OutcomeIndicator: the table-centre indicator of the tile variants' bookkeeping.
//   - PlayEffect(i, s): restarts effect object i and switches it off after s seconds (2.5 s
//     for effects 2 to 4); one timer at a time: a new effect stops the previous timer, whose
//     object then stays as it is.
//   - ShowOutcome(k): effect 5 for 1 s; outcomes 0 and 6 show their own picture alone, any
//     other shows the frame picture with picture k beside it (1: the frame alone). All but
//     1 pop the main picture in (scale 50 x the pop time, at double speed, for 0.3 s) and
//     switch effects 0 and 1 off.
//   - ShowChoice(c): effect 6 restarted; 1 and 0 show the yes or no picture with its sound.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Sprite;
    class SpriteRenderer;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class OutcomeIndicator : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(OutcomeIndicator, "", "OutcomeIndicator", MorvaEngine::ManagedBehaviour)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kOutcomeEffect = 5;
        static constexpr int32_t kChoiceEffect = 6;
        static constexpr int32_t kFrameSprite = 7;
        static constexpr int32_t kFrameOnlyOutcome = 1;
        static constexpr int32_t kPlainOutcomeA = 0;
        static constexpr int32_t kPlainOutcomeB = 6;
        static constexpr int32_t kChoiceYes = 1;
        static constexpr int32_t kChoiceNo = 0;
        static constexpr float kOutcomeEffectSeconds = 1.0f;
        static constexpr float kLongEffectSeconds = 2.5f;  // effects 2, 3 and 4
        static constexpr float kPopSpeed = 2.0f;
        static constexpr float kPopScale = 50.0f;
        static constexpr float kPopEnd = 0.3f;
        static constexpr int32_t kSoundChannel = 1;
        static constexpr const char* kYesSound = "choice_yes";
        static constexpr const char* kNoSound = "choice_no";

        OutcomeIndicator() {}
        void PlayEffect(int32_t index, float seconds);
        void ShowOutcome(int32_t outcome);
        void ShowChoice(int32_t choice);
        void Update();
        Routine EffectTimer(int32_t index, float seconds);
        // How long effect index stays on when asked for seconds.
        static float EffectSeconds(int32_t index, float seconds);

        Ref<Array<Ref<MorvaEngine::GameObject>>> effects;
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
        Ref<MorvaEngine::SpriteRenderer> mainRenderer;
        Ref<MorvaEngine::SpriteRenderer> subRenderer;
        Ref<MorvaEngine::GameObject> subObject;
        Ref<MorvaEngine::GameObject> frameObject;
        Ref<MorvaEngine::UI::Image> choiceImage;
        Ref<MorvaEngine::Sprite> choiceSpriteYes;
        Ref<MorvaEngine::Sprite> choiceSpriteNo;
        Routine effectRoutine;  // the running timer, stopped through its enumerator
        bool popping;
        float popTime;
    };
}
