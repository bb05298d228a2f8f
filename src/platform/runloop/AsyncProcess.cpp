#include "platform/runloop/AsyncProcess.h"

#include "platform/foundation/DefaultApplication.h"
#include "platform/runloop/RunLoop.h"

#include <memory>
#include <system_error>
#include <thread>

namespace orvane::platform {

namespace {
struct Job {
    ProcessRequest request;
    std::function<void(ProcessResult)> completion;

    void finish(RunLoop& loop, ProcessResult result, const std::shared_ptr<Job>& self) {
        loop.post([self, result = std::move(result)]() mutable {
            // Taken out so that whatever the completion holds is also released on the loop's thread.
            auto done = std::move(self->completion);
            self->completion = nullptr;
            if (done) done(std::move(result));
        });
    }
};
} // namespace

void runAsync(ProcessRunning& runner, ProcessRequest request, RunLoop& loop,
              std::function<void(ProcessResult)> completion) {
    auto job = std::make_shared<Job>(Job{std::move(request), std::move(completion)});
    try {
        std::thread([&runner, &loop, job] { job->finish(loop, runner.run(job->request), job); }).detach();
    } catch (const std::system_error& error) {
        // Out of threads: the caller still hears back, through the loop like always.
        ProcessResult result;
        result.startError = std::string("cannot start a worker thread: ") + error.what();
        job->finish(loop, std::move(result), job);
    }
}

void openWithDefaultApplication(ProcessRunning& runner, RunLoop& loop, const std::string& target, std::function<void(bool)> done) {
    runAsync(runner, defaultApplicationRequest(target), loop, [done = std::move(done)](ProcessResult result) {
        if (done) done(openedByDefaultApplication(result));
    });
}

} // namespace orvane::platform
