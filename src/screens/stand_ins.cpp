// Screens that are still to come, standing in for the real ones with the same behaviour
// at their edges: each returns at once. Replacing one is deleting its lines here.
#include "screens/highscore_screen.h"

void highscore_screen() {}
