#pragma once
// [SECTION] TextLabel: the game's label drawn as a row of picture characters, one UI image
// per character from a set of 27 sprites (kCellCount, order of CharToSprite), each scaled to
// the label's height (width = height x the sprite's aspect) and laid out from the left with
// spacing between them; the row's container is then moved for the alignment (0 left, 1 right,
// 2 centred, any other value leaves it).
//   - Init replaces the container (a new one under the label, capacity images in it, each
//     disabled and not a raycast target); Draw runs it once when needed.
//   - Draw shows at most capacity characters; images past the text are disabled; a
//     character without a cell (or without a sprite in the set) takes no room.
//   - SetText stores the text in tag and draws it only when it differs from tag (ordinal).
//   - Style is a plain field the screens set; drawing does not read it.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Image;
}

namespace game
{
    // The character sprites of a label, indexed by cell (set in the scene).
    class TextLabelSprites : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextLabelSprites, "", "TextLabelSprites", MorvaEngine::ManagedBehaviour)

    public:
        TextLabelSprites() {}
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
    };

    class TextLabel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextLabel, "", "TextLabel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kDefaultCapacity = 15;
        static constexpr int32_t kCellCount = 27;
        static constexpr int32_t kNoCell = -1;
        static constexpr int32_t kAlignLeft = 0;
        static constexpr int32_t kAlignRight = 1;
        static constexpr int32_t kAlignCentre = 2;
        static constexpr const char* kContainerName = "chars";
        static constexpr const char* kNoSpritesLog = "TextLabel: no character sprites";
        static constexpr const char* kNoCapacityLog = "TextLabel: no room for characters";

        TextLabel();
        void Init();
        void OnEnable();
        void Start();
        void OnValidate();
        void Draw(StringRef value);
        void SetText(StringRef value);
        StringRef get_Tag() { return tag; }
        static int32_t CharToSprite(char16_t c);
        Ref<MorvaEngine::Sprite> GetSprite(int32_t cell);
        int32_t get_Shown() { return shown; }
        Ref<MorvaEngine::UI::Image> GetImage(int32_t index);
        Ref<MorvaEngine::RectTransform> get_Container() { return container; }

        int32_t alignment;
        StringRef tag;
        int32_t capacity;
        int32_t spacing;
        Ref<TextLabelSprites> spriteSet;
        float pen;
        int32_t shown;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>> images;
        StringRef text;
        Ref<MorvaEngine::RectTransform> container;
        bool initialised;
        Ref<System::Object> Style;

    private:
        void PlaceChar(char16_t c, int32_t index);
        Ref<MorvaEngine::RectTransform> OwnRect();
    };
}
