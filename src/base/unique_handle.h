#pragma once

#include <utility>

// Owns one handle of a C library, the system or the GL (a descriptor, a GL name, a window)
// and releases it on every way out. Move-only: a moved-from owner holds the empty value.
// `Traits` names the handle's type, its empty value and how to release it:
//
//     struct SocketTraits {
//         using Value = int;
//         static constexpr int empty = -1;
//         static void release(int fd) { ::close(fd); }
//     };
//     using Socket = UniqueHandle<SocketTraits>;
//
// The owner reads as its handle, so it goes straight into the library's calls; giving it a
// new handle takes reset(), which releases the old one first.
template <class Traits> class UniqueHandle {
  public:
    using Value = typename Traits::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value value) : value_(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Value get() const { return value_; }
    operator Value() const { return value_; }
    bool valid() const { return value_ != Traits::empty; }

    // Releases the handle held, then holds `value`.
    void reset(Value value = Traits::empty) {
        Value old = std::exchange(value_, value);
        if (old != Traits::empty)
            Traits::release(old);
    }
    // Gives the handle up without releasing it.
    Value release() { return std::exchange(value_, Traits::empty); }

  private:
    Value value_ = Traits::empty;
};
