#pragma once

#include <stdexcept>
#include <string>

namespace plivora {

// A typed failure: a short machine code ("not-midi", "too-new", ...) and an
// English detail. The interface maps the code to a translated message; the
// command line prints both.
class Error : public std::runtime_error {
public:
    Error(std::string code, std::string detail)
        : std::runtime_error(code + ": " + detail), code_(std::move(code)), detail_(std::move(detail)) {}

    const std::string& code() const noexcept { return code_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string code_;
    std::string detail_;
};

}  // namespace plivora
