/*
 * Drives plain libcurl against a service at a local address, so the program's own transport can be
 * set against it. Handle wraps one easy handle made for HTTP/1.1 POSTs, sends every host to the
 * given address and trusts the given CA file; AimAt points it at one download. DownloadAll runs
 * downloads one after another on one handle or a new one each, DownloadAllSideBySide keeps a fixed
 * number of handles busy through the multi interface, and BrowseOnce posts one browse request.
 */
#include "curl_floor.h"

#include <cstdio>
#include <optional>

#include <curl/curl.h>

namespace bench {

namespace {

// Returns the bytes written; a short write makes libcurl fail the transfer with a write error, so
// that file does not count as arrived.
size_t ToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

size_t ToString(char* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

struct Handle {
    CURL* curl = curl_easy_init();
    curl_slist* connectTo = nullptr;
    curl_slist* headers = nullptr;
    Handle(const ServiceAddress& address) {
        connectTo = curl_slist_append(nullptr, ("::" + address.connectTo).c_str());
        // An empty Expect header keeps libcurl from adding Expect: 100-continue to the POSTs.
        headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
        curl_easy_setopt(curl, CURLOPT_CAINFO, address.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    }
    // The next exchange: a download of url into file (the url must outlive it).
    void AimAt(const std::string& url, FILE* file) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Every download is a POST with an empty body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    }
    ~Handle() {
        curl_easy_cleanup(curl);
        curl_slist_free_all(connectTo);
        curl_slist_free_all(headers);
    }
};

std::string DownloadUrl(const std::string& token, std::int64_t id) {
    // The token is a path segment and the id the fi value: token T and id 7 give
    // .../directdownload/T/ with fi=7.
    return "https://web.quillory.example/webrelay/directdownload/" + token +
           "/?&dis=61839204&fi=" + std::to_string(id) + "&pv=0";
}

}  // namespace

int DownloadAll(const ServiceAddress& address, const std::string& token,
                const std::vector<std::int64_t>& ids, const std::string& folder,
                bool freshConnections) {
    std::optional<Handle> shared;
    if (!freshConnections) shared.emplace(address);
    int arrived = 0;
    for (const std::int64_t id : ids) {
        std::optional<Handle> own;
        if (freshConnections) own.emplace(address);
        // Only one of shared and own is set, as freshConnections chooses; an own handle is
        // destroyed at the end of its iteration, and its connection with it.
        Handle& handle = freshConnections ? *own : *shared;
        const std::string url = DownloadUrl(token, id);
        const std::string path = folder + "/" + std::to_string(id);
        FILE* file = std::fopen(path.c_str(), "wb");
        // An id whose file cannot be opened is skipped and not counted.
        if (!file) continue;
        handle.AimAt(url, file);
        const CURLcode code = curl_easy_perform(handle.curl);
        long status = 0;
        curl_easy_getinfo(handle.curl, CURLINFO_RESPONSE_CODE, &status);
        if (std::fclose(file) == 0 && code == CURLE_OK && status == 200) ++arrived;
    }
    return arrived;
}

int DownloadAllSideBySide(const ServiceAddress& address, const std::string& token,
                          const std::vector<std::int64_t>& ids, const std::string& folder,
                          int sideBySide) {
    struct Transfer {
        std::optional<Handle> handle;
        FILE* file = nullptr;
        std::string url;
    };
    // One slot per concurrent transfer; the vector is never resized, so the slot addresses stored
    // as CURLOPT_PRIVATE stay valid.
    std::vector<Transfer> transfers(static_cast<std::size_t>(sideBySide));
    CURLM* multi = curl_multi_init();
    std::size_t next = 0;
    int arrived = 0, inAir = 0;
    // Fills a slot with the next id whose file opens, reusing the slot's handle; once ids run out
    // the slot stays idle. With 3 slots and 10 ids, 3 start here and each completion starts the
    // next.
    const auto start = [&](Transfer& transfer) {
        while (next < ids.size()) {
            const std::int64_t id = ids[next++];
            transfer.file = std::fopen((folder + "/" + std::to_string(id)).c_str(), "wb");
            if (!transfer.file) continue;
            if (!transfer.handle) transfer.handle.emplace(address);
            transfer.url = DownloadUrl(token, id);
            transfer.handle->AimAt(transfer.url, transfer.file);
            curl_easy_setopt(transfer.handle->curl, CURLOPT_PRIVATE, &transfer);
            curl_multi_add_handle(multi, transfer.handle->curl);
            ++inAir;
            return;
        }
    };
    for (Transfer& transfer : transfers) start(transfer);
    while (inAir > 0) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            const CURLcode code = message->data.result;
            // Removed from the multi handle before start sets it up and adds it again.
            curl_multi_remove_handle(multi, message->easy_handle);
            --inAir;
            if (std::fclose(transfer->file) == 0 && code == CURLE_OK && status == 200) ++arrived;
            start(*transfer);
        }
        // Waits up to a second for activity rather than calling perform again at once.
        if (inAir > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    transfers.clear();  // the easy handles go before their multi handle
    curl_multi_cleanup(multi);
    return arrived;
}

std::string BrowseOnce(const ServiceAddress& address, const std::string& user,
                       const std::string& token, std::int64_t folderId) {
    Handle handle(address);
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><browse><token>" + token +
        "</token><language>zh_TW</language><userid>" + user + "</userid><folderid>" +
        std::to_string(folderId) +
        "</folderid><computerseq>1</computerseq><page><pageno>1</pageno><pagesize>5</pagesize>"
        "<enable>0</enable></page><sortby>2</sortby><sortdirection>1</sortdirection></browse>";
    std::string reply;
    curl_easy_setopt(handle.curl, CURLOPT_URL, "https://info.quillory.example/folder/browse/");
    // POSTFIELDS keeps only the pointer, so body must live until perform returns, as it does here.
    curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, &ToString);
    curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, &reply);
    const CURLcode code = curl_easy_perform(handle.curl);
    long status = 0;
    curl_easy_getinfo(handle.curl, CURLINFO_RESPONSE_CODE, &status);
    // A reply counts only with CURLE_OK, status 200 and a status element of 0 in it; otherwise the
    // result is empty.
    return code == CURLE_OK && status == 200 &&
                   reply.find("<status>0</status>") != std::string::npos
               ? reply
               : std::string();
}

}  // namespace bench
