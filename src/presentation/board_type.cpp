/*
 * Gets a board model ready to show: derives its ground extent from the mesh and switches the edge
 * labels by side. Fire computes the extent before it runs the callback, so the callback sees fresh
 * corners; if the mesh object is moved or scaled later, FindBounds has to run again.
 */
#include "presentation/board_type.h"

namespace presentation {

using platform::Vec3;

void BoardType::FindBounds(const platform::MeshData& mesh, const Vec3& meshPosition,
                           const Vec3& meshScale, Vec3& rightUpper, Vec3& leftDown) {
  // Starting at the mesh origin, a corner moves only for a vertex beyond it on both axes. After
  // (2, 1), a vertex with x 3 and z 0 changes nothing.
  rightUpper = Vec3(0);
  leftDown = Vec3(0);
  for (const platform::Vertex& v : mesh.vertices) {
    const Vec3& p = v.position;
    if (p.x > rightUpper.x && p.z > rightUpper.z)
      rightUpper = p;
    else if (p.x < leftDown.x && p.z < leftDown.z)
      leftDown = p;
  }
  // With mesh position 1 and scale 2, a local 4 lands at 1 + 4 * 2 = 9.
  rightUpper = Vec3(meshPosition.x + rightUpper.x * meshScale.x, 0,
                    meshPosition.z + rightUpper.z * meshScale.z);
  leftDown =
      Vec3(meshPosition.x + leftDown.x * meshScale.x, 0, meshPosition.z + leftDown.z * meshScale.z);
}

void BoardType::FindBounds() {
  if (!Mesh || !MeshFilter) {
    RightUpperPoint = LeftDownPoint = Vec3(0);
    return;
  }
  FindBounds(*Mesh, MeshFilter->Position(), MeshFilter->LossyScale(), RightUpperPoint,
             LeftDownPoint);
}

void BoardType::Fire(const std::function<void(platform::SceneObject&)>& callback) {
  FindBounds();
  if (callback) callback(Owner());
  Owner().SetActive(true);
}

void BoardType::Close() {
  Owner().SetActive(false);
}

void BoardType::RotateMarkup(PieceColor color) {
  const bool showWhite = color != PieceColor::White;
  const bool showBlack = color != PieceColor::Black;
  for (platform::SceneObject* o : {WhiteDigit, WhiteLetters})
    if (o) o->SetActive(showWhite);
  for (platform::SceneObject* o : {BlackDigit, BlackLetters})
    if (o) o->SetActive(showBlack);
}

}  // namespace presentation
