#pragma once

#include <string>

#include "base/error.h"

namespace plivora {

// The LilyPond route reports its own errors, which the editor shows with
// their own messages; every other import failure shows the general one.
enum class ImportErrorKind { Reader, LilyPond };

// A reader's failure: "not-midi", "truncated", "not-musicxml", ...
class ImportError : public Error {
public:
    ImportError(std::string code, std::string detail, ImportErrorKind kind = ImportErrorKind::Reader)
        : Error(std::move(code), std::move(detail)), kind_(kind) {}
    ImportErrorKind kind() const { return kind_; }

private:
    ImportErrorKind kind_;
};

}  // namespace plivora
