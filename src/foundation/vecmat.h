#pragma once
// Fixed-size 3-vectors and 3x3 matrices for directions on the sky and the rotations between
// sky frames, and the angle pairs they turn into. Plain values: nothing here allocates.
#include <array>
#include <cstddef>

namespace zb {

struct Vec3 {
    std::array<double, 3> e{};

    constexpr double& operator[](std::size_t i) { return e[i]; }
    constexpr double operator[](std::size_t i) const { return e[i]; }
    constexpr double X() const { return e[0]; }
    constexpr double Y() const { return e[1]; }
    constexpr double Z() const { return e[2]; }
    bool operator==(const Vec3&) const = default;
};

// Three rows.
struct Mat3 {
    std::array<Vec3, 3> row{};

    constexpr Vec3& operator[](std::size_t i) { return row[i]; }
    constexpr const Vec3& operator[](std::size_t i) const { return row[i]; }
    bool operator==(const Mat3&) const = default;

    static constexpr Mat3 Identity() { return Mat3{{Vec3{1.0, 0.0, 0.0}, Vec3{0.0, 1.0, 0.0}, Vec3{0.0, 0.0, 1.0}}}; }
};

// Each element is summed from 0.0 in order (0 + a0 b0 + a1 b1 + a2 b2), as the general matrix
// product does, so that both give the same bits.
constexpr Vec3 operator*(const Mat3& m, const Vec3& v) {
    Vec3 r;
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k < 3; ++k) sum += m[i][k] * v[k];
        r[i] = sum;
    }
    return r;
}

constexpr Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    }
    return r;
}

constexpr Mat3 Transpose(const Mat3& m) {
    Mat3 t;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) t[j][i] = m[i][j];
    return t;
}

// Right ascension and declination in degrees (unless a function says otherwise).
struct RaDec {
    double ra = 0.0;
    double dec = 0.0;
    bool operator==(const RaDec&) const = default;
};

// Longitude and latitude in degrees of any spherical frame (galactic, ecliptic, equatorial).
struct LonLat {
    double longitude = 0.0;
    double latitude = 0.0;
    bool operator==(const LonLat&) const = default;
};

}  // namespace zb
