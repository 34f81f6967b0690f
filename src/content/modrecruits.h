// The recruitment commands of the mod language: the mod reader hands over a
// line's keyword and argument text, and the command acts on the class the
// mod has selected (-1 none) through the operations of classes/recruitedit.
#pragma once
#include <cstdint>

constexpr int MODRECTEXT_SIZE = 1000;  // a quoted argument is read up to this size

// RECEDIT_DONE when the keyword is a recruitment command and was taken;
// RECEDIT_NOSELECTION when it is none of them, or needs a class or a record
// the mod has not selected or made, so that the reader tries its other
// commands; RECEDIT_REFUSED with recediterror set when the line is refused.
// file and line say where the line was read.
int32_t modrecruitcommand(int32_t cl, const char *keyword, const char *args, const char *file, int32_t line);
