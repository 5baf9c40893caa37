// Web relay: the upload transaction and direct download.
#include <cctype>

#include "codec.h"
#include "service.h"
#include "xml_text.h"

namespace QuilloryCloud {

namespace {

// Length of the download route's fixed prefix, 25 characters: sizeof counts the terminating NUL,
// hence the minus one. Download cuts the path here to reach the token segment.
constexpr std::size_t kDownloadPrefixLength = sizeof("/webrelay/directdownload/") - 1;

// Accepts exactly 128 characters of digits and lowercase a to f, so an uppercase digest or a
// 127-character one fails; the unsigned char cast keeps std::isdigit defined for bytes above 127.
bool IsSha512Hex(const std::string& text) {
    if (text.size() != 128) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
    return true;
}

// The parameters every web-relay target carries; empty status when they are fine.
std::string CheckServiceNumber(const std::map<std::string, std::string>& query) {
    // A missing "dis" and a different one both give kBadRequest.
    const auto dis = query.find("dis");
    return dis != query.end() && dis->second == kServiceNumber ? std::string()
                                                               : Status::kBadRequest;
}

// Missing parameters read as the empty string, so callers cannot tell an absent value from an
// empty one; the checks that care, such as "at", "fi" and "lsg", use count first.
std::string Param(const std::map<std::string, std::string>& query, const char* name) {
    const auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

}  // namespace

// First of three calls, followed by ResumeUpload and FinishUpload keyed by the returned transid.
// Checks run in this order, each refusal returning a status document: dis, token, name and parent,
// attribute, then folder ownership.
Reply Service::InitUpload(const Request& request) {
    const char* root = "initbinaryupload";
    const auto query = request.QueryParameters();
    if (const auto bad = CheckServiceNumber(query); !bad.empty()) return StatusReply(root, bad);
    const TokenCheck check = CheckToken(Param(query, "tk"), std::nullopt);
    if (!check.status.empty()) return StatusReply(root, check.status);

    // The name must decode and be non-empty, and "pa" must parse as the parent id; any failure
    // here is kBadRequest, before ownership is looked at.
    const auto name = Codec::DecodeWireName(Param(query, "na"));
    std::int64_t parentId = 0;
    if (!name || name->empty() || !ParseInt64(Param(query, "pa"), &parentId))
        return StatusReply(root, Status::kBadRequest);
    std::optional<std::string> attribute;
    // An attribute is optional, but when given it must decode to well-formed XML elements.
    if (query.count("at")) {
        attribute = Codec::DecodeUnsafeEscapes(query.at("at"));
        if (!IsXmlFragment(*attribute)) return StatusReply(root, Status::kBadRequest);
    }
    if (!IsOwnedFolder(check.userId, parentId)) return StatusReply(root, Status::kNotAFolder);

    Transaction transaction;
    transaction.userId = check.userId;
    transaction.name = *name;
    transaction.parentId = parentId;
    transaction.attribute = attribute;

    // A present "fi" means replacing an existing file. Its contents are not announced, so "sg"
    // must be the literal "SYSTEM.RESERVED" and "fs" must be absent; the target must be the
    // caller's own file, not a folder.
    if (query.count("fi")) {
        std::int64_t fileId = 0;
        if (!ParseInt64(query.at("fi"), &fileId) || Param(query, "sg") != "SYSTEM.RESERVED" ||
            query.count("fs"))
            return StatusReply(root, Status::kBadRequest);
        const StoredEntry* target = FindOwned(check.userId, fileId);
        if (!target || target->entry.isFolder) return StatusReply(root, Status::kNotFound);
        transaction.replaceId = fileId;
        // The current checksum goes back to the client, which must return it as "lsg" at finish to
        // show nothing changed in between.
        transaction.latestChecksum = target->entry.sha512;
    } else {
        // A new upload announces its SHA-512 and size up front, and ResumeUpload holds the body to
        // both; a negative size is refused.
        std::int64_t size = -1;
        const std::string sha = Param(query, "sg");
        if (!IsSha512Hex(sha) || !ParseInt64(Param(query, "fs"), &size) || size < 0)
            return StatusReply(root, Status::kBadRequest);
        transaction.announcedSha = sha;
        transaction.announcedSize = size;

        // Contents the service already holds need no bytes: the same file in place is
        // kept, anything else gets a new entry sharing the contents.
        const Entry* same = nullptr;
        // Scans the caller's files for one with the same SHA-512. An entry at the same parent and
        // name wins at once; otherwise the first match in m_entries order is kept as the source to
        // share.
        for (const auto& [id, stored] : m_entries) {
            if (stored.owner != check.userId || stored.entry.isFolder || stored.entry.sha512 != sha)
                continue;
            if (stored.entry.parentId == parentId && stored.entry.name == *name) {
                same = &stored.entry;
                break;
            }
            if (!same) same = &stored.entry;
        }
        if (same) {
            std::int64_t fileId = same->id;
            // Same place and name: no entry is created, and only the attribute changes, only when
            // one was sent.
            if (same->parentId == parentId && same->name == *name) {
                if (attribute) FindOwned(check.userId, fileId)->entry.attribute = attribute;
            } else {
                // Elsewhere: a new entry reuses the stored bytes, with an empty attribute when
                // none was sent. Either way the reply carries a fileid and no transid, so no body
                // is uploaded.
                Entry copy;
                copy.parentId = parentId;
                copy.name = *name;
                copy.bytes = same->bytes;
                copy.attribute = attribute ? attribute : std::optional<std::string>(std::string());
                fileId = NewEntry(check.userId, std::move(copy));
            }
            Reply reply;
            reply.body = ReplyXml(root, Status::kOk).Add("fileid", std::to_string(fileId)).Text();
            return reply;
        }
    }

    // A replaceId of 0 marks a new upload to ResumeUpload and FinishUpload; latestchecksum appears
    // only in a replacement's reply.
    const std::string transId = NewRandomHex(12);
    ReplyXml reply(root, Status::kOk);
    reply.Add("transid", transId);
    if (transaction.replaceId != 0) reply.Add("latestchecksum", transaction.latestChecksum);
    m_transactions.emplace(transId, std::move(transaction));
    Reply out;
    out.body = reply.Text();
    return out;
}

// Takes the whole body in one request and may be repeated. Each call overwrites the held bytes and
// sets received, which FinishUpload requires; another user's transaction reads as unknown.
Reply Service::ResumeUpload(const Request& request) {
    const char* root = "resumebinaryupload";
    const auto query = request.QueryParameters();
    if (const auto bad = CheckServiceNumber(query); !bad.empty()) return StatusReply(root, bad);
    const TokenCheck check = CheckToken(Param(query, "tk"), std::nullopt);
    if (!check.status.empty()) return StatusReply(root, check.status);
    const auto it = m_transactions.find(Param(query, "tx"));
    if (it == m_transactions.end() || it->second.userId != check.userId)
        return StatusReply(root, Status::kUnknownTransaction);
    Transaction& transaction = it->second;
    // Only new uploads are checked against their announcement, size first and then SHA-512. A
    // mismatch leaves the transaction open, so the client can send again; replacements have no
    // announced digest and take any body.
    if (transaction.replaceId == 0) {
        if (static_cast<std::int64_t>(request.body.size()) != transaction.announcedSize)
            return StatusReply(root, Status::kSizeMismatch);
        if (Codec::Sha512Hex(request.body) != transaction.announcedSha)
            return StatusReply(root, Status::kChecksumMismatch);
    }
    transaction.bytes = request.body;
    transaction.received = true;
    return StatusReply(root, Status::kOk);
}

// Turns a received transaction into a stored file and then removes it; "lsg" must be present even
// when empty.
Reply Service::FinishUpload(const Request& request) {
    const char* root = "finishbinaryupload";
    const auto query = request.QueryParameters();
    if (const auto bad = CheckServiceNumber(query); !bad.empty()) return StatusReply(root, bad);
    const TokenCheck check = CheckToken(Param(query, "tk"), std::nullopt);
    if (!check.status.empty()) return StatusReply(root, check.status);
    const auto it = m_transactions.find(Param(query, "tx"));
    if (it == m_transactions.end() || it->second.userId != check.userId || !it->second.received)
        return StatusReply(root, Status::kUnknownTransaction);
    if (!query.count("lsg")) return StatusReply(root, Status::kBadRequest);
    Transaction& transaction = it->second;
    const std::string latest = query.at("lsg");

    std::int64_t fileId = 0;
    if (transaction.replaceId == 0) {
        // A new upload replaces nothing, so any non-empty lsg is stale. The parent is checked
        // again because it may have been removed after InitUpload, and that failure ends the
        // transaction.
        if (!latest.empty()) return StatusReply(root, Status::kStaleChecksum);
        if (!IsOwnedFolder(check.userId, transaction.parentId)) {
            m_transactions.erase(it);
            return StatusReply(root, Status::kNotAFolder);
        }
        Entry entry;
        entry.parentId = transaction.parentId;
        entry.name = transaction.name;
        entry.bytes = std::move(transaction.bytes);
        entry.attribute = transaction.attribute ? transaction.attribute
                                                : std::optional<std::string>(std::string());
        fileId = NewEntry(check.userId, std::move(entry));
    } else {
        // A target deleted since InitUpload ends the transaction with kNotFound.
        StoredEntry* target = FindOwned(check.userId, transaction.replaceId);
        if (!target) {
            m_transactions.erase(it);
            return StatusReply(root, Status::kNotFound);
        }
        // Someone else's change since the init would be overwritten.
        if (latest != target->entry.sha512) return StatusReply(root, Status::kStaleChecksum);
        // A stale lsg returns before this point and keeps the transaction, so the client may
        // finish again with the newer checksum. The checksum is recomputed from the new bytes, and
        // name and parent take the values given at init.
        target->entry.bytes = std::move(transaction.bytes);
        target->entry.sha512 = Codec::Sha512Hex(target->entry.bytes);
        target->entry.name = transaction.name;
        target->entry.parentId = transaction.parentId;
        if (transaction.attribute) target->entry.attribute = transaction.attribute;
        fileId = target->entry.id;
    }
    // Both successful paths end the transaction, so a second finish with the same transid reads as
    // unknown.
    m_transactions.erase(it);
    Reply reply;
    reply.body = ReplyXml(root, Status::kOk).Add("fileid", std::to_string(fileId)).Text();
    return reply;
}

// Unlike the upload calls, the token travels in the path as "/webrelay/directdownload/T/".
// Refusals carry an HTTP status beside the status document: 400 for dis, 401 for the token, 404
// for the file.
Reply Service::Download(const Request& request) {
    const char* root = "directdownload";
    // "/webrelay/directdownload/" T "/"
    const std::string rest = request.path.substr(kDownloadPrefixLength);
    // The rest must hold exactly one slash, at its end: "abc/" gives token "abc", while "abc" or
    // "abc/x" get a plain 404.
    const auto slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 != rest.size()) return ErrorReply(404);
    const auto query = request.QueryParameters();
    if (!CheckServiceNumber(query).empty()) {
        Reply reply = StatusReply(root, Status::kBadRequest);
        reply.httpStatus = 400;
        return reply;
    }
    // A refused download carries no file: an HTTP error with a status document.
    const TokenCheck check = CheckToken(rest.substr(0, slash), std::nullopt);
    if (!check.status.empty()) {
        Reply reply = StatusReply(root, check.status);
        reply.httpStatus = 401;
        return reply;
    }
    std::int64_t fileId = 0;
    // An unparsable "fi", a file of another user and a folder all give the same 404.
    const StoredEntry* stored =
        ParseInt64(Param(query, "fi"), &fileId) ? FindOwned(check.userId, fileId) : nullptr;
    if (!stored || stored->entry.isFolder) {
        Reply reply = StatusReply(root, Status::kNotFound);
        reply.httpStatus = 404;
        return reply;
    }
    // Success sends the stored bytes raw as application/octet-stream rather than as an XML
    // document.
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = stored->entry.bytes;
    reply.isFile = true;
    return reply;
}

}  // namespace QuilloryCloud
