// Easing curves as pure functions of t in [0, 1]. Each returns exactly 0 at t = 0 and exactly 1
// at t = 1; back and elastic overshoot 1 on the way, as the standard curves do.
#pragma once

namespace engine::ease {

// t^(1/rate): rate 1 is linear, larger rates start fast and slow down.
double powerOut(double t, double rate);
// Overshoots by about 10% (the usual 1.70158 constant) and settles back.
double backOut(double t);
// A spring that passes the target and settles; `period` in units of t (0.3 is the usual).
double elasticOut(double t, double period);

}  // namespace engine::ease
