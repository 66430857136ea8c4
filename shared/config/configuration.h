#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/http/url.h"
#include "platform/bundle.h"

// Where both programs find the service, the shared groups and the files they
// share. Each reader looks at the bundle anew and never fails; the forms
// without a bundle read the running program's main bundle.
namespace orvel {

// The service's production address, used whenever the bundle names no usable one.
inline constexpr std::string_view defaultBaseURL = "https://drive.orvel.app/";

// The application's bundle identifier, compiled into both programs.
inline constexpr std::string_view applicationBundleIdentifier = "com.orvel.drive";
// The keychain service name of the token item: the bundle identifier + ".oauth".
inline constexpr std::string_view keychainServiceName = "com.orvel.drive.oauth";
// The one file-provider domain both programs talk about.
inline constexpr std::string_view domainIdentifier = "orvel-drive";

// Relative locations inside the application-group container.
inline constexpr std::string_view indexFileRelativePath = "FileProvider/index-v1.json";
inline constexpr std::string_view refreshLockRelativePath = "Auth/refresh.lock";

// "OrvelBaseURL" when it is text holding an absolute http or https URL with a
// host, exactly as written; otherwise `defaultBaseURL`. It is also the OAuth issuer.
[[nodiscard]] URL baseURL(const Bundle& bundle);
[[nodiscard]] URL baseURL();

// "OrvelAppGroup" when it is text, else "".
[[nodiscard]] std::string appGroupIdentifier(const Bundle& bundle);
[[nodiscard]] std::string appGroupIdentifier();

// "OrvelKeychainGroup" when it is text, else "".
[[nodiscard]] std::string keychainGroup(const Bundle& bundle);
[[nodiscard]] std::string keychainGroup();

// The application-group container of `appGroupIdentifier()`, or the private
// per-user fallback folder when that names no usable container (files there
// are shared only by programs of the same user that also lack a group).
[[nodiscard]] std::filesystem::path sharedContainer(const Bundle& bundle);

// Container + "FileProvider/index-v1.json". Nothing below the container is created.
[[nodiscard]] std::filesystem::path indexFileURL(const Bundle& bundle);
[[nodiscard]] std::filesystem::path indexFileURL();

// Container + "Auth/refresh.lock". Nothing below the container is created.
[[nodiscard]] std::filesystem::path refreshLockURL(const Bundle& bundle);
[[nodiscard]] std::filesystem::path refreshLockURL();

}  // namespace orvel
