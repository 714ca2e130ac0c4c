#pragma once
// [SECTION] NoticePopup: short texts as a small stack of floating labels, newest at the
// bottom. Each text becomes a NoticePopupEntry cloned from the prefab; older labels are
// capped to fainter alphas, one line up each ((maxVisible - i) / maxVisible for index i),
// and every label fades and rises over `duration` seconds of real time: a label at alpha a
// stands at height (1 - a) * rise. The popup's update pass destroys labels at alpha 0 or
// below, so the fourth label of a three-line stack goes in the frame after it was pushed
// out. Real time throughout: a paused or sped-up game fades its notices all the same.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class RectTransform;
    namespace UI
    {
        class Text;
    }
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class NoticePopupEntry final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NoticePopupEntry, "", "NoticePopupEntry", MorvaEngine::ManagedBehaviour)

    public:
        NoticePopupEntry() {}
        // Null when the transform is not a rect transform.
        Ref<MorvaEngine::RectTransform> get_rectTransform();

        // Engine messages (called by name).
        void Start();   // the fade starts now
        void Update();  // one fade step; a duration of 0 or less fades at once

        Ref<MorvaEngine::UI::Text> text;
        float duration;
        float lastTime;
        float rise;
    };

    class NoticePopup final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NoticePopup, "", "NoticePopup", MorvaEngine::ManagedBehaviour)

    public:
        using EntryList = System::Collections::Generic::List<Ref<NoticePopupEntry>>;
        static constexpr int32_t kDefaultMaxVisible = 3;
        static constexpr float kTextMargin = 150.0f;  // the label's width beyond its text

        NoticePopup();
        // Nothing without a live prefab.
        void Show(Ref<System::String> text);
        // A null or destroyed entry is ignored.
        static void DestroyEntry(Ref<NoticePopupEntry> entry);

        void Update();  // engine message: drops the labels that have faded out

        Ref<NoticePopupEntry> entryPrefab;
        float duration;
        int32_t maxVisible;
        float lineHeight;  // 0 or less: measured (from this popup's rect) at the next Show
        Ref<EntryList> entries;  // newest first
        int32_t entryCount;
    };
}
