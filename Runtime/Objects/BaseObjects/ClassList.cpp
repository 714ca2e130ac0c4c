// The engine's class list (one row per class and plain type, in registration order) and
// its module list. Rows name their base by class ID; records are the classes' TypeOf
// records; classes attach their factories, sizes and hooks from their own units.
//
// Sections: declarations, the class list, registration, the module list.

#include "Runtime/Objects/BaseObjects/ClassList.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

// [SECTION] The classes of the list, declared ahead (most are not built yet)
class AnchoredJoint2D; class Animation; class AnimationClip; class Animator; class AnimatorController;
// Incomplete types are enough here: a class only appears as the template argument of TypeOf, whose
// result is stored in the row as a pointer. The list can therefore name a class without pulling in
// its header, and a class whose unit is not linked can still have a row.
class AnimatorOverrideController; class AreaEffector2D; class AssetBundle; class AssetBundleManifest;
class AudioBehaviour; class AudioChorusFilter; class AudioClip; class AudioDistortionFilter;
class AudioEchoFilter; class AudioFilter; class AudioHighPassFilter; class AudioListener;
class AudioLowPassFilter; class AudioManager; class AudioMixer; class AudioMixerGroup;
class AudioMixerSnapshot; class AudioReverbFilter; class AudioReverbZone; class AudioSource; class Avatar;
class AvatarMask; class BaseVideoTexture; class Behaviour; class BillboardAsset; class BillboardRenderer;
class BoxCollider; class BoxCollider2D; class BuildSettings; class BuoyancyEffector2D; class Camera;
class CapsuleCollider; class CapsuleCollider2D; class CGProgram; class CharacterController;
class CircleCollider2D; class CloudWebServicesManager; class Collider; class Collider2D;
class CompositeCollider2D; class ComputeShader; class ConstantForce; class ConstantForce2D;
class CrashReportManager; class Cubemap; class CubemapArray; class CustomRenderTexture;
class DelayedCallManager; class DistanceJoint2D; class EdgeCollider2D; class EditorExtension;
class Effector2D; class EllipsoidParticleEmitter; class FixedJoint2D; class Flare; class FlareLayer;
class FrictionJoint2D; class GameManager; class GameObject; class GlobalGameManager; class GraphicsSettings;
class GUIElement; class GUILayer; class GUITexture; class Halo; class HaloLayer; class HingeJoint2D;
class InputManager; class Joint2D; class LensFlare; class LevelGameManager; class Light;
class LightmapSettings; class LightProbeGroup; class LightProbeProxyVolume; class LightProbes;
class LineRenderer; class LODGroup; class LowerResBlitTexture; class ManagedBehaviour; class ManagedManager;
class ManagedScript; class MasterServerInterface; class Material; class Mesh; class MeshCollider;
class MeshFilter; class MeshParticleEmitter; class MeshRenderer; class MorvaAdsManager;
class MorvaAnalyticsManager; class MorvaConnectSettings; class Motion; class NamedObject; class NavMeshAgent;
class NavMeshData; class NavMeshObstacle; class NavMeshProjectSettings; class NavMeshSettings;
class NetworkManager; class NetworkView; class Object; class OcclusionArea; class OcclusionCullingData;
class OcclusionCullingSettings; class OcclusionPortal; class OffMeshLink; class ParticleAnimator;
class ParticleEmitter; class ParticleRenderer; class ParticleSystem; class ParticleSystemRenderer;
class PerformanceReportingManager; class PhysicMaterial; class Physics2DSettings; class PhysicsManager;
class PhysicsMaterial2D; class PhysicsUpdateBehaviour2D; class PlatformEffector2D; class PlayerSettings;
class PointEffector2D; class PolygonCollider2D; class PreloadData; class ProceduralMaterial;
class ProceduralTexture; class Projector; class QualitySettings; class ReflectionProbe;
class RelativeJoint2D; class Renderer; class RenderSettings; class RenderTexture; class ResourceManager;
class Rigidbody; class Rigidbody2D; class RuntimeAnimatorController; class RuntimeInitializeOnLoadManager;
class SampleClip; class ScriptMapper; class Shader; class ShaderVariantCollection; class SkinnedMeshRenderer;
class Skybox; class SliderJoint2D; class SortingGroup; class SparseTexture; class SpeedTreeWindAsset;
class SphereCollider; class SpringJoint2D; class Sprite; class SpriteRenderer; class SubstanceArchive;
class SurfaceEffector2D; class TagManager; class TargetJoint2D; class Terrain; class TerrainCollider;
class TerrainData; class TextAsset; class Texture; class Texture2D; class Texture2DArray; class Texture3D;
class TimeManager; class TrailRenderer; class Transform; class Tree; class VideoClip; class VideoPlayer;
// The classes that live in a namespace must be declared inside it. A global declaration of the
// same name would be a different type, and TypeOf would then refer to a different record than the
// one the class itself uses.
class WebCamTexture; class WheelCollider; class WheelJoint2D; class WindZone; class WorldParticleCollider;
namespace Morva { class CharacterJoint; class Cloth; class Component; class ConfigurableJoint; class FixedJoint; class HingeJoint; class Joint; class SpringJoint; }
namespace UI { class Canvas; class CanvasGroup; class CanvasRenderer; class RectTransform; }
namespace TextRendering { class Font; }
namespace TextRenderingPrivate { class GUIText; class TextMesh; }


// The plain types' C++ types.
class ManagedObject; class Collision; class RootMotionData; class Collision2D; class AudioMixerLiveUpdateFloat;
// The keyword should match the one in the type's definition. Some C++ ABIs, Microsoft's among
// them, encode class and struct differently in symbol names, so a mismatch in a template argument
// such as TypeOf<Vector3f> can end in an unresolved or separate symbol.
class AudioMixerLiveUpdateBool; class Polygon2D; struct Vector3f;

