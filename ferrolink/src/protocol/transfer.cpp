/*
 * Builds the web-relay requests that move file bytes, and drives the three-step upload. Every
 * target carries kServiceNumber and the session token, both read when the target is built.
 * RunUploadSequence calls InitBinaryUpload first. Unless the service answers with a file id at
 * once, it then sends the content with ResumeBinaryUpload and closes the transaction with
 * FinishBinaryUpload, writing the file id and transaction id back to the caller.
 * DirectDownloadRequest is shared by DirectDownload and by the listing manager's ahead fetches.
 */
#include "protocol/transfer.h"

#include "protocol/wire_text.h"
#include "reply/analysis_xml.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"
#include "transport/exchange.h"

namespace HarborKestrel {
namespace {

constexpr char kServiceNumber[] = "&dis=61839204";

// Without a web-relay host (no sign-in yet) the exchange fails before anything is sent.
HttpRequest WebRelayRequest(CRequestTarget target) {
    // An empty web-relay host makes the exchange fail before anything is sent.
    return MakeRequest(TheCloudSession().m_strWebRelay, std::move(target));
}

// Converted to UTF-8 on every call, so a token renewed by a new sign-in is used by the next
// request.
std::string Token() { return Utf8FromUtf16(TheCloudSession().m_strToken); }

}  // namespace

bool InitBinaryUpload(const InitUploadParams& params, std::string& strReply) {
    CRequestTarget target("/webrelay/initbinaryupload/?");
    target.Fixed(kServiceNumber)
        .Fixed("&tk=")
        .QueryValue(Token())
        .Fixed("&na=")
        .QueryValue(EncodeWireBytes(params.strName))
        .Fixed("&pa=")
        .QueryValue(std::to_string(params.nParentId));
    // Attributes are sent only when the caller supplies them.
    if (params.pAttribute) target.Fixed("&at=").QueryValue(*params.pAttribute);
    // A new file (id 0) announces its checksum and size. An existing file names its id and sends
    // SYSTEM.RESERVED in place of a checksum.
    if (params.nFileId == 0) {
        target.Fixed("&sg=")
            .QueryValue(params.strChecksum)
            .Fixed("&fs=")
            .QueryValue(std::to_string(params.nSize));
    } else {
        target.Fixed("&fi=")
            .QueryValue(std::to_string(params.nFileId))
            .Fixed("&sg=SYSTEM.RESERVED");
    }
    return ExchangeForText(WebRelayRequest(std::move(target)), strReply);
}

bool ResumeBinaryUpload(const std::string& strTransId, std::string_view bytes,
                        std::string& strReply) {
    CRequestTarget target("/webrelay/resumebinaryupload/?");
    target.Fixed(kServiceNumber)
        .Fixed("&tk=")
        .QueryValue(Token())
        .Fixed("&tx=")
        .QueryValue(strTransId);
    HttpRequest request = WebRelayRequest(std::move(target));
    request.body.assign(bytes);
    // The content travels as the request body and is written in pieces rather than all at once.
    request.bWriteInPieces = true;
    return ExchangeForText(request, strReply);
}

bool FinishBinaryUpload(const std::string& strTransId, const std::string& strLatestChecksum,
                        std::string& strReply) {
    CRequestTarget target("/webrelay/finishbinaryupload/?");
    target.Fixed(kServiceNumber)
        .Fixed("&tk=")
        .QueryValue(Token())
        .Fixed("&tx=")
        .QueryValue(strTransId)
        .Fixed("&lsg=")
        .QueryValue(strLatestChecksum);
    return ExchangeForText(WebRelayRequest(std::move(target)), strReply);
}

HttpRequest DirectDownloadRequest(std::int64_t nFileId) {
    CRequestTarget target("/webrelay/directdownload/");
    // The token sits in the path rather than the query. The request is only built here, so each
    // caller chooses how to send it.
    target.PathSegment(Token())
        .Fixed("/?")
        .Fixed(kServiceNumber)
        .Fixed("&fi=")
        .QueryValue(std::to_string(nFileId))
        .Fixed("&pv=0");
    return WebRelayRequest(std::move(target));
}

bool DirectDownload(std::int64_t nFileId, const std::filesystem::path& localPath,
                    std::int64_t nExpectedSize) {
    // nExpectedSize reaches ExchangeIntoFile unchanged; a listed size of -1 means unknown.
    return ExchangeIntoFile(DirectDownloadRequest(nFileId), localPath, nExpectedSize);
}

bool RunUploadSequence(const UploadJob& job, std::int64_t& nFileId, std::u16string& strTransId) {
    Harbor::INibTokener* pTokener = TheCloudSession().m_pTokener;
    std::string strReply;
    // A failed init ends the sequence before any content is sent.
    if (!InitBinaryUpload(job.init, strReply)) return false;

    std::string strTransaction;
    std::string strLatest;
    {
        TiXmlDocument doc;
        const TiXmlElement* pRoot = nullptr;
        if (!CAnalysisXml::ReadSuccessReply(strReply, doc, pRoot, pTokener)) return false;
        // A fileid in the init reply ends the sequence with success at once, skipping the resume
        // and finish steps.
        if (const char* pszFileId = CAnalysisXml::ChildText(pRoot, "fileid")) {
            nFileId = CAnalysisXml::ParseInt64(pszFileId);
            return true;  // the service already holds these bytes
        }
        const char* pszTransId = CAnalysisXml::ChildText(pRoot, "transid");
        if (!pszTransId) return false;
        strTransaction = pszTransId;
        // The transaction id reaches the caller before the checks below, so it is kept even if the
        // upload then fails.
        strTransId = Utf16FromUtf8(strTransaction);
        // Only an update of an existing file reads the service's latest checksum. When an expected
        // checksum is given and differs, the sequence stops before any content is sent.
        if (job.init.nFileId != 0) {
            const char* pszLatest = CAnalysisXml::ChildText(pRoot, "latestchecksum");
            // A missing latestchecksum is read as empty and passed on to the finish step as empty.
            strLatest = pszLatest ? pszLatest : "";
            if (job.pExpectedLatest && strLatest != *job.pExpectedLatest) return false;
        }
    }

    strReply.clear();
    if (!ResumeBinaryUpload(strTransaction, job.bytes, strReply)) return false;
    if (!CAnalysisXml::IsReplyOk(strReply, pTokener)) return false;

    strReply.clear();
    if (!FinishBinaryUpload(strTransaction, strLatest, strReply)) return false;
    // nFileId is taken from the finish reply's fileid, and only a reply the tokener accepts counts
    // as success.
    return CAnalysisXml::ReadReplyInt64("fileid", nFileId, false, strReply, pTokener);
}

}  // namespace HarborKestrel
