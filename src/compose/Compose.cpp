#include "compose/Compose.h"
