/*
 * Runs web pages in a helper process and talks to it over one socket pair, with one JSON object
 * per line in each direction. The helper is spawned by a view's first load when none is running;
 * the view then stays bound to that connection, stamps its commands with its id and receives
 * events by the same id. Views refer to the connection and to the factory's state weakly, so
 * neither is kept alive by a page. When the helper goes, its remaining views answer their pending
 * scripts with none and then report the end.
 */
#include "platform/web/WebViewProcess.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/web/LineReader.h"
#include "platform/web/ViewID.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::platform::web {

namespace {

class ProcessWebView;

// The parent's environment with `extra` entries replacing or adding.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) merged.emplace_back(*entry);
    for (const auto& entry : extra) {
        auto equals = entry.find('=');
        if (equals == 0 || equals == std::string::npos) continue;
        // The name keeps its '=', so "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=/y" alone.
        // An entry repeated in `extra` replaces the earlier one the same way.
        std::string_view name(entry.data(), equals + 1);
        std::erase_if(merged, [&](const std::string& existing) { return existing.starts_with(name); });
        merged.push_back(entry);
    }
    return merged;
}

} // namespace

// One run of the helper process.
struct Connection : std::enable_shared_from_this<Connection> {
    RunLoop& loop;
    int fd = -1;
    pid_t pid = -1;
    int pidfd = -1;
    FdWatch readWatch, writeWatch, exitWatch;
    LineReader reader{WebViewProcess::maximumLineFromProcess};
    // What the socket has not taken yet. After a partial write it may begin in the middle of a
    // line.
    std::string outgoing;
    bool ended = false;
    // Weak, so a view the program lets go of is destroyed even while the helper runs.
    std::map<int, std::weak_ptr<ProcessWebView>> views;

    explicit Connection(RunLoop& l) : loop(l) {}
    ~Connection() { stop(); }

    // Null when the helper cannot be started.
    static std::shared_ptr<Connection> start(RunLoop& loop, const WebViewProcess::Options& options);

    void send(const Json& message);
    void flush();
    void readAvailable();
    // The process is gone: every view of it hears so once.
    void end();
    // Ends the run without telling the views, unlike end(). A second call finds the descriptors
    // and the pid already reset.
    void stop();
};

namespace {

// Starts unbound and binds at its first load. The flags ended_ and tornDown_ are never reset, so
// one view serves at most one run of the helper.
class ProcessWebView final : public WebViewHost, public std::enable_shared_from_this<ProcessWebView> {
public:
    ProcessWebView(std::weak_ptr<WebViewProcess::Impl> owner, int id) : owner_(std::move(owner)), id_(id) {}
    ~ProcessWebView() override;

    void load(const std::string& html, const std::string& baseURL) override;
    void evaluate(const std::string& script, ScriptResult completion) override;
    void setVisible(bool visible) override;
    void attach(std::shared_ptr<ui::NativeView> view) override;
    void tearDown() override;

    int id() const { return id_; }
    // Shows in `view` now (attached, visible and alive).
    bool shows(const ui::NativeView* view) const {
        return view && attached_.get() == view && visible_ && !tornDown_ && !ended_;
    }
    // From the connection.
    void receive(const Json& event);
    // The process says so, or it is gone: told once, whichever comes first.
    void processEnded();

private:
    void announceEnd();
    void send(Json message);
    void sendEmbed();
    void refreshVisibility(const std::shared_ptr<ui::NativeView>& view);

    std::weak_ptr<WebViewProcess::Impl> owner_;
    int id_;
    std::weak_ptr<Connection> connection_;
    bool bound_ = false;
    bool tornDown_ = false;
    // The page is gone, or the helper could not be started for it.
    bool ended_ = false;
    bool visible_ = false;
    std::shared_ptr<ui::NativeView> attached_;
    Subscription embedWatch_;
    // Completions waiting for an answer, under the number sent as "reply". Numbers count up per
    // view and are not reused.
    std::map<std::int64_t, ScriptResult> replies_;
    std::int64_t nextReply_ = 1;
};

} // namespace

struct WebViewProcess::Impl {
    RunLoop* loop;
    Options options;
    std::shared_ptr<Connection> connection;
    // Ids are not reused, so a late event for a view that was torn down cannot reach a newer one.
    int nextView = 1;
    std::vector<std::weak_ptr<ProcessWebView>> views;

    RunLoop& runLoop() { return loop ? *loop : RunLoop::main(); }

    // The running helper, started when none runs; null when it cannot start.
    std::shared_ptr<Connection> running() {
        // An ended connection is replaced, not revived. Views bound to the old run stay ended, and
        // a view that loads for the first time gets the new process.
        if (connection && !connection->ended) return connection;
        connection = Connection::start(runLoop(), options);
        return connection;
    }

