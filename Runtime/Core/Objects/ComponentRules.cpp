/*
 * Decides whether a component may join a game object and which others must come with it, then
 * creates them. The name tables compiled in here are expanded, on the first query, into per-class
 * sets of requirements and conflicts. AddComponent plans first: CollectComponentsToAdd recurses
 * through native and script requirements and lists them ahead of the components that need them,
 * adding nothing to the object yet. Only a plan that passes is carried out, entry by entry, by
 * AddComponentInternal. The by-name and create-object functions lead into the same path, while
 * AddComponentUnchecked skips planning.
 */
#include "Runtime/Core/Objects/ComponentRules.h"

#include <stdarg.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"

// A declaration is enough, because the class serves only as the template argument of TypeOf and
// Is.
class ManagedBehaviour;

// [SECTION] The compiled-in tables
namespace
{
    // Every class in the list, along with whatever derives from it, needs a component of the
    // required type. The order of the groups carries through to planning: TextMesh is named under
    // Transform and under MeshRenderer, so its requirements are handled in that order.
    struct RequirementGroup
    {
        const char* required;
        const char* const* classes;
        int count;
    };

    const char* const kRequireTransform[] = {
        "BillboardRenderer", "Camera", "Halo", "MeshFilter", "SkinnedMeshRenderer", "Renderer", "TrailRenderer",
        "LineRenderer", "MeshRenderer", "GUIElement", "GUITexture", "Light", "SpriteRenderer", "SortingGroup",
        "ParticleSystem", "ParticleSystemRenderer", "WorldParticleCollider", "Rigidbody", "Collider", "BoxCollider",
        "SphereCollider", "MeshCollider", "CapsuleCollider", "CharacterController", "Rigidbody2D", "Collider2D",
        "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "CapsuleCollider2D", "CompositeCollider2D",
        "PolygonCollider2D", "Joint2D", "AnchoredJoint2D", "SpringJoint2D", "DistanceJoint2D", "FrictionJoint2D",
        "HingeJoint2D", "RelativeJoint2D", "SliderJoint2D", "TargetJoint2D", "FixedJoint2D", "WheelJoint2D",
        "WheelCollider", "Cloth", "AudioListener", "AudioSource", "AudioReverbZone", "TextMesh", "TerrainCollider",
        "VideoPlayer", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer",
    };
    const char* const kRequireCamera[] = {"FlareLayer", "GUILayer"};
    const char* const kRequireRigidbody[] = {"Joint", "ConstantForce"};
    const char* const kRequireRigidbody2D[] = {
        "CompositeCollider2D", "Joint2D", "AnchoredJoint2D", "SpringJoint2D", "DistanceJoint2D", "FrictionJoint2D",
        "HingeJoint2D", "RelativeJoint2D", "SliderJoint2D", "TargetJoint2D", "FixedJoint2D", "WheelJoint2D",
        "ConstantForce2D",
    };
    const char* const kRequireSkinnedMeshRenderer[] = {"Cloth"};
    const char* const kRequireAudioBehaviour[] = {
        "AudioLowPassFilter", "AudioHighPassFilter", "AudioDistortionFilter",
        "AudioEchoFilter", "AudioChorusFilter", "AudioReverbFilter",
    };
    const char* const kRequireMeshRenderer[] = {"TextMesh"};
    const char* const kRequireRectTransform[] = {"Canvas"};

// The count comes from sizeof, so LIST has to be a real array; a pointer would compile and give a
// wrong count. kRequireCamera holds two pointers, 16 bytes divided by 8 on a 64-bit target, which
// gives 2.
#define MORVA_REQUIREMENT_GROUP(NAME, LIST) {NAME, LIST, (int)(sizeof(LIST) / sizeof(LIST[0]))}
    const RequirementGroup kRequirementGroups[] = {
        MORVA_REQUIREMENT_GROUP("Transform", kRequireTransform),
        MORVA_REQUIREMENT_GROUP("Camera", kRequireCamera),
        MORVA_REQUIREMENT_GROUP("Rigidbody", kRequireRigidbody),
        MORVA_REQUIREMENT_GROUP("Rigidbody2D", kRequireRigidbody2D),
        MORVA_REQUIREMENT_GROUP("SkinnedMeshRenderer", kRequireSkinnedMeshRenderer),
        MORVA_REQUIREMENT_GROUP("AudioBehaviour", kRequireAudioBehaviour),
        MORVA_REQUIREMENT_GROUP("MeshRenderer", kRequireMeshRenderer),
        MORVA_REQUIREMENT_GROUP("RectTransform", kRequireRectTransform),
    };
#undef MORVA_REQUIREMENT_GROUP

