#pragma once

// Assistive technology's own library (libatspi, which Orca's bindings wrap) reading the program
// from the desktop down, as a screen reader does. It runs on a thread of its own: its calls wait
// for answers that the program gives on the test's main loop, which keeps running meanwhile.

#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane::testing {

class AtspiClient {
public:
    // One for the test program, on the accessibility bus at `address`: the library keeps the bus
    // it first met for the life of the process.
    static AtspiClient& shared(const std::string& address);
    ~AtspiClient();

    // Runs `job` on the client's thread and returns what it returns, calling `turn` (one turn of
    // the program's main loop) until it is done. Throws when it is not done in a minute.
    template <class R> R run(std::function<R()> job, const std::function<void()>& turn) {
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        post([job = std::move(job), promise] { promise->set_value(job()); });
        auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the screen reader's calls were not answered");
            turn();
        }
        return future.get();
    }

    // What a listener heard, in order: "type|name of the source|detail1".
    void listen(const std::string& eventType);
    std::vector<std::string> heard();
    void forget();
    // Listens no more, and forgets what it heard: the program sees a desktop without this
    // listener again (it says some things differently to listeners that take announcements).
    void stopListening();
    // Called by the listener, on the client's thread.
    void listenedTo(const std::string& line);

    // --- On the client's thread (inside `run`).
    // The desktop's application of that name, or null (the caller unrefs it).
    static AtspiAccessible* application(const std::string& name);
    // The first element, depth first, with this name (and role, unless negative); null if none.
    static AtspiAccessible* find(AtspiAccessible* root, const std::string& name, int role = -1);
    static std::string name(AtspiAccessible* accessible);
    static int role(AtspiAccessible* accessible);
    static bool hasState(AtspiAccessible* accessible, int state);

private:
    explicit AtspiClient(const std::string& address);
    void post(std::function<void()> task);
    std::thread thread_;
    bool quit_ = false;
    std::mutex mutex_;
    std::vector<std::string> heard_;
    // The listeners and their events; on the client's thread.
    std::vector<std::pair<void*, std::string>> listeners_;
};

} // namespace orvane::testing
