/*
 * Keeps a fixed pool of marker images and moves them over the positions it is given. ShowMarkers
 * builds the pool on first use, then enables one image per position and disables the rest. The
 * images hang under a root object outside this component's own object, so OnDestroy has to remove
 * that root itself.
 */
#include "Game/Common/PositionMarkers.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/DefaultControls.h"
#include "Managed/UI/Widgets/Image.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::UI::Image;

    void PositionMarkers::CreateMarkers(int32_t markerCount)
    {
        // Later calls return here whatever count they pass, so the first call fixes the pool's
        // size.
        if (created)
            return;
        created = true;
        root = New<GameObject>(Text(kRootName));
        root->get_transform()->SetParent(GameRoot::get_Instance()->uiRoot->get_transform());
        count = markerCount;
        markers = Array<Ref<Image>>::New(markerCount);
        for (int32_t i = 0; i < markerCount; ++i)
        {
            Ref<GameObject> go = MorvaEngine::UI::DefaultControls::CreateImage(MorvaEngine::UI::DefaultControls::Resources{});
            Ref<Image> image = go->GetComponent<Image>();
            // The markers lie over pickable tiles, so they must not catch the pointer themselves.
            image->set_raycastTarget(false);
            Ref<MorvaEngine::RectTransform> rect = Cast<MorvaEngine::RectTransform>(go->get_transform());
            rect->SetParent(root->get_transform());
            // Written after parenting, so it replaces any local scale the parenting left.
            rect->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
            rect->set_sizeDelta(MorvaEngine::Vector2(kMarkerWidth, kMarkerHeight));
            image->set_sprite(As<MorvaEngine::Sprite>(AssetLoader::Load(Text(kSpriteName), Text(kSpriteAsset), 3, false)));
            image->set_enabled(false);
            markers->at(i) = image;
        }
    }

    void PositionMarkers::ShowMarkers(Ref<Array<MorvaEngine::Vector3>> positions)
    {
        CreateMarkers(kMarkerCount);
        for (int32_t i = 0; i < positions->get_Length(); ++i)
        {
            const MorvaEngine::Vector3 p = positions->at(i);
            PlaceMarker(i, p.x, p.y, p.z);
        }
        // With 14 markers and 3 positions, markers 0 to 2 are placed and 3 to 13 hidden; an empty
        // array hides them all. The bound is the created count, as CreateMarkers may have run
        // earlier with another number.
        for (int32_t i = positions->get_Length(); i < count; ++i)
            markers->at(i)->set_enabled(false);
    }

    void PositionMarkers::PlaceMarker(int32_t index, float x, float y, float z)
    {
        Ref<Image> marker = markers->at(index);
        marker->get_transform()->set_position(MorvaEngine::Vector3(x, y, z));
        marker->set_enabled(true);
    }

    void PositionMarkers::OnDestroy()
    {
        // The root is null when no markers were ever created.
        if (MorvaEngine::Object::op_Implicit(root))
            MorvaEngine::Object::Destroy(root);
    }
}

QUORAX_REGISTER(game::PositionMarkers, game::kGameImage)
{
    QUORAX_FIELD(created, QUORAX_PRIVATE);
    QUORAX_FIELD(markers, QUORAX_PRIVATE);
    QUORAX_FIELD(root, QUORAX_PRIVATE);
    QUORAX_FIELD(count, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CreateMarkers);
    QUORAX_METHOD(ShowMarkers);
    QUORAX_METHOD(PlaceMarker);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(get_Markers);
    QUORAX_METHOD(get_Root);
}
