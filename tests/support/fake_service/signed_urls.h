#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace orvel::fake {

// What one signed URL lets its holder do, without a bearer token.
struct SignedGrant {
    enum class Purpose { upload, content, download };
    Purpose purpose;
    // The pending upload's item id, the content key, or the item to download.
    std::string target;
};

// The secrets behind signed URLs: an unguessable random token per URL, each
// good for one item and one purpose. Not locked: its owner guards it.
class SignedURLTable {
public:
    std::string issue(SignedGrant grant);
    std::optional<SignedGrant> find(const std::string& token) const;
    void revoke(const std::string& token);

private:
    std::unordered_map<std::string, SignedGrant> grants_;
};

}  // namespace orvel::fake
