// The six piece models, one square (1 unit) wide at most, standing on y = 0.
#pragma once

#include "platform/render/mesh_data.h"
#include "rules/piece_types.h"

namespace presentation {

// `kind` is the absolute piece code (1 pawn ... 6 king); an unknown kind gives a pawn.
platform::MeshData PieceMesh(PieceType piece);
// A flat square quad in the XZ plane (the 2D pieces' sprite), `size` wide, facing +Y, its
// image's top toward -Z.
platform::MeshData SpriteQuad(float size);

}  // namespace presentation
