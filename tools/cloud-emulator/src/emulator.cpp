// The public facade: wires the service, the fault table, the request log and the server.
#include "cloud_emulator/emulator.h"

#include <strings.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "certificates.h"
#include "codec.h"
#include "fault_table.h"
#include "https_server.h"
#include "service.h"
#include "xml_text.h"

namespace QuilloryCloud {

// Shared state behind the facade. Service and FaultTable are called without this mutex. The
// options, server, certificates, last error and log are touched only under it, because connection
// threads run Answer and Log at the same time as the caller's methods.
struct Emulator::Impl {
    Service service;
    FaultTable faults;

    mutable std::mutex mutex;  // guards what follows
    Options options;
    std::unique_ptr<HttpsServer> server;
    std::optional<CertificateSet> certificates;
    std::string lastError;
    std::vector<LoggedRequest> log;

    WireReply Answer(const Request& request);
    void Log(const Request& request, const WireReply& answer, const std::optional<Fault>& fault);
};

namespace {

// Names the reply's root element after the last non-empty path segment. For example, "upload"
// stays "upload", and "/" trims to empty and falls back to "reply".
std::string RootFor(const std::string& path) {
    // "/folder/browse/" -> "browse": the shape every reply of that request has.
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    std::string root = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return root.empty() ? "reply" : root;
}

}  // namespace

// Runs on a connection thread for each request. It asks the fault table first, so at most one
// fault shapes a reply. It then fills the reply and logs it before handing it back to the server.
WireReply Emulator::Impl::Answer(const Request& request) {
    const std::optional<Fault> fault = faults.Take(request.path);
    WireReply answer;
    if (!fault) {
        answer.reply = service.Handle(request);
    } else {
        switch (fault->kind) {
            case FaultKind::Status:
                // Builds a status reply under the request's root element, then overrides its HTTP
                // status with the fault's.
                answer.reply = StatusReply(RootFor(request.path), fault->statusText);
                answer.reply.httpStatus = fault->httpStatus;
                break;
            case FaultKind::MalformedXml:
                // A document cut off inside an open element, sent with the default 200 status and
                // XML content type.
                answer.reply.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><" +
                                    RootFor(request.path) +
                                    "><status>0</status><id>4</id><file><display>";
                break;
            // Leaves the default Reply: status 200 with an empty body.
            case FaultKind::EmptyBody:
                break;
            case FaultKind::CutBody:
                answer.reply = service.Handle(request);
                // A negative cut size means half the real body, rounded down: a 101-byte body is
                // cut after 50 bytes.
                answer.cutAfterBytes = fault->cutAfterBytes >= 0
                                           ? fault->cutAfterBytes
                                           : static_cast<long>(answer.reply.body.size() / 2);
                break;
            case FaultKind::Delay:
                // The sleep blocks only this connection's thread; other connections keep being
                // served.
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
                answer.reply = service.Handle(request);
                break;
            case FaultKind::TokenExpiry:
                // The token is expired before handling, so this very request meets the expired
                // token.
                service.ExpireTokenOf(request);
                answer.reply = service.Handle(request);
                break;
        }
    }
    Log(request, answer, fault);
    return answer;
}

// Copies the request into a log entry. Only reading options and appending happen under the mutex,
// so building the entry doesn't hold up other threads.
void Emulator::Impl::Log(const Request& request, const WireReply& answer,
                         const std::optional<Fault>& fault) {
    LoggedRequest entry;
    entry.method = request.method;
    entry.target = request.target;
    entry.path = request.path;
    entry.host = request.host;
    entry.headerLines = request.headerLines;
    entry.bodySize = request.body.size();
    // Cut replies are logged with status 0, since the client never gets a whole reply; file bodies
    // are never stored.
    entry.httpStatus = answer.cutAfterBytes >= 0 ? 0 : answer.reply.httpStatus;
    if (!answer.reply.isFile) entry.replyBody = answer.reply.body;
    if (fault) entry.faultApplied = FaultName(fault->kind);
    std::lock_guard lock(mutex);
    // The request body is kept only when logBodies is set. Options is read under the lock because
    // Start writes it.
    if (options.logBodies) entry.body = request.body;
    log.push_back(std::move(entry));
}

// Returns the value of the first header line whose name matches in any case, or an empty string
// when none does. A missing header and an empty one therefore look the same.
std::string LoggedRequest::Header(const std::string& name) const {
    std::string lineName, value;
    for (const auto& line : headerLines)
        if (SplitHeaderLine(line, &lineName, &value) &&
            strcasecmp(lineName.c_str(), name.c_str()) == 0)
            return value;
    return std::string();
}

// Wraps the encoded tag text in a Tag element; DecodeTag reads the same element back.
std::optional<std::string> SeedFile::TagAttribute(const std::string& tagUtf8) {
    return "<Tag>" + Codec::EncodeWireName(tagUtf8) + "</Tag>";
}

Emulator::Emulator() : m_impl(std::make_unique<Impl>()) {}

// Stopping here joins every connection thread before Impl, which the handler lambda refers to, is
// destroyed.
Emulator::~Emulator() { Stop(); }

// A restart first stops any running server. Certificates are made afresh on each start, so CaPem
// differs from one start to the next. On any failure, lastError is set, false is returned and no
// server is kept.
bool Emulator::Start(const Options& options) {
    Stop();
    Impl& d = *m_impl;
    d.service.Configure(options);
    d.faults.Seed(options.randomSeed);
    auto certificates = MakeCertificates();
    std::lock_guard lock(d.mutex);
    d.options = options;
    if (!certificates) {
        d.lastError = "cannot create certificates";
        return false;
    }
    d.certificates = std::move(certificates);
    if (!options.caOutPath.empty()) {
        // The CA file is truncated and rewritten. Checking the stream after close catches failures
        // in both opening and writing.
        std::ofstream out(options.caOutPath, std::ios::binary | std::ios::trunc);
        out << d.certificates->caPem;
        out.close();
        if (!out) {
            d.lastError = "cannot write " + options.caOutPath;
            return false;
        }
    }
    // The handler captures Impl by reference. This holds because Stop, which the destructor also
    // runs, joins every thread that can call it.
    auto server =
        std::make_unique<HttpsServer>([&d](const Request& request) { return d.Answer(request); });
    std::string error;
    if (!server->Start(options.port, *d.certificates, &error)) {
        d.lastError = error;
        return false;
    }
    d.server = std::move(server);
    return true;
}

// Moves the server out under the lock, so IsRunning and Port report stopped at once. The moved-out
// server is destroyed when this call ends. With no server, nothing happens.
void Emulator::Stop() {
    std::unique_ptr<HttpsServer> server;
    {
        std::lock_guard lock(m_impl->mutex);
        server = std::move(m_impl->server);
    }
    // Outside the lock: connection threads log while they finish.
    if (server) server->Stop();
}

bool Emulator::IsRunning() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->server != nullptr;
}

