/*
 * enable records each capability or array in a fixed array after switching it on, and the
 * destructor switches off every recorded one. Going past 8 capabilities or 4 arrays throws before
 * anything is enabled.
 */
#include "graphics/gl_scope.h"

#include <stdexcept>

EnabledCaps::~EnabledCaps() {
    for (int i = 0; i < count_; ++i)
        glDisable(caps_[i]);
}

void EnabledCaps::enable(GLenum cap) {
    if (count_ == max_caps)
        throw std::logic_error("EnabledCaps: too many capabilities in one scope");
    glEnable(cap);
    caps_[count_++] = cap;
}

ClientArrays::~ClientArrays() {
    for (int i = 0; i < count_; ++i)
        glDisableClientState(arrays_[i]);
}

void ClientArrays::enable(GLenum array) {
    if (count_ == max_arrays)
        throw std::logic_error("ClientArrays: more than four arrays in one scope");
    glEnableClientState(array);
    arrays_[count_++] = array;
}
