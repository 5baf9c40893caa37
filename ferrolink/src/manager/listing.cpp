// ListEntries: the product folder's files into the entry list.
#include <cstring>

#include <tinyxml.h>

#include "encoding/base64.h"
#include "manager/vault_io_layout_kestrel.h"
#include "protocol/folder_requests.h"
#include "protocol/xml_escape.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"
#include "util/created_time.h"

namespace HarborKestrel {
namespace {

constexpr char kBookInfoDisplay[] = "Ym9vay5pbmZv";  // Base64 of "book.info"
constexpr char kNoTagText[] = "MA==";                // Base64 of "0"

// The texts of a listed file's children, each the first of its name, as ChildText reads them:
// one walk over the children instead of one per name, for a listing of thousands.
struct FileFields {
    const char* pszDisplay = nullptr;
    const char* pszId = nullptr;
    const char* pszSize = nullptr;
    const char* pszCreated = nullptr;
    const TiXmlElement* pAttribute = nullptr;

    explicit FileFields(const TiXmlElement& file) {
        for (const TiXmlElement* pChild = file.FirstChildElement(); pChild;
             pChild = pChild->NextSiblingElement()) {
            const char* pszName = pChild->Value();
            if (std::strcmp(pszName, "display") == 0) {
                Take(pszDisplay, *pChild);
            } else if (std::strcmp(pszName, "id") == 0) {
                Take(pszId, *pChild);
            } else if (std::strcmp(pszName, "size") == 0) {
                Take(pszSize, *pChild);
            } else if (std::strcmp(pszName, "createdtime") == 0) {
                Take(pszCreated, *pChild);
            } else if (std::strcmp(pszName, "attribute") == 0 && !pAttribute) {
                pAttribute = pChild;
            }
        }
    }

private:
    static void Take(const char*& pszField, const TiXmlElement& child) {
        if (pszField) return;
        const char* pszText = child.GetText();
        pszField = pszText ? pszText : "";
    }
};

}  // namespace

// A second listing on the same manager replaces the first: a pass sees each file once.
int CIVaultIOlayoutKestrel::ListEntries(std::int64_t, std::int64_t) {
    ClearFailure();
    if (NoteIfStopped()) return Harbor::kResultFailed;
    if (!ResolveProductFolder()) return Harbor::kResultFailed;
    if (m_nProductFolderId == 0) return Harbor::kResultOk;

    std::string strReply;
    if (!BrowseFolder(m_nProductFolderId, strReply)) return Harbor::kResultFailed;
    TiXmlDocument doc;
    const TiXmlElement* pRoot = nullptr;
    if (!ReadSuccessReply(strReply, doc, pRoot, TheCloudSession().m_pTokener)) {
        return Harbor::kResultFailed;
    }

    m_entries.clear();
    for (const TiXmlElement* pFile = pRoot->FirstChildElement("file"); pFile;
         pFile = pFile->NextSiblingElement("file")) {
        const FileFields fields(*pFile);
        const char* pszDisplay = fields.pszDisplay;
        if (!pszDisplay) {
            NoteUnreadableReply("a file without \"display\"");
            return Harbor::kResultFailed;
        }
        if (std::strcmp(pszDisplay, kBookInfoDisplay) == 0) continue;

        auto pEntry = std::make_unique<EntryRecord>();
        const std::string strName = Base64Decode(pszDisplay);
        pEntry->strName = Utf16FromUtf8(strName);
        pEntry->nPageNumber = ParseInt64(strName);

        const char* pszId = fields.pszId;
        if (!pszId) {
            NoteUnreadableReply("a file without \"id\"");
            return Harbor::kResultFailed;
        }
        pEntry->nId = ParseInt64(pszId);

        if (fields.pszSize) pEntry->nSize = ParseSize(fields.pszSize);
        if (fields.pszCreated) pEntry->nCreatedTime = ParseCreatedTime(fields.pszCreated);

        pEntry->strAttributes = "<Tag>";
        if (const TiXmlElement* pAttribute = fields.pAttribute) {
            const char* pszTag = ChildText(pAttribute, "Tag");
            // Escaped again so that the fragment reads back exactly the text the reply held.
            pEntry->strAttributes +=
                (pszTag && *pszTag) ? XmlEscape(pszTag) : std::string(kNoTagText);
        }
        pEntry->strAttributes += "</Tag>";
        m_entries.push_back(std::move(pEntry));
    }
    return Harbor::kResultOk;
}

}  // namespace HarborKestrel
