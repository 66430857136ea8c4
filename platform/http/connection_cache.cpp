#include "platform/http/connection_cache.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace orvel::curl {

ConnectionCache::ConnectionCache() {
    initialiseLibrary();
    share_ = curl_share_init();
    if (!share_) throw std::bad_alloc();
    const bool configured = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionCache::lock) == CURLSHE_OK &&
                            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionCache::unlock) == CURLSHE_OK &&
                            curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
                            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
                            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
    if (!configured) {
        curl_share_cleanup(share_);
        throw std::runtime_error("libcurl share handle could not be configured");
    }
}

ConnectionCache::~ConnectionCache() {
    // Handles detach from the share when they are cleaned up; the share goes last.
    idle_.clear();
    curl_share_cleanup(share_);
}

EasyHandle ConnectionCache::take() {
    EasyHandle handle;
    {
        std::lock_guard guard(idleMutex_);
        if (!idle_.empty()) {
            handle = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!handle) handle = makeEasyHandle();
    if (curl_easy_setopt(handle.get(), CURLOPT_SHARE, share_) != CURLE_OK) {
        throw std::runtime_error("libcurl handle could not join the share");
    }
    return handle;
}

void ConnectionCache::giveBack(EasyHandle handle) noexcept {
    // Forget every option (and the callbacks' pointers) of the finished transfer;
    // open connections, the share and the caches stay.
    curl_easy_reset(handle.get());
    {
        std::lock_guard guard(idleMutex_);
        if (idle_.size() < maxIdleHandles) {
            idle_.push_back(std::move(handle));
            return;
        }
    }
    // Enough idle handles already: this one closes here, outside the lock.
}

void ConnectionCache::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<ConnectionCache*>(self)->shareLocks_[static_cast<std::size_t>(data)].lock();
}

void ConnectionCache::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<ConnectionCache*>(self)->shareLocks_[static_cast<std::size_t>(data)].unlock();
}

}  // namespace orvel::curl
