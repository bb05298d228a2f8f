#pragma once

#include <exception>
#include <string_view>

namespace orvane {

// A failure of the project folder operations, carrying the sentence shown to the user.
class ProjectFolderAccessError : public std::exception {
public:
    enum Code { notDirectory, unavailable, couldNotOpen };

    ProjectFolderAccessError(Code code) : code_(code) {}
    Code code() const { return code_; }
    std::string_view description() const;
    const char* what() const noexcept override;

    bool operator==(const ProjectFolderAccessError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

} // namespace orvane
