/*
 * Converts between geographic degrees and grid metres by way of the conformal latitude. The
 * constructor turns the ellipsoid into series coefficients once, and Forward and Reverse only read
 * them. Forward gets the conformal latitude's tangent straight from ConformalTan; Reverse has to
 * iterate on that same function to undo it. Neither direction checks its input or reports a
 * failure.
 */
#include "geo/TransverseMercator.h"

#include <cmath>
#include <numbers>

namespace geo {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// tan of the conformal latitude from tan of the geographic latitude.
double ConformalTan(double tau, double e) {
  // The argument of atanh is e · sin φ, which stays below e in size, so it is finite however large
  // tau grows. hypot also avoids squaring a huge tau.
  const double sigma = std::sinh(e * std::atanh(e * tau / std::hypot(1.0, tau)));
  return tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
}

}  // namespace

TransverseMercator::TransverseMercator(const Ellipsoid& ellipsoid, double centralMeridian,
                                       double scale, double falseEasting, double falseNorthing)
    : lon0_(centralMeridian), x0_(falseEasting), y0_(falseNorthing) {
  const double f = 1.0 / ellipsoid.inverseFlattening;
  e2_ = f * (2.0 - f);
  e_ = std::sqrt(e2_);
  // For GRS80 n is about 0.00168, so n⁶ is about 2·10⁻¹⁷.
  const double n = f / (2.0 - f);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  // The scale is folded in here and not kept separately.
  k0A_ = scale * ellipsoid.a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
  // Krüger's coefficients to n⁶ (Karney 2011, equations 35 and 36).
  alpha_[0] = beta_[0] = 0.0;
  alpha_[1] = n / 2.0 - 2.0 * n2 / 3.0 + 5.0 * n3 / 16.0 + 41.0 * n4 / 180.0 -
              127.0 * n5 / 288.0 + 7891.0 * n6 / 37800.0;
  alpha_[2] = 13.0 * n2 / 48.0 - 3.0 * n3 / 5.0 + 557.0 * n4 / 1440.0 + 281.0 * n5 / 630.0 -
              1983433.0 * n6 / 1935360.0;
  alpha_[3] = 61.0 * n3 / 240.0 - 103.0 * n4 / 140.0 + 15061.0 * n5 / 26880.0 +
              167603.0 * n6 / 181440.0;
  alpha_[4] = 49561.0 * n4 / 161280.0 - 179.0 * n5 / 168.0 + 6601661.0 * n6 / 7257600.0;
  alpha_[5] = 34729.0 * n5 / 80640.0 - 3418889.0 * n6 / 1995840.0;
  alpha_[6] = 212378941.0 * n6 / 319334400.0;
  beta_[1] = n / 2.0 - 2.0 * n2 / 3.0 + 37.0 * n3 / 96.0 - n4 / 360.0 - 81.0 * n5 / 512.0 +
             96199.0 * n6 / 604800.0;
  beta_[2] = n2 / 48.0 + n3 / 15.0 - 437.0 * n4 / 1440.0 + 46.0 * n5 / 105.0 -
             1118711.0 * n6 / 3870720.0;
  beta_[3] = 17.0 * n3 / 480.0 - 37.0 * n4 / 840.0 - 209.0 * n5 / 4480.0 + 5569.0 * n6 / 90720.0;
  beta_[4] = 4397.0 * n4 / 161280.0 - 11.0 * n5 / 504.0 - 830251.0 * n6 / 7257600.0;
  beta_[5] = 4583.0 * n5 / 161280.0 - 108847.0 * n6 / 3991680.0;
  beta_[6] = 20648693.0 * n6 / 638668800.0;
}

void TransverseMercator::Forward(double latitude, double longitude, double* x, double* y) const {
  const double phi = latitude * kDegree;
  // The difference is not wrapped to ±180°, but only its sine and cosine are used: −179° seen from
  // a meridian at 179° gives −358°, which acts as 2°.
  const double lambda = (longitude - lon0_) * kDegree;
  const double tauPrime = ConformalTan(std::tan(phi), e_);
  const double cosLambda = std::cos(lambda);
  // At a pole tan φ is huge but finite; atan2 and hypot keep that exact.
  const double xiPrime = std::atan2(tauPrime, cosLambda);
  const double etaPrime = std::asinh(std::sin(lambda) / std::hypot(tauPrime, cosLambda));
  double xi = xiPrime, eta = etaPrime;
  for (int j = 1; j <= 6; ++j) {
    // Each term takes the primed values, not the running sums, so xi and eta must stay separate
    // variables.
    xi += alpha_[j] * std::sin(2 * j * xiPrime) * std::cosh(2 * j * etaPrime);
    eta += alpha_[j] * std::cos(2 * j * xiPrime) * std::sinh(2 * j * etaPrime);
  }
  *x = x0_ + k0A_ * eta;
  *y = y0_ + k0A_ * xi;
}

void TransverseMercator::Reverse(double x, double y, double* latitude, double* longitude) const {
  const double xi = (y - y0_) / k0A_;
  const double eta = (x - x0_) / k0A_;
  double xiPrime = xi, etaPrime = eta;
  for (int j = 1; j <= 6; ++j) {
    xiPrime -= beta_[j] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    etaPrime -= beta_[j] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
  }
  const double sinhEta = std::sinh(etaPrime);
  const double tauPrime = std::sin(xiPrime) / std::hypot(sinhEta, std::cos(xiPrime));
  const double lambda = std::atan2(sinhEta, std::cos(xiPrime));
  // Newton's method for τ with τ′(τ) = tauPrime; a few steps reach the last
  // bit within the zone.
  const double oneMinusE2 = 1.0 - e2_;
  // The slope of τ′ at the equator is 1 − e², so this first guess is nearly exact at low
  // latitudes.
  double tau = tauPrime / oneMinusE2;
  for (int i = 0; i < 8; ++i) {
    const double t = ConformalTan(tau, e_);
    const double step = (tauPrime - t) * (1.0 + oneMinusE2 * tau * tau) /
                        (oneMinusE2 * std::hypot(1.0, t) * std::hypot(1.0, tau));
    tau += step;
    // The tolerance is absolute up to |τ| = 1 and relative beyond: 1e-15 at τ = 0.5, 4e-15 at τ =
    // 4. The negated test also ends the loop when step is NaN.
    if (!(std::fabs(step) >= 1e-15 * std::fmax(1.0, std::fabs(tau)))) break;
  }
  *latitude = std::atan(tau) / kDegree;
  *longitude = lon0_ + lambda / kDegree;
}

}  // namespace geo
