#include "turn/conscription.h"

void yearlyconscription() {}

void tithe() {}
