#include "Logging.h"

std::atomic<bool> DoLogging { false };