std::uint16_t Emulator::Port() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->server ? m_impl->server->Port() : 0;
}

std::string Emulator::ConnectTo() const { return "127.0.0.1:" + std::to_string(Port()); }

std::string Emulator::CaPem() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->certificates ? m_impl->certificates->caPem : std::string();
}

std::string Emulator::LastError() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastError;
}

bool Emulator::AddAccount(const std::string& userId, const std::string& password,
                          bool withProductFolder) {
    return m_impl->service.AddAccount(userId, password, withProductFolder);
}

void Emulator::SetPassword(const std::string& userId, const std::string& password) {
    m_impl->service.SetPassword(userId, password);
}

std::int64_t Emulator::SyncFolderId(const std::string& userId) const {
    return m_impl->service.SyncFolderId(userId);
}

std::int64_t Emulator::ProductFolderId(const std::string& userId) const {
    return m_impl->service.ProductFolderId(userId);
}

std::int64_t Emulator::CreateProductFolder(const std::string& userId) {
    return m_impl->service.CreateProductFolder(userId);
}

std::int64_t Emulator::AddFolder(const std::string& userId, std::int64_t parentId,
                                 const std::string& name) {
    return m_impl->service.AddFolder(userId, parentId, name);
}

// Files seeded this way go into the account's product folder, obtained through
// CreateProductFolder. If that returns 0, this returns 0 and adds nothing.
std::int64_t Emulator::AddFile(const std::string& userId, const SeedFile& file) {
    const std::int64_t folder = m_impl->service.CreateProductFolder(userId);
    return folder == 0 ? 0 : m_impl->service.AddFile(userId, folder, file);
}

