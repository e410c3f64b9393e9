/*
 * Loads the room model and records its "smoke" group's centre as room_smoke_point, then loads the
 * menu's lathe, axle and support models, making the support 60 % opaque.
 */
#include "scene/shared_models.h"

#include "turning/play_update.h"

Model room_model, lathe_model, axle_model, support_model;

void load_room_model() {
    load_model(room_model, "room.obj");
    room_smoke_point = find_group(room_model, "smoke")->centre;
}

void load_shared_models() {
    load_room_model();
    load_menu_models();
}

void load_menu_models() {
    load_model(lathe_model, "trelk.obj");
    load_model(axle_model, "akseli.obj");
    load_model(support_model, "support.obj");
    set_model_alpha(support_model, 0.6f);
}
