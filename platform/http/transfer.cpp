/*
 * Runs one HTTP request through libcurl on the calling thread. The constructor checks the method,
 * the URL's scheme and every header field, and builds the header list before any handle exists.
 * The setters then choose a body source, a sink and an observer. perform takes a handle from the
 * session's shared cache, sets options and callbacks that point at the Impl, runs
 * curl_easy_perform, and passes the result to finish, which returns a ResponseHead or throws.
 * Callbacks cannot throw through libcurl, so they store the exception in callbackFailure and
 * return an abort code, and finish rethrows it.
 */
#include "platform/http/transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <utility>

#include "common/concurrency/cancellation.h"
#include "common/text/ascii.h"
#include "platform/http/connection_cache.h"
#include "platform/http/curl_handles.h"
#include "platform/http/header_fields.h"
#include "platform/http/transfer_error.h"

namespace orvel::curl {
namespace {

// One text for every notHTTP error, so a rejected scheme, a refused redirect and a reply with no
// status all read the same.
const std::string notAnHTTPResponse = "not an HTTP response";

// The protocols a redirect may lead to: never from https down to http.
std::string redirectProtocolsFor(std::string_view url) {
    const auto colon = url.find(':');
    const std::string_view scheme = colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
    if (ascii::equalIgnoringCase(scheme, "https")) return "https";
    if (ascii::equalIgnoringCase(scheme, "http")) return "http,https";
    throw TransferError(TransferError::Kind::notHTTP, notAnHTTPResponse);
}

// Negative counts become 0, the value TransferProgress uses for an unknown total.
std::uint64_t unsignedCount(curl_off_t count) noexcept { return count > 0 ? static_cast<std::uint64_t>(count) : 0; }

}  // namespace

// Holds all the state of one transfer. Its address is the user pointer of every libcurl callback.
// It lives behind impl_, so moving a Transfer leaves it where it is.
struct Transfer::Impl {
    std::shared_ptr<const SessionSettings> settings;
    std::shared_ptr<ConnectionCache> cache;
    std::string method;
    std::string url;
    std::string redirectProtocols;
    // libcurl reads this list through a pointer while the request runs, so it lives as long as the
    // Impl.
    HeaderList requestHeaders;
    // A view of the caller's bytes. setBody and setBodyFile each clear the other, so at most one
    // of body and bodyFile is set.
    std::optional<std::string_view> body;
    struct BodyFile {
        int fd = -1;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;  // of the next byte to send
    };
    std::optional<BodyFile> bodyFile;
    BodySink sink;
    ProgressObserver observer;

    // Empty until perform takes one from the cache. finish gives it back only after a complete
    // HTTP response; on every failure it stays here.
    EasyHandle handle;
    bool performed = false;
    std::stop_token stopToken;
    ResponseHeaderCollector responseHeaders;
    // Body bytes accepted so far. onBody keeps this at or below maxResponseBytes.
    std::uint64_t receivedBytes = 0;
    bool bodyTooLarge = false;
    // Holds an exception caught inside a callback; finish rethrows it once libcurl has aborted.
    std::exception_ptr callbackFailure;

    // Every failure to set an option becomes a failed TransferError carrying libcurl's fixed text.
    template <typename Value>
    void set(CURLoption option, Value value) {
        const CURLcode code = curl_easy_setopt(handle.get(), option, value);
        if (code != CURLE_OK) throw TransferError(TransferError::Kind::failed, curl_easy_strerror(code));
    }

    void configure();
    void configureMethodAndBody();
    ResponseHead finish(CURLcode result);

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept;
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept;
    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self) noexcept;
    static int onSeek(void* self, curl_off_t offset, int origin) noexcept;
    static int onProgress(void* self, curl_off_t toReceive, curl_off_t received, curl_off_t toSend,
                          curl_off_t sent) noexcept;
};

// Applies the session's settings and the fixed safety options to the handle, then the method and
// body, then the callbacks.
void Transfer::Impl::configure() {
    const SessionSettings& session = *settings;
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols.c_str());
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, session.maxRedirects);
    // Authorization and cookies set by the caller stay with the original host.
    set(CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Checked on every hop: credentials in a redirect's URL would otherwise
    // go out as an Authorization header.
    set(CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    set(CURLOPT_NOSIGNAL, 1L);

    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // CURL_BLOB_COPY makes libcurl copy the PEM, so the local blob may go out of scope. Clearing
    // CAPATH keeps a certificate directory from adding further authorities.
    if (session.trustedCertificatesPEM) {
        curl_blob authorities{const_cast<char*>(session.trustedCertificatesPEM->data()),
                              session.trustedCertificatesPEM->size(), CURL_BLOB_COPY};
        set(CURLOPT_CAINFO_BLOB, &authorities);
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    set(CURLOPT_USERAGENT, session.userAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(session.connectTimeout.count()));
    // "Idle" is less than one byte a second over the whole period.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(session.idleTimeout.count()));
    if (session.totalTimeout) set(CURLOPT_TIMEOUT, static_cast<long>(session.totalTimeout->count()));
    // MAXFILESIZE lets libcurl refuse a response whose announced size is over the cap. onBody
    // still counts the bytes as they arrive.
    if (session.maxResponseBytes) {
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*session.maxResponseBytes));
    }
    // Every encoding libcurl can decode; the size cap counts decoded bytes.
    set(CURLOPT_ACCEPT_ENCODING, "");

    set(CURLOPT_HTTPHEADER, requestHeaders.get());
    // The callbacks set next receive this, so the Impl must stay in place until curl_easy_perform
    // returns.
    configureMethodAndBody();

    set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
}

