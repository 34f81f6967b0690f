// Yearly conscription and the Tithe of El.
#pragma once

// Yearly conscription. Does nothing yet.
void yearlyconscription();
// The Tithe of El is paid out. Does nothing yet.
void tithe();