    // Each row: every class of the first list conflicts with every class of the second.
    struct ConflictRow
    {
        // Slots a row leaves out are null through aggregate initialisation, and the build loop
        // skips them. Four names per side is the limit; a fifth does not compile.
        const char* classes[4];
        const char* conflicting[4];
    };
    // A row works in one direction, since planning looks up only the conflicts of the class being
    // added. Refusing a pair in either order takes two rows, as with MeshFilter and TextMesh. The
    // row from the four 3D physics classes to the three 2D ones stands for 4 x 3 = 12 pairs,
    // before derived classes are counted.
    const ConflictRow kConflictRows[] = {
        {{"MeshFilter"}, {"TextMesh"}},
        {{"TextMesh"}, {"MeshFilter"}},
        {{"MeshFilter"}, {"SpriteRenderer"}},
        {{"MeshRenderer"}, {"SpriteRenderer"}},
        {{"SpriteRenderer"}, {"MeshFilter"}},
        {{"SpriteRenderer"}, {"MeshRenderer"}},
        {{"Rigidbody", "Collider", "Joint", "ConstantForce"}, {"Rigidbody2D", "Collider2D", "Joint2D"}},
        {{"Rigidbody2D", "Collider2D", "Joint2D"}, {"Rigidbody", "Collider", "Joint", "ConstantForce"}},
        {{"PhysicsUpdateBehaviour2D"}, {"Rigidbody", "Collider", "Joint"}},
        {{"Effector2D"}, {"Rigidbody", "Collider", "Effector2D"}},
    };

    // Exact classes of which a game object may hold several.
    const char* const kMultipleAllowed[] = {
        "SpringJoint2D", "DistanceJoint2D", "FixedJoint2D", "FrictionJoint2D", "HingeJoint2D", "RelativeJoint2D",
        "TargetJoint2D", "SliderJoint2D", "WheelJoint2D", "ConstantForce2D", "HingeJoint", "FixedJoint",
        "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource", "VideoPlayer", "OffMeshLink", "Skybox",
        "ManagedBehaviour", "NetworkView", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
        "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D", "CapsuleCollider2D",
    };
}

// [SECTION] The expanded tables
namespace
{
    // Per runtime type index an ordered set of classes, stored flat: the sets of index i are
    // entries [offsets[i], offsets[i + 1]).
    class TypeSetTable
    {
    public:
        TypeSetTable() : m_Pairs(kMemResource), m_Offsets(kMemResource), m_Entries(kMemResource) {}

        void Clear()
        {
            m_Pairs.clear();
            m_Offsets.clear();
            m_Entries.clear();
        }

        // For every class derived from type (itself included) and for type, other joins the set.
        void AddToDerived(const TypeRecord& type, const TypeRecord* other)
        {
            // The pair is stored for each subclass here, so a lookup needs no walk up the class
            // hierarchy. The same pair can arrive more than once, for instance when a base class
            // and its subclass are both listed for Transform; Finish drops the repeat.
            dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
            GetTypeRegistry().FindAllDerivedTypes(type, derived, false);
            for (const TypeRecord* d : derived)
                m_Pairs.PushBack(Pair{d->runtimeTypeIndex, other});
        }

        // Groups the pairs by class in their order of addition, dropping repeats.
        void Finish(int typeCount)
        {
            // A counting sort: owner i is counted in slot i + 1, so that the running sum turns
            // counts into start offsets. With 3 types and the pairs (0,A) (2,B) (0,A) (2,C), the
            // slots hold 0,2,0,2 and become 0,2,2,4. Owners index the array unchecked, so
            // typeCount must exceed the largest one.
            m_Offsets.resize(typeCount + 1, 0, true);
            for (const Pair& pair : m_Pairs)
                ++m_Offsets[pair.owner + 1];
            for (int i = 0; i < typeCount; ++i)
                m_Offsets[i + 1] += m_Offsets[i];
            dynamic_array<int32_t> filled(kMemTempAlloc);
            filled.resize(typeCount, 0, true);
            m_Entries.resize(m_Pairs.size(), nullptr, true);
            for (const Pair& pair : m_Pairs)
            {
                // filled holds the number of distinct entries written so far for each owner, and
                // the scan covers just those. In the example the second (0,A) is not stored, which
                // leaves filled at 1,0,2 and slot 1 unused.
                const TypeRecord** begin = m_Entries.data() + m_Offsets[pair.owner];
                const TypeRecord** end = begin + filled[pair.owner];
                bool present = false;
                for (const TypeRecord** it = begin; it != end; ++it)
                    present |= *it == pair.other;
                if (!present)
                    begin[filled[pair.owner]++] = pair.other;
            }
            // Close the gaps the repeats left.
            int32_t write = 0;
            for (int i = 0; i < typeCount; ++i)
            {
                // The old start must be read before it is overwritten. Moving entries within the
                // same array works because write never gets ahead of read: earlier sets can only
                // have shrunk. The example ends with the entries A,B,C and the offsets 0,1,1,3.
                const int32_t read = m_Offsets[i];
                m_Offsets[i] = write;
                for (int32_t k = 0; k < filled[i]; ++k)
                    m_Entries[write++] = m_Entries[read + k];
            }
            m_Offsets[typeCount] = write;
            m_Entries.resize_without_fill(write);
            m_Pairs.clear();
        }

