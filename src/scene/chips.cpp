#include "scene/chips.h"

void draw_chips() {}