    // A native view shows while any live, visible web view is attached to it.
    void refreshVisibility(const std::shared_ptr<ui::NativeView>& view) {
        if (!view) return;
        // Worked out from all the views, because several may be attached to the same native view
        // and hiding one must not hide another that still shows there.
        bool shows = false;
        std::erase_if(views, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : views)
            if (auto v = weak.lock(); v && v->shows(view.get())) shows = true;
        view->setVisible(shows);
    }
};

// MARK: connection

std::shared_ptr<Connection> Connection::start(RunLoop& loop, const WebViewProcess::Options& options) {
    std::filesystem::path executable = options.executable.empty()
                                           ? paths::executablePath().parent_path() / "orvane-web-player"
                                           : options.executable;
    int pair[2];
    // Close-on-exec keeps both ends out of other programs started from here. The copies made by
    // dup2 below lose that flag, so the helper gets its end as standard input and output and no
    // copy of ours, and closing ours gives it an end of file.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    auto connection = std::make_shared<Connection>(loop);
    connection->fd = pair[0];
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    std::vector<std::string> args{executable.string()};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    // The pointers refer into `args`, and those of `envp` into `environment`, so neither vector
    // may change before the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The player starts with default signal handling and nothing blocked, whatever this thread has
    // (the program's main thread blocks its quit signals, which it reads from a descriptor).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    resetSignals(attributes);
    // Without both flags posix_spawn ignores the signal sets held in the attributes.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // Our copy of the helper's end is closed by now whether or not the spawn worked; left open, it
    // would keep the read side from ever seeing the end of file.
    if (rc != 0) return nullptr;   // the destructor closes our end
    connection->pid = pid;

    // The connection owns its watches, so a strong reference in their callbacks would be a cycle
    // and the destructor would not run.
    std::weak_ptr<Connection> weak = connection;
    connection->readWatch = loop.watch(connection->fd, POLLIN, [weak](short) {
        if (auto c = weak.lock()) c->readAvailable();
    });
    // A pidfd tells of the end even while WebKit's own processes still hold the socket.
    connection->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Where no pidfd can be had, the end is noticed by readAvailable() alone.
    if (connection->pidfd >= 0) {
        connection->exitWatch = loop.watch(connection->pidfd, POLLIN, [weak](short) {
            if (auto c = weak.lock()) c->end();
        });
    }
    return connection;
}

void Connection::send(const Json& message) {
    if (ended) return;
    std::string line;
    try {
        line = json::dump(message);
    } catch (const std::exception&) {
        return;   // text that is not UTF-8 has no JSON form
    }
    // A page this large is not ours; the process would drop it anyway.
    if (line.size() > WebViewProcess::maximumLineToProcess) return;
    // Added behind whatever still waits, so lines keep their order and a line sent halfway is
    // finished before the next begins.
    outgoing += line;
    outgoing += '\n';
    flush();
}

void Connection::flush() {
    while (!outgoing.empty() && !ended) {
        // With MSG_NOSIGNAL a peer that has gone gives an error here instead of SIGPIPE, which by
        // default ends the program.
        ssize_t n = ::send(fd, outgoing.data(), outgoing.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // If 4 of 10 bytes were taken, the other 6 move to the front and the loop tries again.
            outgoing.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // flush() may itself be running from this watch, so one that is active is left in
            // place instead of being replaced.
            if (!writeWatch.isActive()) {
                std::weak_ptr<Connection> weak = shared_from_this();
                writeWatch = loop.watch(fd, POLLOUT, [weak](short) {
                    if (auto c = weak.lock()) c->flush();
                });
            }
            return;
        }
        // The process closed its side: it is ending, and the pidfd or the read side will say so.
        outgoing.clear();
    }
    // A socket with room is ready for writing nearly all the time, so a watch left on with nothing
    // to send would keep waking the loop.
    writeWatch.cancel();
}

void Connection::readAvailable() {
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Zero is the end of the stream, and any remaining error is treated the same way.
        if (n <= 0) return end();
        auto keep = shared_from_this();   // a view's event may end the program's use of us
        for (const std::string& line : reader.append(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            Json event;
            try {
                event = json::parse(line);
            } catch (const std::exception&) {
                // Each line stands alone, so one that does not parse costs only itself.
                continue;
            }
            auto view = viewIDOf(event);
            if (!view) continue;
            // Looked up anew for each line, since the handler of the line before may have torn
            // views down or bound new ones.
            auto found = views.find(*view);
            if (found == views.end()) continue;
            if (auto target = found->second.lock()) target->receive(event);
            // A handler may have stopped this connection. Its descriptor is then closed, so the
            // remaining lines are dropped and nothing more is read.
            if (ended) return;
        }
    }
}

