// The gradient noise, its fractal sum and their tables, shared by the flame and lava textures.
//
// Compiled into each deliverable that uses it: every deliverable holds its own copy of
// the tables, built by its own initializePlugin.
#pragma once

namespace fire {

/// A permutation of 0 to 511, in the order in which values first appear in the
/// seed-0 lrand48 sequence.
extern int firePermutation[512];
/// Unit gradient vectors drawn by rejection from the seed-0 drand48 sequence.
extern float fireGradients[512][3];

/// Builds both tables on the first call of a load; later calls do nothing. Reseeds the
/// process-wide drand48 family with 0, so every load builds the same tables.
void fillFireNoiseTables();

/// Gradient noise at (x, y, z): exactly 0 at whole-number points. The lattice repeats
/// every 256 cells on each side of zero, and coordinates of 2^23 or more in magnitude
/// are wrapped by whole periods, so huge coordinates give the value of their wrapped
/// cell. A coordinate that is not finite gives a quiet NaN.
float fireNoise(float x, float y, float z);

/// Signed sum of `octaves` noise values, each octave at twice the coordinates and half
/// the weight of the one before. The cost grows with `octaves`: callers bound it.
double fireTurbulence(double a, double b, double d, int octaves);

}  // namespace fire
