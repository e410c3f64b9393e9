#pragma once

#include "graphics/model.h"

// The models of the room and the lathe, loaded once at start-up and kept to the end.
extern Model room_model;    // "room.obj": drawn, and its glowing groups light the scene
extern Model lathe_model;   // "trelk.obj"
extern Model axle_model;    // "akseli.obj": turns with the piece
extern Model support_model; // "support.obj": drawn last, half transparent

// The lathe, the axle and the see-through support: what the main menu shows.
void load_menu_models();
// The room, and the point where it puffs its smoke (see below).
void load_room_model();

// Loads the four models in that order and makes the support's painted groups 60 % opaque.
// Hands the centre of the room's "smoke" group to the simulation as the point where the
// room puffs its smoke; a room without that group fails with the model reader's message.
void load_shared_models();
