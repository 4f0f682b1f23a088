/*
 * Follows a library submission from end to end without a network: file bytes become base64 text, a
 * base URL becomes the submit address, the request is posted as JSON, and the server's answer
 * becomes a LibraryResult. RecordingClient takes the place of the HTTP client, so a test sees both
 * what would be sent and what the caller is told. The error of a result may be a code or free
 * text, and libraryErrorCode reduces it to a code of a fixed table. For that reason the tests
 * compare codes in many places where the raw text may vary.
 */
#include <gtest/gtest.h>

#include "io/base64.h"
#include "library/library_submit.h"

namespace plivora {
namespace {

// A client that records what it is asked and answers at once.
struct RecordingClient : HttpClient {
    // Copies, since the request passed to post need not outlive that call.
    std::vector<HttpRequest> requests;
    HttpResponse answer = HttpResponse::answer(200, R"({"ok": true, "id": 7})");
    // Records first, then calls done before returning, so a test can look at the outcome right
    // after librarySubmit without waiting for an event loop.
    void post(const HttpRequest& request, Done done) override {
        requests.push_back(request);
        done(answer);
    }
};

TEST(Base64, StandardAlphabetWithPadding) {
    // Lengths 0 to 6 go through each padding: one byte left over gives two equals signs, two bytes
    // give one, none gives none. The bytes ff fe fd split into the six-bit values 63, 63, 59 and
    // 61, which is "//79" here but would be "__79" in the URL-safe alphabet.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, encoded] : cases) EXPECT_EQ(toBase64(asBytes(plain)), encoded) << plain;
}

TEST(LibrarySubmit, UrlRules) {
    // All trailing slashes go before the fixed path is added, but a path in the base stays, so a
    // server may live below /plivora. The scheme is matched without regard to case and passed on
    // as written. Plain http is accepted for the machine itself: localhost, ::1 and addresses
    // beginning with 127, not just 127.0.0.1.
    const std::pair<const char*, const char*> accepted[] = {
        {"https://example.org", "https://example.org/api/app/library/submit"},
        {"https://example.org/", "https://example.org/api/app/library/submit"},
        {"https://example.org///", "https://example.org/api/app/library/submit"},
        {"https://example.org/plivora/", "https://example.org/plivora/api/app/library/submit"},
        {"HTTPS://Example.org:8443", "HTTPS://Example.org:8443/api/app/library/submit"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/api/app/library/submit"},
        {"http://127.1.2.3", "http://127.1.2.3/api/app/library/submit"},
        {"http://localhost:3000", "http://localhost:3000/api/app/library/submit"},
        {"http://[::1]:3000/x", "http://[::1]:3000/x/api/app/library/submit"},
    };
    for (const auto& [base, url] : accepted) {
        auto result = librarySubmitUrl(base);
        // An ASSERT, because std::get would throw if the base had been refused.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << base;
        EXPECT_EQ(std::get<std::string>(result), url);
    }
    // Not http(s); or the token would cross the network in the clear; or a
    // user name that would make the host another one than it seems.
    for (const char* base :
         {"", "example.org", "ftp://example.org", "//example.org", "https://", "http://", "http://example.org",
          "http://10.0.0.1", "http://128.0.0.1", "http://127.0.0.1.evil.org", "http://localhost.evil.org",
          "http://[::2]", "http://127.0.0.1@evil.org", "https://user:pw@example.org", "https://example.org/?x=1"}) {
        auto result = librarySubmitUrl(base);
        ASSERT_TRUE(std::holds_alternative<LibraryResult>(result)) << base;
        const LibraryResult& refused = std::get<LibraryResult>(result);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(libraryErrorCode(refused.error), "failed") << base;
        // Text outside the table also maps to "failed", so the check above would pass for a bare
        // code; this one demands a real description.
        EXPECT_NE(refused.error, "failed") << "a description, shown as failed";
    }
}

// The base and the token are both checked before the client is touched, and each refusal still
// reaches the callback exactly once. An empty token counts as no token.
TEST(LibrarySubmit, BadBasesAndNoTokenSendNothing) {
    RecordingClient client;
    std::vector<LibraryResult> results;
    auto collect = [&](LibraryResult r) { results.push_back(r); };
    librarySubmit(client, std::string("secret"), {"example.org", "a.accproj", "QQ==", ""}, collect);
    // A private network address is not loopback, so http is refused here too.
    librarySubmit(client, std::string("secret"), {"http://192.168.1.2", "a.accproj", "QQ==", ""}, collect);
    librarySubmit(client, std::nullopt, {"https://example.org", "a.accproj", "QQ==", ""}, collect);
    librarySubmit(client, std::string(), {"https://example.org", "a.accproj", "QQ==", ""}, collect);
    EXPECT_TRUE(client.requests.empty());
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(libraryErrorCode(results[0].error), "failed");
    EXPECT_EQ(libraryErrorCode(results[1].error), "failed");
    EXPECT_EQ(results[2].error, "signed-out");
    EXPECT_EQ(results[3].error, "signed-out");
}

TEST(LibrarySubmit, TheRequest) {
    RecordingClient client;
    std::optional<LibraryResult> result;
    // The quotes in the token and the note show that both are escaped on their way into the JSON
    // body.
    librarySubmit(client, std::string("tok\"en"), {"https://example.org/", "Waltz.accproj", "QUJD", "Hi \"there\""},
                  [&](LibraryResult r) { result = r; });
    ASSERT_EQ(client.requests.size(), 1u);
    const HttpRequest& r = client.requests[0];
    EXPECT_EQ(r.url, "https://example.org/api/app/library/submit");
    EXPECT_EQ(r.userAgent, "Plivora/0.2.0");
    EXPECT_EQ(r.contentType, "application/json");
    EXPECT_EQ(r.timeLimit, std::chrono::seconds(90));
    // Compared as one string, so the order of the fields and the lack of spaces matter as well.
    EXPECT_EQ(r.body,
              R"({"token":"tok\"en","name":"Waltz.accproj","data":"QUJD","note":"Hi \"there\"","rights":true})");
    // The token belongs in the body alone, as URLs are commonly kept in logs. Searching for its
    // first letters would also find a percent-encoded copy.
    EXPECT_EQ(r.url.find("tok"), std::string::npos);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->id, 7);
}

TEST(LibrarySubmit, Answers) {
    struct Case {
        HttpResponse response;
        bool ok;
        std::int64_t id;
        std::string code;
    };
    using R = HttpResponse;
    // The status is judged before the body: 401, 429 and 5xx decide the code whatever the JSON
    // says, so a 500 with "ok":true is still offline. Otherwise ok must be the JSON value true,
    // not the string "true". An id that is no integer in the range of int64, such as "42", 4.5 or
    // 18446744073709551615, becomes 0 without undoing the success. Broken JSON, like the number 01
    // or a missing brace, fails as a whole.
    const Case cases[] = {
        {R::answer(200, R"({"ok":true,"id":42})"), true, 42, ""},
        {R::answer(200, R"({"ok":true})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":"42"})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":4.5})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":1e300})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":18446744073709551615})"), true, 0, ""},
        {R::answer(201, R"({"ok":true,"id":3})"), true, 3, ""},
        // Numbers valid in JSON but too large to hold leave the rest readable.
        {R::answer(200, R"({"ok":true,"id":99999999999999999999})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":1e400})"), true, 0, ""},
        {R::answer(200, R"({"ok":true,"id":-1E+400,"note":"1e400 \"99999999999999999999\" 2"})"), true, 0, ""},
        {R::answer(200, R"({"size":[1e400,-123456789012345678901234],"ok":true,"id":7})"), true, 7, ""},
        {R::answer(400, R"({"ok":false,"limit":1e999,"error":"error_size"})"), false, 0, "error_size"},
        {R::answer(200, R"({"ok":true,"id":01})"), false, 0, "failed"},
        {R::answer(200, R"({"ok":true,"id":1e400)"), false, 0, "failed"},
        {R::answer(200, R"({"ok":false,"error":"error_duplicate"})"), false, 0, "error_duplicate"},
        {R::answer(200, R"({"ok":"true","error":"error_title"})"), false, 0, "error_title"},
        {R::answer(400, R"({"ok":false,"error":"something_new"})"), false, 0, "failed"},
        {R::answer(400, R"({"ok":false,"error":""})"), false, 0, "failed"},
        {R::answer(400, R"({"ok":false,"error":7})"), false, 0, "failed"},
        {R::answer(403, R"({"error":"forbidden"})"), false, 0, "forbidden"},
        {R::answer(401, R"({"error":"nope"})"), false, 0, "signed-out"},
        {R::answer(401, ""), false, 0, "signed-out"},
        {R::answer(429, R"({"ok":false,"error":"error_size"})"), false, 0, "rate_limited"},
        {R::answer(503, R"({"ok":false,"error":"error_duplicate"})"), false, 0, "offline"},
        {R::answer(500, R"({"ok":true,"id":1})"), false, 0, "offline"},
        {R::answer(200, "<html>Bad gateway</html>"), false, 0, "failed"},
        {R::answer(200, R"(["ok", true])"), false, 0, "failed"},
        {R::answer(302, ""), false, 0, "failed"},
        {R::unreachable("Connection refused"), false, 0, "offline"},
        {R::failed("SSL handshake failed"), false, 0, "failed"},
    };
    for (const Case& c : cases) {
        LibraryResult result = readLibraryAnswer(c.response);
        EXPECT_EQ(result.ok, c.ok) << c.response.body;
        EXPECT_EQ(result.id, c.id) << c.response.body;
        if (!c.ok) {
            EXPECT_EQ(libraryErrorCode(result.error), c.code) << c.response.status << " " << c.response.body;
        }
    }
    // Every code of the table maps to itself.
    for (const char* code :
         {"offline", "signed-out", "rate_limited", "error_rights", "error_too_many", "error_duplicate", "error_format",
          "error_size", "error_title", "error_upload", "forbidden", "failed"}) {
        EXPECT_EQ(libraryErrorCode(code), code);
        // Status 400 leaves the choice to the body, so each code must survive the reading too.
        LibraryResult r = readLibraryAnswer(R::answer(400, std::string(R"({"error":")") + code + "\"}"));
        EXPECT_EQ(libraryErrorCode(r.error), code);
    }
}

}  // namespace
}  // namespace plivora
