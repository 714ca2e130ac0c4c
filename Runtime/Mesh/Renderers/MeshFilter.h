#pragma once
// [SECTION] MeshFilter (class 33): the component holding the mesh its game object shows.
// It pushes the mesh into the MeshRenderer on the same game object whenever the mesh
// changes, the filter wakes after loading or a component is added ("OnDidAddComponent"),
// and tells the game object through "OnMeshFilterChanged". Main thread.
//
//   filter->SetSharedMesh(mesh->GetInstanceID());   // the renderer draws it from now on

#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Mesh;

class MeshFilter : public Morva::Component
{
    MORVA_OBJECT_CLASS(MeshFilter, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 33 };

    MeshFilter(MemLabelIdentifier label, CreationMode mode);

    // The former field name and the "OnDidAddComponent" handler.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    // The renderer's mesh becomes none; "OnMeshFilterChanged" still goes out.
    void GameObjectWillBeDestroyed() override;

    InstanceID GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    // Stores the ID, hands it to the game object's MeshRenderer, then "OnMeshFilterChanged".
    void SetSharedMesh(InstanceID mesh);
    // The renderer takes the filter's mesh when it differs; then "OnMeshFilterChanged".
    void UpdateRendererMesh();
    // The filter's own instance of its mesh (made on first use, see GetInstantiatedMesh),
    // which becomes its shared mesh; the renderer keeps its static batch through the swap.
    Mesh* GetInstantiatedMesh();

protected:
    ~MeshFilter() override {}

private:
    PPtr<Mesh> m_Mesh;
};
