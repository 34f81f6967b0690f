// World events of the month's end: drought, mist, Evil Times and gateways.
#pragma once

// A summer drought starts; the mist counter counts down. Does nothing yet.
void droughtstarts();
// The strange mist. Does nothing yet.
void strangemist();
// The monthly course of Evil Times. Does nothing yet.
void eviltimesmonth();
// Evil Times begin. Does nothing yet.
void eviltimesbegin();
// A gateway to Inferno is opened. Does nothing yet.
void infernogateway();
// A gateway to the Primal Plane is opened. Does nothing yet.
void primalgateway();
