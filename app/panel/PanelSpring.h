#pragma once

// The panel's opening motion: the content grows from 0.97 to 1.0 on a damped spring (mass 1,
// stiffness 320, damping 22, initial velocity 2) while the window fades in over 0.12 s with
// an ease-out curve.
namespace PanelSpring {

constexpr double fromScale = 0.97;
constexpr double fadeSeconds = 0.12;

// The content's scale `seconds` after the opening began; 1.0 once the spring settled.
double scaleAt(double seconds);
// The window's opacity `seconds` after the opening began.
double opacityAt(double seconds);
// How long the spring takes to settle: its swing stays within a thousandth of the distance.
double settlingSeconds();

}  // namespace PanelSpring
