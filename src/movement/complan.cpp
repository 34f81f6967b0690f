/*
 * Defines the plan tables, indexed by commander and zero at program start.
 */
#include "movement/complan.h"

int16_t complan[MAXCOMS][PLANWORDS];
int16_t comexplorex[MAXCOMS];
int16_t comexplorey[MAXCOMS];