        const TypeRecord* const* Get(const TypeRecord& type, int& count) const
        {
            const int32_t index = type.runtimeTypeIndex;
            // Turns away classes without a runtime index, classes numbered after the table was
            // sized, and lookups made before Finish, when there are no offsets. With 3 types there
            // are 4 offsets: index 2 passes because 3 < 4, index 3 does not.
            if (index < 0 || (size_t)index + 1 >= m_Offsets.size())
            {
                count = 0;
                return nullptr;
            }
            count = m_Offsets[index + 1] - m_Offsets[index];
            // The pointer leads into m_Entries and holds until the next Clear or Finish. An empty
            // set gives null, so callers must go by count.
            return count != 0 ? m_Entries.data() + m_Offsets[index] : nullptr;
        }

        bool Contains(const TypeRecord& type, const TypeRecord& other) const
        {
            int count = 0;
            const TypeRecord* const* set = Get(type, count);
            // Compares record addresses, so a class derived from a member of the set does not
            // count as contained.
            for (int i = 0; i < count; ++i)
                if (set[i] == &other)
                    return true;
            return false;
        }

    private:
        struct Pair
        {
            int32_t owner;
            const TypeRecord* other;
        };
        dynamic_array<Pair> m_Pairs;
        dynamic_array<int32_t> m_Offsets;
        dynamic_array<const TypeRecord*> m_Entries;
    };

    struct ComponentRuleTables
    {
        // Kept apart from the allocation: the start-up hook only creates the object, and the first
        // query fills it.
        bool built = false;
        TypeSetTable required;
        TypeSetTable conflicts;
        dynamic_array<uint8_t> multipleAllowed{kMemResource};  // by runtime type index
    };

    ComponentRuleTables* s_Tables = nullptr;
    ComponentStandInMaker s_StandInMaker = nullptr;

    // Null for a name the registry lacks and for a class without a runtime type index. The build
    // skips such names silently, so the lists may mention classes that are not registered.
    const TypeRecord* FindRegistered(const char* name)
    {
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
        return type != nullptr && type->HasRuntimeTypeIndex() ? type : nullptr;
    }

    void BuildComponentRequirementTables(ComponentRuleTables& tables)
    {
        tables.required.Clear();
        tables.conflicts.Clear();
        tables.multipleAllowed.clear();

        for (const RequirementGroup& group : kRequirementGroups)
        {
            const TypeRecord* required = FindRegistered(group.required);
            if (required == nullptr)
                continue;
            for (int i = 0; i < group.count; ++i)
                if (const TypeRecord* type = FindRegistered(group.classes[i]))
                    tables.required.AddToDerived(*type, required);
        }
        for (const ConflictRow& row : kConflictRows)
        {
            for (const char* name : row.classes)
            {
                const TypeRecord* type = name != nullptr ? FindRegistered(name) : nullptr;
                if (type == nullptr)
                    continue;
                for (const char* otherName : row.conflicting)
                    if (const TypeRecord* other = otherName != nullptr ? FindRegistered(otherName) : nullptr)
                        tables.conflicts.AddToDerived(*type, other);
            }
        }

        // Finish consumes the collected pairs, so it has to follow the last AddToDerived. All
        // three tables are sized by the same count, which keeps one runtime type index valid for
        // each of them.
        const int typeCount = GetTypeRegistry().GetRuntimeTypeCount();
        tables.required.Finish(typeCount);
        tables.conflicts.Finish(typeCount);
        tables.multipleAllowed.resize(typeCount, 0, true);
        // Marks the exact class alone, unlike the two sets above, which spread to derived classes.
        // A new subclass of BoxCollider would inherit its requirements and conflicts but could be
        // added only once until it is listed by name.
        for (const char* name : kMultipleAllowed)
            if (const TypeRecord* type = FindRegistered(name))
                tables.multipleAllowed[type->runtimeTypeIndex] = 1;
        tables.built = true;
    }

