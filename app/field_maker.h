// Generated battlefields: grounds in patches, obstacles at a chosen density, optionally
// symmetric so that neither side is favoured, always with room by the field editor's rule
// and with start ground for both tanks that is connected around the torus.
#pragma once

#include <cstdint>

#include "rules/arena.h"

enum class FieldSymmetry { kNone, kMirror, kRotate };

struct FieldRecipe {
  int side = 20;
  uint32_t seed = 1;
  FieldSymmetry symmetry = FieldSymmetry::kNone;
  double density = 0.15;  // the share of cells holding rock, barrel, tree or branch
};

// The field editor's room rule: blocking obstacles on at most 90 % of the cells.
bool HasRoomToFight(const ArenaField& field);
// Cells a tank may start on.
int StartCells(const ArenaField& field);
// Whether every start cell reaches every other through start ground, around the torus.
bool StartGroundConnected(const ArenaField& field);

ArenaField MakeField(const FieldRecipe& recipe);
