#include "app/panel/PanelSpring.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMass = 1.0;
constexpr double kStiffness = 320.0;
constexpr double kDamping = 22.0;
constexpr double kInitialVelocity = 2.0;
constexpr double kSettledFraction = 0.001;

// The spring's undamped and damped angular frequencies and its decay rate (underdamped).
struct Motion {
    double decay = kDamping / (2.0 * kMass);
    double natural = std::sqrt(kStiffness / kMass);
    double damped = std::sqrt(natural * natural - decay * decay);
    // Remaining distance d(t) = e^(-decay t) (cos(damped t) + b sin(damped t)), d(0) = 1,
    // d'(0) = -initial velocity.
    double b = (decay - kInitialVelocity) / damped;
};

}  // namespace

namespace PanelSpring {

double scaleAt(double seconds) {
    const Motion m;
    if (seconds >= settlingSeconds()) {
        return 1.0;
    }
    const double t = std::max(seconds, 0.0);
    const double remaining =
        std::exp(-m.decay * t) * (std::cos(m.damped * t) + m.b * std::sin(m.damped * t));
    return 1.0 - (1.0 - fromScale) * remaining;
}

double opacityAt(double seconds) {
    const double progress = std::clamp(seconds / fadeSeconds, 0.0, 1.0);
    return 1.0 - (1.0 - progress) * (1.0 - progress);
}

double settlingSeconds() {
    const Motion m;
    const double amplitude = std::sqrt(1.0 + m.b * m.b);
    return std::log(amplitude / kSettledFraction) / m.decay;
}

}  // namespace PanelSpring