    // Allocates if a query comes before the start-up hook, and builds on the first query. The
    // build happens once per allocation, so classes have to be registered before that query; one
    // registered later gets no rules from these tables.
    ComponentRuleTables& GetTables()
    {
        if (s_Tables == nullptr)
            InitializeComponentRequirementTables(nullptr);
        if (!s_Tables->built)
            BuildComponentRequirementTables(*s_Tables);
        return *s_Tables;
    }

    InitializeAndCleanupRegistrar s_ComponentRuleTablesRegistrar(&InitializeComponentRequirementTables,
                                                                  &CleanupComponentRequirementTables, 0);
}

void InitializeComponentRequirementTables(void*)
{
    // Leaves existing tables alone, since an early query through GetTables may have created and
    // filled them already.
    if (s_Tables == nullptr)
        s_Tables = MORVA_NEW(ComponentRuleTables, kMemResource)();
}

void CleanupComponentRequirementTables(void*)
{
    if (s_Tables == nullptr)
        return;
    MORVA_DELETE(s_Tables, kMemResource);
    // With the pointer null again, a later query allocates and builds anew. Arrays handed out by
    // GetRequiredComponents are gone from here on.
    s_Tables = nullptr;
}

// Gives direct requirements only, in an array the tables own. Joint lists Rigidbody but not the
// Transform that Rigidbody needs in turn; planning finds that one by recursion.
const TypeRecord* const* GetRequiredComponents(const TypeRecord& type, int& count)
{
    return GetTables().required.Get(type, count);
}

// True only for a requirement recorded in the tables as exactly this class. Requirements of
// requirements and those declared by scripts are not considered.
bool IsComponentRequiredBy(const TypeRecord& type, const TypeRecord& required)
{
    return GetTables().required.Contains(type, required);
}

bool IsComponentAllowedMultipleTimes(const TypeRecord& type)
{
    const dynamic_array<uint8_t>& set = GetTables().multipleAllowed;
    // The bounds test makes a class without an index, or one numbered after the build, count as
    // allowed once only.
    const int32_t index = type.runtimeTypeIndex;
    return index >= 0 && (size_t)index < set.size() && set[index] != 0;
}

void SetComponentStandInMaker(ComponentStandInMaker maker)
{
    // One maker is held at a time: a new call replaces the previous one, and null turns the
    // fallback in CreateComponentOfType off.
    s_StandInMaker = maker;
}

// [SECTION] Planning
namespace
{
    // One component to create. type is non-null; scriptClass is set only where the native type is
    // ManagedBehaviour and a particular script is meant.
    struct PlanEntry
    {
        const TypeRecord* type;
        ScriptingClass* scriptClass;
    };
    typedef dynamic_array<PlanEntry> PlanList;

    // Replaces whatever text the caller's string held. Callers may pass null when they do not want
    // the reason; the return value still reports the failure.
    void SetError(core::string* error, const core::string& text)
    {
        if (error != nullptr)
            *error = text;
    }

    bool IsManagedBehaviourType(const TypeRecord& type)
    {
        return type.IsDerivedFrom(::TypeOf<ManagedBehaviour>());
    }

    bool HasComponentDerivedFrom(const GameObject& gameObject, const TypeRecord& type)
    {
        return gameObject.QueryComponentByType(&type) != nullptr;
    }

    // A subclass satisfies the requirement as well, so a planned class derived from Transform
    // keeps a second Transform out of the plan.
    bool HasPendingDerivedFrom(const PlanList& pending, const TypeRecord& type)
    {
        for (const PlanEntry& entry : pending)
            if (entry.type->IsDerivedFrom(type))
                return true;
        return false;
    }

    // The managed class a plan entry or component stands for.
    ScriptingClass* ManagedClassOfEntry(const PlanEntry& entry)
    {
        // Script entries all share the ManagedBehaviour type record, so the record cannot tell one
        // script from another; the stored class has to take precedence.
        if (entry.scriptClass != nullptr)
            return entry.scriptClass;
        return GetScriptingHooks().ClassForTypeRecord(entry.type);
    }

