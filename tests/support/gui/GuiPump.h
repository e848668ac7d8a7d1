#pragma once

#include <functional>

// Lets the toolkit run (size allocation, paints, queued events) until the
// condition holds; false when it never did within the bound.
bool pumpUntil(const std::function<bool()>& condition, int maxMilliseconds = 5000);
// Lets the toolkit run for a short while.
void pumpEvents(int milliseconds = 50);
