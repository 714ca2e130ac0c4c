#pragma once
// [SECTION] InlineImageText: a UI text that reads two kinds of markup (ChatMarkupTexts.h):
// image tags, each drawn as a small pooled image over the placeholder glyph of the tag's
// first character, and link tags, shown coloured and reported by name through onLinkClick
// when tapped. Every vertex change re-parses the text; the mesh is built from the parsed
// text, four vertices a character. Hostile markup (chat lines come from other players) costs
// at most its own image: a size that is no plain finite number gives no image, sizes are held
// to 0..256 units, and sprite names are only looked up among the packaged resources.
// Main thread only: the patterns and the text builder are shared.
//   text->get_onLinkClick()->AddListener(MorvaAction<Ref<System::String>>::Bind<&Screen::OnLink>(screen));

#include "Game/GameImages.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/Widgets/Text.h"

namespace System::Text
{
    class StringBuilder;
    namespace RegularExpressions
    {
        class Regex;
    }
}

namespace MorvaEngine::UI
{
    class Image;
}

namespace game
{
    class LinkInfo final : public System::Object
    {
        QUORAX_CLASS(LinkInfo, "", "LinkInfo", System::Object)

    public:
        using BoxList = System::Collections::Generic::List<MorvaEngine::Rect>;
        LinkInfo();

        int32_t startIndex;  // 4 × the link text's position in the parsed text
        int32_t endIndex;    // 4 × (position + length) − 1
        Ref<System::String> name;
        Ref<BoxList> boxes;  // one per line the link spans, in the text's local space
    };

    class LinkClickEvent final : public MorvaEngine::Events::MorvaEvent<Ref<System::String>>
    {
        QUORAX_CLASS(LinkClickEvent, "", "LinkClickEvent", MorvaEngine::Events::MorvaEvent<Ref<System::String>>)

    public:
        LinkClickEvent() {}
    };

    class InlineImageText : public MorvaEngine::UI::Text
    {
        QUORAX_CLASS(InlineImageText, "", "InlineImageText", MorvaEngine::UI::Text, MorvaEngine::EventSystems::IPointerClickHandler)
        QUORAX_CCTOR(InlineImageText)

    public:
        using ImageList = System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>;
        using IndexList = System::Collections::Generic::List<int32_t>;
        using LinkList = System::Collections::Generic::List<Ref<LinkInfo>>;
        static constexpr float kLargestImage = 256.0f;

        InlineImageText();

        void SetVerticesDirty() override;
        // Parses the text: links into parsedText, one pooled image per image tag.
        void UpdateInlineImages();
        // The text with each link tag replaced by its coloured text; fills links.
        Ref<System::String> BuildLinkText();
        // Fires onLinkClick with the name of the first link whose box holds the tap.
        void OnPointerClick(Ref<MorvaEngine::EventSystems::PointerEventData> eventData);
        Ref<LinkClickEvent> get_onLinkClick() { return onLinkClick; }
        void set_onLinkClick(Ref<LinkClickEvent> value) { onLinkClick = value; }
        // The part before '|' into name; answers the part after it, else the default colour.
        static Ref<System::String> SplitLinkTarget(Ref<System::String> target, Ref<System::String>& name);
        static bool IsMissing(Ref<MorvaEngine::UI::Image> image);

        // For tests and views: the state of the last parse and mesh build.
        Ref<System::String> get_parsedText() { return parsedText; }
        Ref<LinkList> get_links() { return links; }
        Ref<ImageList> get_imagePool() { return imagePool; }

    protected:
        void OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> toFill) override;

    private:
        Ref<ImageList> imagePool;
        Ref<IndexList> imageVertexIndices;
        Ref<System::String> parsedText;
        Ref<LinkList> links;
        Ref<LinkClickEvent> onLinkClick;

        static inline Ref<System::Text::RegularExpressions::Regex> imageTagPattern;
        static inline Ref<System::Text::RegularExpressions::Regex> linkTagPattern;
        static inline Ref<System::Text::StringBuilder> textBuilder;
    };
}
