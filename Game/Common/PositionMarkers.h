#pragma once
// [SECTION] PositionMarkers: small marker images over world positions a table view gives (the
// tiles the player may pick). The first ShowMarkers creates kMarkerCount hidden markers under
// a root object below the game root's UI object; they are kept (never re-created or resized)
// until the component is destroyed, which destroys the root. Each ShowMarkers places one
// marker per position (the caller passes at most kMarkerCount) and hides the rest.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Image;
}

namespace game
{
    class PositionMarkers final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PositionMarkers, "", "PositionMarkers", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kMarkerCount = 14;
        static constexpr float kMarkerWidth = 40.0f;
        static constexpr float kMarkerHeight = 46.0f;
        static constexpr const char* kRootName = "PositionMarkers";
        static constexpr const char* kSpriteName = "tex_markers";
        static constexpr const char* kSpriteAsset = "pick_marker";

        PositionMarkers() {}

        void CreateMarkers(int32_t markerCount);
        void ShowMarkers(Ref<Array<MorvaEngine::Vector3>> positions);
        void PlaceMarker(int32_t index, float x, float y, float z);
        void OnDestroy();

        Ref<Array<Ref<MorvaEngine::UI::Image>>> get_Markers() { return markers; }
        Ref<MorvaEngine::GameObject> get_Root() { return root; }

    private:
        bool created;
        Ref<Array<Ref<MorvaEngine::UI::Image>>> markers;
        Ref<MorvaEngine::GameObject> root;
        int32_t count;
    };
}
