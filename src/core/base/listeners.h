#pragma once
// A model's list of listeners beside its single view callback: several can follow one model, each
// ending its subscription itself, and a copy of the model starts without any.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class Event> class TListeners {
public:
    using Callback = std::function<void(const Event&)>;

    // Ends the subscription when it goes away; it must go before the list it subscribed to.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(TListeners* List, uint64_t Id) : list_(List), id_(Id) {}
        Subscription(Subscription&& Other) noexcept
            : list_(std::exchange(Other.list_, nullptr)), id_(Other.id_) {}
        Subscription& operator=(Subscription&& Other) noexcept {
            if (this != &Other) {
                End();
                list_ = std::exchange(Other.list_, nullptr);
                id_ = Other.id_;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { End(); }

        // A muted listener is not told, and a list whose listeners are all muted counts as
        // empty, so that the model need not prepare what it would tell. It may change while the
        // list is telling.
        void Mute(bool Muted) {
            if (list_) {
                list_->SetMuted(id_, Muted);
            }
        }

    private:
        void End() {
            if (list_) {
                list_->Remove(id_);
                list_ = nullptr;
            }
        }
        TListeners* list_ = nullptr;
        uint64_t id_ = 0;
    };

    TListeners() = default;
    // Listeners follow the model they subscribed to, never a copy of it.
    TListeners(const TListeners&) {}
    TListeners& operator=(const TListeners&) { return *this; }

    [[nodiscard]] Subscription Subscribe(Callback Listener) {
        entries_.push_back({++lastId_, std::move(Listener), false});
        ++heard_;
        return Subscription(this, lastId_);
    }

    bool Empty() const { return heard_ == 0; }

    // Listeners must neither subscribe nor end a subscription while they are told.
    void Notify(const Event& Change) const {
        for (const auto& entry : entries_) {
            if (!entry.muted) {
                entry.callback(Change);
            }
        }
    }

private:
    struct Entry {
        uint64_t id;
        Callback callback;
        bool muted;
    };

    void Remove(uint64_t Id) {
        std::erase_if(entries_, [Id](const Entry& entry) { return entry.id == Id; });
        Count();
    }
    void SetMuted(uint64_t Id, bool Muted) {
        for (Entry& entry : entries_) {
            if (entry.id == Id) {
                entry.muted = Muted;
            }
        }
        Count();
    }
    void Count() {
        heard_ = static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                        [](const Entry& e) { return !e.muted; }));
    }

    std::vector<Entry> entries_;
    std::size_t heard_ = 0; // listeners not muted
    uint64_t lastId_ = 0;
};
