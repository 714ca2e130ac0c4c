#include "Managed/UI/Widgets/RawImage.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"

namespace MorvaEngine::UI
{
    void RawImage::set_texture(Ref<Texture> value)
    {
        if (SetPropertyUtility::SetClass(m_Texture, value))
            SetAllDirty();
    }

    void RawImage::set_uvRect(Rect value)
    {
        if (SetPropertyUtility::SetStruct(m_UVRect, value))
            SetAllDirty();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::RawImage, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Texture, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_UVRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_texture);
    QUORAX_METHOD(set_texture);
    QUORAX_METHOD(get_uvRect);
    QUORAX_METHOD(set_uvRect);
}
