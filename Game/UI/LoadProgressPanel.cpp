/*
 * Puts a content load on screen: the loader's events come in, and bars, labels and helper objects
 * change. Start has to run first, since it sets Instance and binds the three handlers to it. After
 * that a stage event hides the panel, a progress event redraws the bars from the loader's statics,
 * and a finish event picks the failure text or the success objects. shown links them: Show writes
 * it and switches the root behaviour the other way, and OnFinished reads it. Update turns the tips
 * independently of these events.
 */
#include "Game/UI/LoadProgressPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Common/Services/ContentLoader.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Math.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace load_texts = load_panel_texts;
    using System::String;

    LoadProgressPanel::LoadProgressPanel()
    {
        // kNoTip marks that no tip was picked yet, so the first change in Update draws a random
        // one instead of counting on.
        tipIndex = kNoTip;
        tips = Array<StringRef>::New(load_texts::kTipCount);
        for (int32_t i = 0; i < load_texts::kTipCount; ++i)
            tips->at(i) = Text(load_texts::kTips[i]);
    }

    // Showing brings the panel in front of its siblings and leaves its child objects to the
    // caller. Hiding switches off three of them, so a later show starts without old messages;
    // doneObject is not among them and is set in OnFinished.
    void LoadProgressPanel::Show(bool on)
    {
        shown = on;
        if (on)
            get_transform()->SetAsLastSibling();
        else
        {
            busyObject->SetActive(false);
            errorLabel->get_gameObject()->SetActive(false);
            statusLabel->get_gameObject()->SetActive(false);
        }
        Ref<GameRoot> root = GameRoot::get_Instance();
        if (root)
            root->set_enabled(!shown);
    }

    void LoadProgressPanel::ShowStatus()
    {
        statusLabel->set_text(Text(load_texts::kStatusText));
        statusLabel->get_gameObject()->SetActive(true);
    }

    bool LoadProgressPanel::IsFirstRun()
    {
        try
        {
            // The path is a plain concatenation, so a separator between directory and file has to
            // come from one of the two strings.
            Ref<FileData> data =
                As<FileData>(BaseFun::ReadFile(String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(load_texts::kMarkerFile)), kReadTextMode));
            return data.Get() == nullptr || String::IsNullOrEmpty(data->get_Text());
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // An I/O failure, a file not found among them, counts as a first run; another kind of
            // exception goes on to the caller unchanged.
            if (As<System::IO::IOException>(w.Exception()).Get() == nullptr)
                throw;
            return true;
        }
    }

    void LoadProgressPanel::Start()
    {
        Instance = Ref<LoadProgressPanel>(this);
        Show(false);
        isFirstRun = IsFirstRun();
        LevelLog::Info(String::Concat(Text(load_texts::kLogFirstRun), System::ToString(isFirstRun)));
        ContentLoader::Stage.Add(ContentLoader::StageHandler::Bind<&LoadProgressPanel::OnStage>(Instance));
        ContentLoader::Finished.Add(ContentLoader::FinishHandler::Bind<&LoadProgressPanel::OnFinished>(Instance));
        ContentLoader::Progress.Add(ContentLoader::ProgressHandler::Bind<&LoadProgressPanel::OnProgress>(Instance));
    }

    void LoadProgressPanel::OnStage(Ref<System::Object>)
    {
        LevelLog::Info(Text(load_texts::kLogStage));
        Show(false);
    }

    void LoadProgressPanel::OnProgress(Ref<System::Object>, float)
    {
        const int32_t total = ContentLoader::totalCount;
        if (total == 0)
            return;
        StringRef path = ContentLoader::currentPath;
        const bool hasPath = !String::IsNullOrEmpty(path);
        if (hasPath)
        {
            // Without a separator LastIndexOf gives -1, so Substring starts at 0 and the whole
            // path goes on to the next cut.
            StringRef rest = path->Substring(path->LastIndexOf(load_texts::kItemSeparator) + 1);
            const int32_t end = rest->IndexOf(load_texts::kItemEndSeparator);
            currentItem = end >= 0 ? rest->Substring(0, end) : rest;
        }
        // The item bar follows the current file while a path is set; otherwise it shows the
        // overall percentage as a fraction: 45.678 becomes 0.46.
        bars->at(kItemBar)->set_fillAmount(hasPath ? ContentLoader::currentProgress : Round2(ContentLoadTotals::overallPercent / 100.0f));
        // A negative remainder is taken as 0, which keeps the fraction from passing 1. With 3 in
        // total and 1 remaining, 1 - 1/3 is rounded to 0.67, and the label gets 67 between its
        // prefix and suffix.
        const int32_t remaining = ContentLoader::remainingCount > 0 ? ContentLoader::remainingCount : 0;
        const float overall = Round2(1.0f - (float)remaining / (float)total);
        bars->at(kOverallBar)->set_fillAmount(overall);
        labels->at(kPercentLabel)->set_text(String::Concat(Text(isFirstRun ? load_texts::kFirstRunPrefix : load_texts::kUpdatePrefix),
                                                           System::ToString(overall * 100.0f), Text(load_texts::kPercentSuffix)));
    }

    float LoadProgressPanel::Round2(float value) { return (float)System::Math::Round((double)value, 2); }

    bool LoadProgressPanel::HasPrefix(StringRef status, const char* prefix)
    {
        return status.Get() != nullptr && status->get_Length() >= load_texts::kStatusPrefixLength && status->StartsWith(Text(prefix), System::StringComparison::Ordinal);
    }

    void LoadProgressPanel::OnFinished(StringRef status, bool ok)
    {
        busyObject->SetActive(false);
        statusLabel->get_gameObject()->SetActive(false);
        errorLabel->get_gameObject()->SetActive(false);
        Ref<AppMain> app = AppMain::get_Instance();
        if (app && app->logSetting > 0)
            LevelLog::Error(String::Concat(Text(load_texts::kLogFinishPrefix), status));
        // A failure returns before the success steps, so the bars keep their last fills under the
        // failure text.
        if (!ok)
        {
            MorvaEngine::Debug::Log(Text(load_texts::kLogFailed));
            MorvaEngine::Debug::Log(Text(load_texts::kLogFailedNext));
            errorLabel->set_text(Text(load_texts::kFailureText));
            errorLabel->get_gameObject()->SetActive(true);
            Show(true);
            return;
        }
        bars->at(kOverallBar)->set_fillAmount(0.0f);
        bars->at(kItemBar)->set_fillAmount(0.0f);
        const bool kindA = HasPrefix(status, load_texts::kStatusPrefixA);
        statusLabel->get_gameObject()->SetActive(kindA);
        busyObject->SetActive(!kindA);
        MorvaEngine::Debug::Log(Text(load_texts::kLogDone));
        MorvaEngine::Debug::Log(Text(load_texts::kLogDoneNext));
        if (shown)
        {
            // doneObject is settled before the Show(true) at the end, which sets shown again. If
            // the panel was hidden, doneObject is left as it was.
            if (HasPrefix(status, load_texts::kStatusPrefixB))
                shown = false;
            MorvaEngine::Debug::LogError(String::Concat(Text(load_texts::kLogShownPrefix), System::ToString(shown)));
            doneObject->SetActive(shown);
        }
        // A kind A finish leaves the panel shown or hidden as it was.
        if (!kindA)
            Show(true);
    }

    void LoadProgressPanel::Update()
    {
        if (!tipLabel->get_gameObject()->get_activeSelf())
            return;
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        if (now - lastTipTime <= kTipSeconds)
            return;
        lastTipTime = now;
        // Range leaves out its upper bound, so the random start is a valid index. The modulo leads
        // from the last tip back to the first: with 5 tips, (4 + 1) % 5 = 0.
        tipIndex = tipIndex == kNoTip ? MorvaEngine::Random::Range(0, load_texts::kTipCount) : (tipIndex + 1) % load_texts::kTipCount;
        tipLabel->set_text(tips->at(tipIndex));
    }
}

QUORAX_REGISTER(game::LoadProgressPanel, game::kGameImage)
{
    QUORAX_FIELD(bars);
    QUORAX_FIELD(labels);
    QUORAX_FIELD(doneObject);
    QUORAX_FIELD(busyObject);
    QUORAX_FIELD(errorLabel);
    QUORAX_FIELD(statusLabel);
    QUORAX_FIELD(tipLabel);
    QUORAX_FIELD(currentItem);
    QUORAX_FIELD(isFirstRun);
    QUORAX_FIELD(shown);
    QUORAX_FIELD(lastTipTime);
    QUORAX_FIELD(tipIndex);
    QUORAX_FIELD(tips);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(ShowStatus);
    QUORAX_METHOD(IsFirstRun);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnStage);
    QUORAX_METHOD(OnProgress);
    QUORAX_METHOD(OnFinished);
}