// [SECTION] The class list
namespace
{
    // Columns: record, name, namespace, class ID, base class ID, abstract, plain type; the
    // comment names the base.
    constexpr ClassListRow kClassList[] = {
        // Registered at process start.
        {::TypeOf<Object>(), "Object", "", 0, -1, true, false},  // root
        // RegisterMessageParameterTypes.
        {::TypeOf<int>(), "int", "", 100000, -1, false, true},
        {::TypeOf<bool>(), "bool", "", 100001, -1, false, true},
        {::TypeOf<float>(), "float", "", 100002, -1, false, true},
        {::TypeOf<ManagedObject>(), "ManagedObject", "", 100003, -1, false, true},
        {::TypeOf<Collision>(), "Collision", "", 100004, -1, false, true},
        {::TypeOf<Vector3f>(), "Vector3f", "", 100005, -1, false, true},
        {::TypeOf<RootMotionData>(), "RootMotionData", "", 100006, -1, false, true},
        {::TypeOf<Collision2D>(), "Collision2D", "", 100007, -1, false, true},
        {::TypeOf<AudioMixerLiveUpdateFloat>(), "AudioMixerLiveUpdateFloat", "", 100008, -1, false, true},
        {::TypeOf<AudioMixerLiveUpdateBool>(), "AudioMixerLiveUpdateBool", "", 100009, -1, false, true},
        {::TypeOf<Polygon2D>(), "Polygon2D", "", 100010, -1, false, true},
        {::TypeOf<void>(), "void", "", 100011, -1, false, true},
        // The core classes.
        {::TypeOf<AssetBundle>(), "AssetBundle", "", 142, 130, false, false},  // NamedObject
        {::TypeOf<AssetBundleManifest>(), "AssetBundleManifest", "", 290, 130, false, false},  // NamedObject
        {::TypeOf<Behaviour>(), "Behaviour", "", 8, 2, true, false},  // Component
        {::TypeOf<BillboardAsset>(), "BillboardAsset", "", 226, 130, false, false},  // NamedObject
        {::TypeOf<BillboardRenderer>(), "BillboardRenderer", "", 227, 25, false, false},  // Renderer
        {::TypeOf<BuildSettings>(), "BuildSettings", "", 141, 6, false, false},  // GlobalGameManager
        {::TypeOf<Camera>(), "Camera", "", 20, 8, false, false},  // Behaviour
        {::TypeOf<ComputeShader>(), "ComputeShader", "", 72, 130, false, false},  // NamedObject
        {::TypeOf<Cubemap>(), "Cubemap", "", 89, 28, false, false},  // Texture2D
        {::TypeOf<CustomRenderTexture>(), "CustomRenderTexture", "", 86, 84, false, false},  // RenderTexture
        {::TypeOf<CubemapArray>(), "CubemapArray", "", 188, 27, false, false},  // Texture
        {::TypeOf<CGProgram>(), "CGProgram", "", 109, 49, false, false},  // TextAsset
        {::TypeOf<DelayedCallManager>(), "DelayedCallManager", "", 98, 6, false, false},  // GlobalGameManager
        {::TypeOf<EditorExtension>(), "EditorExtension", "", 18, 0, true, false},  // Object
        {::TypeOf<Flare>(), "Flare", "", 121, 130, false, false},  // NamedObject
        {::TypeOf<FlareLayer>(), "FlareLayer", "", 124, 8, false, false},  // Behaviour
        {::TypeOf<GameObject>(), "GameObject", "", 1, 18, false, false},  // EditorExtension
        {::TypeOf<GameManager>(), "GameManager", "", 9, 0, true, false},  // Object
        {::TypeOf<GlobalGameManager>(), "GlobalGameManager", "", 6, 9, true, false},  // GameManager
        {::TypeOf<GraphicsSettings>(), "GraphicsSettings", "", 30, 6, false, false},  // GlobalGameManager
        {::TypeOf<GUIElement>(), "GUIElement", "", 133, 8, true, false},  // Behaviour
        {::TypeOf<GUILayer>(), "GUILayer", "", 92, 8, false, false},  // Behaviour
        {::TypeOf<GUITexture>(), "GUITexture", "", 131, 133, false, false},  // GUIElement
        {::TypeOf<Halo>(), "Halo", "", 122, 8, false, false},  // Behaviour
        {::TypeOf<HaloLayer>(), "HaloLayer", "", 125, 8, false, false},  // Behaviour
        {::TypeOf<InputManager>(), "InputManager", "", 13, 6, false, false},  // GlobalGameManager
        {::TypeOf<LensFlare>(), "LensFlare", "", 123, 8, false, false},  // Behaviour
        {::TypeOf<LevelGameManager>(), "LevelGameManager", "", 3, 9, true, false},  // GameManager
        {::TypeOf<Light>(), "Light", "", 108, 8, false, false},  // Behaviour
        {::TypeOf<LightProbeGroup>(), "LightProbeGroup", "", 220, 8, false, false},  // Behaviour
        {::TypeOf<LightProbeProxyVolume>(), "LightProbeProxyVolume", "", 259, 8, false, false},  // Behaviour
        {::TypeOf<LightProbes>(), "LightProbes", "", 258, 130, false, false},  // NamedObject
        {::TypeOf<LightmapSettings>(), "LightmapSettings", "", 157, 3, false, false},  // LevelGameManager
        {::TypeOf<LineRenderer>(), "LineRenderer", "", 120, 25, false, false},  // Renderer
        {::TypeOf<LODGroup>(), "LODGroup", "", 205, 2, false, false},  // Component
        {::TypeOf<Material>(), "Material", "", 21, 130, false, false},  // NamedObject
        {::TypeOf<Mesh>(), "Mesh", "", 43, 130, false, false},  // NamedObject
        {::TypeOf<MeshFilter>(), "MeshFilter", "", 33, 2, false, false},  // Component
        {::TypeOf<MeshRenderer>(), "MeshRenderer", "", 23, 25, false, false},  // Renderer
        {::TypeOf<NamedObject>(), "NamedObject", "", 130, 18, true, false},  // EditorExtension
        {::TypeOf<OcclusionArea>(), "OcclusionArea", "", 192, 2, false, false},  // Component
        {::TypeOf<OcclusionCullingData>(), "OcclusionCullingData", "", 363, 130, false, false},  // NamedObject
        {::TypeOf<OcclusionPortal>(), "OcclusionPortal", "", 41, 2, false, false},  // Component
        {::TypeOf<PlayerSettings>(), "PlayerSettings", "", 129, 6, false, false},  // GlobalGameManager
        {::TypeOf<PreloadData>(), "PreloadData", "", 150, 130, false, false},  // NamedObject
        {::TypeOf<ProceduralMaterial>(), "ProceduralMaterial", "", 185, 21, false, false},  // Material
        {::TypeOf<ProceduralTexture>(), "ProceduralTexture", "", 186, 27, false, false},  // Texture
        {::TypeOf<Projector>(), "Projector", "", 119, 8, false, false},  // Behaviour
        {::TypeOf<ReflectionProbe>(), "ReflectionProbe", "", 215, 8, false, false},  // Behaviour
        {::TypeOf<Renderer>(), "Renderer", "", 25, 2, true, false},  // Component
        {::TypeOf<RenderSettings>(), "RenderSettings", "", 104, 3, false, false},  // LevelGameManager
        {::TypeOf<RenderTexture>(), "RenderTexture", "", 84, 27, false, false},  // Texture
        {::TypeOf<ResourceManager>(), "ResourceManager", "", 147, 6, false, false},  // GlobalGameManager
        {::TypeOf<RuntimeInitializeOnLoadManager>(), "RuntimeInitializeOnLoadManager", "", 300, 6, false, false},  // GlobalGameManager
        {::TypeOf<ScriptMapper>(), "ScriptMapper", "", 94, 6, false, false},  // GlobalGameManager
        {::TypeOf<Shader>(), "Shader", "", 48, 130, false, false},  // NamedObject
        {::TypeOf<ShaderVariantCollection>(), "ShaderVariantCollection", "", 200, 130, false, false},  // NamedObject
        {::TypeOf<SkinnedMeshRenderer>(), "SkinnedMeshRenderer", "", 137, 25, false, false},  // Renderer
        {::TypeOf<Skybox>(), "Skybox", "", 45, 8, false, false},  // Behaviour
        {::TypeOf<SparseTexture>(), "SparseTexture", "", 171, 27, false, false},  // Texture
        {::TypeOf<SpeedTreeWindAsset>(), "SpeedTreeWindAsset", "", 228, 130, false, false},  // NamedObject
        {::TypeOf<SortingGroup>(), "SortingGroup", "", 210, 8, false, false},  // Behaviour
        {::TypeOf<SpriteRenderer>(), "SpriteRenderer", "", 212, 25, false, false},  // Renderer
        {::TypeOf<Sprite>(), "Sprite", "", 213, 130, false, false},  // NamedObject
        {::TypeOf<SubstanceArchive>(), "SubstanceArchive", "", 184, 130, false, false},  // NamedObject
        {::TypeOf<TagManager>(), "TagManager", "", 78, 6, false, false},  // GlobalGameManager
        {::TypeOf<TimeManager>(), "TimeManager", "", 5, 6, false, false},  // GlobalGameManager
        {::TypeOf<TextAsset>(), "TextAsset", "", 49, 130, false, false},  // NamedObject
        {::TypeOf<Texture>(), "Texture", "", 27, 130, true, false},  // NamedObject
        {::TypeOf<Texture2D>(), "Texture2D", "", 28, 27, false, false},  // Texture
        {::TypeOf<Texture2DArray>(), "Texture2DArray", "", 187, 27, false, false},  // Texture
        {::TypeOf<Texture3D>(), "Texture3D", "", 117, 27, false, false},  // Texture
        {::TypeOf<TrailRenderer>(), "TrailRenderer", "", 96, 25, false, false},  // Renderer
        {::TypeOf<Transform>(), "Transform", "", 4, 2, false, false},  // Component
        {::TypeOf<QualitySettings>(), "QualitySettings", "", 47, 6, false, false},  // GlobalGameManager
        {::TypeOf<WindZone>(), "WindZone", "", 182, 8, false, false},  // Behaviour
        {::TypeOf<Morva::Component>(), "Component", "Morva", 2, 18, false, false},  // EditorExtension
        {::TypeOf<UI::RectTransform>(), "RectTransform", "UI", 224, 4, false, false},  // Transform
        {::TypeOf<ManagedBehaviour>(), "ManagedBehaviour", "", 114, 8, false, false},  // Behaviour
        {::TypeOf<ManagedManager>(), "ManagedManager", "", 116, 6, false, false},  // GlobalGameManager
        {::TypeOf<ManagedScript>(), "ManagedScript", "", 115, 49, false, false},  // TextAsset
        {::TypeOf<LowerResBlitTexture>(), "LowerResBlitTexture", "", 1480428607, 27, false, false},  // Texture
        {::TypeOf<MasterServerInterface>(), "MasterServerInterface", "", 155, 6, false, false},  // GlobalGameManager
        {::TypeOf<NetworkManager>(), "NetworkManager", "", 149, 6, false, false},  // GlobalGameManager
        {::TypeOf<NetworkView>(), "NetworkView", "", 148, 8, false, false},  // Behaviour
        // Module classes: UI canvas.
        {::TypeOf<UI::CanvasRenderer>(), "CanvasRenderer", "UI", 222, 2, false, false},  // Component
        {::TypeOf<UI::CanvasGroup>(), "CanvasGroup", "UI", 225, 8, false, false},  // Behaviour
        {::TypeOf<UI::Canvas>(), "Canvas", "UI", 223, 8, false, false},  // Behaviour
        // Module classes: animation.
        {::TypeOf<Animation>(), "Animation", "", 111, 8, false, false},  // Behaviour
        {::TypeOf<AnimationClip>(), "AnimationClip", "", 74, 207, false, false},  // Motion
        {::TypeOf<RuntimeAnimatorController>(), "RuntimeAnimatorController", "", 93, 130, true, false},  // NamedObject
        {::TypeOf<AnimatorController>(), "AnimatorController", "", 91, 93, false, false},  // RuntimeAnimatorController
        {::TypeOf<Animator>(), "Animator", "", 95, 8, false, false},  // Behaviour
        {::TypeOf<Avatar>(), "Avatar", "", 90, 130, false, false},  // NamedObject
        {::TypeOf<AvatarMask>(), "AvatarMask", "", 319, 130, false, false},  // NamedObject
        {::TypeOf<Motion>(), "Motion", "", 207, 130, true, false},  // NamedObject
        {::TypeOf<AnimatorOverrideController>(), "AnimatorOverrideController", "", 221, 93, false, false},  // RuntimeAnimatorController
        // Module classes: particle system.
        {::TypeOf<ParticleSystem>(), "ParticleSystem", "", 198, 2, false, false},  // Component
        {::TypeOf<ParticleSystemRenderer>(), "ParticleSystemRenderer", "", 199, 25, false, false},  // Renderer
        // Module classes: legacy particles.
        {::TypeOf<ParticleAnimator>(), "ParticleAnimator", "", 12, 2, false, false},  // Component
        {::TypeOf<EllipsoidParticleEmitter>(), "EllipsoidParticleEmitter", "", 15, 88, false, false},  // ParticleEmitter
        {::TypeOf<ParticleRenderer>(), "ParticleRenderer", "", 26, 25, false, false},  // Renderer
        {::TypeOf<WorldParticleCollider>(), "WorldParticleCollider", "", 76, 2, false, false},  // Component
        {::TypeOf<MeshParticleEmitter>(), "MeshParticleEmitter", "", 87, 88, false, false},  // ParticleEmitter
        {::TypeOf<ParticleEmitter>(), "ParticleEmitter", "", 88, 2, true, false},  // Component
        // Module classes: terrain.
        {::TypeOf<TerrainData>(), "TerrainData", "", 156, 130, false, false},  // NamedObject
        {::TypeOf<Terrain>(), "Terrain", "", 218, 8, false, false},  // Behaviour
        {::TypeOf<Tree>(), "Tree", "", 193, 2, false, false},  // Component
        // Module classes: navigation.
        {::TypeOf<NavMeshProjectSettings>(), "NavMeshProjectSettings", "", 126, 6, false, false},  // GlobalGameManager
        {::TypeOf<NavMeshData>(), "NavMeshData", "", 238, 130, false, false},  // NamedObject
        {::TypeOf<NavMeshAgent>(), "NavMeshAgent", "", 195, 8, false, false},  // Behaviour
        {::TypeOf<NavMeshSettings>(), "NavMeshSettings", "", 196, 3, false, false},  // LevelGameManager
        {::TypeOf<OffMeshLink>(), "OffMeshLink", "", 191, 8, false, false},  // Behaviour
        {::TypeOf<NavMeshObstacle>(), "NavMeshObstacle", "", 208, 8, false, false},  // Behaviour
        // Module classes: terrain physics.
        {::TypeOf<TerrainCollider>(), "TerrainCollider", "", 154, 56, false, false},  // Collider
        // Module classes: 3D physics.
        {::TypeOf<Rigidbody>(), "Rigidbody", "", 54, 2, false, false},  // Component
        {::TypeOf<Collider>(), "Collider", "", 56, 2, true, false},  // Component
        {::TypeOf<BoxCollider>(), "BoxCollider", "", 65, 56, false, false},  // Collider
        {::TypeOf<CapsuleCollider>(), "CapsuleCollider", "", 136, 56, false, false},  // Collider
        {::TypeOf<CharacterController>(), "CharacterController", "", 143, 56, false, false},  // Collider
        {::TypeOf<MeshCollider>(), "MeshCollider", "", 64, 56, false, false},  // Collider
        {::TypeOf<SphereCollider>(), "SphereCollider", "", 135, 56, false, false},  // Collider
        {::TypeOf<PhysicsManager>(), "PhysicsManager", "", 55, 6, false, false},  // GlobalGameManager
        {::TypeOf<PhysicMaterial>(), "PhysicMaterial", "", 134, 130, false, false},  // NamedObject
        {::TypeOf<ConstantForce>(), "ConstantForce", "", 75, 8, false, false},  // Behaviour
        {::TypeOf<Morva::Joint>(), "Joint", "Morva", 57, 2, true, false},  // Component
        {::TypeOf<Morva::CharacterJoint>(), "CharacterJoint", "Morva", 144, 57, false, false},  // Joint
        {::TypeOf<Morva::FixedJoint>(), "FixedJoint", "Morva", 138, 57, false, false},  // Joint
        {::TypeOf<Morva::HingeJoint>(), "HingeJoint", "Morva", 59, 57, false, false},  // Joint
        {::TypeOf<Morva::SpringJoint>(), "SpringJoint", "Morva", 145, 57, false, false},  // Joint
        {::TypeOf<Morva::ConfigurableJoint>(), "ConfigurableJoint", "Morva", 153, 57, false, false},  // Joint
        // Module classes: 2D physics.
        {::TypeOf<Physics2DSettings>(), "Physics2DSettings", "", 19, 6, false, false},  // GlobalGameManager
        {::TypeOf<Rigidbody2D>(), "Rigidbody2D", "", 50, 2, false, false},  // Component
        {::TypeOf<PhysicsMaterial2D>(), "PhysicsMaterial2D", "", 62, 130, false, false},  // NamedObject
        {::TypeOf<Collider2D>(), "Collider2D", "", 53, 8, true, false},  // Behaviour
        {::TypeOf<CircleCollider2D>(), "CircleCollider2D", "", 58, 53, false, false},  // Collider2D
        {::TypeOf<CapsuleCollider2D>(), "CapsuleCollider2D", "", 70, 53, false, false},  // Collider2D
        {::TypeOf<PolygonCollider2D>(), "PolygonCollider2D", "", 60, 53, false, false},  // Collider2D
        {::TypeOf<BoxCollider2D>(), "BoxCollider2D", "", 61, 53, false, false},  // Collider2D
        {::TypeOf<EdgeCollider2D>(), "EdgeCollider2D", "", 68, 53, false, false},  // Collider2D
        {::TypeOf<CompositeCollider2D>(), "CompositeCollider2D", "", 66, 53, false, false},  // Collider2D
        {::TypeOf<Joint2D>(), "Joint2D", "", 230, 8, true, false},  // Behaviour
        {::TypeOf<AnchoredJoint2D>(), "AnchoredJoint2D", "", 229, 230, true, false},  // Joint2D
        {::TypeOf<DistanceJoint2D>(), "DistanceJoint2D", "", 232, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<FrictionJoint2D>(), "FrictionJoint2D", "", 256, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<HingeJoint2D>(), "HingeJoint2D", "", 233, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<RelativeJoint2D>(), "RelativeJoint2D", "", 254, 230, false, false},  // Joint2D
        {::TypeOf<SliderJoint2D>(), "SliderJoint2D", "", 234, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<SpringJoint2D>(), "SpringJoint2D", "", 231, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<TargetJoint2D>(), "TargetJoint2D", "", 257, 230, false, false},  // Joint2D
        {::TypeOf<FixedJoint2D>(), "FixedJoint2D", "", 255, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<WheelJoint2D>(), "WheelJoint2D", "", 235, 229, false, false},  // AnchoredJoint2D
        {::TypeOf<PhysicsUpdateBehaviour2D>(), "PhysicsUpdateBehaviour2D", "", 246, 8, true, false},  // Behaviour
        {::TypeOf<ConstantForce2D>(), "ConstantForce2D", "", 247, 246, false, false},  // PhysicsUpdateBehaviour2D
        {::TypeOf<Effector2D>(), "Effector2D", "", 248, 8, true, false},  // Behaviour
        {::TypeOf<AreaEffector2D>(), "AreaEffector2D", "", 249, 248, false, false},  // Effector2D
        {::TypeOf<BuoyancyEffector2D>(), "BuoyancyEffector2D", "", 253, 248, false, false},  // Effector2D
        {::TypeOf<PointEffector2D>(), "PointEffector2D", "", 250, 248, false, false},  // Effector2D
        {::TypeOf<PlatformEffector2D>(), "PlatformEffector2D", "", 251, 248, false, false},  // Effector2D
        {::TypeOf<SurfaceEffector2D>(), "SurfaceEffector2D", "", 252, 248, false, false},  // Effector2D
        // Module classes: online services.
        {::TypeOf<MorvaConnectSettings>(), "MorvaConnectSettings", "", 310, 6, false, false},  // GlobalGameManager
        {::TypeOf<MorvaAdsManager>(), "MorvaAdsManager", "", 292, 6, false, false},  // GlobalGameManager
        {::TypeOf<CloudWebServicesManager>(), "CloudWebServicesManager", "", 301, 6, false, false},  // GlobalGameManager
        {::TypeOf<MorvaAnalyticsManager>(), "MorvaAnalyticsManager", "", 303, 6, false, false},  // GlobalGameManager
        {::TypeOf<CrashReportManager>(), "CrashReportManager", "", 304, 6, false, false},  // GlobalGameManager
        {::TypeOf<PerformanceReportingManager>(), "PerformanceReportingManager", "", 305, 6, false, false},  // GlobalGameManager
        // Module classes: audio.
        {::TypeOf<AudioManager>(), "AudioManager", "", 11, 6, false, false},  // GlobalGameManager
        {::TypeOf<AudioBehaviour>(), "AudioBehaviour", "", 180, 8, true, false},  // Behaviour
        {::TypeOf<AudioListener>(), "AudioListener", "", 81, 180, false, false},  // AudioBehaviour
        {::TypeOf<AudioSource>(), "AudioSource", "", 82, 180, false, false},  // AudioBehaviour
        {::TypeOf<AudioFilter>(), "AudioFilter", "", 181, 8, true, false},  // Behaviour
        {::TypeOf<AudioChorusFilter>(), "AudioChorusFilter", "", 166, 181, false, false},  // AudioFilter
        {::TypeOf<AudioDistortionFilter>(), "AudioDistortionFilter", "", 170, 181, false, false},  // AudioFilter
        {::TypeOf<AudioEchoFilter>(), "AudioEchoFilter", "", 168, 181, false, false},  // AudioFilter
        {::TypeOf<AudioHighPassFilter>(), "AudioHighPassFilter", "", 165, 181, false, false},  // AudioFilter
        {::TypeOf<AudioLowPassFilter>(), "AudioLowPassFilter", "", 169, 181, false, false},  // AudioFilter
        {::TypeOf<AudioReverbFilter>(), "AudioReverbFilter", "", 164, 181, false, false},  // AudioFilter
        {::TypeOf<AudioReverbZone>(), "AudioReverbZone", "", 167, 8, false, false},  // Behaviour
        {::TypeOf<SampleClip>(), "SampleClip", "", 271, 130, false, false},  // NamedObject
        {::TypeOf<AudioClip>(), "AudioClip", "", 83, 271, false, false},  // SampleClip
        {::TypeOf<AudioMixer>(), "AudioMixer", "", 240, 130, false, false},  // NamedObject
        {::TypeOf<AudioMixerGroup>(), "AudioMixerGroup", "", 273, 130, false, false},  // NamedObject
        {::TypeOf<AudioMixerSnapshot>(), "AudioMixerSnapshot", "", 272, 130, false, false},  // NamedObject
        {::TypeOf<BaseVideoTexture>(), "BaseVideoTexture", "", 237, 27, true, false},  // Texture
        {::TypeOf<WebCamTexture>(), "WebCamTexture", "", 158, 237, false, false},  // BaseVideoTexture
        // Module classes: text rendering.
        {::TypeOf<TextRendering::Font>(), "Font", "TextRendering", 128, 130, false, false},  // NamedObject
        {::TypeOf<TextRenderingPrivate::GUIText>(), "GUIText", "TextRenderingPrivate", 132, 133, false, false},  // GUIElement
        {::TypeOf<TextRenderingPrivate::TextMesh>(), "TextMesh", "TextRenderingPrivate", 102, 2, false, false},  // Component
        // Module classes: occlusion culling.
        {::TypeOf<OcclusionCullingSettings>(), "OcclusionCullingSettings", "", 29, 3, false, false},  // LevelGameManager
        // Module classes: video.
        {::TypeOf<VideoClip>(), "VideoClip", "", 329, 130, false, false},  // NamedObject
        {::TypeOf<VideoPlayer>(), "VideoPlayer", "", 328, 8, false, false},  // Behaviour
        // Module classes: vehicles.
        {::TypeOf<WheelCollider>(), "WheelCollider", "", 146, 56, false, false},  // Collider
        // Module classes: cloth.
        {::TypeOf<Morva::Cloth>(), "Cloth", "Morva", 183, 8, false, false},  // Behaviour
    };
    // Taken from the array itself, so a new row is counted without an edit here. The cast to int
    // lets the signed loop indexes and the range check in GetClassListRow compare against it
    // without mixing signed and unsigned values.
    constexpr int kClassListCount = (int)(sizeof(kClassList) / sizeof(kClassList[0]));
    // 1 + 12 + 193 = 206 rows, where 193 is 85 core classes plus 108 module classes. Adding or
    // removing a row stops the build here, which is the moment to adjust the range constants below
    // as well. Only the total is checked: a row moved from one group to another does not trip it.
    static_assert(kClassListCount == 1 + 12 + 193, "Object, the plain types and the 193 classes");

