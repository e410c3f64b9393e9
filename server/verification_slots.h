#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The part of a client's address that one party is assumed to hold: the /24 of an IPv4
// address (also one mapped into IPv6), the /64 of an IPv6 address; the text as it is for
// anything else.
std::string address_prefix(const std::string& address);

// How many replays are checked at once, shared fairly between address prefixes. A check
// that finds every slot taken waits, briefly and in a small waiting room, and a slot that
// frees goes to the waiting prefix that holds the fewest slots, then to the one served
// least recently: a prefix that floods the server with replays holds slots only while
// nobody else waits, so it delays mostly itself. An honest submission from a prefix that
// holds none gets the next slot to free.
class VerificationSlots {
  public:
    // `count` slots; at most `most_waiting` checks wait at once, one per prefix.
    explicit VerificationSlots(int count, int most_waiting = 0);

    // A taken slot, given back when it goes.
    class Slot {
      public:
        Slot(VerificationSlots& owner, std::string prefix)
            : owner_(&owner), prefix_(std::move(prefix)) {}
        Slot(Slot&& other) noexcept : owner_(other.owner_), prefix_(std::move(other.prefix_)) {
            other.owner_ = nullptr;
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&& other) noexcept {
            if (this != &other) {
                release();
                owner_ = other.owner_;
                prefix_ = std::move(other.prefix_);
                other.owner_ = nullptr;
            }
            return *this;
        }
        ~Slot() { release(); }

      private:
        void release() {
            if (owner_)
                owner_->give_back(prefix_);
            owner_ = nullptr;
        }
        VerificationSlots* owner_;
        std::string prefix_;
    };

    // A slot for a check from `prefix`: at once when one is free and nobody waits, else
    // after waiting at most `wait` for one. nullopt when the waiting room (or the prefix's
    // place in it) is taken or no slot came in time.
    std::optional<Slot> take(const std::string& prefix, std::chrono::milliseconds wait);

    // A slot only if one is free now.
    std::optional<Slot> try_take(const std::string& prefix = "") {
        return take(prefix, std::chrono::milliseconds(0));
    }

    // From now on no check waits: those waiting are sent away (the server is stopping).
    void close();

    // How many checks wait now (for tests).
    int waiting();

  private:
    struct Prefix {
        int held = 0;
        int waiting = 0;
        uint64_t last_served = 0; // 0: never
    };
    struct Waiter {
        std::string prefix;
        uint64_t arrival;
        bool granted = false;
    };

    void give_back(const std::string& prefix);
    // Hands free slots to the waiters who come first by the fair order.
    void grant();
    void serve(Prefix& prefix);
    void forget_if_idle(const std::string& prefix);

    std::mutex mutex_;
    std::condition_variable changed_;
    int free_;
    int most_waiting_;
    bool closed_ = false;
    uint64_t clock_ = 0;
    std::unordered_map<std::string, Prefix> prefixes_;
    std::list<Waiter> waiters_;
};
