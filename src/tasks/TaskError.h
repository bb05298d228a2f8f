#pragma once

#include "tasks/TaskProviderError.h"

#include <optional>
#include <string>
#include <utility>

namespace orvane {

// Why a task operation failed: one of the provider's refusals, or an error of the task store passed
// through unchanged. Only a refusal has a sentence of its own; the store's message is for the log.
class TaskError {
public:
    TaskError(TaskProviderError error) : refusal_(error), message_(error.description()) {}
    static TaskError store(std::string message) { return TaskError(std::move(message)); }

    const std::optional<TaskProviderError>& refusal() const { return refusal_; }
    bool is(TaskProviderError::Code code) const { return refusal_ && refusal_->code() == code; }
    const std::string& message() const { return message_; }

    bool operator==(const TaskError&) const = default;

private:
    explicit TaskError(std::string message) : message_(std::move(message)) {}
    std::optional<TaskProviderError> refusal_;
    std::string message_;
};

// A value, or why there is none.
template <class T> class TaskResult {
public:
    TaskResult(T value) : value_(std::move(value)) {}
    TaskResult(TaskError error) : error_(std::move(error)) {}
    TaskResult(TaskProviderError error) : error_(TaskError(error)) {}

    bool ok() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const TaskError& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<TaskError> error_;
};

} // namespace orvane