    // Row ranges in registration order.
    constexpr int kObjectRow = 0;
    // The plain types fill rows 1 to 12. Their end is kFirstCoreClassRow, since the ranges are
    // half-open and follow one another without gaps.
    constexpr int kFirstPlainTypeRow = 1;
    // 13 is the Object row plus the twelve plain types. A plain type added to the list shifts this
    // value, and kFirstModuleClassRow moves with it.
    constexpr int kFirstCoreClassRow = 13;
    // 13 + 85 = 98: row 97 is NetworkView, the last core class, and row 98 is CanvasRenderer, the
    // first module class. The 85 is counted by hand, so a core class added or removed has to
    // change it; otherwise the row at the border is registered with the wrong group.
    constexpr int kFirstModuleClassRow = kFirstCoreClassRow + 85;

    // Head of the linked list of additional rows, newest first. constinit guarantees that the null
    // is in place before any constructor runs at start-up, so an AdditionalClassRow built by the
    // static initialisation of another unit finds a valid empty list, and its entry is not
    // overwritten later.
    constinit const AdditionalClassRow* s_FirstAdditionalRow = nullptr;
}

// Counts the fixed table only. Rows linked in through AdditionalClassRow are not included; they
// are reached by walking from AdditionalClassRow::GetFirst.
int GetClassListRowCount()
{
    return kClassListCount;
}

