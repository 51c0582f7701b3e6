/*
 * The module's registry and script interface, both null until gmod_open sets them.
 */
#include "module/module_state.h"

ModuleState g_moduleState = {nullptr, nullptr};
