/*
 * Submits one item to a library server and turns whatever happens into a LibraryResult.
 * librarySubmit checks the token and the address, builds the JSON body, posts it through the given
 * HttpClient and passes the response to readLibraryAnswer. Failures travel as strings, either a
 * short code or free text, and libraryErrorCode narrows such a string to the known codes. The
 * functions share no mutable state.
 */
#include "library/library_submit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "io/json_reader.h"
#include "io/json_writer.h"

namespace plivora {

namespace {

// The codes that libraryErrorCode lets through. Some are made here, such as "offline" and
// "signed-out"; others can arrive in the server's "error" member. Hyphens and underscores are part
// of the code, and the comparison is exact.
constexpr std::array<std::string_view, 12> kCodes{"offline",        "signed-out",      "rate_limited", "error_rights",
                                                  "error_too_many", "error_duplicate", "error_format", "error_size",
                                                  "error_title",    "error_upload",    "forbidden",    "failed"};

LibraryResult failure(std::string error) { return {false, 0, std::move(error)}; }

std::string lowered(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char may have, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// 127.0.0.0/8 written as four decimal numbers.
bool isLoopbackV4(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    // The <= lets an empty last part be seen, so "127.0.0." is refused. After a real last part,
    // start is size + 1 and the loop ends.
    while (start <= host.size()) {
        std::size_t end = std::min(host.find('.', start), host.size());
        std::string_view part = host.substr(start, end - start);
        // At most three digits also keeps stoi from overflowing.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        int value = std::stoi(std::string(part));
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        start = end + 1;
    }
    // Short forms are refused: "127.1" has two parts.
    return parts == 4;
}

// The host of an authority ("host", "host:port", "[::1]:port").
std::string hostOf(std::string_view authority) {
    // An IPv6 host contains colons itself, so it ends at the bracket. "[::1]:8080" gives "[::1]",
    // brackets included, and a missing bracket gives an empty host, which matches no loopback
    // name.
    if (startsWith(authority, "[")) {
        std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string() : lowered(authority.substr(0, close + 1));
    }
    return lowered(authority.substr(0, authority.find(':')));
}

// A JSON number as the grammar writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool wellFormedNumber(std::string_view n) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i;
        return i - start;
    };
    if (i < n.size() && n[i] == '-') ++i;
    // A leading zero must stand alone: for "01" the scan stops after the 0, and the final
    // comparison fails.
    if (i < n.size() && n[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < n.size() && n[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < n.size() && (n[i] == 'e' || n[i] == 'E')) {
        ++i;
        if (i < n.size() && (n[i] == '+' || n[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n.size();
}

// The answer with every well-formed number that the parser cannot hold (more
// than 64 bits, beyond a finite double) written as null. Such a number is
// valid JSON, and must not turn an accepted upload into a failure.
std::string unreadableNumbersAsNull(std::string_view text) {
    simdjson::dom::parser parser;
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (inString) {
            // An escape is copied as a pair, so that the quote in \" does not end the string.
            std::size_t length = c == '\\' && i + 1 < text.size() ? 2 : 1;
            out += text.substr(i, length);
            if (c == '"') inString = false;
            i += length;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = std::min(text.find_first_not_of("+-.0123456789eE", i), text.size());
            std::string_view number = text.substr(i, end - i);
            // Malformed numbers stay as they are, so the second parse still rejects them. In
            // {"ok":true,"id":1e999} the id becomes null, and the upload counts as accepted with
            // id 0.
            bool unreadable = wellFormedNumber(number) && parser.parse(number.data(), number.size()).error();
            out += unreadable ? std::string_view("null") : number;
            i = end;
        } else {
            inString = c == '"';
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<JsonDocument> parsedAnswer(const std::string& body) {
    if (body.size() > kMaxLibraryAnswerBytes) return std::nullopt;
    // The body is parsed unchanged first; the rewriting pass runs only after that has failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return std::optional<JsonDocument>(std::in_place, attempt == 0 ? body : unreadableNumbersAsNull(body));
        } catch (const JsonShapeError&) {}
    }
    return std::nullopt;  // not JSON: an empty answer
}

}  // namespace

std::variant<std::string, LibraryResult> librarySubmitUrl(const std::string& base) {
    std::string_view rest = base;
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const bool https = startsWith(lowered(rest.substr(0, 8)), "https://");
    const bool http = startsWith(lowered(rest.substr(0, 7)), "http://");
    if (!https && !http) return failure("the library address must begin with https:// or http://");
    std::string_view afterScheme = rest.substr(https ? 8 : 7);
    std::string_view authority = afterScheme.substr(0, afterScheme.find_first_of("/?#"));
    if (authority.empty()) return failure("the library address names no host");
    if (authority.find('@') != std::string_view::npos) return failure("the library address must not name a user");
    // The submit path is appended to the end, where it would become part of a query or fragment.
    if (afterScheme.find_first_of("?#") != std::string_view::npos)
        return failure("the library address must not have a query or a fragment");
    // The body carries the token, so plain http is accepted only for this computer.
    if (http) {
        std::string host = hostOf(authority);
        if (host != "localhost" && host != "[::1]" && !isLoopbackV4(host))
            return failure("the library address must use https:// unless it is this computer");
    }
    return std::string(rest) + kLibrarySubmitPath;
}

std::string libraryRequestBody(const std::string& token, const LibrarySubmission& submission) {
    std::string body;
    JsonWriter json(body);
    json.beginObject();
    json.field("token", token);
    json.field("name", submission.name);
    json.field("data", submission.data);
    json.field("note", submission.note);
    // Written as a constant, not taken from the submission.
    json.field("rights", true);
    json.endObject();
    return body;
}

// The order of the checks decides the outcome: transport failures first, then server errors, then
// the "ok" member, then the status, then the server's own error text. A status of 200 without
// "ok": true is a failure.
LibraryResult readLibraryAnswer(const HttpResponse& response) {
    if (response.failureKind == HttpResponse::Failure::Unreachable) return failure("offline");
    if (response.failureKind == HttpResponse::Failure::Other)
        return failure(response.failure.empty() ? "failed" : response.failure);
    // A server error is reported like an unreachable server, and its body is not looked at.
    if (response.status >= 500) return failure("offline");
    std::optional<JsonDocument> answer = parsedAnswer(response.body);
    std::optional<JsonValue> root;
    if (answer && answer->root().isObject()) root = answer->root();
    // Gives none for each name when the answer is missing, unparsable or not an object, so the
    // code below needs no separate case for that.
    auto member = [&](std::string_view name) { return root ? root->find(name) : std::nullopt; };
    bool accepted = false;
    try {
        std::optional<JsonValue> ok = member("ok");
        accepted = ok && ok->boolean("ok");
    } catch (const JsonShapeError&) {
        accepted = false;  // "ok" that is not a boolean
    }
    if (accepted) {
        // An accepted upload stays accepted without a usable id; 0 then stands for it.
        std::int64_t id = 0;
        std::optional<JsonValue> number = member("id");
        try {
            if (number && number->isNumber()) id = number->integer("id", INT64_MIN, INT64_MAX);
        } catch (const JsonShapeError&) {
            id = 0;  // not an integer, or out of range
        }
        return {true, id, {}};
    }
    // These two statuses win over an "error" member in the body.
    if (response.status == 429) return failure("rate_limited");
    if (response.status == 401) return failure("signed-out");
    std::optional<JsonValue> error = member("error");
    if (error && error->isString()) return failure(std::string(error->string("error")));
    return failure("failed");
}

// Free text, such as a refused address or a transport message, becomes "failed", while
// "error_size" stays as it is.
std::string libraryErrorCode(const std::string& error) {
    return std::find(kCodes.begin(), kCodes.end(), error) != kCodes.end() ? error : "failed";
}

// A missing token or a refused address calls done before this function returns; otherwise done is
// called from the client's callback. Callers must cope with both.
void librarySubmit(HttpClient& client, const std::optional<std::string>& token, const LibrarySubmission& submission,
                   std::function<void(LibraryResult)> done, std::chrono::milliseconds timeLimit) {
    if (!token || token->empty()) return done(failure("signed-out"));
    std::variant<std::string, LibraryResult> url = librarySubmitUrl(submission.base);
    if (auto* refused = std::get_if<LibraryResult>(&url)) return done(*refused);
    HttpRequest request{std::get<std::string>(url), kLibraryUserAgent, "application/json",
                        libraryRequestBody(*token, submission), timeLimit};
    // The callback owns done and captures nothing else, so it does not depend on the token or the
    // submission staying alive.
    client.post(request, [done = std::move(done)](HttpResponse response) { done(readLibraryAnswer(response)); });
}

}  // namespace plivora
