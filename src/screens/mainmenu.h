// The main menu; never returns.
#pragma once

[[noreturn]] void mainmenu();
