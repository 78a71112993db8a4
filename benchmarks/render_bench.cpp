// The renderer's cost per pixel against the shading cost alone, and how it
// grows with the mesh's triangle count.
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) { return zbench::runWithRatios(argc, argv); }
