// The engine classes' former field names, kept in one place so that every one is
// registered before its class's data is first read, whether that class is built or not.
#include "Runtime/Objects/Serialize/RenamedFields.h"

namespace
{
    // One row of the rename table. Rows are filled by position and the first three members share a
    // type, so the compiler cannot notice a former and a current name that have been swapped.
    struct BuiltinRename
    {
        const char* className;
        // The spelling found in older data, kept exactly, including spaces and odd capitals as in
        // "is ortho graphic". Tidying it would stop it from matching that data.
        const char* formerName;
        // Has to follow the name the class uses for the field now; if the field is renamed again,
        // each row that leads to it needs the new name.
        const char* currentName;
        bool inDerivedClasses;  // every non-abstract class derived from className
    };

    // Names belong to a class, so the same former name may appear under several: m_LodMesh is
    // listed for both MeshFilter and SkinnedMeshRenderer. One field may also have several former
    // names: m_SolverVelocityIterationCount and m_SolverVelocityIterations both lead to
    // m_DefaultSolverVelocityIterations, each through a row of its own. The strings are literals
    // and live as long as the program, so the pointers passed on stay valid after registration.
    constexpr BuiltinRename kBuiltinRenames[] = {
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics", false},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible", false},
        {"AnimationClip", "m_UseCompression", "m_Compressed", false},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings", false},
        {"AvatarMask", "elements", "m_Elements", false},
        {"TransformMaskElement", "path", "m_Path", false},
        {"TransformMaskElement", "weight", "m_Weight", false},
        {"Camera", "is ortho graphic", "orthographic", false},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity", false},
        {"Light", "m_Color", "m_ColorFilter", false},
        {"Projector", "m_IsOrthoGraphic", "m_Orthographic", false},
        {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize", false},
        {"RenderSettings", "m_Ambient", "m_AmbientLight", false},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity", false},
        {"PhysicMaterial", "bouncyness", "bounciness", false},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold", false},
        {"PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations", false},
        {"PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations", false},
        {"PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations", false},
        {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace", false},
        {"MeshFilter", "m_LodMesh", "m_Mesh", false},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh", false},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen", false},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb", false},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb", false},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion", false},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics", false},
        {"PlayerSettings", "preloadShaders", "keepLoadedShadersAlive", false},
        {"PlayerSettings", "Override IPod Music", "muteOtherAudioSources", false},
        {"PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath", false},
        {"ParticleSystem", "speed", "simulationSpeed", false},
        {"AreaEffector2D", "m_ForceDirection", "m_ForceAngle", false},
        {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks", false},
        {"Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers", false},
        {"Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders", false},
        {"Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset", false},
        {"PlatformEffector2D", "m_OneWay", "m_UseOneWay", false},
        {"PlatformEffector2D", "m_SideFriction", "m_UseSideFriction", false},
        {"PlatformEffector2D", "m_SideBounce", "m_UseSideBounce", false},
        {"PlatformEffector2D", "m_SideAngleVariance", "m_SideArc", false},
        {"PolygonCollider2D", "m_Poly", "m_Points", false},
        {"TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders", false},
        {"RectTransform", "m_Position", "m_AnchoredPosition", false},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton", false},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose", false},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount", false},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray", false},
        {"GUISkin", "customStyles", "m_CustomStyles", false},
        {"ManagedBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier", false},
        {"StateConstant", "m_ID", "m_PathID", false},
        {"CharacterInfo", "width", "advance", false},
        {"Joint2D", "m_CollideConnected", "m_EnableCollision", true},
    };
    // Guards against a row being lost or added unnoticed. Whoever changes the number of rows must
    // change this count in the same edit, or the build stops. It checks only how many rows there
    // are, so a misspelt name still compiles.
    static_assert(sizeof(kBuiltinRenames) / sizeof(kBuiltinRenames[0]) == 52);
}

// Hands the whole table over in one pass. It has to run before any data with former names is read,
// because a row has no effect until it is registered. The table itself is constant and is left
// unchanged.
void RegisterBuiltinRenamedFields()
{
    for (const BuiltinRename& rename : kBuiltinRenames)
    {
        // Joint2D is the only row with the flag set: its m_CollideConnected is registered for the
        // classes derived from it. The other 51 rows apply to the named class through the plain
        // call.
        if (rename.inDerivedClasses)
            RegisterRenamedFieldInDerivedClasses(rename.className, rename.formerName, rename.currentName);
        else
            RegisterRenamedField(rename.className, rename.formerName, rename.currentName);
    }
}
