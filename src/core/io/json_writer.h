#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plivora {

// Writes JSON straight into a string. Compact by default; with an indent,
// every member and element goes on its own line, indented by that many
// blanks a level, "key": value, and empty lists and objects stay "[]" and
// "{}". Strings are UTF-8 with invalid sequences replaced by U+FFFD; numbers
// take their shortest exact form (see value(double)). The caller keeps the
// nesting balanced.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, int indent = 0) : out_(out), indent_(indent) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);

    void null();
    void value(bool v);
    void value(int v) { integer(v); }
    void value(std::int64_t v) { integer(v); }
    // Integral values without a fraction (5, not 5.0), others as the shortest
    // text that reads back the same (0.5, 1e-07); JSON has no infinities, so
    // those become null (the models never hold them).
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
    void newline();
    void open(char bracket);
    void close(char bracket);
    void integer(std::int64_t v);
    void string(std::string_view text);
    void escaped(std::string_view text);

    std::string& out_;
    int indent_;
    int depth_ = 0;
    bool empty_ = true;      // nothing written yet in the innermost list or object
    bool afterKey_ = false;  // the value of a member comes next
};

}  // namespace plivora
