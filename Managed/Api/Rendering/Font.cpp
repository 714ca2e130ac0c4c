/*
 * Passes glyph texture rebuilds from the engine to managed handlers, and font queries from managed
 * code to the engine. The rebuild entry is static and receives the font, because the event is
 * shared by all fonts while the callback belongs to one.
 */
#include "Managed/Api/Rendering/Font.h"

#include <stddef.h>

#include "Managed/Api/Rendering/Material.h"

namespace MorvaEngine
{
    void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Font, textureRebuildCallback) == 24, "the font's callback follows the native pointer");
#pragma GCC diagnostic pop
        // The handlers are fetched once into a local, so the null test and the call see the same
        // delegate even if another thread changes the event in between.
        Ref<RebuiltHandler> handlers = textureRebuilt.Get();
        if (handlers.Get() != nullptr)
            handlers->Invoke(font);
        // Read only after the event has run, so a callback set by a handler is already used for
        // this rebuild. An exception from a handler skips it.
        Ref<FontTextureRebuildHandler> own = font->textureRebuildCallback;
        if (own.Get() != nullptr)
            own->Invoke();
    }

    Ref<Material> Font::get_material()
    {
        return Ref<Material>::FromObject(QUORAX_ICALL("MorvaEngine.Font::get_material()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    bool Font::HasCharacter(char16_t c)
    {
        return QUORAX_ICALL("MorvaEngine.Font::HasCharacter(System.Char)", bool (*)(QuoraxObject*, char16_t))(this, c);
    }

    bool Font::get_dynamic() { return QUORAX_ICALL("MorvaEngine.Font::get_dynamic()", bool (*)(QuoraxObject*))(this); }
    int32_t Font::get_fontSize() { return QUORAX_ICALL("MorvaEngine.Font::get_fontSize()", int32_t (*)(QuoraxObject*))(this); }
}

QUORAX_REGISTER(MorvaEngine::Font::FontTextureRebuildHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::Font, MorvaEngine::kImage)
{
    QUORAX_FIELD(textureRebuildCallback, QUORAX_PRIVATE);
    QUORAX_FIELD(textureRebuilt, QUORAX_PRIVATE);
    QUORAX_METHOD(add_textureRebuilt);
    QUORAX_METHOD(remove_textureRebuilt);
    QUORAX_METHOD(InvokeTextureRebuilt_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(get_material);
    QUORAX_METHOD(HasCharacter);
    QUORAX_METHOD(get_dynamic);
    QUORAX_METHOD(get_fontSize);
    QUORAX_NESTED(MorvaEngine::Font::FontTextureRebuildHandler);
}
