// Transverse Mercator on an ellipsoid, forward and inverse, by Krüger's
// series to sixth order in the third flattening n.
//
// The mathematics (L. Krüger, "Konforme Abbildung des Erdellipsoids in der
// Ebene", 1912; C. F. F. Karney, "Transverse Mercator with an accuracy of a
// few nanometers", J. Geodesy 85, 2011):
//
//   n = f / (2 − f),  e² = f (2 − f)
//   A = a / (1 + n) · (1 + n²/4 + n⁴/64 + n⁶/256)      the rectifying radius
//
// Forward, from latitude φ and longitude λ (from the central meridian):
//   τ = tan φ,  σ = sinh(e · atanh(e τ / √(1 + τ²)))
//   τ′ = τ √(1 + σ²) − σ √(1 + τ²)                       the conformal latitude's tangent
//   ξ′ = atan2(τ′, cos λ),  η′ = asinh(sin λ / √(τ′² + cos² λ))
//   ξ = ξ′ + Σ αⱼ sin 2jξ′ cosh 2jη′,  η = η′ + Σ αⱼ cos 2jξ′ sinh 2jη′   (j = 1…6)
//   x = x₀ + k₀ A η,  y = y₀ + k₀ A ξ
//
// Inverse: ξ, η from x, y; ξ′ = ξ − Σ βⱼ sin 2jξ cosh 2jη, η′ = η − Σ βⱼ cos 2jξ
// sinh 2jη; τ′ = sin ξ′ / √(sinh² η′ + cos² ξ′), λ = atan2(sinh η′, cos ξ′);
// then τ from τ′ by Newton's method on the exact relation above, whose
// derivative is dτ′/dτ = (1 − e²) √(1 + τ′²) √(1 + τ²) / (1 + (1 − e²) τ²).
// The coefficients αⱼ, βⱼ are polynomials in n, given in the source.
//
// Accuracy: the series truncated after n⁶ is good to about 5 nm within
// 3900 km of the central meridian (Karney 2011); the exact conformal
// latitude adds no truncation. What remains is double-precision rounding,
// well under a micrometre for a point within a few hundred kilometres of
// the central meridian. Angles are in degrees at the interface, radians
// inside.
#pragma once

namespace geo {

struct Ellipsoid {
  double a;             // semi-major axis, metres
  double inverseFlattening;
};

// GRS80, the ellipsoid of TWD97 (and, within a metre, of WGS84).
inline constexpr Ellipsoid kGrs80{6378137.0, 298.257222101};

class TransverseMercator {
 public:
  // centralMeridian in degrees; scale k₀ on it; false easting and northing
  // in metres; the latitude of origin is the equator.
  TransverseMercator(const Ellipsoid& ellipsoid, double centralMeridian, double scale,
                     double falseEasting, double falseNorthing);

  // Latitude and longitude in degrees to grid x (east) and y (north) in
  // metres. Meant for |longitude − central meridian| of a few degrees; the
  // caller decides how far to go (no check here).
  void Forward(double latitude, double longitude, double* x, double* y) const;
  // Grid x, y in metres to latitude and longitude in degrees.
  void Reverse(double x, double y, double* latitude, double* longitude) const;

  double centralMeridian() const { return lon0_; }

 private:
  double e_;      // eccentricity
  double e2_;     // e²
  double lon0_;   // degrees
  double k0A_;    // k₀ · A, metres
  double x0_, y0_;
  double alpha_[7];  // [1..6]; [0] unused
  double beta_[7];
};

}  // namespace geo
