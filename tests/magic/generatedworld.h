// The ritual tests' generated world: the shared eleven-plane world of the
// world-creation tests, made once and restored from its copy on every call.
// It sits in a file of its own because the world generator's terrain names
// and the stars' header both define terrain 38, so no test that sets the
// stars can include the generator's headers.
#pragma once

void usegeneratedworld();
