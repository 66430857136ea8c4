#pragma once

// libcurl's handles as owned values. Only the platform's HTTP sources include
// this header; nothing above the platform layer sees a libcurl type.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace orvel::curl {

// Initialises libcurl once per process; every handle is made after this.
void initialiseLibrary();

struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// A fresh easy handle; throws std::bad_alloc when libcurl cannot make one.
[[nodiscard]] EasyHandle makeEasyHandle();

// The request header lines handed to CURLOPT_HTTPHEADER.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(HeaderList&&) = delete;
    HeaderList& operator=(HeaderList&&) = delete;
    ~HeaderList() { curl_slist_free_all(list_); }

    void append(const std::string& line);
    [[nodiscard]] curl_slist* get() const noexcept { return list_; }

private:
    curl_slist* list_ = nullptr;
};

}  // namespace orvel::curl
