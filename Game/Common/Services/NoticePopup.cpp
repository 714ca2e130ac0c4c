/*
 * Stacks notices by letting each label's alpha stand for its age. Show clones an entry, puts it
 * first in the list and caps the alpha of older ones; each entry's own Update then lowers that
 * alpha and derives its height from it. The popup's Update drops the entries whose alpha has run
 * out, so alpha is the state that links the two classes.
 */
#include "Game/Common/Services/NoticePopup.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    namespace
    {
        void SetAlpha(const Ref<MorvaEngine::UI::Text>& text, float alpha)
        {
            MorvaEngine::Color color = text->get_color();
            color.a = alpha;
            text->set_color(color);
        }
    }

    Ref<MorvaEngine::RectTransform> NoticePopupEntry::get_rectTransform() { return As<MorvaEngine::RectTransform>(get_transform()); }

    // Without this the first Update would measure from an unset lastTime and could end the fade at
    // once.
    void NoticePopupEntry::Start() { lastTime = MorvaEngine::Time::get_realtimeSinceStartup(); }

    void NoticePopupEntry::Update()
    {
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        // A fade time of zero or less would divide by zero: such a label fades at once.
        const float step = duration > 0.0f ? (now - lastTime) / duration : 1.0f;
        lastTime = now;
        // Starts from the label's present alpha, so a cap set by Show also shortens what is left
        // of the fade. With a duration of 2, half a second takes 1 to 0.75.
        float alpha = text->get_color().a - step;
        if (alpha < 0.0f)
            alpha = 0.0f;
        SetAlpha(text, alpha);
        Ref<MorvaEngine::Transform> transform = get_transform();
        MorvaEngine::Vector3 position = transform->get_localPosition();
        position.y = (1.0f - alpha) * rise;
        transform->set_localPosition(position);
    }

    NoticePopup::NoticePopup() : maxVisible(kDefaultMaxVisible), lineHeight(0.0f), entryCount(0) { entries = New<EntryList>(); }

    void NoticePopup::Show(Ref<System::String> text)
    {
        if (!MorvaEngine::Object::op_Implicit(entryPrefab))
            return;
        // Measured once and then kept; a popup resized later needs lineHeight set back to 0 to be
        // measured again.
        if (lineHeight <= 0.0f)
            lineHeight = Cast<MorvaEngine::RectTransform>(get_transform())->get_rect().get_height();
        Ref<NoticePopupEntry> entry = Cast<NoticePopupEntry>(MorvaEngine::Object::Instantiate(entryPrefab));
        // Set first, because the preferred width read below depends on it.
        entry->text->set_text(text);
        Ref<MorvaEngine::RectTransform> rect = entry->get_rectTransform();
        rect->set_sizeDelta(MorvaEngine::Vector2(entry->text->get_preferredWidth() + kTextMargin, rect->get_rect().get_height()));
        entry->duration = duration;
        // With a line of 30 and three lines, rise is 90: the second label, capped at 2/3, stands
        // at (1 - 2/3) * 90 = 30, one line up.
        entry->rise = lineHeight * static_cast<float>(maxVisible);
        entry->get_transform()->SetParent(get_transform(), false);
        entries->Insert(0, entry);
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            const float cap = static_cast<float>(maxVisible - i) / static_cast<float>(maxVisible);
            const Ref<MorvaEngine::UI::Text> label = entries->get_Item(i)->text;
            // A label already fainter than its cap keeps its alpha, so none brightens again.
            if (label->get_color().a > cap)
                SetAlpha(label, cap);
        }
    }

    void NoticePopup::DestroyEntry(Ref<NoticePopupEntry> entry)
    {
        if (MorvaEngine::Object::op_Implicit(entry))
            MorvaEngine::Object::Destroy(entry->get_gameObject());
    }

    void NoticePopup::Update()
    {
        entryCount = entries->get_Count();
        // Backwards, so that RemoveAt shifts just the entries already checked.
        for (int32_t n = entryCount - 1; n >= 0; --n)
        {
            const Ref<NoticePopupEntry> entry = entries->get_Item(n);
            if (entry->text->get_color().a <= 0.0f)
            {
                entries->RemoveAt(n);
                DestroyEntry(entry);
            }
        }
    }
}

QUORAX_REGISTER(game::NoticePopupEntry, game::kGameImage)
{
    QUORAX_FIELD(text);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(lastTime);
    QUORAX_FIELD(rise);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::NoticePopup, game::kGameImage)
{
    QUORAX_FIELD(entryPrefab);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(maxVisible);
    QUORAX_FIELD(lineHeight);
    QUORAX_FIELD(entries);
    QUORAX_FIELD(entryCount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(DestroyEntry);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