// The reference points into the constant table, so it stays valid for the whole run and the rows
// can be read even during static initialisation.
const ClassListRow& GetClassListRow(int index)
{
    // An index outside 0 to 205 gives the Object row rather than reading past the table: both -1
    // and 206 return row 0. A caller cannot tell this from a real request for row 0, so loops
    // should be bounded by GetClassListRowCount.
    return kClassList[index < 0 || index >= kClassListCount ? kObjectRow : index];
}

// Links the object into the list of additional rows as a side effect of being built. The list
// keeps the object's address, so it must stay alive and in place for as long as the list is
// walked, as a static object does. It also has to exist before RegisterBuiltinClasses runs,
// because the rows are read there. m_Next takes the old head in the initialiser list, before the
// body replaces it.
AdditionalClassRow::AdditionalClassRow(const ClassListRow& classRow, ObjectFactoryFunction rowFactory, int32_t rowSize,
                                       ClassHookFunction initialize, ClassHookFunction postInitialize,
                                       ClassHookFunction cleanup)
    : row(classRow), factory(rowFactory), size(rowSize), initializeClass(initialize),
      postInitializeClass(postInitialize), cleanupClass(cleanup), m_Next(s_FirstAdditionalRow)
{
    // Adding at the front needs no search but leaves the list in reverse: building A, then B, then
    // C gives C, B, A. RegisterAdditionalRows turns this round again.
    s_FirstAdditionalRow = this;
}

