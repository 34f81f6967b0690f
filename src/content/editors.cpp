/*
 * Both editors only show a message box and return.
 */
#include "content/editors.h"

#include "runtime/uihooks.h"

void mapeditor() { boxmsg("The map editor is not available in this version."); }
void batmapeditor() { boxmsg("The battle-map editor is not available in this version."); }
