/*
 * Resolves the shared list through the static Instance, which either a waking component or a
 * get_Instance call fills; both test it with op_Implicit, so a destroyed object counts as absent
 * and is replaced.
 */
#include "Game/Common/MaterialList.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Managed/Api/Rendering/Material.h"

namespace game
{
    void MaterialList::Awake()
    {
        if (!MorvaEngine::Object::op_Implicit(Instance))
            Instance = Ref<MaterialList>(this);
    }

    Ref<MaterialList> MaterialList::get_Instance()
    {
        if (MorvaEngine::Object::op_Implicit(Instance))
            return Instance;
        Ref<MorvaEngine::Object> loaded = AssetLoader::Load(Text(kPrefab), nullptr, AssetLoader::kKindBySelector, false);
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(loaded);
        // A failed load leaves Instance null, so the next call tries the load again.
        Instance = MorvaEngine::Object::op_Implicit(prefab) ? prefab->GetComponent<MaterialList>() : Ref<MaterialList>();
        return Instance;
    }
}

QUORAX_REGISTER(game::MaterialList, game::kGameImage)
{
    QUORAX_FIELD(materials);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Instance);
}
