#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/http/curl_handles.h"

namespace orvel::curl {

// What a session keeps between transfers so that later ones start sooner:
// name lookups and TLS sessions in one share handle (locked: transfers run on
// many threads), and idle easy handles together with the connections they
// hold open. libcurl's shared connection pool is documented as unsafe across
// threads, so a connection stays with the handle that opened it and a handle
// serves one transfer at a time.
class ConnectionCache {
public:
    ConnectionCache();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    // An idle handle (its connections kept) or a new one, with default options
    // and attached to the share.
    [[nodiscard]] EasyHandle take();
    // Takes back a handle whose transfer ended cleanly; beyond a few idle
    // handles the extra one is closed with its connections.
    void giveBack(EasyHandle handle) noexcept;

private:
    static void lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* self);
    static void unlock(CURL* handle, curl_lock_data data, void* self);

    static constexpr std::size_t maxIdleHandles = 8;

    // One per kind of data the share holds; libcurl takes them through lock() and unlock().
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks_;
    CURLSH* share_ = nullptr;
    std::mutex idleMutex_;
    std::vector<EasyHandle> idle_;  // under `idleMutex_`
};

}  // namespace orvel::curl