    ScriptingClass* ManagedClassOfComponent(Morva::Component& component)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        // A script component is asked for its own class for the same reason: its type record would
        // not identify the script.
        if (component.Is<ManagedBehaviour>())
            return hooks.BehaviourGetScriptClass(&component);
        return hooks.ClassForTypeRecord(component.GetTypeRecord());
    }

    // Declared ahead because the recursion runs both ways: CollectScriptRequirements calls this
    // function, which in turn calls CollectScriptRequirements.
    bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord& type, ScriptingClass* scriptClass,
                                PlanList& toAdd, PlanList& pending, core::string* error);

    // An abstract requirement cannot be met by adding it: name the classes that would.
    bool CheckRequiredComponentConcrete(GameObject& gameObject, const TypeRecord& required, core::string* error)
    {
        // Runs before the recursion into a requirement, so the user is told which concrete classes
        // to choose from. Two candidates A and B produce the text 'A' or 'B'. Without this step
        // the plainer abstract-class error of CollectComponentsToAdd would appear instead.
        if (!required.isAbstract)
            return true;
        dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
        GetTypeRegistry().FindAllDerivedTypes(required, concrete, true);
        core::string names(kMemTempAlloc);
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            if (i != 0)
                names += " or ";
            names += "'";
            names += concrete[i]->className;
            names += "'";
        }
        SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                               names.c_str(), gameObject.GetName()));
        return false;
    }

    bool CheckScriptState(ScriptingClass* scriptClass, core::string* error)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        Object* script = hooks.FindScriptForClass(scriptClass);
        // A class with no script object passes: there is no state to object to.
        if (script == nullptr)
            return true;
        const int code = hooks.ScriptGetStateCode(script);
        if (code == kScriptStateReady)
            return true;
        const char* name = hooks.ScriptGetName(script);
        // The order decides which message wins when several apply. A name mismatch is reported
        // first, then an editor script whatever its remaining state, and only then the specific
        // codes; the last branch catches every other code.
        if (code == kScriptStateClassNameMismatch)
            SetError(error, Format("Can't add script behaviour %s. The scripts file name does not match the name of the "
                                   "class defined in the script!", name));
        else if (hooks.ScriptIsEditorScript(script))
            SetError(error, Format("Can't add script behaviour %s because it is an editor script. To attach a script it "
                                   "needs to be outside the 'Editor' folder.", name));
        else if (code == kScriptStateInterface)
            SetError(error, Format("Can't add script behaviour %s. The script can't be an interface!", name));
        else if (code == kScriptStateAbstractClass)
            SetError(error, Format("Can't add script behaviour %s. The script class can't be abstract!", name));
        else if (code == kScriptStateNotCompiled)
            SetError(error, Format("Script %s has not finished compilation yet. Please wait until compilation of the "
                                   "script has finished and try again.", name));
        else if (code == kScriptStateGenericClass)
            SetError(error, Format("Can't add script behaviour %s. Generic ManagedBehaviours are not supported!", name));
        else
            SetError(error, Format("Can't add script behaviour %s. The script needs to derive from ManagedBehaviour!", name));
        return false;
    }

    // Returns true when the script may be added and false, with the error set, when a conflict is
    // found. ManagedBehaviour is on the multiple-allowed list, so the native check lets repeated
    // scripts through and this one has to apply the restriction a script class declares.
    bool FindDisallowingScriptConflict(GameObject& gameObject, ScriptingClass* scriptClass, core::string* error)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        ScriptingClass* restricting = hooks.GetParentTypeDisallowingMultipleInclusion(scriptClass);
        if (restricting == nullptr)
            return true;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->Is<ManagedBehaviour>())
                continue;
            ScriptingClass* existing = hooks.BehaviourGetScriptClass(component);
            // The comparison is against the restricting class, not the one being added. If Base
            // forbids multiples and both A and B derive from it, adding A to an object that holds
            // B is refused, and the longer message names A, B and Base.
            if (existing == nullptr || !hooks.ClassIsSubclassOf(existing, restricting))
                continue;
            if (restricting == existing)
                SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                       hooks.ClassGetName(scriptClass), gameObject.GetName(), hooks.ClassGetName(existing)));
            else
                SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                                       "GameObject can only contain one '%s' component.",
                                       hooks.ClassGetName(scriptClass), gameObject.GetName(), hooks.ClassGetName(existing),
                                       hooks.ClassGetName(restricting)));
            return false;
        }
        return true;
    }

    bool IsEngineNamespace(const char* nameSpace)
    {
        // The dot in the prefix matters: "MorvaEngine" and "MorvaEngine.UI" match, whereas
        // "MorvaEngineTools" does not.
        return nameSpace != nullptr && (strcmp(nameSpace, "MorvaEngine") == 0 || BeginsWith(nameSpace, "MorvaEngine."));
    }

    bool CollectScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, PlanList& toAdd,
                                   PlanList& pending, core::string* error)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        dynamic_array<ScriptingClass*> requiredClasses(kMemTempAlloc);
        hooks.GetRequiredComponents(scriptClass, requiredClasses);
        for (ScriptingClass* required : requiredClasses)
        {
            if (required == nullptr)
                continue;
            bool satisfied = false;
            // Planned entries count as present, and the requesting script is already among them.
            // That ends circular requirements: if A needs B and B needs A, planning A plans B, B
            // finds A pending, and the plan comes out as B, A.
            for (size_t i = 0; i < pending.size() && !satisfied; ++i)
                satisfied = hooks.ClassIsSubclassOf(ManagedClassOfEntry(pending[i]), required);
            for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
                if (Morva::Component* component = gameObject.GetComponentPtrAtIndex(i))
                    satisfied = hooks.ClassIsSubclassOf(ManagedClassOfComponent(*component), required);
            if (satisfied)
                continue;

            const TypeRecord* type = nullptr;
            ScriptingClass* requiredScriptClass = nullptr;
            // An engine class maps to a native type by its bare name, provided that type is a
            // component. Anything else stays null and is tried as a script below.
            if (IsEngineNamespace(hooks.ClassGetNamespace(required)))
            {
                const TypeRecord* native = GetTypeRegistry().FindTypeByName(hooks.ClassGetName(required));
                if (native != nullptr && native->IsDerivedFrom(::TypeOf<Morva::Component>()))
                    type = native;
            }
            if (type == nullptr)
            {
                // A required class with neither a native component type nor a script is skipped,
                // so it does not make the whole addition fail.
                if (hooks.FindScriptForClass(required) == nullptr)
                    continue;
                type = ::TypeOf<ManagedBehaviour>();
                requiredScriptClass = required;
            }
            if (!CheckRequiredComponentConcrete(gameObject, *type, error))
                return false;
            if (!CollectComponentsToAdd(gameObject, *type, requiredScriptClass, toAdd, pending, error))
                return false;
        }
        return true;
    }

    // Checks one class and, depth first, everything it needs. A class enters pending before its
    // requirements are visited and toAdd only after them, so pending stops cycles while toAdd ends
    // up in creation order. On an object with just a Transform, TextMesh gives pending TextMesh,
    // MeshRenderer and toAdd MeshRenderer, TextMesh. On false both lists may be partly filled and
    // are to be thrown away.
    bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord& type, ScriptingClass* scriptClass,
                                PlanList& toAdd, PlanList& pending, core::string* error)
    {
        const ComponentRuleTables& tables = GetTables();
        const char* typeName = type.className;
        const char* objectName = gameObject.GetName();

        if (gameObject.IsBeingDestroyed())
        {
            SetError(error, "Can't add component to object that is being destroyed.");
            return false;
        }
        if (!type.IsDerivedFrom(::TypeOf<Morva::Component>()))
        {
            SetError(error, Format("Can't add component because '%s' is not derived from Component.", typeName));
            return false;
        }

        int conflictCount = 0;
        const TypeRecord* const* conflicts = tables.conflicts.Get(type, conflictCount);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // Works on type indices, so the component itself need not be fetched; the record is
            // looked up only for the error text.
            const uint32_t index = (uint32_t)gameObject.GetComponentTypeIndexAtIndex(i);
            for (int k = 0; k < conflictCount; ++k)
            {
                if (!TypeRecord::IsTypeIndexDerivedFrom(index, *conflicts[k]))
                    continue;
                const TypeRecord* existing = GetTypeRegistry().GetTypeByRuntimeTypeIndex((int32_t)index);
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                                       "component!", typeName, objectName, existing != nullptr ? existing->className : ""));
                return false;
            }
        }
        // The same conflict set is held against classes chosen earlier in this plan. Otherwise two
        // new components could clash with each other without either being on the object yet.
        for (const PlanEntry& entry : pending)
        {
            for (int k = 0; k < conflictCount; ++k)
            {
                if (!entry.type->IsDerivedFrom(conflicts[k]))
                    continue;
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                       typeName, objectName, conflicts[k]->className));
                return false;
            }
        }

        // The presence test takes subclasses into account, while the permission is looked up for
        // the exact class being added.
        if (HasComponentDerivedFrom(gameObject, type) && !IsComponentAllowedMultipleTimes(type))
        {
            SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                                   "object!", typeName, objectName));
            return false;
        }
        if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
        {
            SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                                   "only be modified through an AssetPostprocessor.", typeName, objectName));
            return false;
        }
        // Mostly concerns a class the caller asked for directly, since requirements have been
        // through CheckRequiredComponentConcrete by now.
        if (type.isAbstract)
        {
            SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                                   "derived from '%s' instead.", typeName, typeName));
            return false;
        }

        // Has to come before the requirement loops; pushed later, classes that need each other
        // would recurse without end.
        pending.PushBack(PlanEntry{&type, scriptClass});

        int requiredCount = 0;
        const TypeRecord* const* required = tables.required.Get(type, requiredCount);
        for (int i = 0; i < requiredCount; ++i)
        {
            const TypeRecord& r = *required[i];
            // Tested anew on each pass, because planning one requirement may have brought in the
            // next as well.
            if (HasComponentDerivedFrom(gameObject, r) || HasPendingDerivedFrom(pending, r))
                continue;
            if (!CheckRequiredComponentConcrete(gameObject, r, error))
                return false;
            if (!CollectComponentsToAdd(gameObject, r, nullptr, toAdd, pending, error))
                return false;
        }

        // Scripts come after the native requirements, so what the tables ask for is already
        // pending and a script requirement for the same class is found satisfied.
        if (scriptClass != nullptr && IsManagedBehaviourType(type))
        {
            if (!CheckScriptState(scriptClass, error))
                return false;
            if (!FindDisallowingScriptConflict(gameObject, scriptClass, error))
                return false;
            if (!CollectScriptRequirements(gameObject, scriptClass, toAdd, pending, error))
                return false;
        }

        toAdd.PushBack(PlanEntry{&type, scriptClass});
        return true;
    }
}

