#pragma once

#include "graphics/gl.h"

// GL capabilities a drawing routine switched on; the scope switches each one off again,
// in the order they were enabled, when the routine ends or an error passes through.
// A capability that was on before is therefore off afterwards.
class EnabledCaps {
  public:
    EnabledCaps() = default;
    EnabledCaps(const EnabledCaps&) = delete;
    EnabledCaps& operator=(const EnabledCaps&) = delete;
    ~EnabledCaps();

    void enable(GLenum cap);

  private:
    static constexpr int max_caps = 8;
    GLenum caps_[max_caps] = {};
    int count_ = 0;
};

// The same for the client-side vertex arrays (vertex, normal, colour, texture coordinate).
class ClientArrays {
  public:
    ClientArrays() = default;
    ClientArrays(const ClientArrays&) = delete;
    ClientArrays& operator=(const ClientArrays&) = delete;
    ~ClientArrays();

    void enable(GLenum array);

  private:
    static constexpr int max_arrays = 4;
    GLenum arrays_[max_arrays] = {};
    int count_ = 0;
};

// glPushMatrix now, glPopMatrix at the end of the scope, so the matrix stack stays
// balanced when an error passes through a drawing routine.
class MatrixScope {
  public:
    MatrixScope() { glPushMatrix(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
    ~MatrixScope() { glPopMatrix(); }
};