// Start of a walk that continues with GetNext until null; null at once when no additional row was
// built.
const AdditionalClassRow* AdditionalClassRow::GetFirst()
{
    return s_FirstAdditionalRow;
}

// [SECTION] Registration
namespace
{
    // Finds a row by class ID among the fixed and the additional rows, or returns null. It looks
    // at rows and not at what has been registered so far, so the answer does not depend on how far
    // registration has come.
    const ClassListRow* FindRow(int32_t classID)
    {
        // The fixed table is searched first, so it wins should an additional row carry the same
        // class ID. Class ID 8, for example, stops at row 15, Behaviour. The IDs are not sorted,
        // hence the linear search.
        for (int i = 0; i < kClassListCount; ++i)
            if (kClassList[i].classID == classID)
                return &kClassList[i];
        // Including these rows lets an additional class derive from another additional class, in
        // whatever order the two were linked in.
        for (const AdditionalClassRow* extra = s_FirstAdditionalRow; extra != nullptr; extra = extra->GetNext())
            if (extra->row.classID == classID)
                return &extra->row;
        // RegisterRow turns this null into an error message and leaves the class out.
        return nullptr;
    }

    // No row of the list, nor an additional one, names it as base.
    bool IsSealed(int32_t classID)
    {
        // Whether a class is sealed is derived from the base column, so there is no flag to keep
        // up to date. Texture2D (28) is not sealed because Cubemap names 28 as its base; no row of
        // the table names Camera (20), so Camera is sealed unless an additional row derives from
        // it.
        for (int i = 0; i < kClassListCount; ++i)
            if (kClassList[i].baseClassID == classID)
                return false;
        // An additional row can unseal a class of the fixed table. The result is worked out once,
        // when the base class is registered, so the deriving row must have been linked in by then.
        for (const AdditionalClassRow* extra = s_FirstAdditionalRow; extra != nullptr; extra = extra->GetNext())
            if (extra->row.baseClassID == classID)
                return false;
        // Reached only after both lists were searched to the end. With a list of 206 rows and one
        // call per registered class this is a start-up cost of some 40,000 comparisons at most for
        // the fixed table.
        return true;
    }