// [SECTION] Creating
namespace
{
    Morva::Component* CreateComponentOfType(const TypeRecord& type, core::string* error)
    {
        Object* object = nullptr;
        if (type.IsDerivedFrom(::TypeOf<Morva::Component>()))
        {
            object = Object::CreateInstanceOfType(&type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr && type.factory == nullptr && !type.isAbstract && s_StandInMaker != nullptr)
                object = s_StandInMaker(type);
        }
        if (object == nullptr)
        {
            // The class ID is printed as eight hex digits; an ID of 33 reads 0x00000021.
            SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type.className, (uint32_t)type.classID));
            return nullptr;
        }
        object->Reset();
        return static_cast<Morva::Component*>(object);
    }

    // Creates a single planned entry and attaches it, with no look at requirements or conflicts;
    // the plan must have settled those. Null means nothing usable was added.
    Morva::Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                                           Object* script, core::string* error)
    {
        if (type == nullptr)
            return nullptr;
        if (type == ::TypeOf<Transform>() && gameObject.QueryComponentExactType(type) != nullptr)
        {
            SetError(error, Format("Can't add a %s component because one is already added.", "Transform"));
            return nullptr;
        }
        Morva::Component* component = CreateComponentOfType(*type, error);
        if (component == nullptr)
            return nullptr;

        if (type->IsDerivedFrom(::TypeOf<Transform>()))
        {
            Transform& transform = *static_cast<Transform*>(component);
            // An object keeps one transform, so a new one takes the place of the old. This is how
            // a class that requires RectTransform, such as Canvas, can be added to an object that
            // has a plain Transform.
            if (gameObject.QueryTransform() != nullptr)
            {
                gameObject.ReplaceTransform(transform);
                // The replacement's own defaults (a rect transform's layout), then its context.
                transform.ResetRectDefaults();
                transform.ResetToContext();
            }
            else
            {
                gameObject.InsertTransformFirst(transform);
                transform.Reset();
                transform.ResetToContext();
            }
        }
        else
        {
            gameObject.AppendComponent(*component);
            if (IsManagedBehaviourType(*type))
            {
                // The ID is taken while the component is certain to exist. Afterwards the pointer
                // is only compared with the lookup result, never followed, until the two match.
                // The early return leaves error untouched, so null can come back without a reason.
                const InstanceID id = component->GetInstanceID();
                GetScriptingHooks().SetBehaviourScript(component, script != nullptr ? script->GetInstanceID() : 0, script, scriptClass);
                // Its own initialisation may have destroyed it.
                if (Object::IDToPointer(id) != component)
                    return nullptr;
            }
            component->Reset();
            component->ResetToContext();
        }

        // The message goes out once the component is attached and reset but before AwakeAfterLoad,
        // so receivers must not count on it having been awakened.
        MessageData data;
        data.SetData(component, ::TypeOf<Morva::Component>());
        gameObject.SendMessageToComponents(EngineMessages::OnDidAddComponent, data);
        component->AwakeAfterLoad(4);
        return component;
    }

    // Reads names until a null pointer, which callers must supply as the last argument. It should
    // be nullptr or a cast null, since a bare 0 is passed as an int. A name that fails is logged
    // against the object and the rest are still tried.
    void AddComponentsByNameV(GameObject& gameObject, const char* firstName, va_list names)
    {
        for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
        {
            core::string error(kMemTempAlloc);
            if (AddComponentByName(gameObject, name, &error) == nullptr)
                ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
        }
    }

    // Shared body of the two public creators. The separate setHideFlags switch is needed because 0
    // is itself a valid value: with the switch off, hideFlags is ignored and the object keeps the
    // flags it was created with.
    GameObject* CreateGameObjectV(const char* name, bool activate, int hideFlags, bool setHideFlags,
                                  const char* firstComponentName, va_list names)
    {
        GameObject* gameObject = static_cast<GameObject*>(
            Object::CreateInstanceOfType(::TypeOf<GameObject>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (gameObject == nullptr)
            return nullptr;
        if (setHideFlags)
            gameObject->SetHideFlags(hideFlags);
        gameObject->Reset();
        // The name is set before any component is added because planning errors quote it.
        gameObject->SetName(name);
        gameObject->AwakeAfterLoad(4);
        // Activation precedes the components, so with activate set they join an object that is
        // already active; otherwise it is left inactive for the caller.
        if (activate)
            gameObject->Activate();
        // No transform is added on its own account. The name Camera alone yields Transform and
        // then Camera, as the requirement table asks for the former.
        AddComponentsByNameV(*gameObject, firstComponentName, names);
        return gameObject;
    }
}

// [SECTION] Adding
Morva::Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                               core::string* error)
{
    if (type == nullptr)
        return nullptr;
    PlanList toAdd(kMemTempAlloc);
    PlanList pending(kMemTempAlloc);
    // A refused plan ends here with the object unchanged, as nothing has been created yet.
    if (!CollectComponentsToAdd(gameObject, *type, scriptClass, toAdd, pending, error))
        return nullptr;

    const ScriptingHooks& hooks = GetScriptingHooks();
    Morva::Component* last = nullptr;
    // The requested component is the final entry, so last ends up describing it and not one of its
    // requirements. A failed creation does not stop the loop, and its text is appended; error can
    // therefore be non-empty even when a component is returned.
    for (const PlanEntry& entry : toAdd)
    {
        Object* script = entry.scriptClass != nullptr ? hooks.FindScriptForClass(entry.scriptClass) : nullptr;
        core::string creationError(kMemTempAlloc);
        last = AddComponentInternal(gameObject, entry.type, entry.scriptClass, script, &creationError);
        if (error != nullptr)
            error->append(creationError);
    }
    return last;
}

