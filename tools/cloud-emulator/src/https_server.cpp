// The only file that sees Boost.Asio and Boost.Beast.
#include "https_server.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

namespace QuilloryCloud {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using TlsStream = ssl::stream<tcp::socket>;

namespace {

// Header bytes allowed before the blank line; past this the connection is dropped.
constexpr std::size_t kHeaderLimit = 64 * 1024;
// The parser accepts bodies of up to 1 GiB.
constexpr std::uint64_t kBodyLimit = 1024ull * 1024 * 1024;

// Reason text for the status line; codes not listed here get "Status".
const char* ReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 421:
            return "Misdirected Request";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// "host:443" becomes "host". A bare ":443" is kept because the size must exceed 4, and other ports
// are kept.
std::string HostWithoutDefaultPort(std::string host) {
    if (host.size() > 4 && host.compare(host.size() - 4, 4, ":443") == 0)
        host.resize(host.size() - 4);
    return host;
}

// Splits on CRLF. "GET / HTTP/1.1\r\nHost: a" gives two lines; an empty block gives none.
std::vector<std::string> SplitLines(const std::string& block) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < block.size()) {
        auto end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        lines.push_back(block.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

// Per-server state. Start sets io, tls, acceptor and port before the accept thread begins. The
// stopping flag, live socket descriptors and worker list are shared under the mutex by the accept
// thread, connection threads and Stop.
struct HttpsServer::Impl {
    explicit Impl(RequestHandler h) : handler(std::move(h)) {}

    struct Worker {
        std::thread thread;
        // Shared with the connection thread, which sets it after Serve returns. ReapFinished can
        // then join that thread without waiting on a live connection.
        std::shared_ptr<std::atomic<bool>> done;
    };

    RequestHandler handler;
    asio::io_context io;
    std::unique_ptr<ssl::context> tls;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread acceptThread;
    std::uint16_t port = 0;

    std::mutex mutex;  // guards everything below
    bool stopping = false;
    std::set<int> liveSockets;
    std::list<Worker> workers;

    void AcceptLoop();
    void Serve(tcp::socket socket);
    bool ServeOne(TlsStream& stream, std::string& pending, bool* keepAlive);
    void ReapFinished();
};

HttpsServer::HttpsServer(RequestHandler handler)
    : m_impl(std::make_unique<Impl>(std::move(handler))) {}

HttpsServer::~HttpsServer() { Stop(); }

std::uint16_t HttpsServer::Port() const { return m_impl->port; }

// Only TLS 1.2 and later are allowed. Port 0 lets the system pick a port, and Port() reports the
// bound port read back from the acceptor. On failure the message goes to error and no thread is
// started.
bool HttpsServer::Start(std::uint16_t port, const CertificateSet& certificates,
                        std::string* error) {
    Impl& d = *m_impl;
    boost::system::error_code ec;
    d.tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    d.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    d.tls->use_certificate_chain(asio::buffer(certificates.serverPem), ec);
    if (!ec) d.tls->use_private_key(asio::buffer(certificates.serverKeyPem), ssl::context::pem, ec);
    if (ec) {
        *error = "TLS set-up failed: " + ec.message();
        return false;
    }
    // Loopback only: the emulator must never be reachable from elsewhere.
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    d.acceptor = std::make_unique<tcp::acceptor>(d.io);
    d.acceptor->open(endpoint.protocol(), ec);
    if (!ec) d.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) d.acceptor->bind(endpoint, ec);
    if (!ec) d.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        d.acceptor.reset();
        return false;
    }
    d.port = d.acceptor->local_endpoint().port();
    d.stopping = false;
    d.acceptThread = std::thread([&d] { d.AcceptLoop(); });
    return true;
}

void HttpsServer::Stop() {
    Impl& d = *m_impl;
    // With no joinable accept thread, either Start never succeeded or Stop already ran, so this
    // returns at once.
    if (!d.acceptThread.joinable()) return;
    {
        std::lock_guard lock(d.mutex);
        d.stopping = true;
        // shutdown() wakes the blocked accept and reads; the owning threads close.
        ::shutdown(d.acceptor->native_handle(), SHUT_RDWR);
        for (const int fd : d.liveSockets) ::shutdown(fd, SHUT_RDWR);
    }
    // The accept thread is joined before the worker list is taken, so no worker can be added after
    // the swap.
    d.acceptThread.join();
    std::list<Impl::Worker> workers;
    {
        std::lock_guard lock(d.mutex);
        workers.swap(d.workers);
    }
    // Each worker ends once its socket read fails after the shutdown. A worker busy in a slow
    // handler, such as a delay fault, is waited for.
    for (auto& worker : workers) worker.thread.join();
    boost::system::error_code ec;
    d.acceptor->close(ec);
    d.acceptor.reset();
}

// Called each time the accept loop wakes. Finished workers are moved out under the lock and joined
// outside it.
void HttpsServer::Impl::ReapFinished() {
    std::list<Worker> finished;
    {
        std::lock_guard lock(mutex);
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done->load()) {
                auto next = std::next(it);
                finished.splice(finished.end(), workers, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : finished) worker.thread.join();
}

void HttpsServer::Impl::AcceptLoop() {
    for (;;) {
        tcp::socket socket(io);
        boost::system::error_code ec;
        // A blocking accept; Stop wakes it by shutting down the listening socket.
        acceptor->accept(socket, ec);
        ReapFinished();
        // Checking stopping and registering the socket under one lock means one of two things
        // happens. Either Stop sees this descriptor and shuts it down, or the loop sees stopping
        // and drops the socket, which then closes.
        std::lock_guard lock(mutex);
        if (stopping) return;
        // A failed accept that isn't a stop is retried.
        if (ec) continue;
        liveSockets.insert(socket.native_handle());
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers.push_back(Worker{std::thread([this, done, s = std::move(socket)]() mutable {
                                     Serve(std::move(s));
                                     done->store(true);
                                 }),
                                 done});
    }
}

// Runs on its own thread: a TLS handshake, then one request after another while the client keeps
// the connection alive.
void HttpsServer::Impl::Serve(tcp::socket socket) {
    const int fd = socket.native_handle();
    {
        boost::system::error_code ec;
        socket.set_option(tcp::no_delay(true), ec);
        TlsStream stream(std::move(socket), *tls);
        stream.handshake(ssl::stream_base::server, ec);
        if (!ec) {
            std::string pending;
            bool keepAlive = true;
            while (keepAlive && ServeOne(stream, pending, &keepAlive)) {
            }
        }
        // Erasing the descriptor and closing it under the same lock keeps Stop from shutting down
        // a descriptor number that was closed and then reused.
        std::lock_guard lock(mutex);
        liveSockets.erase(fd);
        stream.lowest_layer().close(ec);
    }
}

// Reads one request (keeping its header lines as they came), answers it. False when
// the connection is finished.
bool HttpsServer::Impl::ServeOne(TlsStream& stream, std::string& pending, bool* keepAlive) {
    boost::system::error_code ec;
    char chunk[16384];
    std::size_t headerEnd;
    // Raw bytes are read until the blank line, so the header lines can be kept as they came. More
    // than 64 KiB without one ends the connection.
    while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        if (pending.size() > kHeaderLimit) return false;
        const std::size_t n = stream.read_some(asio::buffer(chunk), ec);
        if (ec) return false;
        pending.append(chunk, n);
    }
    const std::string headerBlock = pending.substr(0, headerEnd);

    boost::beast::flat_buffer buffer;
    {
        // The bytes already read go into the parser's buffer, so Beast parses the same header and
        // reads from the stream only for what follows.
        auto space = buffer.prepare(pending.size());
        std::memcpy(space.data(), pending.data(), pending.size());
        buffer.commit(pending.size());
    }
    http::request_parser<http::string_body> parser;
    // Leaves room for the four bytes of the closing blank line on top of the header limit.
    parser.header_limit(static_cast<std::uint32_t>(kHeaderLimit + 4));
    parser.body_limit(kBodyLimit);
    http::read_header(stream, buffer, parser, ec);
    if (ec) return false;
    // A client that waits for 100 Continue gets it after the headers and before the body is read.
    if (parser.get()[http::field::expect] == "100-continue") {
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::write(stream, asio::buffer(kContinue), ec);
        if (ec) return false;
    }
    http::read(stream, buffer, parser, ec);
    if (ec) return false;

    Request request;
    const auto& message = parser.get();
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    const auto question = request.target.find('?');
    request.path = request.target.substr(0, question);
    request.query =
        question == std::string::npos ? std::string() : request.target.substr(question + 1);
    request.host = HostWithoutDefaultPort(std::string(message[http::field::host]));
    auto lines = SplitLines(headerBlock);
    if (!lines.empty()) lines.erase(lines.begin());  // the request line
    request.headerLines = std::move(lines);
    request.body = message.body();
    *keepAlive = message.keep_alive();

    // Whatever followed this request on the wire belongs to the next one.
    pending.assign(static_cast<const char*>(buffer.data().data()), buffer.size());

    // The handler may block, for example on a delay fault. The head always announces the full body
    // length in Content-Length.
    const WireReply answer = handler(request);
    const Reply& reply = answer.reply;
    std::string head = "HTTP/1.1 " + std::to_string(reply.httpStatus) + " " +
                       ReasonPhrase(reply.httpStatus) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += *keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    std::size_t bodyBytes = reply.body.size();
    // With a cut, only the first cutAfterBytes bytes follow a Content-Length that names the whole
    // body, e.g. 50 of 101.
    if (answer.cutAfterBytes >= 0)
        bodyBytes = std::min(bodyBytes, static_cast<std::size_t>(answer.cutAfterBytes));
    const std::array<asio::const_buffer, 2> pieces = {asio::buffer(head),
                                                      asio::buffer(reply.body.data(), bodyBytes)};
    asio::write(stream, pieces, ec);
    if (ec || answer.cutAfterBytes >= 0) {
        // A cut: drop the TCP connection without a TLS goodbye, as a broken network does.
        stream.lowest_layer().shutdown(tcp::socket::shutdown_both, ec);
        return false;
    }
    return true;
}

}  // namespace QuilloryCloud