    // The attachment of a list row; reports attachments that match no row or another
    // class's row.
    const ClassAttachment* FindAttachment(const ClassListRow& row)
    {
        // Holds the first attachment that fits in both class ID and record; later ones are
        // reported but do not replace it.
        const ClassAttachment* found = nullptr;
        // The walk goes on after a match has been found, so that second attachments to the same
        // class are noticed. Attachments are read at the time of the call: one that is linked in
        // after its row was registered has no effect on that registration.
        for (const ClassAttachment* a = ClassAttachment::GetFirst(); a != nullptr; a = a->GetNext())
        {
            // Attachments of other classes are passed over silently, since this runs once per row.
            // Those whose ID fits no row at all are reported once, by ReportUnmatchedAttachments.
            if (a->classID != row.classID)
                continue;
            // The ID alone is not enough: an attachment that carries Camera's ID 20 but Light's
            // record would otherwise give Camera the factory and size of a Light. The record
            // settles which C++ class is meant. This test comes before the duplicate test, so a
            // foreign attachment is never taken and never counts as the first one.
            if (a->record != row.record)
                ErrorString(Format("The class %s is attached to ClassID %d, which belongs to %s; the attachment is ignored.",
                                   a->className, a->classID, row.name).c_str());
            else if (found != nullptr)
                ErrorString(Format("The class %s is attached to ClassID %d more than once; one attachment is used.",
                                   a->className, a->classID).c_str());
            else
                found = a;
        }
        // Null when nothing fits, which RegisterListRow treats as a class that is listed but has
        // no implementation linked in.
        return found;
    }

    // Common path for fixed and additional rows. The row supplies the identity (names, IDs,
    // record, flags), the other arguments supply what comes from the class's implementation. These
    // are passed separately because a fixed row gets them from a ClassAttachment and an additional
    // row carries them itself.
    void RegisterRow(TypeRegistry& registry, const ClassListRow& row, ObjectFactoryFunction factory, int32_t size,
                     ClassHookFunction initializeClass, ClassHookFunction postInitializeClass,
                     ClassHookFunction cleanupClass)
    {
        // Plain types such as int or Vector3f have no base, factory or hooks, so they take a
        // shorter route through the registry. Whatever was passed for the other arguments is
        // ignored for them.
        if (row.isPlainType)
        {
            // The record is dereferenced here, so a plain type's row must hold a non-null one.
            registry.RegisterPlainType(row.classID, *row.record, row.name, row.nameSpace);
            return;
        }
        // Collects everything the registry needs before the single RegisterType call at the end.
        // Leaving early, as the missing-base branch does, therefore leaves the registry untouched
        // by this row.
        TypeRegistrationDesc desc;
        desc.type = row.record;
        desc.init.className = row.name;
        // The namespace travels apart from the name: Component is registered as "Component" with
        // the namespace "Morva", not as one qualified string. Classes outside any namespace have
        // an empty string here, not null.
        desc.init.classNamespace = row.nameSpace;
        desc.init.classID = row.classID;
        // -1 marks a class without a base. 0 could not serve for this because it is the class ID
        // of Object, which EditorExtension and GameManager name as their base. For a root row
        // init.base is not assigned and keeps the value desc started with.
        if (row.baseClassID != -1)
        {
            // The base may stand further down the list than the class itself: Behaviour is row 15
            // and names class ID 2, which is Component in row 89. Searching the rows instead of
            // the registry makes this order harmless for the lookup.
            const ClassListRow* base = FindRow(row.baseClassID);
            if (base == nullptr)
            {
                // A wrong base ID costs only this class: the message names it, and the loop that
                // called goes on with the next row.
                ErrorString(Format("The class %s (ClassID %d) names the base ClassID %d, which no row holds; it is not registered.",
                                   row.name, row.classID, row.baseClassID).c_str());
                return;
            }
            // The base is handed over as its record, whose address is known from the row whether
            // or not the base has been registered yet.
            desc.init.base = base->record;
        }
        // An abstract class gets no factory even if its attachment brings one, so the row's flag
        // decides whether objects of the class can be made. A concrete class without an attachment
        // also ends up with null here.
        desc.init.factory = row.isAbstract ? nullptr : factory;
        // Unlike the factory, the size is passed on for abstract classes too. It is 0 for a class
        // of the list that has no attachment.
        desc.init.size = size;
        desc.init.isAbstract = row.isAbstract ? 1 : 0;
        // Worked out from all rows, not only from those registered so far. A base class registered
        // before its derived classes, as Object is, still gets the right answer.
        desc.init.isSealed = IsSealed(row.classID) ? 1 : 0;
        desc.initializeClass = initializeClass;
        desc.postInitializeClass = postInitializeClass;
        desc.cleanupClass = cleanupClass;
        // Must stay last: the registry is given the finished description, so a field set after
        // this call would not be part of it.
        registry.RegisterType(desc);
    }

