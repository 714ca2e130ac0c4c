#pragma once
// [SECTION] MorvaEngine.Font: a font asset and its glyph cache. Whenever the engine rebuilt a
// font's glyph texture it calls InvokeTextureRebuilt_Internal: first every handler of the
// static textureRebuilt event (in the order added), then the font's own callback. The event is
// added to and removed from by a compare-and-exchange loop, safe from any thread.

#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine
{
    class Material;

    class Font final : public Object
    {
        QUORAX_CLASS(Font, "MorvaEngine", "Font", Object)

    public:
        class FontTextureRebuildHandler final : public System::MulticastDelegate, public quorax::DelegateType<FontTextureRebuildHandler, void()>
        {
            QUORAX_CLASS(FontTextureRebuildHandler, "MorvaEngine", "FontTextureRebuildHandler", System::MulticastDelegate)
        };
        using RebuiltHandler = System::Action<Ref<Font>>;

        static void add_textureRebuilt(Ref<RebuiltHandler> value) { textureRebuilt.Add(value); }
        static void remove_textureRebuilt(Ref<RebuiltHandler> value) { textureRebuilt.Remove(value); }
        static void InvokeTextureRebuilt_Internal(Ref<Font> font);

        Ref<Material> get_material();
        bool HasCharacter(char16_t c);
        bool get_dynamic();  // rasterised at run time
        int32_t get_fontSize();

        Ref<FontTextureRebuildHandler> textureRebuildCallback;  // 24

    private:
        static inline quorax::Event<RebuiltHandler> textureRebuilt;
    };
}
