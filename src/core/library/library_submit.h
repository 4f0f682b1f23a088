#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "library/http_client.h"

namespace plivora {

inline constexpr char kLibraryUserAgent[] = "Plivora/0.2.0";
inline constexpr char kLibrarySubmitPath[] = "/api/app/library/submit";
inline constexpr std::chrono::seconds kLibraryTimeLimit{90};
// The service answers with a few words; more than this is not an answer.
inline constexpr std::size_t kMaxLibraryAnswerBytes = 1u << 20;

// What is sent: the service base URL, the project's file name, the project
// file in Base64 and the note to the administrator (trimmed).
struct LibrarySubmission {
    std::string base;
    std::string name;
    std::string data;
    std::string note;
};

// The piece number (0 when the answer has none), or the error text: one of
// the codes ("offline", "error_duplicate" …) or any other text, which the
// interface shows as "failed".
struct LibraryResult {
    bool ok = false;
    std::int64_t id = 0;
    std::string error;
};

// The request URL for a base: trailing "/" removed, then the submit path.
// Refused (an error text that is none of the codes) when the base is not
// http:// or https://, names a user, or is http:// to a host that is not
// this machine: the token must not cross the network in the clear.
std::variant<std::string, LibraryResult> librarySubmitUrl(const std::string& base);

// The JSON body: token, name, data, note, and rights always true.
std::string libraryRequestBody(const std::string& token, const LibrarySubmission& submission);

// What an answer (or a failure to get one) means.
LibraryResult readLibraryAnswer(const HttpResponse& response);

// The message code for an error text: the text itself when it is one of the
// codes other than "failed", else "failed".
std::string libraryErrorCode(const std::string& error);

// Sends the submission with the signed-in account's token; without a token
// it fails with "signed-out" and sends nothing. `done` runs later, once.
void librarySubmit(HttpClient& client, const std::optional<std::string>& token, const LibrarySubmission& submission,
                   std::function<void(LibraryResult)> done, std::chrono::milliseconds timeLimit = kLibraryTimeLimit);

}  // namespace plivora