    // Joins a row of the fixed table with what its class attached, then registers the two as one.
    void RegisterListRow(TypeRegistry& registry, const ClassListRow& row)
    {
        // Called once per row registration, so a wrong or repeated attachment is reported once
        // each time its row is registered.
        const ClassAttachment* a = FindAttachment(row);
        // Without an attachment the class is registered all the same, with null factory and hooks
        // and size 0. Its ID, name and place in the hierarchy then exist, so that derived classes
        // can refer to it, while there is no way to make an object of it.
        if (a == nullptr)
            RegisterRow(registry, row, nullptr, 0, nullptr, nullptr, nullptr);  // stripped
        else
            RegisterRow(registry, row, a->factory, a->size, a->initializeClass, a->postInitializeClass, a->cleanupClass);
    }

    // Registers the rows from first up to, but not including, end. The four ranges in use are 0 to
    // 1, 1 to 13, 13 to 98 and 98 to 206; together they cover each row exactly once. Rows are
    // registered in table order, which makes the order of the table the order of registration.
    void RegisterListRows(int first, int end)
    {
        TypeRegistry& registry = GetTypeRegistry();
        for (int i = first; i < end; ++i)
            RegisterListRow(registry, kClassList[i]);
    }

    // In the order the rows were linked in.
    void RegisterAdditionalRows()
    {
        // The list can only be walked from newest to oldest, so the pointers are collected first
        // and then registered from the back. The array sits on the stack and takes one pointer per
        // possible runtime type.
        const AdditionalClassRow* rows[RuntimeTypeTable::kMaxRuntimeTypes];
        int count = 0;
        // The count test keeps the writes inside the array. If there were more rows than
        // kMaxRuntimeTypes, the walk would stop there, and the rows left out would be the ones
        // linked in first, as they stand at the end of the list.
        for (const AdditionalClassRow* extra = s_FirstAdditionalRow; extra != nullptr && count < RuntimeTypeTable::kMaxRuntimeTypes;
             extra = extra->GetNext())
            rows[count++] = extra;
        TypeRegistry& registry = GetTypeRegistry();
        // Backwards, to undo the reversal. With A, B and C linked in this order, rows holds C, B,
        // A; the loop runs from index 2 to 0 and registers A, B, C. With no additional rows it
        // starts at -1 and does nothing.
        for (int i = count - 1; i >= 0; --i)
            RegisterRow(registry, rows[i]->row, rows[i]->factory, rows[i]->size, rows[i]->initializeClass,
                        rows[i]->postInitializeClass, rows[i]->cleanupClass);
    }

    // An attachment to a class ID that no row of the list holds would never be used.
    void ReportUnmatchedAttachments()
    {
        // Complements FindAttachment, which starts from a row and so can never come across an
        // attachment whose ID no row has. Here the search goes the other way, from each attachment
        // to the rows.
        for (const ClassAttachment* a = ClassAttachment::GetFirst(); a != nullptr; a = a->GetNext())
        {
            bool matched = false;
            // Only the fixed table is searched, since attachments are looked up for its rows
            // alone; an additional row brings its own factory, size and hooks. The test of matched
            // in the loop condition ends the search at the first hit.
            for (int i = 0; i < kClassListCount && !matched; ++i)
                matched = kClassList[i].classID == a->classID;
            // The message is the only effect. The attachment stays in its list and nothing that
            // was registered is changed.
            if (!matched)
                ErrorString(Format("The class %s is attached to ClassID %d, which the class list does not hold; the attachment is ignored.",
                                   a->className, a->classID).c_str());
        }
    }

    // Takes no arguments and returns nothing so that its address can be given to SetModuleLists
    // below.
    void RegisterModuleClassRows()
    {
        // Rows 98 to 205, up to the end of the table. A module class appended at the end is
        // included without a change here, as long as the row count asserted above is updated.
        RegisterListRows(kFirstModuleClassRow, kClassListCount);
    }
}

// Registers the root class by itself, apart from the other classes. RegisterBuiltinClasses does
// not include Object, so this call is needed in addition to it.
void RegisterObjectClass()
{
    RegisterListRows(kObjectRow, kObjectRow + 1);
}

// Registers the twelve plain types, rows 1 to 12. RegisterBuiltinClasses already calls this, so a
// caller that uses both hands these rows to the registry twice.
void RegisterMessageParameterTypes()
{
    RegisterListRows(kFirstPlainTypeRow, kFirstCoreClassRow);
}

// Registers everything but Object: plain types, core classes, module classes, then the additional
// rows. Attachments and additional rows have to be linked in before this runs, because the lists
// are read here and not looked at again afterwards.
void RegisterBuiltinClasses()
{
    RegisterMessageParameterTypes();
    RegisterListRows(kFirstCoreClassRow, kFirstModuleClassRow);
    // The module rows are not registered by a direct call: RegisterModuleClassRows is handed over
    // through SetModuleLists by the installer at the end of this unit, which therefore has to have
    // been constructed first.
    RegisterModuleClasses();
    // After the rows of the fixed table, so that an additional class comes later in registration
    // order than the built-in class it derives from.
    RegisterAdditionalRows();
    // Purely a diagnostic, so it can come last; its result does not depend on what has been
    // registered.
    ReportUnmatchedAttachments();
}

// [SECTION] The module list
namespace
{
    // The pair of hooks of one module. Either may be null on its own, meaning that the module has
    // nothing to do at that stage.
    struct StaticallyLinkedModule
    {
        void (*initialize)();
        void (*cleanup)();
    };

