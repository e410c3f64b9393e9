#pragma once

// The shop, opened in the middle of a level; returns when the player leaves it.
void shop_screen();