void Connection::end() {
    // The pidfd watch and the read side can both get here; the first one does the work.
    if (ended) return;
    // A handler told below may load another view, and running() then drops its reference to this
    // connection.
    auto keep = shared_from_this();
    // Stopping comes first, so a handler that loads a new view finds this run ended and gets a
    // fresh helper.
    stop();
    // Gathered before any view is told, because a handler may release views or tear them down,
    // which erases from the map.
    std::vector<std::shared_ptr<ProcessWebView>> alive;
    for (auto& [id, weak] : views)
        if (auto v = weak.lock()) alive.push_back(v);
    views.clear();
    for (auto& v : alive) v->processEnded();
}

void Connection::stop() {
    ended = true;
    // The watches go before the descriptors are closed; otherwise the loop could poll a number
    // that already belongs to another file.
    readWatch.cancel();
    writeWatch.cancel();
    exitWatch.cancel();
    outgoing.clear();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (pid > 0) {
        // Its input is closed, so it is on its way out; make sure, and reap it.
        ::kill(pid, SIGTERM);
        // Blocks until the helper has exited, and resumes when a signal interrupts the wait.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        // Cleared so that a second stop(), such as the destructor's after end(), cannot signal a
        // process that was since given the same pid.
        pid = -1;
    }
    if (pidfd >= 0) ::close(pidfd);
    pidfd = -1;
}

// MARK: views

ProcessWebView::~ProcessWebView() {
    // No shared pointer to this view exists any more, so tearDown() must not call
    // shared_from_this(), which would throw here.
    if (!tornDown_) tearDown();
}

void ProcessWebView::send(Json message) {
    auto connection = connection_.lock();
    // Before the first load there is no connection and the command is dropped; load() makes up for
    // it by sending the view's state.
    if (!connection || tornDown_ || ended_) return;
    message["view"] = id_;
    connection->send(message);
}

void ProcessWebView::load(const std::string& html, const std::string& baseURL) {
    if (tornDown_ || ended_) return;
    auto owner = owner_.lock();
    if (!owner) return;
    // Binding happens once. Later loads reuse the connection and send only the page.
    if (!bound_) {
        bound_ = true;
        auto connection = owner->running();
        if (!connection) {
            // The helper could not start: the page is gone before it began.
            std::weak_ptr<ProcessWebView> weak = weak_from_this();
            // Posted because events must not arrive from inside a call. It goes to announceEnd()
            // directly, since processEnded() would return at once with ended_ already set.
            owner->runLoop().post([weak] {
                if (auto v = weak.lock()) v->announceEnd();
            });
            ended_ = true;
            return;
        }
        connection_ = connection;
        connection->views[id_] = weak_from_this();
        // Catches the helper up on attach() and setVisible() calls made before there was a
        // connection.
        sendEmbed();
        if (visible_) send({{"op", "show"}, {"visible", true}});
    }
    send({{"op", "load"}, {"html", html}, {"baseURL", baseURL}});
}

void ProcessWebView::evaluate(const std::string& script, ScriptResult completion) {
    if (tornDown_) return;
    auto connection = connection_.lock();
    if (!connection || connection->ended || ended_) {
        // No page to run it: the answer is none, on a later turn as always.
        if (completion) {
            if (auto owner = owner_.lock()) owner->runLoop().post([completion] { completion(std::nullopt); });
        }
        return;
    }
    Json message{{"op", "evaluate"}, {"script", script}};
    if (completion) {
        std::int64_t reply = nextReply_++;
        replies_[reply] = std::move(completion);
        message["reply"] = reply;
    }
    send(std::move(message));
}

void ProcessWebView::setVisible(bool visible) {
    if (visible == visible_ || tornDown_) return;
    // Set before the refresh below, which reads it through shows().
    visible_ = visible;
    send({{"op", "show"}, {"visible", visible}});
    refreshVisibility(attached_);
}

void ProcessWebView::attach(std::shared_ptr<ui::NativeView> view) {
    if (tornDown_ || view == attached_) return;
    auto previous = std::move(attached_);
    attached_ = std::move(view);
    // The observer holds a bare `this`. tearDown() cancels it, and the destructor makes sure that
    // tearDown() has run.
    embedWatch_ = attached_ ? attached_->embedID.observe([this](const std::uint64_t&) { sendEmbed(); }) : Subscription();
    sendEmbed();
    // Both are refreshed after attached_ has changed, so the old native view hides unless another
    // web view still shows in it.
    refreshVisibility(previous);
    refreshVisibility(attached_);
}

