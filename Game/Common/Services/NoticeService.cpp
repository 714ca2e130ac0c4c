/*
 * Shows messages through a popup stack, a styled label or a timed bar, whichever of them the
 * placed prefab supplies. EnsureCreated clones the prefab, the clone's Awake stores it as the
 * shared instance, and callers then reach it through get_Instance. Plain and styled texts are also
 * recorded in one static list, whether or not there is a label to show them. Each show method
 * checks its own UI reference and logs the text when that is missing.
 */
#include "Game/Common/Services/NoticeService.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/Services/NoticePopup.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameConfig.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using System::String;

    // [SECTION] The bar

    void NoticeBar::Show(Ref<String> value, float seconds)
    {
        // Taken on each call, so showing again restarts the time even while the bar is visible.
        shownAt = MorvaEngine::Time::get_realtimeSinceStartup();
        duration = seconds;
        text->set_text(value);
        Ref<MorvaEngine::RectTransform> rect = get_rectTransform();
        rect->set_sizeDelta(MorvaEngine::Vector2(text->get_preferredWidth() + kTextMargin, rect->get_rect().get_height()));
        get_gameObject()->SetActive(true);
    }

    void NoticeBar::Hide() { get_gameObject()->SetActive(false); }

    Ref<MorvaEngine::RectTransform> NoticeBar::get_rectTransform() { return As<MorvaEngine::RectTransform>(get_transform()); }

    void NoticeBar::Update()
    {
        // Compared exactly: -1 alone means no limit, while 0 or another negative value hides the
        // bar at its next Update.
        if (duration != kUntilHidden && MorvaEngine::Time::get_realtimeSinceStartup() - shownAt >= duration)
            get_gameObject()->SetActive(false);
    }

    // [SECTION] The service

    Ref<NoticeService> NoticeService::get_Instance()
    {
        Ref<NoticeService> instance = s_Instance;
        // False for a destroyed object as well as for null, so a service lost with its scene is
        // not handed out.
        if (MorvaEngine::Object::op_Implicit(instance))
            return instance;
        // Not stored, so each call without a live service makes another; the static list of texts
        // is still shared by them.
        return New<NoticeService>();
    }

    void NoticeService::set_Instance(Ref<NoticeService> value) { s_Instance = value; }

    void NoticeService::EnsureCreated()
    {
        if (MorvaEngine::Object::op_Implicit(s_Instance))
            return;
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(Text(kPrefabName), nullptr, AssetLoader::kKindBySelector, false));
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return;
        // s_Instance is not set here: that is left to the clone's Awake.
        Ref<MorvaEngine::GameObject> clone = As<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        const Ref<GameRoot> root = GameRoot::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(clone) || !MorvaEngine::Object::op_Implicit(root) || !MorvaEngine::Object::op_Implicit(root->uiRoot))
            return;
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        // Its own rect kept (it fills the UI root): made outside any canvas, its world rect
        // would pin it to the screen's corner.
        transform->SetParent(root->uiRoot->get_transform(), false);
        transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
    }

    // The latest service to wake takes over from any earlier one.
    void NoticeService::Awake() { s_Instance = Ref<NoticeService>(this); }

    void NoticeService::Start()
    {
        Ref<MorvaEngine::Canvas> canvas = get_gameObject()->GetComponent<MorvaEngine::Canvas>();
        if (!MorvaEngine::Object::op_Implicit(canvas))
            return;
        canvas->set_overrideSorting(true);
        canvas->set_sortingOrder(kSortingOrder);
    }

    void NoticeService::Show(Ref<String> text)
    {
        // Checked before anything else, so a refused text is neither logged nor recorded.
        if (text.Get() == nullptr)
            Throw(New<System::NullReferenceException>());
        if (GameConfig::Current.Get() != nullptr && GameConfig::Current->debugLog)
            LevelLog::Info(String::Concat(Text(kDebugLogPrefix), text));
        // Runs before the popup is looked at, so the marker works without a placed service too;
        // what it needs is a live root.
        if (text->Contains(Text(kDelayedActionMarker)))
        {
            const Ref<GameRoot> root = GameRoot::get_Instance();
            if (MorvaEngine::Object::op_Implicit(root))
                root->BeginDelayedAction();
        }
        get_ShownTexts()->Add(text);
        if (MorvaEngine::Object::op_Implicit(popup))
            popup->Show(text);
        else
            LevelLog::Info(String::Concat(Text(kDetachedLog), text));
    }

    void NoticeService::ShowStyled(Ref<String> text, int32_t style)
    {
        get_ShownTexts()->Add(text);
        // Leaves before the styles and the canvas group are touched, as a detached service has
        // neither.
        if (!MorvaEngine::Object::op_Implicit(styledText))
            return LevelLog::Info(String::Concat(Text(kDetachedLog), text));
        styledText->set_text(text);
        const int32_t count = styles->get_Length();
        // With four styles, 4 or -1 warns and becomes 1; 0 to 3 pass unchanged.
        if (style < 0 || style >= count)
        {
            MorvaEngine::Debug::LogWarning(String::Concat(Text(kBadStyleWarning), Box(style)));
            style = kFallbackStyle;
        }
        // The fallback is style 1: with fewer than two styles nothing shows but the text.
        if (style >= count)
            LevelLog::Warning(String::Concat(Text(kNoStyleLog), text));
        for (int32_t i = 0; i < count; ++i)
            styles->at(i)->set_enabled(i == style);
        // The fade runs on the label, so stopping all of the label's coroutines leaves the
        // service's own alone. A fade left running would lower the same alpha alongside the new
        // one and end it early.
        styledText->StopAllCoroutines();
        styledText->StartCoroutine(FadeOut());
    }

    void NoticeService::ShowTimed(Ref<String> text, float seconds)
    {
        // Unlike the other two forms, a timed text is not added to the shown list.
        if (!MorvaEngine::Object::op_Implicit(bar))
            return LevelLog::Info(String::Concat(Text(kDetachedLog), text));
        bar->Show(text, seconds);
    }

    void NoticeService::HideTimed()
    {
        if (MorvaEngine::Object::op_Implicit(bar))
            bar->Hide();
    }

    Ref<System::Collections::IEnumerator> NoticeService::FadeOut()
    {
        Ref<NoticeService> self(this);
        self->canvasGroup->set_alpha(1.0f);
        while (self->canvasGroup->get_alpha() > 0.0f)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kFadeWait);
            // kFadeStep is negative: alpha goes 1.0, 0.95, 0.9 and so on, until it is no longer
            // above 0.
            self->canvasGroup->set_alpha(self->canvasGroup->get_alpha() + kFadeStep);
        }
    }

    Ref<NoticeService::TextList> NoticeService::get_ShownTexts()
    {
        if (s_Shown.Get() == nullptr)
            s_Shown = New<TextList>();
        // The list itself, not a copy: a caller that changes it changes the record.
        return s_Shown;
    }
}

QUORAX_REGISTER(game::NoticeBar, game::kGameImage)
{
    QUORAX_FIELD(text);
    QUORAX_FIELD(shownAt);
    QUORAX_FIELD(duration);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::NoticeService, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Shown, QUORAX_PRIVATE);
    QUORAX_FIELD(canvasGroup);
    QUORAX_FIELD(styledText);
    QUORAX_FIELD(styles);
    QUORAX_FIELD(popup);
    QUORAX_FIELD(bar);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(EnsureCreated);
    // Engine messages are found by name, so these two names must stay as they are.
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(ShowStyled);
    QUORAX_METHOD(ShowTimed);
    QUORAX_METHOD(HideTimed);
    QUORAX_METHOD(FadeOut);
    QUORAX_METHOD(get_ShownTexts);
    QUORAX_METHOD(get_canvasGroup);
    QUORAX_METHOD(get_styledText);
    QUORAX_METHOD(get_styles);
    QUORAX_METHOD(get_popup);
    QUORAX_METHOD(get_bar);
}
