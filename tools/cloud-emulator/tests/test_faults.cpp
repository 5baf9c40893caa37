// Injected faults: each kind, per path, for N requests or with a probability.
#include <chrono>

#include <curl/curl.h>

#include "support/https_client.h"

using namespace EmulatorTest;
using QuilloryCloud::Fault;
using QuilloryCloud::FaultKind;

namespace {

// Each test starts with a token for the fixture user and one 4000-byte file to rename, browse past
// or download.
class Faults : public EmulatorFixture {
protected:
    void SetUp() override {
        EmulatorFixture::SetUp();
        auto signedIn = SignIn(emulator, user, password);
        ASSERT_TRUE(signedIn);
        token = *signedIn;
        fileId = emulator.AddFile(user, {"5.txt", std::string(4000, 'c'), ""});
    }
    HttpResult Browse() {
        return Post(emulator, QuilloryCloud::kInfoRelayHost, "/folder/browse/",
                    BrowseBody(user, token, emulator.ProductFolderId(user)));
    }
    HttpResult Rename(const std::string& name) {
        return Post(emulator, QuilloryCloud::kInfoRelayHost, "/file/rename/",
                    XmlDeclaration() + "<rename><token>" + token + "</token><userid>" + user +
                        "</userid><id>" + std::to_string(fileId) + "</id><display>" +
                        WireName(name) + "</display><isencrypted>0</isencrypted></rename>");
    }
    // The token travels in the path and the file id in the fi parameter; the POST body is empty.
    HttpResult Download() {
        return Post(emulator, QuilloryCloud::kWebRelayHost,
                    "/webrelay/directdownload/" + token +
                        "/?&dis=61839204&fi=" + std::to_string(fileId) + "&pv=0",
                    "");
    }
    // The fault matches every request whose path starts with path; all other Fault fields keep
    // their defaults.
    static Fault Make(FaultKind kind, const std::string& path) {
        Fault fault;
        fault.kind = kind;
        fault.pathPrefix = path;
        return fault;
    }
    std::string token;
    std::int64_t fileId = 0;
};

// A Status fault replaces the handler's reply with the given HTTP code and status text, so the
// rename never happens and the request log names the fault "status".
TEST_F(Faults, StatusReplacesTheReplyAndHasNoEffect) {
    Fault fault = Make(FaultKind::Status, "/file/rename/");
    fault.statusText = "301";
    fault.httpStatus = 503;
    emulator.AddFault(fault);
    const auto reply = Rename("renamed.txt");
    EXPECT_EQ(reply.httpStatus, 503);
    EXPECT_EQ(ReplyText(reply.body, "status"), std::string("301"));
    EXPECT_EQ(emulator.FindEntry(user, fileId)->name, "5.txt");
    EXPECT_EQ(emulator.Requests("/file/rename/").at(0).faultApplied, "status");
}

// Each kind is added without a count and fires on exactly the next browse. The final browse
// succeeding shows that neither fault outlived its one hit.
TEST_F(Faults, MalformedAndEmptyRepliesAreSentWithHttpOk) {
    for (const auto kind : {FaultKind::MalformedXml, FaultKind::EmptyBody}) {
        emulator.AddFault(Make(kind, "/folder/browse/"));
        const auto reply = Browse();
        EXPECT_EQ(reply.curlCode, CURLE_OK);
        EXPECT_EQ(reply.httpStatus, 200);
        EXPECT_FALSE(ReplyText(reply.body, "status")) << reply.body;
        EXPECT_EQ(reply.body.empty(), kind == FaultKind::EmptyBody);
    }
    EXPECT_EQ(ReplyText(Browse().body, "status"), std::string("0")) << "each fault fired once";
}

// A CutBody fault truncates the reply after cutAfterBytes (here 1000 of the 4000 bytes), and curl
// reports a partial file. A cut exchange is logged with httpStatus 0.
TEST_F(Faults, CutBodyBreaksTheTransferAfterTheRequestTookEffect) {
    Fault cut = Make(FaultKind::CutBody, "/webrelay/directdownload/");
    cut.cutAfterBytes = 1000;
    emulator.AddFault(cut);
    const auto download = Download();
    EXPECT_EQ(download.curlCode, CURLE_PARTIAL_FILE);
    EXPECT_EQ(download.body.size(), 1000u);
    EXPECT_EQ(emulator.Requests("/webrelay/directdownload/").at(0).httpStatus, 0);

    // With no cutAfterBytes the rename reply is cut as well, yet the name has already changed on
    // the server. This shows the handler ran before the transfer broke.
    emulator.AddFault(Make(FaultKind::CutBody, "/file/rename/"));
    EXPECT_NE(Rename("cut.txt").curlCode, CURLE_OK);
    EXPECT_EQ(emulator.FindEntry(user, fileId)->name, "cut.txt");
    EXPECT_EQ(Download().body.size(), 4000u) << "the next exchange is whole again";
}

// The delay only postpones the reply; the browse still succeeds with status 0.
TEST_F(Faults, DelayHoldsTheReplyBack) {
    Fault delay = Make(FaultKind::Delay, "/folder/browse/");
    delay.delayMs = 300;
    emulator.AddFault(delay);
    const auto start = std::chrono::steady_clock::now();
    const auto reply = Browse();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(ReplyText(reply.body, "status"), std::string("0"));
}

// The first browse answers 202 and removes the user's tokens. From then on every browse gets 202
// and a download gets HTTP 401, with no fault left to fire.
TEST_F(Faults, TokenExpiryEndsTheTokenForGood) {
    emulator.AddFault(Make(FaultKind::TokenExpiry, "/folder/browse/"));
    EXPECT_EQ(ReplyText(Browse().body, "status"), std::string("202"));
    EXPECT_EQ(ReplyText(Browse().body, "status"), std::string("202"));
    EXPECT_EQ(Download().httpStatus, 401);
    EXPECT_TRUE(emulator.Tokens(user).empty());
}

// The prefix "/folder/" matches the browse path but not the download path. A count of 2 empties
// exactly two browses, and FaultHits counts only those two.
TEST_F(Faults, CountAndPathDecideWhichRequestsAreHit) {
    Fault twice = Make(FaultKind::EmptyBody, "/folder/");
    twice.count = 2;
    const int id = emulator.AddFault(twice);
    EXPECT_EQ(Download().body.size(), 4000u) << "other paths are untouched";
    EXPECT_TRUE(Browse().body.empty());
    EXPECT_TRUE(Browse().body.empty());
    EXPECT_FALSE(Browse().body.empty());
    EXPECT_EQ(emulator.FaultHits(id), 2);
}

// A count of -1 keeps both faults active for all 30 browses. With probability 0.5, all 30 would
// hit or all would miss with chance 2 × 0.5^30, about 1.9e-9. Hits equal empty replies, so the
// zero-probability fault never fired.
TEST_F(Faults, ProbabilityHitsSomeRequestsAndZeroHitsNone) {
    Fault never = Make(FaultKind::EmptyBody, "/folder/browse/");
    never.count = -1;
    never.probability = 0.0;
    const int neverId = emulator.AddFault(never);
    Fault sometimes = never;
    sometimes.probability = 0.5;
    const int sometimesId = emulator.AddFault(sometimes);
    int empty = 0;
    for (int i = 0; i < 30; ++i) empty += Browse().body.empty() ? 1 : 0;
    EXPECT_EQ(emulator.FaultHits(neverId), 0);
    EXPECT_EQ(emulator.FaultHits(sometimesId), empty);
    EXPECT_GT(empty, 0);
    EXPECT_LT(empty, 30);

    // ClearFaults drops both faults, so the next browse is whole again.
    emulator.ClearFaults();
    EXPECT_FALSE(Browse().body.empty());
}

}  // namespace
