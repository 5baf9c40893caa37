/*
 * Builds the XML bodies for the folder and file requests sent to the session's info-relay host,
 * and posts each one. Every request carries the session token, and all but GetEntryInfo also carry
 * the user id; both are read from the session when the body is built. Names are passed through
 * EncodeWireText before they are placed in a body. SendToInfoRelay is the single exit. It refuses
 * when no info-relay host is known, and otherwise returns ExchangeForText's result, leaving the
 * reply's status for the caller to judge.
 */
#include "protocol/folder_requests.h"

#include "protocol/wire_text.h"
#include "protocol/xml_body.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "transport/exchange.h"

namespace HarborKestrel {
namespace {

// A missing info-relay host (no sign-in yet) fails before anything is sent.
bool SendToInfoRelay(const char* pszPath, const CXmlBody& body, std::string& strReply) {
    const CloudSession& session = TheCloudSession();
    if (session.m_strInfoRelay.empty()) {
        // Noted as a service error, so the caller's failure report says why nothing was sent.
        NoteFailure(Harbor::FailureKind::ServiceError, "not signed in: no info-relay host");
        return false;
    }
    HttpRequest request = MakeRequest(session.m_strInfoRelay, CRequestTarget(pszPath));
    // The built XML text becomes the request body as it stands.
    request.body = body.Text();
    return ExchangeForText(request, strReply);
}

// These return references to the session's own strings, so each request uses the values current
// when it is built.
const std::u16string& User() { return TheCloudSession().m_strUserId; }
const std::u16string& Token() { return TheCloudSession().m_strToken; }

}  // namespace

bool GetMySyncFolder(std::string& strReply) {
    CXmlBody body;
    body.Raw("<getmysyncfolder>")
        .Element("userid", User())
        .Element("token", Token())
        .Raw("</getmysyncfolder>");
    return SendToInfoRelay("/folder/getmysyncfolder/", body, strReply);
}

bool BrowseFolder(std::int64_t nFolderId, std::string& strReply) {
    CXmlBody body;
    // Asks for page 1 with a page size of 5 and fixed sort fields; only the folder id varies
    // between calls.
    body.Raw("<browse>")
        .Element("token", Token())
        .Raw("<language>zh_TW</language>")
        .Element("userid", User())
        .Element("folderid", nFolderId)
        .Raw(
            "<computerseq>1</computerseq>"
            "<page><pageno>1</pageno><pagesize>5</pagesize><enable>0</enable></page>"
            "<sortby>2</sortby><sortdirection>1</sortdirection></browse>");
    return SendToInfoRelay("/folder/browse/", body, strReply);
}

bool PropFind(std::int64_t nParentId, std::u16string_view name, EntryKind kind,
              std::string& strReply) {
    CXmlBody body;
    body.Raw("<propfind>")
        .Element("token", Token())
        .Element("userid", User())
        .Element("parent", nParentId)
        .Element("find", EncodeWireText(name))
        .Raw(kind == EntryKind::File ? "<type>system.file</type></propfind>"
                                     : "<type>system.folder</type></propfind>");
    return SendToInfoRelay("/find/propfind/", body, strReply);
}

bool CreateFolder(std::int64_t nParentId, std::string& strReply) {
    CXmlBody body;
    body.Raw("<create>")
        .Element("token", Token())
        .Element("userid", User())
        .Element("parent", nParentId)
        .Raw("<isencrypted>1</isencrypted>")
        .Element("display", EncodeWireText(kProductFolderName))
        .Raw("</create>");
    return SendToInfoRelay("/folder/create/", body, strReply);
}

bool RenameFile(std::int64_t nEntryId, std::u16string_view newName, std::string& strReply) {
    CXmlBody body;
    body.Raw("<rename>")
        .Element("token", Token())
        .Element("userid", User())
        .Element("id", nEntryId)
        .Element("display", EncodeWireText(newName))
        .Raw("<isencrypted>0</isencrypted></rename>");
    return SendToInfoRelay("/file/rename/", body, strReply);
}

bool RemoveFile(std::int64_t nEntryId, std::string& strReply) {
    CXmlBody body;
    body.Raw("<remove>")
        .Element("token", Token())
        .Element("userid", User())
        .Element("id", nEntryId)
        .Raw("</remove>");
    return SendToInfoRelay("/file/remove/", body, strReply);
}

bool UpdateAttribute(std::int64_t nFileId, const std::string* pAttribute, std::string& strReply) {
    CXmlBody body;
    body.Raw("<updateattribute>")
        .Element("token", Token())
        .Element("userid", User())
        .Element("fileid", nFileId)
        .Raw("<attribute>")
        .Raw(pAttribute ? std::string_view(*pAttribute) : std::string_view())
        .Raw("</attribute></updateattribute>");
    return SendToInfoRelay("/file/updateattribute/", body, strReply);
}

bool GetEntryInfo(std::int64_t nEntryId, std::string& strReply) {
    CXmlBody body;
    body.Raw("<getentryinfo>")
        .Element("token", Token())
        .Raw("<isfolder>0</isfolder>")
        .Element("entryid", nEntryId)
        .Raw("</getentryinfo>");
    return SendToInfoRelay("/fsentry/getentryinfo/", body, strReply);
}

}  // namespace HarborKestrel
