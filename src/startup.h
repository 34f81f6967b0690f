// The program's start-up sequence and its dispatch to one mode.
#pragma once
#include <cstdint>


// Runs start-up, then the chosen mode; never returns.
[[noreturn]] void vrk5main(int argc, char **argv);
