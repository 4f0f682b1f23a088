#pragma once

#include <stdexcept>

namespace plivora {

// A JSON text that is not valid JSON ("not valid JSON") or does not have the
// expected shape ("pitch: expected a number in range"). Readers turn it into
// their own typed error.
class JsonShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace plivora
