#pragma once

#include <atomic>
#include <optional>

// How many replays are checked at once. A submission that finds every slot taken is
// turned away at once (503) rather than queued, so that a burst of replays can neither
// hold the server's request threads nor pile up work for later.
class VerificationSlots {
  public:
    explicit VerificationSlots(int count) : free_(count) {}

    // A taken slot, given back when it goes.
    class Slot {
      public:
        explicit Slot(VerificationSlots& owner) : owner_(&owner) {}
        Slot(Slot&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&&) = delete;
        ~Slot() {
            if (owner_)
                ++owner_->free_;
        }

      private:
        VerificationSlots* owner_;
    };

    // A slot, or nullopt when all are taken.
    std::optional<Slot> try_take() {
        int free = free_.load();
        while (free > 0)
            if (free_.compare_exchange_weak(free, free - 1))
                return std::optional<Slot>(std::in_place, *this);
        return std::nullopt;
    }

  private:
    std::atomic<int> free_;
};
