/*
 * Defines the one shared options record; every field starts at zero.
 */
#include "editors/lnb_fav_options/options_globals.h"

OptionRecord g_options{};
