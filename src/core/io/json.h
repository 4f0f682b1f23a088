#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plivora {

// Files keep their fields in a fixed order, so every JSON value is ordered.
using Json = nlohmann::ordered_json;

// A JSON document that does not have the expected shape. Readers turn it into
// their own typed error.
class JsonShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number in its shortest exact form: integral values without a fraction
// (5, not 5.0), others as the shortest text that reads back the same (0.5).
Json jsonNumber(double value);

// Compact UTF-8 text without indentation; invalid UTF-8 in strings is replaced.
std::string dumpJson(const Json& value);
// Indented by `indent` blanks.
std::string dumpJsonIndented(const Json& value, int indent);

// Parses UTF-8 JSON text; throws JsonShapeError when it is not valid JSON.
Json parseJson(std::string_view text);

// Typed access for readers of outside data. Each throws JsonShapeError naming
// the key when the value is missing or of the wrong type or range.
const Json& requireField(const Json& object, std::string_view key);
const Json* findField(const Json& object, std::string_view key);
const Json& requireObject(const Json& value, std::string_view what);
const Json& requireArray(const Json& value, std::string_view what);
std::int64_t jsonInteger(const Json& value, std::string_view what, std::int64_t min = INT64_MIN / 2,
                         std::int64_t max = INT64_MAX / 2);
int jsonInt(const Json& value, std::string_view what, int min = INT32_MIN, int max = INT32_MAX);
double jsonReal(const Json& value, std::string_view what);
const std::string& jsonString(const Json& value, std::string_view what);
bool jsonBool(const Json& value, std::string_view what);

}  // namespace plivora