void ProcessWebView::sendEmbed() {
    // Zero is sent when the view is attached to nothing.
    std::uint64_t surface = attached_ ? attached_->embedID.get() : 0;
    send({{"op", "embed"}, {"surface", surface}});
}

void ProcessWebView::tearDown() {
    if (tornDown_) return;
    // Sent before the flag is set, because send() drops everything once tornDown_ is true.
    send({{"op", "tearDown"}});
    tornDown_ = true;
    onScriptMessage = nullptr;
    onNavigationRefused = nullptr;
    onProvisionalLoadFailed = nullptr;
    onWebProcessEnded = nullptr;
    // Pending completions are dropped without an answer here, whereas the end of the process
    // answers them with none.
    replies_.clear();
    embedWatch_.cancel();
    if (auto connection = connection_.lock()) connection->views.erase(id_);
    auto view = std::move(attached_);
    refreshVisibility(view);
}

void ProcessWebView::refreshVisibility(const std::shared_ptr<ui::NativeView>& view) {
    if (auto owner = owner_.lock()) owner->refreshVisibility(view);
}

void ProcessWebView::receive(const Json& event) {
    if (tornDown_ || ended_) return;
    auto keep = shared_from_this();
    auto kind = event.find("event");
    if (kind == event.end() || !kind->is_string()) return;
    const std::string& name = kind->get_ref<const std::string&>();
    if (name == "message") {
        auto body = event.find("body");
        if (onScriptMessage) onScriptMessage(body == event.end() ? Json() : *body);
    } else if (name == "result") {
        auto reply = event.find("reply");
        if (reply == event.end() || !reply->is_number_integer()) return;
        auto found = replies_.find(reply->get<std::int64_t>());
        if (found == replies_.end()) return;
        // Taken out of the map before the call, so the completion may evaluate again or tear the
        // view down, and a second answer with the same number finds nothing.
        ScriptResult completion = std::move(found->second);
        replies_.erase(found);
        auto value = event.find("value");
        // A missing "value" means none, while a "value" of null is passed on as a JSON null.
        completion(value == event.end() ? std::nullopt : std::optional<Json>(*value));
    } else if (name == "navigationRefused") {
        auto url = event.find("url");
        auto gesture = event.find("userGesture");
        if (url == event.end() || !url->is_string()) return;
        // Anything other than a plain true counts as not asked for by the user.
        bool userGesture = gesture != event.end() && gesture->is_boolean() && gesture->get<bool>();
        if (onNavigationRefused) onNavigationRefused(url->get<std::string>(), userGesture);
    } else if (name == "loadFailed") {
        if (onProvisionalLoadFailed) onProvisionalLoadFailed();
    } else if (name == "processEnded") {
        // Ends this view alone; the connection and the other views go on. If the helper ends
        // later, this view is not told again.
        processEnded();
    }
}

void ProcessWebView::processEnded() {
    if (ended_) return;
    ended_ = true;
    announceEnd();
}

void ProcessWebView::announceEnd() {
    // The view may have been torn down between the post in load() and this call.
    if (tornDown_) return;
    auto keep = shared_from_this();
    // Moved to a local first, since a completion may call tearDown(), which clears replies_ and
    // would break the loop below.
    auto replies = std::move(replies_);
    replies_.clear();
    // With ended_ already set, shows() is false for this view, so its native view hides unless
    // another page is there.
    refreshVisibility(attached_);
    // The scripts are answered before the end is reported. If one of the completions tears the
    // view down, onWebProcessEnded is empty by then and is not called.
    for (auto& [id, completion] : replies) completion(std::nullopt);
    if (onWebProcessEnded) onWebProcessEnded();
}

// MARK: factory

WebViewProcess::WebViewProcess(RunLoop* loop, Options options)
    : impl_(std::make_shared<Impl>(Impl{loop, std::move(options), nullptr, 1, {}})) {}

// Uses stop(), not end(), so no view is told. Views the program still holds lose their connection,
// and their later commands go nowhere.
WebViewProcess::~WebViewProcess() {
    // Closing its input ends the helper and every page in it.
    if (impl_->connection) impl_->connection->stop();
}

std::shared_ptr<WebViewHost> WebViewProcess::makeWebView() {
    // The id is given out now, but no helper is started until the view first loads.
    auto view = std::make_shared<ProcessWebView>(impl_, impl_->nextView++);
    impl_->views.push_back(view);
    return view;
}

std::optional<int> WebViewProcess::processID() const {
    // There is none before the first load or after the helper has ended, and the number changes
    // when a later view starts a new helper.
    if (!impl_->connection || impl_->connection->ended || impl_->connection->pid <= 0) return std::nullopt;
    return impl_->connection->pid;
}

} // namespace orvane::platform::web
