/*
 * Counts a message box down, answers it without the user when time runs out or on request, and
 * keeps the listeners shared by all boxes. CountdownRoutine calls Step over and over; Step and
 * AutoAnswer both store the answer through SetAnswer before they click a button, so the click's
 * handler already finds it. args must be set by then, because SetAnswer reads it unchecked.
 */
#include "Game/Common/MessageBoxPanel.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    MessageBoxPanel::MessageBoxPanel() : countdown(-1), mode(0), startTime(0.0f), defaultToExtra(0), countdownStarted(false) {}

    Ref<System::Collections::IEnumerator> MessageBoxPanel::CountdownRoutine()
    {
        // The suspended routine holds this reference, which keeps the panel reachable between
        // steps.
        Ref<MessageBoxPanel> self(this);
        for (;;)
        {
            self->Step();
            co_yield New<MorvaEngine::WaitForSeconds>(kStepSeconds);
        }
    }

    void MessageBoxPanel::Step()
    {
        if (buttons.Get() == nullptr || buttons->get_Length() == 0 || !PanelRegistry::IsOnTop(buttons->at(0)))
            return;
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        if (!countdownStarted)
        {
            countdownStarted = true;
            // Time spent covered before the first step on top does not count; once started, the
            // clock runs on even while the box is covered.
            startTime = now;
        }
        if (countdown <= 0)
            return;
        const float elapsed = now - startTime;
        if (elapsed <= (float)countdown)
        {
            if (countdownLabel.Get() != nullptr)
            {
                // The cast cuts the fraction off: with a countdown of 15, an elapsed 0.1 s already
                // shows 14.
                int32_t left = (int32_t)((float)countdown - elapsed);
                countdownLabel->set_text(String::Concat(QUORAX_STR("("), System::ToString(left < 0 ? 0 : left), QUORAX_STR("s)")));
            }
            return;
        }
        SetAnswer();
        Ref<UiItem> button = mode == 1 ? buttons->at(0) : (defaultToExtra != 0 ? extraButton : buttons->at(1));
        button->OnChannel1(nullptr);
    }

    void MessageBoxPanel::SetAnswer()
    {
        // An existing array is kept and only its element 0 is overwritten, so further arguments
        // survive.
        if (args->arguments.Get() == nullptr || args->arguments->get_Length() == 0)
            args->arguments = Array<Ref<System::Object>>::New(1);
        args->arguments->at(0) = Ref<String>(QuoraxStringNew(kAnswerText));
    }

    void MessageBoxPanel::OnOpen()
    {
        // Arguments of another type come out of As as null, and the panel then keeps its contents.
        Ref<MessageBoxArgs> opened = As<MessageBoxArgs>(openArgs);
        if (opened.Get() != nullptr)
            GameUi::FillMessageBox(Ref<MessageBoxPanel>(this), opened);
    }

    void MessageBoxPanel::AutoAnswer(bool useExtra)
    {
        SetAnswer();
        LevelLog::Info(String::Concat(QUORAX_STR("MessageBoxPanel.AutoAnswer: "), Cast<String>(args->arguments->at(0))));
        // buttons[1] is read only in mode 2 without the extra button, so other modes need just one
        // button here.
        Ref<UiItem> button = mode != 2 ? buttons->at(0) : (useExtra ? extraButton : buttons->at(1));
        button->OnChannel1(nullptr);
    }

    void MessageBoxPanel::AddListener(Ref<MessageBoxListener> target)
    {
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("MessageBoxPanel.AddListener: listeners "), System::ToString(listenerCount)));
        ++listenerCount;
        // The static event holds the target until RemoveListener is called with it.
        listeners.Add(System::Action<>::Bind<&MessageBoxListener::OnBoxNotice>(target));
    }

    void MessageBoxPanel::RemoveListener(Ref<MessageBoxListener> target)
    {
        // A new delegate is bound just to remove the old one: delegates are equal when target and
        // method are.
        listeners.Remove(System::Action<>::Bind<&MessageBoxListener::OnBoxNotice>(target));
        --listenerCount;
    }
}

QUORAX_REGISTER(game::MessageBoxListener, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnBoxNotice);
}

QUORAX_REGISTER(game::MessageBoxPanel, game::kGameImage)
{
    QUORAX_FIELD(countdown);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(startTime);
    QUORAX_FIELD(buttons);
    QUORAX_FIELD(extraButton);
    QUORAX_FIELD(countdownLabel);
    QUORAX_FIELD(defaultToExtra);
    QUORAX_FIELD(boxId);
    QUORAX_FIELD(args);
    QUORAX_FIELD(countdownStarted);
    QUORAX_FIELD(titleLabel);
    QUORAX_FIELD(messageLabel);
    QUORAX_FIELD(listenerCount);
    QUORAX_FIELD(listeners);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(CountdownRoutine);
    QUORAX_METHOD(AutoAnswer);
    QUORAX_METHOD(AddListener);
    QUORAX_METHOD(RemoveListener);
}
