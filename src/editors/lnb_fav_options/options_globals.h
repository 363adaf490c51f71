#pragma once
// g_options: the receiver options being edited, one record for the whole
// run (all zero at start). The Main Menu Setting dialog reads it from the
// database when it opens, its pages write every change into it at once, and
// OK stores it.

#include "db/records.h"

extern OptionRecord g_options;
