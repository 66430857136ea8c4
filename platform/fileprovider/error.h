#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

// Stands in for the platform's error values as the file-provider framework
// sees them: a domain, a code and an optional localised description.
namespace orvel::fp {

// The framework's own error codes (its error domain).
namespace FileProviderCode {
inline constexpr int notAuthenticated = -1000;
inline constexpr int syncAnchorExpired = -1002;
inline constexpr int insufficientQuota = -1003;
inline constexpr int serverUnreachable = -1004;
inline constexpr int noSuchItem = -1005;
inline constexpr int deletionRejected = -1006;
inline constexpr int directoryNotEmpty = -1007;
inline constexpr int cannotSynchronize = -2005;
inline constexpr int providerDomainNotFound = -2013;
}  // namespace FileProviderCode

// The platform's file and user errors (its Cocoa error domain).
namespace CocoaCode {
inline constexpr int fileReadUnknown = 256;
inline constexpr int fileReadNoPermission = 257;
inline constexpr int fileReadNoSuchFile = 260;
inline constexpr int fileWriteUnknown = 512;
inline constexpr int fileWriteNoPermission = 513;
inline constexpr int fileWriteInvalidFileName = 514;
inline constexpr int fileWriteFileExists = 516;
inline constexpr int fileWriteOutOfSpace = 640;
inline constexpr int fileWriteVolumeReadOnly = 642;
inline constexpr int userCancelled = 3072;
inline constexpr int featureUnsupported = 3328;
}  // namespace CocoaCode

// What a local file operation was doing when it failed: the platform reports
// the same errno as a read or a write error.
enum class FileAccess { reading, writing };

class Error : public std::exception {
public:
    enum class Domain { fileProvider, cocoa };

    static constexpr std::string_view fileProviderDomainName = "NSFileProviderErrorDomain";
    static constexpr std::string_view cocoaDomainName = "NSCocoaErrorDomain";

    Error(Domain domain, int code, std::optional<std::string> localizedDescription = std::nullopt);

    [[nodiscard]] static Error fileProvider(int code, std::optional<std::string> localizedDescription = std::nullopt) {
        return Error(Domain::fileProvider, code, std::move(localizedDescription));
    }
    [[nodiscard]] static Error cocoa(int code) { return Error(Domain::cocoa, code); }
    // The Cocoa error of a failed local file operation: ENOENT 260, EACCES
    // and EPERM 257 reading / 513 writing, ENOSPC and EDQUOT 640, EROFS 642,
    // EEXIST 516, ENAMETOOLONG and EINVAL 514 writing, else 256 / 512.
    [[nodiscard]] static Error fromErrno(int error, FileAccess access);

    [[nodiscard]] Domain domain() const noexcept { return domain_; }
    [[nodiscard]] std::string_view domainName() const noexcept;
    [[nodiscard]] int code() const noexcept { return code_; }
    // The one user-info entry the extension ever sets.
    [[nodiscard]] const std::optional<std::string>& localizedDescription() const noexcept {
        return localizedDescription_;
    }

    [[nodiscard]] bool isFileProvider(int code) const noexcept {
        return domain_ == Domain::fileProvider && code_ == code;
    }
    [[nodiscard]] bool isCocoa(int code) const noexcept { return domain_ == Domain::cocoa && code_ == code; }

    // "<domain> <code>", never the description (it may quote service text).
    [[nodiscard]] const char* what() const noexcept override { return summary_.c_str(); }

    bool operator==(const Error& other) const noexcept {
        return domain_ == other.domain_ && code_ == other.code_ && localizedDescription_ == other.localizedDescription_;
    }

private:
    Domain domain_;
    int code_;
    std::optional<std::string> localizedDescription_;
    std::string summary_;
};

}  // namespace orvel::fp
