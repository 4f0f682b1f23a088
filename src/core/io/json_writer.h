#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plivora {

// Writes compact JSON straight into a string, for documents too large to
// build as a Json value first (the project's notes). The output is the same
// as dumpJson would give: no blanks, invalid UTF-8 replaced, numbers in their
// shortest exact form. The caller keeps the nesting balanced.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void null();
    void value(bool v);
    void value(int v) { integer(v); }
    void value(std::int64_t v) { integer(v); }
    void value(double v);
    void value(std::string_view v);
    void value(const char* v) { value(std::string_view(v)); }
    void value(const std::string& v) { value(std::string_view(v)); }

    template <class T>
    void field(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

private:
    void separate();
    void integer(std::int64_t v);
    void string(std::string_view text);

    std::string& out_;
    bool needComma_ = false;
};

}  // namespace plivora
