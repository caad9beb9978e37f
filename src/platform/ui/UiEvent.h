#pragma once
#include <deque>
#include <functional>

namespace Dodgeball {

// A multicast callback: subscribers run in the order they subscribed. Subscribing or unsubscribing
// while the event runs is safe; a handler added during a call runs from the next call on.
template <class... Args> class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    int Subscribe(Handler handler) {
        handlers.push_back({++lastToken, std::move(handler)});
        return lastToken;
    }
    void Unsubscribe(int token) {
        for (auto& entry : handlers)
            if (entry.Token == token) entry.Call = nullptr;
        if (depth == 0) Compact();
    }
    void Clear() {
        for (auto& entry : handlers)
            entry.Call = nullptr;
        if (depth == 0) Compact();
    }
    bool HasSubscribers() const {
        for (const auto& entry : handlers)
            if (entry.Call) return true;
        return false;
    }
    void Invoke(Args... args) {
        ++depth;
        const size_t count = handlers.size();
        for (size_t i = 0; i < count; ++i)
            if (handlers[i].Call) {
                auto& call = handlers[i].Call;
                call(args...);
            }
        if (--depth == 0) Compact();
    }

private:
    struct Entry {
        int Token;
        Handler Call;
    };
    void Compact() {
        std::erase_if(handlers, [](const Entry& e) { return !e.Call; });
    }
    // A deque keeps a running handler in place when another subscribes during the call.
    std::deque<Entry> handlers;
    int lastToken = 0;
    int depth = 0;
};

} // namespace Dodgeball