// A body file is checked first, and the setters keep only one body source. A POST with a file uses
// upload mode with CUSTOMREQUEST "POST"; a PUT with bytes uses POSTFIELDS with CUSTOMREQUEST
// "PUT". With no body, GET and HEAD use libcurl's own modes and POST sends an empty body of size
// 0. Any other method, such as DELETE, is sent by name alone.
void Transfer::Impl::configureMethodAndBody() {
    if (bodyFile) {
        // libcurl's upload mode is a PUT; any other method keeps its name.
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodyFile->size));
        set(CURLOPT_READFUNCTION, &Impl::onRead);
        set(CURLOPT_READDATA, this);
        set(CURLOPT_SEEKFUNCTION, &Impl::onSeek);
        set(CURLOPT_SEEKDATA, this);
        if (method != "PUT") set(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (body) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        set(CURLOPT_POSTFIELDS, body->empty() ? "" : body->data());
        // The body above is sent with an explicit size, so NUL bytes pass, and an empty view is
        // given "" because its data() may be null.
        if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        set(CURLOPT_POSTFIELDS, "");
    } else {
        set(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

ResponseHead Transfer::Impl::finish(CURLcode result) {
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
        // libcurl reports a response code of 0 when it read no HTTP status line, so a completed
        // exchange that was not HTTP fails here.
        if (status <= 0) throw TransferError(TransferError::Kind::notHTTP, notAnHTTPResponse);
        // Only a complete HTTP exchange returns the handle for reuse.
        cache->giveBack(std::move(handle));
        return ResponseHead{static_cast<int>(status), responseHeaders.take()};
    }
    // A cancelled task hears only that it was cancelled, whatever else went wrong.
    if (stopToken.stop_requested()) throw Cancelled();
    // Checked before the size cap: when a sink throws, onBody returns a write error, and the
    // sink's own exception is what the caller should see.
    if (callbackFailure) std::rethrow_exception(callbackFailure);
    // bodyTooLarge covers onBody's own refusal, which libcurl reports as a write error;
    // FILESIZE_EXCEEDED covers libcurl's check of the announced size.
    if (bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        throw TransferError(TransferError::Kind::bodyTooLarge, "response body too large");
    }
    // Given when the first URL or a redirect names a protocol outside the allowed lists, for
    // example an https page redirecting to http.
    if (result == CURLE_UNSUPPORTED_PROTOCOL) throw TransferError(TransferError::Kind::notHTTP, notAnHTTPResponse);
    // Only the refusal of credentials in a URL gives this code: no login is ever configured.
    if (result == CURLE_LOGIN_DENIED) {
        throw TransferError(TransferError::Kind::credentialsInURL, "URL refused: it carries credentials");
    }
    // libcurl's fixed text for the code: it never holds the URL or a header.
    throw TransferError(TransferError::Kind::failed, curl_easy_strerror(result));
}

// Any return other than length, here 0, makes libcurl abort the transfer; the exception then waits
// in callbackFailure for finish.
std::size_t Transfer::Impl::onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Impl*>(self);
    const std::size_t length = size * count;
    try {
        transfer.responseHeaders.addLine(std::string_view(data, length));
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return 0;
    }
    return length;
}