std::int64_t Emulator::AddFileIn(const std::string& userId, std::int64_t folderId,
                                 const SeedFile& file) {
    return m_impl->service.AddFile(userId, folderId, file);
}

std::optional<Entry> Emulator::FindEntry(const std::string& userId, std::int64_t id) const {
    return m_impl->service.FindEntry(userId, id);
}

std::vector<Entry> Emulator::Children(const std::string& userId, std::int64_t folderId) const {
    return m_impl->service.Children(userId, folderId);
}

// Lists only direct children that are not folders; an account with no product folder yields an
// empty list.
std::vector<Entry> Emulator::ProductFiles(const std::string& userId) const {
    const std::int64_t folder = ProductFolderId(userId);
    std::vector<Entry> files;
    if (folder == 0) return files;
    for (auto& entry : Children(userId, folder))
        if (!entry.isFolder) files.push_back(std::move(entry));
    return files;
}

// Returns the first product file whose name matches exactly, or nullopt.
std::optional<Entry> Emulator::FindProductFile(const std::string& userId,
                                               const std::string& name) const {
    for (auto& entry : ProductFiles(userId))
        if (entry.name == name) return entry;
    return std::nullopt;
}

bool Emulator::RemoveEntry(const std::string& userId, std::int64_t id) {
    return m_impl->service.RemoveEntry(userId, id);
}

bool Emulator::SetAttribute(const std::string& userId, std::int64_t id,
                            std::optional<std::string> attribute) {
    return m_impl->service.SetAttribute(userId, id, std::move(attribute));
}

// Returns nullopt when the attribute has no Tag element; otherwise the decoded text.
std::optional<std::string> Emulator::DecodeTag(const std::string& attribute) {
    const auto text = FragmentElementText(attribute, "Tag");
    if (!text) return std::nullopt;
    return Codec::DecodeWireName(*text);
}

std::size_t Emulator::OpenTransactionCount() const {
    return m_impl->service.OpenTransactionCount();
}

std::vector<std::string> Emulator::Tokens(const std::string& userId) const {
    return m_impl->service.Tokens(userId);
}

void Emulator::ExpireTokens(const std::string& userId) { m_impl->service.ExpireTokens(userId); }

std::vector<LoggedRequest> Emulator::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

// rfind(prefix, 0) == 0 is a starts-with test, so an empty prefix returns the whole log. Entries
// are copies, in arrival order.
std::vector<LoggedRequest> Emulator::Requests(const std::string& pathPrefix) const {
    std::vector<LoggedRequest> matching;
    std::lock_guard lock(m_impl->mutex);
    for (const auto& entry : m_impl->log)
        if (entry.path.rfind(pathPrefix, 0) == 0) matching.push_back(entry);
    return matching;
}

void Emulator::ClearRequests() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
}

int Emulator::AddFault(const Fault& fault) { return m_impl->faults.Add(fault); }
void Emulator::RemoveFault(int faultId) { m_impl->faults.Remove(faultId); }
void Emulator::ClearFaults() { m_impl->faults.Clear(); }
int Emulator::FaultHits(int faultId) const { return m_impl->faults.Hits(faultId); }

// Thin wrappers that expose the codec through the public header.
std::string Md5Hex(const std::string& bytes) { return Codec::Md5Hex(bytes); }
std::string Sha512Hex(const std::string& bytes) { return Codec::Sha512Hex(bytes); }
std::string Base64Encode(const std::string& bytes) { return Codec::Base64Encode(bytes); }
std::string UrlEncode(const std::string& bytes) { return Codec::UrlEncode(bytes); }
std::string FormatCreatedTime(std::int64_t secondsSince1970) {
    return Codec::FormatCreatedTime(secondsSince1970);
}

}  // namespace QuilloryCloud