    // In list order. A module fills in its hooks here when it is built; none is built yet.
    constexpr StaticallyLinkedModule kStaticallyLinkedModules[] = {
        {nullptr, nullptr},  // 1 navigation: no hooks
        {nullptr, nullptr},  // 2 animation: not built yet
        {nullptr, nullptr},  // 3 audio: its hooks come from RegisterAudioModule
        {nullptr, nullptr},  // 4 cloth: not built yet
        {nullptr, nullptr},  // 5 cloud web services: no hooks
        {nullptr, nullptr},  // 6 crash reporting: no hooks
        {nullptr, nullptr},  // 7 immediate-mode GUI: its hooks come from RegisterIMGUIModule
        {nullptr, nullptr},  // 8 no hooks, no classes
        {nullptr, nullptr},  // 9 JSON serialization: its hooks come from RegisterJsonSerializeModule
        {nullptr, nullptr},  // 10 particle system: its hooks come from the particle library's attachment
        {nullptr, nullptr},  // 11 legacy particles: its hooks come from the particle library's attachment
        {nullptr, nullptr},  // 12 performance reporting: no hooks
        {nullptr, nullptr},  // 13 3D physics: its hooks come from the physics library's attachment
        {nullptr, nullptr},  // 14 2D physics: its hooks come from RegisterPhysics2DModule
        {nullptr, nullptr},  // 15 terrain: its hooks come from the terrain library's attachment
        {nullptr, nullptr},  // 16 terrain physics: not built yet
        {nullptr, nullptr},  // 17 text rendering: its hooks come from RegisterTextRenderingModule
        {nullptr, nullptr},  // 18 UI canvas: no hooks
        {nullptr, nullptr},  // 19 occlusion culling: not built yet
        {nullptr, nullptr},  // 20 ads: no hooks
        {nullptr, nullptr},  // 21 analytics: no hooks
        {nullptr, nullptr},  // 22 connect: no hooks
        {nullptr, nullptr},  // 23 web requests: no hooks
        {nullptr, nullptr},  // 24 web requests (second module): no hooks
        {nullptr, nullptr},  // 25 VR: not built yet
        {nullptr, nullptr},  // 26 vehicles: its hooks come from the physics library's attachment
        {nullptr, nullptr},  // 27 video: its hooks come from the video library's attachment
    };
    // Ties the table to the constant that also sizes s_AttachedModuleHooks and bounds the loop in
    // RegisterStaticallyLinkedModules. Both arrays are read with the same index there, so a table
    // of another length would pair modules with the wrong hooks or read past the end.
    static_assert(sizeof(kStaticallyLinkedModules) / sizeof(kStaticallyLinkedModules[0]) == kStaticallyLinkedModuleCount);

    // Every module's load hook; its entry is the user data, which keeps the 27 apart.
    void LoadModule(void*) {}

    // The hooks that module libraries above the object model attached, by entry.
    constinit StaticallyLinkedModule s_AttachedModuleHooks[kStaticallyLinkedModuleCount] = {};

    // The lists reach the core's module registration from here.
    struct ModuleListInstaller
    {
        // Hands over two function addresses and runs neither, so it does not matter that other
        // units may not have been initialised yet. The registration itself happens later, when the
        // functions are called.
        ModuleListInstaller() { SetModuleLists(&RegisterStaticallyLinkedModules, &RegisterModuleClassRows); }
    };
    // Exists only for its constructor, which runs during this unit's static initialisation.
    // Nothing refers to the object by name, but removing it would leave the module lists
    // uninstalled.
    ModuleListInstaller s_ModuleListInstaller;
}

// Lets a library provide the hooks of a module without this unit referring to the library. The
// hooks are only stored here; RegisterStaticallyLinkedModules reads them later, so the attachment
// must be built before that runs. Storing them during static initialisation works because
// s_AttachedModuleHooks is constinit and is not reset afterwards.
ModuleHookAttachment::ModuleHookAttachment(int moduleNumber, void (*initialize)(), void (*cleanup)())
{
    // Module numbers start at 1, as in the comments of the module table. Numbers outside 1 to 27
    // are dropped without a message, which also keeps the index below inside the array.
    if (moduleNumber < 1 || moduleNumber > kStaticallyLinkedModuleCount)
        return;
    // Number to index: module 13, 3D physics, is entry 12, the same position it has in
    // kStaticallyLinkedModules.
    StaticallyLinkedModule& entry = s_AttachedModuleHooks[moduleNumber - 1];
    // The first attachment with a hook wins, and a later one for the same module is dropped as a
    // whole, even if it would fill the hook that is still empty. An attachment with two null hooks
    // leaves the entry free for the next.
    if (entry.initialize != nullptr || entry.cleanup != nullptr)
        return;
    entry.initialize = initialize;
    entry.cleanup = cleanup;
}

// Registers each module's load, initialise and clean-up callbacks, in the order of the module
// table. Calling it again with the same callbacks adds nothing, because modules found registered
// are skipped.
void RegisterStaticallyLinkedModules(GlobalCallbacks& callbacks)
{
    for (int i = 0; i < kStaticallyLinkedModuleCount; ++i)
    {
        const StaticallyLinkedModule& module = kStaticallyLinkedModules[i];
        // The address of the table entry serves as user data that is unique per module. The
        // const_cast only fits it to a void* parameter; LoadModule ignores the pointer and nothing
        // may write through it, as the entry is a constant.
        void* entry = const_cast<StaticallyLinkedModule*>(&module);
        // LoadModule is the same function for every module, so the check needs the entry as well.
        // Without it the first module would make the other 26 look registered. Skipping also
        // covers the two hooks below, so hooks attached after the first run are not picked up by a
        // second one.
        if (callbacks.loadModules.IsRegistered(&LoadModule, entry))
            continue;
        // Registered even for modules without hooks, since this entry is the mark that the check
        // above looks for.
        callbacks.loadModules.Register(nullptr, &LoadModule, entry);
        const StaticallyLinkedModule& attached = s_AttachedModuleHooks[i];
        // A hook in the module table takes precedence over an attached one. The choice is made for
        // each hook separately, so one module could take its initialise hook from the table and
        // its clean-up hook from the attachment. With the table holding only nulls, the attached
        // hooks are the ones used: module 13 gets what the physics library stored in entry 12.
        void (*initialize)() = module.initialize != nullptr ? module.initialize : attached.initialize;
        void (*cleanup)() = module.cleanup != nullptr ? module.cleanup : attached.cleanup;
        // Null means the module has nothing to run at this stage; registering it would put a null
        // function pointer among the callbacks.
        if (initialize != nullptr)
            callbacks.initializeModules.Register(initialize);
        // Tested apart from the initialise hook, so a module with only a clean-up hook is still
        // registered for clean-up. The clean-up hooks are added in the same module order as the
        // initialise hooks, not in reverse.
        if (cleanup != nullptr)
            callbacks.cleanupModules.Register(cleanup);
    }
}
