/*
 * Turns a UI element's colour, material and rectangle into a mesh and a material on its canvas
 * renderer, redoing only what was marked dirty. Setters and lifecycle messages raise a flag and
 * queue the graphic with CanvasUpdateRegistry, whose pass later calls Rebuild to do the flagged
 * work; layout changes go to LayoutRebuilder instead. The worker mesh and the vertex helper are
 * static and shared, so one graphic's geometry has to reach its renderer before another's is
 * begun. Raycast answers hit tests by walking up the transforms, and the cross-fades tween the
 * renderer's colour while the stored colour stays as it is.
 */
#include "Managed/UI/Core/Graphic.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Core/GraphicRegistry.h"
#include "Managed/UI/Core/Modifiers.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Compared with the canvas's render mode; a canvas in this mode gets no pixel adjustment.
        constexpr int32_t kWorldSpace = 2;
        constexpr int32_t kWorkerMeshHideFlags = 61;  // hidden, not saved, not editable

        using ComponentList = System::Collections::Generic::List<Ref<Component>>;

        // Inlined: every mesh rebuild asks it once.
        [[gnu::always_inline]] inline bool HasPixelGrid(Ref<Canvas> c)
        {
            // The getters are pure; the pixel-perfect switch, off on most canvases, decides first.
            return Object::op_Implicit(c) && c->get_pixelPerfect() && c->get_renderMode() != kWorldSpace && c->get_scaleFactor() != 0.0f;
        }
    }

    namespace
    {
        // The component list of Graphic.Raycast's walk and of the mesh modifier look-up: one
        // kept for them, so a cast or a rebuild pass over many graphics does not take and
        // return a pooled list each time. A use begun while it is in use (a filter casting
        // again, a modifier rebuilding) takes one from the pool. Main thread only; static
        // storage, which the collector sees.
        Ref<ComponentList> s_WalkComponents;
        // Raised by the holder that takes the kept list and lowered by that same holder, so nested
        // users can tell that the list is taken.
        bool s_WalkComponentsInUse;

        // Scoped hold on a component list. The destructor gives the list back on every way out of
        // the scope, an early break or return included. It is meant as a local: a copy would give
        // the same list back twice.
        struct WalkComponents
        {
            WalkComponents()
            {
                if (s_WalkComponentsInUse)
                {
                    list = ListPool<Ref<Component>>::Get();
                    return;
                }
                if (__builtin_expect(s_WalkComponents.Get() == nullptr, 0))
                    s_WalkComponents = New<ComponentList>();
                s_WalkComponentsInUse = true;
                list = s_WalkComponents;
                kept = true;
            }
            ~WalkComponents()
            {
                // A nested holder returns its pooled list and leaves the flag alone, since the
                // flag still belongs to the outer holder.
                if (!kept)
                {
                    ListPool<Ref<Component>>::Release(list);
                    return;
                }
                // Emptied before the flag drops, so the static list does not keep components alive
                // between uses and the next holder starts with an empty one.
                list->Clear();
                s_WalkComponentsInUse = false;
            }
            Ref<ComponentList> list;
            bool kept = false;
        };

        // Types are interned (one per class): each kept once looked up, not looked up for every
        // graphic. Static storage, which the collector sees.
        template<class T>
        Ref<System::Type> s_KeptType;

        template<class T>
        Ref<System::Type> KeptTypeOf()
        {
            if (__builtin_expect(s_KeptType<T>.Get() == nullptr, 0))
                s_KeptType<T> = TypeOf<T>();
            return s_KeptType<T>;
        }

        // The object's mesh modifiers in component order, each given the geometry (a helper or a mesh).
        template<class Geometry>
        void ModifyWithEveryMeshModifier(Ref<Component> self, Ref<Geometry> geometry)
        {
            WalkComponents walk;
            Ref<ComponentList> components = walk.list;
            // Asked for by interface type, so each entry can be cast to IMeshModifier below. All
            // modifiers receive the same geometry object, so each one works on what the earlier
            // ones left.
            self->GetComponents(KeptTypeOf<IMeshModifier>(), components);
            for (int32_t i = 0; i < components->get_Count(); ++i)
                Cast<IMeshModifier>(components->get_Item(i))->ModifyMesh(geometry);
        }
    }

    // Only the vertex helper is made here; the default material and the white texture stay null
    // until first needed. Static accessors call TypeInit first so that this setup precedes their
    // use of the fields.
    void Graphic::StaticConstructor()
    {
        s_DefaultGraphicMaterial = nullptr;
        s_WhiteTexture = nullptr;
        s_VertexHelper = New<VertexHelper>();
    }

    Graphic::Graphic() : m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_RaycastTarget(true)
    {
        // Makes the static setup precede the first instance, which lets instance methods such as
        // OnEnable read the static fields without asking again.
        TypeInit<Graphic>();
        if (m_ColorTweenRunner.Get() == nullptr)
            m_ColorTweenRunner = New<TweenRunner<ColorTween>>();
        // The runner is tied to this behaviour here, before a cross-fade can ask it to start a
        // tween.
        m_ColorTweenRunner->Init(Ref<ManagedBehaviour>(this));
        // Each graphic starts on the path that hands a Mesh to its modifiers; DoMeshGeneration is
        // used only after this flag has been set to false.
        useLegacyMeshGeneration = true;
    }

    // The colour is written into the vertices by OnPopulateMesh, so a real change needs new
    // geometry but no new material or layout. An equal value queues nothing.
    void Graphic::set_color(Color value)
    {
        if (SetPropertyUtility::SetColor(m_Color, value))
            SetVerticesDirty();
    }

    void Graphic::SetAllDirty()
    {
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void Graphic::SetLayoutDirty()
    {
        // A request made while inactive is dropped, not kept for later. OnEnable makes up for it
        // by marking everything dirty; the same holds for the vertex and material versions below.
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        Invoke(m_OnDirtyLayoutCallback);
    }

    void Graphic::SetVerticesDirty()
    {
        if (!IsActive())
            return;
        // The flag says what Rebuild has to do, the queue only that the graphic is to be visited.
        // Marking vertices and material in one frame therefore queues the graphic once and still
        // does both jobs.
        m_VertsDirty = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(Ref<Graphic>(this)));
        Invoke(m_OnDirtyVertsCallback);
    }

    void Graphic::SetMaterialDirty()
    {
        if (!IsActive())
            return;
        m_MaterialDirty = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(Ref<Graphic>(this)));
        Invoke(m_OnDirtyMaterialCallback);
    }

    // An event without subscribers is a null reference, which is what Combined returns once the
    // last action is removed, so the test is needed on each call.
    void Graphic::Invoke(Ref<Events::MorvaAction<>> callback)
    {
        if (callback.Get() != nullptr)
            callback->Invoke();
    }

    Ref<Material> Graphic::get_defaultGraphicMaterial()
    {
        TypeInit<Graphic>();
        // Uses the engine's comparison instead of a pointer test, so a kept material that is no
        // longer live is fetched again.
        if (Object::CompareObjects(s_DefaultGraphicMaterial, nullptr))
            s_DefaultGraphicMaterial = Canvas::GetDefaultCanvasMaterial();
        return s_DefaultGraphicMaterial;
    }

    // The fallback is not stored in m_Material, so assigning null brings the graphic back to its
    // default material.
    Ref<Material> Graphic::get_material() { return Object::op_Implicit(m_Material) ? m_Material : get_defaultMaterial(); }

    void Graphic::set_material(Ref<Material> value)
    {
        // Compares with the assigned field, not with get_material. Assigning the default material
        // explicitly while the field is null thus counts as a change.
        if (Object::CompareObjects(m_Material, value))
            return;
        m_Material = value;
        SetMaterialDirty();
    }

    // Passes the material through the object's modifiers in component order, each receiving the
    // result of the one before: with two modifiers, the second gets what the first returned, and
    // its own result is rendered. m_Material is not changed by this.
    Ref<Material> Graphic::get_materialForRendering()
    {
        Ref<ComponentList> components = ListPool<Ref<Component>>::Get();
        GetComponents(TypeOf<IMaterialModifier>(), components);
        Ref<Material> current = get_material();
        for (int32_t i = 0; i < components->get_Count(); ++i)
            current = Cast<IMaterialModifier>(components->get_Item(i))->GetModifiedMaterial(current);
        ListPool<Ref<Component>>::Release(components);
        return current;
    }

    Ref<Mesh> Graphic::get_workerMesh()
    {
        TypeInit<Graphic>();
        // One mesh serves all graphics and is made again if the old one is gone. Its contents
        // belong to the graphic being rebuilt and last only until the next one fills it.
        if (Object::CompareObjects(s_Mesh, nullptr))
        {
            s_Mesh = New<Mesh>();
            s_Mesh->set_name(QUORAX_STR("Shared UI Mesh"));
            s_Mesh->set_hideFlags((HideFlags)kWorkerMeshHideFlags);
        }
        return s_Mesh;
    }

    Ref<Texture> Graphic::get_mainTexture()
    {
        TypeInit<Graphic>();
        // The engine's built-in white texture, asked for once it is first needed.
        if (!Object::op_Implicit(s_WhiteTexture))
            s_WhiteTexture = Texture2D::get_whiteTexture();
        return s_WhiteTexture;
    }

    void Graphic::Rebuild(CanvasUpdate update)
    {
        // Every stage finds the renderer (a missing one raises); only PreRender, the one stage
        // that rebuilds, asks the engine for its cull flag, a query without effects.
        CanvasRenderer* renderer = get_canvasRenderer().operator->();
        if (update != CanvasUpdate::PreRender)
            return;
        // A culled graphic returns with its flags still set, so the work is left for a later
        // PreRender call that finds it visible. The pass empties its queue regardless, so the
        // graphic must be registered again to get that call.
        if (renderer->get_cull())
            return;
        if (m_VertsDirty)
        {
            UpdateGeometry();
            // Lowered only after the update has returned: if UpdateGeometry throws, the flag stays
            // up and the next Rebuild tries again. The material flag follows the same order.
            m_VertsDirty = false;
        }
        if (m_MaterialDirty)
        {
            UpdateMaterial();
            m_MaterialDirty = false;
        }
    }

    void Graphic::UpdateMaterial()
    {
        if (!IsActive())
            return;
        Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // The count comes first so that slot 0 exists when the material is put into it.
        renderer->set_materialCount(1);
        renderer->SetMaterial(get_materialForRendering(), 0);
        renderer->SetTexture(get_mainTexture());
    }

    void Graphic::UpdateGeometry()
    {
        if (useLegacyMeshGeneration)
            DoLegacyMeshGeneration();
        else
            DoMeshGeneration();
    }

    // Zero sizes pass and negative ones fail: 0 by 20 gives true, -5 by 20 gives false. On false
    // both mesh paths clear their geometry instead of calling OnPopulateMesh.
    bool Graphic::HasGeometryRect()
    {
        Ref<RectTransform> rt = get_rectTransform();
        if (!Object::op_Implicit(rt))
            return false;
        const Rect rect = rt->get_rect();
        return rect.get_width() >= 0.0f && rect.get_height() >= 0.0f;
    }

    void Graphic::DoMeshGeneration()
    {
        Ref<VertexHelper> vh = get_sharedVertexHelper();
        if (HasGeometryRect())
            OnPopulateMesh(vh);
        else
            vh->Clear();
        // Modifiers run before FillMesh so that their edits reach the mesh. They also run on a
        // cleared helper, and the renderer is then still given a mesh, which replaces the one it
        // had.
        ModifyWithEveryMeshModifier(Ref<Component>(this), vh);
        Ref<Mesh> mesh = get_workerMesh();
        vh->FillMesh(mesh);
        get_canvasRenderer()->SetMesh(mesh);
    }

    void Graphic::DoLegacyMeshGeneration()
    {
        Ref<Mesh> mesh = get_workerMesh();
        if (HasGeometryRect())
            OnPopulateMesh(mesh);
        else
            mesh->Clear();
        // On this path the mesh is already filled, so modifiers get the Mesh itself and their
        // changes need no further copying before SetMesh.
        ModifyWithEveryMeshModifier(Ref<Component>(this), mesh);
        get_canvasRenderer()->SetMesh(mesh);
    }

    // Lets the mesh path reuse the vertex helper overload: the quad is built in the shared helper
    // and then written to the given mesh.
    void Graphic::OnPopulateMesh(Ref<Mesh> m)
    {
        OnPopulateMesh(get_sharedVertexHelper());
        get_sharedVertexHelper()->FillMesh(m);
    }

    // Walks from this object towards the root and asks each raycast filter on the way whether the
    // point is acceptable. One refusal makes the result false; with no filter at all it is true.
    // The graphic's own rectangle is not tested here.
    bool Graphic::Raycast(Vector2 sp, Ref<Camera> eventCamera)
    {
        if (!get_isActiveAndEnabled())
            return false;
        WalkComponents walk;
        Ref<ComponentList> components = walk.list;
        bool ignoreParentGroups = false;
        bool continueTraversal = true;
        bool valid = true;
        // The kept rect transform, while live, is the object's transform: not asked again.
        Ref<Transform> first = m_RectTransform;
        if (__builtin_expect(Object::CompareObjects(first, nullptr), 0))
            first = get_transform();
        // Ends on a refusal, past the root, or after the object that cleared continueTraversal.
        // That flag is read only in the step to the parent, so the current object's components are
        // all examined first, unless one refuses.
        for (Ref<Transform> t = first; valid && Object::op_Implicit(t); t = continueTraversal ? t->get_parent() : Ref<Transform>())
        {
            // Takes all components, not just filters, because a Canvas has to be noticed in the
            // same pass.
            t->GetComponents(KeptTypeOf<Component>(), components);
            for (int32_t i = 0; i < components->get_Count(); ++i)
            {
                Ref<Component> component = components->get_Item(i);
                Ref<Canvas> canvas = As<Canvas>(component);
                // A canvas with its own sorting is the last object of the walk, so filters above
                // it have no say in the hit.
                if (canvas.Get() != nullptr && canvas->get_overrideSorting())
                    continueTraversal = false;
                Ref<ICanvasRaycastFilter> filter = As<ICanvasRaycastFilter>(component);
                if (filter.Get() == nullptr)
                    continue;
                // Canvas groups can shut out the groups above them; other filters are unaffected.
                // Example: if a child's group ignores parent groups, that group is still asked, a
                // group on the parent is skipped, and a mask on the parent is still asked.
                if (Ref<CanvasGroup> group = As<CanvasGroup>(component); group.Get() != nullptr)
                {
                    if (ignoreParentGroups)
                        continue;
                    // Reached only while the flag is false, so once a group has set it, no later
                    // group can reset it.
                    ignoreParentGroups = group->get_ignoreParentGroups();
                }
                if (!filter->IsRaycastLocationValid(sp, eventCamera))
                {
                    valid = false;
                    // Leaves only the inner loop; the outer one stops because its condition tests
                    // valid.
                    break;
                }
            }
        }
        return valid;
    }

    void Graphic::OnPopulateMesh(Ref<VertexHelper> vh)
    {
        // Builds one quad over the whole rectangle, with texture coordinates from 0 to 1. A
        // rectangle at x -50, y -10, 100 wide and 20 high gives the corners (-50, -10) and (50,
        // 10). The helper is shared, so it is cleared in the same call that adds the quad.
        const Rect r = GetPixelAdjustedRect();
        const float x0 = r.get_x(), y0 = r.get_y();
        const float x1 = r.get_x() + r.get_width(), y1 = r.get_y() + r.get_height();
        const Color32 color32 = Color32::op_Implicit(get_color());
        vh->ClearAndAddQuad(Vector2(x0, y0), Vector2(x1, y1), color32, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    }

    void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
    }

    void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
    {
        Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // With neither RGB nor alpha selected there is nothing to fade, and a tween already
        // running is left to go on.
        if (Object::CompareObjects(renderer, nullptr) || (!useRGB && !useAlpha))
            return;
        Color currentColor = renderer->GetColor();
        // Already at the target: a running tween is stopped, as it would otherwise carry the
        // colour away again. The whole colour is compared, whatever channels were selected.
        if (currentColor.Equals(targetColor))
        {
            m_ColorTweenRunner->StopTween();
            return;
        }
        // The case with neither channel has returned above, so the last branch can only mean alpha
        // alone.
        ColorTweenMode mode = (useRGB && useAlpha) ? ColorTweenMode::All : (useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha);
        ColorTween colorTween{};
        colorTween.set_duration(duration);
        colorTween.set_startColor(currentColor);
        colorTween.set_targetColor(targetColor);
        // Each step of the tween writes straight to the renderer, so a fade neither marks the
        // vertices dirty nor queues a rebuild.
        colorTween.AddOnChangedCallback(Events::MorvaAction<Color>::Bind<&CanvasRenderer::SetColor>(renderer));
        colorTween.set_ignoreTimeScale(ignoreTimeScale);
        colorTween.set_tweenMode(mode);
        m_ColorTweenRunner->StartTween(colorTween);
    }

    void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        // Only alpha is selected, so the black that CreateColorFromAlpha puts in RGB is a filler:
        // an alpha of 0.25 gives the target (0, 0, 0, 0.25) in Alpha mode.
        CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
    }

    Color Graphic::CreateColorFromAlpha(float alpha)
    {
        Color color = Color::get_black();
        color.a = alpha;
        return color;
    }

    void Graphic::FindRectTransform() { m_RectTransform = GetComponent<RectTransform>(); }

    void Graphic::FindCanvasRenderer() { m_CanvasRenderer = GetComponent<CanvasRenderer>(); }

    Rect Graphic::GetPixelAdjustedRect()
    {
        Ref<Canvas> c = get_canvas();
        // Without a usable pixel grid the plain rectangle is returned, which also covers a graphic
        // that has no canvas.
        if (!HasPixelGrid(c))
            return get_rectTransform()->get_rect();
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
    }

    Vector2 Graphic::PixelAdjustPoint(Vector2 point)
    {
        Ref<Canvas> c = get_canvas();
        if (!HasPixelGrid(c))
            return point;
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), c);
    }

    void Graphic::CacheCanvas()
    {
        Ref<System::Collections::Generic::List<Ref<Canvas>>> list = ListPool<Ref<Canvas>>::Get();
        // The false argument leaves out canvases on inactive objects; the loop below then passes
        // over disabled ones and takes the first that remains.
        get_gameObject()->GetComponentsInParent<Canvas>(false, list);
        if (list->get_Count() == 0)
            m_Canvas = nullptr;
        else
        {
            // If canvases were found but none is enabled, m_Canvas keeps its value. The hierarchy
            // handlers set it to null beforehand, so there the result is null, not the former
            // canvas.
            for (int32_t i = 0; i < list->get_Count(); ++i)
            {
                if (list->get_Item(i)->get_isActiveAndEnabled())
                {
                    m_Canvas = list->get_Item(i);
                    break;
                }
            }
        }
        ListPool<Ref<Canvas>>::Release(list);
    }

    Ref<VertexHelper> Graphic::get_sharedVertexHelper()
    {
        TypeInit<Graphic>();
        return s_VertexHelper;
    }

    void Graphic::OnEnable()
    {
        // The canvas is looked up first because the registration below files the graphic under it.
        // SetAllDirty comes last and replaces the requests dropped while the graphic was inactive.
        CacheCanvas();
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
        if (Object::CompareObjects(s_WhiteTexture, nullptr))
            s_WhiteTexture = Texture2D::get_whiteTexture();
        SetAllDirty();
    }

    void Graphic::OnDisable()
    {
        GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
        // Takes the graphic out of both rebuild queues, so the next pass does not call Rebuild on
        // a disabled element.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(Ref<Graphic>(this)));
        // Clears the renderer so that the last uploaded mesh is not drawn on after the graphic is
        // disabled.
        if (Object::op_Implicit(get_canvasRenderer()))
            get_canvasRenderer()->Clear();
        // Calls the rebuilder directly, since SetLayoutDirty does nothing for an inactive graphic
        // and the surrounding layout still has to close the gap.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void Graphic::OnRectTransformDimensionsChange()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        // During the layout pass the new size is the layout's own result, so only the vertices are
        // marked; marking the layout too would ask for another rebuild because of the one in
        // progress.
        if (CanvasUpdateRegistry::IsRebuildingLayout())
            SetVerticesDirty();
        else
        {
            SetVerticesDirty();
            SetLayoutDirty();
        }
    }

    // Runs while the old parent is still in place, so the graphic leaves its old canvas's list and
    // the layout it is about to leave is the one marked.
    void Graphic::OnBeforeTransformParentChanged()
    {
        GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void Graphic::OnTransformParentChanged()
    {
        // Reset ahead of the activity test so that an inactive graphic does not hold on to the
        // canvas of its former parent; OnEnable looks it up later.
        m_Canvas = nullptr;
        if (!IsActive())
            return;
        CacheCanvas();
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
        SetAllDirty();
    }

    void Graphic::OnCanvasHierarchyChanged()
    {
        // Kept because the field is cleared next, and the graphic must be unregistered from the
        // canvas it was filed under, not from the new one.
        Ref<Canvas> previous = m_Canvas;
        m_Canvas = nullptr;
        if (!IsActive())
            return;
        CacheCanvas();
        // If the lookup finds the same canvas again, the existing registration is right and is
        // left untouched.
        if (Object::op_Inequality(previous, m_Canvas))
        {
            GraphicRegistry::UnregisterGraphicForCanvas(previous, Ref<Graphic>(this));
            if (IsActive())
                GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
        }
    }

    namespace
    {
        template<class D>
        Ref<D> Combined(Ref<D> current, Ref<D> action, bool add)
        {
            // Delegates are immutable, so both calls return the resulting list and the caller has
            // to store it. Removing the last action yields null, which is passed on as an empty
            // reference without a cast.
            Ref<System::Delegate> changed = add ? System::Delegate::Combine(current, action) : System::Delegate::Remove(current, action);
            return changed.Get() != nullptr ? Cast<D>(changed) : Ref<D>();
        }
    }

    void Graphic::RegisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action)
    {
        m_OnDirtyLayoutCallback = Combined(m_OnDirtyLayoutCallback, action, true);
    }
    void Graphic::UnregisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action)
    {
        // Takes out one occurrence, so an action registered twice has to be unregistered twice; an
        // action that is not in the list leaves it unchanged.
        m_OnDirtyLayoutCallback = Combined(m_OnDirtyLayoutCallback, action, false);
    }
    void Graphic::RegisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action)
    {
        m_OnDirtyVertsCallback = Combined(m_OnDirtyVertsCallback, action, true);
    }
    void Graphic::UnregisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action)
    {
        m_OnDirtyVertsCallback = Combined(m_OnDirtyVertsCallback, action, false);
    }
    void Graphic::RegisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action)
    {
        m_OnDirtyMaterialCallback = Combined(m_OnDirtyMaterialCallback, action, true);
    }
    void Graphic::UnregisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action)
    {
        m_OnDirtyMaterialCallback = Combined(m_OnDirtyMaterialCallback, action, false);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Graphic, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    // Rebuild, the mesh paths and the layout calls count on both components being on the object.
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform), QUORAX_TYPEOF(MorvaEngine::CanvasRenderer));
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    // The second attribute lets data saved under the name m_Mat load into m_Material; without it
    // such data would lose its material.
    QUORAX_FIELD(m_Material, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_Mat"));
    QUORAX_FIELD(m_Color, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_RaycastTarget, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // The fields marked as not serialized hold run-time state: looked-up components, dirty flags
    // and callbacks, which are found or set again and need no saving.
    QUORAX_FIELD(m_RectTransform, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CanvasRenderer, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Canvas, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_VertsDirty, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_MaterialDirty, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_OnDirtyLayoutCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_OnDirtyVertsCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_OnDirtyMaterialCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_DefaultGraphicMaterial, QUORAX_PROTECTED);
    QUORAX_FIELD(s_WhiteTexture, QUORAX_PROTECTED);
    QUORAX_FIELD(s_Mesh, QUORAX_PRIVATE);
    QUORAX_FIELD(s_VertexHelper, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ColorTweenRunner, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(useLegacyMeshGeneration, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_color);
    QUORAX_METHOD(set_color);
    QUORAX_METHOD(get_raycastTarget);
    QUORAX_METHOD(set_raycastTarget);
    QUORAX_METHOD(SetAllDirty);
    QUORAX_METHOD(SetLayoutDirty);
    QUORAX_METHOD(SetVerticesDirty);
    QUORAX_METHOD(SetMaterialDirty);
    QUORAX_METHOD(get_defaultMaterial);
    QUORAX_METHOD(get_material);
    QUORAX_METHOD(set_material);
    QUORAX_METHOD(get_materialForRendering);
    QUORAX_METHOD(get_mainTexture);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(UpdateMaterial, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateGeometry, QUORAX_PROTECTED);
    // The final true makes a use of this method an error for script compilers; the false on the
    // overload below gives only a warning.
    QUORAX_METHOD(OnFillVertices, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use OnPopulateMesh instead.", true));
    QUORAX_OVERLOAD(OnPopulateMesh, void(Ref<MorvaEngine::Mesh>), QUORAX_PROTECTED,
                    QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use OnPopulateMesh(VertexHelper vh) instead.", false));
    QUORAX_OVERLOAD(OnPopulateMesh, void(Ref<MorvaEngine::UI::VertexHelper>), QUORAX_PROTECTED);
    QUORAX_METHOD(SetNativeSize);
    QUORAX_METHOD(Raycast);
    // Overloads are registered with their full signature because the name alone does not tell them
    // apart.
    QUORAX_OVERLOAD(CrossFadeColor, void(MorvaEngine::Color, float, bool, bool));
    QUORAX_OVERLOAD(CrossFadeColor, void(MorvaEngine::Color, float, bool, bool, bool));
    QUORAX_METHOD(CrossFadeAlpha);
    QUORAX_METHOD(get_useLegacyMeshGeneration);
    QUORAX_METHOD(set_useLegacyMeshGeneration);
    QUORAX_METHOD(get_depth);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(get_canvas);
    QUORAX_METHOD(get_canvasRenderer);
    QUORAX_METHOD(get_defaultGraphicMaterial);
    QUORAX_METHOD(GetPixelAdjustedRect);
    QUORAX_METHOD(PixelAdjustPoint);
    QUORAX_METHOD(get_workerMesh, QUORAX_PROTECTED);
    QUORAX_METHOD(CreateColorFromAlpha);
    QUORAX_METHOD(RegisterDirtyLayoutCallback);
    QUORAX_METHOD(UnregisterDirtyLayoutCallback);
    QUORAX_METHOD(RegisterDirtyVerticesCallback);
    QUORAX_METHOD(UnregisterDirtyVerticesCallback);
    QUORAX_METHOD(RegisterDirtyMaterialCallback);
    QUORAX_METHOD(UnregisterDirtyMaterialCallback);
    QUORAX_METHOD(get_sharedVertexHelper);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(OnBeforeTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasHierarchyChanged, QUORAX_PROTECTED);
}
