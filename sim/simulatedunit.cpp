#include "sim/simulatedunit.h"
