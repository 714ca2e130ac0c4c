#pragma once
// [SECTION] MaterialList: the materials kept on one prefab, shared by the tables' renderers
// (MaterialPool picks from them by index). get_Instance loads the prefab kPrefab (asset kind
// 3; it must be a game object) and keeps the prefab's own MaterialList, without instantiating
// it, until that component is gone; null while there is none. Awake makes a list the shared
// one while no live one is. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Material;
}

namespace game
{
    class MaterialList final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MaterialList, "", "MaterialList", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kPrefab = "prefabs/materials";

        MaterialList() {}
        void Awake();  // engine message
        static Ref<MaterialList> get_Instance();

        Ref<Array<Ref<MorvaEngine::Material>>> materials;
        static inline Ref<MaterialList> Instance;
    };
}
