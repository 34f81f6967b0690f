// Yearly conscription and the Tithe of El.
#pragma once
#include <cstdint>

constexpr int32_t FX_VASSAL = 465;
constexpr int32_t PFX_CHURCHRANK =
    70; // 1 a Voice of El, 2 a rank that counts twice, 3 or more the most holy
constexpr int32_t CHURCHRANK_HOLIEST = 3;
constexpr int32_t CHURCHRANK_TOP = 9999;

// Yearly conscription.
void yearlyconscription();
// The Tithe of El is paid out.
void tithe();
