#include "support/recordingprompts.h"