std::size_t Transfer::Impl::onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Impl*>(self);
    const std::size_t length = size * count;
    const auto& cap = transfer.settings->maxResponseBytes;
    // Compares the chunk against the room left instead of adding, so the sum cannot overflow;
    // receivedBytes never exceeds the cap, so the subtraction cannot wrap. With a cap of 100 and
    // 90 bytes received, a 20-byte chunk fails (20 > 10) and a 10-byte chunk passes.
    if (cap && length > *cap - transfer.receivedBytes) {
        transfer.bodyTooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.receivedBytes += length;
    // Without a sink the bytes still count against the cap, then are dropped.
    if (!transfer.sink) return length;
    try {
        transfer.sink(std::string_view(data, length));
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

std::size_t Transfer::Impl::onRead(char* buffer, std::size_t size, std::size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Impl*>(self);
    BodyFile& file = *transfer.bodyFile;
    // Asks for no more than what is left of the announced size. With size 10 and offset 8, a 16 KB
    // buffer gets 2 bytes. At the end wanted is 0, and returning 0 tells libcurl the body is
    // complete.
    const std::uint64_t wanted = std::min<std::uint64_t>(size * count, file.size - file.offset);
    if (wanted == 0) return 0;
    ssize_t got = 0;
    do {
        // Reads at the tracked offset and retries when a signal interrupts the call; the
        // descriptor's own offset is not moved.
        got = ::pread(file.fd, buffer, wanted, static_cast<off_t>(file.offset));
    } while (got < 0 && errno == EINTR);
    try {
        if (got < 0) throw std::system_error(errno, std::generic_category(), "reading the request body");
        // A file cut short since its size was taken: sending less than announced
        // would leave the server waiting for the rest.
        if (got == 0) throw TransferError(TransferError::Kind::failed, "request body ended early");
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
    // Advances by the bytes actually read. A short read is accepted, and libcurl calls again for
    // the rest.
    file.offset += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

int Transfer::Impl::onSeek(void* self, curl_off_t offset, int origin) noexcept {
    auto& file = *static_cast<Impl*>(self)->bodyFile;
    // libcurl rewinds to send the body again after a redirect.
    if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > file.size) return CURL_SEEKFUNC_FAIL;
    file.offset = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Any nonzero return aborts the transfer. The stop token is checked first, so cancellation works
// even without an observer, and finish then throws Cancelled.
int Transfer::Impl::onProgress(void* self, curl_off_t toReceive, curl_off_t received, curl_off_t toSend,
                               curl_off_t sent) noexcept {
    constexpr int stop = 1;
    constexpr int proceed = 0;
    auto& transfer = *static_cast<Impl*>(self);
    if (transfer.stopToken.stop_requested()) return stop;
    if (!transfer.observer) return proceed;
    try {
        // libcurl passes download counts first; they are reordered into TransferProgress's
        // send-first fields.
        transfer.observer(TransferProgress{unsignedCount(sent), unsignedCount(toSend), unsignedCount(received),
                                           unsignedCount(toReceive)});
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return stop;
    }
    return proceed;
}

// Every check runs here, before a handle is taken, so a bad method, scheme or header throws before
// anything is sent.
Transfer::Transfer(std::shared_ptr<const SessionSettings> settings, std::shared_ptr<ConnectionCache> cache,
                   std::string method, std::string url, const HTTPHeaders& headers)
    : impl_(std::make_unique<Impl>()) {
    checkMethod(method);
    impl_->redirectProtocols = redirectProtocolsFor(url);
    // Header names are case-insensitive: of two spellings of one name, the later value wins.
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    // The pairs are views into headers, used only inside this constructor; requestHeaderLine turns
    // each one into an owned line.
    for (const auto& [name, value] : headers) {
        checkRequestHeader(name, value);
        // The first spelling keeps its place and name, and a later spelling replaces the value:
        // "X-A: 1" met before "x-a: 2" becomes one line, "X-A: 2".
        auto same = std::find_if(fields.begin(), fields.end(), [&name = name](const auto& field) {
            return ascii::equalIgnoringCase(field.first, name);
        });
        if (same != fields.end()) same->second = value;
        else fields.emplace_back(name, value);
    }
    bool namesContentType = false;
    bool namesExpect = false;
    for (const auto& [name, value] : fields) {
        impl_->requestHeaders.append(requestHeaderLine(name, value));
        namesContentType = namesContentType || ascii::equalIgnoringCase(name, "Content-Type");
        namesExpect = namesExpect || ascii::equalIgnoringCase(name, "Expect");
    }
    // libcurl would add a form content type to bodies and "Expect: 100-continue"
    // to large ones; the request carries only the fields its caller set.
    if (!namesContentType) impl_->requestHeaders.append("Content-Type:");
    if (!namesExpect) impl_->requestHeaders.append("Expect:");
    impl_->settings = std::move(settings);
    impl_->cache = std::move(cache);
    impl_->method = std::move(method);
    impl_->url = std::move(url);
}

Transfer::Transfer(Transfer&&) noexcept = default;
Transfer& Transfer::operator=(Transfer&&) noexcept = default;
Transfer::~Transfer() = default;

// The setter called last wins, since each one clears the other body source.
void Transfer::setBody(std::string_view bytes) {
    impl_->bodyFile.reset();
    impl_->body = bytes;
}

// The offset starts at 0: the body is always the first size bytes of the file.
void Transfer::setBodyFile(int fd, std::uint64_t size) {
    impl_->body.reset();
    impl_->bodyFile = Impl::BodyFile{fd, size, 0};
}
// These are read only by the callbacks, so they must be set before perform.
void Transfer::setBodySink(BodySink sink) { impl_->sink = std::move(sink); }
void Transfer::setProgressObserver(ProgressObserver observer) { impl_->observer = std::move(observer); }

// performed is set before anything can throw, so a failed or cancelled transfer cannot be run
// again. The stop token comes from the calling task and is checked once before a handle is taken,
// so a task that is already cancelled takes no handle.
ResponseHead Transfer::perform() {
    Impl& transfer = *impl_;
    if (transfer.performed) throw std::logic_error("a transfer is performed once");
    transfer.performed = true;
    transfer.stopToken = currentStopToken();
    if (transfer.stopToken.stop_requested()) throw Cancelled();
    transfer.handle = transfer.cache->take();
    transfer.configure();
    // curl_easy_perform blocks this thread until the transfer ends or a callback aborts it.
    return transfer.finish(curl_easy_perform(transfer.handle.get()));
}

}  // namespace orvel::curl
