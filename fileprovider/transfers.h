#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/http/url.h"
#include "platform/fileprovider/progress.h"
#include "platform/http/session.h"

namespace orvel {

// Moves file contents between the local disk and the signed upload and
// download URLs the service hands out. Signed URLs carry their permission in
// their query: no Authorization header is ever added, and no URL appears in
// an error text. Contents are streamed, never held whole in memory.
//
// Both transfers block the calling task. They stop when the caller's progress
// is cancelled or the task's stop token is triggered (also when either came
// first) and then fail with fp::Error::cocoa(userCancelled). Other failures:
// - a URL that is not https (or http while the service itself is reached
//   over http) or that carries credentials, before any I/O; a redirect that
//   fails the same checks (to http after https, or with credentials), at
//   every hop before anything is sent there; a network failure:
//   DriveError::transport (libcurl's text for the latter);
// - a Content-Type that can never be sent (a line break in it), before any
//   I/O: DriveError::server with status 0 (see `asDriveError`);
// - an answer outside 200-299: DriveError::server(status, "upload" or "download");
// - a local file that cannot be read or written: fp::Error from its errno.
// Any number of transfers may run at once; nothing is retried here.
class Transfers {
public:
    // The session of all transfers: 60 s to connect and 60 s without data at
    // most, an hour for a whole transfer, bodies up to the largest file the
    // service keeps.
    [[nodiscard]] static curl::SessionSettings sessionSettings(std::string userAgent);

    // `serviceBase`: the configured base URL of the service; only when it is
    // http are http signed URLs followed (local testing).
    Transfers(curl::Session session, const URL& serviceBase);

    // PUTs the regular file `file` (never through a symbolic link) to `to`
    // with the one header Content-Type: `mime`, its length taken from the file
    // as opened.
    void upload(const std::filesystem::path& file, const URL& to, std::string_view mime,
                const std::shared_ptr<fp::Progress>& progress) const;

    // GETs `from` into a new file directly inside `into`, named by a fresh
    // upper-case UUID, and returns its path. Nothing is left in `into` when it
    // fails, a body shorter than announced included.
    [[nodiscard]] std::filesystem::path download(const URL& from, const std::filesystem::path& into,
                                                 const std::shared_ptr<fp::Progress>& progress) const;

    // The size of the file at `path` (a symbolic link itself, not followed);
    // fp::Error from the errno when it cannot be read.
    [[nodiscard]] static std::int64_t fileSize(const std::filesystem::path& path);

    // The MIME type to declare for a file name: the type of its extension when
    // the built-in type table knows one, else the naming rules' fallback for
    // the whole name.
    [[nodiscard]] static std::string mimeType(std::string_view filename);

private:
    void checkSignedURL(const URL& url) const;

    curl::Session session_;
    bool allowsHTTP_;
};

}  // namespace orvel
