/*
 * One Globals is made on first use and shared for the rest of the program's life.
 */
#include "shell/Globals.h"

namespace shell {

Globals& globals()
{
    static Globals instance;
    return instance;
}

} // namespace shell
