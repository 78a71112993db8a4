// The fire noise: lattice gradient noise over seed-0 tables, and its signed fractal sum.
#include "textures/fireNoise.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fire {

int firePermutation[512];
float fireGradients[512][3];

namespace {

unsigned char used[512];
bool firstUse = true;

// Floats of this magnitude and above are whole numbers.
const float kWrapLimit = 8388608.0f;  // 2^23

// The lattice hash repeats every 256 cells on each side of zero. A coordinate at or
// beyond 2^23 is moved by whole periods to just beyond 2^23, on its own side of zero:
// the hash and the distances stay the same and the lattice index fits an int.
float wrapped(float q) {
    if (q >= kWrapLimit) return std::fmod(q, 256.0f) + kWrapLimit;
    if (q <= -kWrapLimit) return std::fmod(q, 256.0f) - kWrapLimit;
    return q;
}

// One below trunc for negative coordinates (one below the floor at negative whole
// numbers, where the kernel vanishes anyway).
int lowerIndex(float q) {
    const int t = static_cast<int>(q);
    return q < 0.0f ? t - 1 : t;
}

// The remainder keeps the sign of n, so negative indices read the lower half.
int fold(int n) {
    return firePermutation[256 + n % 256];
}

// 1 at 0, 0 at distance 1.
float drop(float t) {
    const float a = std::fabs(t);
    return 2.0f * a * a * a - 3.0f * t * t + 1.0f;
}

}  // namespace

void fillFireNoiseTables() {
    if (!firstUse) return;
    firstUse = false;

    srand48(0);
    std::memset(used, 0, sizeof used);

    for (int& entry : firePermutation) {
        int v;
        do {
            v = static_cast<int>(lrand48() % 512);
        } while (used[v]);
        used[v] = 1;
        entry = v;
    }

    // Rejection inside the unit ball; the length is taken in double.
    for (float* g : fireGradients) {
        float a, b, d, s;
        do {
            a = static_cast<float>(2.0 * drand48() - 1.0);
            b = static_cast<float>(2.0 * drand48() - 1.0);
            d = static_cast<float>(2.0 * drand48() - 1.0);
            s = static_cast<float>(static_cast<double>(a) * a + static_cast<double>(b) * b +
                                   static_cast<double>(d) * d);
        } while (!(s <= 1.0f && s != 0.0f));
        const double scale = 1.0 / std::sqrt(static_cast<double>(s));
        g[0] = static_cast<float>(a * scale);
        g[1] = static_cast<float>(b * scale);
        g[2] = static_cast<float>(d * scale);
    }
}

float fireNoise(float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return std::numeric_limits<float>::quiet_NaN();
    x = wrapped(x);
    y = wrapped(y);
    z = wrapped(z);

    const int li = lowerIndex(x), lj = lowerIndex(y), lk = lowerIndex(z);
    float sum = 0.0f;
    for (int i = li + 1; i >= li; --i) {
        for (int j = lj + 1; j >= lj; --j) {
            for (int k = lk + 1; k >= lk; --k) {
                const float u = x - static_cast<float>(i);
                const float v = y - static_cast<float>(j);
                const float w = z - static_cast<float>(k);
                const float* g = fireGradients[fold(fold(fold(k) + j) + i)];
                sum = sum + drop(u) * drop(v) * drop(w) * (g[2] * w + g[1] * v + g[0] * u);
            }
        }
    }
    return sum;
}

double fireTurbulence(double a, double b, double d, int octaves) {
    double weight = 1.0;
    double sum = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum = weight *
                  fireNoise(static_cast<float>(a), static_cast<float>(b), static_cast<float>(d)) +
              sum;
        weight *= 0.5;
        a *= 2.0;
        b *= 2.0;
        d *= 2.0;
    }
    return sum;
}

}  // namespace fire
