#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvel::fake::testing {

// One HTTP exchange as a test sees it; status 0 when no answer came.
struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    httplib::Error error = httplib::Error::Success;

    nlohmann::json json() const { return nlohmann::json::parse(body); }
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A plain HTTP client speaking to the fake service the way the real client
// does: JSON bodies, form bodies for OAuth, an optional bearer token.
class WireClient {
public:
    explicit WireClient(const std::string& baseURL);

    void setBearer(std::optional<std::string> token) { bearer_ = std::move(token); }

    Answer get(const std::string& target);
    Answer post(const std::string& target, const nlohmann::json& body);
    Answer patch(const std::string& target, const nlohmann::json& body);
    Answer postForm(const std::string& target, const std::vector<std::pair<std::string, std::string>>& pairs);
    // Signed URLs take the path of the URL the service handed out; no bearer token.
    Answer put(const std::string& target, const std::string& bytes, const std::string& contentType,
               const httplib::Headers& extra = {});

    // An item id as one percent-encoded path segment.
    static std::string segment(const std::string& id);
    // The path and query of an absolute URL on the service.
    static std::string targetOf(const std::string& url);

private:
    httplib::Headers headers() const;
    static Answer answer(const httplib::Result& result);

    httplib::Client client_;
    std::optional<std::string> bearer_;
};

}  // namespace orvel::fake::testing
