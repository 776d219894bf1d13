// user_options.cpp: the one instance of the shared options.
#include "host/user_options.h"

UserOptions user_options;
