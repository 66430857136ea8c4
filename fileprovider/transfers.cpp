#include "fileprovider/transfers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "common/files/unique_fd.h"
#include "core/errors/drive_error.h"
#include "core/model/service_records.h"
#include "core/naming/naming.h"
#include "fileprovider/download_file.h"
#include "fileprovider/watched_transfer.h"
#include "platform/fileprovider/content_type.h"
#include "platform/fileprovider/error.h"

namespace orvel {
namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

curl::SessionSettings Transfers::sessionSettings(std::string userAgent) {
    using std::chrono::seconds;
    curl::SessionSettings settings;
    settings.userAgent = std::move(userAgent);
    // The request time-out is an idle limit: it bounds connecting and every
    // wait for data, not a large file's whole transfer.
    settings.connectTimeout = seconds(60);
    settings.idleTimeout = seconds(60);
    settings.totalTimeout = seconds(3600);
    // Bodies go to disk, not memory; the cap keeps a runaway answer from
    // filling it beyond the largest file there can be.
    settings.maxResponseBytes = static_cast<std::uint64_t>(maxFileSize);
    return settings;
}

Transfers::Transfers(curl::Session session, const URL& serviceBase)
    : session_(std::move(session)), allowsHTTP_(serviceBase.scheme == "http") {}

void Transfers::checkSignedURL(const URL& url) const {
    // The text never names the URL: its query is the signature.
    if (url.scheme != "https" && !(allowsHTTP_ && url.scheme == "http")) {
        throw DriveError::transport("signed URL refused: protocol not allowed");
    }
    // libcurl would send credentials in the URL as an Authorization header.
    if (!url.userInfo.empty()) throw DriveError::transport("signed URL refused: it carries credentials");
}

void Transfers::upload(const std::filesystem::path& file, const URL& to, std::string_view mime,
                       const std::shared_ptr<fp::Progress>& progress) const {
    checkSignedURL(to);
    throwIfCancelled(*progress);
    // Non-blocking, so that a pipe in the file's place cannot stall the open.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    // A folder, pipe or device has no contents to send.
    if (!S_ISREG(status.st_mode)) throw fp::Error::cocoa(fp::CocoaCode::fileReadUnknown);
    const auto size = static_cast<std::uint64_t>(status.st_size);

    WatchedTransfer transfer(session_, "PUT", to, {{"Content-Type", std::string(mime)}}, progress,
                             TransferDirection::sending);
    transfer.setBodyFile(fd.get(), size);
    curl::ResponseHead head;
    try {
        head = transfer.perform();
    } catch (const std::system_error& error) {
        throw fp::Error::fromErrno(error.code().value(), fp::FileAccess::reading);
    }
    if (!isSuccess(head.status)) throw DriveError::server(head.status, "upload");
    transfer.succeeded(size);
}

std::filesystem::path Transfers::download(const URL& from, const std::filesystem::path& into,
                                          const std::shared_ptr<fp::Progress>& progress) const {
    checkSignedURL(from);
    throwIfCancelled(*progress);
    WatchedTransfer transfer(session_, "GET", from, {}, progress, TransferDirection::receiving);
    DownloadFile file(into);
    transfer.setBodySink([&file](std::string_view chunk) { file.write(chunk); });
    // A body cut short fails inside the transfer (libcurl checks the length).
    const curl::ResponseHead head = transfer.perform();
    if (!isSuccess(head.status)) throw DriveError::server(head.status, "download");
    std::filesystem::path result = file.keep();
    transfer.succeeded(file.writtenBytes());
    return result;
}

std::int64_t Transfers::fileSize(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    return static_cast<std::int64_t>(status.st_size);
}

std::string Transfers::mimeType(std::string_view filename) {
    if (const std::optional<fp::ContentType> type = fp::ContentType::fromFilename(filename)) {
        if (std::optional<std::string> mime = type->preferredMIMEType()) return *mime;
    }
    return Naming::fallbackMime(filename);
}

}  // namespace orvel
