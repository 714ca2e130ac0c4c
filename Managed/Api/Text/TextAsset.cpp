/*
 * Reads the asset's text and bytes through internal calls and wraps the returned objects in typed
 * references; the registrations below list the methods, ToString included, under the class.
 */
#include "Managed/Api/Text/TextAsset.h"

namespace MorvaEngine
{
    Ref<System::String> TextAsset::get_text()
    {
        return Ref<System::String>::FromObject(QUORAX_ICALL("MorvaEngine.TextAsset::get_text()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    Ref<Array<uint8_t>> TextAsset::get_bytes()
    {
        return Ref<Array<uint8_t>>::FromObject(QUORAX_ICALL("MorvaEngine.TextAsset::get_bytes()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
}

QUORAX_REGISTER(MorvaEngine::TextAsset, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(get_bytes);
    QUORAX_METHOD(ToString);
}
