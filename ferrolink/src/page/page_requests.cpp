// The page operations that talk to the service.
#include <limits>
#include <optional>

#include "digest/sha512.h"
#include "page/attribute_fragment.h"
#include "page/page_kestrel.h"
#include "protocol/downloads_ahead.h"
#include "protocol/folder_requests.h"
#include "protocol/folder_resolution.h"
#include "protocol/transfer.h"
#include "protocol/xml_escape.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"
#include "util/read_whole_file.h"

namespace HarborKestrel {
namespace {

// A reply that does not say success makes the operation fail, so a refused change is
// never taken for a done one.
bool ReplyConfirms(const std::string& strReply) {
    return CAnalysisXml::IsReplyOk(strReply, TheCloudSession().m_pTokener);
}

}  // namespace

// The body is built in a fixed order: the stored fragment, then VersionElements, then TS only when
// non-empty and escaped, then FS, NFS and NT as decimals. For example, m_nFS 3, m_nNFS 0 and m_nNT
// 2 add <FS>3</FS><NFS>0</NFS><NT>2</NT>.
void CIPageKestrel::BuildBody() {
    std::string strBody = m_strAttributes;
    strBody += VersionElements(m_nVN, m_strVD);
    if (!m_strTS.empty()) strBody += "<TS>" + XmlEscape(m_strTS) + "</TS>";
    strBody += "<FS>" + std::to_string(m_nFS) + "</FS><NFS>" + std::to_string(m_nNFS) +
               "</NFS><NT>" + std::to_string(m_nNT) + "</NT>";
    m_strBody = std::move(strBody);
}

int CIPageKestrel::Remove() {
    // Cleared first, so any failure noted afterwards belongs to this call alone.
    ClearFailure();
    // A stop reported by NoteIfStopped fails the call before anything is sent.
    if (NoteIfStopped()) return Harbor::kResultFailed;
    std::string strReply;
    return RemoveFile(m_nId, strReply) && ReplyConfirms(strReply) ? Harbor::kResultOk
                                                                  : Harbor::kResultFailed;
}

int CIPageKestrel::Rename(const char16_t* pszName) {
    ClearFailure();
    // A null name fails without a request. An empty name is still sent to the service.
    if (NoteIfStopped() || !pszName) return Harbor::kResultFailed;
    std::string strReply;
    return RenameFile(m_nId, pszName, strReply) && ReplyConfirms(strReply) ? Harbor::kResultOk
                                                                           : Harbor::kResultFailed;
}

int CIPageKestrel::Download(const char16_t* pszLocalPath, int) {
    ClearFailure();
    if (NoteIfStopped() || !pszLocalPath || !*pszLocalPath) return Harbor::kResultFailed;
    const std::filesystem::path target(Utf8FromUtf16(pszLocalPath));
    // lock yields null once the listing manager is gone, and the file is then always fetched
    // directly.
    const auto pAhead = m_pAhead.lock();
    // Take gives nullopt when the file was not fetched ahead into this target's folder, and a bool
    // outcome when it was. Only nullopt falls back to DirectDownload, so a failed ahead fetch is
    // not retried here.
    const std::optional<bool> fetchedAhead =
        pAhead ? pAhead->Take(m_nId, target, m_nSize) : std::nullopt;
    if (!(fetchedAhead ? *fetchedAhead : DirectDownload(m_nId, target, m_nSize)))
        return Harbor::kResultFailed;
    // Only a successful download records the path.
    m_strLocalPath = pszLocalPath;
    return Harbor::kResultOk;
}

int CIPageKestrel::Commit() {
    ClearFailure();
    if (NoteIfStopped()) return Harbor::kResultFailed;
    // Only a listed page (nonzero id) with no new source that is not deleted sends just its
    // attributes. A new page, a new source or a deletion uploads content.
    if (m_nId != 0 && m_strSourcePath.empty() && IsDeleted() == 0) return UpdateAttributesOnly();
    return UploadWhole();
}

int CIPageKestrel::UpdateAttributesOnly() {
    BuildBody();
    std::string strReply;
    return UpdateAttribute(m_nId, &m_strBody, strReply) && ReplyConfirms(strReply)
               ? Harbor::kResultOk
               : Harbor::kResultFailed;
}

int CIPageKestrel::UploadWhole() {
    const bool bDeleted = IsDeleted() != 0;
    std::string strContent;
    if (bDeleted) {
        strContent = "1";  // a deleted page still sends one byte in its place
    } else if (m_strSourcePath.empty() ||
               !ReadWholeFile(Utf8FromUtf16(m_strSourcePath), strContent)) {
        NoteFailure(Harbor::FailureKind::LocalError,
                    "cannot read " + Utf8FromUtf16(m_strSourcePath));
        return Harbor::kResultFailed;
    }
    // The announced size is a 32-bit number; a larger file cannot be described truthfully.
    if (strContent.size() > std::numeric_limits<std::uint32_t>::max()) return Harbor::kResultFailed;

    std::int64_t nProductFolderId = 0;
    // The product folder under m_nFolderId is resolved before the digest is stored or the body
    // rebuilt, so a failure here leaves the held state as it was.
    if (!FindOrCreateProductFolder(m_nFolderId, nProductFolderId)) return Harbor::kResultFailed;

    const std::string strDigest = sha512wrapper().getHashFromString(strContent);
    std::string strPrevious;
    // The old digest is read before SetFileSha overwrites it. If the read fails, strPrevious is
    // empty, and that empty value is what the service's latest checksum must then match.
    if (GetFileSha(&strPrevious) != Harbor::kResultOk) strPrevious.clear();
    // The new digest stays stored even if the upload later fails.
    SetFileSha(strDigest.c_str());
    BuildBody();

    UploadJob job;
    // The uploaded name is the page number plus ".file"; for example, page 7 goes up as 7.file.
    job.init.strName = std::to_string(m_nPageNumber) + ".file";
    job.init.nParentId = nProductFolderId;
    job.init.pAttribute = &m_strBody;
    job.init.nFileId = m_nId;
    job.init.strChecksum = strDigest;
    job.init.nSize = static_cast<std::uint32_t>(strContent.size());
    // Only an existing file has its service-side checksum compared with the old digest.
    if (m_nId != 0) job.pExpectedLatest = &strPrevious;
    job.bytes = strContent;

    // RunUploadSequence writes the service's file id into m_nId, so after a first upload the next
    // Commit treats this page as listed.
    return RunUploadSequence(job, m_nId, m_strTransId) ? Harbor::kResultOk : Harbor::kResultFailed;
}

}  // namespace HarborKestrel
