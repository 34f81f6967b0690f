// Clouds of the Sky and mist.
#pragma once
#include <cstdint>

constexpr int16_t TERR_CLOUDS = 194;
constexpr int16_t TERR_CLOUDFOREST = 208;
constexpr int16_t TERR_BEANSTALK = 268;
constexpr int16_t TERR_DRIFTINGCLOUDS = 307;  // drifts like the unstable clouds
constexpr int32_t CLOUDFOREST_STEPS = 5;
constexpr int32_t MIST_LIFTCHANCE = 25;
constexpr int32_t MIST_RADIUS = 5;            // a misty terrain's reach without its own
constexpr int32_t MIST_WALKTRIES = 20;

// Months the strange mist still lies over the world, 0 none; Dispersing
// Clouds hold on while it lies.
extern int32_t mistleft;

// The Sky's clouds grow, drift, disperse and fill in, carrying their units.
void skystorms();
// Mist lifts, and misty terrain spreads it.
void mistmonth();
