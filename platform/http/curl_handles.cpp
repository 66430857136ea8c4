#include "platform/http/curl_handles.h"

#include <mutex>
#include <new>
#include <stdexcept>

namespace orvel::curl {

void initialiseLibrary() {
    static std::once_flag once;
    // If the lambda throws, call_once leaves the flag unset, so a later call tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be initialised");
        }
    });
}

EasyHandle makeEasyHandle() {
    initialiseLibrary();
    EasyHandle handle(curl_easy_init());
    if (!handle) throw std::bad_alloc();
    return handle;
}

void HeaderList::append(const std::string& line) {
    curl_slist* extended = curl_slist_append(list_, line.c_str());
    if (!extended) throw std::bad_alloc();
    list_ = extended;
}

}  // namespace orvel::curl
