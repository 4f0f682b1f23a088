#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace plivora {

// One JSON POST.
struct HttpRequest {
    std::string url;
    std::string userAgent;
    std::string contentType;
    std::string body;
    std::chrono::milliseconds timeLimit{0};  // for the whole request, answer included
};

// What came back: an answer with its status and body, or a failure before
// any answer.
struct HttpResponse {
    enum class Failure {
        None,
        Unreachable,  // no connection could be made, or the time limit passed
        Other,        // anything else; `failure` describes it
    };
    Failure failureKind = Failure::None;
    std::string failure;
    int status = 0;
    std::string body;

    static HttpResponse answer(int status, std::string body) { return {Failure::None, {}, status, std::move(body)}; }
    static HttpResponse unreachable(std::string why) { return {Failure::Unreachable, std::move(why), 0, {}}; }
    static HttpResponse failed(std::string why) { return {Failure::Other, std::move(why), 0, {}}; }
};

// The system's HTTP client. `post` returns at once and answers later on the
// interface thread, never following a redirect (the body carries a secret).
class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;
    virtual ~HttpClient() = default;
    virtual void post(const HttpRequest& request, Done done) = 0;
};

}  // namespace plivora