Morva::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    const char* kEnginePrefix = "MorvaEngine.";
    // Gives the prefix test, the lookups and the error text a valid string to work with.
    if (className == nullptr)
        className = "";
    // One leading prefix is dropped without copying: "MorvaEngine.Camera" becomes "Camera", and
    // "MorvaEngine.UI.Image" becomes "UI.Image".
    const char* name = BeginsWith(className, kEnginePrefix) ? className + strlen(kEnginePrefix) : className;

    const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
    // A native component wins over a script of the same name. A native class that is not a
    // component does not end the search; its error appears only if no script matches either.
    if (type != nullptr && type->IsDerivedFrom(::TypeOf<Morva::Component>()))
        return AddComponent(gameObject, type, nullptr, error);

    const ScriptingHooks& hooks = GetScriptingHooks();
    if (Object* script = hooks.FindScriptByClassName(name))
        return AddComponent(gameObject, ::TypeOf<ManagedBehaviour>(), hooks.ScriptGetClass(script), error);

    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    // The callee consumes the argument list, so nothing may be read from it afterwards; va_end is
    // all that remains.
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

// Bypasses the plan: missing requirements are not added, conflicts and duplicates are not refused,
// and no OnDidAddComponent message is sent. Creation errors are dropped, leaving null as the only
// sign of failure.
Morva::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    Morva::Component* component = CreateComponentOfType(*type, nullptr);
    if (component == nullptr)
        return nullptr;
    // A transform always leads the list.
    if (type->IsDerivedFrom(::TypeOf<Transform>()) && gameObject.QueryTransform() == nullptr)
        gameObject.InsertTransformFirst(*static_cast<Transform*>(component));
    else
        gameObject.AppendComponent(*component);
    component->Reset();
    component->ResetToContext();
    component->AwakeAfterLoad(4);
    return component;
}

// [SECTION] Creating game objects
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    // Activates the object and leaves its hide flags alone; the 0 is not used because the switch
    // after it is false.
    GameObject* gameObject = CreateGameObjectV(name, true, 0, false, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponentName,
                                          ...)
{
    va_list names;
    va_start(names, firstComponentName);
    // The flags are applied even when they are 0, and before the object is named, awakened or
    // given components.
    GameObject* gameObject = CreateGameObjectV(name, activate, hideFlags, true, firstComponentName, names);
    va_end(names);
    return gameObject;
}
