#include "turning_fixture.h"
