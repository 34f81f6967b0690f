// The Void, the Academy's foretelling and the Floating Cube.
#pragma once

// The Void flickers on the rim of the main world. Does nothing yet.
void voidfluctuations();
// The Void plane is shuffled and the rim repaired. Does nothing yet.
void voidshuffle();
// A foretelling of the Academy begins. Does nothing yet.
void foretellingbegins();
// An unravelled Academy spreads the Void. Does nothing yet.
void academyvoid();
// A foretelling that falls due is completed. Does nothing yet.
void foretellingdue();
// The Floating Cube pulls units out of the Void. Does nothing yet.
void cubepull();
// The Insane Fisherman comes to a crater. Does nothing yet.
void insanefisherman();
// The Floating Cube is made. Does nothing yet.
void cubemade();
