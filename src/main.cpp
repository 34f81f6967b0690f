/*
 * Hands the command line to vrk5main and returns 0 after it.
 */
#include "startup.h"

int main(int argc, char **argv) { vrk5main(argc, argv); }
